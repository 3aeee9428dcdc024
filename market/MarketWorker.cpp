#include "market/MarketWorker.h"

#include "base/AppPaths.h"
#include "base/Clock.h"
#include "base/PanelSettings.h"
#include "catalogue/InstrumentConfig.h"
#include "market/MarketMetaTypes.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

namespace {
#if defined(Q_OS_WIN)
const char* const libraryFileName = "korvelmd.dll";
#else
const char* const libraryFileName = "libkorvelmd.so";
#endif

// The process-wide latest-price map: created empty on first use, never
// cleared. Written by the market worker once per batch.
struct LatestPrices {
    std::mutex mutex;
    QMap<QString, double> prices;
};

LatestPrices& latestPriceMap()
{
    static LatestPrices map;
    return map;
}

const char16_t* utf16(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

bool isEmptyTick(const MarketTick& tick)
{
    static const MarketTick zero{};
    return std::memcmp(&tick, &zero, sizeof(MarketTick)) == 0;
}
} // namespace

MarketWorker::MarketWorker(QObject* parent) : QObject(parent), catalogue(InstrumentConfig::instance())
{
    registerMarketMetaTypes();
    // Emitted on the thread that loads the catalogue; handled on this one.
    connect(catalogue, &InstrumentConfig::cataloguePublished, this, &MarketWorker::onCataloguePublished,
            Qt::QueuedConnection);
}

MarketWorker::~MarketWorker()
{
    if (library.isLoaded())
        library.unload();
}

QMap<QString, double> MarketWorker::latestPrices()
{
    LatestPrices& map = latestPriceMap();
    std::lock_guard<std::mutex> lock(map.mutex);
    return map.prices;
}

template <typename Fn> Fn MarketWorker::resolve(const char* name)
{
    return reinterpret_cast<Fn>(library.resolve(name));
}

void MarketWorker::startWork()
{
    if (library.isLoaded()) {
        qDebug() << "[MarketWorker] startWork: already started";
        return;
    }
    // Absolute path beside the program: never a search path or the current folder.
    const QString path = AppPaths::filePath(QString::fromLatin1(libraryFileName));
    library.setFileName(path);
    const bool present = QFileInfo(path).isFile();
    const bool loaded = present && library.load();
    running.store(true);
    if (!loaded) {
        const QString error = present ? library.errorString() : QStringLiteral("%1: no such file").arg(path);
        std::printf("LoadLibrary failed with error: %s\n", qPrintable(error));
        std::fflush(stdout);
        return;
    }

    connectMarketData = resolve<korvelmd_connect_fn>("connectMarketDataCTP");
    isConnectMarketData = resolve<korvelmd_isConnected_fn>("getIsConnectMarketDataCTP");
    getTickFn = resolve<korvelmd_getTick_fn>("getTickCTP");
    if (!connectMarketData)
        qDebug() << "[MarketWorker] startWork: connectMarketDataCTP not found";
    if (!isConnectMarketData)
        qDebug() << "[MarketWorker] startWork: getIsConnectMarketDataCTP not found";
    if (!getTickFn)
        qDebug() << "[MarketWorker] startWork: getTickCTP not found, no ticks will be polled";
    missingGetTickReported = !getTickFn;
    subscribeState.store(1);
    reconnectCTP();

    tickTimer = new QTimer(this);
    tickTimer->setInterval(5);
    connect(tickTimer, &QTimer::timeout, this, &MarketWorker::getTick);
    tickTimer->start();
    checkTimer = new QTimer(this);
    checkTimer->setInterval(1000);
    connect(checkTimer, &QTimer::timeout, this, &MarketWorker::checkConnection);
    checkTimer->start();
}

void MarketWorker::stopWork()
{
    running.store(false);
}

void MarketWorker::reconnectCTP()
{
    if (!connectMarketData)
        return;

    subscribedContracts.clear();
    // Requests not yet handed over go out after this attempt, with the others waiting.
    for (const QString& contract : qAsConst(m_subscribeBatch))
        pendingContracts.insert(contract);
    m_subscribeBatch.clear();
    m_subscribePauseUntilMs = 0;
    m_unansweredBatch.clear();
    subscribeState.store(4);
    libraryAccessToken = PanelSettings::libraryAccessToken();
    connectMarketData(u"SHFE", utf16(libraryAccessToken));
    if (isConnectMarketData)
        Clock::waitUntil([this] { return isConnectMarketData() != 0; }, connectWaitMs, connectPollMs);
    else
        Clock::sleepMs(connectWaitMs);
    subscribeState.store(2);
    const bool connected = isConnectMarketData && isConnectMarketData() != 0;

    if (!subscribeFn)
        subscribeFn = resolve<korvelmd_subscribe_fn>("subscribeCTP");
    if (!subscribeFn) {
        qDebug() << "[MarketWorker] reconnectCTP: subscribeCTP not found";
        return;
    }
    if (!setSubscribedSymbolFn)
        setSubscribedSymbolFn = resolve<korvelmd_setSubscribed_fn>("setSubscribedSymbol");
    if (!setSubscribedSymbolFn)
        qDebug() << "[MarketWorker] reconnectCTP: setSubscribedSymbol not found";

    subscribeState.store(3);
    qDebug() << "[MarketWorker] reconnectCTP: subscribe ready";

    QStringList waiting = pendingContracts.values();
    std::sort(waiting.begin(), waiting.end());
    pendingContracts.clear();
    for (const QString& contract : qAsConst(waiting))
        onSubscribeContract(contract);
    // The whole waiting list goes out as one batch before the attempt reports its end.
    subscribeBatchIfDue();

    qDebug() << "[MarketWorker] reconnectCTP: 重连完成";
    emit connectionStatusChanged(connected);
}

void MarketWorker::onSubscribeContract(const QString& contract)
{
    qDebug() << "[MarketWorker] subscribe request:" << contract << "state:" << subscribeState.load();
    if (contract.isEmpty()) {
        // An empty code would reach the library as a blank subscription and
        // a blank entry in its list.
        qDebug() << "[MarketWorker] subscribe request without contract ignored";
        return;
    }
    if (subscribeState.load() != 3 || !subscribeFn) {
        pendingContracts.insert(contract);
        return;
    }
    if (subscribedContracts.contains(contract))
        return;

    subscribedContracts.insert(contract);
    m_wantedContracts.insert(contract);
    m_subscribeBatch << contract;
    // Requests queued behind this one (a saved list of hundreds) join the
    // same batch: the hand-over runs once the queue has been read.
    if (!m_subscribeScheduled) {
        m_subscribeScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_subscribeScheduled = false;
            subscribeBatchIfDue();
        });
    }
}

