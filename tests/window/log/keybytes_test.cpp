/*
 * Checks which bytes a key press sends and which text it refuses. A table of key events goes
 * through bytesForKey with its terminal switch left at the default, and each result must match in
 * bytes and refuse nothing. Text with a character outside Windows-1251 must come back refused. The
 * last tests read terminalKeySequence directly, then through bytesForKey with the switch on and
 * off, to show when a sequence takes the place of a key's usual bytes.
 */
#include "window/log/keybytes.h"

#include <QKeyEvent>
#include <gtest/gtest.h>
#include <ostream>

namespace
{

// One key press and what it must send; empty bytes mean the key sends nothing. The name becomes
// part of the test's name, so it must be unique in the table and hold only letters, digits and
// underscores.
struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    QByteArray bytes;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in KeyCase's namespace;
// without it a failure would print the struct as raw bytes.
void PrintTo(const KeyCase& value, std::ostream* out)
{
    *out << value.name;
}

class KeyBytesTest : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(KeyBytesTest, SendsTheCharacterAsWindows1251)
{
    const KeyCase& key = GetParam();
    const QKeyEvent event(QEvent::KeyPress, key.key, key.modifiers, key.text);
    // Compared as hex so that a failure shows control bytes such as 1b legibly.
    EXPECT_EQ(bytesForKey(event).bytes.toHex(' '), key.bytes.toHex(' '));
    // Sending nothing is not a refusal: an arrow key has empty bytes and an empty refused text
    // too.
    EXPECT_TRUE(bytesForKey(event).refused.isEmpty());
}

const Qt::KeyboardModifiers kNone = Qt::NoModifier;
const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;

// With Ctrl the result is the control code whatever text the event carries: Z with the text "z"
// gives 0x5A & 0x1F = 0x1A, and B with no text gives 0x42 & 0x1F = 0x02. Alt+1 and Alt+9 send
// nothing although they carry a digit, while Alt+0 sends it.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyBytesTest,
    ::testing::Values(KeyCase{"letter", Qt::Key_A, kNone, "a", "a"},
                      KeyCase{"capital", Qt::Key_A, Qt::ShiftModifier, "A", "A"},
                      KeyCase{"cyrillicSmall", 0x416, kNone, QString(u'ж'), "\xE6"},
                      KeyCase{"cyrillicCapital", 0x416, Qt::ShiftModifier, QString(u'Ж'), "\xC6"},
                      KeyCase{"euro", Qt::Key_unknown, kNone, QString(u'€'), "\x88"},
                      KeyCase{"numero", Qt::Key_unknown, kNone, QString(u'№'), "\xB9"},
                      KeyCase{"enter", Qt::Key_Return, kNone, "\r", "\r"},
                      KeyCase{"backspace", Qt::Key_Backspace, kNone, "\b", "\b"},
                      KeyCase{"escape", Qt::Key_Escape, kNone, "\x1b", "\x1b"},
                      KeyCase{"ctrlGivesControlText", Qt::Key_A, kCtrl, "\x01", "\x01"},
                      KeyCase{"ctrlGivesLetter", Qt::Key_Z, kCtrl, "z", "\x1a"},
                      KeyCase{"ctrlGivesNoText", Qt::Key_B, kCtrl, "", "\x02"},
                      KeyCase{"arrow", Qt::Key_Up, kNone, "", ""},
                      KeyCase{"altDigitIsTheWindows", Qt::Key_1, Qt::AltModifier, "1", ""},
                      KeyCase{"altNineIsTheWindows", Qt::Key_9, Qt::AltModifier, "9", ""},
                      KeyCase{"altZeroGoes", Qt::Key_0, Qt::AltModifier, "0", "0"},
                      KeyCase{"functionKey", Qt::Key_F5, kNone, "", ""},
                      KeyCase{"tabAsItsCharacter", Qt::Key_Tab, kNone, "\t", "\t"},
                      KeyCase{"delete", Qt::Key_Delete, kNone, "\x7f", "\x7f"}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(KeyBytesRefusal, AKeyWithACharacterTheCodePageLacksSendsNothingAndNamesIt)
{
    // The emoji is a surrogate pair, two QChars for one character. In the mixed text the first and
    // last letters have codes in Windows-1251, yet one character without a code refuses the whole
    // text, so no part of it is sent.
    for (const QString& text :
         {QString(u'你'), QStringLiteral("\U0001F600"), QStringLiteral("a你б"), QString(u'✓')}) {
        const KeyBytes typed =
            bytesForKey(QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, kNone, text));
        EXPECT_TRUE(typed.bytes.isEmpty()) << text.toStdString();
        EXPECT_EQ(typed.refused, text);
    }
}

// The sequences an xterm sends in its normal cursor mode, which firmware shells read.
const std::pair<int, QByteArray> kTerminalKeys[] = {
    {Qt::Key_Tab, "\t"},
    {Qt::Key_Up, "\x1b[A"},
    {Qt::Key_Down, "\x1b[B"},
    {Qt::Key_Right, "\x1b[C"},
    {Qt::Key_Left, "\x1b[D"},
    {Qt::Key_Home, "\x1b[H"},
    {Qt::Key_End, "\x1b[F"},
    {Qt::Key_Insert, "\x1b[2~"},
    {Qt::Key_Delete, "\x1b[3~"},
    {Qt::Key_PageUp, "\x1b[5~"},
    {Qt::Key_PageDown, "\x1b[6~"},
    {Qt::Key_F1, "\x1bOP"},
    {Qt::Key_F2, ""},
    {Qt::Key_F3, ""},
    {Qt::Key_F4, "\x1bOS"},
    {Qt::Key_F5, "\x1b[15~"},
    {Qt::Key_F6, "\x1b[17~"},
    {Qt::Key_F7, "\x1b[18~"},
    {Qt::Key_F8, "\x1b[19~"},
    {Qt::Key_F9, "\x1b[20~"},
    {Qt::Key_F10, "\x1b[21~"},
    {Qt::Key_F11, "\x1b[23~"},
    {Qt::Key_F12, "\x1b[24~"},
    {Qt::Key_Backtab, ""},
    {Qt::Key_A, ""},
    {Qt::Key_Return, ""},
    {Qt::Key_Backspace, ""},
};

// An empty entry means the function must have no sequence for that key. Return and Backspace are
// among them because they send their own character instead.
TEST(TerminalKeys, EachKeyHasItsXtermSequenceAndTheLogsOwnKeysNone)
{
    for (const auto& [key, sequence] : kTerminalKeys)
        EXPECT_EQ(terminalKeySequence(key).toHex(' '), sequence.toHex(' ')) << std::hex << key;
}

TEST(TerminalKeys, OnlyUnmodifiedKeysSendTheirSequenceAndOnlyWithTheSwitchOn)
{
    // Gives only the bytes; the text defaults to empty, as for keys that produce no character.
    const auto sent = [](int key, Qt::KeyboardModifiers modifiers, bool terminalKeys,
                         const QString& text = {}) {
        return bytesForKey(QKeyEvent(QEvent::KeyPress, key, modifiers, text), terminalKeys).bytes;
    };
    EXPECT_EQ(sent(Qt::Key_Up, kNone, true), QByteArray("\x1b[A"));
    // The keypad flag tells where the key is and does not count as a modifier here.
    EXPECT_EQ(sent(Qt::Key_Up, Qt::KeypadModifier, true), QByteArray("\x1b[A"));
    // Delete carries the character 0x7F, but with the switch on its sequence wins; the table above
    // has it sending 0x7F with the switch off.
    EXPECT_EQ(sent(Qt::Key_Delete, kNone, true, "\x7f"), QByteArray("\x1b[3~"));
    EXPECT_EQ(sent(Qt::Key_Up, kNone, false), QByteArray());
    EXPECT_EQ(sent(Qt::Key_F5, kNone, false), QByteArray());
    // Shift, Ctrl or Alt takes the sequence away, and nothing is sent in its place.
    EXPECT_EQ(sent(Qt::Key_PageUp, Qt::ShiftModifier, true), QByteArray());
    EXPECT_EQ(sent(Qt::Key_End, kCtrl, true), QByteArray());
    EXPECT_EQ(sent(Qt::Key_Left, Qt::AltModifier, true), QByteArray());
    // What has a character sends it as before.
    EXPECT_EQ(sent(Qt::Key_A, kNone, true, "a"), QByteArray("a"));
    EXPECT_EQ(sent(Qt::Key_Backspace, kNone, true, "\b"), QByteArray("\b"));
    // Ctrl+C still gives its control code, 0x43 & 0x1F = 0x03, with the switch on.
    EXPECT_EQ(sent(Qt::Key_C, kCtrl, true), QByteArray("\x03"));
}

} // namespace
