#include "sim/core/SimJson.h"

#include "base/JsonNumber.h"

#include <tuple>
#include <utility>
#include <vector>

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

namespace {
// A record's fields with their JSON keys, by kind: writing and reading name
// each key once, so the two always agree.
template <typename Record> struct FieldTable {
    std::vector<std::pair<const char*, qint64 Record::*>> ids; // as text: a double would lose digits
    std::vector<std::pair<const char*, QString Record::*>> texts;
    std::vector<std::tuple<const char*, char Record::*, char>> codes; // with the code an empty text reads as
    std::vector<std::pair<const char*, int Record::*>> integers;
    std::vector<std::pair<const char*, double Record::*>> numbers;
};

template <typename Record> QJsonObject writeFields(const Record& record, const FieldTable<Record>& table)
{
    QJsonObject j;
    for (const auto& [key, member] : table.ids)
        j.insert(QLatin1String(key), QString::number(record.*member));
    for (const auto& [key, member] : table.texts)
        j.insert(QLatin1String(key), record.*member);
    for (const auto& code : table.codes)
        j.insert(QLatin1String(std::get<0>(code)), SimJson::codeText(record.*std::get<1>(code)));
    for (const auto& [key, member] : table.integers)
        j.insert(QLatin1String(key), record.*member);
    for (const auto& [key, member] : table.numbers)
        j.insert(QLatin1String(key), record.*member);
    return j;
}

// A key that is missing reads as empty or zero, not as the record's default.
template <typename Record> Record readFields(const QJsonObject& j, const FieldTable<Record>& table)
{
    Record record;
    for (const auto& [key, member] : table.ids)
        record.*member = idOf(j.value(QLatin1String(key)));
    for (const auto& [key, member] : table.texts)
        record.*member = str(j, key);
    for (const auto& [key, member, fallback] : table.codes)
        record.*member = SimJson::codeOf(j.value(QLatin1String(key)), fallback);
    for (const auto& [key, member] : table.integers)
        record.*member = integer(j, key);
    for (const auto& [key, member] : table.numbers)
        record.*member = num(j, key);
    return record;
}

const FieldTable<SimOrder>& orderFields()
{
    static const FieldTable<SimOrder> table{{{"orderSysId", &SimOrder::orderSysId}},
                                            {{"userId", &SimOrder::userId},
                                             {"orderRef", &SimOrder::orderRef},
                                             {"instrument", &SimOrder::instrument},
                                             {"exchange", &SimOrder::exchange},
                                             {"statusMsg", &SimOrder::statusMsg},
                                             {"tradingDay", &SimOrder::tradingDay},
                                             {"insertDate", &SimOrder::insertDate},
                                             {"insertTime", &SimOrder::insertTime},
                                             {"updateTime", &SimOrder::updateTime},
                                             {"cancelTime", &SimOrder::cancelTime}},
                                            {{"direction", &SimOrder::direction, '0'},
                                             {"offset", &SimOrder::offset, '0'},
                                             {"hedge", &SimOrder::hedge, '1'},
                                             {"status", &SimOrder::status, 'a'}},
                                            {{"volume", &SimOrder::volume},
                                             {"volumeTraded", &SimOrder::volumeTraded},
                                             {"frontId", &SimOrder::frontId},
                                             {"sessionId", &SimOrder::sessionId}},
                                            {{"limitPrice", &SimOrder::limitPrice},
                                             {"frozenMargin", &SimOrder::frozenMargin},
                                             {"frozenCommission", &SimOrder::frozenCommission}}};
    return table;
}

const FieldTable<SimTrade>& tradeFields()
{
    static const FieldTable<SimTrade> table{{{"tradeId", &SimTrade::tradeId}, {"orderSysId", &SimTrade::orderSysId}},
                                            {{"userId", &SimTrade::userId},
                                             {"orderRef", &SimTrade::orderRef},
                                             {"instrument", &SimTrade::instrument},
                                             {"exchange", &SimTrade::exchange},
                                             {"tradeDate", &SimTrade::tradeDate},
                                             {"tradeTime", &SimTrade::tradeTime},
                                             {"tradingDay", &SimTrade::tradingDay}},
                                            {{"direction", &SimTrade::direction, '0'},
                                             {"offset", &SimTrade::offset, '0'},
                                             {"hedge", &SimTrade::hedge, '1'}},
                                            {{"volume", &SimTrade::volume}},
                                            {{"price", &SimTrade::price}}};
    return table;
}

const FieldTable<SimPositionDetail>& detailFields()
{
    static const FieldTable<SimPositionDetail> table{
        {{"tradeId", &SimPositionDetail::tradeId}},
        {{"instrument", &SimPositionDetail::instrument},
         {"exchange", &SimPositionDetail::exchange},
         {"openDate", &SimPositionDetail::openDate}},
        {{"direction", &SimPositionDetail::direction, '0'}, {"hedge", &SimPositionDetail::hedge, '1'}},
        {{"volume", &SimPositionDetail::volume}, {"closeVolume", &SimPositionDetail::closeVolume}},
        {{"openPrice", &SimPositionDetail::openPrice},
         {"lastSettlementPrice", &SimPositionDetail::lastSettlement},
         {"closeProfitByDate", &SimPositionDetail::closeProfitByDate},
         {"closeProfitByTrade", &SimPositionDetail::closeProfitByTrade},
         {"closeAmount", &SimPositionDetail::closeAmount},
         {"margin", &SimPositionDetail::margin}}};
    return table;
}

const FieldTable<SimRates>& ratesFields()
{
    static const FieldTable<SimRates> table{{},
                                            {},
                                            {},
                                            {},
                                            {{"longMarginByMoney", &SimRates::longMarginByMoney},
                                             {"longMarginByVolume", &SimRates::longMarginByVolume},
                                             {"shortMarginByMoney", &SimRates::shortMarginByMoney},
                                             {"shortMarginByVolume", &SimRates::shortMarginByVolume},
                                             {"openByMoney", &SimRates::openByMoney},
                                             {"openByVolume", &SimRates::openByVolume},
                                             {"closeByMoney", &SimRates::closeByMoney},
                                             {"closeByVolume", &SimRates::closeByVolume},
                                             {"closeTodayByMoney", &SimRates::closeTodayByMoney},
                                             {"closeTodayByVolume", &SimRates::closeTodayByVolume}}};
    return table;
}
} // namespace

