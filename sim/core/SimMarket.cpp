/*
 * Simulates a market in which each contract has its own random walk of the last price and a
 * five-level book rebuilt around it. The public calls that name an instrument go through walk(),
 * which creates the state on first use and gives nullptr for an unknown contract. step() and
 * setPrice() move the price; crossingLevels() then shows what an order can hit, consume() takes
 * that volume away and recordTrade() counts it. Limits derive from the pre-settlement price and
 * must be up to date before a price is clamped or a book is filled. Saved state holds prices and
 * totals, while limits and book are rebuilt.
 */
#include "sim/core/SimMarket.h"

#include "sim/core/ProductTable.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace {
// Slack for comparing prices computed as multiples of a tick, where 3 * 0.1 is slightly more than
// 0.3. applyLimits() uses it on a count of ticks instead of a price.
constexpr double kPriceEpsilon = 1e-7;

// The result seeds the contract's generator, so changing this function changes the generated
// prices for a given seed.
quint64 codeHash(const QString& code)
{
    // FNV-1a: stable across processes, unlike Qt's seeded hashing.
    quint64 hash = 1469598103934665603ULL;
    const QByteArray bytes = code.toUtf8();
    for (char c : bytes) {
        // char may be signed; without the cast a byte of 0x80 or more would be sign-extended and
        // flip the upper bits as well.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

double onTick(double price, double tick)
{
    return std::round(price / tick) * tick;
}

double clampToLimits(double price, const SimQuote& quote)
{
    return std::min(std::max(price, quote.lowerLimit), quote.upperLimit);
}
} // namespace

// At least 1, because fillBook() draws volumes from 1 to this number and the distribution needs a
// range that is not reversed. The contract list is kept by pointer and must stay valid while walks
// are looked up.
SimMarket::SimMarket(const ContractList* contracts, quint64 seed, int maxLevelVolume)
    : m_contracts(contracts), m_seed(seed), m_maxLevelVolume(std::max(1, maxLevelVolume))
{
}

// Returns the stored entry itself, so changes made through the pointer last. An unknown contract
// stores nothing and is looked up again next time.
SimMarket::Walk* SimMarket::walk(const QString& instrument)
{
    auto found = m_walks.find(instrument);
    if (found != m_walks.end())
        return &found.value();
    const SimContract* contract = m_contracts->find(instrument);
    if (!contract)
        return nullptr;
    const SimProductTerms terms = ProductTable::terms(*contract);
    Walk fresh;
    // Mixing the seed with the code gives each contract its own sequence, independent of the order
    // in which contracts are first asked for. Adding, removing or reordering draws below changes
    // the prices that follow.
    fresh.rng.seed(m_seed ^ codeHash(instrument));
    fresh.tick = contract->tick;
    fresh.multiplier = contract->multiplier;
    fresh.limitRatio = terms.limitRatio;
    SimQuote& q = fresh.quote;
    q.instrument = instrument;
    q.exchange = contract->exchange;
    // Contracts of one product start a little apart, as delivery months do.
    std::uniform_real_distribution<double> spread(-0.02, 0.02);
    // A reference of 3500 starts between 3430 and 3570. The floor of 20 ticks keeps the price
    // positive even after the close offset of up to 5 ticks below.
    const double base = std::max(terms.referencePrice * (1.0 + spread(fresh.rng)), contract->tick * 20);
    q.preSettlement = onTick(base, contract->tick);
    std::uniform_int_distribution<int> closeOffset(-5, 5);
    q.preClose = onTick(q.preSettlement + closeOffset(fresh.rng) * contract->tick, contract->tick);
    std::uniform_int_distribution<int> interest(5000, 250000);
    q.preOpenInterest = interest(fresh.rng);
    q.openInterest = q.preOpenInterest;
    applyLimits(fresh);
    // The close may lie outside narrow limits: with pre-settlement 20, tick 1 and ratio 0.1 the
    // limits are 18 and 22, so a close of 15 gives a last price of 18.
    q.last = clampToLimits(q.preClose, q);
    q.open = q.high = q.low = q.last;
    fillBook(fresh, 0);
    // The map gets a copy, including the generator as advanced so far; q still refers to the
    // local, hence the return through the iterator.
    auto inserted = m_walks.insert(instrument, fresh);
    return &inserted.value();
}

// Points at the live quote, so later steps and consumed volume show through it.
const SimQuote* SimMarket::quote(const QString& instrument)
{
    Walk* w = walk(instrument);
    return w ? &w->quote : nullptr;
}

// Rounds inwards so neither limit exceeds the ratio: 3501 at 0.1 and tick 1 gives 3851.1 and
// 3150.9, hence 3851 and 3151. The epsilon keeps a quotient just short of a whole number from
// losing a full tick.
void SimMarket::applyLimits(Walk& w)
{
    SimQuote& q = w.quote;
    q.upperLimit = std::floor(q.preSettlement * (1.0 + w.limitRatio) / w.tick + kPriceEpsilon) * w.tick;
    q.lowerLimit = std::ceil(q.preSettlement * (1.0 - w.limitRatio) / w.tick - kPriceEpsilon) * w.tick;
    // Keeps prices above zero, since crossingLevels() takes a price of zero as an empty level.
    if (q.lowerLimit < w.tick)
        q.lowerLimit = w.tick;
}

// Bids start at the last price and asks one tick above: last 100, tick 1 gives bids 100 to 96 and
// asks 101 to 105. A positive fixedVolume is used on all levels and draws nothing from the
// generator.
void SimMarket::fillBook(Walk& w, int fixedVolume)
{
    SimQuote& q = w.quote;
    std::uniform_int_distribution<int> volume(1, m_maxLevelVolume);
    for (int k = 0; k < 5; ++k) {
        const double bid = onTick(q.last - k * w.tick, w.tick);
        const double ask = onTick(q.last + (k + 1) * w.tick, w.tick);
        const int bidVolume = fixedVolume > 0 ? fixedVolume : volume(w.rng);
        const int askVolume = fixedVolume > 0 ? fixedVolume : volume(w.rng);
        const bool bidInside = bid >= q.lowerLimit - kPriceEpsilon;
        const bool askInside = ask <= q.upperLimit + kPriceEpsilon;
        // Levels beyond a limit are emptied. With the last price at the upper limit no ask
        // remains, so a buy finds nothing to hit.
        q.bids[k] = bidInside ? SimBookLevel{bid, bidVolume} : SimBookLevel{};
        q.asks[k] = askInside ? SimBookLevel{ask, askVolume} : SimBookLevel{};
    }
}

void SimMarket::stamp(Walk& w, const QDateTime& now)
{
    w.quote.updateTime = now.time().toString(QStringLiteral("hh:mm:ss"));
    w.quote.updateMillisec = now.time().msec();
}

bool SimMarket::step(const QString& instrument, const QDateTime& now)
{
    Walk* w = walk(instrument);
    if (!w)
        return false;
    SimQuote& q = w->quote;
    // Pull back towards the pre-settlement price so a long run stays away
    // from the limits.
    const double range = std::max(q.preSettlement * w->limitRatio, w->tick);
    // With pre-settlement 3500 and ratio 0.1 the range is 350; at 3640 the bias is -0.1, so up has
    // a chance of 0.25, down 0.45 and no move 0.3. The cap of 0.2 leaves both directions possible.
    const double bias = std::max(-0.2, std::min(0.2, -0.25 * (q.last - q.preSettlement) / range));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double draw = unit(w->rng);
    int ticks = 0;
    if (draw < 0.35 + bias)
        ticks = 1;
    else if (draw > 0.65 + bias)
        ticks = -1;
    // One move in ten is doubled. The second draw happens only after a move, as && stops early.
    if (ticks != 0 && unit(w->rng) < 0.1)
        ticks *= 2;
    q.last = clampToLimits(onTick(q.last + ticks * w->tick, w->tick), q);
    std::uniform_int_distribution<int> traded(0, ticks != 0 ? 40 : 15);
    const int volume = traded(w->rng);
    q.volume += volume;
    q.turnover += volume * q.last * w->multiplier;
    if (volume > 0) {
        // Open interest changes by at most half the traded volume: 7 lots give -3 to 3.
        std::uniform_int_distribution<int> interest(-volume / 2, volume / 2);
        q.openInterest = std::max(0.0, q.openInterest + interest(w->rng));
    }
    q.high = std::max(q.high, q.last);
    // A low of zero counts as not set; min() would otherwise keep it at zero.
    q.low = q.low > 0 ? std::min(q.low, q.last) : q.last;
    // The whole book is redrawn, so volume taken by consume() is back after each step.
    fillBook(*w, 0);
    stamp(*w, now);
    return true;
}

// The price is rounded and clamped, so the result can differ from the one asked for. Writing the
// test as !(last > 0) also refuses NaN.
bool SimMarket::setPrice(const QString& instrument, double last, int levelVolume, const QDateTime& now)
{
    Walk* w = walk(instrument);
    if (!w || !(last > 0))
        return false;
    SimQuote& q = w->quote;
    q.last = clampToLimits(onTick(last, w->tick), q);
    q.high = std::max(q.high, q.last);
    q.low = q.low > 0 ? std::min(q.low, q.last) : q.last;
    // Zero would make fillBook() draw random volumes, so the level volume is at least 1.
    fillBook(*w, std::max(1, levelVolume));
    stamp(*w, now);
    return true;
}

// Returns copies, best price first, and takes nothing from the book; that is left to consume(). A
// limitPrice of zero or less means no limit. Buying at 102 against asks 101 to 105 yields 101 and
// 102.
QVector<SimBookLevel> SimMarket::crossingLevels(const QString& instrument, bool buy, double limitPrice)
{
    QVector<SimBookLevel> levels;
    Walk* w = walk(instrument);
    if (!w)
        return levels;
    const SimBookLevel* side = buy ? w->quote.asks : w->quote.bids;
    for (int k = 0; k < 5; ++k) {
        const SimBookLevel& level = side[k];
        if (level.price <= 0 || level.volume <= 0)
            continue;
        if (limitPrice > 0) {
            // Prices get worse with each level, so the first one beyond the limit ends the search.
            if (buy && level.price > limitPrice + kPriceEpsilon)
                break;
            if (!buy && level.price < limitPrice - kPriceEpsilon)
                break;
        }
        levels.append(level);
    }
    return levels;
}

void SimMarket::consume(const QString& instrument, bool buy, double price, int volume)
{
    Walk* w = walk(instrument);
    if (!w)
        return;
    SimBookLevel* side = buy ? w->quote.asks : w->quote.bids;
    for (int k = 0; k < 5; ++k) {
        if (std::fabs(side[k].price - price) < kPriceEpsilon) {
            // The price stays when the volume reaches zero; crossingLevels() skips such a level.
            side[k].volume = std::max(0, side[k].volume - volume);
            return;
        }
    }
}

void SimMarket::recordTrade(const QString& instrument, double price, int volume, const QDateTime& now)
{
    Walk* w = walk(instrument);
    if (!w)
        return;
    // Our fills count in the day's volume and turnover but leave the last
    // price to the market, so an order never moves the marks of the
    // account's other positions.
    SimQuote& q = w->quote;
    q.volume += volume;
    q.turnover += volume * price * w->multiplier;
    stamp(*w, now);
}

// The last price becomes the new pre-settlement, so it has to be set before applyLimits(), and the
// limits before the book. Closing at 3600 with ratio 0.1 gives limits of 3240 and 3960. Open
// interest carries over.
void SimMarket::newDay(const QDateTime& now)
{
    for (auto it = m_walks.begin(); it != m_walks.end(); ++it) {
        Walk& w = it.value();
        SimQuote& q = w.quote;
        q.preSettlement = q.last;
        q.preClose = q.last;
        q.preOpenInterest = q.openInterest;
        q.volume = 0;
        q.turnover = 0;
        q.open = q.high = q.low = q.last;
        applyLimits(w);
        fillBook(w, 0);
        stamp(w, now);
    }
}

QJsonObject SimMarket::tickJson(const QString& instrument, const QString& tradingDay)
{
    Walk* w = walk(instrument);
    return w ? tickJsonOf(w->quote, tradingDay) : QJsonObject();
}

QJsonObject SimMarket::tickJsonOf(const SimQuote& q, const QString& tradingDay)
{
    QJsonObject tick;
    tick.insert(QStringLiteral("instrument"), q.instrument);
    tick.insert(QStringLiteral("exchange"), q.exchange);
    tick.insert(QStringLiteral("tradingDay"), tradingDay);
    tick.insert(QStringLiteral("last"), q.last);
    tick.insert(QStringLiteral("preSettlement"), q.preSettlement);
    tick.insert(QStringLiteral("preClose"), q.preClose);
    tick.insert(QStringLiteral("preOpenInterest"), q.preOpenInterest);
    tick.insert(QStringLiteral("open"), q.open);
    tick.insert(QStringLiteral("high"), q.high);
    tick.insert(QStringLiteral("low"), q.low);
    tick.insert(QStringLiteral("volume"), static_cast<double>(q.volume));
    tick.insert(QStringLiteral("turnover"), q.turnover);
    tick.insert(QStringLiteral("openInterest"), q.openInterest);
    tick.insert(QStringLiteral("upperLimit"), q.upperLimit);
    tick.insert(QStringLiteral("lowerLimit"), q.lowerLimit);
    tick.insert(QStringLiteral("updateTime"), q.updateTime);
    tick.insert(QStringLiteral("updateMillisec"), q.updateMillisec);
    QJsonArray bids;
    QJsonArray asks;
    // All five levels are written, empty ones too, so the array index remains the depth.
    for (int k = 0; k < 5; ++k) {
        bids.append(QJsonArray{q.bids[k].price, q.bids[k].volume});
        asks.append(QJsonArray{q.asks[k].price, q.asks[k].volume});
    }
    tick.insert(QStringLiteral("bids"), bids);
    tick.insert(QStringLiteral("asks"), asks);
    return tick;
}

// Limits, book, update time and generator state are left out, so restored contracts get a newly
// drawn book.
QJsonObject SimMarket::toJson() const
{
    QJsonObject all;
    for (auto it = m_walks.constBegin(); it != m_walks.constEnd(); ++it) {
        const SimQuote& q = it.value().quote;
        QJsonObject saved;
        saved.insert(QStringLiteral("last"), q.last);
        saved.insert(QStringLiteral("preSettlement"), q.preSettlement);
        saved.insert(QStringLiteral("preClose"), q.preClose);
        saved.insert(QStringLiteral("preOpenInterest"), q.preOpenInterest);
        saved.insert(QStringLiteral("openInterest"), q.openInterest);
        saved.insert(QStringLiteral("volume"), static_cast<double>(q.volume));
        saved.insert(QStringLiteral("turnover"), q.turnover);
        saved.insert(QStringLiteral("open"), q.open);
        saved.insert(QStringLiteral("high"), q.high);
        saved.insert(QStringLiteral("low"), q.low);
        all.insert(it.key(), saved);
    }
    return all;
}

void SimMarket::restore(const QJsonObject& saved)
{
    for (auto it = saved.constBegin(); it != saved.constEnd(); ++it) {
        // Creates the contract from the list first, so tick and limit ratio come from there. An
        // entry with an unknown contract or without positive prices is skipped, leaving any
        // generated quote as it is.
        Walk* w = walk(it.key());
        const QJsonObject values = it.value().toObject();
        const double last = values.value(QStringLiteral("last")).toDouble();
        const double preSettlement = values.value(QStringLiteral("preSettlement")).toDouble();
        if (!w || !(last > 0) || !(preSettlement > 0))
            continue;
        SimQuote& q = w->quote;
        q.preSettlement = onTick(preSettlement, w->tick);
        q.preClose = values.value(QStringLiteral("preClose")).toDouble(q.preSettlement);
        q.preOpenInterest = values.value(QStringLiteral("preOpenInterest")).toDouble(q.preOpenInterest);
        q.openInterest = values.value(QStringLiteral("openInterest")).toDouble(q.openInterest);
        q.volume = static_cast<qint64>(values.value(QStringLiteral("volume")).toDouble());
        q.turnover = values.value(QStringLiteral("turnover")).toDouble();
        // Needs the restored pre-settlement price, and must run before the last price is clamped.
        applyLimits(*w);
        q.last = clampToLimits(onTick(last, w->tick), q);
        // Absent day prices fall back to the last price, already rounded and clamped.
        q.open = values.value(QStringLiteral("open")).toDouble(q.last);
        q.high = values.value(QStringLiteral("high")).toDouble(q.last);
        q.low = values.value(QStringLiteral("low")).toDouble(q.last);
        fillBook(*w, 0);
    }
}
