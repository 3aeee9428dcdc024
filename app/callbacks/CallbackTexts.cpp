/*
 * Turns decoded trade and order records, and the parts of a failed order or order action, into
 * one-line Chinese texts. Codes go through the word functions and, in the message texts, prices go
 * through priceOf, which needs the contract to pick the format; the two diagnostic lines print the
 * price field as received. Nothing is kept between calls. A key absent from a record reads as an
 * empty string, so an incomplete record still gives a text.
 */
#include "app/callbacks/CallbackTexts.h"

#include "base/OrderRecordKeys.h"
#include "base/TradeRecordKeys.h"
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
    // Anything but "0" takes the sell word, including the empty code of a record without the key.
    return code == QLatin1String("0") ? TradeWords::buyOrder() : TradeWords::sellOrder();
}

QString offsetWord(const QString& code)
{
    // The empty QString is the fallback for an unknown code; the message texts still add a space
    // on each side, so two then stand in a row.
    return TradeWords::offsetOfCode(code, QString());
}

QString orderHedgeWord(const QString& code)
{
    return code == QLatin1String("0") ? QStringLiteral("套保") : QStringLiteral("投机");
}

QString tradeMessage(const QMap<QString, QString>& r)
{
    // Held in a local because it is used twice: as the first word of the text and to choose the
    // price format.
    const QString contract = r.value(TradeKey::InstrumentID);
    return contract + QLatin1Char(' ') + directionWord(r.value(TradeKey::Direction)) + QLatin1Char(' ') +
           offsetWord(r.value(TradeKey::Offset)) + QLatin1Char(' ') + r.value(TradeKey::Volume) +
           QStringLiteral("手，价格") + priceOf(contract, r.value(TradeKey::Price));
}

// Laid out like tradeMessage, but with the original order volume and the limit price, and closed
// by the record's StatusMsg.
QString orderMessage(const QMap<QString, QString>& r)
{
    const QString contract = r.value(OrderKey::InstrumentID);
    return contract + QLatin1Char(' ') + directionWord(r.value(OrderKey::Direction)) + QLatin1Char(' ') +
           offsetWord(r.value(OrderKey::Offset)) + QLatin1Char(' ') + r.value(OrderKey::VolumeTotalOriginal) +
           QStringLiteral("手，价格") + priceOf(contract, r.value(OrderKey::LimitPrice)) + QStringLiteral(", ") +
           r.value(OrderKey::StatusMsg);
}

QString insertErrorMessage(const OrderErrorParts& p)
{
    return p.contract + QLatin1Char(' ') + directionWord(p.direction) + QLatin1Char(' ') + offsetWord(p.offset) +
           QLatin1Char(' ') + p.volume + QStringLiteral("手，价格") + priceOf(p.contract, p.price) +
           QStringLiteral(", ") + orderHedgeWord(p.hedgeFlag) + QStringLiteral(", ") + p.errorText;
}

// The order is identified by its orderSysId, so the direction, offset and hedge flag in the parts
// are not used.
QString actionErrorMessage(const OrderErrorParts& p)
{
    return p.contract + QStringLiteral(", 报单编号 ") + p.orderSysId + QStringLiteral("， 数量变化 ") + p.volume +
           QStringLiteral("手，价格") + priceOf(p.contract, p.price) + QStringLiteral(", ") + p.errorText;
}

QString tradeDiagnosticLine(const QMap<QString, QString>& r)
{
    return QStringLiteral("OnRtnTrade - 合约:") + r.value(TradeKey::InstrumentID) + QStringLiteral(" 买卖:") +
           directionWord(r.value(TradeKey::Direction)) + QStringLiteral(" 开平:") +
           offsetWord(r.value(TradeKey::Offset)) + QStringLiteral(" 价格:") + r.value(TradeKey::Price) +
           QStringLiteral(" 手数:") + r.value(TradeKey::Volume) + QStringLiteral(" 成交编号:") +
           r.value(TradeKey::TradeID) + QStringLiteral(" 保值:") + QStringLiteral("投机");
}

QString orderDiagnosticLine(const QMap<QString, QString>& r)
{
    return QStringLiteral("OnRtnOrder - 合约:") + r.value(OrderKey::InstrumentID) + QLatin1Char(' ') +
           directionWord(r.value(OrderKey::Direction)) + QLatin1Char(' ') + offsetWord(r.value(OrderKey::Offset)) +
           QStringLiteral(" 价格:") + r.value(OrderKey::LimitPrice) + QStringLiteral(" 手数:") +
           r.value(OrderKey::VolumeTotalOriginal) + QStringLiteral(" 报单编号:") + r.value(OrderKey::OrderSysID) +
           QStringLiteral(" 保值:") + orderHedgeWord(r.value(OrderKey::HedgeFlag));
}

} // namespace CallbackTexts
