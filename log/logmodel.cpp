/*
 * Keeps the whole log as one string with CR LF breaks and changes it only near its end. With line
 * editing on, received bytes are split at breaks and fed through edits_, whose writes and moves
 * act on the last line at cursor_, a distance from the text's end. Adding a line, ending one or
 * appending with editing off first flushes what edits_ holds and zeroes that distance.
 */
#include "log/logmodel.h"

#include "log/logtext.h"

namespace
{
constexpr QStringView kLineBreak = u"\r\n";
}

void LogModel::addLine(const QString& line, LineTime /*time*/)
{
    endEditing();
    text_ += lineText(line, text_.isEmpty() || text_.endsWith(kLineBreak));
}

void LogModel::appendText(const QByteArray& bytes, LineTime /*time*/)
{
    if (!editing_) {
        endEditing();
        text_ += logTextFromBytes(bytes);
        return;
    }
    const auto text = [this](QByteArrayView run) { writeAtCursor(run); };
    forEachLogPiece(
        bytes,
        [this, &text](QByteArrayView run) {
            edits_.feed(run, text, [this](const LineEdits::Edit& move) { edit(move); });
        },
        [this, &text] {
            edits_.flush(text);
            cursor_ = 0;
            text_ += kLineBreak;
        });
}

void LogModel::endLine()
{
    endEditing();
    if (!text_.isEmpty() && !text_.endsWith(kLineBreak))
        text_ += kLineBreak;
}

void LogModel::scrollToEnd()
{
    ++scrollCount_;
}

void LogModel::clear()
{
    text_.clear();
    // Starting edits_ afresh drops held bytes, where a flush would write them into the cleared
    // text.
    edits_ = LineEdits();
    cursor_ = 0;
}

void LogModel::endEditing()
{
    edits_.flush([this](QByteArrayView run) { writeAtCursor(run); });
    cursor_ = 0;
}

void LogModel::writeAtCursor(QByteArrayView bytes)
{
    QString chars = logTextFromBytes(bytes);
    if (cursor_ < 0) {
        const qsizetype over = std::min(-cursor_, chars.size());
        text_.replace(text_.size() + cursor_, over, chars.first(over));
        cursor_ += over;
        chars.remove(0, over);
    }
    if (chars.isEmpty())
        return;
    text_ += QString(std::exchange(cursor_, 0), u' ') + chars;
}

void LogModel::edit(const LineEdits::Edit& edit)
{
    const qsizetype length = lastLineLength();
    const qsizetype at = LineEdits::moved(edit, length + cursor_, length, 0);
    if (edit.kind == LineEdits::Edit::Kind::EraseToEnd && at < length) {
        text_.chop(length - at);
        // The chop puts the text's end exactly at the cursor.
        cursor_ = 0;
        return;
    }
    cursor_ = at - length;
}

qsizetype LogModel::lastLineLength() const
{
    const qsizetype lastBreak = text_.lastIndexOf(kLineBreak);
    // Without a break yet, the whole text is the last line.
    return text_.size() - (lastBreak < 0 ? 0 : lastBreak + kLineBreak.size());
}
