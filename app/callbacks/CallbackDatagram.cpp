#include "app/callbacks/CallbackDatagram.h"

#include "base/LotCount.h"

#include <QTextCodec>

#include <cmath>

namespace {

struct TypeEntry {
    CallbackMessageType type;
    const char* name;
    int leastFields;
};

// Least field counts, field 0 included.
constexpr TypeEntry kTypes[] = {
    {CallbackMessageType::PositionDetail, "OnRspQryInvestorPositionDetail", 31},
    {CallbackMessageType::TradingAccount, "OnRspQryTradingAccount", 22},
    {CallbackMessageType::MarginRate, "OnRspQryInstrumentMarginRate", 13},
    {CallbackMessageType::CommissionRate, "OnRspQryInstrumentCommissionRate", 14},
    {CallbackMessageType::Trade, "OnRtnTrade", 23},
    {CallbackMessageType::Order, "OnRtnOrder", 52},
    {CallbackMessageType::OrderInsertError, "OnErrRtnOrderInsert", 33},
    {CallbackMessageType::OrderActionError, "OnErrRtnOrderAction", 32},
    {CallbackMessageType::TradingDay, "OnRtnTradingDay", 2},
};

constexpr int kOrderFieldsBeforeFirstQuery = 36;

CallbackMessageType typeOfName(const QString& name)
{
    for (const TypeEntry& entry : kTypes) {
        if (name == QLatin1String(entry.name))
            return entry.type;
    }
    return CallbackMessageType::Unknown;
}

QString decodeGbk(const QByteArray& bytes)
{
    // Invalid sequences come out as replacement characters; the message is
    // then handled as far as its fields allow.
    static QTextCodec* const codec = QTextCodec::codecForName("GBK");
    if (!codec)
        return QString::fromLocal8Bit(bytes);
    return codec->toUnicode(bytes);
}

class Fields {
public:
    explicit Fields(const QStringList& fields) : m_fields(fields) {}
    QString at(int index) const { return index < m_fields.size() ? m_fields.at(index) : QString(); }
    // A lot count, clamped so that what the books and grids compute from it stays defined.
    QString lots(int index) const { return LotCount::clampText(at(index)); }
    double number(int index) const { return callbackNumber(at(index)); }

private:
    const QStringList& m_fields;
};

QMap<QString, QString> positionDetailRecord(const Fields& f)
{
    QMap<QString, QString> r;
    r.insert(QStringLiteral("InstrumentID"), f.at(28));
    r.insert(QStringLiteral("Direction"), f.at(4));
    r.insert(QStringLiteral("OpenTime"), f.at(5));
    r.insert(QStringLiteral("TradeID"), f.at(6));
    r.insert(QStringLiteral("Volume"), f.lots(7));
    r.insert(QStringLiteral("OpenPrice"), f.at(8));
    // Opened on the trading day itself: today's position.
    r.insert(QStringLiteral("PositionType"), f.at(5) == f.at(9) ? QStringLiteral("今仓") : QStringLiteral("昨仓"));
    r.insert(QStringLiteral("closeProfitByDate"), f.at(13));
    r.insert(QStringLiteral("closeProfitByTrade"), f.at(14));
    r.insert(QStringLiteral("PositionProfit"), f.at(16));
    r.insert(QStringLiteral("margin"), f.at(17));
    r.insert(QStringLiteral("marginRateByMoney"), f.at(19));
    r.insert(QStringLiteral("marginRateByVolume"), f.at(20));
    r.insert(QStringLiteral("HedgeFlag"),
             f.at(3) == QLatin1String("1") ? QStringLiteral("投机") : QStringLiteral("套保"));
    r.insert(QStringLiteral("settlementPrice"), f.at(21));
    r.insert(QStringLiteral("ExchangeID"), f.at(12));
    return r;
}

QMap<QString, QString> tradeRecord(const Fields& f)
{
    QMap<QString, QString> r;
    r.insert(QStringLiteral("ExchangeID"), f.at(6));
    r.insert(QStringLiteral("InstrumentID"), f.at(3));
    r.insert(QStringLiteral("OrderRef"), f.at(4));
    r.insert(QStringLiteral("OrderSysID"), f.at(9));
    r.insert(QStringLiteral("Direction"), f.at(8));
    r.insert(QStringLiteral("Offset"), f.at(14));
    r.insert(QStringLiteral("Volume"), f.lots(17));
    r.insert(QStringLiteral("Price"), f.at(16));
    r.insert(QStringLiteral("TradeTime"), f.at(19));
    r.insert(QStringLiteral("TradeID"), f.at(7));
    return r;
}

QMap<QString, QString> orderRecord(const Fields& f)
{
    QMap<QString, QString> r;
    r.insert(QStringLiteral("ExchangeID"), f.at(23));
    r.insert(QStringLiteral("InstrumentID"), f.at(3));
    r.insert(QStringLiteral("OrderRef"), f.at(4));
    r.insert(QStringLiteral("OrderSysID"), f.at(33));
    r.insert(QStringLiteral("Direction"), f.at(7));
    r.insert(QStringLiteral("Offset"), f.at(8));
    r.insert(QStringLiteral("OrderStatus"), f.at(35));
    r.insert(QStringLiteral("StatusMsg"), f.at(51));
    r.insert(QStringLiteral("LimitPrice"), f.at(10));
    r.insert(QStringLiteral("VolumeTotalOriginal"), f.lots(11));
    r.insert(QStringLiteral("VolumeTraded"), f.lots(37));
    r.insert(QStringLiteral("InsertTime"), f.at(40));
    r.insert(QStringLiteral("CancelTime"), f.at(44));
    r.insert(QStringLiteral("InsertDate"), f.at(39));
    r.insert(QStringLiteral("UpdateTime"), f.at(43));
    r.insert(QStringLiteral("TradingPrice"), QStringLiteral("0"));
    r.insert(QStringLiteral("HedgeFlag"), f.at(9));
    return r;
}

} // namespace

