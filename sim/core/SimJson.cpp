#include "sim/core/SimJson.h"

#include "base/JsonNumber.h"

namespace {
QString closeBucketText(SimCloseBucket bucket)
{
    switch (bucket) {
    case SimCloseBucket::Today:
        return QStringLiteral("today");
    case SimCloseBucket::Yesterday:
        return QStringLiteral("yesterday");
    case SimCloseBucket::Any:
        return QStringLiteral("any");
    case SimCloseBucket::None:
        break;
    }
    return QString();
}

SimCloseBucket closeBucketOf(const QString& text)
{
    if (text == QLatin1String("today"))
        return SimCloseBucket::Today;
    if (text == QLatin1String("yesterday"))
        return SimCloseBucket::Yesterday;
    if (text == QLatin1String("any"))
        return SimCloseBucket::Any;
    return SimCloseBucket::None;
}

qint64 idOf(const QJsonValue& value)
{
    // A number beyond the 64-bit range would be undefined as a cast: it is no id.
    return value.isString() ? value.toString().trimmed().toLongLong()
                            : jsonWholeNumber(value, -(qint64(1) << 53), qint64(1) << 53).value_or(0);
}

QString str(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toString();
}

double num(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toDouble();
}

int integer(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toInt();
}
} // namespace

char SimJson::codeOf(const QJsonValue& value, char fallback)
{
    const QString text = value.toString();
    if (text.isEmpty() || text.at(0).unicode() > 0x7f)
        return fallback;
    return static_cast<char>(text.at(0).unicode());
}

QString SimJson::priceTypeText(SimPriceType type)
{
    return type == SimPriceType::Market ? QStringLiteral("market") : QStringLiteral("limit");
}

SimPriceType SimJson::priceTypeOf(const QString& text)
{
    return text == QLatin1String("market") ? SimPriceType::Market : SimPriceType::Limit;
}

QString SimJson::timeInForceText(SimTimeInForce tif)
{
    switch (tif) {
    case SimTimeInForce::FillAndKill:
        return QStringLiteral("FAK");
    case SimTimeInForce::FillOrKill:
        return QStringLiteral("FOK");
    case SimTimeInForce::Day:
        break;
    }
    return QStringLiteral("GFD");
}

SimTimeInForce SimJson::timeInForceOf(const QString& text, bool* ok)
{
    if (ok)
        *ok = true;
    if (text == QLatin1String("FAK"))
        return SimTimeInForce::FillAndKill;
    if (text == QLatin1String("FOK"))
        return SimTimeInForce::FillOrKill;
    if (ok && text != QLatin1String("GFD") && !text.isEmpty())
        *ok = false;
    return SimTimeInForce::Day;
}

QJsonObject SimJson::fromOrder(const SimOrder& o)
{
    QJsonObject j;
    j.insert(QStringLiteral("orderSysId"), QString::number(o.orderSysId));
    j.insert(QStringLiteral("userId"), o.userId);
    j.insert(QStringLiteral("orderRef"), o.orderRef);
    j.insert(QStringLiteral("instrument"), o.instrument);
    j.insert(QStringLiteral("exchange"), o.exchange);
    j.insert(QStringLiteral("direction"), codeText(o.direction));
    j.insert(QStringLiteral("offset"), codeText(o.offset));
    j.insert(QStringLiteral("hedge"), codeText(o.hedge));
    j.insert(QStringLiteral("priceType"), priceTypeText(o.priceType));
    j.insert(QStringLiteral("timeInForce"), timeInForceText(o.timeInForce));
    j.insert(QStringLiteral("closeBucket"), closeBucketText(o.closeBucket));
    j.insert(QStringLiteral("limitPrice"), o.limitPrice);
    j.insert(QStringLiteral("volume"), o.volume);
    j.insert(QStringLiteral("volumeTraded"), o.volumeTraded);
    j.insert(QStringLiteral("status"), codeText(o.status));
    j.insert(QStringLiteral("statusMsg"), o.statusMsg);
    j.insert(QStringLiteral("tradingDay"), o.tradingDay);
    j.insert(QStringLiteral("insertDate"), o.insertDate);
    j.insert(QStringLiteral("insertTime"), o.insertTime);
    j.insert(QStringLiteral("updateTime"), o.updateTime);
    j.insert(QStringLiteral("cancelTime"), o.cancelTime);
    j.insert(QStringLiteral("frontId"), o.frontId);
    j.insert(QStringLiteral("sessionId"), o.sessionId);
    j.insert(QStringLiteral("frozenMargin"), o.frozenMargin);
    j.insert(QStringLiteral("frozenCommission"), o.frozenCommission);
    return j;
}

