/*
 * Turns wire events into one line of text each, for example "BulkIn dev 5 ep 0x81 bytes 41 0a".
 * The event printer takes its first word from kindName and hands the setup of a control transfer
 * to the ControlSetup printer.
 */
#include "tools/wireevent.h"

#include <iomanip>

const char* kindName(WireEvent::Kind kind)
{
    // In the order of WireEvent::Kind, whose value is the index: a kind added there needs its name
    // at the same place here.
    static constexpr const char* kNames[] = {
        "Control",   "BulkOut",          "BulkIn",         "Cancelled",        "Reset",
        "ClearHalt", "SetConfiguration", "ClaimInterface", "ReleaseInterface",
    };
    return kNames[static_cast<int>(kind)];
}

std::ostream& operator<<(std::ostream& out, const ControlSetup& setup)
{
    const auto flags = out.flags();
    out << std::hex << std::setfill('0') << "{type 0x" << std::setw(2) << int(setup.requestType)
        << " request " << std::dec << int(setup.request) << std::hex << " value 0x" << std::setw(4)
        << setup.value << " index 0x" << std::setw(4) << setup.index << std::dec << " length "
        << setup.length << "}";
    out.flags(flags);
    return out;
}

std::ostream& operator<<(std::ostream& out, const WireEvent& event)
{
    out << kindName(event.kind) << " dev " << event.deviceNumber;
    // A cancelled transfer can be of either sort; endpoint 0 marks the control one, which has a
    // setup to show.
    const bool control = event.kind == WireEvent::Kind::Control ||
                         (event.kind == WireEvent::Kind::Cancelled && event.endpoint == 0);
    if (control)
        out << " " << event.setup;
    else if (event.endpoint != 0)
        out << " ep 0x" << std::hex << event.endpoint << std::dec;
    if (event.kind == WireEvent::Kind::Cancelled)
        out << " after " << event.waited.count() << " ms";
    if (!event.bytes.empty()) {
        const auto flags = out.flags();
        out << " bytes" << std::hex << std::setfill('0');
        for (std::uint8_t byte : event.bytes)
            out << ' ' << std::setw(2) << int(byte);
        // Back to the caller's base before the number, which would otherwise print in hex.
        out.flags(flags);
    }
    if (event.number != 0)
        out << " #" << event.number;
    return out;
}
