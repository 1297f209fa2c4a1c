#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

struct SettingsWriterShared;

// Writes changed settings to their file on a thread of its own, so that a large file never holds
// up the window: changes made less than delay apart go out in one write, delay after the last;
// what still waits goes out when the writer is destroyed. Each write merges the changes into the
// file as it is then, through QSettings, so another terminal's changes are kept.
class SettingsWriter
{
public:
    enum class Problem {
        NotRegularFile, // something else stands at the path: a FIFO or a folder is not touched
        CannotWrite,
    };
    // Called on the writer thread for each write that did not happen.
    using Failed = std::function<void(Problem)>;

    SettingsWriter(const QString& fileName, std::chrono::milliseconds delay, Failed failed);
    // Writes what waits. A write that does not end within kCloseWait (blocked on something put
    // at the path at that moment) is left to end with the process.
    ~SettingsWriter();
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    void set(const QString& key, const QVariant& value);
    // Writes what waits without the delay, and waits for it at most wait: whether it was written
    // (or found it could not be).
    bool writeNow(std::chrono::milliseconds wait);

    static constexpr std::chrono::seconds kCloseWait{10};

private:
    std::shared_ptr<SettingsWriterShared> shared_;
    std::thread thread_;
};
