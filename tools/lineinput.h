#pragma once

#include <functional>
#include <string>
#include <string_view>

// Reads lines from a file descriptor (the emulator's standard input) on the thread-default GLib
// main context, without ever blocking it: each read takes only what poll() said is there. At the
// end of the input or on an error it stops reading, and nothing else changes. A background job
// (a terminal that is not its own) reads again once it is brought to the foreground.
class LineInput
{
public:
    using OnLine = std::function<void(std::string_view)>;

    LineInput(int fd, OnLine onLine);
    ~LineInput();
    LineInput(const LineInput&) = delete;
    LineInput& operator=(const LineInput&) = delete;

private:
    static int onRetryDue(void* self);
    void watch();
    // Reads once; false when reading ends or pauses.
    bool readAvailable();
    void takeLines();
    void stop();

    const int fd_;
    OnLine onLine_;
    std::string pending_; // read, not yet ended by a line break
    unsigned source_ = 0;
};
