#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <vector>

// The eight bytes a control transfer starts with, as the device receives them.
struct ControlSetup {
    std::uint8_t requestType = 0;
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
    std::uint16_t length = 0;

    bool operator==(const ControlSetup&) const = default;
};

// One thing the emulated device saw on the wire, in the order it saw them.
struct WireEvent {
    enum class Kind {
        Control,          // a control request arrived (setup)
        BulkOut,          // bytes arrived on an OUT endpoint (endpoint, bytes)
        BulkIn,           // the device answered a read with bytes (endpoint, bytes)
        Cancelled,        // the host gave up on an unanswered transfer (endpoint, setup, waited)
        Reset,            // port reset
        ClearHalt,        // CLEAR_FEATURE(ENDPOINT_HALT) (endpoint)
        SetConfiguration, // (number)
        ClaimInterface,   // (number)
        ReleaseInterface, // (number)
    };

    Kind kind = Kind::Control;
    int deviceNumber = 0; // the device number the request was addressed to
    int endpoint = 0;     // 0 for control transfers
    int number = 0;       // configuration or interface number
    ControlSetup setup{};
    std::vector<std::uint8_t> bytes{};
    // Cancelled: how long the transfer waited before the host cancelled it, i.e. its time-out.
    std::chrono::milliseconds waited{0};
};

const char* kindName(WireEvent::Kind kind);
std::ostream& operator<<(std::ostream& out, const ControlSetup& setup);
std::ostream& operator<<(std::ostream& out, const WireEvent& event);
