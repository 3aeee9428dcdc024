/*
 * Turns the text of a contract list into one complete CatalogueTables. A first pass sorts the rows
 * into local maps, with main-contract rows apart from real contracts. A second pass walks the
 * products in code order and fills the tables; it has to wait for the end of the input, because a
 * contract's category name comes from its product's main row, which may stand further down. Bad
 * numbers become defaults and unusable rows are skipped, so a reading ends with a set and not with
 * an error.
 */
#include "catalogue/ContractListReader.h"

#include <QHash>
#include <QTextStream>

#include <cmath>

namespace {

// The highest field read is index 13, the tick, so a row needs 14 fields before at() may be called
// on it.
constexpr int kMinimumFields = 14;
constexpr int kDefaultMultiplier = 10;
constexpr double kDefaultTick = 0.01;

// A multiplier or tick of zero or below would make every later division or
// tick step meaningless, so it counts as a bad number like any other.
int parseMultiplier(const QString& text)
{
    // toInt takes whole numbers only: "300" gives 300, while "0", "-5" and "2.5" all give 10.
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok && value > 0 ? value : kDefaultMultiplier;
}

double parseTick(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) && value > 0.0 ? value : kDefaultTick;
}

// A volume limit that is not a positive integer is no limit the panel can name.
int parseVolumeLimit(const QString& text)
{
    // Zero stands for "no limit" and is what the conditions in readContractList test for.
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok && value > 0 ? value : 0;
}

// One ideograph in U+4E00 to U+9FFF is enough. The test looks at single UTF-16 units, so
// characters outside the basic plane do not count.
bool hasCjkIdeograph(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    }
    return false;
}

// Strips the main-contract marks from the name, 螺纹钢主连 -> 螺纹钢. A name made up of marks alone falls
// back to the product code.
QString productDisplayNameOf(const QString& mainRowName, const QString& product)
{
    QString name = mainRowName;
    name.remove(QStringLiteral("主力连续"));
    name.remove(QStringLiteral("主连"));
    // "9999" has to go before "999"; the other way round, 螺纹钢9999 would keep a stray 9.
    name.remove(QStringLiteral("9999"));
    name.remove(QStringLiteral("999"));
    name = name.trimmed();
    return name.isEmpty() ? product : name;
}

// The file's name when it is a Chinese one, otherwise category + the code's
// part after the product code (螺纹钢 + rb2510 -> 螺纹钢2510).
QString contractNameOf(const QString& fileName, const QString& category, const QString& contract,
                       const QString& product)
{
    if (hasCjkIdeograph(fileName))
        return fileName;
    // Cuts by length without comparing, so the code is expected to begin with its product code:
    // rb2510 less the two letters of rb leaves 2510.
    return category + contract.mid(product.size());
}

// What a product takes from its main row: its own multiplier and tick, and the name that becomes
// its category.
struct MainRow {
    int multiplier = kDefaultMultiplier;
    double tick = kDefaultTick;
    QString displayName;
};

} // namespace

bool isMainContractRow(const QString& code, const QString& name)
{
    // Any one of the three marks is enough; looking for "999" finds rb9999 as well.
    return name.contains(QStringLiteral("主连")) || code.contains(QStringLiteral("999")) ||
           name.contains(QStringLiteral("主力连续"));
}

