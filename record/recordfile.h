#pragma once

#include <QByteArrayView>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

struct RecordFileShared;

// A file that a record appends to, written by a thread of its own so that whoever appends never
// waits for the disk. What is queued reaches the file within a fraction of a second and the disk
// (fdatasync) at least once a second, so a crash loses at most about a second. Memory is bounded:
// while maxQueued bytes wait for a disk that has fallen behind or are being written to it,
// further bytes are dropped whole and counted where they are dropped. A failed write or sync, or
// the file being removed, stops the writing.
class RecordFile
{
public:
    static constexpr qsizetype kDefaultMaxQueued = 32 * 1024 * 1024;

    // Called on the writer thread, once, after which nothing more is written; it must not call
    // back into this file. The error is an errno or kFileRemoved (files/fileerror.h), for the
    // caller to put in its own words.
    using Failed = std::function<void(int error)>;

    // Opens path (a name as nativename takes it) for appending, creating it if need be; never
    // truncates. On failure returns null and sets error to the errno.
    static std::unique_ptr<RecordFile> open(const QString& path, Failed failed, int* error,
                                            qsizetype maxQueued = kDefaultMaxQueued);
    // Writes to fd, open for writing (a pipe, a terminal, a file), which it then owns and closes.
    static std::unique_ptr<RecordFile> adopt(int fd, Failed failed,
                                             qsizetype maxQueued = kDefaultMaxQueued);
    // Opens path as open() does and gives the descriptor (close-on-exec), or the negative errno:
    // for a check that holds the file until the record has opened it too, so that a FIFO's
    // reader does not see its end in between.
    static int openDescriptor(const QString& path);
    ~RecordFile();

    // Whether the file was empty or ended with a line break when it was opened.
    bool endsAtLineStart() const { return endsAtLineStart_; }
    // Safe from any thread; never waits for the disk.
    void append(QByteArrayView bytes);
    // The bytes dropped so far. Safe from any thread.
    qint64 lostBytes() const;
    // Writes what is queued, syncs and closes. A disk that does not answer is waited for at most
    // wait; the writer thread then finishes on its own and no event is called any more.
    void close(std::chrono::milliseconds wait = kCloseWait);

    static constexpr std::chrono::milliseconds kCloseWait{300};

private:
    RecordFile(int fd, bool endsAtLineStart, Failed failed, qsizetype maxQueued);

    std::shared_ptr<RecordFileShared> shared_;
    std::thread writer_;
    const bool endsAtLineStart_;
};
