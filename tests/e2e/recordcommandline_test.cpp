#include "tests/e2e/preloadedtest.h"
#include "tests/e2e/scratchmount.h"
#include "tests/e2e/terminalprocess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{

constexpr int kWaitMs = 10'000;

// The program run with arguments given as bytes (QProcess would take them through UTF-8),
// offscreen, with its standard error read.
class Program
{
public:
    explicit Program(const std::vector<QByteArray>& arguments)
    {
        int errors[2];
        if (pipe2(errors, O_CLOEXEC) != 0)
            return;
        std::vector<char*> argv{const_cast<char*>(QUELLON_TERMINAL)};
        for (const QByteArray& argument : arguments)
            argv.push_back(const_cast<char*>(argument.constData()));
        argv.push_back(nullptr);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(errors[1], STDERR_FILENO);
            execve(argv[0], argv.data(), environ);
            _exit(127);
        }
        ::close(errors[1]);
        errors_ = errors[0];
    }
    ~Program()
    {
        if (!status_ && pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (errors_ >= 0)
            ::close(errors_);
    }

    // The exit status once it ended by itself within the wait, else nothing.
    std::optional<int> exitStatus()
    {
        if (!QTest::qWaitFor([this] { return ended(); }, kWaitMs) || !status_ ||
            !WIFEXITED(*status_))
            return std::nullopt;
        return WEXITSTATUS(*status_);
    }
    QByteArray errors()
    {
        QByteArray text;
        char buffer[4096];
        for (ssize_t got; (got = read(errors_, buffer, sizeof buffer)) > 0;)
            text.append(buffer, got);
        return text;
    }

private:
    bool ended()
    {
        int status = 0;
        if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_)
            status_ = status;
        return status_.has_value();
    }

    pid_t pid_ = -1;
    int errors_ = -1;
    std::optional<int> status_;
};

// What opening path for a record gives on this system, in the C library's English words: the
// reason the program must name, whatever the locale.
QByteArray reasonOfOpening(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK, 0666);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    switch (errno) {
    case ENOENT:
        return "No such file or directory";
    case EACCES:
        return "Permission denied";
    case EROFS:
        return "Read-only file system";
    default:
        return "errno " + QByteArray::number(errno);
    }
}

// A record asked for on the command line that cannot start: one line on stderr, status 1, and
// no window (with one, the program would go on until it is closed).
void expectRefused(const QByteArray& option, const QByteArray& path)
{
    const QByteArray reason = reasonOfOpening(path);
    ASSERT_FALSE(reason.isEmpty()) << path.constData() << " can be recorded to here";
    Program program({option, path});
    EXPECT_EQ(program.exitStatus(), std::optional<int>(1))
        << "it did not end by itself: a window opened";
    EXPECT_EQ(program.errors(),
              "quellon-debug-terminal: cannot open '" + path + "': " + reason + "\n");
}

TEST(RecordCommandLineTest, ARecordThatCannotStartEndsTheProgramWithItsReason)
{
    QTemporaryDir dir;
    expectRefused("--record", QFile::encodeName(dir.filePath(QStringLiteral("missing/r.log"))));
    expectRefused("--record-raw", "/proc/x");
    // A name that is not UTF-8 is said with its own bytes.
    expectRefused("--record-times", QFile::encodeName(dir.path()) + "/missing\xE9\xFF/r.log");
}

TEST(RecordCommandLineTest, AReadOnlyFolderIsRefused)
{
    ScratchMount readOnly("size=16k", true);
    QTemporaryDir dir;
    QString folder = readOnly.filePath(QString());
    if (!readOnly.mounted()) {
        if (geteuid() == 0)
            GTEST_SKIP() << readOnly.reason().toStdString();
        // Without root a folder without write permission is read-only enough.
        ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
        folder = dir.path();
    }
    expectRefused("--record", QFile::encodeName(QDir(folder).filePath(QStringLiteral("r.log"))));
    chmod(QFile::encodeName(dir.path()).constData(), 0755);
}

// The names in folder, as bytes: Qt's listing leaves out what is not UTF-8.
std::vector<QByteArray> namesIn(const QString& folder)
{
    std::vector<QByteArray> names;
    DIR* listing = opendir(QFile::encodeName(folder).constData());
    while (const dirent* entry = listing ? readdir(listing) : nullptr) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    if (listing)
        closedir(listing);
    return names;
}

// A name that is not UTF-8 is recorded to as given, not under a name with U+FFFD in it.
TEST(RecordCommandLineTest, AFileNameKeepsItsBytes)
{
    QTemporaryDir dir;
    const QByteArray name = "r\xE9\xFF.log";
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
    {
        Program program({"--record", path});
        EXPECT_TRUE(QTest::qWaitFor([&] { return !namesIn(dir.path()).empty(); }, kWaitMs))
            << "no file was created";
    }
    EXPECT_EQ(namesIn(dir.path()), std::vector<QByteArray>{name});
    unlink(path.constData()); // QTemporaryDir cannot remove what it cannot name
}

// A FIFO that another program reads: checking it must not end that program's input before the
// record has it open.
class RecordIntoAReaderTest : public PreloadedTest
{
};

TEST_F(RecordIntoAReaderTest, AFifoWhoseReaderWaitsGetsTheRecordWithoutAnEndBefore)
{
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("fifo")));
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    EmulatedDevice device;
    device.plugIn();
    // Open before the program starts, so the FIFO has its reader; then read as `cat` would,
    // until the first end of file (poll reports none before a writer has come and gone).
    const int fd = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    std::atomic<bool> ended{false};
    QByteArray received;
    std::mutex receivedMutex;
    std::thread reader([&] {
        pollfd ready{fd, POLLIN, 0};
        char buffer[4096];
        for (ssize_t got;
             poll(&ready, 1, kWaitMs) > 0 && (got = read(fd, buffer, sizeof buffer)) > 0;) {
            std::lock_guard lock(receivedMutex);
            received.append(buffer, got);
        }
        ended = true;
    });
    TerminalProcess terminal({QStringLiteral("--record-raw"), QString::fromUtf8(fifo)});
    device.deliver("to the reader\r\n");
    const bool arrived = QTest::qWaitFor(
        [&] {
            std::lock_guard lock(receivedMutex);
            return received.contains("to the reader") || ended;
        },
        kWaitMs);
    terminal.terminate(kWaitMs);
    reader.join();
    ::close(fd);
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(received.startsWith("to the reader\r\n"))
        << "the reader's input ended before the record: " << received.constData()
        << terminal.output().toStdString();
}

} // namespace
