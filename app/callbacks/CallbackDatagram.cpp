/*
 * Turns one comma-separated GBK callback message into a CallbackDatagram. The bytes are decoded,
 * split and trimmed, field 0 picks the type, and the field count is checked against that type's
 * minimum before values are picked out by fixed position. An unknown or short message returns
 * early with usable still false, but keeps its text and fields. The dispatcher repeats the count
 * check through leastFieldCount, because the decoding thread may not know whether the first order
 * query is done.
 */
#include "app/callbacks/CallbackDatagram.h"

#include "base/CallbackMessageNames.h"
#include "base/LotCount.h"
#include "base/OrderRecordKeys.h"
#include "base/PositionDetailKeys.h"
#include "base/TradeRecordKeys.h"

#include <QTextCodec>

#include <cmath>
#include <initializer_list>

namespace {

// One row serves both lookups: typeOfName searches by name, leastFieldCount by type. Unknown has
// no row, so no name can match it.
struct TypeEntry {
    CallbackMessageType type;
    const char* name;
    int leastFields;
};

// Least field counts, field 0 included.
constexpr TypeEntry kTypes[] = {
    {CallbackMessageType::PositionDetail, CallbackMessageName::PositionDetail, 31},
    {CallbackMessageType::TradingAccount, CallbackMessageName::TradingAccount, 22},
    {CallbackMessageType::MarginRate, CallbackMessageName::MarginRate, 13},
    {CallbackMessageType::CommissionRate, CallbackMessageName::CommissionRate, 14},
    {CallbackMessageType::Trade, CallbackMessageName::Trade, 23},
    {CallbackMessageType::Order, CallbackMessageName::Order, 52},
    {CallbackMessageType::OrderInsertError, CallbackMessageName::OrderInsertError, 33},
    {CallbackMessageType::OrderActionError, CallbackMessageName::OrderActionError, 32},
    {CallbackMessageType::TradingDay, CallbackMessageName::TradingDay, 2},
};

// The status in field 35 is the last one needed at that stage, hence 35 + 1 fields.
constexpr int kOrderFieldsBeforeFirstQuery = 36;

// The match is exact and case-sensitive, so the caller passes the name already trimmed.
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
    // A Qt build without a GBK codec gives null here; the system's 8-bit encoding is then used
    // instead.
    if (!codec)
        return QString::fromLocal8Bit(bytes);
    return codec->toUnicode(bytes);
}

// Bounds-checked reading of the split fields: an index past the end gives an empty string rather
// than an out-of-range access. Only the upper bound is checked, so an index must not be negative.
class Fields {
public:
    explicit Fields(const QStringList& fields) : m_fields(fields) {}
    QString at(int index) const { return index < m_fields.size() ? m_fields.at(index) : QString(); }
    // A lot count, clamped so that what the books and grids compute from it stays defined.
    QString lots(int index) const { return LotCount::clampText(at(index)); }
    double number(int index) const { return callbackNumber(at(index)); }

private:
    // A reference, not a copy: the list must outlive this object, so never construct it from a
    // temporary.
    const QStringList& m_fields;
};

// Where a record's plain fields stand in the datagram; lot counts are clamped.
struct FieldAt {
    // Also a reference; the entries are meant to live only for the recordOf call they are passed
    // to.
    const QString& key;
    int index;
    bool lots;
};

FieldAt text(const QString& key, int index)
{
    return {key, index, false};
}

FieldAt lots(const QString& key, int index)
{
    return {key, index, true};
}

// Every listed key ends up in the record, even when its field is missing from the datagram. A key
// listed twice would keep the later value.
QMap<QString, QString> recordOf(const Fields& f, std::initializer_list<FieldAt> fields)
{
    QMap<QString, QString> r;
    for (const FieldAt& field : fields)
        r.insert(field.key, field.lots ? f.lots(field.index) : f.at(field.index));
    return r;
}

// The position type comes from comparing fields 5 and 9 as text, so two empty fields count as
// equal. That happens for a bare end marker, whose record the dispatcher does not pass to the
// grid.
QMap<QString, QString> positionDetailRecord(const Fields& f)
{
    QMap<QString, QString> r =
        recordOf(f, {text(DetailKey::InstrumentID, 28), text(DetailKey::Direction, 4), text(DetailKey::OpenTime, 5),
                     text(DetailKey::TradeID, 6), lots(DetailKey::Volume, 7), text(DetailKey::OpenPrice, 8),
                     text(DetailKey::closeProfitByDate, 13), text(DetailKey::closeProfitByTrade, 14),
                     text(DetailKey::PositionProfit, 16), text(DetailKey::margin, 17),
                     text(DetailKey::marginRateByMoney, 19), text(DetailKey::marginRateByVolume, 20),
                     text(DetailKey::settlementPrice, 21), text(DetailKey::ExchangeID, 12)});
    // Opened on the trading day itself: today's position.
    r.insert(DetailKey::PositionType, f.at(5) == f.at(9) ? QStringLiteral("今仓") : QStringLiteral("昨仓"));
    // Any value other than "1", an empty one included, gets the second label.
    r.insert(DetailKey::HedgeFlag, f.at(3) == QLatin1String("1") ? QStringLiteral("投机") : QStringLiteral("套保"));
    return r;
}

