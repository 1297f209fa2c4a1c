/*
 * Writes a file under a random name next to its target and renames it over the target in commit. A
 * failure closes and removes the temporary file and leaves fd_ at -1, after which write and commit
 * only return false. The destructor cleans up the same way, so an object dropped without commit
 * leaves the target untouched.
 */
#include "files/filereplacement.h"

#include "files/nativename.h"

#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// rename would replace a symbolic link itself, so the link is followed first; a name that does not
// exist yet stays as given.
QByteArray resolved(const QByteArray& name)
{
    char real[PATH_MAX];
    return realpath(name.constData(), real) ? QByteArray(real) : name;
}

QByteArray randomSuffix()
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix(".");
    for (int i = 0; i < 8; ++i)
        suffix += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
    return suffix;
}
} // namespace

FileReplacement::FileReplacement(const QString& path) : target_(resolved(nativename::encode(path)))
{
    // Created as any new file would be (0666 less the umask), then given an existing target's
    // permissions.
    do {
        temporary_ = target_ + randomSuffix();
        fd_ = ::open(temporary_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd_ < 0 && errno == EEXIST);
    if (fd_ < 0) {
        temporary_.clear(); // not ours to remove
        fail();
        return;
    }
    struct stat existing {
    };
    // The mask drops the file type bits: 0100644 becomes 0644.
    if (stat(target_.constData(), &existing) == 0)
        fchmod(fd_, existing.st_mode & 07777);
}

FileReplacement::~FileReplacement()
{
    discard();
}

bool FileReplacement::write(QByteArrayView bytes)
{
    for (qsizetype done = 0; fd_ >= 0 && done < bytes.size();) {
        const ssize_t written = ::write(fd_, bytes.data() + done, std::size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // write sets no errno when it returns 0, so fail is given one.
            if (written == 0)
                errno = ENOSPC;
            return fail();
        }
        done += written;
    }
    return fd_ >= 0;
}

bool FileReplacement::commit()
{
    if (fd_ < 0)
        return false;
    // Synced before the rename, so that the target's name does not come to stand for data still
    // unwritten. fd_ is already -1 when close runs, so discard cannot close the same number twice.
    if (fsync(fd_) != 0 || ::close(std::exchange(fd_, -1)) != 0)
        return fail();
    if (rename(temporary_.constData(), target_.constData()) != 0)
        return fail();
    temporary_.clear();
    return true;
}

bool FileReplacement::fail()
{
    // Read before discard, whose calls can change errno.
    if (error_ == 0)
        error_ = errno;
    discard();
    return false;
}

void FileReplacement::discard()
{
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
    if (!temporary_.isEmpty())
        unlink(std::exchange(temporary_, {}).constData());
}
