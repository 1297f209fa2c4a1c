#include "window/log/keybytes.h"

#include <QKeyEvent>
#include <gtest/gtest.h>
#include <ostream>

namespace
{

struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    QByteArray bytes;
};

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
    EXPECT_EQ(bytesForKey(event).toHex(' '), key.bytes.toHex(' '));
}

const Qt::KeyboardModifiers kNone = Qt::NoModifier;
const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;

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
                      KeyCase{"noWindows1251Byte", Qt::Key_unknown, kNone, QString(u'你'), ""},
                      KeyCase{"surrogatePair", Qt::Key_unknown, kNone, QStringLiteral("\U0001F600"),
                              ""},
                      KeyCase{"onlyTheUnencodableDropped", Qt::Key_unknown, kNone,
                              QStringLiteral("a你б"), "a\xE1"}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

} // namespace
