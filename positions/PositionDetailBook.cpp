/*
 * Keeps position details in step with the broker's records and marks their profits at the latest
 * prices. A record passes through apply, which stores, replaces or removes it and notes its
 * TradeID; completeAnswer then drops what the answer left unnamed, so it must follow the last
 * record. Prices enter through applyPrices, and reprice recomputes numbers in m_figures, leaving
 * the record texts to catch up when details() is read or the detail is received again. Records,
 * figures and the index by contract change together, the index first.
 */
#include "positions/PositionDetailBook.h"

#include "base/PositionDetailKeys.h"
#include "catalogue/DisplayNames.h"
#include "catalogue/InstrumentConfig.h"
#include "positions/AmountFormat.h"
#include "positions/PositionSummaryBook.h"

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

const QString& kBrokerProfit = DetailKey::PositionProfit;

// Whether two stored records of a detail show the same. The broker's own
// position profit (it follows the broker's last price) is shown only while
// the detail cannot be marked here.
bool sameAsShown(const PositionRecord& held, const PositionRecord& stored, bool marked)
{
    if (!marked)
        return held == stored;
    if (held.size() != stored.size())
        return false;
    // Both maps are sorted by key, so one step in each keeps them level, and the size check above
    // keeps b from running past its end.
    for (auto a = held.constBegin(), b = stored.constBegin(); a != held.constEnd(); ++a, ++b) {
        if (a.key() != b.key())
            return false;
        if (a.value() != b.value() && a.key() != kBrokerProfit)
            return false;
    }
    return true;
}

} // namespace

PositionDetailBook::PositionDetailBook(const InstrumentConfig* catalogue) : m_config(catalogue) {}

double PositionDetailBook::multiplierOf(const QString& contract) const
{
    // 0 stands for a missing catalogue as well as an unknown contract; callers take either to mean
    // that nothing can be marked.
    if (!m_config)
        return 0.0;
    return m_config->contractMultiplier(contract).value_or(0);
}