void MarketWorker::subscribeBatchIfDue()
{
    if (m_subscribeBatch.isEmpty() || subscribeState.load() != 3 || !subscribeFn)
        return;
    const qint64 now = Clock::currentMSecsSinceEpoch();
    // The pause after a batch paces the library; it no longer blocks the
    // thread, so ticks keep coming meanwhile. A clock set back ends it, and so
    // does the library's answer to the whole batch: checked at every poll.
    if (now < m_subscribePauseUntilMs && m_subscribePauseUntilMs - now <= subscribePauseMs &&
        !m_unansweredBatch.isEmpty())
        return;

    const QStringList batch = std::exchange(m_subscribeBatch, QStringList());
    for (const QString& contract : batch)
        subscribeFn(utf16(contract), utf16(libraryAccessToken));
    if (setSubscribedSymbolFn) {
        QStringList all = m_wantedContracts.values();
        std::sort(all.begin(), all.end());
        const QString joined = all.join(QLatin1Char(','));
        setSubscribedSymbolFn(utf16(joined), utf16(libraryAccessToken));
    } else {
        qDebug() << "[MarketWorker] setSubscribedSymbol not found, list not handed over for" << batch;
    }
    for (const QString& contract : batch)
        qDebug() << "[MarketWorker] subscribed OK:" << contract;
    m_subscribePauseUntilMs = now + subscribePauseMs;
    m_unansweredBatch = QSet<QString>(batch.cbegin(), batch.cend());
    for (const QString& contract : batch)
        emit requestCommissionRate(contract);
}

void MarketWorker::getTick()
{
    subscribeBatchIfDue();
    if (!getTickFn) {
        if (!missingGetTickReported) {
            qDebug() << "[MarketWorker] getTick: getTickCTP not bound, poll skipped";
            missingGetTickReported = true;
        }
        return;
    }
    // Take what is waiting, up to the bound: one tick per 5 ms would cap the
    // board at 200 ticks a second and let the library's queue grow.
    for (int taken = 0; taken < maxTicksPerPoll; ++taken) {
        MarketTick tick;
        std::memset(&tick, 0, sizeof tick);
        getTickFn(&tick);
        if (isEmptyTick(tick))
            break;
        takeTick(tick);
    }
    publishBatchIfDue();
}

void MarketWorker::takeTick(const MarketTick& tick)
{
    // Any tick of a contract answers its subscription, one without a price too.
    if (!m_unansweredBatch.isEmpty())
        m_unansweredBatch.remove(MarketRecordBuilder::fieldText(tick.instrumentId, sizeof(tick.instrumentId)));
    if (!(tick.lastPrice > 0) && !(tick.volume > 0))
        return;
    const QString contract = MarketRecordBuilder::fieldText(tick.instrumentId, sizeof(tick.instrumentId));
    if (contract.isEmpty()) {
        qDebug() << "[MarketWorker] tick without contract code dropped";
        return;
    }
    PendingTick entry{tick, std::nullopt};
    const auto cached = volumeCache.constFind(contract);
    if (cached != volumeCache.constEnd())
        entry.previousVolume = *cached;
    volumeCache.insert(contract, tick.volume);

    auto it = m_pending.find(contract);
    if (it == m_pending.end()) {
        m_pending.insert(contract, entry);
        m_pendingOrder << contract;
    } else {
        *it = entry; // the latest wins, with nowVolume against the tick it replaces
    }
}

