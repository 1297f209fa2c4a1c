#pragma once

#include "tools/democommand.h"
#include "tools/demosample.h"
#include "tools/emulateddevice.h"

#include <memory>
#include <string>
#include <vector>

// The devices of quellon-emulated-device on one emulated bus: one in port 1-1, or N in ports
// 1-1.1 to 1-1.N of a hub, with serial numbers QD-0001 on; each plays the demo sample and echoes
// every byte it receives. Typed commands unplug and plug them, let another program hold them,
// and make them send. Runs on the thread-default GLib main context.
class DemoDevices
{
public:
    explicit DemoDevices(int count);

    const EmulatedBus& bus() const { return bus_; }
    const std::vector<std::unique_ptr<EmulatedDevice>>& devices() const { return devices_; }
    std::vector<std::string> ports() const;

    // Carries a parsed command out: what was done goes to stdout, a line a device; what could
    // not be done, and an invalid command, to stderr.
    void apply(const DemoCommand& command);

private:
    void applyTo(std::size_t index, const DemoCommand& command);
    std::string plugIn(std::size_t index);
    std::string unplug(std::size_t index);
    std::string claimElsewhere(std::size_t index, bool claimed);

    EmulatedBus bus_;
    std::vector<std::unique_ptr<EmulatedDevice>> devices_;
    std::vector<std::unique_ptr<DemoSample>> samples_;
};
