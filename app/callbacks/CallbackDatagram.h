#pragma once

#include "catalogue/RateRecords.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// One trade callback datagram, decoded: GBK comma-separated text from the
// trading library, turned into its message type and the record or numbers
// that the dispatch acts on. Pure: no catalogue, no widgets.

enum class CallbackMessageType {
    Unknown,
    PositionDetail,   // "OnRspQryInvestorPositionDetail"
    TradingAccount,   // "OnRspQryTradingAccount"
    MarginRate,       // "OnRspQryInstrumentMarginRate"
    CommissionRate,   // "OnRspQryInstrumentCommissionRate"
    Trade,            // "OnRtnTrade"
    Order,            // "OnRtnOrder"
    OrderInsertError, // "OnErrRtnOrderInsert"
    OrderActionError, // "OnErrRtnOrderAction"
    TradingDay,       // "OnRtnTradingDay": the library's notice of the session's trading day
};

// Account answer figures, as numbers (no record is kept).
struct AccountFigures {
    double staticEquity = 0.0;     // field 6
    double frozenMargin = 0.0;     // field 12
    double frozenCommission = 0.0; // field 14
    double margin = 0.0;           // field 15
    double commission = 0.0;       // field 17
    double closeProfit = 0.0;      // field 18
};

// The text parts of an insert or cancel error; the message is built by the dispatch.
struct OrderErrorParts {
    QString contract;
    QString direction; // insert only
    QString offset;    // insert only
    QString hedgeFlag; // insert only
    QString price;
    QString volume;     // lots (insert) or the volume change (cancel)
    QString orderSysId; // cancel only
    QString errorText;
};

struct CallbackDatagram {
    CallbackMessageType type = CallbackMessageType::Unknown;
    QString typeName;   // field 0, trimmed
    QByteArray bytes;   // the datagram as it arrived (shared, not copied)
    QString text;       // the whole datagram decoded from GBK
    QStringList fields; // every field trimmed, field 0 included
    // A known type with at least its least number of fields: the only case the dispatch acts on.
    bool usable = false;
    // The short-datagram line for position details and trades; empty otherwise.
    QString diagnostic;

    QMap<QString, QString> record;   // position-detail, trade or order record
    bool lastDetailOfAnswer = false; // position detail: field 30 is "true"
    // The trading day the datagram carries, as the broker writes it: a position
    // detail's field 9, a trade's field 27, the notice's field 1; empty when absent.
    QString tradingDay;

    AccountFigures account;
    QString rateContract;
    MarginRate marginRate;
    CommissionRate commissionRate;
    OrderErrorParts error;
};

// "OnRtnOrder" needs 52 fields once the first order query is done; before it
// only the order number (33) and the status (35) are read.
int leastFieldCount(CallbackMessageType type, bool orderQueryDone);
// Decimal text with a point; anything that is not a finite number reads as 0.
double callbackNumber(const QString& text);

CallbackDatagram decodeCallbackDatagram(const QByteArray& bytes, bool orderQueryDone);
