#pragma once

#include <QSettings>
#include <chrono>

// What the terminal keeps between runs, in
// $XDG_CONFIG_HOME/quellon-debug-terminal/quellon-debug-terminal.conf. A file that cannot be read
// or written is ignored with one line on stderr: the terminal goes on with what it has.
class Settings
{
public:
    Settings();
    // The settings in this file instead, for tests.
    explicit Settings(const QString& fileName);

    // Pauses in a paste or a file sent to the device: after each line and after each byte.
    static constexpr std::chrono::milliseconds kMaxLinePause{10'000};
    static constexpr std::chrono::milliseconds kMaxBytePause{1'000};
    std::chrono::milliseconds linePause() const;
    void setLinePause(std::chrono::milliseconds pause);
    std::chrono::milliseconds bytePause() const;
    void setBytePause(std::chrono::milliseconds pause);

private:
    std::chrono::milliseconds readPause(const QString& key, std::chrono::milliseconds max) const;
    void write(const QString& key, const QVariant& value);
    void checkStatus(const char* doing) const;

    mutable QSettings settings_;
    mutable bool warned_ = false;
};
