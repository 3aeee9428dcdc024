#pragma once

#include "catalogue/CatalogueTables.h"
#include "catalogue/MarketQuote.h"
#include "catalogue/PositionSummary.h"
#include "catalogue/RateRecords.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

using MarketRecord = QMap<QString, QString>;

// Process-wide catalogue and session state, shared by the user-interface,
// trade and market threads. Everything reachable from another thread goes
// through an accessor that is safe there.
//
// Locks (std::mutex, so ThreadSanitizer sees them), never nested except
// m_writerMutex -> m_tablesMutex / m_ratesMutex:
// - m_writerMutex serialises the writers of the table set (loads, clears), so a
//   load's carry-over of exchanges and products always starts from the latest set;
// - m_tablesMutex guards only the pointer to the current immutable set;
// - one mutex each for the rate caches, the three counters, the setting texts,
//   the latest ticks and the position snapshot.
class InstrumentConfig : public QObject {
    Q_OBJECT
public:
    static InstrumentConfig* instance();

    // --- catalogue ---
    // Builds a complete new table set from the file and publishes it in one step;
    // readers see the old set until then. Empties both rate caches. An unreadable
    // file leaves everything as it was and returns false.
    bool loadFromCsv(const QString& path);
    // Publishes an empty set (keeping exchanges and products) and empties both rate caches.
    void clearCatalogue();
    std::shared_ptr<const CatalogueTables> tables() const;

    QString exchangeOf(const QString& contract) const;
    QString categoryOf(const QString& contract) const;
    QString productOf(const QString& contract) const;
    QString displayName(const QString& contract) const;
    QStringList categories() const;
    QStringList contractsOf(const QString& category) const;
    QString productOfCategory(const QString& category) const;
    int priceDecimals(const QString& contract) const;
    QString exchangeDisplayName(const QString& contract) const;
    // Local time from Clock::now(); always true for a trade server with "40001" in it.
    bool isTradingTime() const;
    // Contract's own multiplier / tick; nullopt when the catalogue lacks it.
    std::optional<int> contractMultiplier(const QString& contract) const;
    std::optional<double> contractTick(const QString& contract) const;
    // Most lots of one market or limit order; nullopt when the contract list names no limit.
    std::optional<int> maxOrderVolume(const QString& contract, bool market) const;

    // --- latest market-data records, under m_tickMutex ---
    // The record of the contract's latest quote (made on request) or of its
    // latest stored record, whichever came last; empty if none.
    MarketRecord latestTick(const QString& contract) const;
    void storeTick(const MarketRecord& record);
    // The market worker's path: the quote is kept as it is (shared, never
    // changed), so storing one frees at most the quote it replaces.
    void storeQuote(const MarketQuotePtr& quote);
    // The contract's latest quote; null when none, or when a record came last.
    MarketQuotePtr latestQuote(const QString& contract) const;

    // --- rate caches (filled by the callback dispatch, emptied by clearCatalogue) ---
    // First answer kept; returns false when an entry already existed.
    bool addMarginRate(const QString& contract, const MarginRate& rate);
    void setCommissionRate(const QString& contract, const CommissionRate& rate);
    std::optional<MarginRate> marginRate(const QString& contract) const;
    std::optional<CommissionRate> commissionRate(const QString& contract) const;

    // --- session counters ---
    // Applies the counting rule to one order callback: a new order number with a
    // status other than "5" counts one order, every "5" counts one cancel.
    void countOrderCallback(const QString& orderSysId, const QString& status);
    int orderCount() const;
    int cancelCount() const;
    void resetSessionCounters();
    bool isOrderCounted(const QString& orderSysId) const;

    // --- settings and launch flags (written once on the UI thread before the workers start) ---
    QString userId() const;
    void setUserId(const QString& value);
    QString tradeServer() const;
    void setTradeServer(const QString& value);
    QString marketDataServer() const;
    void setMarketDataServer(const QString& value);
    int tdCallbackQt() const;
    void setTdCallbackQt(int value);
    int orderCountLimit() const;
    void setOrderCountLimit(int value);
    int cancelCountLimit() const;
    void setCancelCountLimit(int value);
    bool isWebsite() const;
    void setWebsite(bool value);
    bool isSimulation() const;
    void setSimulation(bool value);

    // Written on the trade thread, read on the UI thread.
    QString lastOrderQueryTime() const;
    void setLastOrderQueryTime(const QString& value);

    // --- published copy of the position summary ---
    PositionSummaryMap positionSnapshot() const;
    void setPositionSnapshot(const PositionSummaryMap& snapshot);

    // Back to the state of construction (tests only).
    void resetForTesting();

signals:
    // A new table set is visible to readers (emitted on the publishing thread, after the swap).
    // Rows that fell back to the contract code or two decimals refresh themselves from it.
    void cataloguePublished();
    // The published position summary was replaced (on the thread that replaced it).
    void positionSnapshotChanged();
    // The contract list could not be read (not a regular file, too large, unreadable); the text says why.
    void contractListRefused(QString text);

private:
    InstrumentConfig();
    void publishTables(std::shared_ptr<const CatalogueTables> tables);
    void clearRateCaches();

    std::mutex m_writerMutex;
    mutable std::mutex m_tablesMutex; // guards the pointer m_tables only
    std::shared_ptr<const CatalogueTables> m_tables;

    mutable std::mutex m_ratesMutex; // guards the two rate caches
    QMap<QString, MarginRate> m_marginRates;
    QMap<QString, CommissionRate> m_commissionRates;

    mutable std::mutex m_countersMutex; // guards the three counters as one unit
    int m_orderCount = 0;
    int m_cancelCount = 0;
    QSet<QString> m_countedOrders;

    mutable std::mutex m_settingsMutex; // guards the texts below
    QString m_userId;
    QString m_tradeServer;
    QString m_marketDataServer;
    QString m_lastOrderQueryTime;
    std::atomic<int> m_tdCallbackQt{0};
    std::atomic<int> m_orderCountLimit{0};
    std::atomic<int> m_cancelCountLimit{0};
    std::atomic<bool> m_isWebsite{false};
    std::atomic<bool> m_isSimulation{false};

    mutable std::mutex m_tickMutex;
    // Per contract either the latest quote or the latest record.
    struct LatestTick {
        MarketQuotePtr quote;
        MarketRecord record;
    };
    QHash<QString, LatestTick> m_latestTicks;

    mutable std::mutex m_snapshotMutex;
    PositionSummaryMap m_positionSnapshot;
};
