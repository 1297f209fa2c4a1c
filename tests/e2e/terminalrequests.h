#pragma once

#include "device/usbdeviceconstants.h"
#include "tools/wireevent.h"

#include <vector>

// The terminal's two control requests as the emulated device receives them, and a way to read
// the wire record's order at a glance.
namespace terminalrequests
{
inline constexpr ControlSetup kPollSetup{quellon::kVendorOut, quellon::kPollRequest,
                                         quellon::kEndpointIn, quellon::kMaxBlock, 0};
inline constexpr ControlSetup kKeySetup{quellon::kVendorOut, quellon::kKeyRequest,
                                        quellon::kEndpointOut, 0, 0};

inline std::vector<WireEvent::Kind> kindsOf(const std::vector<WireEvent>& events)
{
    std::vector<WireEvent::Kind> kinds;
    for (const WireEvent& event : events)
        kinds.push_back(event.kind);
    return kinds;
}
} // namespace terminalrequests
