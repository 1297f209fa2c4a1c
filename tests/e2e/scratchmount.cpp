/*
 * Mounts a tmpfs over a temporary directory and detaches it again, keeping the error text when the
 * mount fails.
 */
#include "tests/e2e/scratchmount.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>

ScratchMount::ScratchMount(const char* options, bool readOnly)
{
    const QByteArray where = QFile::encodeName(dir_.path());
    mounted_ =
        mount("quellon-test", where.constData(), "tmpfs", readOnly ? MS_RDONLY : 0, options) == 0;
    if (!mounted_)
        reason_ = QStringLiteral("a tmpfs cannot be mounted here (%1): run as root")
                      .arg(QString::fromLocal8Bit(std::strerror(errno)));
}

ScratchMount::~ScratchMount()
{
    // Runs before dir_ is destroyed, so the directory is bare again when QTemporaryDir removes it;
    // MNT_DETACH works even with files still open.
    if (mounted_)
        umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}