int leastFieldCount(CallbackMessageType type, bool orderQueryDone)
{
    if (type == CallbackMessageType::Order && !orderQueryDone)
        return kOrderFieldsBeforeFirstQuery;
    for (const TypeEntry& entry : kTypes) {
        if (entry.type == type)
            return entry.leastFields;
    }
    return 0;
}

double callbackNumber(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

CallbackDatagram decodeCallbackDatagram(const QByteArray& bytes, bool orderQueryDone)
{
    CallbackDatagram d;
    d.bytes = bytes;
    d.text = decodeGbk(bytes);
    const QStringList raw = d.text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    d.fields.reserve(raw.size());
    for (const QString& field : raw)
        d.fields.append(field.trimmed());
    d.typeName = d.fields.value(0);
    d.type = typeOfName(d.typeName);
    if (d.type == CallbackMessageType::Unknown)
        return d;

    const int count = d.fields.size();
    if (count < leastFieldCount(d.type, orderQueryDone)) {
        if (d.type == CallbackMessageType::PositionDetail)
            d.diagnostic = QStringLiteral("OnRspQryInvestorPositionDetail数据字段不足，当前字段数: %1").arg(count);
        else if (d.type == CallbackMessageType::Trade)
            d.diagnostic = QStringLiteral("OnRtnTrade数据字段不足，当前字段数: %1").arg(count);
        return d;
    }
    d.usable = true;

    const Fields f(d.fields);
    switch (d.type) {
    case CallbackMessageType::PositionDetail:
        d.record = positionDetailRecord(f);
        d.lastDetailOfAnswer = f.at(30) == QLatin1String("true");
        d.tradingDay = f.at(9);
        break;
    case CallbackMessageType::TradingAccount:
        d.account.staticEquity = f.number(6);
        d.account.frozenMargin = f.number(12);
        d.account.frozenCommission = f.number(14);
        d.account.margin = f.number(15);
        d.account.commission = f.number(17);
        d.account.closeProfit = f.number(18);
        break;
    case CallbackMessageType::MarginRate:
        d.rateContract = f.at(12);
        d.marginRate.longByMoney = f.number(5);
        d.marginRate.longByVolume = f.number(6);
        d.marginRate.shortByMoney = f.number(7);
        d.marginRate.shortByVolume = f.number(8);
        break;
    case CallbackMessageType::CommissionRate:
        d.rateContract = f.at(13);
        d.commissionRate.openByMoney = f.number(4);
        d.commissionRate.openByVolume = f.number(5);
        d.commissionRate.closeByMoney = f.number(6);
        d.commissionRate.closeByVolume = f.number(7);
        d.commissionRate.closeTodayByMoney = f.number(8);
        d.commissionRate.closeTodayByVolume = f.number(9);
        break;
    case CallbackMessageType::Trade:
        d.record = tradeRecord(f);
        // Past the fields a trade must have: a shorter one simply tells no day.
        d.tradingDay = f.at(27);
        break;
    case CallbackMessageType::Order:
        d.record = orderRecord(f);
        break;
    case CallbackMessageType::OrderInsertError:
        d.error.contract = f.at(3);
        d.error.direction = f.at(7);
        d.error.offset = f.at(8);
        d.error.hedgeFlag = f.at(9);
        d.error.price = f.at(10);
        d.error.volume = f.lots(11);
        d.error.errorText = f.at(32);
        break;
    case CallbackMessageType::OrderActionError:
        d.error.contract = f.at(25);
        d.error.orderSysId = f.at(9);
        d.error.price = f.at(11);
        d.error.volume = f.at(12);
        d.error.errorText = f.at(31);
        break;
    case CallbackMessageType::TradingDay:
        d.tradingDay = f.at(1);
        break;
    case CallbackMessageType::Unknown:
        break;
    }
    return d;
}
