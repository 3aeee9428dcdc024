/*
 * Keeps the state that the whole process shares: catalogue, rates, latest quotes, order counters,
 * settings and the position snapshot. Each group has its own mutex or atomics, so work on one does
 * not hold up another. The catalogue is an immutable set behind a shared pointer: a writer builds
 * a new set and swaps the pointer, while readers copy the pointer under a short lock and search
 * without one. m_writerMutex is the outer lock and is taken before the table or rate lock, never
 * after them.
 */
#include "catalogue/InstrumentConfig.h"

#include "base/Clock.h"
#include "base/PanelFileRead.h"
#include "base/logging.h"
#include "catalogue/ContractListReader.h"
#include "catalogue/DisplayNames.h"
#include "catalogue/PriceFormat.h"
#include "catalogue/QuoteRecordKeys.h"

#include <QDebug>
#include <QFile>
#include <QTextStream>
#include <QTime>

#include <utility>

using Lock = std::lock_guard<std::mutex>;

InstrumentConfig* InstrumentConfig::instance()
{
    // Constructed on first use, thread-safe by the language's static rules,
    // and never destroyed before the process ends.
    static InstrumentConfig* config = new InstrumentConfig;
    return config;
}

// Starts with an empty set instead of a null pointer, so readers can use tables() without a check
// before the first load.
InstrumentConfig::InstrumentConfig() : m_tables(std::make_shared<const CatalogueTables>()) {}

// The returned pointer keeps its set alive and unchanged, however many sets are published
// afterwards. Take it once when several lookups have to agree.
std::shared_ptr<const CatalogueTables> InstrumentConfig::tables() const
{
    Lock lock(m_tablesMutex);
    return m_tables;
}

// Callers pass a set that is not null and hold m_writerMutex. That mutex is still held during the
// signal, so a directly connected slot may read the catalogue but must not load or clear it, which
// would lock the same mutex again.
void InstrumentConfig::publishTables(std::shared_ptr<const CatalogueTables> tables)
{
    std::shared_ptr<const CatalogueTables> old;
    {
        Lock lock(m_tablesMutex);
        old = std::exchange(m_tables, std::move(tables));
    }
    // `old` is released here, outside the lock; readers still holding it keep their copy.
    emit cataloguePublished();
}

// addMarginRate keeps the first rate of a contract, so a newer one is accepted only after this has
// run.
void InstrumentConfig::clearRateCaches()
{
    Lock lock(m_ratesMutex);
    m_marginRates.clear();
    m_commissionRates.clear();
}

bool InstrumentConfig::loadFromCsv(const QString& path)
{
    // Read whole and bounded first: a FIFO or a device in its place must neither
    // hang the trade thread nor exhaust the memory.
    QByteArray bytes;
    QString problem;
    // A failed read returns before anything is changed, so the previous catalogue and the rates
    // stay in use.
    if (readPanelFile(path, BoundedFile::kContractListLimit, &bytes, &problem) != BoundedFile::Status::Ok) {
        qDebug().noquote() << "Failed to open CSV file:" << path;
        qDebug().noquote() << problem;
        logErrorMessage(QStringLiteral("Pannel failed to open CSV file: ") + path);
        emit contractListRefused(QStringLiteral("合约列表无法读取，合约信息不可用：") + problem);
        return false;
    }

    // Taken after the file has been read, so a slow disk does not hold up other writers. It then
    // covers everything from reading the old set to publishing the new one; otherwise two loads
    // could start from the same set and one would lose the exchanges and products that the other
    // added.
    Lock writer(m_writerMutex);
    QTextStream in(&bytes, QIODevice::ReadOnly);
    // Without this, Qt 5 would decode the bytes with the locale's codec and the Chinese names
    // would depend on the system.
    in.setCodec("UTF-8");
    // The temporary pointer from tables() lives until the end of this statement, which keeps the
    // old set valid while it is read.
    auto fresh = std::make_shared<const CatalogueTables>(readContractList(in, *tables()));
    // The rebuild's observable steps of a clear-then-fill, in one publication:
    // both rate caches emptied, the new set replacing the old at once.
    clearRateCaches();
    publishTables(fresh);

    const QStringList summary = catalogueSummaryLines(*fresh);
    for (const QString& line : summary)
        qDebug().noquote() << line;
    return true;
}

