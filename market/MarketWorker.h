#pragma once

#include "market/MarketRecordBuilder.h"
#include "market/korvelMdApi.h"

#include <QLibrary>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>

class InstrumentConfig;
class QTimer;

// Binds the market-data library, connects it, hands it the contracts to
// subscribe and polls it every 5 ms, turning each tick into a market-data
// record. Lives on a thread of its own: every slot runs there, callers on
// other threads reach it through queued connections.
class MarketWorker : public QObject {
    Q_OBJECT
public:
    // Ticks taken per poll at most: enough to drain a busy board (thousands
    // of ticks a second) without starving the worker's other slots.
    static constexpr int maxTicksPerPoll = 64;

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
    void marketDataReady(const QList<QMap<QString, QString>>& data);
    void latestPricesReady(const QMap<QString, double>& prices);
    void settlementPriceReady(const QString& symbol, double setllementPrice);
    void connectionStatusChanged(bool isConnected);
    void requestCommissionRate(const QString& symbol);

private:
    // Turns one filled tick into its record and signals.
    void publishTick(const MarketTick& tick);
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
    MarketRecordBuilder::VolumeCache volumeCache;
};
