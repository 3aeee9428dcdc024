#pragma once

#include "sim/core/SimRecords.h"

// Reference figures of the simulated broker per product: a plausible price
// level to start the market from, the daily limit and the rates it charges.
// Products it does not list get the defaults of their exchange.
class ProductTable {
public:
    static SimProductTerms terms(const QString& product, const QString& exchange, double tick);
    // The contract's own reference price when the list gives one.
    static SimProductTerms terms(const SimContract& contract);
    // Largest volume of one limit order and of one market order: the list's
    // figure when it gives one, else the exchange's usual limit.
    static int maxLimitVolume(const SimContract& contract);
    static int maxMarketVolume(const SimContract& contract);
};
