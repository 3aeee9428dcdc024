#pragma once

#include "ticket/TicketRules.h"
#include "trading/OrderEntry.h"

#include <QString>

#include <array>

// The six order functions of the trade worker, one row each: the ticket sends
// through this table, and the tests check every row against the worker.
struct OrderRequest {
    QString contract;
    char buySell = '0';
    char openClose = '0';
    double price = 0.0; // limit calls only
    int volume = 0;
    QString orderRef;
    char hedge = '1';
};

struct OrderCallRow {
    using LimitFunction = int (OrderEntry::*)(QString, char, char, double, int, QString, char);
    using MarketFunction = int (OrderEntry::*)(QString, char, char, int, QString, char);

    TicketRules::OrderCall call;
    const char* name;
    LimitFunction limit;   // set on the three limit rows
    MarketFunction market; // set on the three market rows
};

const std::array<OrderCallRow, 6>& orderCallTable();
const OrderCallRow& orderCallRow(TicketRules::OrderCall call);
// Calls the row's function on the worker; market rows pass no price.
int sendOrderCall(OrderEntry& worker, TicketRules::OrderCall call, const OrderRequest& order);
