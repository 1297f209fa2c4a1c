#include "window/log/keybytes.h"

#include "log/windows1251.h"

#include <QKeyEvent>
#include <array>

namespace
{
struct KeySequence {
    int key;
    const char* bytes;
};

constexpr std::array<KeySequence, 21> kTerminalKeys{{
    {Qt::Key_Tab, "\t"},         {Qt::Key_Up, "\x1b[A"},        {Qt::Key_Down, "\x1b[B"},
    {Qt::Key_Right, "\x1b[C"},   {Qt::Key_Left, "\x1b[D"},      {Qt::Key_Home, "\x1b[H"},
    {Qt::Key_End, "\x1b[F"},     {Qt::Key_Insert, "\x1b[2~"},   {Qt::Key_Delete, "\x1b[3~"},
    {Qt::Key_PageUp, "\x1b[5~"}, {Qt::Key_PageDown, "\x1b[6~"}, {Qt::Key_F1, "\x1bOP"},
    {Qt::Key_F4, "\x1bOS"},      {Qt::Key_F5, "\x1b[15~"},      {Qt::Key_F6, "\x1b[17~"},
    {Qt::Key_F7, "\x1b[18~"},    {Qt::Key_F8, "\x1b[19~"},      {Qt::Key_F9, "\x1b[20~"},
    {Qt::Key_F10, "\x1b[21~"},   {Qt::Key_F11, "\x1b[23~"},     {Qt::Key_F12, "\x1b[24~"},
}};
} // namespace

QByteArray terminalKeySequence(int key)
{
    for (const KeySequence& entry : kTerminalKeys) {
        if (entry.key == key)
            return QByteArray(entry.bytes);
    }
    return {};
}

KeyBytes bytesForKey(const QKeyEvent& event, bool terminalKeys)
{
    const QString text = event.text();
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (terminalKeys && modifiers == Qt::NoModifier) {
        if (QByteArray sequence = terminalKeySequence(event.key()); !sequence.isEmpty())
            return {sequence, {}};
    }
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    const bool letter = event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z;
    // Also where the window has no command under the key: it is never the device's.
    if (event.modifiers().testFlag(Qt::AltModifier) && event.key() >= Qt::Key_1 &&
        event.key() <= Qt::Key_9)
        return {};
    // Some platforms give Ctrl+letter the letter itself or no text at all; a terminal wants the
    // control character either way.
    if (control && letter && (text.isEmpty() || text.at(0).isLetter()))
        return {QByteArray(1, char(event.key() - Qt::Key_A + 1)), {}};
    // A key's text is sent whole or not at all, as a command is.
    QByteArray bytes = windows1251Bytes(text);
    if (bytes.size() != text.size())
        return {{}, text};
    return {bytes, {}};
}
