#include "files/fileerror.h"
#include "files/nativename.h"
#include "record/recordfile.h"
#include "tests/fakes/waituntil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

using namespace std::chrono_literals;

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// What the writer thread reported, readable from the test thread.
class ReportedFailures
{
public:
    RecordFile::Failed callback()
    {
        return [this](int error) {
            std::lock_guard lock(mutex_);
            failures_.append(error);
        };
    }
    QList<int> failures() const
    {
        std::lock_guard lock(mutex_);
        return failures_;
    }

private:
    mutable std::mutex mutex_;
    QList<int> failures_;
};

class RecordFileTest : public testing::Test
{
protected:
    std::unique_ptr<RecordFile> open(const QString& name, qsizetype maxQueued = 1 << 20)
    {
        int error = 0;
        auto file = RecordFile::open(path(name), reported_.callback(), &error, maxQueued);
        EXPECT_TRUE(file) << std::strerror(error);
        return file;
    }
    QString path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    ReportedFailures reported_;
};

TEST_F(RecordFileTest, AppendsToAnExistingFileAndKnowsWhetherItEndsMidLine)
{
    struct Case {
        QByteArray before;
        bool atLineStart;
    };
    for (const Case& c : {Case{"", true}, Case{"old\n", true}, Case{"old", false}}) {
        SCOPED_TRACE(c.before.toStdString());
        writeFile(path("r.log"), c.before);
        auto file = open("r.log");
        ASSERT_TRUE(file);
        EXPECT_EQ(file->endsAtLineStart(), c.atLineStart);
        file->append("new");
        file->close();
        EXPECT_EQ(contents(path("r.log")), c.before + "new");
    }
    auto created = open("created.log");
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->endsAtLineStart());
    EXPECT_TRUE(QFile::exists(path("created.log")));
}

TEST_F(RecordFileTest, WhatIsAppendedReachesTheFileWithoutAClose)
{
    auto file = open("r.log");
    ASSERT_TRUE(file);
    file->append("first ");
    file->append("second");
    // Well within the promised second, with room for a slow machine.
    EXPECT_TRUE(waitUntil([&] { return contents(path("r.log")) == "first second"; }, 3s))
        << contents(path("r.log")).toStdString();
}

