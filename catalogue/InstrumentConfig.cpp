#include "catalogue/InstrumentConfig.h"

#include "widgets/Clock.h"

#include <QMutexLocker>

InstrumentConfig* InstrumentConfig::instance()
{
    // Constructed on first use, thread-safe by the language's static rules,
    // and never destroyed before the process ends.
    static InstrumentConfig* config = new InstrumentConfig;
    return config;
}

InstrumentConfig::InstrumentConfig() : m_tables(std::make_shared<const CatalogueTables>()) {}

std::shared_ptr<const CatalogueTables> InstrumentConfig::tables() const
{
    QMutexLocker lock(&m_tablesMutex);
    return m_tables;
}

bool InstrumentConfig::loadFromCsv(const QString& path)
{
    Q_UNUSED(path);
    return false; // built by the catalogue work
}

void InstrumentConfig::clearCatalogue()
{
    auto empty = std::make_shared<CatalogueTables>();
    {
        QMutexLocker lock(&m_tablesMutex);
        empty->m_contractExchanges = m_tables->m_contractExchanges;
        empty->m_contractProducts = m_tables->m_contractProducts;
        m_tables = std::move(empty);
    }
    QMutexLocker lock(&m_ratesMutex);
    m_marginRates.clear();
    m_commissionRates.clear();
}

QString InstrumentConfig::exchangeOf(const QString& contract) const { return tables()->m_contractExchanges.value(contract); }
QString InstrumentConfig::categoryOf(const QString& contract) const { return tables()->m_contractCategories.value(contract); }
QString InstrumentConfig::productOf(const QString& contract) const { return tables()->m_contractProducts.value(contract); }
QString InstrumentConfig::displayName(const QString& contract) const { return tables()->m_contractNames.value(contract, contract); }
QStringList InstrumentConfig::categories() const { return tables()->m_categoryProducts.keys(); }
QStringList InstrumentConfig::contractsOf(const QString& category) const { return tables()->m_categoryContracts.value(category); }
QString InstrumentConfig::productOfCategory(const QString& category) const { return tables()->m_categoryProducts.value(category); }

int InstrumentConfig::priceDecimals(const QString& contract) const
{
    const double tick = tables()->m_contractTicks.value(contract, 0.01);
    if (tick >= 1.0)
        return 0;
    QString text = QString::number(tick, 'f', 15);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    const int point = text.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : text.size() - point - 1;
}

QString InstrumentConfig::exchangeDisplayName(const QString& contract) const
{
    return exchangeOf(contract); // display names arrive with the catalogue work
}

bool InstrumentConfig::isTradingTime() const { return true; } // rules arrive with the catalogue work

