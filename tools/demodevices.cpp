/*
 * Builds the emulated devices on one bus and turns parsed commands into actions on them. The
 * constructor plugs the devices in, makes them echo what they receive and starts their samples.
 * After that apply() is the way in: it passes the indexes of a command to applyTo(), which picks
 * the helper and prints the outcome. devices_ and samples_ run in parallel, so one index finds
 * both a device and the sample that feeds it, and a device number of 0 means unplugged.
 */
#include "tools/demodevices.h"

#include <cstdio>

using Action = DemoCommand::Action;

DemoDevices::DemoDevices(int count)
{
    // A count of 1 uses port 1-1 itself; a count of 3 gives 1-1.1, 1-1.2 and 1-1.3, so port 1-1
    // then holds a hub.
    for (int i = 1; i <= count; ++i) {
        char serial[16];
        std::snprintf(serial, sizeof serial, "QD-%04d", i);
        devices_.push_back(std::make_unique<EmulatedDevice>(
            bus_, EmulatedDevice::Place{count == 1 ? "1-1" : "1-1." + std::to_string(i), serial}));
    }
    for (const auto& device : devices_) {
        device->plugIn();
        // The listener keeps the plain pointer, which stays valid because the device lives on the
        // heap whatever the vector does.
        EmulatedDevice* echoing = device.get();
        device->setOutListener(
            [echoing](const std::vector<std::uint8_t>& bytes) { echoing->deliver(bytes); });
        // A sample refers to its device. samples_ is declared after devices_, so it is destroyed
        // first and its timers are gone before the devices are.
        samples_.push_back(std::make_unique<DemoSample>(*device));
        samples_.back()->start();
    }
}

std::vector<std::string> DemoDevices::ports() const
{
    std::vector<std::string> ports;
    for (const auto& device : devices_)
        ports.push_back(device->place().port);
    return ports;
}

void DemoDevices::apply(const DemoCommand& command)
{
    switch (command.action) {
    case Action::Nothing:
        return;
    case Action::Invalid:
        std::fprintf(stderr, "%s\n", command.error.c_str());
        return;
    case Action::Help:
        std::fputs(DemoCommand::help(ports()).c_str(), stdout);
        break;
    default:
        for (const std::size_t index : command.devices)
            applyTo(index, command);
    }
    // A piped stdout is buffered in full, so without the flush a reader would not see the result
    // yet.
    std::fflush(stdout);
}

void DemoDevices::applyTo(std::size_t index, const DemoCommand& command)
{
    EmulatedDevice& device = *devices_[index];
    const std::string name = device.place().serial + " in " + device.place().port + ": ";
    std::string done;
    if (command.action == Action::Plug) {
        done = plugIn(index);
    } else if (command.action == Action::Unplug) {
        done = unplug(index);
    } else if (command.action == Action::Busy || command.action == Action::Free) {
        done = claimElsewhere(index, command.action == Action::Busy);
    } else if (device.deviceNumber() == 0) {
        // Send is the one action left here, and the one that needs the device on the bus.
        std::fprintf(stderr, "%snot plugged in: nothing sent\n", name.c_str());
        return;
    } else {
        device.deliver(command.bytes);
        done = "sent " + std::to_string(command.bytes.size()) + " bytes";
    }
    std::printf("%s%s\n", name.c_str(), done.c_str());
}

std::string DemoDevices::plugIn(std::size_t index)
{
    EmulatedDevice& device = *devices_[index];
    if (device.deviceNumber() != 0)
        return "already plugged in, device " + std::to_string(device.deviceNumber());
    device.plugIn();
    // A device that gets power again starts from the beginning, as its firmware would.
    samples_[index]->start();
    std::string done = "plugged in, device " + std::to_string(device.deviceNumber());
    return device.claimedElsewhere() ? done + ", its interface held by another program" : done;
}

std::string DemoDevices::unplug(std::size_t index)
{
    EmulatedDevice& device = *devices_[index];
    if (device.deviceNumber() == 0)
        return "already unplugged";
    // The sample stops first, so that its timer cannot deliver to a device that has left the bus.
    samples_[index]->stop();
    device.unplug();
    return "unplugged";
}

std::string DemoDevices::claimElsewhere(std::size_t index, bool claimed)
{
    EmulatedDevice& device = *devices_[index];
    // The flag is set whether or not the device is plugged in; the texts below tell when it takes
    // effect.
    device.setClaimedElsewhere(claimed);
    if (!claimed)
        return "the other program let the interface go";
    if (device.deviceNumber() == 0)
        return "another program takes the interface once the device is plugged in";
    if (device.interfaceClaimed())
        return "a client holds the interface: another program takes it once that lets go "
               "(unplug, plug)";
    return "another program holds the interface: a claim fails with EBUSY";
}
