#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <optional>

// The device's code page, one byte a character, looked up in tables built once from Qt's codec.
namespace windows1251
{
// The character of each byte; 0x98, which has none, as U+FFFD. For loops over many bytes.
const char16_t* charTable();
// The byte of the same letter in lower case for each byte (Ё to ё, Б to б, A to a).
const unsigned char* foldTable();

inline char16_t toChar(unsigned char byte)
{
    return charTable()[byte];
}

inline unsigned char folded(unsigned char byte)
{
    return foldTable()[byte];
}

// Whether byte's character is drawn with a glyph of its own: not a control byte (below 0x20,
// 0x7F), nor 0x98, which has no character, nor the soft hyphen 0xAD, which text layout hides.
constexpr bool hasGlyph(unsigned char byte)
{
    return byte >= 0x20 && byte != 0x7F && byte != 0x98 && byte != 0xAD;
}

// The characters of bytes written from out on, as charTable has them, in UTF-16 or in UTF-8;
// each returns where it stopped. utf8Size is how many bytes toUtf8 writes.
char16_t* toUtf16(QByteArrayView bytes, char16_t* out);
qsizetype utf8Size(QByteArrayView bytes);
char* toUtf8(QByteArrayView bytes, char* out);

// The byte of a character, or nothing where the code page has none.
std::optional<unsigned char> byteOf(char16_t ch);
} // namespace windows1251

// The Windows-1251 bytes of text; characters that code page has no byte for are left out.
QByteArray windows1251Bytes(QStringView text);
