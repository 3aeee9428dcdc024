#include "positions/PositionMath.h"

#include "base/TradeWords.h"

double floatProfitOf(const QString& direction, double price, double reference, double multiplier, int lots)
{
    const double perLot = direction == TradeWords::buy() ? price - reference : reference - price;
    return perLot * multiplier * lots;
}

double costBasisOf(const PositionRecord& record)
{
    if (record.value(QStringLiteral("PositionType")) == QStringLiteral("昨仓"))
        return record.value(QStringLiteral("settlementPrice")).toDouble();
    return record.value(QStringLiteral("OpenPrice")).toDouble();
}

bool isOldPosition(const QString& positionType)
{
    return positionType == QStringLiteral("昨仓") || positionType == QStringLiteral("0");
}

QString productPrefixOf(const QString& contract)
{
    for (int i = 0; i < contract.size(); ++i) {
        if (contract.at(i).isDigit())
            return i == 0 ? contract : contract.left(i);
    }
    return contract;
}

QString buySellOf(const QString& direction)
{
    return direction == TradeWords::buy() ? TradeWords::buyOrder() : TradeWords::sellOrder();
}
