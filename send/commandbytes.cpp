/*
 * Turns a typed command into the bytes to send, or into a Russian refusal. commandBytes() takes
 * the text either as hex digits, through hexBytes() and hexRefusal(), or as characters, through
 * pasteBytes(), and then adds the line ending. A refusal comes with no bytes, so a command is
 * never half converted. The line endings' names and bytes share one table, read in both
 * directions.
 */
#include "send/commandbytes.h"

#include <array>

namespace
{
struct EndingName {
    LineEnding ending;
    QStringView name;
    const char* bytes;
};

// None stays last: endingEntry() falls back to the last entry for a value it does not find.
constexpr std::array<EndingName, 4> kEndings{{
    {LineEnding::Cr, u"cr", "\r"},
    {LineEnding::Lf, u"lf", "\n"},
    {LineEnding::CrLf, u"crlf", "\r\n"},
    {LineEnding::None, u"none", ""},
}};

const EndingName& endingEntry(LineEnding ending)
{
    for (const EndingName& entry : kEndings) {
        if (entry.ending == ending)
            return entry;
    }
    return kEndings.back();
}

bool isSeparator(QChar c)
{
    return c == u' ' || c == u',' || c == u'\t' || c == u';';
}

// Takes ASCII digits and letters only, so a Cyrillic "а" or "с" that looks like hex gives -1.
int digitValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

QString quoted(QStringView text)
{
    return QStringLiteral("«%1»").arg(text);
}
} // namespace

QByteArray lineEndingBytes(LineEnding ending)
{
    return QByteArray(endingEntry(ending).bytes);
}

QString lineEndingName(LineEnding ending)
{
    return endingEntry(ending).name.toString();
}

std::optional<LineEnding> lineEndingNamed(QStringView name)
{
    for (const EndingName& entry : kEndings) {
        if (entry.name == name)
            return entry.ending;
    }
    return std::nullopt;
}

// Reads one run between separators at a time: "0x1B 4142,5" gives 1B, then 41 and 42, then 05.
// Text of separators alone gives no bytes and no fault.
HexBytes hexBytes(QStringView text)
{
    using Fault = HexBytes::Fault;
    HexBytes result;
    qsizetype i = 0;
    while (i < text.size()) {
        if (isSeparator(text[i])) {
            ++i;
            continue;
        }
        const bool prefixed =
            i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X');
        const qsizetype start = prefixed ? i + 2 : i;
        qsizetype end = start;
        while (end < text.size() && !isSeparator(text[end])) {
            if (digitValue(text[end]) < 0) {
                // A character outside the 16-bit range takes two units; both are marked so that
                // the refusal can quote it whole.
                const qsizetype length = text[end].isHighSurrogate() ? 2 : 1;
                return {{}, Fault::NotADigit, end, length};
            }
            ++end;
        }
        const qsizetype digits = end - start;
        // After "0x" one or two digits make one byte. "0x123" is refused with its prefix included
        // in the marked part.
        if (prefixed && (digits == 0 || digits > 2))
            return {{}, digits == 0 ? Fault::NoDigits : Fault::LongNumber, i, end - i};
        // "ABC" could mean 0A BC or AB 0C, so it is refused rather than guessed at.
        if (!prefixed && digits > 1 && digits % 2 != 0)
            return {{}, Fault::OddRun, start, digits};
        // A lone digit is a byte of its own; a longer run is pairs.
        if (digits == 1) {
            result.bytes += char(digitValue(text[start]));
        } else {
            for (qsizetype d = start; d < end; d += 2)
                result.bytes += char(digitValue(text[d]) * 16 + digitValue(text[d + 1]));
        }
        i = end;
    }
    return result;
}

QString hexRefusal(QStringView text, const HexBytes& parsed)
{
    const QString part = quoted(text.mid(parsed.badAt, parsed.badLength));
    switch (parsed.fault) {
    case HexBytes::Fault::NotADigit:
        // badAt counts from 0 and the message from 1: in "12 G" the G is at 3 and is shown as 4.
        return QStringLiteral("Не отправлено: %1 (знак %2) — не шестнадцатеричная цифра")
            .arg(part)
            .arg(parsed.badAt + 1);
    case HexBytes::Fault::OddRun:
        return QStringLiteral("Не отправлено: в %1 нечётное число цифр").arg(part);
    case HexBytes::Fault::NoDigits:
        return QStringLiteral("Не отправлено: после «0x» нет цифр");
    case HexBytes::Fault::LongNumber:
        return QStringLiteral("Не отправлено: %1 больше одного байта").arg(part);
    case HexBytes::Fault::None:
        break;
    }
    return {};
}

CommandBytes commandBytes(QStringView text, bool hex, LineEnding ending)
{
    if (hex) {
        const HexBytes parsed = hexBytes(text);
        if (parsed.fault != HexBytes::Fault::None)
            return {{}, hexRefusal(text, parsed)};
        // The ending follows hex bytes too, so empty text still sends the ending by itself.
        return {parsed.bytes + lineEndingBytes(ending), {}};
    }
    const PasteBytes encoded = pasteBytes(text);
    if (encoded.refused) {
        const char32_t character = encoded.refused->character;
        return {{},
                QStringLiteral("Не отправлено: %1 (%2) нет в Windows-1251")
                    .arg(quoted(QString::fromUcs4(&character, 1)), codePointName(character)),
                encoded.refused};
    }
    return {encoded.bytes + lineEndingBytes(ending), {}};
}
