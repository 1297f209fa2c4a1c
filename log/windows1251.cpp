#include "log/windows1251.h"

#include <QChar>
#include <QHash>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace
{

// A character's UTF-8 bytes, at most three for the Basic Multilingual Plane.
struct Utf8Char {
    std::array<char, 3> units{};
    std::uint8_t size = 0;
};

struct Tables {
    std::array<char16_t, 256> chars{};
    std::array<Utf8Char, 256> utf8{};
    std::array<unsigned char, 256> folded{};
    QHash<char16_t, unsigned char> bytes;
};

// Looking the codec up by name costs more than decoding a 64-byte block, so the decoder is asked
// once for every byte value and everything else is read from tables.
Tables buildTables()
{
    QStringDecoder decoder("windows-1251");
    Q_ASSERT(decoder.isValid());
    Tables tables;
    for (int byte = 0; byte < 256; ++byte) {
        const char in = char(byte);
        const QString decoded = decoder.decode(QByteArrayView(&in, 1));
        const char16_t unit =
            decoded.isEmpty() ? char16_t(QChar::ReplacementCharacter) : decoded.at(0).unicode();
        // ICU passes the one unassigned byte (0x98) through as a C1 control; show it as such.
        const bool c1Control = unit >= 0x80 && unit <= 0x9F;
        tables.chars[byte] = c1Control ? char16_t(QChar::ReplacementCharacter) : unit;
        if (!c1Control)
            tables.bytes.insert(unit, static_cast<unsigned char>(byte));
    }
    for (int byte = 0; byte < 256; ++byte) {
        // Each character encoded alone: none is half of a surrogate pair.
        const QByteArray utf8 = QString(QChar(tables.chars[byte])).toUtf8();
        Q_ASSERT(utf8.size() <= 3);
        tables.utf8[byte].size = std::uint8_t(utf8.size());
        std::copy(utf8.begin(), utf8.end(), tables.utf8[byte].units.begin());
        const char16_t lower = QChar(tables.chars[byte]).toLower().unicode();
        tables.folded[byte] = tables.bytes.value(lower, static_cast<unsigned char>(byte));
    }
    return tables;
}

// Where the ASCII from at on ends, looked through eight bytes at a time.
const char* asciiEnd(const char* at, const char* end)
{
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    std::uint64_t word = 0;
    for (; end - at >= 8; at += 8) {
        std::memcpy(&word, at, 8);
        if (word & kHighBits)
            break;
    }
    return std::find_if(at, end,
                        [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; });
}

const Tables& tables()
{
    static const Tables built = buildTables();
    return built;
}

} // namespace

const char16_t* windows1251::charTable()
{
    return tables().chars.data();
}

const unsigned char* windows1251::foldTable()
{
    return tables().folded.data();
}

char16_t* windows1251::toUtf16(QByteArrayView bytes, char16_t* out)
{
    const char16_t* const chars = charTable();
    for (const char byte : bytes)
        *out++ = chars[static_cast<unsigned char>(byte)];
    return out;
}

qsizetype windows1251::utf8Size(QByteArrayView bytes)
{
    const std::array<Utf8Char, 256>& utf8 = tables().utf8;
    qsizetype size = bytes.size();
    for (const char* at = bytes.begin(); at != bytes.end(); ++at) {
        at = asciiEnd(at, bytes.end());
        if (at == bytes.end())
            break;
        size += utf8[static_cast<unsigned char>(*at)].size - 1;
    }
    return size;
}

char* windows1251::toUtf8(QByteArrayView bytes, char* out)
{
    const std::array<Utf8Char, 256>& utf8 = tables().utf8;
    for (const char* at = bytes.begin(); at != bytes.end(); ++at) {
        // Most of a log is ASCII, which is its own UTF-8.
        const char* const ascii = asciiEnd(at, bytes.end());
        out = std::copy(at, ascii, out);
        at = ascii;
        if (at == bytes.end())
            break;
        const Utf8Char& ch = utf8[static_cast<unsigned char>(*at)];
        out = std::copy_n(ch.units.begin(), ch.size, out);
    }
    return out;
}

std::optional<unsigned char> windows1251::byteOf(char16_t ch)
{
    if (ch < 0x80)
        return static_cast<unsigned char>(ch);
    const QHash<char16_t, unsigned char>& bytes = tables().bytes;
    const auto found = bytes.constFind(ch);
    if (found == bytes.constEnd())
        return std::nullopt;
    return found.value();
}

QByteArray windows1251Bytes(QStringView text)
{
    QByteArray encoded;
    encoded.reserve(text.size());
    for (const QChar ch : text) {
        // ASCII needs no call: separators, hex rows and error lines are all of it.
        if (ch.unicode() < 0x80)
            encoded += char(ch.unicode());
        else if (const std::optional<unsigned char> byte = windows1251::byteOf(ch.unicode()))
            encoded += char(*byte);
    }
    return encoded;
}