SimOrder SimJson::toOrder(const QJsonObject& j)
{
    SimOrder o;
    o.orderSysId = idOf(j.value(QStringLiteral("orderSysId")));
    o.userId = str(j, "userId");
    o.orderRef = str(j, "orderRef");
    o.instrument = str(j, "instrument");
    o.exchange = str(j, "exchange");
    o.direction = codeOf(j.value(QStringLiteral("direction")), '0');
    o.offset = codeOf(j.value(QStringLiteral("offset")), '0');
    o.hedge = codeOf(j.value(QStringLiteral("hedge")), '1');
    o.priceType = priceTypeOf(str(j, "priceType"));
    o.timeInForce = timeInForceOf(str(j, "timeInForce"));
    o.closeBucket = closeBucketOf(str(j, "closeBucket"));
    o.limitPrice = num(j, "limitPrice");
    o.volume = integer(j, "volume");
    o.volumeTraded = integer(j, "volumeTraded");
    o.status = codeOf(j.value(QStringLiteral("status")), 'a');
    o.statusMsg = str(j, "statusMsg");
    o.tradingDay = str(j, "tradingDay");
    o.insertDate = str(j, "insertDate");
    o.insertTime = str(j, "insertTime");
    o.updateTime = str(j, "updateTime");
    o.cancelTime = str(j, "cancelTime");
    o.frontId = integer(j, "frontId");
    o.sessionId = integer(j, "sessionId");
    o.frozenMargin = num(j, "frozenMargin");
    o.frozenCommission = num(j, "frozenCommission");
    return o;
}

QJsonObject SimJson::fromTrade(const SimTrade& t)
{
    QJsonObject j;
    j.insert(QStringLiteral("tradeId"), QString::number(t.tradeId));
    j.insert(QStringLiteral("orderSysId"), QString::number(t.orderSysId));
    j.insert(QStringLiteral("userId"), t.userId);
    j.insert(QStringLiteral("orderRef"), t.orderRef);
    j.insert(QStringLiteral("instrument"), t.instrument);
    j.insert(QStringLiteral("exchange"), t.exchange);
    j.insert(QStringLiteral("direction"), codeText(t.direction));
    j.insert(QStringLiteral("offset"), codeText(t.offset));
    j.insert(QStringLiteral("hedge"), codeText(t.hedge));
    j.insert(QStringLiteral("price"), t.price);
    j.insert(QStringLiteral("volume"), t.volume);
    j.insert(QStringLiteral("tradeDate"), t.tradeDate);
    j.insert(QStringLiteral("tradeTime"), t.tradeTime);
    j.insert(QStringLiteral("tradingDay"), t.tradingDay);
    if (t.selfTrade)
        j.insert(QStringLiteral("selfTrade"), true);
    return j;
}

SimTrade SimJson::toTrade(const QJsonObject& j)
{
    SimTrade t;
    t.tradeId = idOf(j.value(QStringLiteral("tradeId")));
    t.orderSysId = idOf(j.value(QStringLiteral("orderSysId")));
    t.userId = str(j, "userId");
    t.orderRef = str(j, "orderRef");
    t.instrument = str(j, "instrument");
    t.exchange = str(j, "exchange");
    t.direction = codeOf(j.value(QStringLiteral("direction")), '0');
    t.offset = codeOf(j.value(QStringLiteral("offset")), '0');
    t.hedge = codeOf(j.value(QStringLiteral("hedge")), '1');
    t.price = num(j, "price");
    t.volume = integer(j, "volume");
    t.tradeDate = str(j, "tradeDate");
    t.tradeTime = str(j, "tradeTime");
    t.tradingDay = str(j, "tradingDay");
    t.selfTrade = j.value(QStringLiteral("selfTrade")).toBool();
    return t;
}

