#include "window/log/keybytes.h"

#include "log/windows1251.h"

#include <QKeyEvent>

QByteArray bytesForKey(const QKeyEvent& event)
{
    const QString text = event.text();
    const bool control = event.modifiers().testFlag(Qt::ControlModifier);
    const bool letter = event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z;
    // Also where the window has no command under the key: it is never the device's.
    if (event.modifiers().testFlag(Qt::AltModifier) && event.key() >= Qt::Key_1 &&
        event.key() <= Qt::Key_9)
        return {};
    // Some platforms give Ctrl+letter the letter itself or no text at all; a terminal wants the
    // control character either way.
    if (control && letter && (text.isEmpty() || text.at(0).isLetter()))
        return QByteArray(1, char(event.key() - Qt::Key_A + 1));
    return windows1251Bytes(text);
}
