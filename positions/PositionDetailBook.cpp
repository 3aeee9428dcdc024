#include "positions/PositionDetailBook.h"

#include "base/PositionDetailKeys.h"
#include "catalogue/DisplayNames.h"
#include "catalogue/InstrumentConfig.h"
#include "positions/AmountFormat.h"

#include <algorithm>

namespace {

const QString& kTradeId = DetailKey::TradeID;
const QString& kVolume = DetailKey::Volume;
const QString& kContract = DetailKey::InstrumentID;
const QString& kDirection = DetailKey::Direction;
const QString& kOpenPrice = DetailKey::OpenPrice;
const QString& kFloatProfit = DetailKey::floatProfit;
const QString& kPositionProfit = DetailKey::positionProfit;
const QString& kSettlement = DetailKey::settlementPrice;

} // namespace

PositionDetailBook::PositionDetailBook(const InstrumentConfig* catalogue) : m_config(catalogue) {}

double PositionDetailBook::multiplierOf(const QString& contract) const
{
    if (!m_config)
        return 0.0;
    return m_config->contractMultiplier(contract).value_or(0);
}

void PositionDetailBook::index(const QString& tradeId, const QString& contract)
{
    const auto stored = m_positionDetails.constFind(tradeId);
    if (stored != m_positionDetails.constEnd()) {
        const QString before = stored.value().value(kContract);
        if (before == contract)
            return;
        unindex(tradeId);
    }
    m_tradeIdsByContract[contract].insert(tradeId);
}

void PositionDetailBook::unindex(const QString& tradeId)
{
    const auto stored = m_positionDetails.constFind(tradeId);
    if (stored == m_positionDetails.constEnd())
        return;
    const QString contract = stored.value().value(kContract);
    auto ids = m_tradeIdsByContract.find(contract);
    if (ids == m_tradeIdsByContract.end())
        return;
    ids->remove(tradeId);
    if (ids->isEmpty())
        m_tradeIdsByContract.erase(ids);
}

QStringList PositionDetailBook::tradeIdsOf(const QString& contract) const
{
    QStringList ids = m_tradeIdsByContract.value(contract).values();
    std::sort(ids.begin(), ids.end());
    return ids;
}

DetailUpdate PositionDetailBook::apply(const PositionRecord& record)
{
    DetailUpdate update;
    update.tradeId = record.value(kTradeId);
    update.contract = record.value(kContract);
    update.direction = directionText(record.value(kDirection));

    if (update.tradeId.isEmpty()) {
        update.diagnostic = QStringLiteral("持仓明细缺少成交编号，已忽略: %1").arg(update.contract);
        return update;
    }
    // Named by the answer, even when unusable: a complete answer removes only
    // what the broker no longer reports at all.
    m_answerTradeIds.insert(update.tradeId);
    update.volume = lotsOf(record.value(kVolume));
    if (update.volume < 0) {
        update.diagnostic =
            QStringLiteral("持仓明细手数为负，已忽略: %1 %2").arg(update.tradeId, record.value(kVolume));
        update.volume = 0;
        return update;
    }
    if (update.volume == 0) {
        unindex(update.tradeId);
        m_positionDetails.remove(update.tradeId);
        update.kind = DetailUpdate::Kind::Removed;
        return update;
    }

    update.openPrice = record.value(kOpenPrice).toDouble();
    update.costBasis = costBasisOf(record);
    update.closeProfitByTrade = record.value(DetailKey::closeProfitByTrade).toDouble();

    const double price = latestPrice(update.contract);
    const double multiplier = multiplierOf(update.contract);
    if (price > 0.0 && multiplier > 0.0) {
        update.floatProfit = floatProfitOf(update.direction, price, update.openPrice, multiplier, update.volume);
        update.positionProfit = floatProfitOf(update.direction, price, update.costBasis, multiplier, update.volume);
    } else {
        // Nothing to mark against yet: keep the broker's own position profit.
        update.floatProfit = 0.0;
        update.positionProfit = record.value(DetailKey::PositionProfit).toDouble();
        m_markedContracts.remove(update.contract);
    }

    PositionRecord stored = record;
    stored.insert(kVolume, QString::number(update.volume));
    stored.insert(kOpenPrice, recordNumberText(update.openPrice));
    stored.insert(kFloatProfit, recordNumberText(update.floatProfit));
    stored.insert(kPositionProfit, recordNumberText(update.positionProfit));
    stored.insert(kSettlement, recordNumberText(update.costBasis));
    stored.insert(DetailKey::closeProfitByDate,
                  recordNumberText(record.value(DetailKey::closeProfitByDate).toDouble()));
    stored.insert(DetailKey::closeProfitByTrade, recordNumberText(update.closeProfitByTrade));

    update.replaced = m_positionDetails.contains(update.tradeId);
    index(update.tradeId, update.contract);
    m_positionDetails.insert(update.tradeId, stored);
    update.stored = stored;
    update.kind = DetailUpdate::Kind::Stored;
    return update;
}

