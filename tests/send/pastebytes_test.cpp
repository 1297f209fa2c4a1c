/*
 * Checks pasteBytes against two tables of texts. Texts that Windows-1251 can hold must come back
 * as exactly the bytes given; a text with a character that has no byte must come back refused,
 * with that character, its line and no bytes. Each table drives one parameterised test, and the
 * name in a row becomes part of the test's name.
 */
#include "send/pastebytes.h"

#include <QString>
#include <gtest/gtest.h>

namespace
{

struct BytesCase {
    // Must be unique in its table and made of letters, digits or underscores, as GoogleTest builds
    // the test's name from it.
    const char* name;
    QString text;
    // The rows give it as a string literal, which QByteArray reads up to the first zero byte, so
    // an expected NUL would need an explicit length.
    QByteArray bytes;
};

class PasteBytesTest : public testing::TestWithParam<BytesCase>
{
};

TEST_P(PasteBytesTest, EncodesAsWindows1251WithEveryLineBreakAsEnter)
{
    const PasteBytes paste = pasteBytes(GetParam().text);
    EXPECT_FALSE(paste.refused.has_value());
    EXPECT_EQ(paste.bytes.toHex(' '), GetParam().bytes.toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PasteBytesTest,
    testing::Values(BytesCase{"plain", QStringLiteral("AT+RST"), "AT+RST"},
                    BytesCase{"lf", QStringLiteral("a\nb"), "a\rb"},
                    BytesCase{"crlf", QStringLiteral("a\r\nb"), "a\rb"},
                    BytesCase{"cr", QStringLiteral("a\rb"), "a\rb"},
                    BytesCase{"twoLfs", QStringLiteral("a\n\nb"), "a\r\rb"},
                    BytesCase{"crThenCrlf", QStringLiteral("a\r\r\nb"), "a\r\rb"},
                    // LF CR is two breaks: only CR LF is one.
                    BytesCase{"lfThenCr", QStringLiteral("a\n\rb"), "a\r\rb"},
                    BytesCase{"trailingCrlf", QStringLiteral("end\r\n"), "end\r"},
                    BytesCase{"cyrillic", QStringLiteral("Привет Ёё №€"),
                              "\xCF\xF0\xE8\xE2\xE5\xF2 \xA8\xB8 \xB9\x88"},
                    BytesCase{"controlsPassThrough", QStringLiteral("\t\x1b[0m\x03"),
                              "\t\x1b[0m\x03"},
                    BytesCase{"empty", QString(), ""}),
    [](const testing::TestParamInfo<BytesCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    QString text;
    char32_t character;
    qsizetype line;
};

class PasteRefusedTest : public testing::TestWithParam<RefusedCase>
{
};

TEST_P(PasteRefusedTest, RefusesTheWholeTextAndNamesTheFirstCharacterWithoutAByte)
{
    const PasteBytes paste = pasteBytes(GetParam().text);
    // Fatal, because the next checks dereference refused.
    ASSERT_TRUE(paste.refused.has_value());
    EXPECT_EQ(paste.refused->character, GetParam().character);
    EXPECT_EQ(paste.refused->line, GetParam().line);
    EXPECT_TRUE(paste.bytes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, PasteRefusedTest,
    testing::Values(RefusedCase{"han", QStringLiteral("ok\r\nok\n中 и 文"), U'中', 3},
                    // A character outside the BMP is one character, not two halves.
                    RefusedCase{"emoji", QStringLiteral("go 😀"), U'😀', 1},
                    RefusedCase{"loneSurrogate", QString(QChar(0xD800)), char32_t(0xD800), 1},
                    // The one byte Windows-1251 leaves unassigned decodes to U+0098; nothing
                    // encodes to it.
                    RefusedCase{"c1Control", QString(QChar(0x98)), char32_t(0x98), 1}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

} // namespace
