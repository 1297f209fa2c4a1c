/*
 * Checks what commandBytes() makes of a typed command, in two tables where each row runs as a test
 * of its own. The first table holds input that is accepted: bytes come back and the refusal stays
 * empty. The second holds input that is refused: no bytes come back, and the message says why. A
 * last test takes the line endings to their names and back.
 */
#include "send/commandbytes.h"

#include <QString>
#include <gtest/gtest.h>

namespace
{

struct CommandCase {
    const char* name;
    QString text;
    bool hex;
    LineEnding ending;
    // What goes out, ending included. A plain literal converts only up to its first NUL, so a row
    // with a zero byte gives its length: "\x00\xff" without the 2 would be an empty array.
    QByteArray bytes;
};

class CommandBytesTest : public testing::TestWithParam<CommandCase>
{
};

TEST_P(CommandBytesTest, IsTheTextOrItsHexFollowedByTheLineEnding)
{
    const CommandBytes command = commandBytes(GetParam().text, GetParam().hex, GetParam().ending);
    EXPECT_TRUE(command.refusal.isEmpty()) << command.refusal.toStdString();
    // Compared as spaced hex so that a failure prints control bytes readably, "1b 5b 41" rather
    // than a raw escape.
    EXPECT_EQ(command.bytes.toHex(' '), GetParam().bytes.toHex(' '));
}

// An unbroken run is split into pairs, so "1b5b41" is three bytes, while digits standing alone are
// a byte each: "1 2 a" gives 01 02 0a. The row names become test names, so they must be unique and
// hold no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandBytesTest,
    testing::Values(
        CommandCase{"textCr", QStringLiteral("AT+RST"), false, LineEnding::Cr, "AT+RST\r"},
        CommandCase{"textLf", QStringLiteral("ls"), false, LineEnding::Lf, "ls\n"},
        CommandCase{"textCrLf", QStringLiteral("ls"), false, LineEnding::CrLf, "ls\r\n"},
        CommandCase{"textNone", QStringLiteral("ls"), false, LineEnding::None, "ls"},
        CommandCase{"cyrillic", QStringLiteral("Привет"), false, LineEnding::None,
                    "\xCF\xF0\xE8\xE2\xE5\xF2"},
        // Enter on an empty field sends an empty line, as Enter in the log does.
        CommandCase{"emptyCr", QString(), false, LineEnding::Cr, "\r"},
        CommandCase{"emptyNone", QString(), false, LineEnding::None, ""},
        CommandCase{"hexSpaced", QStringLiteral("1B 5B 41"), true, LineEnding::None, "\x1b[A"},
        CommandCase{"hexRun", QStringLiteral("1b5b41"), true, LineEnding::None, "\x1b[A"},
        CommandCase{"hexPrefixed", QStringLiteral("0x1b,0x5b"), true, LineEnding::None, "\x1b["},
        CommandCase{"hexPrefixedSpaced", QStringLiteral(" 0X1B, 0x5b ,0xa "), true,
                    LineEnding::None, "\x1b[\n"},
        CommandCase{"hexLoneDigits", QStringLiteral("1 2 a"), true, LineEnding::None,
                    QByteArray("\x01\x02\x0a", 3)},
        CommandCase{"hexZeroAndFF", QStringLiteral("00ff"), true, LineEnding::None,
                    QByteArray("\x00\xff", 2)},
        CommandCase{"hexWithEnding", QStringLiteral("41"), true, LineEnding::CrLf, "A\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    QString text;
    bool hex;
    QString refusal;
    // A char32_t because a character such as U+1F600 takes two UTF-16 units in a QString. It stays
    // 0 in the rows refused for their hex.
    char32_t noByte = 0; // the character named, where the code page lacks one
};

class CommandRefusalTest : public testing::TestWithParam<RefusalCase>
{
};

TEST_P(CommandRefusalTest, SendsNothingAndNamesWhy)
{
    // Asked for with an ending, so that a refusal which still let the "\r" through would fail the
    // next check.
    const CommandBytes command = commandBytes(GetParam().text, GetParam().hex, LineEnding::Cr);
    EXPECT_TRUE(command.bytes.isEmpty());
    EXPECT_EQ(command.refusal, GetParam().refusal);
    // The command line words the same refusal in English from the character.
    EXPECT_EQ(command.noByte ? command.noByte->character : 0, GetParam().noByte);
}

// Positions in the messages count from 1 and include spaces: in "1B 5G" the G is character 5. One
// bad part refuses the whole command, so the valid 41 in "41 1b5" is not sent either.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandRefusalTest,
    testing::Values(
        RefusalCase{"noByte", QStringLiteral("ok ✓"), false,
                    QStringLiteral("Не отправлено: «✓» (U+2713) нет в Windows-1251"), U'✓'},
        RefusalCase{"noByteOutsideBmp", QStringLiteral("a😀"), false,
                    QStringLiteral("Не отправлено: «😀» (U+1F600) нет в Windows-1251"), U'😀'},
        RefusalCase{"notADigit", QStringLiteral("1B 5G"), true,
                    QStringLiteral("Не отправлено: «G» (знак 5) — не шестнадцатеричная цифра")},
        RefusalCase{"cyrillicLetter", QStringLiteral("1в"), true,
                    QStringLiteral("Не отправлено: «в» (знак 2) — не шестнадцатеричная цифра")},
        RefusalCase{"oddRun", QStringLiteral("41 1b5"), true,
                    QStringLiteral("Не отправлено: в «1b5» нечётное число цифр")},
        RefusalCase{"prefixAlone", QStringLiteral("0x, 41"), true,
                    QStringLiteral("Не отправлено: после «0x» нет цифр")},
        RefusalCase{"prefixLong", QStringLiteral("0x123"), true,
                    QStringLiteral("Не отправлено: «0x123» больше одного байта")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineEndingTest, EachHasANameThatReadsBackAndNoOtherNameDoes)
{
    // The list is written by hand: an ending added to the enum is covered only once it is added
    // here too.
    for (LineEnding ending : {LineEnding::Cr, LineEnding::Lf, LineEnding::CrLf, LineEnding::None})
        EXPECT_EQ(lineEndingNamed(lineEndingName(ending)), ending);
    // The loop above would pass with any consistent spelling; this pins one of them.
    EXPECT_EQ(lineEndingName(LineEnding::CrLf), QStringLiteral("crlf"));
    EXPECT_FALSE(lineEndingNamed(u"CR").has_value());
    EXPECT_FALSE(lineEndingNamed(u"").has_value());
}

} // namespace
