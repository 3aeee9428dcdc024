#include "market/MarketWorker.h"

#include "base/AppPaths.h"
#include "base/Clock.h"
#include "base/PanelSettings.h"
#include "catalogue/InstrumentConfig.h"
#include "market/MarketMetaTypes.h"

#include <QDebug>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
#if defined(Q_OS_WIN)
const char* const libraryFileName = "korvelmd.dll";
#else
const char* const libraryFileName = "libkorvelmd.so";
#endif

// The process-wide latest-price map: created empty on first use, never
// cleared. Written by the market worker, copied whole for every tick.
struct LatestPrices {
    QMutex mutex;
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
}

MarketWorker::~MarketWorker()
{
    if (library.isLoaded())
        library.unload();
}

QMap<QString, double> MarketWorker::latestPrices()
{
    LatestPrices& map = latestPriceMap();
    QMutexLocker lock(&map.mutex);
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
    subscribeState.store(4);
    libraryAccessToken = PanelSettings::libraryAccessToken();
    connectMarketData(u"SHFE", utf16(libraryAccessToken));
    Clock::sleepMs(1000);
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

    const QSet<QString> waiting = pendingContracts;
    pendingContracts.clear();
    for (const QString& contract : waiting)
        onSubscribeContract(contract);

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
    subscribeFn(utf16(contract), utf16(libraryAccessToken));
    if (setSubscribedSymbolFn) {
        QStringList all = m_wantedContracts.values();
        std::sort(all.begin(), all.end());
        const QString joined = all.join(QLatin1Char(','));
        setSubscribedSymbolFn(utf16(joined), utf16(libraryAccessToken));
    } else {
        qDebug() << "[MarketWorker] setSubscribedSymbol not found, list not handed over for" << contract;
    }
    qDebug() << "[MarketWorker] subscribed OK:" << contract;
    Clock::sleepMs(300);
    emit requestCommissionRate(contract);
}

void MarketWorker::getTick()
{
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
        publishTick(tick);
    }
}

void MarketWorker::publishTick(const MarketTick& tick)
{
    const std::optional<MarketRecordBuilder::Record> record = MarketRecordBuilder::build(tick, volumeCache, *catalogue);
    if (!record)
        return;
    const QString contract = record->value(QStringLiteral("contract"));
    catalogue->storeTick(*record);
    emit marketDataReady(QList<QMap<QString, QString>>{*record});

    QMap<QString, double> prices;
    {
        LatestPrices& map = latestPriceMap();
        QMutexLocker lock(&map.mutex);
        map.prices.insert(contract, tick.lastPrice);
        prices = map.prices;
    }
    emit latestPricesReady(prices);
    emit settlementPriceReady(contract, tick.preSettlementPrice);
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
