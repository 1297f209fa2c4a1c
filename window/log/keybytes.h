#pragma once

#include <QByteArray>
#include <QString>

class QKeyEvent;

// What a key typed in the log sends to the device: its character as Windows-1251 bytes, Ctrl plus
// a letter as the control byte 1 to 26; with terminal keys on, also the editing, cursor and
// function keys as the sequences an xterm sends. Empty bytes for keys that send nothing (Alt+1 …
// Alt+9 send the saved commands); a key whose text has a character the code page lacks sends
// nothing and names that text in refused.
struct KeyBytes {
    QByteArray bytes;
    QString refused;
};
KeyBytes bytesForKey(const QKeyEvent& event, bool terminalKeys = false);

// The xterm sequence (normal cursor mode) of an unmodified key, or empty: Tab is 9, Delete
// ESC [ 3 ~, Up ESC [ A. F2 and F3 have none: they are the log's own.
QByteArray terminalKeySequence(int key);