void PositionDetailBook::index(const QString& tradeId, const QString& contract)
{
    // The old contract is read from the stored record, so this must run before the new record
    // overwrites it. A detail moving from rb2510 to rb2601 leaves the first set and joins the
    // second; otherwise price batches for rb2510 would still look it up.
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
    // Empty sets go, so that a contract without details is simply absent and reprice can skip it.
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
    // Ignored, but its TradeID is already noted, so a detail held from before stays as it was,
    // even through completeAnswer.
    if (update.volume < 0) {
        update.diagnostic =
            QStringLiteral("持仓明细手数为负，已忽略: %1 %2").arg(update.tradeId, record.value(kVolume));
        update.volume = 0;
        return update;
    }
    if (update.volume == 0) {
        // The broker lists the day's closed details in every answer too.
        if (!m_positionDetails.contains(update.tradeId)) {
            update.kind = DetailUpdate::Kind::Unchanged;
            return update;
        }
        unindex(update.tradeId);
        m_positionDetails.remove(update.tradeId);
        m_figures.remove(update.tradeId);
        update.kind = DetailUpdate::Kind::Removed;
        return update;
    }
    update.openPrice = record.value(kOpenPrice).toDouble();
    update.costBasis = costBasisOf(record);
    update.closeProfitByTrade = record.value(DetailKey::closeProfitByTrade).toDouble();

    const double price = latestPrice(update.contract);
    const double multiplier = multiplierOf(update.contract);
    // Buying 2 lots at 3500 with cost basis 3510, price 3520 and multiplier 10 gives a float
    // profit of 400 and a position profit of 200.
    const bool marked = price > 0.0 && multiplier > 0.0;
    if (marked) {
        // The contract is not entered in m_markedContracts here: its other details may still wait
        // for a first marking, which reprice does for all of them.
        update.floatProfit = floatProfitOf(update.direction, price, update.openPrice, multiplier, update.volume);
        update.positionProfit = floatProfitOf(update.direction, price, update.costBasis, multiplier, update.volume);
    } else {
        // Nothing to mark against yet: keep the broker's own position profit.
        update.floatProfit = 0.0;
        update.positionProfit = record.value(DetailKey::PositionProfit).toDouble();
        // Lets the next batch try this contract again even at an unchanged price, which it would
        // otherwise skip.
        m_markedContracts.remove(update.contract);
    }

    const auto held = m_positionDetails.find(update.tradeId);
    if (held != m_positionDetails.end()) {
        // Compared below as it would read now.
        const auto before = m_figures.find(update.tradeId);
        // Price batches leave the stored texts behind; without this, a repeated record would
        // differ in its profit texts and pass for a change.
        if (before != m_figures.end())
            catchUp(held.value(), before.value());
    }

    PositionRecord stored = record;
    // Numbers are written back in one form, so a volume of "02" is stored as "2" and does not
    // count as a change.
    stored.insert(kVolume, QString::number(update.volume));
    stored.insert(kOpenPrice, recordNumberText(update.openPrice));
    stored.insert(kFloatProfit, recordNumberText(update.floatProfit));
    stored.insert(kPositionProfit, recordNumberText(update.positionProfit));
    stored.insert(kSettlement, recordNumberText(update.costBasis));
    stored.insert(DetailKey::closeProfitByDate,
                  recordNumberText(record.value(DetailKey::closeProfitByDate).toDouble()));
    stored.insert(DetailKey::closeProfitByTrade, recordNumberText(update.closeProfitByTrade));

    // As a price batch marks it: from the stored texts.
    Figures& figures = m_figures[update.tradeId];
    figures.contract = update.contract;
    figures.direction = update.direction;
    figures.volume = update.volume;
    figures.openPrice = stored.value(kOpenPrice).toDouble();
    figures.costBasis = stored.value(kSettlement).toDouble();
    figures.summaryKey = PositionSummaryBook::summaryKeyOf(update.contract, update.direction);
    figures.floatProfit = update.floatProfit;
    figures.positionProfit = update.positionProfit;
    figures.textsBehind = false;

    if (held != m_positionDetails.end() && sameAsShown(held.value(), stored, marked)) {
        // Every answer repeats every detail: one that changes nothing shown
        // keeps its row, its summary and the totals as they are.
        held.value() = stored;
        // An equal record has the same contract too, so the index needs no update.
        update.kind = DetailUpdate::Kind::Unchanged;
        return update;
    }
    update.replaced = held != m_positionDetails.end();
    index(update.tradeId, update.contract);
    m_positionDetails.insert(update.tradeId, stored);
    update.stored = stored;
    update.kind = DetailUpdate::Kind::Stored;
    return update;
}

QVector<MarkedDetail> PositionDetailBook::applyPrices(const QMap<QString, double>& prices)
{
    QSet<QString> moved;
    for (auto it = prices.constBegin(); it != prices.constEnd(); ++it) {
        // A zero or negative price leaves the last positive one in force.
        if (it.value() <= 0.0)
            continue;
        auto held = m_latestPrices.find(it.key());
        // An equal price is not enough to skip: if it came before the multiplier was known, the
        // contract is not in m_markedContracts and must be tried again.
        if (held != m_latestPrices.end() && held.value() == it.value() && m_markedContracts.contains(it.key()))
            continue;
        if (held == m_latestPrices.end())
            m_latestPrices.insert(it.key(), it.value());
        else
            held.value() = it.value();
        moved.insert(it.key());
    }
    QVector<MarkedDetail> changed;
    reprice(moved, &changed);
    return changed;
}

QVector<MarkedDetail> PositionDetailBook::repriceContracts(const QStringList& contracts)
{
    QVector<MarkedDetail> changed;
    reprice(QSet<QString>(contracts.begin(), contracts.end()), &changed);
    return changed;
}

