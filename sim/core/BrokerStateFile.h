#pragma once

#include "sim/core/SimBroker.h"
#include "sim/core/SimMarket.h"

// The front's state file: the broker's accounts, positions and the day's
// orders, trades and private flow, plus the last prices of the market, as
// one JSON document replaced atomically on every save.
class BrokerStateFile {
public:
    // A missing file is a fresh start (true, nothing restored); a damaged
    // one is an error and leaves broker and market as they were.
    static bool load(const QString& path, SimBroker* broker, SimMarket* market, QString* error);
    static bool save(const QString& path, const SimBroker& broker, const SimMarket& market, QString* error);
};
