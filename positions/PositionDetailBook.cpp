#include "positions/PositionDetailBook.h"

#include "catalogue/DisplayNames.h"
#include "catalogue/InstrumentConfig.h"
#include "positions/AmountFormat.h"

namespace {

const QString kTradeId = QStringLiteral("TradeID");
const QString kVolume = QStringLiteral("Volume");
const QString kContract = QStringLiteral("InstrumentID");
const QString kDirection = QStringLiteral("Direction");
const QString kOpenPrice = QStringLiteral("OpenPrice");
const QString kFloatProfit = QStringLiteral("floatProfit");
const QString kPositionProfit = QStringLiteral("positionProfit");
const QString kSettlement = QStringLiteral("settlementPrice");

} // namespace

PositionDetailBook::PositionDetailBook(const InstrumentConfig* catalogue) : m_config(catalogue) {}

double PositionDetailBook::multiplierOf(const QString& contract) const
{
    if (!m_config)
        return 0.0;
    return m_config->contractMultiplier(contract).value_or(0);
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
    update.volume = record.value(kVolume).toInt();
    if (update.volume < 0) {
        update.diagnostic =
            QStringLiteral("持仓明细手数为负，已忽略: %1 %2").arg(update.tradeId, record.value(kVolume));
        update.volume = 0;
        return update;
    }
    if (update.volume == 0) {
        m_positionDetails.remove(update.tradeId);
        update.kind = DetailUpdate::Kind::Removed;
        return update;
    }

    update.openPrice = record.value(kOpenPrice).toDouble();
    update.costBasis = costBasisOf(record);
    update.closeProfitByTrade = record.value(QStringLiteral("closeProfitByTrade")).toDouble();

    const double price = latestPrice(update.contract);
    const double multiplier = multiplierOf(update.contract);
    if (price > 0.0 && multiplier > 0.0) {
        update.floatProfit = floatProfitOf(update.direction, price, update.openPrice, multiplier, update.volume);
        update.positionProfit = floatProfitOf(update.direction, price, update.costBasis, multiplier, update.volume);
    } else {
        // Nothing to mark against yet: keep the broker's own position profit.
        update.floatProfit = 0.0;
        update.positionProfit = record.value(QStringLiteral("PositionProfit")).toDouble();
    }

    PositionRecord stored = record;
    stored.insert(kVolume, QString::number(update.volume));
    stored.insert(kOpenPrice, recordNumberText(update.openPrice));
    stored.insert(kFloatProfit, recordNumberText(update.floatProfit));
    stored.insert(kPositionProfit, recordNumberText(update.positionProfit));
    stored.insert(kSettlement, recordNumberText(update.costBasis));
    stored.insert(QStringLiteral("closeProfitByDate"),
                  recordNumberText(record.value(QStringLiteral("closeProfitByDate")).toDouble()));
    stored.insert(QStringLiteral("closeProfitByTrade"), recordNumberText(update.closeProfitByTrade));

    update.replaced = m_positionDetails.contains(update.tradeId);
    m_positionDetails.insert(update.tradeId, stored);
    update.stored = stored;
    update.kind = DetailUpdate::Kind::Stored;
    return update;
}

QList<PositionRecord> PositionDetailBook::applyPrices(const QMap<QString, double>& prices)
{
    for (auto it = prices.constBegin(); it != prices.constEnd(); ++it) {
        if (it.value() > 0.0)
            m_latestPrices.insert(it.key(), it.value());
    }

    QList<PositionRecord> changed;
    for (auto it = m_positionDetails.begin(); it != m_positionDetails.end(); ++it) {
        PositionRecord& record = it.value();
        const QString contract = record.value(kContract);
        const auto priceIt = prices.constFind(contract);
        if (priceIt == prices.constEnd() || priceIt.value() <= 0.0)
            continue;
        const int volume = record.value(kVolume).toInt();
        if (volume < 1)
            continue;
        // Without a multiplier nothing can be marked; the profits already held
        // (the broker's own position profit among them) stay rather than turning into 0.
        const double multiplier = multiplierOf(contract);
        if (multiplier <= 0.0)
            continue;
        const QString direction = directionText(record.value(kDirection));
        const double price = priceIt.value();
        const double floatProfit =
            floatProfitOf(direction, price, record.value(kOpenPrice).toDouble(), multiplier, volume);
        const double positionProfit =
            floatProfitOf(direction, price, record.value(kSettlement).toDouble(), multiplier, volume);
        record.insert(kFloatProfit, recordNumberText(floatProfit));
        record.insert(kPositionProfit, recordNumberText(positionProfit));
        changed.append(record);
    }
    return changed;
}
