/*
 * Turns the front's JSON records into the comma-separated GBK datagrams of the trade callbacks.
 * Each builder creates a row with its message's fixed number of fields, fills it by wire position
 * from the record, the identity and constants, and lets the row clean, join and encode itself.
 * Nothing is kept between calls, so a datagram depends on its arguments alone. A key absent from a
 * record becomes an empty text or 0 instead of an error, and the field count stays the same.
 * Order, trade and error datagrams format order numbers through the same helpers, so a receiver
 * can match them.
 */
#include "sim/core/CallbackDatagrams.h"

#include "base/CallbackMessageNames.h"
#include "sim/core/GbkText.h"

#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

// One datagram under construction: fixed number of fields, all empty at
// first, so a field that is not set still keeps its place.
class Fields {
public:
    // The count includes the type in field 0, so the highest index is count - 1. Receivers read by
    // position: inserting a field would shift all that follow.
    Fields(const char* type, int count) : m_fields(count) { m_fields[0] = QLatin1String(type); }
    void set(int index, const QString& value) { m_fields[index] = value; }
    // For ASCII literals; Chinese text has to come in as a QString, since these bytes are read as
    // Latin-1.
    void set(int index, const char* value) { m_fields[index] = QLatin1String(value); }
    void setNumber(int index, double value) { m_fields[index] = CallbackDatagrams::number(value); }
    void setInt(int index, qint64 value) { m_fields[index] = QString::number(value); }
    // Cleaning works on copies and comes before the join, so the only plain commas left are
    // separators: a status text "a,b" stays one field and a 67-field order still splits into 67.
    // Encoding comes last, on the complete line.
    QByteArray bytes() const
    {
        QStringList clean;
        clean.reserve(m_fields.size());
        for (QString field : m_fields) {
            field.replace(QLatin1Char(','), QChar(0xFF0C)); // full-width comma
            field.replace(QLatin1Char('\r'), QLatin1Char(' '));
            field.replace(QLatin1Char('\n'), QLatin1Char(' '));
            clean.append(field);
        }
        return GbkText::encode(clean.join(QLatin1Char(',')));
    }

private:
    QVector<QString> m_fields;
};

// Gives an empty text when the key is missing or holds something other than a string; a JSON
// number is not converted.
QString str(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toString();
}

// Gives 0 when the key is missing or its value is not a JSON number, even for a text such as
// "3500".
double num(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toDouble();
}

// Only "market" gives "1"; any other value, a missing one included, counts as a limit price.
QString orderPriceType(const QJsonObject& o)
{
    return str(o, "priceType") == QLatin1String("market") ? QStringLiteral("1") : QStringLiteral("2");
}

} // namespace

QString CallbackDatagrams::timeConditionOf(const QJsonObject& o)
{
    // The price type is tested too, so a market order is immediate even without a timeInForce; a
    // limit order without one becomes a day order.
    const QString tif = str(o, "timeInForce");
    return tif == QLatin1String("FAK") || tif == QLatin1String("FOK") || str(o, "priceType") == QLatin1String("market")
               ? QStringLiteral("1")
               : QStringLiteral("3");
}

QString CallbackDatagrams::volumeConditionOf(const QJsonObject& o)
{
    // Read together with the time condition: FAK gives "1" and "1", FOK "1" and "3", a day order
    // "3" and "1".
    return str(o, "timeInForce") == QLatin1String("FOK") ? QStringLiteral("3") : QStringLiteral("1");
}

namespace {

// The order number padded with zeros: "123" becomes "000000000123". An empty number gives twelve
// zeros, so a caller that wants an empty field must test for that first. Longer numbers are not
// cut.
QString localId(const QString& orderSysId)
{
    return orderSysId.trimmed().rightJustified(12, QLatin1Char('0'));
}

} // namespace

