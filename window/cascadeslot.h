#pragma once

#include <QString>
#include <memory>

class QLockFile;

// Which step of the cascade this terminal's window takes, so that a second terminal does not open
// exactly over the first: the lowest number that no other running terminal on the same display
// holds. Each number is a lock file in the user's runtime folder, held until the terminal ends
// (one that a crashed terminal left is stale and taken again). The window manager's list of
// windows would tell where the others are only under X, and only once this window is mapped;
// lock files work on any window system, before the window exists, and a test gives them a folder
// of its own.
class CascadeSlot
{
public:
    // folder holds the lock files; empty: none are taken and the number is 0.
    explicit CascadeSlot(const QString& folder = displayFolder());
    ~CascadeSlot();

    int number() const { return number_; }

    // $XDG_RUNTIME_DIR/quellon-debug-terminal/<platform>-<display>; empty without a runtime
    // folder.
    static QString displayFolder();

private:
    static constexpr int kMaxNumbers = 64;

    std::unique_ptr<QLockFile> lock_;
    int number_ = 0;
};
