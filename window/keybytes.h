#pragma once

#include <QByteArray>
#include <QStringView>

class QKeyEvent;

// The Windows-1251 bytes of text; characters that code page has no byte for are left out.
QByteArray windows1251Bytes(QStringView text);

// What a key typed in the log sends to the device: its character as Windows-1251 bytes, Ctrl plus
// a letter as the control byte 1 to 26. Empty for keys that produce no character.
QByteArray bytesForKey(const QKeyEvent& event);
