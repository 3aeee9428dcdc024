#pragma once

#include "positions/PositionMath.h"

#include <QList>
#include <QMap>
#include <QString>

class InstrumentConfig;

// What one received position detail did to the book.
struct DetailUpdate {
    enum class Kind {
        Ignored, // unusable record (no TradeID, negative lots); see diagnostic
        Removed, // 0 lots: the detail is gone
        Stored,  // added, or replaced a stored detail of the same TradeID
    };
    Kind kind = Kind::Ignored;
    QString tradeId;
    QString contract;
    QString direction;     // "买" or "卖"
    bool replaced = false; // a stored detail of this TradeID was replaced
    int volume = 0;
    double openPrice = 0.0;
    double costBasis = 0.0;
    double floatProfit = 0.0;    // from the open price
    double positionProfit = 0.0; // from the cost basis
    double closeProfitByTrade = 0.0;
    PositionRecord stored; // the record as stored, with the derived keys
    QString diagnostic;
};

// The open positions trade by trade, keyed by the opening trade's TradeID, and
// the last positive price of every contract. No widget: the detail grid shows
// what this book decides.
class PositionDetailBook {
public:
    explicit PositionDetailBook(const InstrumentConfig* catalogue);

    DetailUpdate apply(const PositionRecord& record);

    // Takes the positive prices of the batch and recomputes the details of
    // those contracts. Returns the stored records that changed, in TradeID order.
    QList<PositionRecord> applyPrices(const QMap<QString, double>& prices);

    const QMap<QString, PositionRecord>& details() const { return m_positionDetails; }
    double latestPrice(const QString& contract) const { return m_latestPrices.value(contract, 0.0); }

private:
    // 0 when the catalogue does not know the contract.
    double multiplierOf(const QString& contract) const;

    const InstrumentConfig* m_config;
    QMap<QString, PositionRecord> m_positionDetails;
    QMap<QString, double> m_latestPrices;
};