QJsonObject SimJson::fromDetail(const SimPositionDetail& d)
{
    QJsonObject j;
    j.insert(QStringLiteral("tradeId"), QString::number(d.tradeId));
    j.insert(QStringLiteral("instrument"), d.instrument);
    j.insert(QStringLiteral("exchange"), d.exchange);
    j.insert(QStringLiteral("direction"), codeText(d.direction));
    j.insert(QStringLiteral("hedge"), codeText(d.hedge));
    j.insert(QStringLiteral("openDate"), d.openDate);
    j.insert(QStringLiteral("volume"), d.volume);
    j.insert(QStringLiteral("closeVolume"), d.closeVolume);
    j.insert(QStringLiteral("openPrice"), d.openPrice);
    j.insert(QStringLiteral("lastSettlementPrice"), d.lastSettlement);
    j.insert(QStringLiteral("closeProfitByDate"), d.closeProfitByDate);
    j.insert(QStringLiteral("closeProfitByTrade"), d.closeProfitByTrade);
    j.insert(QStringLiteral("closeAmount"), d.closeAmount);
    j.insert(QStringLiteral("margin"), d.margin);
    return j;
}

SimPositionDetail SimJson::toDetail(const QJsonObject& j)
{
    SimPositionDetail d;
    d.tradeId = idOf(j.value(QStringLiteral("tradeId")));
    d.instrument = str(j, "instrument");
    d.exchange = str(j, "exchange");
    d.direction = codeOf(j.value(QStringLiteral("direction")), '0');
    d.hedge = codeOf(j.value(QStringLiteral("hedge")), '1');
    d.openDate = str(j, "openDate");
    d.volume = integer(j, "volume");
    d.closeVolume = integer(j, "closeVolume");
    d.openPrice = num(j, "openPrice");
    d.lastSettlement = num(j, "lastSettlementPrice");
    d.closeProfitByDate = num(j, "closeProfitByDate");
    d.closeProfitByTrade = num(j, "closeProfitByTrade");
    d.closeAmount = num(j, "closeAmount");
    d.margin = num(j, "margin");
    return d;
}

QJsonObject SimJson::fromRates(const SimRates& r)
{
    QJsonObject j;
    j.insert(QStringLiteral("longMarginByMoney"), r.longMarginByMoney);
    j.insert(QStringLiteral("longMarginByVolume"), r.longMarginByVolume);
    j.insert(QStringLiteral("shortMarginByMoney"), r.shortMarginByMoney);
    j.insert(QStringLiteral("shortMarginByVolume"), r.shortMarginByVolume);
    j.insert(QStringLiteral("openByMoney"), r.openByMoney);
    j.insert(QStringLiteral("openByVolume"), r.openByVolume);
    j.insert(QStringLiteral("closeByMoney"), r.closeByMoney);
    j.insert(QStringLiteral("closeByVolume"), r.closeByVolume);
    j.insert(QStringLiteral("closeTodayByMoney"), r.closeTodayByMoney);
    j.insert(QStringLiteral("closeTodayByVolume"), r.closeTodayByVolume);
    return j;
}

SimRates SimJson::toRates(const QJsonObject& j)
{
    SimRates r;
    r.longMarginByMoney = num(j, "longMarginByMoney");
    r.longMarginByVolume = num(j, "longMarginByVolume");
    r.shortMarginByMoney = num(j, "shortMarginByMoney");
    r.shortMarginByVolume = num(j, "shortMarginByVolume");
    r.openByMoney = num(j, "openByMoney");
    r.openByVolume = num(j, "openByVolume");
    r.closeByMoney = num(j, "closeByMoney");
    r.closeByVolume = num(j, "closeByVolume");
    r.closeTodayByMoney = num(j, "closeTodayByMoney");
    r.closeTodayByVolume = num(j, "closeTodayByVolume");
    return r;
}
