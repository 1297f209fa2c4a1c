/*
 * Carries a signal from its handler to the event loop: onSignal writes one byte to a socket pair,
 * the notifier wakes on the other end, and drain emits received. The pair is global, as a handler
 * has no object, so one instance may live at a time.
 */
#include "terminal/terminationsignals.h"

#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};
// The handler may only write to a descriptor; the main thread reads the other end.
int wakeUp[2] = {-1, -1};
} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, wakeUp) != 0)
        return;
    notifier_ = new QSocketNotifier(wakeUp[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::drain);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals)
        sigaction(number, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    if (!notifier_)
        return;
    // The handlers go first, so a late signal cannot write to a closed or reused descriptor.
    for (const int number : kSignals)
        std::signal(number, SIG_DFL);
    ::close(wakeUp[0]);
    ::close(wakeUp[1]);
}

void TerminationSignals::onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeUp[0], &byte, 1);
}

void TerminationSignals::drain()
{
    char bytes[16];
    // The socket is non-blocking, so the loop ends once it is empty; signals that piled up give
    // one received.
    while (::read(wakeUp[1], bytes, sizeof bytes) > 0) {
    }
    emit received();
}