// A FIFO that nobody has open fails at once rather than hanging the window in its open.
TEST_F(RecordFileTest, AnOpenThatFailsGivesItsErrnoAndSoDoesTheDescriptorAlone)
{
    QDir(dir_.path()).mkdir(QStringLiteral("folder"));
    ASSERT_EQ(mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    ASSERT_EQ(symlink("loop", QFile::encodeName(path("loop")).constData()), 0);
    struct Case {
        const char* name;
        int error;
    };
    for (const Case& c : {Case{"missing/r.log", ENOENT}, Case{"folder", EISDIR},
                          Case{"fifo", ENXIO}, Case{"loop", ELOOP}}) {
        int error = 0;
        EXPECT_EQ(RecordFile::open(path(c.name), reported_.callback(), &error), nullptr);
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(RecordFile::openDescriptor(path(c.name)), -c.error) << c.name;
    }
    const int fd = RecordFile::openDescriptor(path("new.log"));
    EXPECT_GE(fd, 0);
    EXPECT_TRUE(QFile::exists(path("new.log")));
    ::close(fd);
}

// A name that is not UTF-8 (from the command line, say) names the same file on the disk.
TEST_F(RecordFileTest, ANameThatIsNotUtf8KeepsItsBytes)
{
    const QByteArray native = QFile::encodeName(dir_.path()) + "/r\xE9\xFF.log";
    int error = 0;
    auto file = RecordFile::open(nativename::decode(native), reported_.callback(), &error);
    ASSERT_TRUE(file);
    file->append("bytes");
    file->close();
    QFile written;
    const int fd = ::open(native.constData(), O_RDONLY);
    ASSERT_GE(fd, 0) << "the file was made under another name";
    ASSERT_TRUE(written.open(fd, QIODevice::ReadOnly, QFile::AutoCloseHandle));
    EXPECT_EQ(written.readAll(), "bytes");
}

TEST_F(RecordFileTest, ARemovedFileStopsTheRecord)
{
    auto file = open("r.log");
    ASSERT_TRUE(file);
    file->append("before");
    ASSERT_TRUE(waitUntil([&] { return contents(path("r.log")) == "before"; }, 3s));
    ASSERT_TRUE(QFile::remove(path("r.log")));
    ASSERT_TRUE(waitUntil([&] { return !reported_.failures().isEmpty(); }, 5s))
        << "writing on into a removed file";
    EXPECT_EQ(reported_.failures(), QList<int>{kFileRemoved});
}

// A write that fails half way: the file may not grow past a limit (EFBIG), as a full disk would.
TEST_F(RecordFileTest, AWriteErrorStopsTheRecordAndKeepsWhatWasWritten)
{
    auto file = open("r.log");
    ASSERT_TRUE(file);
    file->append("kept");
    ASSERT_TRUE(waitUntil([&] { return contents(path("r.log")) == "kept"; }, 3s));

    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limited = previous;
    limited.rlim_cur = 4;
    setrlimit(RLIMIT_FSIZE, &limited);
    file->append("more");
    const bool reported = waitUntil([&] { return !reported_.failures().isEmpty(); }, 3s);
    setrlimit(RLIMIT_FSIZE, &previous);

    ASSERT_TRUE(reported);
    EXPECT_EQ(reported_.failures(), QList<int>{EFBIG});
    file->append("after");
    file->close();
    EXPECT_EQ(contents(path("r.log")), "kept");
    EXPECT_EQ(reported_.failures().size(), 1);
}

// Unlike a disk, a pipe can go away: its reader quits, and the write fails with EPIPE.
TEST_F(RecordFileTest, APipeWhoseReaderQuitStopsTheRecordAndNotTheProgram)
{
    const QByteArray fifo = QFile::encodeName(path("fifo"));
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    auto file = open("fifo");
    ASSERT_TRUE(file);
    ::close(reader);
    file->append("nobody reads this");
    ASSERT_TRUE(waitUntil([&] { return !reported_.failures().isEmpty(); }, 3s));
    EXPECT_EQ(reported_.failures(), QList<int>{EPIPE});
}

// A disk that stops taking data: a FIFO that nobody reads.
class StuckDiskTest : public RecordFileTest
{
protected:
    static constexpr qsizetype kMaxQueued = 256 * 1024;
    static constexpr int kChunkSize = 1024;

    void SetUp() override
    {
        const QByteArray fifo = QFile::encodeName(path("fifo"));
        ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
        reader_ = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader_, 0);
        file_ = open("fifo", kMaxQueued);
        ASSERT_TRUE(file_);
    }
    void TearDown() override
    {
        startDraining();
        if (drainer_.joinable())
            drainer_.join();
        ::close(reader_);
    }

    // Appends chunks on a thread of its own; whether it finished in time.
    bool appendChunks(int count)
    {
        std::atomic<bool> done{false};
        std::thread producer([&] {
            for (int chunk = 0; chunk < count; ++chunk)
                file_->append(chunkNumbered(chunk));
            done = true;
        });
        const bool inTime = waitUntil([&] { return done.load(); }, 10s);
        if (!inTime)
            startDraining(); // lets an append that blocked go on, so the thread can be joined
        producer.join();
        return inTime;
    }

    static QByteArray chunkNumbered(int number)
    {
        QByteArray chunk(kChunkSize, char(number % 251));
        std::memcpy(chunk.data(), &number, sizeof number);
        return chunk;
    }

    // Reads the FIFO to its end (every writer gone) on a thread of its own.
    void startDraining()
    {
        if (drainer_.joinable())
            return;
        fcntl(reader_, F_SETFL, 0);
        drainer_ = std::thread([this] {
            char buffer[65536];
            for (ssize_t got; (got = read(reader_, buffer, sizeof buffer)) > 0;)
                received_.append(buffer, got);
        });
    }
    QByteArray receivedAll()
    {
        drainer_.join();
        return received_;
    }

    int reader_ = -1;
    std::unique_ptr<RecordFile> file_;
    std::thread drainer_;
    QByteArray received_;
};

// Neither blocks nor grows without bound: what does not fit is dropped whole and counted at once,
// and the rest arrives in order once the disk takes data again. What waits and what is being
// written count together against the bound.
TEST_F(StuckDiskTest, AppendsDropAndCountWhatDoesNotFit)
{
    constexpr int kChunks = 2000; // 2 MB offered to a queue of 256 KB
    ASSERT_TRUE(appendChunks(kChunks)) << "append waited for the disk";
    const qint64 lost = file_->lostBytes();
    EXPECT_GT(lost, 0) << "counted before any write that waits has returned";
    startDraining();
    file_->close();
    const QByteArray received = receivedAll();
    EXPECT_EQ(received.size() + lost, qint64(kChunks) * kChunkSize);
    // What reached the pipe before it filled, and the bound.
    EXPECT_LE(received.size(), kMaxQueued + fcntl(reader_, F_GETPIPE_SZ));
    int previous = -1;
    for (qsizetype at = 0; at + kChunkSize <= received.size(); at += kChunkSize) {
        int number = 0;
        std::memcpy(&number, received.constData() + at, sizeof number);
        ASSERT_GT(number, previous) << "out of order at " << at;
        ASSERT_EQ(received.mid(at, kChunkSize), chunkNumbered(number)) << "torn at " << at;
        previous = number;
    }
    EXPECT_EQ(received.size() % kChunkSize, 0);
    EXPECT_TRUE(reported_.failures().isEmpty());
}

TEST_F(StuckDiskTest, CloseDoesNotWaitForItAndTheQueuedDataStillArrives)
{
    ASSERT_TRUE(appendChunks(100)); // more than the pipe holds
    std::atomic<bool> closed{false};
    std::thread closer([&] {
        file_->close();
        closed = true;
    });
    EXPECT_TRUE(waitUntil([&] { return closed.load(); }, 3s)) << "close waited for the disk";
    startDraining();
    closer.join();
    EXPECT_EQ(receivedAll().size(), 100 * kChunkSize);
}

} // namespace
