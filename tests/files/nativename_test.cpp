/*
 * Checks that file names made of arbitrary bytes survive the way to a QString and back. A table of
 * byte strings is decoded, compared with the expected text and encoded again; a separate test
 * starts from an ordinary string instead.
 */
#include "files/nativename.h"

#include <gtest/gtest.h>

namespace
{

struct Case {
    const char* name;
    QByteArray bytes;
    // What it reads as: the escaped bytes as lone surrogates.
    QString decoded;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name when a test fails.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class NativeNameTest : public testing::TestWithParam<Case>
{
};

TEST_P(NativeNameTest, ReadsAsExpectedAndGivesBackItsBytes)
{
    const Case& c = GetParam();
    EXPECT_EQ(nativename::decode(c.bytes), c.decoded);
    // The round trip alone would also pass for a wrong but reversible decoding, so the text is
    // checked first.
    EXPECT_EQ(nativename::encode(nativename::decode(c.bytes)), c.bytes);
}

// Byte 0xE9 becomes U+DCE9, a low surrogate with no high one before it, which valid UTF-8 never
// decodes to.
QString escaped(std::initializer_list<int> bytes)
{
    QString text;
    for (const int byte : bytes)
        text += QChar(char16_t(0xDC00 + byte));
    return text;
}

// Malformed sequences are escaped byte by byte: C0 AF is an overlong '/', ED A0 80 would be
// U+D800, and F4 90 80 80 would be 0x110000, one past the last code point. The lambda turns each
// name into a test name, so names must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Names, NativeNameTest,
    testing::Values(
        Case{"ascii", "/tmp/r.log", QStringLiteral("/tmp/r.log")},
        Case{"cyrillic", "/tmp/\xD0\xB6.log", QStringLiteral("/tmp/ж.log")},
        Case{"fourByteCharacter", "\xF0\x9F\x98\x80", QStringLiteral("\U0001F600")},
        Case{"latin1Byte", "r\xE9.log", u'r' + escaped({0xE9}) + QStringLiteral(".log")},
        Case{"byteFF", "\xFF", escaped({0xFF})},
        Case{"cutSequence", "a\xE2\x82", u'a' + escaped({0xE2, 0x82})},
        Case{"overlongSlash", "\xC0\xAF", escaped({0xC0, 0xAF})},
        Case{"encodedSurrogate", "\xED\xA0\x80", escaped({0xED, 0xA0, 0x80})},
        Case{"pastUnicode", "\xF4\x90\x80\x80", escaped({0xF4, 0x90, 0x80, 0x80})},
        Case{"strayContinuation", "\x80\xD0\xB6", escaped({0x80}) + QStringLiteral("ж")}),
    [](const auto& info) { return std::string(info.param.name); });

// A string from the window (a dialog, say) is written as its UTF-8, surrogate pairs included.
TEST(NativeNameEncodeTest, AnOrdinaryStringGivesItsUtf8)
{
    const QString name = QStringLiteral("/home/ж/\U0001F600 é.log");
    EXPECT_EQ(nativename::encode(name), name.toUtf8());
}

} // namespace
