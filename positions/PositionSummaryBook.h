#pragma once

#include "catalogue/PositionSummary.h"
#include "positions/PositionMath.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class InstrumentConfig;

struct PositionTotals {
    double floatProfit = 0.0;
    double positionProfit = 0.0;
    double margin = 0.0;
};

// The per-trade details folded per contract and direction, with the exchanges'
// one-side margin rule. No widget: the summary grid shows what this book holds.
class PositionSummaryBook {
public:
    explicit PositionSummaryBook(const InstrumentConfig* catalogue);

    // "rb2510_买": the direction as the detail book names it.
    static QString summaryKeyOf(const QString& contract, const QString& direction);
    // Contract and direction of a summary key, split at its last "_".
    static QString contractOfKey(const QString& key);
    static QString directionOfKey(const QString& key);
    // The product a summary key belongs to, as the one-side margin rule groups them.
    static QString productOf(const QString& key);

    // Stores the detail and returns its summary key; empty (nothing stored)
    // without contract or TradeID.
    QString storeDetail(const PositionRecord& record);
    // False when no such detail is stored.
    bool removeDetail(const QString& contract, const QString& direction, const QString& tradeId);
    // New profits of a stored detail (a price batch); false when it is not stored.
    // The summary folds them at its next recomputeSummary.
    bool setDetailProfits(const QString& key, const QString& tradeId, double floatProfit, double positionProfit);

    // Folds the stored details of the key again; the summary goes when no lots remain.
    void recomputeSummary(const QString& key);

    // The one-side margin rule. Always starts from the margins as folded, so a
    // side that was zeroed earlier gets its margin back once it becomes the
    // larger side. Returns the keys whose shown margin changed.
    QStringList applyLargeSideMargin();
    // The same for the named products only (see productOf); the others keep their margins.
    QStringList applyLargeSideMargin(const QSet<QString>& products);

    qint64 netPosition(const QString& contract) const;
    PositionTotals totals() const;

    const PositionSummaryMap& summaries() const { return m_summaries; }
    bool hasSummary(const QString& key) const { return m_summaries.contains(key); }
    PositionSummary summary(const QString& key) const { return m_summaries.value(key); }
    // Margin of the key before the one-side rule.
    double summedMargin(const QString& key) const { return m_summedMargins.value(key, 0.0); }

private:
    const InstrumentConfig* m_config;
    // What the fold reads of a detail, read once when it is stored.
    struct DetailFigures {
        qint64 lots = 0;
        double openPrice = 0.0;
        double basis = 0.0;
        double floatProfit = 0.0;
        double positionProfit = 0.0;
        double margin = 0.0;
        bool old = false;
        QString hedgeFlag;
    };
    // By summary key, then TradeID: a fold walks its details in TradeID order.
    QHash<QString, QMap<QString, DetailFigures>> m_detailRecords;
    PositionSummaryMap m_summaries;
    QMap<QString, double> m_summedMargins;
    QHash<QString, QSet<QString>> m_keysByProduct; // summary keys by productOf
};
