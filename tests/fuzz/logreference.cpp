#include "tests/fuzz/logreference.h"

#include <QStringDecoder>

namespace
{
const QString kBreak = QStringLiteral("\r\n");
constexpr int kHexRowBytes = 16;

// Every CR, LF and CR LF becomes one CR LF; NUL bytes are gone first, so a CR NUL LF is a pair.
QByteArray withBreaksMended(const QByteArray& block)
{
    QByteArray bytes = block;
    bytes.removeIf([](char byte) { return byte == '\0'; });
    QByteArray mended;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            mended += "\r\n";
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            mended += bytes[i];
        }
    }
    return mended;
}

QString hexRow(const QByteArray& bytes)
{
    QString row;
    for (const char byte : bytes)
        row += QStringLiteral("%1 ").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper();
    return row;
}
} // namespace

void LogReference::addLine(const QString& line)
{
    if (text_.isEmpty() || text_.endsWith(kBreak))
        text_ += line + kBreak;
    else
        text_ += kBreak + line;
}

void LogReference::appendBlockAsText(const QByteArray& block)
{
    QStringDecoder decoder("windows-1251");
    QString decoded = decoder.decode(withBreaksMended(block));
    // The one byte without a character in Windows-1251 (0x98) is shown as a replacement mark.
    decoded.replace(QChar(0x98), QChar::ReplacementCharacter);
    text_ += decoded;
}

void LogReference::appendBlockAsHex(const QByteArray& block)
{
    for (qsizetype start = 0; start < block.size(); start += kHexRowBytes)
        addLine(hexRow(block.mid(start, kHexRowBytes)));
}
