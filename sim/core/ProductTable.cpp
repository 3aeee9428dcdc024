/*
 * Supplies the trading terms of a simulated contract: reference price, limit ratio, margin, fees
 * and largest order sizes. terms() looks the product up in the fixed table kRows through a hash,
 * or derives values from tick and exchange when there is no row, and rounds the price to the tick.
 * The overload for a contract calls the first and then lets the contract's own price win; the two
 * volume methods likewise prefer the contract's own figure before they choose by exchange.
 */
#include "sim/core/ProductTable.h"

#include <QHash>

#include <cmath>

namespace {

// One product's terms. Ratios are shares, so 0.08 is 8 percent. Each fee is a pair, by turnover
// and by lot, and every row fills at most one half of a pair and leaves the other 0. Keep the
// columns in this order, as the rows are filled by position.
struct Row {
    const char* product;
    double price;
    double limit;
    double margin; // by money, both sides
    // Both today columns can be 0 while opening costs something, as for au: 10 a lot to open or
    // close, 0 for closing a position of the same day.
    double openMoney, openLot, closeMoney, closeLot, todayMoney, todayLot;
};

// Price levels and fees of the kind a futures broker quoted in 2024/25;
// fees are the exchange's with a broker's small mark-up, rounded.
const Row kRows[] = {
    // SHFE
    {"cu", 78000, 0.08, 0.10, 0.00005, 0, 0.00005, 0, 0.0001, 0},
    {"bc", 70000, 0.08, 0.10, 0.00001, 0, 0.00001, 0, 0.00001, 0},
    {"al", 20500, 0.08, 0.10, 0, 3, 0, 3, 0, 3},
    {"ao", 3200, 0.09, 0.10, 0.0001, 0, 0.0001, 0, 0.0001, 0},
    {"ad", 19500, 0.08, 0.10, 0.0001, 0, 0.0001, 0, 0.0001, 0},
    {"zn", 23000, 0.08, 0.10, 0, 3, 0, 3, 0, 3},
    {"pb", 17000, 0.08, 0.10, 0.00004, 0, 0.00004, 0, 0, 0},
    {"ni", 125000, 0.10, 0.12, 0, 3, 0, 3, 0, 3},
    {"sn", 260000, 0.10, 0.12, 0, 3, 0, 3, 0, 3},
    {"au", 620, 0.08, 0.10, 0, 10, 0, 10, 0, 0},
    {"ag", 7800, 0.09, 0.11, 0.00005, 0, 0.00005, 0, 0.00005, 0},
    {"rb", 3200, 0.07, 0.09, 0.0001, 0, 0.0001, 0, 0.0001, 0},
    {"hc", 3300, 0.07, 0.09, 0.0001, 0, 0.0001, 0, 0.0001, 0},
    {"ss", 13000, 0.07, 0.09, 0, 2, 0, 2, 0, 0},
    {"wr", 3400, 0.07, 0.09, 0.00004, 0, 0.00004, 0, 0.00004, 0},
    {"fu", 3000, 0.10, 0.12, 0.00005, 0, 0.00005, 0, 0.00005, 0},
    {"bu", 3500, 0.10, 0.12, 0.0001, 0, 0.0001, 0, 0.0001, 0},
    {"ru", 15000, 0.08, 0.10, 0, 3, 0, 3, 0, 3},
    {"br", 12000, 0.09, 0.11, 0.0001, 0, 0.0001, 0, 0.0001, 0},
    {"sp", 5800, 0.08, 0.10, 0.00005, 0, 0.00005, 0, 0, 0},
    // INE
    {"sc", 500, 0.10, 0.12, 0, 20, 0, 20, 0, 0},
    {"lu", 3600, 0.10, 0.12, 0.00001, 0, 0.00001, 0, 0, 0},
    {"nr", 12500, 0.08, 0.10, 0.00002, 0, 0.00002, 0, 0, 0},
    {"ec", 1500, 0.18, 0.20, 0.0006, 0, 0.0006, 0, 0.0006, 0},
    // DCE
    {"a", 4000, 0.07, 0.09, 0, 2, 0, 2, 0, 2},
    {"b", 3600, 0.07, 0.09, 0, 1, 0, 1, 0, 1},
    {"m", 2900, 0.07, 0.09, 0, 1.5, 0, 1.5, 0, 1.5},
    {"y", 7800, 0.07, 0.09, 0, 2.5, 0, 2.5, 0, 2.5},
    {"p", 8500, 0.08, 0.10, 0, 2.5, 0, 2.5, 0, 2.5},
    {"c", 2300, 0.06, 0.08, 0, 1.2, 0, 1.2, 0, 1.2},
    {"cs", 2700, 0.06, 0.08, 0, 1.5, 0, 1.5, 0, 1.5},
    {"jd", 3500, 0.07, 0.09, 0.00015, 0, 0.00015, 0, 0.00015, 0},
    {"lh", 13500, 0.08, 0.12, 0.0002, 0, 0.0002, 0, 0.0002, 0},
    {"l", 7200, 0.07, 0.09, 0, 1, 0, 1, 0, 1},
    {"v", 4900, 0.07, 0.09, 0, 1, 0, 1, 0, 1},
    {"pp", 7100, 0.07, 0.09, 0, 1, 0, 1, 0, 1},
    {"eb", 7500, 0.08, 0.10, 0, 3, 0, 3, 0, 3},
    {"eg", 4400, 0.08, 0.10, 0, 3, 0, 3, 0, 3},
    {"pg", 4300, 0.08, 0.10, 0, 6, 0, 6, 0, 6},
    {"j", 1600, 0.08, 0.20, 0.0001, 0, 0.0001, 0, 0.00014, 0},
    {"jm", 1000, 0.08, 0.20, 0.0001, 0, 0.0001, 0, 0.0003, 0},
    {"i", 750, 0.10, 0.13, 0.0001, 0, 0.0001, 0, 0.0002, 0},
    {"rr", 3500, 0.06, 0.08, 0, 1, 0, 1, 0, 1},
    {"fb", 1200, 0.08, 0.10, 0.0001, 0, 0.0001, 0, 0.0001, 0},
    {"bb", 150, 0.08, 0.40, 0.0001, 0, 0.0001, 0, 0.0001, 0},
    {"lg", 800, 0.08, 0.10, 0.0001, 0, 0.0001, 0, 0.0001, 0},
    // CZCE
    {"SR", 5800, 0.06, 0.08, 0, 3, 0, 3, 0, 3},
    {"CF", 13500, 0.06, 0.08, 0, 4.3, 0, 4.3, 0, 4.3},
    {"CY", 19500, 0.06, 0.08, 0, 4, 0, 4, 0, 4},
    {"TA", 4800, 0.07, 0.09, 0, 3, 0, 3, 0, 3},
    {"MA", 2500, 0.08, 0.10, 0, 2, 0, 2, 0, 6},
    {"FG", 1200, 0.08, 0.12, 0, 6, 0, 6, 0, 6},
    {"SA", 1400, 0.08, 0.12, 0, 4, 0, 4, 0, 4},
    {"UR", 1800, 0.08, 0.10, 0, 5, 0, 5, 0, 5},
    {"RM", 2500, 0.07, 0.09, 0, 1.5, 0, 1.5, 0, 1.5},
    {"OI", 9000, 0.07, 0.09, 0, 2, 0, 2, 0, 2},
    {"AP", 7500, 0.08, 0.12, 0, 5, 0, 5, 0, 20},
    {"CJ", 11000, 0.08, 0.12, 0, 3, 0, 3, 0, 3},
    {"PK", 8000, 0.08, 0.10, 0, 4, 0, 4, 0, 4},
    {"SF", 6000, 0.08, 0.12, 0, 3, 0, 3, 0, 9},
    {"SM", 6000, 0.08, 0.12, 0, 3, 0, 3, 0, 6},
    {"PF", 6500, 0.08, 0.10, 0, 3, 0, 3, 0, 3},
    {"PX", 6800, 0.08, 0.10, 0, 3, 0, 3, 0, 3},
    {"SH", 2300, 0.08, 0.10, 0.0001, 0, 0.0001, 0, 0.0001, 0},
    {"PR", 6000, 0.08, 0.10, 0, 3, 0, 3, 0, 3},
    {"WH", 2500, 0.06, 0.08, 0, 30, 0, 30, 0, 30},
    {"PM", 3000, 0.06, 0.08, 0, 30, 0, 30, 0, 30},
    {"RI", 3000, 0.06, 0.08, 0, 2.5, 0, 2.5, 0, 2.5},
    {"JR", 3000, 0.06, 0.08, 0, 3, 0, 3, 0, 3},
    {"LR", 3000, 0.06, 0.08, 0, 3, 0, 3, 0, 3},
    {"RS", 5500, 0.06, 0.20, 0, 2, 0, 2, 0, 2},
    {"ZC", 800, 0.10, 0.50, 0, 150, 0, 150, 0, 150},
    // CFFEX
    {"IF", 3900, 0.10, 0.12, 0.000023, 0, 0.000023, 0, 0.00023, 0},
    {"IH", 2700, 0.10, 0.12, 0.000023, 0, 0.000023, 0, 0.00023, 0},
    {"IC", 5800, 0.10, 0.12, 0.000023, 0, 0.000023, 0, 0.00023, 0},
    {"IM", 6200, 0.10, 0.12, 0.000023, 0, 0.000023, 0, 0.00023, 0},
    {"TS", 102, 0.005, 0.005, 0, 3, 0, 3, 0, 0},
    {"TF", 106, 0.012, 0.012, 0, 3, 0, 3, 0, 0},
    {"T", 108, 0.02, 0.02, 0, 3, 0, 3, 0, 0},
    {"TL", 118, 0.035, 0.035, 0, 3, 0, 3, 0, 0},
    // GFEX
    {"si", 9000, 0.09, 0.11, 0.0001, 0, 0.0001, 0, 0.0001, 0},
    {"lc", 75000, 0.09, 0.11, 0.00008, 0, 0.00008, 0, 0.00032, 0},
    {"ps", 45000, 0.09, 0.11, 0.0001, 0, 0.0001, 0, 0.0001, 0},
};

const QHash<QString, const Row*>& rowsByProduct()
{
    // Built once, on the first call, even if several threads arrive together. The values point
    // into kRows, which lives as long as the program.
    static const QHash<QString, const Row*> rows = [] {
        QHash<QString, const Row*> map;
        // The product code alone is the key, so a code may stand in kRows only once: a second row
        // would replace the first. Case counts: cu is found, CU is not.
        for (const Row& row : kRows)
            map.insert(QString::fromLatin1(row.product), &row);
        return map;
    }();
    return rows;
}

double roundToTick(double price, double tick)
{
    // Without a tick there is no grid to round to, and a tick of 0 would divide by zero.
    if (tick <= 0)
        return price;
    // 7803 at tick 5 is 1560.6 ticks, rounds to 1561 and gives 7805.
    return std::round(price / tick) * tick;
}

} // namespace

