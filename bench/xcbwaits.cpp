// Counts how often, and how long, the program's main (window) thread blocks on the X server:
// calls to xcb_wait_for_reply, xcb_wait_for_reply64 and xcb_wait_for_special_event, which
// Qt's xcb platform makes when it needs an answer (a sync before painting into a shared-memory
// image the server may still read, for one). Preload it into a program run under X; the program
// finds quellon_xcb_waits_reset and quellon_xcb_waits with dlsym to count over a stretch of its
// own choosing.
//
//   LD_PRELOAD=build/bench/libxcb_waits.so QT_QPA_PLATFORM=xcb build/bench/program_bench ...
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{

struct Waits {
    std::atomic<long> count{0};
    std::atomic<std::int64_t> totalNs{0};
    std::atomic<std::int64_t> longestNs{0};
    std::atomic<long> over1ms{0};
} waits;

bool onMainThread()
{
    return syscall(SYS_gettid) == getpid();
}

// Times one call of the real function when the main thread makes it.
template <typename Function, typename... Args> auto timed(const char* name, Args... args)
{
    static const auto real = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    if (!onMainThread())
        return real(args...);
    const auto start = std::chrono::steady_clock::now();
    auto result = real(args...);
    const std::int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count();
    ++waits.count;
    waits.totalNs += ns;
    waits.over1ms += ns > 1'000'000;
    std::int64_t longest = waits.longestNs.load();
    while (ns > longest && !waits.longestNs.compare_exchange_weak(longest, ns)) {
    }
    return result;
}

} // namespace

extern "C" {

void quellon_xcb_waits_reset()
{
    waits.count = 0;
    waits.totalNs = 0;
    waits.longestNs = 0;
    waits.over1ms = 0;
}

// How many waits since the reset, the milliseconds they took in all, the longest, and how many
// took over a millisecond.
void quellon_xcb_waits(long* count, double* totalMs, double* longestMs, long* over1ms)
{
    *count = waits.count;
    *totalMs = double(waits.totalNs.load()) / 1e6;
    *longestMs = double(waits.longestNs.load()) / 1e6;
    *over1ms = waits.over1ms;
}

void* xcb_wait_for_reply(void* connection, unsigned int request, void** error)
{
    using Function = void* (*)(void*, unsigned int, void**);
    return timed<Function>("xcb_wait_for_reply", connection, request, error);
}

void* xcb_wait_for_reply64(void* connection, std::uint64_t request, void** error)
{
    using Function = void* (*)(void*, std::uint64_t, void**);
    return timed<Function>("xcb_wait_for_reply64", connection, request, error);
}

void* xcb_wait_for_special_event(void* connection, void* special)
{
    using Function = void* (*)(void*, void*);
    return timed<Function>("xcb_wait_for_special_event", connection, special);
}
}
