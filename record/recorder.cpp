/*
 * Passes the worker's operations on to the log and, while a record is open, also appends those
 * that carry content to a RecordFile, as text shaped by RecordText or as the bytes received.
 * start() opens the file, takeFile() takes it out again for stop() and writeFailed(), and a timer
 * polls for dropped bytes. mutex_ guards the file, its format and the text state, which worker and
 * window thread share; signals are emitted with it released.
 */
#include "record/recorder.h"

#include "files/fileerror.h"
#include "record/recordfile.h"

Recorder::Recorder(LogSink& log, WallClock clock, QObject* parent)
    : QObject(parent), log_(log), clock_(clock ? std::move(clock) : wallClockNow),
      queueLimit_(RecordFile::kDefaultMaxQueued)
{
    lossLook_.setInterval(kLossLookMs);
    connect(&lossLook_, &QTimer::timeout, this, &Recorder::lookForLoss);
}

Recorder::~Recorder()
{
    stop();
}

bool Recorder::start(const RecordTarget& target)
{
    // Has to come before target_ changes: stopped() must name the old record's path.
    stop();
    target_ = target;
    const quint64 generation = generation_ + 1;
    // The writer thread reports through queued calls, which end up back on this object's thread.
    auto writeFailedLater = [this, generation](int error) {
        // The callback must not call back into the file, as writeFailed() does by closing it, so
        // the call is put off to the event loop.
        QMetaObject::invokeMethod(
            this, [=, this] { writeFailed(generation, fileErrorReason(error)); },
            Qt::QueuedConnection);
    };
    int error = 0;
    std::unique_ptr<RecordFile> file =
        RecordFile::open(target.path, std::move(writeFailedLater), &error, queueLimit_);
    if (!file) {
        emit failed(target.path, fileErrorReason(error), false);
        return false;
    }
    {
        // The header is queued before file_ is set, and all of it under one lock, so no line from
        // the worker can get in front of it.
        std::lock_guard lock(mutex_);
        text_ = RecordText(file->endsAtLineStart(), target.format == RecordFormat::TextWithTimes);
        // The assignment above made a fresh RecordText that knows nothing of this setting.
        text_.setSequencesHidden(sequencesHidden_);
        if (target.format != RecordFormat::Raw)
            file->append(text_.header(clock_(), QStringLiteral("Quellon Debug Terminal")));
        format_ = target.format;
        generation_ = generation;
        file_ = std::move(file);
    }
    lossShown_ = 0;
    lossLook_.start();
    emit started(target);
    return true;
}

void Recorder::setSequencesHidden(bool hidden)
{
    std::lock_guard lock(mutex_);
    sequencesHidden_ = hidden;
    text_.setSequencesHidden(hidden);
}

void Recorder::stop()
{
    std::unique_ptr<RecordFile> file = takeFile();
    if (!file)
        return;
    file->close();
    emit stopped(target_.path);
}

std::unique_ptr<RecordFile> Recorder::takeFile()
{
    lossLook_.stop();
    // Taken out under the lock, closed outside it: the worker never waits for the final write.
    std::lock_guard lock(mutex_);
    // The move leaves file_ null, which is what isRecording() and recordsText() test.
    return std::move(file_);
}

bool Recorder::isRecording() const
{
    std::lock_guard lock(mutex_);
    return file_ != nullptr;
}

void Recorder::writeFailed(quint64 generation, const QString& reason)
{
    // If file 1 fails while start() is already opening file 2, the queued call still carries 1 and
    // is dropped here.
    if (generation != generation_)
        return;
    std::unique_ptr<RecordFile> file = takeFile();
    // stop() does not change the generation, so a failure queued just before it gets this far and
    // finds no file.
    if (!file)
        return;
    file->close();
    emit failed(target_.path, reason, true);
}

void Recorder::lookForLoss()
{
    qint64 total = 0;
    {
        std::lock_guard lock(mutex_);
        if (!file_)
            return;
        total = file_->lostBytes();
    }
    if (total != lossShown_) {
        lossShown_ = total;
        emit lostBytes(total);
    }
}

void Recorder::addLine(const QString& line, LineTime time)
{
    log_.addLine(line, time);
    std::lock_guard lock(mutex_);
    if (recordsText())
        file_->append(text_.line(line, time));
}

void Recorder::addLines(QByteArrayView rows, LineTime time)
{
    log_.addLines(rows, time);
    // One lock for the whole block: a stop or a new start cannot split its rows between two files.
    std::lock_guard lock(mutex_);
    if (recordsText())
        forEachRow(rows, [&](QByteArrayView row) {
            file_->append(text_.line(QString::fromLatin1(row), time));
        });
}

void Recorder::appendText(const QByteArray& bytes, LineTime time)
{
    log_.appendText(bytes, time);
    std::lock_guard lock(mutex_);
    if (recordsText())
        file_->append(text_.text(bytes, time));
}

void Recorder::endLine()
{
    log_.endLine();
    std::lock_guard lock(mutex_);
    if (!recordsText())
        return;
    if (const QByteArray lineBreak = text_.endLine(); !lineBreak.isEmpty())
        file_->append(lineBreak);
}

// A raw record gets its bytes here alone; recordsText() keeps the other operations out of it.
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
