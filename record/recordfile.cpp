#include "record/recordfile.h"

#include "files/fileerror.h"
#include "files/nativename.h"
#include "files/writerthread.h"

#include <cerrno>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace
{
constexpr auto kWriteInterval = 200ms;
constexpr auto kSyncInterval = 1s;
// The queue is kept in pieces of about this size: the writer takes one at a time and frees it
// once written, so memory follows the bytes that wait, and a piece is worth a write of its own.
constexpr std::size_t kPieceBytes = 256 * 1024;
} // namespace

// What the appending threads and the writer thread share; the writer may outlive the RecordFile.
struct RecordFileShared : WriterSignals {
    RecordFileShared(int fd, qsizetype maxQueued, RecordFile::Failed failed)
        : fd(fd), maxQueued(maxQueued), failed(std::move(failed))
    {
    }

    const int fd;
    const qsizetype maxQueued;
    RecordFile::Failed failed;
    std::deque<std::string> pieces;
    // The bytes in pieces, and those of the piece being written: together never past maxQueued.
    qsizetype queued = 0;
    qsizetype writing = 0;
    qint64 lost = 0;
    bool stopped = false;
};

namespace
{
int openForAppend(const QByteArray& name)
{
    // Non-blocking only while opening: a FIFO nobody reads fails at once instead of hanging.
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd >= 0)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool endsWithLineBreak(const QByteArray& name, int fd)
{
    struct stat status {
    };
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0)
        return true;
    // The record's descriptor may be write-only; the last byte is read through another one.
    const int reader = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (reader < 0)
        return true;
    char last = '\n';
    const bool read = pread(reader, &last, 1, status.st_size - 1) == 1;
    ::close(reader);
    return !read || last == '\n';
}

// These give 0 when all went well, else an errno or kFileRemoved.
int writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : ENOSPC;
        done += std::size_t(written);
    }
    return 0;
}

int syncAndCheck(int fd, bool unsynced)
{
    // Pipes and devices cannot be synced (EINVAL); what was written to them has gone anyway.
    if (unsynced && fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS)
        return errno;
    // Writes to a removed file still succeed, into a file nobody can open: stop instead.
    struct stat status {
    };
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 0)
        return kFileRemoved;
    return 0;
}

// A pipe whose reader has gone (SIGPIPE) or a file at its size limit (SIGXFSZ) would end the
// whole program; blocked in this thread, they only make the write fail.
void blockWriteSignals()
{
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGPIPE);
    sigaddset(&blocked, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
}

// Writes the pieces queued when it is called, one at a time, each outside the lock; they stay
// counted against the bound until written. Returns why a write failed, or 0.
int writeQueued(RecordFileShared& s, bool& wrote)
{
    std::unique_lock lock(s.mutex);
    for (std::size_t count = s.pieces.size(); count > 0; --count) {
        std::string piece = std::move(s.pieces.front());
        s.pieces.pop_front();
        s.queued -= qsizetype(piece.size());
        s.writing = qsizetype(piece.size());
        lock.unlock();
        const int failure = writeAll(s.fd, piece);
        wrote = true;
        piece = {};
        lock.lock();
        s.writing = 0;
        if (failure != 0)
            return failure;
    }
    return 0;
}

void writeUntilClosed(const std::shared_ptr<RecordFileShared>& shared)
{
    blockWriteSignals();
    RecordFileShared& s = *shared;
    auto lastSync = std::chrono::steady_clock::now();
    bool unsynced = false;
    for (;;) {
        bool closing = false;
        {
            std::unique_lock lock(s.mutex);
            s.wake.wait_for(lock, kWriteInterval,
                            [&] { return s.closing || s.queued >= qsizetype(kPieceBytes); });
            closing = s.closing;
        }
        int failure = writeQueued(s, unsynced);
        const auto now = std::chrono::steady_clock::now();
        if (failure == 0 && (closing || now - lastSync >= kSyncInterval)) {
            failure = syncAndCheck(s.fd, unsynced);
            unsynced = false;
            lastSync = now;
        }

        std::lock_guard lock(s.mutex);
        if (failure != 0) {
            s.stopped = true;
            s.pieces.clear();
            s.queued = 0;
            if (s.failed)
                s.failed(failure);
        }
        if (s.stopped || closing) {
            ::close(s.fd);
            s.finished = true;
            s.done.notify_all();
            return;
        }
    }
}
} // namespace

std::unique_ptr<RecordFile> RecordFile::open(const QString& path, Failed failed, int* error,
                                             qsizetype maxQueued)
{
    const QByteArray name = nativename::encode(path);
    const int fd = openForAppend(name);
    if (fd < 0) {
        *error = errno;
        return nullptr;
    }
    return std::unique_ptr<RecordFile>(
        new RecordFile(fd, endsWithLineBreak(name, fd), std::move(failed), maxQueued));
}

std::unique_ptr<RecordFile> RecordFile::adopt(int fd, Failed failed, qsizetype maxQueued)
{
    // A file that is appended to is read for its last byte through a name of its own.
    const QByteArray name = "/proc/self/fd/" + QByteArray::number(fd);
    return std::unique_ptr<RecordFile>(
        new RecordFile(fd, endsWithLineBreak(name, fd), std::move(failed), maxQueued));
}

int RecordFile::openDescriptor(const QString& path)
{
    const int fd = openForAppend(nativename::encode(path));
    return fd >= 0 ? fd : -errno;
}

RecordFile::RecordFile(int fd, bool endsAtLineStart, Failed failed, qsizetype maxQueued)
    : shared_(std::make_shared<RecordFileShared>(fd, maxQueued, std::move(failed))),
      writer_(writeUntilClosed, shared_), endsAtLineStart_(endsAtLineStart)
{
}

RecordFile::~RecordFile()
{
    close();
}

void RecordFile::append(QByteArrayView bytes)
{
    RecordFileShared& s = *shared_;
    std::lock_guard lock(s.mutex);
    if (s.stopped || s.closing)
        return;
    if (s.queued + s.writing + bytes.size() > s.maxQueued) {
        s.lost += bytes.size();
        return;
    }
    if (s.pieces.empty() || s.pieces.back().size() + bytes.size() > kPieceBytes) {
        s.pieces.emplace_back();
        s.pieces.back().reserve(std::max(kPieceBytes, std::size_t(bytes.size())));
    }
    s.pieces.back().append(bytes.data(), bytes.size());
    const bool wasBelow = s.queued < qsizetype(kPieceBytes);
    s.queued += bytes.size();
    if (wasBelow && s.queued >= qsizetype(kPieceBytes))
        s.wake.notify_one();
}

qint64 RecordFile::lostBytes() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->lost;
}

void RecordFile::close(std::chrono::milliseconds wait)
{
    if (!writer_.joinable())
        return;
    RecordFileShared& s = *shared_;
    closeWriter(writer_, s, wait, [&] { s.failed = {}; });
}