std::optional<int> InstrumentConfig::contractMultiplier(const QString& contract) const
{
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

MarketRecord InstrumentConfig::latestTick(const QString& contract) const
{
    QMutexLocker lock(&m_tickMutex);
    return m_latestTicks.value(contract);
}

void InstrumentConfig::storeTick(const MarketRecord& record)
{
    const QString contract = record.value(QStringLiteral("contract"));
    if (contract.isEmpty())
        return;
    QMutexLocker lock(&m_tickMutex);
    m_latestTicks.insert(contract, record);
}

bool InstrumentConfig::addMarginRate(const QString& contract, const MarginRate& rate)
{
    QMutexLocker lock(&m_ratesMutex);
    if (m_marginRates.contains(contract))
        return false;
    m_marginRates.insert(contract, rate);
    return true;
}

void InstrumentConfig::setCommissionRate(const QString& contract, const CommissionRate& rate)
{
    QMutexLocker lock(&m_ratesMutex);
    m_commissionRates.insert(contract, rate);
}

std::optional<MarginRate> InstrumentConfig::marginRate(const QString& contract) const
{
    QMutexLocker lock(&m_ratesMutex);
    const auto it = m_marginRates.constFind(contract);
    if (it == m_marginRates.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<CommissionRate> InstrumentConfig::commissionRate(const QString& contract) const
{
    QMutexLocker lock(&m_ratesMutex);
    const auto it = m_commissionRates.constFind(contract);
    if (it == m_commissionRates.constEnd())
        return std::nullopt;
    return *it;
}

void InstrumentConfig::countOrderCallback(const QString& orderSysId, const QString& status)
{
    QMutexLocker lock(&m_countersMutex);
    const bool cancelled = status == QLatin1String("5");
    if (!cancelled && !m_countedOrders.contains(orderSysId)) {
        ++m_orderCount;
        m_countedOrders.insert(orderSysId);
    }
    if (cancelled)
        ++m_cancelCount;
}

int InstrumentConfig::orderCount() const { QMutexLocker lock(&m_countersMutex); return m_orderCount; }
int InstrumentConfig::cancelCount() const { QMutexLocker lock(&m_countersMutex); return m_cancelCount; }
bool InstrumentConfig::isOrderCounted(const QString& orderSysId) const
{
    QMutexLocker lock(&m_countersMutex);
    return m_countedOrders.contains(orderSysId);
}

void InstrumentConfig::resetSessionCounters()
{
    QMutexLocker lock(&m_countersMutex);
    m_orderCount = 0;
    m_cancelCount = 0;
    m_countedOrders.clear();
}

QString InstrumentConfig::userId() const { QMutexLocker lock(&m_settingsMutex); return m_userId; }
void InstrumentConfig::setUserId(const QString& value) { QMutexLocker lock(&m_settingsMutex); m_userId = value; }
QString InstrumentConfig::tradeServer() const { QMutexLocker lock(&m_settingsMutex); return m_tradeServer; }
void InstrumentConfig::setTradeServer(const QString& value) { QMutexLocker lock(&m_settingsMutex); m_tradeServer = value; }
QString InstrumentConfig::marketDataServer() const { QMutexLocker lock(&m_settingsMutex); return m_marketDataServer; }
void InstrumentConfig::setMarketDataServer(const QString& value) { QMutexLocker lock(&m_settingsMutex); m_marketDataServer = value; }
QString InstrumentConfig::lastOrderQueryTime() const { QMutexLocker lock(&m_settingsMutex); return m_lastOrderQueryTime; }
void InstrumentConfig::setLastOrderQueryTime(const QString& value) { QMutexLocker lock(&m_settingsMutex); m_lastOrderQueryTime = value; }

int InstrumentConfig::tdCallbackQt() const { return m_tdCallbackQt.load(); }
void InstrumentConfig::setTdCallbackQt(int value) { m_tdCallbackQt.store(value); }
int InstrumentConfig::orderCountLimit() const { return m_orderCountLimit.load(); }
void InstrumentConfig::setOrderCountLimit(int value) { m_orderCountLimit.store(value); }
int InstrumentConfig::cancelCountLimit() const { return m_cancelCountLimit.load(); }
void InstrumentConfig::setCancelCountLimit(int value) { m_cancelCountLimit.store(value); }
bool InstrumentConfig::isWebsite() const { return m_isWebsite.load(); }
void InstrumentConfig::setWebsite(bool value) { m_isWebsite.store(value); }
bool InstrumentConfig::isSimulation() const { return m_isSimulation.load(); }
void InstrumentConfig::setSimulation(bool value) { m_isSimulation.store(value); }

PositionSummaryMap InstrumentConfig::positionSnapshot() const
{
    QMutexLocker lock(&m_snapshotMutex);
    return m_positionSnapshot;
}

void InstrumentConfig::setPositionSnapshot(const PositionSummaryMap& snapshot)
{
    QMutexLocker lock(&m_snapshotMutex);
    m_positionSnapshot = snapshot;
}

void InstrumentConfig::resetForTesting()
{
    {
        QMutexLocker lock(&m_tablesMutex);
        m_tables = std::make_shared<const CatalogueTables>();
    }
    {
        QMutexLocker lock(&m_ratesMutex);
        m_marginRates.clear();
        m_commissionRates.clear();
    }
    resetSessionCounters();
    {
        QMutexLocker lock(&m_settingsMutex);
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
        QMutexLocker lock(&m_tickMutex);
        m_latestTicks.clear();
    }
    setPositionSnapshot({});
}
