#include "tools/lineinput.h"

#include <cerrno>
#include <csignal>
#include <glib-unix.h>
#include <glib.h>
#include <unistd.h>
#include <utility>

namespace
{
// How often a background job looks whether it may read its terminal again.
constexpr unsigned kBackgroundRetryMs = 500;
} // namespace

LineInput::LineInput(int fd, OnLine onLine) : fd_(fd), onLine_(std::move(onLine))
{
    // A background job that reads its terminal is stopped by SIGTTIN, and a stopped emulator
    // would leave its clients' requests unanswered; ignored, the read fails with EIO instead.
    std::signal(SIGTTIN, SIG_IGN);
    watch();
}

LineInput::~LineInput()
{
    stop();
}

void LineInput::watch()
{
    source_ = g_unix_fd_add(
        fd_, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR),
        [](gint, GIOCondition, gpointer self) -> gboolean {
            return static_cast<LineInput*>(self)->readAvailable() ? G_SOURCE_CONTINUE
                                                                  : G_SOURCE_REMOVE;
        },
        this);
}

void LineInput::stop()
{
    if (source_)
        g_source_remove(source_);
    source_ = 0;
}

bool LineInput::readAvailable()
{
    char buffer[4096];
    const ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got > 0) {
        pending_.append(buffer, std::size_t(got));
        takeLines();
        return true;
    }
    // Interrupted, or an input another program made non-blocking: poll() says when to read.
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    source_ = 0;
    if (got < 0 && errno == EIO) {
        source_ = g_timeout_add(kBackgroundRetryMs, onRetryDue, this);
        return false;
    }
    // The end of the input: a last line without a line break still counts.
    if (!pending_.empty())
        onLine_(std::exchange(pending_, {}));
    return false;
}

int LineInput::onRetryDue(void* self)
{
    auto* input = static_cast<LineInput*>(self);
    if (isatty(input->fd_) && tcgetpgrp(input->fd_) != getpgrp())
        return G_SOURCE_CONTINUE;
    input->watch();
    return G_SOURCE_REMOVE;
}

void LineInput::takeLines()
{
    for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
        const std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        onLine_(line);
    }
}
