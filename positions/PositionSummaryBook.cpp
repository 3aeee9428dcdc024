/*
 * Keeps the figures of single trades by contract and direction, folds them into summaries, and
 * applies the one-side margin rule across a product's long and short keys. Storing, removing or
 * repricing a detail leaves its summary alone until recomputeSummary runs for that key.
 * applyLargeSideMargin belongs after the folds, because a fold puts the full margin back into the
 * summary. recomputeSummary adds a key to m_summaries, m_summedMargins and m_keysByProduct
 * together and removes it from them together, and the margin pass relies on that.
 */
#include "positions/PositionSummaryBook.h"

#include "base/ExchangeRules.h"
#include "base/PositionDetailKeys.h"
#include "base/TradeWords.h"
#include "catalogue/DisplayNames.h"
#include "catalogue/InstrumentConfig.h"

#include <algorithm>
#include <cmath>

namespace {

// The direction word that puts a key on the long side in applyLargeSideMargin; a key with another
// word counts as short.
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
    // The last underscore, so a contract with one in its own name stays whole. A key without an
    // underscore counts as a contract with an empty direction.
    const int split = key.lastIndexOf(QLatin1Char('_'));
    return split < 0 ? key : key.left(split);
}

QString PositionSummaryBook::directionOfKey(const QString& key)
{
    const int split = key.lastIndexOf(QLatin1Char('_'));
    return split < 0 ? QString() : key.mid(split + 1);
}

QString PositionSummaryBook::productOf(const QString& key)
{
    // The direction is cut off first, so the long and short keys of a contract land in the same
    // product.
    return productPrefixOf(contractOfKey(key));
}

QString PositionSummaryBook::storeDetail(const PositionRecord& record)
{
    // The keys read, in the record's own (sorted) order: one walk over the
    // record instead of a search per key; every price batch stores each of
    // its details again.
    enum Field {
        Direction,
        HedgeFlag,
        Contract,
        OpenPrice,
        PositionType,
        TradeId,
        Volume,
        FloatProfit,
        Margin,
        PositionProfit,
        Settlement,
        FieldCount
    };
    // Must line up with Field and stay in ascending string order, capitals before small letters.
    // The walk below never goes back, so a key out of order could be passed over and its value
    // left empty.
    static const QString* const keys[FieldCount] = {
        &DetailKey::Direction,    &DetailKey::HedgeFlag,      &DetailKey::InstrumentID,   &DetailKey::OpenPrice,
        &DetailKey::PositionType, &DetailKey::TradeID,        &DetailKey::Volume,         &DetailKey::floatProfit,
        &DetailKey::margin,       &DetailKey::positionProfit, &DetailKey::settlementPrice};
    QString values[FieldCount];
    int wanted = 0;
    // A merge of two ascending sequences. If the record has Direction and Contract but no
    // HedgeFlag, wanted goes from 0 to 1 at Direction, skips to 2 at Contract, and the hedge flag
    // stays empty.
    for (auto it = record.constBegin(); it != record.constEnd() && wanted < FieldCount; ++it) {
        while (wanted < FieldCount && *keys[wanted] < it.key())
            ++wanted;
        // Tested again because the skipping loop may have run past the last wanted key.
        if (wanted < FieldCount && *keys[wanted] == it.key())
            values[wanted++] = it.value();
    }

    const QString& contract = values[Contract];
    const QString& tradeId = values[TradeId];
    if (contract.isEmpty() || tradeId.isEmpty())
        return QString();
    const QString key = summaryKeyOf(contract, values[Direction]);
    DetailFigures figures;
    figures.lots = lotsOf(values[Volume]);
    figures.openPrice = values[OpenPrice].toDouble();
    figures.basis = values[Settlement].toDouble();
    figures.floatProfit = values[FloatProfit].toDouble();
    figures.positionProfit = values[PositionProfit].toDouble();
    figures.margin = values[Margin].toDouble();
    figures.old = isOldPosition(values[PositionType]);
    figures.hedgeFlag = values[HedgeFlag];
    // Replaces a detail with the same trade id under this key, so storing a trade again does not
    // count it twice.
    m_detailRecords[key].insert(tradeId, figures);
    return key;
}

