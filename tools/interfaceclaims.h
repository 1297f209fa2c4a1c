#pragma once

struct _UMockdevIoctlClient;

// Who holds interface 0 of the emulated device: one open handle at most, in any process, as the
// kernel keeps a claim. Used under the responder's lock.
class InterfaceClaims
{
public:
    // False (the kernel's EBUSY) when another handle holds it.
    bool claim(_UMockdevIoctlClient* client);
    // A handle that releases, closes or loses its device gives its claim up.
    void release(_UMockdevIoctlClient* client);
    bool heldByAnother(const _UMockdevIoctlClient* client) const;

private:
    _UMockdevIoctlClient* holder_ = nullptr;
};
