/*
 * Answers through one ProcUdpSockets over the real process folder, built on first use.
 */
#include "app/callbacks/UdpPortOwners.h"

#include "app/callbacks/ProcUdpSockets.h"

UdpPortOwner findUdpPortOwner(quint16 port)
{
    static const ProcUdpSockets sockets(ProcUdpSockets::systemFs());
    return sockets.ownerOf(port);
}
