#include "window/keybytes.h"

#include <QKeyEvent>
#include <QStringEncoder>

QByteArray windows1251Bytes(QStringView text)
{
    QByteArray bytes;
    qsizetype at = 0;
    while (at < text.size()) {
        // One code point at a time, so that a character with no byte drops only itself; a fresh
        // encoder each time, as one that has met such a character cannot be reset to go on.
        const qsizetype length = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        QStringEncoder encoder("windows-1251");
        const QByteArray encoded = encoder.encode(text.sliced(at, length));
        if (!encoder.hasError())
            bytes += encoded;
        at += length;
    }
    return bytes;
}

QByteArray bytesForKey(const QKeyEvent& event)
{
    const QString text = event.text();
    const bool control = event.modifiers().testFlag(Qt::ControlModifier);
    const bool letter = event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z;
    // Some platforms give Ctrl+letter the letter itself or no text at all; a terminal wants the
    // control character either way.
    if (control && letter && (text.isEmpty() || text.at(0).isLetter()))
        return QByteArray(1, char(event.key() - Qt::Key_A + 1));
    return windows1251Bytes(text);
}
