#include "window/cascadeslot.h"

#include <QDir>
#include <QGuiApplication>
#include <QLockFile>

CascadeSlot::CascadeSlot(const QString& folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    for (int number = 0; number < kMaxNumbers; ++number) {
        auto lock = std::make_unique<QLockFile>(
            QDir(folder).filePath(QStringLiteral("window-%1.lock").arg(number)));
        // Held for as long as the terminal runs: stale only once its process is gone.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            lock_ = std::move(lock);
            number_ = number;
            return;
        }
        // A folder where no lock can be made: the window goes where it would alone.
        if (lock->error() != QLockFile::LockFailedError)
            return;
    }
}

CascadeSlot::~CascadeSlot() = default;

QString CascadeSlot::displayFolder()
{
    // Read as it is, not through QStandardPaths, which warns on stderr where it is not set.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return {};
    const QString platform = QGuiApplication::platformName();
    QString display =
        platform + u'-' +
        qEnvironmentVariable(platform == QLatin1String("wayland") ? "WAYLAND_DISPLAY" : "DISPLAY");
    return runtime + QStringLiteral("/quellon-debug-terminal/") + display.replace(u'/', u'_');
}
