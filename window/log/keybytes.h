#pragma once

#include <QByteArray>

class QKeyEvent;

// What a key typed in the log sends to the device: its character as Windows-1251 bytes, Ctrl plus
// a letter as the control byte 1 to 26. Empty for keys that produce no character, and for Alt+1 …
// Alt+9, which send the saved commands.
QByteArray bytesForKey(const QKeyEvent& event);
