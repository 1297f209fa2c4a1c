/*
 * Forwards each log operation to the wrapped log and, while a record is open, queues the same data
 * for its file. Text formats go through text_, which follows the record's own line ends; the raw
 * format takes blocks unchanged. mutex_ guards the file pointer and is held across an append, so
 * stopping cannot take the file away halfway. The writer's reports return as queued calls carrying
 * a generation number.
 */
#include "terminal/recorder.h"

#include "terminal/recordfile.h"

Recorder::Recorder(LogSink& log, WallClock clock, QObject* parent)
    : QObject(parent), log_(log), clock_(clock ? std::move(clock) : wallClockNow)
{
}

Recorder::~Recorder()
{
    stop();
}

bool Recorder::start(const RecordTarget& target)
{
    stop();
    // Stored only once the file is open. A report queued by record 1 that arrives after record 2
    // has started then compares 1 with 2 and is dropped.
    const quint64 generation = generation_ + 1;
    // The writer thread reports through queued calls, which end up back on this object's thread.
    RecordFile::Events events{
        [this, generation](const QString& reason) {
            QMetaObject::invokeMethod(
                this, [=, this] { writeFailed(generation, reason); }, Qt::QueuedConnection);
        },
        [this, generation](qint64 total) {
            QMetaObject::invokeMethod(
                this, [=, this] { lostInFile(generation, total); }, Qt::QueuedConnection);
        }};
    QString reason;
    std::unique_ptr<RecordFile> file = RecordFile::open(target.path, std::move(events), &reason);
    if (!file) {
        emit failed(target.path, reason, false);
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        text_ = RecordText(file->endsAtLineStart(), target.format == RecordFormat::TextWithTimes);
        // A raw record holds received bytes alone, so it gets no header; the text forms get theirs
        // before file_ is set, ahead of any line.
        if (target.format != RecordFormat::Raw)
            file->append(text_.header(clock_()));
        format_ = target.format;
        path_ = target.path;
        generation_ = generation;
        file_ = std::move(file);
    }
    emit started(target);
    return true;
}

void Recorder::stop()
{
    std::unique_ptr<RecordFile> file = takeFile();
    // Nothing is emitted when no file is open, including after writeFailed has taken it: a record
    // ends in stopped or failed, not both.
    if (!file)
        return;
    file->close();
    emit stopped(path_);
}

std::unique_ptr<RecordFile> Recorder::takeFile()
{
    // Taken out under the lock, closed outside it: the worker never waits for the final write.
    std::lock_guard lock(mutex_);
    return std::move(file_);
}

bool Recorder::isRecording() const
{
    std::lock_guard lock(mutex_);
    return file_ != nullptr;
}

void Recorder::writeFailed(quint64 generation, const QString& reason)
{
    if (generation != generation_)
        return;
    std::unique_ptr<RecordFile> file = takeFile();
    if (!file)
        return;
    file->close();
    emit failed(path_, reason, true);
}

void Recorder::lostInFile(quint64 generation, qint64 total)
{
    // total is the running sum for this file, not an addition to the last report.
    if (generation == generation_ && isRecording())
        emit lostBytes(total);
}

void Recorder::addLine(const QString& line, LineTime time)
{
    log_.addLine(line, time);
    std::lock_guard lock(mutex_);
    if (recordsText())
        file_->append(text_.line(line, time));
}

void Recorder::appendText(const QByteArray& bytes, LineTime time)
{
    log_.appendText(bytes, time);
    std::lock_guard lock(mutex_);
    if (recordsText())
        file_->append(text_.text(bytes, time));
}

void Recorder::received(QByteArrayView block)
{
    log_.received(block);
    std::lock_guard lock(mutex_);
    if (file_ && format_ == RecordFormat::Raw)
        file_->append(block);
}

void Recorder::scrollToEnd()
{
    log_.scrollToEnd();
}

void Recorder::clear()
{
    // The record keeps everything; only the log is emptied.
    log_.clear();
}
