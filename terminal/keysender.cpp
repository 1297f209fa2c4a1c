#include "terminal/keysender.h"

#include "device/usbconnection.h"

KeySender::KeySender(UsbConnection& connection) : connection_(connection)
{
    thread_.setObjectName(QStringLiteral("key sender"));
    context_.moveToThread(&thread_);
    thread_.start();
}

KeySender::~KeySender()
{
    // The thread must have ended before the members are destroyed, because context_ goes first and
    // a send may still be running on it.
    thread_.quit();
    thread_.wait();
}

void KeySender::send(std::uint8_t byte)
{
    QMetaObject::invokeMethod(
        &context_, [this, byte] { connection_.sendKeyIfConnected(byte); }, Qt::QueuedConnection);
}
