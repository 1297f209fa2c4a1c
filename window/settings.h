#pragma once

#include <QSettings>

// What the terminal remembers from one run to the next, in
// $XDG_CONFIG_HOME/quellon-debug-terminal/quellon-debug-terminal.conf. A file that cannot be read
// or written is ignored, said once on stderr: the terminal then starts as it would the first time.
class Settings
{
public:
    Settings();

    bool lineTimesShown() const;
    void setLineTimesShown(bool shown);
    // The time column's second form: the time since the line before.
    bool lineTimeDeltas() const;
    void setLineTimeDeltas(bool deltas);

private:
    bool flag(const QString& key) const;
    void setFlag(const QString& key, bool on);
    // Says once on stderr what went wrong with the file.
    void checkStatus(const char* what);

    QSettings settings_;
    bool complained_ = false;
};
