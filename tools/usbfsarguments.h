#pragma once

#include <cstddef>
#include <cstdint>
#include <linux/usbdevice_fs.h>
#include <optional>
#include <umockdev.h>

// The arguments of a usbfs ioctl, read out of the client's memory through umockdev.
namespace usbfsarguments
{
inline usbdevfs_urb* urbOf(UMockdevIoctlData* data)
{
    return reinterpret_cast<usbdevfs_urb*>(data->data);
}

// A 16-bit field of a setup packet, which is little-endian on the wire.
inline std::uint16_t little16(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

// The URB of a SUBMITURB with its buffer resolved as a child (one reference, for the caller),
// or null when the client's memory cannot be read.
UMockdevIoctlData* resolveUrb(UMockdevIoctlClient* client);
// An unsigned int argument, or the one a struct argument of size bytes starts with.
std::optional<unsigned> uintArgument(UMockdevIoctlClient* client, std::size_t size);
// The device number in the name of the node the client opened (.../001/007 is 7).
int deviceNumberOf(UMockdevIoctlClient* client);
} // namespace usbfsarguments