QList<PositionRecord> PositionDetailBook::applyPrices(const QMap<QString, double>& prices)
{
    QSet<QString> moved;
    for (auto it = prices.constBegin(); it != prices.constEnd(); ++it) {
        if (it.value() <= 0.0)
            continue;
        auto held = m_latestPrices.find(it.key());
        if (held != m_latestPrices.end() && held.value() == it.value() && m_markedContracts.contains(it.key()))
            continue;
        if (held == m_latestPrices.end())
            m_latestPrices.insert(it.key(), it.value());
        else
            held.value() = it.value();
        moved.insert(it.key());
    }
    QList<PositionRecord> changed;
    reprice(moved, &changed);
    return changed;
}

QList<PositionRecord> PositionDetailBook::repriceContracts(const QStringList& contracts)
{
    QList<PositionRecord> changed;
    reprice(QSet<QString>(contracts.begin(), contracts.end()), &changed);
    return changed;
}

void PositionDetailBook::reprice(const QSet<QString>& contracts, QList<PositionRecord>* changed)
{
    QStringList tradeIds;
    for (const QString& contract : contracts) {
        const double price = latestPrice(contract);
        // Without a multiplier nothing can be marked; the profits already held
        // (the broker's own position profit among them) stay rather than turning into 0.
        const double multiplier = multiplierOf(contract);
        if (price <= 0.0 || multiplier <= 0.0) {
            m_markedContracts.remove(contract);
            continue;
        }
        m_markedContracts.insert(contract);
        const auto ids = m_tradeIdsByContract.constFind(contract);
        if (ids != m_tradeIdsByContract.constEnd())
            tradeIds += ids->values();
    }
    std::sort(tradeIds.begin(), tradeIds.end());

    for (const QString& tradeId : qAsConst(tradeIds)) {
        auto it = m_positionDetails.find(tradeId);
        if (it == m_positionDetails.end())
            continue;
        PositionRecord& record = it.value();
        const qint64 volume = lotsOf(record.value(kVolume));
        if (volume < 1)
            continue;
        const QString contract = record.value(kContract);
        const double price = latestPrice(contract);
        const double multiplier = multiplierOf(contract);
        const QString direction = directionText(record.value(kDirection));
        const double floatProfit =
            floatProfitOf(direction, price, record.value(kOpenPrice).toDouble(), multiplier, volume);
        const double positionProfit =
            floatProfitOf(direction, price, record.value(kSettlement).toDouble(), multiplier, volume);
        record.insert(kFloatProfit, recordNumberText(floatProfit));
        record.insert(kPositionProfit, recordNumberText(positionProfit));
        changed->append(record);
    }
}

QList<RemovedDetail> PositionDetailBook::completeAnswer()
{
    QList<RemovedDetail> removed;
    for (auto it = m_positionDetails.begin(); it != m_positionDetails.end();) {
        if (m_answerTradeIds.contains(it.key())) {
            ++it;
            continue;
        }
        RemovedDetail gone;
        gone.tradeId = it.key();
        gone.contract = it.value().value(kContract);
        gone.direction = directionText(it.value().value(kDirection));
        unindex(gone.tradeId);
        it = m_positionDetails.erase(it);
        removed.append(gone);
    }
    m_answerTradeIds.clear();
    return removed;
}