QJsonObject SimJson::fromOrder(const SimOrder& o)
{
    QJsonObject j = writeFields(o, orderFields());
    j.insert(QStringLiteral("priceType"), priceTypeText(o.priceType));
    j.insert(QStringLiteral("timeInForce"), timeInForceText(o.timeInForce));
    j.insert(QStringLiteral("closeBucket"), closeBucketText(o.closeBucket));
    return j;
}

SimOrder SimJson::toOrder(const QJsonObject& j)
{
    SimOrder o = readFields(j, orderFields());
    o.priceType = priceTypeOf(str(j, "priceType"));
    o.timeInForce = timeInForceOf(str(j, "timeInForce"));
    o.closeBucket = closeBucketOf(str(j, "closeBucket"));
    return o;
}

QJsonObject SimJson::fromTrade(const SimTrade& t)
{
    return writeFields(t, tradeFields());
}

SimTrade SimJson::toTrade(const QJsonObject& j)
{
    return readFields(j, tradeFields());
}

QJsonObject SimJson::fromDetail(const SimPositionDetail& d)
{
    return writeFields(d, detailFields());
}

SimPositionDetail SimJson::toDetail(const QJsonObject& j)
{
    return readFields(j, detailFields());
}

QJsonObject SimJson::fromRates(const SimRates& r)
{
    return writeFields(r, ratesFields());
}

SimRates SimJson::toRates(const QJsonObject& j)
{
    return readFields(j, ratesFields());
}
