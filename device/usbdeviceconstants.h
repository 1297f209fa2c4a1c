#pragma once

#include <cstdint>

// The one device this terminal talks to and the fixed values of its protocol.
namespace quellon
{
inline constexpr std::uint16_t kVendorId = 0x1002;
inline constexpr std::uint16_t kProductId = 0x6666;
inline constexpr int kConfiguration = 1;
inline constexpr int kInterface = 0;
inline constexpr int kEndpointIn = 0x81;
inline constexpr int kEndpointOut = 0x02;
inline constexpr int kMaxBlock = 64;

inline constexpr int kVendorOut = 0x40; // vendor request, host to device, to the device
inline constexpr int kPollRequest = 0;
inline constexpr int kPollTimeoutMs = 200;
inline constexpr int kKeyRequest = 1;
inline constexpr int kKeyControlTimeoutMs = 1;
inline constexpr int kKeyWriteTimeoutMs = 10;
} // namespace quellon
