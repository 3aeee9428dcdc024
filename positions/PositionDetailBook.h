#pragma once

#include "positions/PositionMath.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class InstrumentConfig;

// What one received position detail did to the book.
struct DetailUpdate {
    enum class Kind {
        Ignored, // unusable record (no TradeID, negative lots); see diagnostic
        Removed, // 0 lots: the detail is gone
        Stored,  // added, or replaced a stored detail of the same TradeID
        // The record changes nothing shown: it repeats the stored detail (the
        // book keeps its texts), or closes a detail the book does not hold.
        Unchanged,
    };
    Kind kind = Kind::Ignored;
    QString tradeId;
    QString contract;
    QString direction;     // "买" or "卖"
    bool replaced = false; // a stored detail of this TradeID was replaced
    qint64 volume = 0;
    double openPrice = 0.0;
    double costBasis = 0.0;
    double floatProfit = 0.0;    // from the open price
    double positionProfit = 0.0; // from the cost basis
    double closeProfitByTrade = 0.0;
    PositionRecord stored; // the record as stored, with the derived keys
    QString diagnostic;
};

// A detail that left the book, as the summary is told about it.
struct RemovedDetail {
    QString tradeId;
    QString contract;
    QString direction; // "买" or "卖"
};

// A stored detail that a price batch marked anew: its profits as numbers, so
// that nothing downstream reads them back from texts.
struct MarkedDetail {
    QString tradeId;
    QString summaryKey; // "rb2510_买", as the position summary keys it
    double floatProfit = 0.0;
    double positionProfit = 0.0;
};

// The open positions trade by trade, keyed by the opening trade's TradeID, and
// the last positive price of every contract. Details are indexed by contract,
// so a price batch touches only the details of the contracts in it. No widget:
// the detail grid shows what this book decides.
class PositionDetailBook {
public:
    explicit PositionDetailBook(const InstrumentConfig* catalogue);

    DetailUpdate apply(const PositionRecord& record);

    // Merges the positive prices of the batch into the prices held and
    // recomputes the details of those contracts; a contract whose price did not
    // move since its details were last marked is skipped, so a batch may hold
    // every contract or only the ones that moved. Returns the details whose
    // profits changed, in TradeID order.
    QVector<MarkedDetail> applyPrices(const QMap<QString, double>& prices);

    // Marks the details of the contracts again at the prices held (after the
    // catalogue changed their multipliers). Returns the changed details in TradeID order.
    QVector<MarkedDetail> repriceContracts(const QStringList& contracts);

    // The end of a complete position-detail answer: every stored detail that
    // the answer did not name is removed (the broker no longer holds it), and
    // the next record starts a new answer. Returns the removed details in TradeID order.
    QList<RemovedDetail> completeAnswer();

    // The stored records, their profit texts as of the last price batch.
    const QMap<QString, PositionRecord>& details() const;
    // TradeIDs of the stored details of the contract, in TradeID order.
    QStringList tradeIdsOf(const QString& contract) const;
    double latestPrice(const QString& contract) const { return m_latestPrices.value(contract, 0.0); }

private:
    // 0 when the catalogue does not know the contract.
    double multiplierOf(const QString& contract) const;
    void index(const QString& tradeId, const QString& contract);
    void unindex(const QString& tradeId);
    // Recomputes the details of the contracts from the prices held; appends the changed ones.
    void reprice(const QSet<QString>& contracts, QVector<MarkedDetail>* changed);

    // What a price batch reads of a stored detail, read once from its record,
    // and the profits it marked last.
    struct Figures {
        QString contract;
        QString direction;  // "买" or "卖"
        QString summaryKey; // see MarkedDetail
        qint64 volume = 0;
        double openPrice = 0.0;
        double costBasis = 0.0;
        double floatProfit = 0.0;
        double positionProfit = 0.0;
        // The record's profit texts are older than the two profits here:
        // written when the record is read, not at every batch.
        bool textsBehind = false;
    };
    // Writes the profits of the figures into the record's texts when they are behind.
    static void catchUp(PositionRecord& record, Figures& figures);

    const InstrumentConfig* m_config;
    // Mutable: their profit texts catch up when they are read.
    mutable QMap<QString, PositionRecord> m_positionDetails;
    mutable QHash<QString, Figures> m_figures; // by TradeID, beside every stored detail
    mutable bool m_textsBehind = false;        // some figures' textsBehind is set
    QHash<QString, QSet<QString>> m_tradeIdsByContract;
    QMap<QString, double> m_latestPrices;
    // Contracts whose details are all marked at the price held: a batch that
    // repeats that price changes nothing for them.
    QSet<QString> m_markedContracts;
    // TradeIDs named by the answer being received, since the last complete one.
    QSet<QString> m_answerTradeIds;
};
