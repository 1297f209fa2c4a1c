/*
 * Routes the worker's log calls to the record file. In the text forms, lines and text are
 * formatted, pass the optional filter and are then appended; in raw form only received blocks are
 * written, unfiltered. The watch sees those blocks in either form.
 */
#include "capture/captureoutput.h"

#include "record/recordfile.h"

CaptureOutput::CaptureOutput(RecordFile& file, RecordFormat format, LineTime startedAt)
    : file_(file), format_(format),
      text_(file.endsAtLineStart(), format == RecordFormat::TextWithTimes)
{
    if (format_ != RecordFormat::Raw)
        file_.append(text_.header(startedAt, QStringLiteral("quellon-capture")));
}

void CaptureOutput::watchFor(const QByteArray& text, std::function<void()> found)
{
    watch_.emplace(text);
    found_ = std::move(found);
}

void CaptureOutput::keepOnly(std::unique_ptr<LineGrep> grep)
{
    grep_ = std::move(grep);
}

void CaptureOutput::finish()
{
    if (!grep_)
        return;
    if (const QByteArray last = grep_->finish(); !last.isEmpty())
        file_.append(last);
}

void CaptureOutput::write(const QByteArray& text)
{
    // The filter returns nothing while a line is open: "ab" appends nothing, then "c\n" appends
    // "abc\n" if it matches.
    if (const QByteArray kept = grep_ ? grep_->feed(text) : text; !kept.isEmpty())
        file_.append(kept);
}

void CaptureOutput::addLine(const QString& line, LineTime time)
{
    if (format_ != RecordFormat::Raw)
        write(text_.line(line, time));
}

void CaptureOutput::appendText(const QByteArray& bytes, LineTime time)
{
    if (format_ != RecordFormat::Raw)
        write(text_.text(bytes, time));
}

void CaptureOutput::endLine()
{
    if (format_ == RecordFormat::Raw)
        return;
    if (const QByteArray lineBreak = text_.endLine(); !lineBreak.isEmpty())
        write(lineBreak);
}

void CaptureOutput::received(QByteArrayView block)
{
    if (format_ == RecordFormat::Raw)
        file_.append(block);
    // feed() stays true after a match, so without the found() test every later block would call
    // found_ again.
    if (watch_ && !watch_->found() && watch_->feed(block))
        found_();
}
