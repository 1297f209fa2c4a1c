#include "tools/interfaceclaims.h"

bool InterfaceClaims::claim(_UMockdevIoctlClient* client)
{
    if (heldByAnother(client))
        return false;
    holder_ = client;
    return true;
}

void InterfaceClaims::release(_UMockdevIoctlClient* client)
{
    if (holder_ == client)
        holder_ = nullptr;
}

bool InterfaceClaims::heldByAnother(const _UMockdevIoctlClient* client) const
{
    return holder_ && holder_ != client;
}
