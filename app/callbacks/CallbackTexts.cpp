/*
 * Builds one-line Chinese texts for fills, orders and order errors, from a record's named fields
 * or from OrderErrorParts. The word functions translate codes, and the message functions join
 * those words with the volume text and a price. Status messages format the price through priceOf,
 * while the diagnostic lines print it as received. Nothing is kept between calls, and a field
 * absent from the map reads as an empty string, so a line is still built.
 */
#include "app/callbacks/CallbackTexts.h"

#include "base/TradeWords.h"
#include "catalogue/PriceFormat.h"

namespace {

// A price field that is not a number reads as 0, like every number of a datagram.
QString priceOf(const QString& contract, const QString& priceField)
{
    return priceText(contract, callbackNumber(priceField));
}

} // namespace

namespace CallbackTexts {

QString directionWord(const QString& code)
{
    // A missing or unknown code takes the sell branch too, so an empty Direction reads as a sell.
    return code == QLatin1String("0") ? TradeWords::buyOrder() : TradeWords::sellOrder();
}

QString offsetWord(const QString& code)
{
    // The empty second argument is the fallback: for an unknown code tradeMessage shows two spaces
    // in a row.
    return TradeWords::offsetOfCode(code, QString());
}

QString orderHedgeWord(const QString& code)
{
    return code == QLatin1String("0") ? QStringLiteral("套保") : QStringLiteral("投机");
}

QString tradeMessage(const QMap<QString, QString>& r)
{
    const QString contract = r.value(QStringLiteral("InstrumentID"));
    // Volume is inserted as text, so "3" gives "3手"; only the price is converted to a number.
    return contract + QLatin1Char(' ') + directionWord(r.value(QStringLiteral("Direction"))) + QLatin1Char(' ') +
           offsetWord(r.value(QStringLiteral("Offset"))) + QLatin1Char(' ') + r.value(QStringLiteral("Volume")) +
           QStringLiteral("手，价格") + priceOf(contract, r.value(QStringLiteral("Price")));
}

QString orderMessage(const QMap<QString, QString>& r)
{
    const QString contract = r.value(QStringLiteral("InstrumentID"));
    // Size and price come from VolumeTotalOriginal and LimitPrice, not the Volume and Price of a
    // fill. An empty StatusMsg leaves a trailing comma and space.
    return contract + QLatin1Char(' ') + directionWord(r.value(QStringLiteral("Direction"))) + QLatin1Char(' ') +
           offsetWord(r.value(QStringLiteral("Offset"))) + QLatin1Char(' ') +
           r.value(QStringLiteral("VolumeTotalOriginal")) + QStringLiteral("手，价格") +
           priceOf(contract, r.value(QStringLiteral("LimitPrice"))) + QStringLiteral(", ") +
           r.value(QStringLiteral("StatusMsg"));
}

QString insertErrorMessage(const OrderErrorParts& p)
{
    return p.contract + QLatin1Char(' ') + directionWord(p.direction) + QLatin1Char(' ') + offsetWord(p.offset) +
           QLatin1Char(' ') + p.volume + QStringLiteral("手，价格") + priceOf(p.contract, p.price) +
           QStringLiteral(", ") + orderHedgeWord(p.hedgeFlag) + QStringLiteral(", ") + p.errorText;
}

QString actionErrorMessage(const OrderErrorParts& p)
{
    // No direction or offset here: orderSysId identifies the order, and volume is worded as a
    // change in quantity.
    return p.contract + QStringLiteral(", 报单编号 ") + p.orderSysId + QStringLiteral("， 数量变化 ") + p.volume +
           QStringLiteral("手，价格") + priceOf(p.contract, p.price) + QStringLiteral(", ") + p.errorText;
}

QString tradeDiagnosticLine(const QMap<QString, QString>& r)
{
    // The raw price keeps an unreadable value visible that priceOf would turn into 0.
    return QStringLiteral("OnRtnTrade - 合约:") + r.value(QStringLiteral("InstrumentID")) + QStringLiteral(" 买卖:") +
           directionWord(r.value(QStringLiteral("Direction"))) + QStringLiteral(" 开平:") +
           offsetWord(r.value(QStringLiteral("Offset"))) + QStringLiteral(" 价格:") + r.value(QStringLiteral("Price")) +
           QStringLiteral(" 手数:") + r.value(QStringLiteral("Volume")) + QStringLiteral(" 成交编号:") +
           r.value(QStringLiteral("TradeID")) + QStringLiteral(" 保值:") + QStringLiteral("投机");
}

QString orderDiagnosticLine(const QMap<QString, QString>& r)
{
    return QStringLiteral("OnRtnOrder - 合约:") + r.value(QStringLiteral("InstrumentID")) + QLatin1Char(' ') +
           directionWord(r.value(QStringLiteral("Direction"))) + QLatin1Char(' ') +
           offsetWord(r.value(QStringLiteral("Offset"))) + QStringLiteral(" 价格:") +
           r.value(QStringLiteral("LimitPrice")) + QStringLiteral(" 手数:") +
           r.value(QStringLiteral("VolumeTotalOriginal")) + QStringLiteral(" 报单编号:") +
           r.value(QStringLiteral("OrderSysID")) + QStringLiteral(" 保值:") +
           orderHedgeWord(r.value(QStringLiteral("HedgeFlag")));
}

} // namespace CallbackTexts
