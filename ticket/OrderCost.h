#pragma once

#include "catalogue/RateRecords.h"

#include <QString>

#include <optional>

// What one order ties up and costs: the margin an opening order freezes and
// the fee of the whole order, as the broker counts them, and the available
// money left after it. No widgets.
struct OrderCost {
    // The order as the ticket would send it.
    struct Order {
        QString exchange;
        double price = 0.0; // the order's own price; the broker freezes at it
        int multiplier = 10;
        int volume = 0;
        bool sell = false;
        char openClose = '0'; // '0' open, '1' close, '3' close today
        // Lots of the position a close takes: today's and older ones.
        int todayLots = 0;
        int oldLots = 0;
    };

    double margin = 0.0;
    double fee = 0.0;

    // An opening order ties up the margin of its own side (long for a buy,
    // short for a sell); a close ties up none. The fee follows the offset: where
    // the exchange tells today's lots apart the flag says which rate applies;
    // elsewhere a close takes the older lots first (close rate), then today's
    // (close-today rate).
    static OrderCost of(const Order& order, const MarginRate& margin, const CommissionRate& commission);

    // The available money once the order has its margin and fee.
    double availableAfter(double available) const { return available - margin - fee; }

    // "可用 1,000,000.00 → 835,950.00"; empty without the account's figure.
    static QString availableText(std::optional<double> available, const OrderCost& cost);
    // The figures as the ticket shows them: margin without decimals, fee with two.
    QString marginText() const;
    QString feeText() const;
};
