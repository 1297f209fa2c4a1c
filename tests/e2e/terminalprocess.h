#pragma once

#include <QProcess>
#include <QTemporaryDir>
#include <chrono>

// The installed program, quellon-debug-terminal, run as a process of its own against the
// emulated device of this one (it inherits the preload and UMOCKDEV_DIR) and offscreen. Its tone
// plays on ALSA's null device, so a beep neither sounds nor probes sound cards under the preload.
class TerminalProcess
{
public:
    explicit TerminalProcess(const QStringList& arguments = {});
    ~TerminalProcess();

    bool running() const { return process_.state() != QProcess::NotRunning; }
    // Asks it to end as a desktop session does (SIGTERM) and waits up to timeoutMs, taking events
    // meanwhile; returns how long it took to end, or a negative duration if it did not.
    std::chrono::milliseconds terminate(int timeoutMs);
    bool endedCleanly() const;
    QString output() { return QString::fromLocal8Bit(process_.readAll()); }

private:
    QTemporaryDir home_;
    QProcess process_;
};
