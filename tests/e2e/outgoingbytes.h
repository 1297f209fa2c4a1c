#pragma once

#include "tests/e2e/terminalrequests.h"
#include "tools/wireevent.h"

#include <string>
#include <vector>

// What the terminal sent to the emulated device: the bytes on its OUT endpoint, and whether each
// came alone through the key exchange (the key request, then one byte).
namespace outgoingbytes
{
inline std::string bytesOut(const std::vector<WireEvent>& events)
{
    std::string bytes;
    for (const WireEvent& event : events) {
        if (event.kind == WireEvent::Kind::BulkOut)
            bytes.append(event.bytes.begin(), event.bytes.end());
    }
    return bytes;
}

// The polls run beside the sends, so their requests may come between; the key exchanges must
// alternate request, byte, request, byte.
inline bool eachByteByTheKeyExchange(const std::vector<WireEvent>& events)
{
    bool requested = false;
    for (const WireEvent& event : events) {
        if (event.kind == WireEvent::Kind::Control && event.setup == terminalrequests::kKeySetup) {
            if (requested)
                return false;
            requested = true;
        } else if (event.kind == WireEvent::Kind::BulkOut) {
            if (!requested || event.bytes.size() != 1 || event.endpoint != quellon::kEndpointOut)
                return false;
            requested = false;
        }
    }
    return !requested;
}
} // namespace outgoingbytes
