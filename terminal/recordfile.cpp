#include "terminal/recordfile.h"

#include "terminal/recordmessages.h"

#include <QFile>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

// What the appending threads and the writer thread share; the writer may outlive the RecordFile.
struct RecordFileShared {
    RecordFileShared(int fd, qsizetype maxQueued, RecordFile::Events events)
        : fd(fd), maxQueued(maxQueued), events(std::move(events))
    {
    }

    const int fd;
    const qsizetype maxQueued;
    RecordFile::Events events;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::string queued;
    qint64 lost = 0;
    bool closing = false;
    bool failed = false;
    bool finished = false;
};

namespace
{
constexpr auto kWriteInterval = 200ms;
constexpr auto kSyncInterval = 1s;
// Enough queued to be worth a write before the interval is up.
constexpr std::size_t kWakeBytes = 256 * 1024;
// A buffer that grew far beyond this while the disk lagged is given back afterwards.
constexpr std::size_t kKeptCapacity = 4 * kWakeBytes;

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

QString writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return recordmessages::reasonForErrno(written < 0 ? errno : ENOSPC);
        done += std::size_t(written);
    }
    return {};
}

QString syncAndCheck(int fd, bool unsynced)
{
    // Pipes and devices cannot be synced (EINVAL); what was written to them has gone anyway.
    if (unsynced && fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS)
        return recordmessages::reasonForErrno(errno);
    // Writes to a removed file still succeed, into a file nobody can open: stop instead.
    struct stat status {
    };
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 0)
        return recordmessages::fileRemoved();
    return {};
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

void writeUntilClosed(const std::shared_ptr<RecordFileShared>& shared)
{
    blockWriteSignals();
    RecordFileShared& s = *shared;
    std::string writing;
    auto lastSync = std::chrono::steady_clock::now();
    bool unsynced = false;
    qint64 lostReported = 0;
    for (;;) {
        bool closing = false;
        qint64 lost = 0;
        {
            std::unique_lock lock(s.mutex);
            s.wake.wait_for(lock, kWriteInterval,
                            [&] { return s.closing || s.queued.size() >= kWakeBytes; });
            writing.clear();
            writing.swap(s.queued);
            closing = s.closing;
            lost = s.lost;
        }
        QString failure = writeAll(s.fd, writing);
        unsynced = unsynced || !writing.empty();
        const auto now = std::chrono::steady_clock::now();
        if (failure.isEmpty() && (closing || now - lastSync >= kSyncInterval)) {
            failure = syncAndCheck(s.fd, unsynced);
            unsynced = false;
            lastSync = now;
        }
        if (writing.capacity() > kKeptCapacity)
            std::string().swap(writing);

        std::lock_guard lock(s.mutex);
        if (!failure.isEmpty()) {
            s.failed = true;
            s.queued.clear();
            if (s.events.failed)
                s.events.failed(failure);
        } else if (lost != lostReported && s.events.lost) {
            s.events.lost(lost);
            lostReported = lost;
        }
        if (s.failed || closing) {
            ::close(s.fd);
            s.finished = true;
            s.done.notify_all();
            return;
        }
    }
}
} // namespace

std::unique_ptr<RecordFile> RecordFile::open(const QString& path, Events events, QString* reason,
                                             qsizetype maxQueued)
{
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking only while opening: a FIFO nobody reads fails at once instead of hanging.
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        *reason = recordmessages::reasonForErrno(errno);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::unique_ptr<RecordFile>(
        new RecordFile(fd, endsWithLineBreak(name, fd), std::move(events), maxQueued));
}

std::unique_ptr<RecordFile> RecordFile::adopt(int fd, Events events, qsizetype maxQueued)
{
    // A file that is appended to is read for its last byte through a name of its own.
    const QByteArray name = "/proc/self/fd/" + QByteArray::number(fd);
    return std::unique_ptr<RecordFile>(
        new RecordFile(fd, endsWithLineBreak(name, fd), std::move(events), maxQueued));
}

RecordFile::RecordFile(int fd, bool endsAtLineStart, Events events, qsizetype maxQueued)
    : shared_(std::make_shared<RecordFileShared>(fd, maxQueued, std::move(events))),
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
    if (s.failed || s.closing)
        return;
    if (qsizetype(s.queued.size()) + bytes.size() > s.maxQueued) {
        s.lost += bytes.size();
        return;
    }
    const bool wasBelow = s.queued.size() < kWakeBytes;
    s.queued.append(bytes.data(), bytes.size());
    if (wasBelow && s.queued.size() >= kWakeBytes)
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
    std::unique_lock lock(s.mutex);
    s.closing = true;
    s.wake.notify_one();
    const bool finished = s.done.wait_for(lock, wait, [&] { return s.finished; });
    if (!finished)
        s.events = {};
    lock.unlock();
    if (finished)
        writer_.join();
    else
        writer_.detach();
}
