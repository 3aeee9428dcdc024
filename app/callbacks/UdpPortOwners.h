#pragma once

#include "app/callbacks/CallbackSenderCheck.h"

// The system's answer to who holds a local UDP port: Linux's process folder,
// Windows' table of UDP endpoints with their owning processes.
UdpPortOwner findUdpPortOwner(quint16 port);
