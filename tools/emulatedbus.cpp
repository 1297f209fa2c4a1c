/*
 * Presents a USB tree in a umockdev testbed and puts devices into it and takes them out by port
 * path. plugIn() adds the hubs still missing, picks a number, attaches the ioctl handler, reports
 * the number to the caller and only then makes the device appear. The maps of ports, hubs, numbers
 * and handlers are shared by these steps; plugIn() and unplug() hold mutex_ throughout, and the
 * private helpers rely on that and take no lock themselves. Failures that umockdev reports in a
 * GError become exceptions in check().
 */
#include "tools/emulatedbus.h"

#include <cstdio>
#include <regex>
#include <stdexcept>
#include <umockdev.h>

namespace
{

// A bus numbers its devices 1 to 127; 1 is the root hub's.
constexpr int kFirstDeviceNumber = 2;
constexpr int kLastDeviceNumber = 127;

constexpr const char* kControllerPath = "/sys/devices/pci0000:00/0000:00:14.0";

// A plain full-speed hub, 0x0424:0x2514: device, configuration, interface (class 9) and its
// status endpoint, as sysfs "descriptors" holds them.
const std::vector<std::uint8_t> kHubDescriptors = {
    0x12, 0x01, 0x10, 0x01, 0x09, 0x00, 0x00, 0x40, 0x24, 0x04, 0x14, 0x25, 0x00, 0x01, 0,
    0,    0,    1,    0x09, 0x02, 0x19, 0x00, 0x01, 0x01, 0x00, 0xe0, 0x32, 0x09, 0x04, 0x00,
    0x00, 0x01, 0x09, 0x00, 0x00, 0x00, 0x07, 0x05, 0x81, 0x03, 0x01, 0x00, 0xff,
};

// Also serves as the check of a port path, so callers get the exception from here. A zero or a
// leading zero in a number does not match.
int busOf(const std::string& port)
{
    static const std::regex portPath(R"(([1-9][0-9]*)-[1-9][0-9]*(\.[1-9][0-9]*)*)");
    if (!std::regex_match(port, portPath))
        throw std::invalid_argument("not a USB port path: " + port);
    // stoi stops at the dash, so "1-1.2" gives 1.
    return std::stoi(port);
}

// sysfsRecord() cuts the numbers out of this name by position: in bus/usb/001/002 the bus starts
// at 8 and the device at 12. Keep the widths in step with it.
std::string nodeName(int bus, int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "bus/usb/%03d/%03d", bus, number);
    return name;
}

// The buffer has room for seven characters, enough for the 16-bit IDs and single bytes formatted
// here.
std::string formatted(unsigned value, const char* format)
{
    char digits[8];
    std::snprintf(digits, sizeof digits, format, value);
    return digits;
}

// The device as umockdev-record would describe it; "dev" lets umockdev remove the node again.
std::string sysfsRecord(const std::string& port, const EmulatedBus::Identity& identity, int number)
{
    const int bus = busOf(port);
    const std::string node = nodeName(bus, number);
    const std::string vendor = formatted(identity.vendor, "%04x");
    const std::string product = formatted(identity.product, "%04x");
    // Drops the leading "/sys", which the P: line leaves out.
    std::string record = "P: " + EmulatedBus::sysfsPath(port).substr(4) + "\nN: " + node + "\n";
    record += "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DRIVER=usb\nE: DEVNAME=/dev/" + node +
              "\nE: BUSNUM=" + node.substr(8, 3) + "\nE: DEVNUM=" + node.substr(12) +
              "\nE: PRODUCT=" + formatted(identity.vendor, "%x") + "/" +
              formatted(identity.product, "%x") + "/100\n";
    // The doubled backslash writes the two characters \n into the record, which umockdev turns
    // into the newline at the end of the attribute's value; the plain \n ends the record's own
    // line.
    record += "A: busnum=" + std::to_string(bus) + "\\n\nA: devnum=" + std::to_string(number) +
              "\\n\nA: speed=12\\n\nA: bConfigurationValue=1\\n\nA: bDeviceClass=" +
              formatted(identity.deviceClass, "%02x") + "\\n\nA: idVendor=" + vendor +
              "\\n\nA: idProduct=" + product + "\\n\n";
    // Leaving the line out means the device has no serial attribute at all, rather than an empty
    // one.
    if (!identity.serial.empty())
        record += "A: serial=" + identity.serial + "\\n\n";
    // The kernel gives USB device nodes major 189 and 128 minors a bus: bus 1, device 2 is minor
    // 1, and bus 2, device 5 is minor 132.
    record += "A: dev=189:" + std::to_string((bus - 1) * 128 + number - 1) + "\\n\n";
    record += "H: descriptors=";
    for (const std::uint8_t byte : identity.descriptors)
        record += formatted(byte, "%02X");
    return record + "\n";
}

void check(gboolean ok, GError* error, const char* what)
{
    if (ok)
        return;
    // The text is copied before the error that owns it is freed.
    const std::string message = std::string(what) + ": " + (error ? error->message : "failed");
    g_clear_error(&error);
    throw std::runtime_error(message);
}

} // namespace

EmulatedBus::EmulatedBus() : testbed_(umockdev_testbed_new()) {}

