#include "positions/PositionSummaryBook.h"

#include "base/TradeWords.h"
#include "catalogue/DisplayNames.h"
#include "catalogue/InstrumentConfig.h"

namespace {

const QString kBuy = TradeWords::buy();

} // namespace

PositionSummaryBook::PositionSummaryBook(const InstrumentConfig* catalogue) : m_config(catalogue) {}

QString PositionSummaryBook::summaryKeyOf(const QString& contract, const QString& direction)
{
    // The same direction words as the detail book's removals, so every stored
    // detail can be found again when it goes.
    return contract + QLatin1Char('_') + directionText(direction);
}

QString PositionSummaryBook::contractOfKey(const QString& key)
{
    const int split = key.lastIndexOf(QLatin1Char('_'));
    return split < 0 ? key : key.left(split);
}

QString PositionSummaryBook::directionOfKey(const QString& key)
{
    const int split = key.lastIndexOf(QLatin1Char('_'));
    return split < 0 ? QString() : key.mid(split + 1);
}

QString PositionSummaryBook::storeDetail(const PositionRecord& record)
{
    const QString contract = record.value(QStringLiteral("InstrumentID"));
    const QString tradeId = record.value(QStringLiteral("TradeID"));
    if (contract.isEmpty() || tradeId.isEmpty())
        return QString();
    const QString key = summaryKeyOf(contract, record.value(QStringLiteral("Direction")));
    m_detailRecords.insert(key + QLatin1Char('_') + tradeId, record);
    return key;
}

bool PositionSummaryBook::removeDetail(const QString& contract, const QString& direction, const QString& tradeId)
{
    return m_detailRecords.remove(summaryKeyOf(contract, direction) + QLatin1Char('_') + tradeId) > 0;
}

void PositionSummaryBook::recomputeSummary(const QString& key)
{
    PositionSummary summary;
    const QString prefix = key + QLatin1Char('_');
    for (auto it = m_detailRecords.lowerBound(prefix); it != m_detailRecords.constEnd() && it.key().startsWith(prefix);
         ++it) {
        const PositionRecord& record = it.value();
        const int lots = record.value(QStringLiteral("Volume")).toInt();
        // Only real lots are folded; they also keep the weights of the averages positive.
        if (lots <= 0)
            continue;
        const double openPrice = record.value(QStringLiteral("OpenPrice")).toDouble();
        const double basis = record.value(QStringLiteral("settlementPrice")).toDouble();
        if (summary.totalVolume <= 0) {
            summary.avgOpenPrice = openPrice;
            summary.avgPositionPrice = basis;
        } else {
            const double weight = lots + summary.totalVolume;
            summary.avgOpenPrice = (lots * openPrice + summary.totalVolume * summary.avgOpenPrice) / weight;
            summary.avgPositionPrice = (lots * basis + summary.totalVolume * summary.avgPositionPrice) / weight;
        }
        summary.totalVolume += lots;
        summary.floatProfit += record.value(QStringLiteral("floatProfit")).toDouble();
        summary.positionProfit += record.value(QStringLiteral("positionProfit")).toDouble();
        summary.margin += record.value(QStringLiteral("margin")).toDouble();
        if (isOldPosition(record.value(QStringLiteral("PositionType"))))
            summary.oldVolume += lots;
        else
            summary.todayVolume += lots;
        summary.hedgeFlag = record.value(QStringLiteral("HedgeFlag"));
    }

    if (summary.totalVolume == 0) {
        m_summaries.remove(key);
        m_summedMargins.remove(key);
        return;
    }
    m_summaries.insert(key, summary);
    m_summedMargins.insert(key, summary.margin);
}

QStringList PositionSummaryBook::applyLargeSideMargin()
{
    struct Group {
        double longMargin = 0.0;
        double shortMargin = 0.0;
        QStringList longKeys;
        QStringList shortKeys;
        QString exchange;
        bool hasToday = false;
    };
    QMap<QString, Group> groups;
    for (auto it = m_summaries.constBegin(); it != m_summaries.constEnd(); ++it) {
        const QString contract = contractOfKey(it.key());
        Group& group = groups[productPrefixOf(contract)];
        const double margin = m_summedMargins.value(it.key(), it.value().margin);
        if (directionOfKey(it.key()) == kBuy) {
            group.longMargin += margin;
            group.longKeys.append(it.key());
        } else {
            group.shortMargin += margin;
            group.shortKeys.append(it.key());
        }
        if (group.exchange.isEmpty() && m_config)
            group.exchange = m_config->exchangeOf(contract);
        if (it.value().todayVolume > 0)
            group.hasToday = true;
    }

    QStringList changed;
    for (const Group& group : qAsConst(groups)) {
        bool reduce = false;
        if (!group.longKeys.isEmpty() && !group.shortKeys.isEmpty()) {
            if (group.exchange == QLatin1String("SHFE") || group.exchange == QLatin1String("CFFEX"))
                reduce = true;
            else if (group.exchange == QLatin1String("DCE") || group.exchange == QLatin1String("CZCE"))
                reduce = !group.hasToday;
        }
        const bool zeroShort = reduce && group.longMargin >= group.shortMargin;
        const bool zeroLong = reduce && !zeroShort;
        const auto setMargins = [&](const QStringList& keys, bool zero) {
            for (const QString& key : keys) {
                PositionSummary& summary = m_summaries[key];
                const double margin = zero ? 0.0 : m_summedMargins.value(key, summary.margin);
                if (summary.margin != margin) {
                    summary.margin = margin;
                    changed.append(key);
                }
            }
        };
        setMargins(group.longKeys, zeroLong);
        setMargins(group.shortKeys, zeroShort);
    }
    return changed;
}

int PositionSummaryBook::netPosition(const QString& contract) const
{
    const int longLots = m_summaries.value(contract + QStringLiteral("_买")).totalVolume;
    const int shortLots = m_summaries.value(contract + QStringLiteral("_卖")).totalVolume;
    return longLots - shortLots;
}

PositionTotals PositionSummaryBook::totals() const
{
    PositionTotals totals;
    for (const PositionSummary& summary : m_summaries) {
        totals.floatProfit += summary.floatProfit;
        totals.positionProfit += summary.positionProfit;
        totals.margin += summary.margin;
    }
    return totals;
}
