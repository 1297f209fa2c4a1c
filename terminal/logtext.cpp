#include "terminal/logtext.h"

#include <QStringDecoder>
#include <array>

namespace
{

using CharTable = std::array<char16_t, 256>;

// Looking the codec up by name costs more than decoding a 64-byte block, so the decoder is asked
// once for every byte value and the blocks are decoded from that table.
CharTable windows1251Table()
{
    QStringDecoder decoder("windows-1251");
    Q_ASSERT(decoder.isValid());
    CharTable table{};
    for (int byte = 0; byte < 256; ++byte) {
        const char in = char(byte);
        const QString decoded = decoder.decode(QByteArrayView(&in, 1));
        const char16_t unit =
            decoded.isEmpty() ? char16_t(QChar::ReplacementCharacter) : decoded.at(0).unicode();
        // ICU passes the one unassigned byte (0x98) through as a C1 control; show it as such.
        const bool c1Control = unit >= 0x80 && unit <= 0x9F;
        table[byte] = c1Control ? char16_t(QChar::ReplacementCharacter) : unit;
    }
    return table;
}

} // namespace

QString lineText(const QString& line, bool atLineStart)
{
    static const QString lineBreak = QStringLiteral("\r\n");
    return atLineStart ? line + lineBreak : lineBreak + line;
}

QString logTextFromBytes(QByteArrayView bytes)
{
    static const CharTable table = windows1251Table();
    // Written through a pointer into room for the worst case (every byte a lone break): appending
    // one character at a time made a 64-byte block four times slower.
    QString text(bytes.size() * 2, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const char16_t* const start = out;
    bool afterCr = false; // the last byte kept was a CR still waiting for its LF
    for (const char byte : bytes) {
        if (byte == '\0')
            continue;
        if (byte == '\n' && !afterCr)
            *out++ = u'\r';
        else if (byte != '\n' && afterCr)
            *out++ = u'\n';
        afterCr = byte == '\r';
        *out++ = table[uchar(byte)];
    }
    if (afterCr)
        *out++ = u'\n';
    text.truncate(out - start);
    return text;
}
