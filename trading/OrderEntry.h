#pragma once

#include <QString>

class QObject;

// What the order ticket needs of the trade worker: the six order functions,
// called synchronously on the user-interface thread, the session state, and
// the object on whose thread rate requests are scheduled. TradeWorker
// implements it; ticket tests put a recording fake in its place.
class OrderEntry {
public:
    virtual ~OrderEntry() = default;

    virtual int sendOrderLimit(QString instrumentId, char buySell, char openClose, double price, int volume,
                               QString orderRef, char hedge) = 0;
    virtual int sendOrderLimitFAK(QString instrumentId, char buySell, char openClose, double price, int volume,
                                  QString orderRef, char hedge) = 0;
    virtual int sendOrderLimitFOK(QString instrumentId, char buySell, char openClose, double price, int volume,
                                  QString orderRef, char hedge) = 0;
    virtual int sendOrderMarket(QString instrumentId, char buySell, char openClose, int volume, QString orderRef,
                                char hedge) = 0;
    virtual int sendOrderMarketFAK(QString instrumentId, char buySell, char openClose, int volume, QString orderRef,
                                   char hedge) = 0;
    virtual int sendOrderMarketFOK(QString instrumentId, char buySell, char openClose, int volume, QString orderRef,
                                   char hedge) = 0;

    // True once a connection attempt got through the login phase, false after a release.
    virtual bool isSessionActive() const = 0;
    // Runs on the worker's own thread (schedule it with the worker object as context).
    virtual void queryCommissionRate(QString symbol) = 0;
    // The QObject that lives on the trade thread.
    virtual QObject* orderEntryObject() = 0;
};