CatalogueTables readContractList(QTextStream& in, const CatalogueTables& previous)
{
    QHash<QString, QString> exchangeOfCode;
    QHash<QString, QString> nameOfCode;
    QHash<QString, MainRow> mainRows;
    QMap<QString, QStringList> contractsOfProduct; // ordered by product code
    QMap<QString, int> multiplierOfContract;
    QMap<QString, double> tickOfContract;
    QMap<QString, QString> productOfContract;
    QMap<QString, int> maxMarketOfContract;
    QMap<QString, int> maxLimitOfContract;

    in.readLine(); // header
    QString line;
    while (in.readLineInto(&line)) {
        if (line.trimmed().isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() < kMinimumFields)
            continue;
        const QString code = fields.at(0).trimmed();
        if (code.isEmpty())
            continue;
        const QString exchange = fields.at(1).trimmed();
        const QString name = fields.at(2).trimmed();
        const QString product = fields.at(4).trimmed();
        // A repeated code takes the exchange and name of its last row, even when that row has no
        // product and goes no further.
        exchangeOfCode.insert(code, exchange);
        nameOfCode.insert(code, name);
        if (product.isEmpty())
            continue;

        const int multiplier = parseMultiplier(fields.at(12).trimmed());
        const double tick = parseTick(fields.at(13).trimmed());
        if (isMainContractRow(code, name)) {
            // The last main row of a product wins. The row is not listed as a contract, so rb9999
            // gets no entry of its own in the tables.
            mainRows.insert(product, MainRow{multiplier, tick, productDisplayNameOf(name, product)});
            continue;
        }
        // A repeated code keeps its first place in the list, while the inserts below take the
        // values of its later row.
        QStringList& list = contractsOfProduct[product];
        if (!list.contains(code))
            list.append(code);
        multiplierOfContract.insert(code, multiplier);
        tickOfContract.insert(code, tick);
        productOfContract.insert(code, product);
        // The limit is removed when the row gives none, so the last row decides: 500 in a first
        // row and 0 in a second leave the contract without a limit.
        if (const int maxMarket = parseVolumeLimit(fields.at(8).trimmed()))
            maxMarketOfContract.insert(code, maxMarket);
        else
            maxMarketOfContract.remove(code);
        if (const int maxLimit = parseVolumeLimit(fields.at(10).trimmed()))
            maxLimitOfContract.insert(code, maxLimit);
        else
            maxLimitOfContract.remove(code);
    }

    CatalogueTables t;
    // Only these two maps start from the previous set; the loop below overwrites the contracts
    // that are still listed.
    t.m_contractExchanges = previous.m_contractExchanges;
    t.m_contractProducts = previous.m_contractProducts;

    const auto categoryOfProduct = [&mainRows](const QString& product) {
        const auto it = mainRows.constFind(product);
        return it == mainRows.constEnd() ? product : it->displayName;
    };

    for (auto p = contractsOfProduct.cbegin(); p != contractsOfProduct.cend(); ++p) {
        const QString& product = p.key();
        const QStringList& contracts = p.value();
        const QString category = categoryOfProduct(product);
        const auto main = mainRows.constFind(product);
        t.m_categoryProducts.insert(category, product);
        // Product values come from the main row, not from the contracts. Without a main row the
        // product gets 10 and 0.01, whatever its contracts state.
        t.m_productMultipliers.insert(product, main == mainRows.constEnd() ? kDefaultMultiplier : main->multiplier);
        t.m_productTicks.insert(product, main == mainRows.constEnd() ? kDefaultTick : main->tick);
        // Appends because two products can share a display name; their contracts then stand under
        // one category, in product code order.
        t.m_categoryContracts[category].append(contracts);
        for (const QString& contract : contracts) {
            t.m_contractCategories.insert(contract, category);
            t.m_contractProducts.insert(contract, product);
            t.m_contractMultipliers.insert(contract, multiplierOfContract.value(contract));
            t.m_contractTicks.insert(contract, tickOfContract.value(contract));
            t.m_contractExchanges.insert(contract, exchangeOfCode.value(contract));
            t.m_contractNames.insert(contract, contractNameOf(nameOfCode.value(contract), category, contract, product));
            // An entry is made only when a limit exists, because absence is how the tables say
            // that the list gives none.
            if (maxLimitOfContract.contains(contract))
                t.m_contractMaxLimitVolumes.insert(contract, maxLimitOfContract.value(contract));
            if (maxMarketOfContract.contains(contract))
                t.m_contractMaxMarketVolumes.insert(contract, maxMarketOfContract.value(contract));
        }
    }

    // Every contract sits in its product's list, so this only guards the rule.
    for (auto k = productOfContract.cbegin(); k != productOfContract.cend(); ++k) {
        if (t.m_contractNames.contains(k.key()))
            continue;
        t.m_contractNames.insert(
            k.key(), contractNameOf(nameOfCode.value(k.key()), categoryOfProduct(k.value()), k.key(), k.value()));
    }
    return t;
}

QStringList catalogueSummaryLines(const CatalogueTables& t)
{
    const QString rule(40, QLatin1Char('='));
    QStringList lines;
    // Contracts are counted by their multipliers, since the exchange and product maps can also
    // hold contracts of earlier lists.
    lines << rule << QStringLiteral("InstrumentConfig loaded from CSV:")
          << QStringLiteral("  Categories: %1").arg(t.m_categoryProducts.size())
          << QStringLiteral("  Total contracts: %1").arg(t.m_contractMultipliers.size())
          << QStringLiteral("  Chinese names: %1").arg(t.m_contractNames.size());
    int shown = 0;
    // The summary stays short: at most 15 categories, each with its first three contracts in list
    // order.
    for (auto c = t.m_categoryProducts.cbegin(); c != t.m_categoryProducts.cend() && shown < 15; ++c, ++shown) {
        const QStringList contracts = t.m_categoryContracts.value(c.key());
        // One multi-argument arg() each, so a '%' inside a code is never re-substituted.
        lines << QStringLiteral("  Category: %1 -> %2 Contracts: %3")
                     .arg(c.key(), c.value(), QString::number(contracts.size()));
        for (int i = 0; i < contracts.size() && i < 3; ++i) {
            const QString& k = contracts.at(i);
            lines << QStringLiteral("      %1 mult: %2 tick: %3 name: %4")
                         .arg(k, QString::number(t.m_contractMultipliers.value(k)),
                              QString::number(t.m_contractTicks.value(k)), t.m_contractNames.value(k, k));
        }
    }
    lines << rule;
    return lines;
}
