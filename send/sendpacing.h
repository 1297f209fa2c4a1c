#pragma once

#include <chrono>

// Pauses between the bytes of a paste or a file, for devices with small input buffers.
struct SendPacing {
    std::chrono::milliseconds afterLine{0}; // after a line's end, on top of afterByte
    std::chrono::milliseconds afterByte{0}; // after every byte

    bool operator==(const SendPacing&) const = default;
};