// Empties the catalogue but carries over exchanges and products, so exchangeOf and productOf still
// answer for contracts seen before.
void InstrumentConfig::clearCatalogue()
{
    Lock writer(m_writerMutex);
    auto empty = std::make_shared<CatalogueTables>();
    const auto current = tables();
    empty->m_contractExchanges = current->m_contractExchanges;
    empty->m_contractProducts = current->m_contractProducts;
    publishTables(std::move(empty));
    clearRateCaches();
}

QString InstrumentConfig::exchangeOf(const QString& contract) const
{
    // value() returns a copy made while the temporary pointer still holds the set, so the result
    // outlives a later publication. The lookups below rely on the same thing.
    return tables()->m_contractExchanges.value(contract);
}
QString InstrumentConfig::categoryOf(const QString& contract) const
{
    return tables()->m_contractCategories.value(contract);
}
QString InstrumentConfig::productOf(const QString& contract) const
{
    return tables()->m_contractProducts.value(contract);
}
QString InstrumentConfig::displayName(const QString& contract) const
{
    // A contract without a name shows its own code.
    return tables()->m_contractNames.value(contract, contract);
}
QStringList InstrumentConfig::categories() const
{
    return tables()->m_categoryProducts.keys();
}
QStringList InstrumentConfig::contractsOf(const QString& category) const
{
    return tables()->m_categoryContracts.value(category);
}
QString InstrumentConfig::productOfCategory(const QString& category) const
{
    return tables()->m_categoryProducts.value(category);
}

int InstrumentConfig::priceDecimals(const QString& contract) const
{
    // An unknown contract is treated as if its tick were 0.01, the same default that the list
    // reader uses.
    return tickDecimals(tables()->m_contractTicks.value(contract, 0.01));
}

QString InstrumentConfig::exchangeDisplayName(const QString& contract) const
{
    return exchangeNameOfCode(exchangeOf(contract));
}

bool InstrumentConfig::isTradingTime() const
{
    // The simulated front's port: the demo trades at any hour.
    if (tradeServer().contains(QLatin1String("40001")))
        return true;
    // Date and time come from one reading, so they cannot fall on different sides of midnight.
    const QDateTime now = Clock::now();
    const QTime t = now.time();
    // Both ends belong to the window: 17:00:00.000 is still inside, one millisecond later is not.
    const auto within = [&t](const QTime& from, const QTime& to) { return t >= from && t <= to; };
    const QTime midnight(0, 0);
    const QTime lastMs(23, 59, 59, 999);
    const bool day = within(QTime(8, 45), QTime(17, 0));
    const bool evening = within(QTime(20, 30), lastMs);
    const bool afterMidnight = within(midnight, QTime(2, 33));
    // A night session belongs to the evening on which it starts. Friday 21:00 and Saturday 01:00
    // are therefore open, while Monday 01:00 is closed because Sunday has no evening session.
    switch (now.date().dayOfWeek()) {
    case Qt::Monday:
        return day || evening;
    case Qt::Tuesday:
    case Qt::Wednesday:
    case Qt::Thursday:
    case Qt::Friday:
        return day || evening || afterMidnight;
    case Qt::Saturday:
        return afterMidnight;
    default: // Sunday, or an invalid date
        return false;
    }
}