// For a product without a row the tick sets the price: tick 5 gives 5 * 3000 = 15000. A tick of 0
// counts as 0.01 and gives 30, so the price stays above zero.
SimProductTerms ProductTable::terms(const QString& product, const QString& exchange, double tick)
{
    SimProductTerms terms;
    const Row* row = rowsByProduct().value(product, nullptr);
    if (!row) {
        // An unlisted product: a price of a few thousand ticks, the usual
        // commodity limit and margin, fees by turnover.
        terms.referencePrice = roundToTick(std::max(tick, 0.01) * 3000.0, tick);
        terms.limitRatio = exchange == QLatin1String("CFFEX") ? 0.10 : 0.08;
        terms.rates.longMarginByMoney = terms.rates.shortMarginByMoney =
            exchange == QLatin1String("CFFEX") ? 0.12 : 0.10;
        // No fee is set on this path, so the fee fields keep what SimProductTerms starts them
        // with.
        return terms;
    }
    terms.referencePrice = roundToTick(row->price, tick);
    terms.limitRatio = row->limit;
    // One table value serves long and short; the margin per lot is set to 0.
    terms.rates.longMarginByMoney = terms.rates.shortMarginByMoney = row->margin;
    terms.rates.longMarginByVolume = terms.rates.shortMarginByVolume = 0;
    terms.rates.openByMoney = row->openMoney;
    terms.rates.openByVolume = row->openLot;
    terms.rates.closeByMoney = row->closeMoney;
    terms.rates.closeByVolume = row->closeLot;
    terms.rates.closeTodayByMoney = row->todayMoney;
    terms.rates.closeTodayByVolume = row->todayLot;
    return terms;
}

