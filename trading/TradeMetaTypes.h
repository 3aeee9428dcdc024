#pragma once

#include "base/capi/mt5RtnOrder.h"

#include <QMetaType>

#include <vector>

// The order query's answer crosses from the trade thread to the user-interface
// thread as a queued copy; these declarations and the registration below let
// the meta-type system carry it.
Q_DECLARE_METATYPE(mt5RtnOrder)
Q_DECLARE_METATYPE(std::vector<mt5RtnOrder>)

// Registers "std::vector<mt5RtnOrder>" (and the element type). Call once at
// program start, before any object is created; calling it again is harmless.
void registerTradeMetaTypes();