EmulatedBus::~EmulatedBus()
{
    g_object_unref(testbed_);
}

std::string EmulatedBus::rootDir() const
{
    gchar* root = umockdev_testbed_get_root_dir(testbed_);
    std::string dir = root;
    // The caller owns the string umockdev returns, so it is freed once copied.
    g_free(root);
    return dir;
}

std::string EmulatedBus::sysfsPath(const std::string& port)
{
    // Each hub on the way is a directory of its own: usb1/1-1/1-1.2 for 1-1.2.
    std::string path = std::string(kControllerPath) + "/usb" + std::to_string(busOf(port));
    for (std::size_t dot = port.find('.'); dot != std::string::npos; dot = port.find('.', dot + 1))
        path += "/" + port.substr(0, dot);
    return path + "/" + port;
}

int EmulatedBus::plugIn(const std::string& port, const Identity& identity,
                        _UMockdevIoctlBase* handler, const std::function<void(int)>& numbered)
{
    std::lock_guard lock(mutex_);
    // Hubs are in occupied_ too, so a port that holds a hub is refused as well.
    if (occupied_.contains(port))
        throw std::logic_error("port " + port + " is taken");
    // Hubs take numbers from the same bus, so they come before the device: on a fresh bus 1,
    // plugging into 1-1.2 makes the hub number 2 and the device 3.
    addHubsFor(port);
    const int number = nextNumber(busOf(port));
    // The handler is in place before the node appears, so an open right after "add" works.
    answer({busOf(port), number}, handler);
    // Called with mutex_ held, so the callback must not plug or unplug on this bus: the mutex is
    // not recursive and it would deadlock.
    numbered(number);
    add(port, identity, number);
    return number;
}

void EmulatedBus::unplug(const std::string& port)
{
    std::lock_guard lock(mutex_);
    // A hub's port or an empty one is left alone without an error. Erasing the entry also frees
    // the device number.
    if (hubs_.contains(port) || occupied_.erase(port) == 0)
        return;
    const std::string path = sysfsPath(port);
    // Removing the device sends no uevent of its own; without one libusb keeps listing it.
    umockdev_testbed_uevent(testbed_, path.c_str(), "remove");
    umockdev_testbed_remove_device(testbed_, path.c_str());
}

int EmulatedBus::nextNumber(int bus)
{
    // A bus seen for the first time starts at 1, so its first device gets 2. The reference writes
    // each step back to the map, and a number just freed is not handed out again until the count
    // comes round.
    int& last = lastNumber_.try_emplace(bus, kFirstDeviceNumber - 1).first->second;
    // As a bus does: the next number, wrapping past 127, skipping those in use.
    for (int tries = kFirstDeviceNumber; tries <= kLastDeviceNumber; ++tries) {
        last = last >= kLastDeviceNumber ? kFirstDeviceNumber : last + 1;
        bool inUse = false;
        for (const auto& [port, number] : occupied_)
            inUse = inUse || (number == last && busOf(port) == bus);
        if (!inUse)
            return last;
    }
    throw std::runtime_error("bus " + std::to_string(bus) + " has no device number left");
}

void EmulatedBus::addHubsFor(const std::string& port)
{
    static const Identity hub{0x0424, 0x2514, 0x09, kHubDescriptors, {}};
    // Goes from the outermost hub inwards, so a parent is there before its child: 1-1.2.3 needs
    // 1-1 and then 1-1.2.
    for (std::size_t dot = port.find('.'); dot != std::string::npos;
         dot = port.find('.', dot + 1)) {
        const std::string hubPort = port.substr(0, dot);
        if (occupied_.contains(hubPort) && !hubs_.contains(hubPort))
            throw std::logic_error("a device, not a hub, is in port " + hubPort);
        // insert() tells whether the port is new to the set, so a hub already there is not added
        // twice.
        if (hubs_.insert(hubPort).second)
            add(hubPort, hub, nextNumber(busOf(hubPort)));
    }
}

void EmulatedBus::add(const std::string& port, const Identity& identity, int number)
{
    GError* error = nullptr;
    check(umockdev_testbed_add_from_string(testbed_, sysfsRecord(port, identity, number).c_str(),
                                           &error),
          error, "add the device");
    // Recorded only once umockdev has accepted the device, so a failed add leaves the port free.
    occupied_[port] = number;
    umockdev_testbed_uevent(testbed_, sysfsPath(port).c_str(), "add");
}

void EmulatedBus::answer(const Node& node, _UMockdevIoctlBase* handler)
{
    // A node not seen before starts with a null handler. The reference lets the assignment at the
    // end update the map.
    _UMockdevIoctlBase*& current = answeredBy_[node];
    if (current == handler)
        return;
    const std::string path = "/dev/" + nodeName(node.first, node.second);
    GError* error = nullptr;
    // umockdev keeps a handler on a node after its device is gone; the number has come round to
    // another device now.
    if (current)
        umockdev_testbed_detach_ioctl(testbed_, path.c_str(), nullptr);
    check(umockdev_testbed_attach_ioctl(testbed_, path.c_str(), handler, &error), error,
          "attach the usbfs handler");
    current = handler;
}
