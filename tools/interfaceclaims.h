#pragma once

class DeviceBehaviour;
struct _UMockdevIoctlClient;

// Who holds interface 0 of the emulated device, as the kernel keeps a claim: one open handle at
// most, in any process, and only on the device it was made on (an unplug ends it). While the
// device's behaviour says another program wants the interface, that program holds it whenever no
// handle does. Used under the responder's lock.
class InterfaceClaims
{
public:
    explicit InterfaceClaims(const DeviceBehaviour& device) : device_(device) {}

    // False (the kernel's EBUSY) when another handle or the other program holds it.
    bool claim(_UMockdevIoctlClient* client, int deviceNumber);
    // A handle that releases or closes gives its claim up.
    void release(_UMockdevIoctlClient* client);
    bool heldByAnother(const _UMockdevIoctlClient* client) const;
    // Whether an open handle holds it on the device plugged in now.
    bool heldByAHandle() const;

private:
    const DeviceBehaviour& device_;
    _UMockdevIoctlClient* holder_ = nullptr;
    int holderDevice_ = 0; // the device number the claim was made on
};