void MarketWorker::publishBatchIfDue()
{
    if (m_pending.isEmpty() || m_batchInFlight->load())
        return;
    publishBatch(Clock::currentMSecsSinceEpoch());
}

void MarketWorker::publishBatch(qint64 now)
{
    MarketQuoteBatch quotes;
    quotes.reserve(m_pendingOrder.size());
    QMap<QString, double> changed;
    QList<QPair<QString, double>> settlements;
    // A contract handed over less than an interval ago waits for a later
    // batch; the others go now, so the tail of a burst does not wait for the
    // interval of its head. A clock set back lets everything go.
    QStringList waiting;
    for (const QString& contract : qAsConst(m_pendingOrder)) {
        const auto handed = m_handedOverMs.constFind(contract);
        if (handed != m_handedOverMs.constEnd() && now >= *handed && now - *handed < batchIntervalMs) {
            waiting << contract;
            continue;
        }
        m_handedOverMs.insert(contract, now);
        const PendingTick entry = m_pending.take(contract);
        MarketRecordBuilder::VolumeCache previous;
        if (entry.previousVolume)
            previous.insert(contract, *entry.previousVolume);
        std::optional<MarketQuote> built = MarketRecordBuilder::buildQuote(entry.tick, previous, *catalogue);
        if (!built)
            continue;
        // One quote, shared read-only by the batch and the catalogue.
        auto quote = std::make_shared<const MarketQuote>(std::move(*built));
        catalogue->storeQuote(quote);
        m_lastTicks.insert(contract, {entry, quote->decimals, quote->contractName});
        const auto sent = m_sentPrices.constFind(contract);
        if (sent == m_sentPrices.constEnd() || *sent != entry.tick.lastPrice) {
            m_sentPrices.insert(contract, entry.tick.lastPrice);
            changed.insert(contract, entry.tick.lastPrice);
        }
        settlements.append({contract, entry.tick.preSettlementPrice});
        quotes.append(std::move(quote));
    }
    m_pendingOrder = waiting;
    if (quotes.isEmpty())
        return;
    if (!changed.isEmpty()) {
        LatestPrices& map = latestPriceMap();
        std::lock_guard<std::mutex> lock(map.mutex);
        for (auto it = changed.constBegin(); it != changed.constEnd(); ++it)
            map.prices.insert(it.key(), it.value());
    }

    // Receivers on the interface thread get the batch as queued calls; the
    // note posted behind them there clears the flag once they have run, and
    // only then may the next batch leave. A worker on the interface thread
    // itself (tests) reaches its receivers directly, so nothing waits.
    QCoreApplication* app = QCoreApplication::instance();
    const bool queued = app && QThread::currentThread() != app->thread();
    if (queued)
        m_batchInFlight->store(true);
    emit marketDataReady(quotes);
    if (!changed.isEmpty())
        emit latestPricesReady(changed);
    for (const auto& settlement : qAsConst(settlements))
        emit settlementPriceReady(settlement.first, settlement.second);
    if (queued) {
        std::shared_ptr<std::atomic<bool>> inFlight = m_batchInFlight;
        QMetaObject::invokeMethod(
            app, [inFlight] { inFlight->store(false); }, Qt::QueuedConnection);
    }
}

void MarketWorker::onCataloguePublished()
{
    // Records built before the catalogue carried the code as name and two
    // decimals: those contracts go out again, rebuilt from their last tick.
    for (auto it = m_lastTicks.constBegin(); it != m_lastTicks.constEnd(); ++it) {
        const QString& contract = it.key();
        if (m_pending.contains(contract))
            continue;
        if (catalogue->priceDecimals(contract) == it->decimals && catalogue->displayName(contract) == it->name)
            continue;
        m_pending.insert(contract, it->tick);
        m_pendingOrder << contract;
    }
    publishBatchIfDue();
}

void MarketWorker::checkConnection()
{
    if (!running.load() || !isConnectMarketData)
        return;
    const bool connected = isConnectMarketData() != 0;
    if (connected == lastConnected)
        return;
    lastConnected = connected;
    qDebug() << "CTP连接状态变化:" << (connected ? "已连接" : "已断开");
    if (connected) {
        volumeCache.clear();
        qDebug() << "[MarketWorker] 重连成功，已清空成交量缓存";
    } else {
        qDebug() << "检测到CTP断开，开始重连...";
        reconnectCTP();
    }
}
