#include "window/common/settingsfile.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Reads the file open at fd, not whatever stands at its path by now. QSettings keeps what it read
// under the file's name for the next QSettings on that name, and a descriptor's number is used
// again for other files: the read goes through a name of its own where one can be made.
std::unique_ptr<QSettings> readThrough(int fd)
{
    const QString descriptor = QStringLiteral("/proc/self/fd/%1").arg(fd);
    const QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("settings.conf"));
    const bool linked = folder.isValid() && QFile::link(descriptor, name);
    return std::make_unique<QSettings>(linked ? name : descriptor, QSettings::IniFormat);
}

} // namespace

SettingsFile::SettingsFile(const QString& fileName, std::chrono::milliseconds writeDelay)
    : fileName_(fileName)
{
    // Opened without waiting (a FIFO would wait for a writer) and looked at before it is read.
    const int fd =
        ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int openError = errno;
    struct stat status {
    };
    const bool regular = fd >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (regular)
        read_ = readThrough(fd);
    if (fd >= 0)
        ::close(fd);
    if (fd < 0 && openError != ENOENT)
        sayOnce("cannot be read");
    else if (fd >= 0 && !regular)
        sayOnce("is not a regular file");
    else if (read_ && read_->status() != QSettings::NoError)
        sayOnce("cannot be read");
    else
        writer_ = std::make_unique<SettingsWriter>(
            fileName, writeDelay, [this](SettingsWriter::Problem problem) {
                sayOnce(problem == SettingsWriter::Problem::NotRegularFile ? "is not a regular file"
                                                                           : "cannot be written");
            });
}

SettingsFile::~SettingsFile() = default;

QVariant SettingsFile::value(const QString& key, const QVariant& fallback) const
{
    if (const auto changed = changes_.constFind(key); changed != changes_.constEnd())
        return *changed;
    return read_ ? read_->value(key, fallback) : fallback;
}

void SettingsFile::setValue(const QString& key, const QVariant& value)
{
    changes_.insert(key, value);
    if (writer_)
        writer_->set(key, value);
}

void SettingsFile::writeNow()
{
    if (writer_)
        writer_->writeNow(SettingsWriter::kCloseWait);
}

void SettingsFile::sayOnce(const char* trouble)
{
    if (said_.exchange(true))
        return;
    std::fprintf(stderr, "quellon-debug-terminal: the settings file '%s' %s; ignored\n",
                 QFile::encodeName(fileName_).constData(), trouble);
}
