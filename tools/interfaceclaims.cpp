/*
 * Works out on demand who holds the interface, putting a handle's live claim first.
 */
#include "tools/interfaceclaims.h"

#include "tools/devicebehaviour.h"

bool InterfaceClaims::claim(_UMockdevIoctlClient* client, int deviceNumber)
{
    if (heldByAnother(client))
        return false;
    holder_ = client;
    holderDevice_ = deviceNumber;
    return true;
}

void InterfaceClaims::release(_UMockdevIoctlClient* client)
{
    // A late release must not drop another handle's claim.
    if (holder_ == client)
        holder_ = nullptr;
}

bool InterfaceClaims::heldByAnother(const _UMockdevIoctlClient* client) const
{
    if (heldByAHandle())
        return holder_ != client;
    return device_.claimedElsewhere();
}

bool InterfaceClaims::heldByAHandle() const
{
    // A claim made on device 2 lapses once present() gives 0 or 3.
    return holder_ && holderDevice_ == device_.present();
}
