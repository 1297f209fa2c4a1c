#include "tools/usbfsarguments.h"

#include <cstring>
#include <string>

namespace usbfsarguments
{

UMockdevIoctlData* resolveUrb(UMockdevIoctlClient* client)
{
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0,
                                                          sizeof(usbdevfs_urb), nullptr);
    if (!data)
        return nullptr;
    const int length = urbOf(data)->buffer_length;
    if (length <= 0) {
        // Nothing to resolve: keep no client address where a local buffer is expected.
        urbOf(data)->buffer = nullptr;
        return data;
    }
    UMockdevIoctlData* buffer = umockdev_ioctl_data_resolve(data, offsetof(usbdevfs_urb, buffer),
                                                            std::size_t(length), nullptr);
    if (!buffer) {
        umockdev_ioctl_data_unref(data);
        return nullptr;
    }
    // The URB keeps its buffer as a child; umockdev writes both back when the URB is reaped.
    umockdev_ioctl_data_unref(buffer);
    return data;
}

std::optional<unsigned> uintArgument(UMockdevIoctlClient* client, std::size_t size)
{
    UMockdevIoctlData* data =
        umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, size, nullptr);
    if (!data)
        return std::nullopt;
    unsigned value = 0;
    std::memcpy(&value, data->data, sizeof value);
    umockdev_ioctl_data_unref(data);
    return value;
}

int deviceNumberOf(UMockdevIoctlClient* client)
{
    const std::string node = umockdev_ioctl_client_get_devnode(client);
    return std::stoi(node.substr(node.rfind('/') + 1));
}

} // namespace usbfsarguments
