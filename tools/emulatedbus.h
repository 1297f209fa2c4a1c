#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct _UMockdevTestbed;
struct _UMockdevIoctlBase;

// The emulated USB of a process: a umockdev testbed with its host controllers (bus 1, 2, ...),
// the hubs that devices sit behind, and the device numbers each bus hands out. EmulatedDevices
// are plugged into its ports by port path ("1-1", "1-1.2": bus 1, port 2 of the hub in port 1),
// the name the kernel gives the device in sysfs and libusb reports as its port numbers.
// A client sees the bus when it runs under umockdev's preload with UMOCKDEV_DIR=rootDir().
// Every method may be called from any thread.
class EmulatedBus
{
public:
    EmulatedBus();
    ~EmulatedBus();
    EmulatedBus(const EmulatedBus&) = delete;
    EmulatedBus& operator=(const EmulatedBus&) = delete;

    // The testbed's root, the UMOCKDEV_DIR a client process needs.
    std::string rootDir() const;

    // What a device tells the kernel when it is plugged in, as sysfs shows it.
    struct Identity {
        unsigned vendor = 0;
        unsigned product = 0;
        unsigned deviceClass = 0;
        std::vector<std::uint8_t> descriptors; // device and configuration descriptors
        std::string serial;                    // empty: the device has none
    };

    // Puts a device into port (adding the hubs on its way), with the next free device number of
    // its bus (2 to 127, then 2 again), its node answered by handler; numbered(number) is
    // called before the device appears. Announces it with an "add" uevent and returns the
    // number. Throws when the port is taken or not a port path.
    int plugIn(const std::string& port, const Identity& identity, _UMockdevIoctlBase* handler,
               const std::function<void(int)>& numbered);
    // Announces the removal and takes the device in port off its bus; the hubs stay.
    void unplug(const std::string& port);
    // The sysfs path of the device in port, as udev names it.
    static std::string sysfsPath(const std::string& port);

private:
    using Node = std::pair<int, int>; // bus, device number

    int nextNumber(int bus);
    void addHubsFor(const std::string& port);
    void add(const std::string& port, const Identity& identity, int number);
    void answer(const Node& node, _UMockdevIoctlBase* handler);

    mutable std::mutex mutex_;
    _UMockdevTestbed* testbed_ = nullptr;
    std::map<int, int> lastNumber_;       // per bus; 1 is the root hub's
    std::map<std::string, int> occupied_; // port path: the device number there now, hubs too
    std::set<std::string> hubs_;          // the ports that hold a hub
    std::map<Node, _UMockdevIoctlBase*> answeredBy_;
};
