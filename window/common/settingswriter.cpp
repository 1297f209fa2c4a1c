#include "window/common/settingswriter.h"

#include "files/writerthread.h"

#include <QFile>
#include <QSettings>
#include <optional>
#include <sys/stat.h>
#include <utility>

// What the window's thread and the writer share; the writer may outlive the SettingsWriter.
struct SettingsWriterShared : WriterSignals {
    SettingsWriterShared(const QString& fileName, std::chrono::milliseconds delay,
                         SettingsWriter::Failed failed)
        : fileName(fileName), delay(delay), failed(std::move(failed))
    {
    }

    const QString fileName;
    const std::chrono::milliseconds delay;
    SettingsWriter::Failed failed;
    QHash<QString, QVariant> changes;
    std::chrono::steady_clock::time_point lastChange;
    bool hurry = false;   // what waits goes out without the delay
    bool writing = false; // changes taken out of changes are on their way to the file
};

namespace
{

// QSettings would open a FIFO and wait for a writer for ever; a folder it cannot replace.
bool somethingElseAt(const QString& fileName)
{
    struct stat status {
    };
    return stat(QFile::encodeName(fileName).constData(), &status) == 0 && !S_ISREG(status.st_mode);
}

// Merges changes into the file, through settings, made here at the first write.
void write(SettingsWriterShared& s, const QHash<QString, QVariant>& changes,
           std::unique_ptr<QSettings>& settings)
{
    std::optional<SettingsWriter::Problem> problem;
    if (somethingElseAt(s.fileName)) {
        problem = SettingsWriter::Problem::NotRegularFile;
    } else {
        if (!settings)
            settings = std::make_unique<QSettings>(s.fileName, QSettings::IniFormat);
        for (auto change = changes.begin(); change != changes.end(); ++change)
            settings->setValue(change.key(), change.value());
        settings->sync();
        if (settings->status() != QSettings::NoError)
            problem = SettingsWriter::Problem::CannotWrite;
    }
    std::lock_guard lock(s.mutex);
    if (problem && s.failed)
        s.failed(*problem);
}

void writeUntilClosed(const std::shared_ptr<SettingsWriterShared>& shared)
{
    SettingsWriterShared& s = *shared;
    std::unique_ptr<QSettings> settings;
    std::unique_lock lock(s.mutex);
    for (;;) {
        s.wake.wait(lock, [&] { return s.closing || !s.changes.isEmpty(); });
        // Until delay has passed since the last change, or the writer closes.
        while (!s.closing && !s.hurry &&
               s.wake.wait_until(lock, s.lastChange + s.delay) == std::cv_status::no_timeout) {
        }
        if (!s.changes.isEmpty()) {
            const QHash<QString, QVariant> changes = std::exchange(s.changes, {});
            s.writing = true;
            lock.unlock();
            write(s, changes, settings);
            lock.lock();
            s.writing = false;
        }
        s.hurry = false;
        s.done.notify_all();
        if (s.closing && s.changes.isEmpty()) {
            s.finished = true;
            s.done.notify_all();
            return;
        }
    }
}

} // namespace

SettingsWriter::SettingsWriter(const QString& fileName, std::chrono::milliseconds delay,
                               Failed failed)
    : shared_(std::make_shared<SettingsWriterShared>(fileName, delay, std::move(failed))),
      thread_(writeUntilClosed, shared_)
{
}

SettingsWriter::~SettingsWriter()
{
    SettingsWriterShared& s = *shared_;
    closeWriter(thread_, s, kCloseWait, [&] { s.failed = {}; });
}

bool SettingsWriter::writeNow(std::chrono::milliseconds wait)
{
    SettingsWriterShared& s = *shared_;
    std::unique_lock lock(s.mutex);
    s.hurry = true;
    s.wake.notify_one();
    return s.done.wait_for(lock, wait, [&] { return s.changes.isEmpty() && !s.writing; });
}

void SettingsWriter::set(const QString& key, const QVariant& value)
{
    std::lock_guard lock(shared_->mutex);
    shared_->changes.insert(key, value);
    shared_->lastChange = std::chrono::steady_clock::now();
    shared_->wake.notify_one();
}
