/*
 * Turns pasted text into bytes in one pass, reading whole characters so that a surrogate pair is
 * judged as one, and gives up at the first character without a byte. The line breaks folded on the
 * way also count the lines, which places a refusal.
 */
#include "send/pastebytes.h"

#include "log/windows1251.h"

#include <QChar>

namespace
{
constexpr char kEnter = 13;

// The whole character at i (a surrogate pair counts as one), and how many units it takes.
std::pair<char32_t, qsizetype> characterAt(QStringView text, qsizetype i)
{
    const QChar unit = text[i];
    if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(unit, text[i + 1]), 2};
    return {unit.unicode(), 1};
}
} // namespace

PasteBytes pasteBytes(QStringView text)
{
    PasteBytes result;
    result.bytes.reserve(text.size());
    qsizetype line = 1;
    for (qsizetype i = 0; i < text.size();) {
        const auto [character, units] = characterAt(text, i);
        i += units;
        if (character == u'\r' || character == u'\n') {
            if (character == u'\r' && i < text.size() && text[i] == u'\n')
                ++i;
            result.bytes += kEnter;
            ++line;
            continue;
        }
        // The lookup takes a single UTF-16 unit, so characters past U+FFFF are turned away first:
        // cut to 16 bits, U+10041 would pass as "A".
        const std::optional<unsigned char> byte =
            character > 0xFFFF ? std::nullopt : windows1251::byteOf(char16_t(character));
        if (!byte)
            return {{}, PasteBytes::Refused{character, line}};
        result.bytes += char(*byte);
    }
    return result;
}

QString codePointName(char32_t character)
{
    // Four digits are the least, not the most: 0x41 gives U+0041, and 0x1F600 keeps all five.
    return QStringLiteral("U+%1").arg(quint32(character), 4, 16, QChar(u'0')).toUpper();
}
