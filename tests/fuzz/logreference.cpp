/*
 * Builds the expected log as one string with CR LF breaks, and supplies the break, decoding and
 * hex helpers. Each operation first settles or edits the last line through editLastLine, because
 * unfinished edits belong to that line, and only then adds text after it.
 */
#include "tests/fuzz/logreference.h"

#include <QStringDecoder>

namespace
{
const QString kBreak = QStringLiteral("\r\n");
constexpr int kHexRowBytes = 16;
} // namespace

// Keeps no state between blocks: a CR ending one block and an LF starting the next make two
// breaks. Within a block, LF CR also makes two.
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

QString decodedWindows1251(const QByteArray& bytes)
{
    QStringDecoder decoder("windows-1251");
    QString decoded = decoder.decode(bytes);
    decoded.replace(QChar(0x98), QChar::ReplacementCharacter);
    return decoded;
}

QStringList hexRows(const QByteArray& block)
{
    QStringList rows;
    for (qsizetype start = 0; start < block.size(); start += kHexRowBytes) {
        QString row;
        // The cast to uchar keeps bytes from 0x80 up from turning negative. A block of 17 bytes
        // gives a row of 48 characters and one of 3; an empty block gives none.
        for (const char byte : block.mid(start, kHexRowBytes))
            row += QStringLiteral("%1 ").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper();
        rows += row;
    }
    return rows;
}

template <typename Edit> void LogReference::editLastLine(Edit&& edit)
{
    const qsizetype lastBreak = text_.lastIndexOf(kBreak);
    const qsizetype start = lastBreak < 0 ? 0 : lastBreak + kBreak.size();
    QString line = text_.sliced(start);
    text_.truncate(start);
    edit(line);
    text_ += line;
}

void LogReference::addLine(const QString& line)
{
    editLastLine([this](QString& last) { edits_.flush(last); });
    // On an empty log "x" becomes "x" with a break after it; after an open "ab" the break goes
    // before "x" and none follows, so later text continues that line.
    if (text_.isEmpty() || text_.endsWith(kBreak))
        text_ += line + kBreak;
    else
        text_ += kBreak + line;
}

void LogReference::addSeparator(const QString& line)
{
    editLastLine([this](QString& last) { edits_.flush(last); });
    if (!text_.isEmpty() && !text_.endsWith(kBreak))
        text_ += kBreak;
    text_ += line + kBreak;
}

void LogReference::appendBlockAsText(const QByteArray& block)
{
    if (!editing_) {
        editLastLine([this](QString& last) { edits_.flush(last); });
        text_ += decodedWindows1251(withBreaksMended(block));
        return;
    }
    // The first piece continues the current last line. Each piece with a break after it is
    // flushed, while the last one keeps its cursor and waiting bytes for the next block.
    const QList<QByteArray> lines = withBreaksMended(block).replace("\r\n", "\n").split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text_ += kBreak;
        editLastLine([&](QString& last) {
            edits_.edit(last, lines[i]);
            if (i + 1 < lines.size())
                edits_.flush(last);
        });
    }
}
