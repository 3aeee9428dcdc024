#pragma once

#include <QString>
#include <QVector>
#include <QtGlobal>

// One order still working at the exchange, as the working orders grid holds
// it: what the ticket's fast paths need to know of the trader's own orders
// (the lots closes already hold, the ladder's marks, the last order to cancel).
struct WorkingOrder {
    QString orderSysId;
    QString contract;
    char buySell = '0';   // '0' buy, '1' sell
    char openClose = '0'; // '0' open, '1' close, '3' close today, '4' close yesterday
    int pending = 0;      // lots not traded yet
    double price = 0.0;
    qint64 insertTimeKey = 0; // ms since the epoch, 0 when the time did not read
};

using WorkingOrders = QVector<WorkingOrder>;
