#pragma once

#include <QObject>
#include <QThread>
#include <cstdint>

class UsbConnection;

// Sends typed characters to the device on a thread of its own, in typing order, so that a key
// send (up to 11 ms of transfer time-outs) never blocks the window.
class KeySender
{
public:
    explicit KeySender(UsbConnection& connection);
    ~KeySender();
    KeySender(const KeySender&) = delete;
    KeySender& operator=(const KeySender&) = delete;

    // Returns at once; the byte goes out only if the device is connected when its turn comes.
    void send(std::uint8_t byte);

private:
    UsbConnection& connection_;
    QThread thread_;
    QObject context_; // lives on thread_: the queued sends run there
};