SimProductTerms ProductTable::terms(const SimContract& contract)
{
    SimProductTerms result = terms(contract.product, contract.exchange, contract.tick);
    // Only the price is replaced; limit ratio, margins and fees stay those of the product. 0 or
    // less means the contract brings no price of its own.
    if (contract.referencePrice > 0)
        result.referencePrice = roundToTick(contract.referencePrice, contract.tick);
    return result;
}

int ProductTable::maxLimitVolume(const SimContract& contract)
{
    if (contract.maxLimitVolume > 0)
        return contract.maxLimitVolume;
    const QString& exchange = contract.exchange;
    const QString& product = contract.product;
    // The exchange is tested before the letter: TS, TF, T and TL get 50 here, while TA of CZCE,
    // which also begins with T, goes on to 1000.
    if (exchange == QLatin1String("CFFEX"))
        return product.startsWith(QLatin1Char('T')) ? 50 : 20;
    if (exchange == QLatin1String("SHFE") || exchange == QLatin1String("INE"))
        return 500;
    return 1000;
}

int ProductTable::maxMarketVolume(const SimContract& contract)
{
    // Same order of choice as maxLimitVolume(), with smaller figures: without a figure of its own,
    // an IF contract gets 10 here against 20 there, and rb of SHFE 200 against 500.
    if (contract.maxMarketVolume > 0)
        return contract.maxMarketVolume;
    const QString& exchange = contract.exchange;
    const QString& product = contract.product;
    if (exchange == QLatin1String("CFFEX"))
        return product.startsWith(QLatin1Char('T')) ? 30 : 10;
    return 200;
}