void PositionDetailBook::reprice(const QSet<QString>& contracts, QVector<MarkedDetail>* changed)
{
    // Price and multiplier of each contract that can be marked.
    QHash<QString, std::pair<double, double>> marking;
    int details = 0;
    for (const QString& contract : contracts) {
        const double price = latestPrice(contract);
        // Without a multiplier nothing can be marked; the profits already held
        // (the broker's own position profit among them) stay rather than turning into 0.
        const double multiplier = multiplierOf(contract);
        if (price <= 0.0 || multiplier <= 0.0) {
            m_markedContracts.remove(contract);
            continue;
        }
        // Set even when the contract has no details yet: apply marks a later one at the held price
        // itself.
        m_markedContracts.insert(contract);
        const auto ids = m_tradeIdsByContract.constFind(contract);
        if (ids == m_tradeIdsByContract.constEnd())
            continue;
        marking.insert(contract, {price, multiplier});
        details += ids->size();
    }
    if (marking.isEmpty())
        return;

    changed->reserve(details);
    const auto mark = [&](const QString& tradeId) {
        const auto figures = m_figures.find(tradeId);
        if (figures == m_figures.end() || figures->volume < 1)
            return;
        const auto at = marking.constFind(figures->contract);
        // The walk over the whole book also meets details of other contracts, which drop out here.
        if (at == marking.constEnd())
            return;
        const double price = at->first;
        const double multiplier = at->second;
        const double floatProfit =
            floatProfitOf(figures->direction, price, figures->openPrice, multiplier, figures->volume);
        const double positionProfit =
            floatProfitOf(figures->direction, price, figures->costBasis, multiplier, figures->volume);
        // The same profits show the same: nothing to tell.
        if (floatProfit == figures->floatProfit && positionProfit == figures->positionProfit)
            return;
        figures->floatProfit = floatProfit;
        figures->positionProfit = positionProfit;
        // Only numbers change here; details() sees the book-wide flag and writes the texts once,
        // however many batches came before.
        figures->textsBehind = true;
        m_textsBehind = true;
        changed->append(MarkedDetail{tradeId, figures->summaryKey, floatProfit, positionProfit});
    };
    // A batch of the whole market marks most details: walked in TradeID order
    // as they are held rather than sorted.
    if (details * 4 >= m_positionDetails.size()) {
        for (auto it = m_positionDetails.constBegin(); it != m_positionDetails.constEnd(); ++it)
            mark(it.key());
        return;
    }
    QStringList tradeIds;
    tradeIds.reserve(details);
    for (auto it = marking.constBegin(); it != marking.constEnd(); ++it)
        tradeIds += m_tradeIdsByContract.value(it.key()).values();
    // The sets are unordered, so sorting gives the order the walk above gets from the map.
    std::sort(tradeIds.begin(), tradeIds.end());
    for (const QString& tradeId : qAsConst(tradeIds))
        mark(tradeId);
}

void PositionDetailBook::catchUp(PositionRecord& record, Figures& figures)
{
    if (!figures.textsBehind)
        return;
    record.insert(kFloatProfit, recordNumberText(figures.floatProfit));
    record.insert(kPositionProfit, recordNumberText(figures.positionProfit));
    figures.textsBehind = false;
}

const QMap<QString, PositionRecord>& PositionDetailBook::details() const
{
    // Reading brings the texts up to date despite the const. A reference kept across a later price
    // batch shows old profit texts until details() is called again.
    if (m_textsBehind) {
        for (auto it = m_positionDetails.begin(); it != m_positionDetails.end(); ++it) {
            const auto figures = m_figures.find(it.key());
            if (figures != m_figures.end())
                catchUp(it.value(), figures.value());
        }
        m_textsBehind = false;
    }
    return m_positionDetails;
}

QList<RemovedDetail> PositionDetailBook::completeAnswer()
{
    QList<RemovedDetail> removed;
    // An answer that named no TradeID removes every detail, so this must not be called while an
    // answer is still arriving.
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
        m_figures.remove(gone.tradeId);
        it = m_positionDetails.erase(it);
        removed.append(gone);
    }
    // Names of this answer would otherwise shield details missing from the next one.
    m_answerTradeIds.clear();
    // The next answer names about as many: no growing table on the way.
    m_answerTradeIds.reserve(m_positionDetails.size());
    return removed;
}
