#include "tests/e2e/builtprogram.h"
#include "tests/e2e/preloadedtest.h"
#include "tools/demosample.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace
{

std::string hexOf(const std::vector<std::uint8_t>& bytes, std::size_t count)
{
    std::string hex;
    char digits[3];
    for (std::size_t i = 0; i < std::min(count, bytes.size()); ++i) {
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        hex += digits;
    }
    return hex;
}

// Runs the demo device with the probe as its client process; returns what the probe printed.
std::string runDemoWithProbe(const std::string& probeArguments, int& status)
{
    const std::string command = builtProgram(QUELLON_EMULATED_DEVICE) + " -- " +
                                builtProgram(QUELLON_USB_PROBE) + " " + probeArguments;
    FILE* demo = popen(command.c_str(), "r");
    char line[512] = {};
    if (!demo || !std::fgets(line, sizeof line, demo))
        line[0] = '\0';
    status = demo ? pclose(demo) : -1;
    return line;
}

// The demo device as a process of its own without a client: commands go to its standard input,
// and what it prints is read line by line.
class DemoProcess
{
public:
    explicit DemoProcess(const char* devices = "1")
    {
        int in[2], out[2], err[2];
        // Close-on-exec: only the emulator's copies, made by dup2, outlive the spawn.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        const std::string program = builtProgram(QUELLON_EMULATED_DEVICE);
        char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--devices"),
                              const_cast<char*>(devices), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        close(err[1]);
        input_ = in[1];
        output_ = out[0];
        errors_ = err[0];
        // "  LD_PRELOAD=... UMOCKDEV_DIR=/tmp/umockdev.XXXXXX PROGRAM"
        for (std::string line; !(line = readLine()).empty();) {
            const std::size_t at = line.find("UMOCKDEV_DIR=");
            if (at != std::string::npos)
                rootDir_ = line.substr(at + 13, line.rfind(' ') - at - 13);
            if (line.starts_with("Commands here:"))
                break;
        }
    }

    ~DemoProcess()
    {
        closeInput();
        close(output_);
        close(errors_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    const std::string& rootDir() const { return rootDir_; }
    bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

    void type(const std::string& line) const
    {
        const std::string typed = line + "\n";
        EXPECT_EQ(write(input_, typed.data(), typed.size()), ssize_t(typed.size()));
    }
    void closeInput()
    {
        if (input_ >= 0)
            close(input_);
        input_ = -1;
    }

    // The next line printed on stdout (or stderr), without its line break; empty if none came.
    std::string readLine(std::chrono::milliseconds timeout = 10s)
    {
        return lineOf(output_, timeout);
    }
    std::string readError(std::chrono::milliseconds timeout = 10s)
    {
        return lineOf(errors_, timeout);
    }

    // quellon-usb-probe as a client of its own: what it printed.
    std::string probe() const
    {
        const std::string command =
            "UMOCKDEV_DIR=" + rootDir_ + " " + builtProgram(QUELLON_USB_PROBE);
        FILE* probe = popen(command.c_str(), "r");
        char line[512] = {};
        if (!probe || !std::fgets(line, sizeof line, probe))
            line[0] = '\0';
        if (probe)
            pclose(probe);
        return line;
    }

private:
    std::string lineOf(int fd, std::chrono::milliseconds timeout)
    {
        std::string line;
        char byte = 0;
        pollfd ready{fd, POLLIN, 0};
        while (poll(&ready, 1, int(timeout.count())) == 1 && read(fd, &byte, 1) == 1 &&
               byte != '\n')
            line += byte;
        return line;
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int errors_ = -1;
    std::string rootDir_;
};

// The demo device loads the preload itself; without it here, it is most likely not installed.
using DemoDeviceTest = PreloadedTest;

// `scripts/run --demo` runs the terminal as the demo device's client in the same way.
TEST_F(DemoDeviceTest, clientReadsTheSampleFromItsFirstLine)
{
    int status = 0;
    const std::string printed = runDemoWithProbe("", status);
    EXPECT_EQ(status, 0) << printed;
    EXPECT_EQ(printed, hexOf(DemoSample::script().front().bytes, 64) + "\n");
}

TEST_F(DemoDeviceTest, typedByteComesBackAsItsEcho)
{
    int status = 0;
    EXPECT_EQ(runDemoWithProbe("q", status), "71\n");
    EXPECT_EQ(status, 0);
}

// Typed commands as a client sees them: the device gone and back, held by another program and
// let go, and bytes it sends.
TEST_F(DemoDeviceTest, typedCommandsUnplugPlugHoldFreeAndSend)
{
    DemoProcess demo;
    ASSERT_FALSE(demo.rootDir().empty());
    // Sent before the first poll, so ahead of the sample, which starts at that poll.
    demo.type("send hi\\r\\n");
    EXPECT_EQ(demo.readLine(), "QD-0001 in 1-1: sent 4 bytes");
    EXPECT_EQ(demo.probe(), "68690d0a\n");

    demo.type("unplug");
    EXPECT_EQ(demo.readLine(), "QD-0001 in 1-1: unplugged");
    EXPECT_EQ(demo.probe(), "open: LIBUSB_ERROR_NOT_FOUND\n");
    demo.type("send lost");
    EXPECT_EQ(demo.readError(), "QD-0001 in 1-1: not plugged in: nothing sent");

    demo.type("plug");
    EXPECT_EQ(demo.readLine(), "QD-0001 in 1-1: plugged in, device 3");
    demo.type("busy");
    EXPECT_EQ(demo.readLine(),
              "QD-0001 in 1-1: another program holds the interface: a claim fails with EBUSY");
    EXPECT_EQ(demo.probe(), "claim: LIBUSB_ERROR_BUSY\n");

    demo.type("free");
    EXPECT_EQ(demo.readLine(), "QD-0001 in 1-1: the other program let the interface go");
    // Plugged in again, the device plays its sample from the start.
    EXPECT_EQ(demo.probe(), hexOf(DemoSample::script().front().bytes, 64) + "\n");
}

TEST_F(DemoDeviceTest, unknownCommandGetsOneLineNamingTheKnownOnesAndHelpListsThem)
{
    DemoProcess demo;
    demo.type("jump");
    EXPECT_EQ(demo.readError(), "unknown command \"jump\": the commands are unplug, plug, busy, "
                                "free, send TEXT and help");
    EXPECT_EQ(demo.readError(300ms), "");
    demo.type("help");
    EXPECT_EQ(demo.readLine(), "Commands, one a line:");
}

// With several devices a number (or port) first picks one; without it, every device.
TEST_F(DemoDeviceTest, commandGoesToTheDeviceNamedFirstOrToEvery)
{
    DemoProcess demo("2");
    demo.type("2 unplug");
    EXPECT_EQ(demo.readLine(), "QD-0002 in 1-1.2: unplugged");
    EXPECT_EQ(demo.readLine(300ms), "");
    const std::filesystem::path devices = demo.rootDir() + "/sys/bus/usb/devices";
    EXPECT_TRUE(std::filesystem::exists(devices / "1-1.1"));
    EXPECT_FALSE(std::filesystem::exists(devices / "1-1.2"));

    demo.type("unplug");
    EXPECT_EQ(demo.readLine(), "QD-0001 in 1-1.1: unplugged");
    EXPECT_EQ(demo.readLine(), "QD-0002 in 1-1.2: already unplugged");
    demo.type("1-1.2 plug");
    EXPECT_EQ(demo.readLine(), "QD-0002 in 1-1.2: plugged in, device 5");
}

// Without commands (a closed or empty standard input) the demo goes on as before.
TEST_F(DemoDeviceTest, endOfTheCommandsChangesNothing)
{
    DemoProcess demo;
    demo.closeInput();
    EXPECT_EQ(demo.probe(), hexOf(DemoSample::script().front().bytes, 64) + "\n");
    EXPECT_TRUE(demo.running());
}

} // namespace
