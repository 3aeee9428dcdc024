#pragma once

#include "base/capi/korvelMdApi.h"
#include "market/MarketRecordBuilder.h"

#include <QHash>
#include <QLibrary>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

class InstrumentConfig;
class QTimer;

// Binds the market-data library, connects it, hands it the contracts to
// subscribe and polls it every 5 ms, turning ticks into quotes (MarketQuote).
// Lives on a thread of its own: every slot runs there, callers on other
// threads reach it through queued connections.
//
// Ticks are coalesced here, not on the user-interface thread: per contract
// only the latest tick since the last hand-over is kept (its quote is built
// whole, nowVolume still against the tick just before it), and a contract's
// quote goes out at most once every batchIntervalMs, at once when the
// interface is idle. A new batch leaves only after the previous one has been
// handled on the interface thread, so at most one batch is ever queued there
// and a burst of ticks costs memory per contract, never per tick.
class MarketWorker : public QObject {
    Q_OBJECT
public:
    // Ticks taken per poll at most: enough to drain the whole listed market at
    // ten times the exchanges' rate without starving the worker's other slots.
    static constexpr int maxTicksPerPoll = 512;
    // Shortest time between two quotes of one contract: one update per contract per frame.
    static constexpr int batchIntervalMs = 50;
    // Subscriptions go out in batches: one list handed to the library, then
    // this pause before the next batch, with ticks polled meanwhile. The pause
    // ends early once every contract of the batch has ticked: the library has
    // answered it (a front sends a contract's latest snapshot on subscription).
    static constexpr int subscribePauseMs = 300;
    // After the connect call the library is asked this often, for up to
    // connectWaitMs in all, so that a fast front is subscribed at once and a
    // slow one still gets its second.
    static constexpr int connectPollMs = 50;
    static constexpr int connectWaitMs = 1000;

    explicit MarketWorker(QObject* parent = nullptr);
    ~MarketWorker() override;

    // 0 idle, 1 library bound, 4 connecting, 2 checking the connection, 3 ready.
    int state() const { return subscribeState.load(); }
    bool isRunning() const { return running.load(); }
    // Worker thread only (tests call the slots directly on their own thread).
    QSet<QString> subscribedContractSet() const { return subscribedContracts; }
    QSet<QString> pendingContractSet() const { return pendingContracts; }
    QSet<QString> wantedContractSet() const { return m_wantedContracts; }

    // A copy of the process-wide latest-price map; any thread.
    static QMap<QString, double> latestPrices();

public slots:
    void startWork();
    void stopWork();
    void getTick();
    void onSubscribeContract(const QString& contract);
    void checkConnection();
    void reconnectCTP();

signals:
    // Declared for the thread wiring; the panel never stops its workers.
    void finished();
    // One batch: the latest quote of each contract that ticked since the last batch.
    void marketDataReady(const MarketQuoteBatch& data);
    // The contracts of the batch whose last price changed since the previous
    // batch, with their new price; receivers merge it into what they hold.
    void latestPricesReady(const QMap<QString, double>& prices);
    void settlementPriceReady(const QString& symbol, double setllementPrice);
    void connectionStatusChanged(bool isConnected);
    void requestCommissionRate(const QString& symbol);

private:
    struct PendingTick {
        MarketTick tick;
        // Cumulative volume of the tick before this one, if there was one.
        std::optional<qint64> previousVolume;
    };

    // Keeps one polled tick as its contract's latest.
    void takeTick(const MarketTick& tick);
    // Sends the waiting ticks whose contracts are due as one batch, once the
    // last batch has been handled.
    void publishBatchIfDue();
    void publishBatch(qint64 now);
    // Hands the waiting subscriptions to the library in one step, unless the
    // pause after the previous batch is still running.
    void subscribeBatchIfDue();
    void onCataloguePublished();
    template <typename Fn> Fn resolve(const char* name);

    std::atomic<int> subscribeState{0};
    QSet<QString> subscribedContracts;
    QSet<QString> pendingContracts;
    // Every contract handed to the library since start. A reconnect empties
    // subscribedContracts, but the list given to setSubscribedSymbol replaces
    // the library's whole list: built from subscribedContracts alone, the first
    // subscription after a reconnect would shrink it to one contract and every
    // other contract on the board would stop updating.
    QSet<QString> m_wantedContracts;
    std::atomic<bool> running{false};

    QLibrary library;
    korvelmd_connect_fn connectMarketData = nullptr;
    korvelmd_isConnected_fn isConnectMarketData = nullptr;
    korvelmd_getTick_fn getTickFn = nullptr;
    korvelmd_subscribe_fn subscribeFn = nullptr;
    korvelmd_setSubscribed_fn setSubscribedSymbolFn = nullptr;
    bool missingGetTickReported = false;

    QString libraryAccessToken;
    QTimer* tickTimer = nullptr;
    QTimer* checkTimer = nullptr;
    bool lastConnected = false;
    InstrumentConfig* catalogue = nullptr;
    // Cumulative volume of each contract's latest polled tick.
    MarketRecordBuilder::VolumeCache volumeCache;

    // Latest tick per contract since the last batch, in order of first arrival.
    QHash<QString, PendingTick> m_pending;
    QStringList m_pendingOrder;
    // Latest tick of every contract handed over, with the decimals and name its
    // quote was built with, to rebuild quotes that took the fallback
    // (code as name, two decimals) once the catalogue arrives.
    struct SentTick {
        PendingTick tick;
        int decimals;
        QString name;
    };
    QHash<QString, SentTick> m_lastTicks;
    // Last price handed over per contract, to send only the prices that changed.
    QHash<QString, double> m_sentPrices;
    // Set while a batch waits on the interface thread; cleared there once it has been handled.
    std::shared_ptr<std::atomic<bool>> m_batchInFlight = std::make_shared<std::atomic<bool>>(false);
    // When each contract's latest quote was handed over.
    QHash<QString, qint64> m_handedOverMs;

    // Contracts to hand to the library in the next subscription batch, in request order.
    QStringList m_subscribeBatch;
    bool m_subscribeScheduled = false;
    qint64 m_subscribePauseUntilMs = 0;
    // Contracts of the last batch handed over that have not ticked since.
    QSet<QString> m_unansweredBatch;
};
