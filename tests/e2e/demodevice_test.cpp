#include "tests/e2e/builtprogram.h"
#include "tests/e2e/preloadedtest.h"
#include "tools/demosample.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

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

} // namespace