std::optional<int> InstrumentConfig::contractMultiplier(const QString& contract) const
{
    // The local pointer keeps the set alive while the iterator is in use; a reload in between
    // could otherwise free the map under it.
    const auto t = tables();
    const auto it = t->m_contractMultipliers.constFind(contract);
    if (it == t->m_contractMultipliers.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<double> InstrumentConfig::contractTick(const QString& contract) const
{
    const auto t = tables();
    const auto it = t->m_contractTicks.constFind(contract);
    if (it == t->m_contractTicks.constEnd())
        return std::nullopt;
    return *it;
}

// Market and limit orders have separate limits. No value means that the list gives no limit or
// does not know the contract; it does not mean zero.
std::optional<int> InstrumentConfig::maxOrderVolume(const QString& contract, bool market) const
{
    const auto t = tables();
    const QMap<QString, int>& limits = market ? t->m_contractMaxMarketVolumes : t->m_contractMaxLimitVolumes;
    const auto it = limits.constFind(contract);
    if (it == limits.constEnd())
        return std::nullopt;
    return *it;
}

MarketRecord InstrumentConfig::latestTick(const QString& contract) const
{
    // An entry holds either a quote or a ready record, depending on which store call came last. An
    // unknown contract gives a default entry and so an empty record.
    LatestTick latest;
    {
        Lock lock(m_tickMutex);
        latest = m_latestTicks.value(contract);
    }
    // The quote's texts are made outside the lock.
    return latest.quote ? latest.quote->toRecord() : latest.record;
}

void InstrumentConfig::storeTick(const MarketRecord& record)
{
    const QString contract = record.value(QuoteKey::Contract);
    if (contract.isEmpty())
        return;
    Lock lock(m_tickMutex);
    // The null quote makes latestTick return this record and not the text of an older quote.
    m_latestTicks.insert(contract, LatestTick{nullptr, record});
}

void InstrumentConfig::storeQuote(const MarketQuotePtr& quote)
{
    if (!quote || quote->contract.isEmpty())
        return;
    LatestTick replaced;
    {
        Lock lock(m_tickMutex);
        // operator[] creates the entry at a contract's first quote; what is swapped out is then an
        // empty one.
        LatestTick& entry = m_latestTicks[quote->contract];
        replaced = std::exchange(entry, LatestTick{quote, MarketRecord()});
    }
    // The quote replaced is freed here, after the lock, if nothing else holds it.
}

MarketQuotePtr InstrumentConfig::latestQuote(const QString& contract) const
{
    Lock lock(m_tickMutex);
    const auto it = m_latestTicks.constFind(contract);
    // Null has two meanings here: nothing is stored for the contract, or its last update came as a
    // record through storeTick.
    return it == m_latestTicks.constEnd() ? nullptr : it->quote;
}

// The first rate stays until the caches are cleared; false tells the caller that the new one was
// not taken.
bool InstrumentConfig::addMarginRate(const QString& contract, const MarginRate& rate)
{
    Lock lock(m_ratesMutex);
    if (m_marginRates.contains(contract))
        return false;
    m_marginRates.insert(contract, rate);
    return true;
}

void InstrumentConfig::setCommissionRate(const QString& contract, const CommissionRate& rate)
{
    Lock lock(m_ratesMutex);
    // Unlike a margin rate, a later commission rate replaces the earlier one.
    m_commissionRates.insert(contract, rate);
}

std::optional<MarginRate> InstrumentConfig::marginRate(const QString& contract) const
{
    Lock lock(m_ratesMutex);
    const auto it = m_marginRates.constFind(contract);
    if (it == m_marginRates.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<CommissionRate> InstrumentConfig::commissionRate(const QString& contract) const
{
    Lock lock(m_ratesMutex);
    const auto it = m_commissionRates.constFind(contract);
    if (it == m_commissionRates.constEnd())
        return std::nullopt;
    return *it;
}

// Orders are counted once per order number, cancels once per callback with status "5". Reports
// "3", "3" and "5" for one number give one order and one cancel.
void InstrumentConfig::countOrderCallback(const QString& orderSysId, const QString& status)
{
    Lock lock(m_countersMutex);
    const bool cancelled = status == QLatin1String("5");
    // A front's first report of an order ("a") has no order number yet: it is
    // not a distinct order, and counting it would put the count one too high.
    if (!cancelled && !orderSysId.isEmpty() && !m_countedOrders.contains(orderSysId)) {
        // The counter and the set change under the same lock, so isOrderCounted and orderCount
        // agree.
        ++m_orderCount;
        m_countedOrders.insert(orderSysId);
    }
    if (cancelled)
        ++m_cancelCount;
}

int InstrumentConfig::orderCount() const
{
    Lock lock(m_countersMutex);
    return m_orderCount;
}
int InstrumentConfig::cancelCount() const
{
    Lock lock(m_countersMutex);
    return m_cancelCount;
}
bool InstrumentConfig::isOrderCounted(const QString& orderSysId) const
{
    Lock lock(m_countersMutex);
    return m_countedOrders.contains(orderSysId);
}

// The set has to be emptied along with the counters, or an order number seen before would not be
// counted again.
void InstrumentConfig::resetSessionCounters()
{
    Lock lock(m_countersMutex);
    m_orderCount = 0;
    m_cancelCount = 0;
    m_countedOrders.clear();
}

// The four text settings share one mutex and are returned as copies. Each call gives a whole
// value, but two calls may see the state before and after a change.
QString InstrumentConfig::userId() const
{
    Lock lock(m_settingsMutex);
    return m_userId;
}
void InstrumentConfig::setUserId(const QString& value)
{
    Lock lock(m_settingsMutex);
    m_userId = value;
}
QString InstrumentConfig::tradeServer() const
{
    Lock lock(m_settingsMutex);
    return m_tradeServer;
}
void InstrumentConfig::setTradeServer(const QString& value)
{
    Lock lock(m_settingsMutex);
    m_tradeServer = value;
}
QString InstrumentConfig::marketDataServer() const
{
    Lock lock(m_settingsMutex);
    return m_marketDataServer;
}
void InstrumentConfig::setMarketDataServer(const QString& value)
{
    Lock lock(m_settingsMutex);
    m_marketDataServer = value;
}
QString InstrumentConfig::lastOrderQueryTime() const
{
    Lock lock(m_settingsMutex);
    return m_lastOrderQueryTime;
}
void InstrumentConfig::setLastOrderQueryTime(const QString& value)
{
    Lock lock(m_settingsMutex);
    m_lastOrderQueryTime = value;
}

// The numbers and flags from here on are separate atomics: each is read and written whole, with no
// promise that two of them belong together.
int InstrumentConfig::tdCallbackQt() const
{
    return m_tdCallbackQt.load();
}
void InstrumentConfig::setTdCallbackQt(int value)
{
    m_tdCallbackQt.store(value);
}
int InstrumentConfig::orderCountLimit() const
{
    return m_orderCountLimit.load();
}
void InstrumentConfig::setOrderCountLimit(int value)
{
    m_orderCountLimit.store(value);
}
int InstrumentConfig::cancelCountLimit() const
{
    return m_cancelCountLimit.load();
}
void InstrumentConfig::setCancelCountLimit(int value)
{
    m_cancelCountLimit.store(value);
}
bool InstrumentConfig::isWebsite() const
{
    return m_isWebsite.load();
}
void InstrumentConfig::setWebsite(bool value)
{
    m_isWebsite.store(value);
}
bool InstrumentConfig::isSimulation() const
{
    return m_isSimulation.load();
}
void InstrumentConfig::setSimulation(bool value)
{
    m_isSimulation.store(value);
}

PositionSummaryMap InstrumentConfig::positionSnapshot() const
{
    Lock lock(m_snapshotMutex);
    return m_positionSnapshot;
}

void InstrumentConfig::setPositionSnapshot(const PositionSummaryMap& snapshot)
{
    {
        // The lock ends before the signal, because a directly connected slot that calls
        // positionSnapshot() would otherwise wait for a mutex its own thread holds.
        Lock lock(m_snapshotMutex);
        m_positionSnapshot = snapshot;
    }
    emit positionSnapshotChanged();
}

void InstrumentConfig::resetForTesting()
{
    {
        Lock writer(m_writerMutex);
        // Publishes a wholly empty set, so unlike clearCatalogue it forgets exchanges and products
        // too.
        publishTables(std::make_shared<const CatalogueTables>());
    }
    clearRateCaches();
    resetSessionCounters();
    {
        Lock lock(m_settingsMutex);
        m_userId.clear();
        m_tradeServer.clear();
        m_marketDataServer.clear();
        m_lastOrderQueryTime.clear();
    }
    m_tdCallbackQt = 0;
    m_orderCountLimit = 0;
    m_cancelCountLimit = 0;
    m_isWebsite = false;
    m_isSimulation = false;
    {
        Lock lock(m_tickMutex);
        m_latestTicks.clear();
    }
    // Goes through the setter so that listeners are told about the emptied snapshot.
    setPositionSnapshot({});
}
