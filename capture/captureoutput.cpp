#include "capture/captureoutput.h"

#include "terminal/recordfile.h"

CaptureOutput::CaptureOutput(RecordFile& file, RecordFormat format)
    : file_(file), format_(format), text_(file.endsAtLineStart())
{
}

void CaptureOutput::watchFor(const QByteArray& text, std::function<void()> found)
{
    watch_.emplace(text);
    found_ = std::move(found);
}

void CaptureOutput::addLine(const QString& line)
{
    if (format_ == RecordFormat::Text)
        file_.append(text_.line(line));
}

void CaptureOutput::appendText(const QByteArray& bytes)
{
    if (format_ == RecordFormat::Text)
        file_.append(text_.text(bytes));
}

void CaptureOutput::received(QByteArrayView block)
{
    if (format_ == RecordFormat::Raw)
        file_.append(block);
    if (watch_ && !watch_->found() && watch_->feed(block))
        found_();
}
