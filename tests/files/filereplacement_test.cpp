/*
 * Checks on real files that FileReplacement leaves the old contents in place until commit() and
 * keeps them when a write fails. Each test gets its own temporary folder from the fixture, puts a
 * file there, runs the replacement and then compares contents, permissions and the list of names
 * left in the folder. The last test needs no folder: it checks the words fileErrorReason() gives
 * for error numbers.
 */
#include "files/fileerror.h"
#include "files/filereplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QByteArray contents(const QString& path)
{
    // A file that can't be opened reads as empty, so only a comparison with non-empty text also
    // proves that the file exists.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FileReplacementTest : public testing::Test
{
protected:
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    void writeFile(const char* name, const QByteArray& bytes, mode_t mode)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // The mode is set by chmod because the umask could clear bits from a mode given at
        // creation.
        ASSERT_EQ(chmod(QFile::encodeName(path(name)).constData(), mode), 0);
    }
    // Nothing but the names given: no temporary file left behind.
    QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::System); }

    QTemporaryDir dir_;
};

TEST_F(FileReplacementTest, ReplacesTheFileAThroughALinkAndKeepsItsPermissions)
{
    writeFile("log", "old", 0640);
    // The link's target is relative, so it is resolved in the link's own folder and names the log
    // beside it.
    ASSERT_EQ(symlink("log", QFile::encodeName(path("link")).constData()), 0);
    FileReplacement file(path("link"));
    ASSERT_TRUE(file.write("new "));
    ASSERT_TRUE(file.write("text"));
    EXPECT_EQ(contents(path("log")), "old") << "replaced before the commit";
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(file.error(), 0);
    EXPECT_EQ(contents(path("log")), "new text");
    EXPECT_TRUE(QFileInfo(path("link")).isSymLink()) << "the link was replaced, not its file";
    struct stat status {
    };
    ASSERT_EQ(stat(QFile::encodeName(path("log")).constData(), &status), 0);
    // The mask drops the file type bits that st_mode also holds and leaves the permission bits.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(files(), (QStringList{QStringLiteral("link"), QStringLiteral("log")}));
}

// The file may not grow past a limit (EFBIG), as when the disk fills up half way.
TEST_F(FileReplacementTest, AFailedWriteKeepsTheOldFileAndItsReason)
{
    writeFile("log", "old", 0644);
    // Past the limit the kernel also sends SIGXFSZ, which would end the test program.
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGXFSZ);
    // Blocked before the limit is lowered, so the signal stays pending instead of ending the
    // process.
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limited = previous;
    // Only the soft limit changes, so it can be raised again without privileges. The text written
    // below has 21 bytes, well past these 4.
    limited.rlim_cur = 4;
    setrlimit(RLIMIT_FSIZE, &limited);
    bool wrote = false;
    int error = 0;
    {
        FileReplacement file(path("log"));
        // The failure may show at the write or, if the bytes are buffered, only at the commit;
        // either will do. The inner block destroys the object before the folder is listed, so its
        // cleanup is checked too.
        wrote = file.write("longer than the limit") && file.commit();
        error = file.error();
    }
    // The limit holds for the whole process, so it is lifted before any expectation can print to
    // an output that may be a file.
    setrlimit(RLIMIT_FSIZE, &previous);
    siginfo_t pending{};
    const timespec now{};
    // Takes the pending SIGXFSZ away without waiting, as the timeout is zero. If it were still
    // pending when unblocked, it would be delivered and end the program.
    sigtimedwait(&blocked, &pending, &now);
    pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);

    EXPECT_FALSE(wrote);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(contents(path("log")), "old");
    EXPECT_EQ(files(), QStringList{QStringLiteral("log")});
}

TEST_F(FileReplacementTest, AFolderThatIsMissingFailsAtOnce)
{
    FileReplacement file(path("missing/log"));
    // The error is there right after construction, before any write, and the later calls return
    // false.
    EXPECT_EQ(file.error(), ENOENT);
    EXPECT_FALSE(file.write("x"));
    EXPECT_FALSE(file.commit());
    EXPECT_TRUE(files().isEmpty());
}

// The window names every errno in words: those of files in Russian, the rest by the C library.
TEST(FileErrorReasonTest, EveryErrnoHasWords)
{
    EXPECT_EQ(fileErrorReason(ENOENT), QStringLiteral("путь не найден"));
    EXPECT_EQ(fileErrorReason(ENXIO),
              QStringLiteral("канал никто не читает или устройство отсутствует"));
    EXPECT_EQ(fileErrorReason(ELOOP), QStringLiteral("петля символических ссылок"));
    const QRegularExpression cyrillic(QStringLiteral("\\p{Cyrillic}"));
    for (const int error :
         {ENOSPC, EDQUOT,       EACCES, EPERM,  EROFS,   EISDIR, ENOTDIR, EFBIG, EPIPE,
          EIO,    ENAMETOOLONG, EMFILE, ENFILE, ETXTBSY, EBUSY,  EAGAIN,  EINTR, ENOMEM,
          EINVAL, EOPNOTSUPP,   EBADF,  EEXIST, EXDEV,   ESTALE, ENOTCONN})
        EXPECT_TRUE(fileErrorReason(error).contains(cyrillic)) << error;
    // Each its own words, not one text told apart by its code.
    const QRegularExpression code(QStringLiteral(" \\(errno \\d+\\)$"));
    QSet<QString> words;
    for (int error = 1; error <= 133; ++error) {
        const QString reason = fileErrorReason(error);
        EXPECT_TRUE(reason.contains(QRegularExpression(QStringLiteral("\\p{L}{3}"))));
        // With the code cut off, two errors that share their words become one entry, and the set
        // ends up with fewer than 133.
        words.insert(QString(reason).remove(code));
    }
    EXPECT_EQ(words.size(), 133);
}

} // namespace