bool PositionSummaryBook::removeDetail(const QString& contract, const QString& direction, const QString& tradeId)
{
    const auto details = m_detailRecords.find(summaryKeyOf(contract, direction));
    if (details == m_detailRecords.end() || details->remove(tradeId) == 0)
        return false;
    // An emptied map is dropped; recomputeSummary takes a missing key as having no details.
    if (details->isEmpty())
        m_detailRecords.erase(details);
    return true;
}

bool PositionSummaryBook::setDetailProfits(const QString& key, const QString& tradeId, double floatProfit,
                                           double positionProfit)
{
    // Looked up with find, since operator[] would create an empty entry for an unknown key.
    const auto details = m_detailRecords.find(key);
    if (details == m_detailRecords.end())
        return false;
    const auto detail = details->find(tradeId);
    if (detail == details->end())
        return false;
    detail->floatProfit = floatProfit;
    detail->positionProfit = positionProfit;
    return true;
}

// Starts from zero on each call, so a removed or changed detail needs no subtraction and rounding
// errors do not pile up from one price batch to the next.
void PositionSummaryBook::recomputeSummary(const QString& key)
{
    PositionSummary summary;
    // Lets the reference below bind to an empty map when the key has no details, without a copy or
    // a new entry.
    static const QMap<QString, DetailFigures> none;
    const auto stored = m_detailRecords.constFind(key);
    const QMap<QString, DetailFigures>& details = stored == m_detailRecords.constEnd() ? none : stored.value();
    for (const DetailFigures& detail : details) {
        const qint64 lots = detail.lots;
        // Only real lots are folded; they also keep the weights of the averages positive.
        if (lots <= 0)
            continue;
        const double openPrice = detail.openPrice;
        const double basis = detail.basis;
        if (summary.totalVolume <= 0) {
            summary.avgOpenPrice = openPrice;
            summary.avgPositionPrice = basis;
        } else {
            // Running average weighted by lots: 2 lots at 3500 followed by 3 lots at 3600 give (3
            // * 3600 + 2 * 3500) / 5 = 3560.
            const double v = static_cast<double>(lots);
            const double total = static_cast<double>(summary.totalVolume);
            summary.avgOpenPrice = (v * openPrice + total * summary.avgOpenPrice) / (v + total);
            summary.avgPositionPrice = (v * basis + total * summary.avgPositionPrice) / (v + total);
        }
        // Added after the averages, which need the volume from before this detail.
        summary.totalVolume += lots;
        summary.floatProfit += detail.floatProfit;
        summary.positionProfit += detail.positionProfit;
        summary.margin += detail.margin;
        if (detail.old)
            summary.oldVolume += lots;
        else
            summary.todayVolume += lots;
        // The last counted detail in TradeID order decides the flag of the whole summary.
        summary.hedgeFlag = detail.hedgeFlag;
    }

    const QString product = productOf(key);
    // Also reached when details are stored but none has lots above 0.
    if (summary.totalVolume == 0) {
        m_summaries.remove(key);
        m_summedMargins.remove(key);
        auto members = m_keysByProduct.find(product);
        if (members != m_keysByProduct.end()) {
            members->remove(key);
            if (members->isEmpty())
                m_keysByProduct.erase(members);
        }
        return;
    }
    m_summaries.insert(key, summary);
    // A second copy of the full margin, because applyLargeSideMargin may set the one in the
    // summary to 0 and later has to restore it.
    m_summedMargins.insert(key, summary.margin);
    m_keysByProduct[product].insert(key);
}

QStringList PositionSummaryBook::applyLargeSideMargin()
{
    QSet<QString> products;
    for (auto it = m_keysByProduct.constBegin(); it != m_keysByProduct.constEnd(); ++it)
        products.insert(it.key());
    return applyLargeSideMargin(products);
}

