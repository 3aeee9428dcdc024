#pragma once

// Trade callback datagrams as the trading library sends them, for the tests of
// their decoding and dispatch and of the order views they feed. Qt Core only.

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QTextCodec>

namespace TestDatagrams {

// The contracts these datagrams name, from the test contract list: IF2509
// tick 0.2, jm2601 tick 0.5, zn2510 tick 5, rb2510 tick 1; XX999 is unknown.
inline QStringList contracts()
{
    return {QStringLiteral("IF9999"), QStringLiteral("IF2509"), QStringLiteral("jm9999"), QStringLiteral("jm2601"),
            QStringLiteral("zn9999"), QStringLiteral("zn2510"), QStringLiteral("rb9999"), QStringLiteral("rb2510")};
}

inline QByteArray gbk(const QString& text)
{
    // Encoding comes last, on the whole joined line. Chinese characters take two bytes each here,
    // so the default statusMsg 未成交 becomes six bytes and byte lengths differ from QString lengths.
    return QTextCodec::codecForName("GBK")->fromUnicode(text);
}

// A datagram of `count` fields: field 0 the type, the given fields set, the rest empty.
inline QByteArray datagram(const QString& type, int count, const QMap<int, QString>& fields)
{
    // The loop runs over positions, not over the map: a position the map lacks gives an empty
    // field, and a key at or above count is dropped silently. With count 5 and {3, "IF2509"} the
    // result is "type,,,IF2509,". Values are not escaped, so a comma inside one shifts the fields
    // after it.
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts.append(i == 0 ? type : fields.value(i));
    return gbk(parts.join(QLatin1Char(',')));
}

struct Order {
    QString contract = QStringLiteral("IF2509");
    QString direction = QStringLiteral("0");
    QString offset = QStringLiteral("0");
    QString hedge = QStringLiteral("1");
    QString price = QStringLiteral("3521.4");
    QString volume = QStringLiteral("2");
    QString exchange = QStringLiteral("CFFEX");
    QString orderSysId = QStringLiteral("1001");
    QString status = QStringLiteral("3");
    QString traded = QStringLiteral("0");
    QString date = QStringLiteral("20240102");
    QString insertTime = QStringLiteral("10:00:01");
    QString updateTime = QStringLiteral("10:00:01");
    QString cancelTime;
    QString statusMsg = QStringLiteral("未成交");
    QString timeCondition;   // field 12: "3" the day, "1" immediate
    QString volumeCondition; // field 14: "1" any volume, "3" the whole volume
    int fieldCount = 52;

    QByteArray bytes() const
    {
        return datagram(QStringLiteral("OnRtnOrder"), fieldCount,
                        {{3, contract},
                         {7, direction},
                         {8, offset},
                         {9, hedge},
                         {10, price},
                         {11, volume},
                         {12, timeCondition},
                         {14, volumeCondition},
                         {23, exchange},
                         {33, orderSysId},
                         {35, status},
                         {37, traded},
                         {39, date},
                         {40, insertTime},
                         {43, updateTime},
                         {44, cancelTime},
                         {51, statusMsg}});
    }
};

struct Trade {
    QString contract = QStringLiteral("IF2509");
    QString orderRef = QStringLiteral("7");
    QString exchange = QStringLiteral("CFFEX");
    QString tradeId = QStringLiteral("5001");
    QString direction = QStringLiteral("0");
    // Same id and exchange as the defaults of Order, so a default trade belongs to a default
    // order.
    QString orderSysId = QStringLiteral("1001");
    QString offset = QStringLiteral("0");
    QString price = QStringLiteral("3521.4");
    QString volume = QStringLiteral("2");
    QString tradeTime = QStringLiteral("10:00:02");
    // The last position set is 19; fields 20 to 22 are sent empty.
    int fieldCount = 23;

    QByteArray bytes() const
    {
        return datagram(QStringLiteral("OnRtnTrade"), fieldCount,
                        {{3, contract},
                         {4, orderRef},
                         {6, exchange},
                         {7, tradeId},
                         {8, direction},
                         {9, orderSysId},
                         {14, offset},
                         {16, price},
                         {17, volume},
                         {19, tradeTime}});
    }
};

// Only the arguments vary between records. The flag that ends an answer is the last field, 30, and
// travels as the text "true" or "false".
inline QByteArray positionDetail(const QString& contract, const QString& tradeId, const QString& closeProfitByTrade,
                                 bool last)
{
    return datagram(QStringLiteral("OnRspQryInvestorPositionDetail"), 31,
                    {{3, QStringLiteral("1")},
                     {4, QStringLiteral("0")},
                     {5, QStringLiteral("20240102")},
                     {6, tradeId},
                     {7, QStringLiteral("1")},
                     {8, QStringLiteral("3500")},
                     {9, QStringLiteral("20240102")},
                     {12, QStringLiteral("CFFEX")},
                     {14, closeProfitByTrade},
                     {28, contract},
                     {30, last ? QStringLiteral("true") : QStringLiteral("false")}});
}

} // namespace TestDatagrams