QMap<QString, QString> tradeRecord(const Fields& f)
{
    return recordOf(f, {text(TradeKey::ExchangeID, 6), text(TradeKey::InstrumentID, 3), text(TradeKey::OrderRef, 4),
                        text(TradeKey::OrderSysID, 9), text(TradeKey::Direction, 8), text(TradeKey::Offset, 14),
                        lots(TradeKey::Volume, 17), text(TradeKey::Price, 16), text(TradeKey::TradeTime, 19),
                        text(TradeKey::TradeID, 7)});
}

// Before the first order query the datagram may have as few as 36 fields; the status message and
// the times, which stand further back, are then empty.
QMap<QString, QString> orderRecord(const Fields& f)
{
    QMap<QString, QString> r =
        recordOf(f, {text(OrderKey::ExchangeID, 23), text(OrderKey::InstrumentID, 3), text(OrderKey::OrderRef, 4),
                     text(OrderKey::OrderSysID, 33), text(OrderKey::Direction, 7), text(OrderKey::Offset, 8),
                     text(OrderKey::OrderStatus, 35), text(OrderKey::StatusMsg, 51), text(OrderKey::LimitPrice, 10),
                     lots(OrderKey::VolumeTotalOriginal, 11), lots(OrderKey::VolumeTraded, 37),
                     text(OrderKey::InsertTime, 40), text(OrderKey::CancelTime, 44), text(OrderKey::InsertDate, 39),
                     text(OrderKey::UpdateTime, 43), text(OrderKey::HedgeFlag, 9)});
    // No field is read for this key, so it holds "0" for every order.
    r.insert(OrderKey::TradingPrice, QStringLiteral("0"));
    return r;
}

} // namespace

int leastFieldCount(CallbackMessageType type, bool orderQueryDone)
{
    // Must come before the table search, whose Order row gives 52. An order of 40 fields is thus
    // usable when decoded with false, yet the dispatcher drops it once the first query is done.
    if (type == CallbackMessageType::Order && !orderQueryDone)
        return kOrderFieldsBeforeFirstQuery;
    for (const TypeEntry& entry : kTypes) {
        if (entry.type == type)
            return entry.leastFields;
    }
    // Reached for Unknown. A minimum of 0 rejects nothing, so callers have to rule that type out
    // themselves.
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
    // Empty parts must stay, since all reading is by position: "A,,C" has to keep C at index 2.
    const QStringList raw = d.text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    d.fields.reserve(raw.size());
    for (const QString& field : raw)
        d.fields.append(field.trimmed());
    d.typeName = d.fields.value(0);
    d.type = typeOfName(d.typeName);
    if (d.type == CallbackMessageType::Unknown)
        return d;

    const int count = d.fields.size();
    // Only two of the types leave a diagnostic; the others are dropped without one.
    if (count < leastFieldCount(d.type, orderQueryDone)) {
        if (d.type == CallbackMessageType::PositionDetail)
            d.diagnostic = QStringLiteral("OnRspQryInvestorPositionDetail数据字段不足，当前字段数: %1").arg(count);
        else if (d.type == CallbackMessageType::Trade)
            d.diagnostic = QStringLiteral("OnRtnTrade数据字段不足，当前字段数: %1").arg(count);
        return d;
    }
    d.usable = true;

    // The minimum counts cover the indexes read below, for example 30 with 31 fields for a
    // position detail. The exceptions are a trade's field 27 and an order accepted with fewer than
    // 52 fields.
    const Fields f(d.fields);
    switch (d.type) {
    case CallbackMessageType::PositionDetail:
        d.record = positionDetailRecord(f);
        // Only the exact lower-case text ends the answer, upon which the dispatcher completes it
        // and commits the close profit.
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
        // Fields 12 and 14, the order's conditions, are not in this record; the dispatcher takes
        // them from d.fields.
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
        // Not clamped like the insert error's volume, because this is a change in volume and not a
        // lot count.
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