QStringList PositionSummaryBook::applyLargeSideMargin(const QSet<QString>& products)
{
    QStringList changed;
    for (const QString& product : products) {
        const auto members = m_keysByProduct.constFind(product);
        if (members == m_keysByProduct.constEnd())
            continue;
        // In key order, so the sums are the same whichever product came first.
        QStringList keys = members->values();
        std::sort(keys.begin(), keys.end());

        double longMargin = 0.0;
        double shortMargin = 0.0;
        QStringList longKeys;
        QStringList shortKeys;
        QString exchange;
        bool hasToday = false;
        for (const QString& key : qAsConst(keys)) {
            // operator[] adds nothing here, as a key listed under a product has a summary.
            const PositionSummary& summary = m_summaries[key];
            const double margin = m_summedMargins.value(key, summary.margin);
            if (directionOfKey(key) == kBuy) {
                longMargin += margin;
                longKeys.append(key);
            } else {
                shortMargin += margin;
                shortKeys.append(key);
            }
            // The first key that yields an exchange decides for the whole product.
            if (exchange.isEmpty() && m_config)
                exchange = m_config->exchangeOf(contractOfKey(key));
            if (summary.todayVolume > 0)
                hasToday = true;
        }

        bool reduce = false;
        // A product held on one side only keeps its full margin, whatever the exchange's rule.
        if (!longKeys.isEmpty() && !shortKeys.isEmpty()) {
            switch (ExchangeRules::of(exchange).oneSideMargin) {
            case ExchangeRules::OneSideMargin::Always:
                reduce = true;
                break;
            case ExchangeRules::OneSideMargin::WithoutTodayLots:
                // One lot opened today, in either direction and in whichever contract of the
                // product, keeps the margin on both sides.
                reduce = !hasToday;
                break;
            case ExchangeRules::OneSideMargin::Never:
                break;
            }
        }
        // Compared in whole cents: sums of the same money in another order must
        // still tie, and a tie keeps the long side's margin.
        const bool zeroShort = reduce && std::llround(longMargin * 100.0) >= std::llround(shortMargin * 100.0);
        // At most one side is zeroed. With reduce set, 12000 long against 9000 short zeroes the
        // short keys, and 9000 against 12000 the long ones. Without reduce both flags are false
        // and both sides get their folded margins back.
        const bool zeroLong = reduce && !zeroShort;
        const auto setMargins = [&](const QStringList& sideKeys, bool zero) {
            for (const QString& key : sideKeys) {
                PositionSummary& summary = m_summaries[key];
                const double margin = zero ? 0.0 : m_summedMargins.value(key, summary.margin);
                // An exact compare is enough, since the new value is 0.0 or a plain copy of the
                // folded margin, with no arithmetic in between.
                if (summary.margin != margin) {
                    summary.margin = margin;
                    changed.append(key);
                }
            }
        };
        setMargins(longKeys, zeroLong);
        setMargins(shortKeys, zeroShort);
    }
    return changed;
}

qint64 PositionSummaryBook::netPosition(const QString& contract) const
{
    // The suffixes must match the words directionText puts into the keys. A side without a summary
    // counts as 0 lots, so 5 long and 8 short give -3.
    const qint64 longLots = m_summaries.value(contract + QStringLiteral("_买")).totalVolume;
    const qint64 shortLots = m_summaries.value(contract + QStringLiteral("_卖")).totalVolume;
    return longLots - shortLots;
}

PositionTotals PositionSummaryBook::totals() const
{
    PositionTotals totals;
    for (const PositionSummary& summary : m_summaries) {
        totals.floatProfit += summary.floatProfit;
        totals.positionProfit += summary.positionProfit;
        // The margin as shown, so a side zeroed by the one-side rule adds nothing.
        totals.margin += summary.margin;
    }
    return totals;
}
