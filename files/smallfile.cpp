#include "files/smallfile.h"

#include "files/fileerror.h"
#include "files/nativename.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
SmallFile failed(int error)
{
    return {{}, fileErrorReason(error)};
}
} // namespace

SmallFile readSmallFile(const QString& path, qint64 limit)
{
    // Non-blocking: opening a FIFO for reading would wait for a writer.
    const int fd = ::open(nativename::encode(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return failed(errno);
    struct stat status {
    };
    SmallFile file;
    if (::fstat(fd, &status) != 0) {
        file = failed(errno);
    } else if (!S_ISREG(status.st_mode)) {
        file.refusal = QStringLiteral("не обычный файл");
    } else {
        // One byte past the limit tells a file that is too large, whatever its size says.
        file.bytes.resize(limit + 1);
        qint64 got = 0;
        while (got <= limit) {
            const ssize_t n = ::read(fd, file.bytes.data() + got, size_t(limit + 1 - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                file = failed(errno);
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        if (file.refusal.isEmpty())
            file.bytes.resize(got);
        if (got > limit)
            file = {{}, QStringLiteral("файл больше %1 КБ").arg(limit / 1024)};
    }
    ::close(fd);
    return file;
}
