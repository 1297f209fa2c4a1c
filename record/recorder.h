#pragma once

#include "log/logsink.h"
#include "record/recordformat.h"
#include "record/recordtext.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <mutex>

class RecordFile;

// Stands between the worker and the window's log: every operation goes on to the log, and while a
// record runs, every block also goes to its file, in the log's text (with or without the times of
// its lines) or as the raw bytes. Fed where
// the worker writes, it sees every block whatever the view later batches or drops. Started and
// stopped on the window thread; its signals arrive there.
class Recorder : public QObject, public LogSink
{
    Q_OBJECT
public:
    // How often drops are looked for while a record runs: they show well within a second.
    static constexpr int kLossLookMs = 250;

    // clock gives the time a record starts at; empty means the system's wall clock.
    explicit Recorder(LogSink& log, WallClock clock = {}, QObject* parent = nullptr);
    ~Recorder() override;

    // Window side. start() appends to target.path; false when it cannot be opened (failed() says
    // why). A running record is stopped first.
    bool start(const RecordTarget& target);
    // Writes what is queued and closes the file; quick and safe on the window's close path.
    void stop();
    bool isRecording() const;
    // What start() was last asked for, also where it failed.
    RecordTarget target() const { return target_; }
    // Whether text records leave out the bytes of escape sequences, as the log's copy does while
    // it shows colours; from the next block on.
    void setSequencesHidden(bool hidden);
    // The bytes a record may hold in memory while its file lags (tests make it small).
    void setQueueLimit(qsizetype bytes) { queueLimit_ = bytes; }

    // Worker side.
    void addLine(const QString& line, LineTime time) override;
    void addLines(QByteArrayView rows, LineTime time) override;
    void appendText(const QByteArray& bytes, LineTime time) override;
    void endLine() override;
    void scrollToEnd() override;
    void clear() override;
    void received(QByteArrayView block) override;

signals:
    void started(const RecordTarget& target);
    void stopped(const QString& path);
    // The record could not start, or a write error stopped it; reason is Russian.
    void failed(const QString& path, const QString& reason, bool wasRunning);
    // The bytes the running record has dropped so far, within kLossLookMs of a drop.
    void lostBytes(qint64 total);

private:
    void writeFailed(quint64 generation, const QString& reason);
    void lookForLoss();
    std::unique_ptr<RecordFile> takeFile();

    bool recordsText() const { return file_ && format_ != RecordFormat::Raw; }

    LogSink& log_;
    const WallClock clock_;
    mutable std::mutex mutex_;
    std::unique_ptr<RecordFile> file_;
    RecordFormat format_ = RecordFormat::Text;
    RecordText text_;
    bool sequencesHidden_ = false;
    RecordTarget target_;
    // Tells a late event of an earlier file from one of the file now open.
    quint64 generation_ = 0;
    qsizetype queueLimit_;
    // The writer may be stuck in a write for long: drops are looked for from here, not there.
    QTimer lossLook_;
    qint64 lossShown_ = 0;
};
