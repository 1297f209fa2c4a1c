// quellon-emulated-device [--devices N] [-- COMMAND [ARGS...]]
//
// Puts the emulated device 0x1002:0x6666 on an emulated USB bus (N of them, in ports 1-1.1 to
// 1-1.N of a hub, with serial numbers QD-0001 and on), plays the demo sample on each and echoes
// every byte each receives. Commands typed on its standard input unplug and plug the devices,
// let another program hold them and make them send (`help` lists them). With a command, runs it
// as the devices' client (its standard input /dev/null) and ends with it; without one, prints
// how to reach them and runs until interrupted.
#include "tools/democommand.h"
#include "tools/demodevices.h"
#include "tools/lineinput.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <string>
#include <unistd.h>

namespace
{

constexpr const char* kPreload = EmulatedDevice::kPreloadLibrary;
constexpr const char* kReexecMarker = "QUELLON_EMULATOR_PRELOADED";

struct Run {
    GMainLoop* loop = nullptr;
    GPid client = 0;
    int status = 0;
};

// umockdev sends uevents by looking the device up through libudev, which sees the testbed only
// under its preload; so this process needs the preload too, as its client does.
int reexecUnderPreload(char** argv)
{
    if (std::getenv(kReexecMarker)) {
        std::fprintf(stderr,
                     "quellon-emulated-device: umockdev's preload %s did not load; "
                     "install the Debian package libumockdev0\n",
                     kPreload);
        return 1;
    }
    const char* earlier = std::getenv("LD_PRELOAD");
    const std::string preload = std::string(kPreload) + (earlier ? ":" + std::string(earlier) : "");
    setenv("LD_PRELOAD", preload.c_str(), 1);
    setenv(kReexecMarker, "1", 1);
    execv("/proc/self/exe", argv);
    std::perror("quellon-emulated-device: exec");
    return 1;
}

void onClientExit(GPid pid, gint waitStatus, gpointer data)
{
    auto* run = static_cast<Run*>(data);
    run->status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
    g_spawn_close_pid(pid);
    run->client = 0;
    g_main_loop_quit(run->loop);
}

// A client left without its device would fail every call: it is asked to end first.
gboolean onInterrupt(gpointer data)
{
    auto* run = static_cast<Run*>(data);
    if (run->client)
        kill(run->client, SIGTERM);
    else
        g_main_loop_quit(run->loop);
    return G_SOURCE_CONTINUE;
}

// Starts the client; it inherits UMOCKDEV_DIR (set by the testbed) and the preload. Its standard
// input is /dev/null: the commands are read there.
bool startClient(char** command, Run& run)
{
    GError* error = nullptr;
    const auto flags = GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD);
    // The emulator ignores SIGTTIN (see LineInput); the client gets the default back.
    const auto defaultSignals = [](gpointer) { std::signal(SIGTTIN, SIG_DFL); };
    if (!g_spawn_async(nullptr, command, nullptr, flags, defaultSignals, nullptr, &run.client,
                       &error)) {
        std::fprintf(stderr, "quellon-emulated-device: %s\n", error->message);
        g_error_free(error);
        return false;
    }
    g_child_watch_add(run.client, onClientExit, &run);
    return true;
}

void printHowToReach(const DemoDevices& devices)
{
    for (const auto& device : devices.devices())
        std::printf("Emulated device in port %s, bus 1, device %d, serial %s.\n",
                    device->place().port.c_str(), device->deviceNumber(),
                    device->place().serial.c_str());
    std::printf("Run a client as:\n  LD_PRELOAD=%s UMOCKDEV_DIR=%s PROGRAM\n", kPreload,
                devices.bus().rootDir().c_str());
    std::printf("Commands here: unplug, plug, busy, free, send TEXT (help lists them).\n");
    std::fflush(stdout);
}

// How many devices --devices asks for (1 without it); argv then points past the option.
int deviceCount(int& argc, char**& argv)
{
    if (argc < 3 || std::string(argv[1]) != "--devices")
        return 1;
    const int count = std::atoi(argv[2]);
    argc -= 2;
    argv += 2;
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    // A closed standard input would be the next file opened (umockdev's socket, say), and the
    // commands would be read from that.
    if (fcntl(STDIN_FILENO, F_GETFD) == -1)
        open("/dev/null", O_RDONLY);
    if (!EmulatedDevice::preloadActive())
        return reexecUnderPreload(argv);
    unsetenv(kReexecMarker);
    char* const program = argv[0];
    const int count = deviceCount(argc, argv);
    const bool withClient = argc > 2 && std::string(argv[1]) == "--";
    if ((argc > 1 && !withClient) || count < 1 || count > 9) {
        std::fprintf(stderr, "usage: %s [--devices 1..9] [-- COMMAND [ARGS...]]\n", program);
        return 2;
    }

    DemoDevices devices(count);
    Run run{g_main_loop_new(nullptr, FALSE)};
    g_unix_signal_add(SIGINT, onInterrupt, &run);
    g_unix_signal_add(SIGTERM, onInterrupt, &run);
    if (withClient) {
        if (!startClient(argv + 2, run))
            return 1;
    } else {
        printHowToReach(devices);
    }
    LineInput commands(STDIN_FILENO, [&devices](std::string_view line) {
        devices.apply(DemoCommand::parse(line, devices.ports()));
    });
    g_main_loop_run(run.loop);
    g_main_loop_unref(run.loop);
    return run.status;
}