// Plain decimal text without exponent, up to ten decimals and no trailing zeros: 3500.5 is printed
// as "3500.5000000000" and cut to "3500.5", while 3500 loses its point as well.
QString CallbackDatagrams::number(double value)
{
    // NaN and infinity would otherwise be printed as words in a numeric field.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    QString text = QString::number(value, 'f', 10);
    // Zeros may go only behind a decimal point; without this test a whole number such as "3500"
    // could shrink to "35".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A tiny negative value such as -1e-12 rounds to "-0.0000000000" and is trimmed to "-0"; the
    // sign is dropped here.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString CallbackDatagrams::paddedOrderSysId(const QString& orderSysId)
{
    // Exchanges write order numbers right-aligned in 12 places.
    const QString id = orderSysId.trimmed();
    // An empty number stays empty instead of becoming twelve blanks. Trimming first means an
    // already padded number comes out the same: "123" gets nine leading blanks either way.
    return id.isEmpty() ? QString() : id.rightJustified(12, QLatin1Char(' '));
}

QStringList CallbackDatagrams::fields(const QByteArray& datagram)
{
    // Empty parts are kept, so list indices equal the wire positions. Replaced commas and line
    // breaks are not restored.
    return GbkText::decode(datagram).split(QLatin1Char(','));
}

// One record of an answer. isLast has to be true on the final record only: the panel removes the
// details an answer did not name once the end marker arrives.
QByteArray CallbackDatagrams::positionDetail(const QJsonObject& d, const Identity& who, bool isLast)
{
    Fields f(CallbackMessageName::PositionDetail, 31);
    f.set(1, who.brokerId);
    f.set(2, who.userId);
    f.set(3, str(d, "hedge"));
    f.set(4, str(d, "direction"));
    f.set(5, str(d, "openDate"));
    f.set(6, str(d, "tradeId"));
    // toInt yields 0 for a missing volume and also for a number with a fraction.
    f.setInt(7, d.value(QStringLiteral("volume")).toInt());
    f.setNumber(8, num(d, "openPrice"));
    f.set(9, str(d, "tradingDay"));
    f.set(10, "1"); // settlement number
    f.set(11, "0"); // trade type: ordinary
    f.set(12, str(d, "exchange"));
    f.setNumber(13, num(d, "closeProfitByDate"));
    f.setNumber(14, num(d, "closeProfitByTrade"));
    // The panel takes 16 as the mark-to-market profit (from the cost basis:
    // the last settlement price of a yesterday lot), so by date goes there.
    f.setNumber(15, num(d, "positionProfitByTrade"));
    f.setNumber(16, num(d, "positionProfitByDate"));
    f.setNumber(17, num(d, "margin"));
    f.setNumber(18, num(d, "margin")); // exchange margin
    f.setNumber(19, num(d, "marginRateByMoney"));
    f.setNumber(20, num(d, "marginRateByVolume"));
    f.setNumber(21, num(d, "lastSettlementPrice"));
    f.setNumber(22, num(d, "settlementPrice"));
    f.setInt(23, d.value(QStringLiteral("closeVolume")).toInt());
    f.setNumber(24, num(d, "closeAmount"));
    f.set(25, "0"); // time first volume
    f.set(26, "");  // investment unit
    f.set(27, "#"); // special position type: none
    f.set(28, str(d, "instrument"));
    f.set(29, ""); // combination contract
    f.set(30, isLast ? "true" : "false");
    return f.bytes();
}

QByteArray CallbackDatagrams::emptyPositionDetailAnswer()
{
    // Keeps the length and marker position of a normal record, so the receiver finds the end
    // marker in field 30 here too.
    Fields f(CallbackMessageName::PositionDetail, 31);
    f.set(30, "true");
    return f.bytes();
}

QByteArray CallbackDatagrams::rtnTradingDay(const QString& tradingDay, const Identity& who)
{
    Fields f(CallbackMessageName::TradingDay, 3);
    f.set(1, tradingDay);
    f.set(2, who.userId);
    return f.bytes();
}

// The balance figures come from the record as they are; the mortgage, deposit, withdrawal and
// interest fields are constant zeros and take no part in them.
QByteArray CallbackDatagrams::tradingAccount(const QJsonObject& a, const Identity& who)
{
    Fields f(CallbackMessageName::TradingAccount, 25);
    f.set(1, who.brokerId);
    f.set(2, who.userId);
    f.set(3, "0"); // previous mortgage
    f.set(4, "0"); // previous credit
    f.set(5, "0"); // previous deposit
    f.setNumber(6, num(a, "preBalance"));
    f.set(7, "0");  // previous margin
    f.set(8, "0");  // interest base
    f.set(9, "0");  // interest
    f.set(10, "0"); // deposit
    f.set(11, "0"); // withdraw
    f.setNumber(12, num(a, "frozenMargin"));
    f.set(13, "0"); // frozen cash
    f.setNumber(14, num(a, "frozenCommission"));
    f.setNumber(15, num(a, "currMargin"));
    f.set(16, "0"); // cash in
    f.setNumber(17, num(a, "commission"));
    f.setNumber(18, num(a, "closeProfit"));
    f.setNumber(19, num(a, "positionProfit"));
    f.setNumber(20, num(a, "balance"));
    f.setNumber(21, num(a, "available"));
    // The quota never goes below zero, while the available money before it keeps its sign: -250
    // available gives "-250" in 21 and "0" in 22.
    f.setNumber(22, std::max(0.0, num(a, "available"))); // withdraw quota
    f.set(23, "0");                                      // reserve
    f.set(24, str(a, "tradingDay"));
    return f.bytes();
}

// Long and short sides each carry a rate on the contract value and an amount per lot. The hedge
// field is fixed, so the record's rates are always reported for speculation.
QByteArray CallbackDatagrams::marginRate(const QJsonObject& r, const Identity& who)
{
    Fields f(CallbackMessageName::MarginRate, 13);
    f.set(1, who.brokerId);
    f.set(2, "1"); // investor range: single investor
    f.set(3, who.userId);
    f.set(4, "1"); // speculation
    f.setNumber(5, num(r, "longMarginByMoney"));
    f.setNumber(6, num(r, "longMarginByVolume"));
    f.setNumber(7, num(r, "shortMarginByMoney"));
    f.setNumber(8, num(r, "shortMarginByVolume"));
    f.set(9, "0"); // not relative to the exchange's rate
    f.set(10, str(r, "exchange"));
    f.set(11, ""); // investment unit
    f.set(12, str(r, "instrument"));
    return f.bytes();
}

QByteArray CallbackDatagrams::commissionRate(const QJsonObject& r, const Identity& who)
{
    // Opening, closing and closing today's lots have separate rates, each as a share of turnover
    // and as an amount per lot.
    Fields f(CallbackMessageName::CommissionRate, 14);
    f.set(1, who.brokerId);
    f.set(2, "1");
    f.set(3, who.userId);
    f.setNumber(4, num(r, "openByMoney"));
    f.setNumber(5, num(r, "openByVolume"));
    f.setNumber(6, num(r, "closeByMoney"));
    f.setNumber(7, num(r, "closeByVolume"));
    f.setNumber(8, num(r, "closeTodayByMoney"));
    f.setNumber(9, num(r, "closeTodayByVolume"));
    f.set(10, str(r, "exchange"));
    f.set(11, "1"); // business type: futures
    f.set(12, "");  // investment unit
    f.set(13, str(r, "instrument"));
    return f.bytes();
}

// A full picture of the order at one moment, built the same way for every status; the receiver
// tells a new, filled or cancelled order by the status and volume fields.
QByteArray CallbackDatagrams::rtnOrder(const QJsonObject& o, const Identity& who)
{
    // One number goes out in three forms: "123" is zero-padded in 22, blank-padded in 33 and bare
    // in 47 and 54. Without a number 22 holds twelve zeros and the other three are empty.
    const QString sysId = str(o, "orderSysId");
    const int volume = o.value(QStringLiteral("volume")).toInt();
    const int traded = o.value(QStringLiteral("volumeTraded")).toInt();
    const QString status = str(o, "status");
    Fields f(CallbackMessageName::Order, 67);
    f.set(1, who.brokerId);
    f.set(2, who.userId);
    f.set(3, str(o, "instrument"));
    f.set(4, str(o, "orderRef"));
    f.set(5, who.userId);
    f.set(6, orderPriceType(o));
    f.set(7, str(o, "direction"));
    f.set(8, str(o, "offset"));
    f.set(9, str(o, "hedge"));
    f.setNumber(10, num(o, "limitPrice"));
    f.setInt(11, volume);
    f.set(12, timeConditionOf(o));
    f.set(13, ""); // good-till date
    f.set(14, volumeConditionOf(o));
    f.set(15, "1"); // least volume
    f.set(16, "1"); // contingent condition: immediately
    f.set(17, "0"); // stop price
    f.set(18, "0"); // not a forced close
    f.set(19, "0"); // not auto-suspended
    f.set(20, "");  // business unit
    f.set(21, "0"); // request number
    f.set(22, localId(sysId));
    f.set(23, str(o, "exchange"));
    f.set(24, who.brokerId);                             // participant
    f.set(25, who.userId);                               // client
    f.set(26, str(o, "instrument"));                     // exchange's contract code
    f.set(27, "korvelSim");                              // trader
    f.set(28, "1");                                      // install number
    // Only status "a" counts as merely submitted; every other status, cancelled ones included,
    // reports "3".
    f.set(29, status == QLatin1String("a") ? "0" : "3"); // submitted / accepted
    f.setInt(30, 1);                                     // notify sequence
    f.set(31, str(o, "tradingDay"));
    f.set(32, "1"); // settlement number
    f.set(33, paddedOrderSysId(sysId));
    f.set(34, "0"); // order source: participant
    f.set(35, status);
    f.set(36, "0"); // ordinary order
    f.setInt(37, traded);
    f.setInt(38, std::max(0, volume - traded));
    // The open remainder: 5 lots with 3 traded leave 2. The floor at 0 keeps a traded volume above
    // the order's from giving a negative number.
    f.set(39, str(o, "insertDate"));
    f.set(40, str(o, "insertTime"));
    f.set(41, ""); // active time
    f.set(42, ""); // suspend time
    f.set(43, str(o, "updateTime"));
    f.set(44, str(o, "cancelTime"));
    f.set(45, "");              // active trader
    f.set(46, "");              // clearing participant
    f.set(47, sysId.trimmed()); // sequence number
    // The order's own front and session win, so an order placed in another session keeps its
    // origin. The identity's values fill in only when the record has no number there; a stored 0
    // is kept.
    f.setInt(48, o.value(QStringLiteral("frontId")).toInt(who.frontId));
    f.setInt(49, o.value(QStringLiteral("sessionId")).toInt(who.sessionId));
    f.set(50, "korvelSim"); // user product
    f.set(51, str(o, "statusMsg"));
    f.set(52, "0");             // user forced close
    f.set(53, "");              // active user
    f.set(54, sysId.trimmed()); // broker order sequence
    f.set(55, "");              // related order number
    f.setInt(56, traded);       // CZCE traded volume
    f.set(57, "0");             // not a swap order
    f.set(58, "");              // branch
    f.set(59, "");              // investment unit
    f.set(60, who.userId);      // account
    f.set(61, "CNY");
    f.set(62, "");
    f.set(63, ""); // MAC address
    f.set(64, str(o, "instrument"));
    f.set(65, str(o, "instrument"));
    f.set(66, "127.0.0.1");
    return f.bytes();
}

// Reports one fill. orderRef, exchange and order number tie it to its order.
QByteArray CallbackDatagrams::rtnTrade(const QJsonObject& t, const Identity& who)
{
    const QString sysId = str(t, "orderSysId");
    Fields f(CallbackMessageName::Trade, 34);
    f.set(1, who.brokerId);
    f.set(2, who.userId);
    f.set(3, str(t, "instrument"));
    f.set(4, str(t, "orderRef"));
    f.set(5, who.userId);
    f.set(6, str(t, "exchange"));
    f.set(7, str(t, "tradeId"));
    f.set(8, str(t, "direction"));
    // Padded exactly as in the order datagram, so the two texts can be compared directly.
    f.set(9, paddedOrderSysId(sysId));
    f.set(10, who.brokerId);         // participant
    f.set(11, who.userId);           // client
    f.set(12, "1");                  // trading role: broker
    f.set(13, str(t, "instrument")); // exchange's contract code
    f.set(14, str(t, "offset"));
    f.set(15, str(t, "hedge"));
    f.setNumber(16, num(t, "price"));
    // The lots of this fill alone, not the order's running total.
    f.setInt(17, t.value(QStringLiteral("volume")).toInt());
    f.set(18, str(t, "tradeDate"));
    f.set(19, str(t, "tradeTime"));
    f.set(20, "0");         // ordinary trade
    f.set(21, "0");         // price source: last price
    f.set(22, "korvelSim"); // trader
    f.set(23, localId(sysId));
    f.set(24, "");                // clearing participant
    f.set(25, "");                // business unit
    f.set(26, str(t, "tradeId")); // sequence number
    f.set(27, str(t, "tradingDay"));
    f.set(28, "1");             // settlement number
    f.set(29, sysId.trimmed()); // broker order sequence
    f.set(30, "0");             // trade source: private flow
    f.set(31, "");              // investment unit
    f.set(32, str(t, "instrument"));
    f.set(33, str(t, "instrument"));
    return f.bytes();
}

// Built from the insert request rather than an order record, so there is no order number, status
// or traded volume to report. The conditions come from the same helpers as in the order datagram,
// so both describe an order alike.
QByteArray CallbackDatagrams::errRtnOrderInsert(const QJsonObject& r, const Identity& who, int errorId,
                                                const QString& errorText)
{
    Fields f(CallbackMessageName::OrderInsertError, 33);
    f.set(1, who.brokerId);
    f.set(2, who.userId);
    f.set(3, str(r, "instrument"));
    f.set(4, str(r, "orderRef"));
    f.set(5, who.userId);
    f.set(6, orderPriceType(r));
    f.set(7, str(r, "direction"));
    f.set(8, str(r, "offset"));
    f.set(9, str(r, "hedge"));
    // A request carries its price under "price", an order record under "limitPrice"; mixing up the
    // keys would silently send 0.
    f.setNumber(10, num(r, "price"));
    f.setInt(11, r.value(QStringLiteral("volume")).toInt());
    f.set(12, timeConditionOf(r));
    f.set(13, "");
    f.set(14, volumeConditionOf(r));
    f.set(15, "1");
    f.set(16, "1");
    f.set(17, "0");
    f.set(18, "0");
    f.set(19, "0");
    f.set(20, "");
    f.set(21, "0");
    f.set(22, "0");
    f.set(23, "0");
    f.set(24, str(r, "exchange"));
    f.set(25, "");
    f.set(26, who.userId);
    f.set(27, "CNY");
    f.set(28, who.userId);
    f.set(29, "");
    f.set(30, "");
    f.setInt(31, errorId);
    // The text may contain commas or line breaks; they are replaced when the row is encoded.
    f.set(32, errorText);
    return f.bytes();
}

// Reports a refused cancel. With an empty order the cancel request supplies number, contract and
// exchange; orderRef then stays empty, the limit price is 0, and front and session are the
// identity's.
QByteArray CallbackDatagrams::errRtnOrderAction(const QJsonObject& cancel, const QJsonObject& order,
                                                const Identity& who, int errorId, const QString& errorText)
{
    // The front's record takes precedence as a whole: once the order is known, its number is used
    // even if the request wrote it differently.
    const QString sysId = order.isEmpty() ? str(cancel, "orderSysId") : str(order, "orderSysId");
    const QString instrument = order.isEmpty() ? str(cancel, "instrument") : str(order, "instrument");
    Fields f(CallbackMessageName::OrderActionError, 32);
    f.set(1, who.brokerId);
    f.set(2, who.userId);
    f.set(3, "0"); // action reference
    f.set(4, str(order, "orderRef"));
    f.set(5, "0"); // request number
    f.setInt(6, order.value(QStringLiteral("frontId")).toInt(who.frontId));
    f.setInt(7, order.value(QStringLiteral("sessionId")).toInt(who.sessionId));
    f.set(8, order.isEmpty() ? str(cancel, "exchange") : str(order, "exchange"));
    f.set(9, paddedOrderSysId(sysId));
    f.set(10, "0"); // action: delete
    f.setNumber(11, num(order, "limitPrice"));
    f.set(12, "0"); // volume change
    f.set(13, "");
    f.set(14, "");
    f.set(15, "korvelSim");
    f.set(16, "1");
    // Tested first because padding an empty number would produce twelve zeros, which look like a
    // real local number.
    f.set(17, sysId.isEmpty() ? QString() : localId(sysId));
    f.set(18, "");
    f.set(19, who.brokerId);
    f.set(20, who.userId);
    f.set(21, "");
    f.set(22, "c"); // action refused
    f.set(23, who.userId);
    // The same text goes out twice, here as the status message and in the last field as the error
    // message beside its number.
    f.set(24, errorText);
    f.set(25, instrument);
    f.set(26, "");
    f.set(27, "");
    f.set(28, "");
    f.set(29, "");
    f.setInt(30, errorId);
    f.set(31, errorText);
    return f.bytes();
}
