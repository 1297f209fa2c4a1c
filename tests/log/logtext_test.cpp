/*
 * Checks how logTextFromBytes turns a block of received bytes into log text. Bytes are decoded as
 * Windows-1251, every kind of line break becomes CR LF, and NUL bytes disappear. The table covers
 * breaks and NULs, and the last test runs all other byte values through at once against Qt's own
 * decoder.
 */
#include "log/logtext.h"

#include <QStringDecoder>
#include <gtest/gtest.h>
#include <ostream>

namespace
{

struct BreakCase {
    const char* name;
    QByteArray bytes;
    QString text;
};

// Names the case in test lists and failures, instead of a dump of its bytes.
void PrintTo(const BreakCase& breakCase, std::ostream* out)
{
    *out << breakCase.name;
}

class LogTextBreaks : public testing::TestWithParam<BreakCase>
{
};

TEST_P(LogTextBreaks, BecomeCrLfAndNulDropsOnlyItself)
{
    EXPECT_EQ(logTextFromBytes(GetParam().bytes), GetParam().text);
}

using namespace Qt::StringLiterals;

// LF followed by CR is two breaks, while CR followed by LF is one. A NUL between CR and LF does
// not part them, so "\r\0\n" still gives a single break. Inputs with a NUL state their length,
// because a plain literal would end at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Blocks, LogTextBreaks,
    testing::Values(BreakCase{"Empty", "", u""_s},
                    BreakCase{"Mixed", "AB\rCD\nEF\r\n", u"AB\r\nCD\r\nEF\r\n"_s},
                    BreakCase{"PairsStay", "\r\n\r\n", u"\r\n\r\n"_s},
                    BreakCase{"LoneCrs", "\r\r", u"\r\n\r\n"_s},
                    BreakCase{"LoneLfs", "\n\n", u"\r\n\r\n"_s},
                    BreakCase{"LfThenCr", "\n\r", u"\r\n\r\n"_s},
                    BreakCase{"CrAtEnd", "A\r", u"A\r\n"_s},
                    BreakCase{"NulInside", QByteArray("A\0B\0\0C", 6), u"ABC"_s},
                    BreakCase{"NulOnly", QByteArray("\0", 1), u""_s},
                    BreakCase{"NulBetweenCrAndLf", QByteArray("\r\0\n", 3), u"\r\n"_s},
                    BreakCase{"NulAfterCr", QByteArray("\r\0", 2), u"\r\n"_s}),
    [](const testing::TestParamInfo<BreakCase>& info) { return info.param.name; });

TEST(LogText, DecodesWindows1251)
{
    EXPECT_EQ(logTextFromBytes("\xC0\xE1\xFF"), u"Абя");
    EXPECT_EQ(logTextFromBytes("\xA8\xB8"), u"Ёё");
    EXPECT_EQ(logTextFromBytes("\x88\xB9"), u"€№");
    EXPECT_EQ(logTextFromBytes("\x98"), QString(QChar::ReplacementCharacter));
}

TEST(LogText, EveryByteButNulReachesTheText)
{
    QByteArray bytes;
    for (int byte = 1; byte < 256; ++byte)
        bytes += char(byte);
    const QString decoded = QStringDecoder("windows-1251").decode(bytes);
    // One character for each byte from 1 to 255 is what lets the loop below build the expected
    // text character by character.
    ASSERT_EQ(decoded.size(), 255);
    // In this block CR and LF stand alone, so each becomes a pair.
    QString expected;
    // Byte 0x98 has no character in Windows-1251. Where the decoder yields U+0098 for it, the log
    // text is expected to hold the replacement character instead.
    for (const QChar c : decoded) {
        if (c == u'\r' || c == u'\n')
            expected += u"\r\n";
        else
            expected += c == QChar(0x98) ? QChar(QChar::ReplacementCharacter) : c;
    }

    EXPECT_EQ(logTextFromBytes(bytes), expected);
}

} // namespace
