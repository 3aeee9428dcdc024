/*
 * Turns the texts of position records into bounded lot counts, cost bases and the words the ticket
 * uses, and computes profits from plain numbers, with no state kept between calls.
 */
#include "positions/PositionMath.h"

#include "base/PositionDetailKeys.h"
#include "base/TradeWords.h"

#include <climits>
#include <cmath>

double floatProfitOf(const QString& direction, double price, double reference, double multiplier, qint64 lots)
{
    // A direction other than buy counts as a sale: 2 lots sold at 3500, priced 3480 with
    // multiplier 10, gain 400.
    const double perLot = direction == TradeWords::buy() ? price - reference : reference - price;
    return perLot * multiplier * static_cast<double>(lots);
}

qint64 lotsOf(const QString& text)
{
    bool ok = false;
    const qint64 lots = text.toLongLong(&ok);
    if (ok)
        return qBound(-kMaxDetailLots, lots, kMaxDetailLots);
    // Too long for 64 bits, but still a whole number of lots.
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::floor(value) != value)
        return 0;
    return value > 0 ? kMaxDetailLots : -kMaxDetailLots;
}

int lotsForTicket(qint64 lots)
{
    // A bare cast of 3000000000 would not keep its value; bounded first, it becomes 2147483647.
    return static_cast<int>(qBound<qint64>(INT_MIN, lots, INT_MAX));
}

double costBasisOf(const PositionRecord& record)
{
    if (record.value(DetailKey::PositionType) == QStringLiteral("昨仓"))
        return record.value(DetailKey::settlementPrice).toDouble();
    return record.value(DetailKey::OpenPrice).toDouble();
}

bool isOldPosition(const QString& positionType)
{
    return positionType == QStringLiteral("昨仓") || positionType == QStringLiteral("0");
}

QString productPrefixOf(const QString& contract)
{
    for (int i = 0; i < contract.size(); ++i) {
        // "rb2510" gives "rb", while "2510" comes back whole instead of as an empty prefix.
        if (contract.at(i).isDigit())
            return i == 0 ? contract : contract.left(i);
    }
    return contract;
}

QString buySellOf(const QString& direction)
{
    return direction == TradeWords::buy() ? TradeWords::buyOrder() : TradeWords::sellOrder();
}
