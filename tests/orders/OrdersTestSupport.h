/*
 * Builds the inputs and reads the outputs that the tests compare: callback datagrams as GBK bytes,
 * filled mt5RtnOrder structs, a contract catalogue loaded from a temporary CSV, and table cells as
 * plain text. Order, Trade and positionDetail hand a map from field index to text to datagram(),
 * which joins the fields with commas and encodes them through gbk(). A test changes the members
 * that matter to it and then calls bytes(), so the defaults describe one consistent CFFEX order
 * and its fill. The struct route shares gbk() but copies through putText() into fixed char arrays
 * instead.
 */
#pragma once

// Helpers shared by the order and callback tests: a small catalogue of our
// own, datagram builders and a grid row read as one string.

#include "catalogue/InstrumentConfig.h"
#include "trading/mt5RtnOrder.h"

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextCodec>

#include <algorithm>
#include <cstring>

namespace OrdersTest {

// IF2509 tick 0.2, jm2601 tick 0.5, zn2510 tick 5, rb2510 tick 1; XX999 unknown.
inline bool loadCatalogue(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("allContracts.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Each row must keep 14 columns: the product is column 4, the multiplier column 12 and the
    // tick column 13, so the run of empty commas is significant.
    const QStringList lines = {
        QStringLiteral("code,exchange,name,f3,product,f5,f6,f7,f8,f9,f10,f11,multiplier,tick"),
        QStringLiteral("IF9999,CFFEX,沪深300主连,,IF,,,,,,,,300,0.2"),
        QStringLiteral("IF2509,CFFEX,沪深300指数2509,,IF,,,,,,,,300,0.2"),
        QStringLiteral("jm9999,DCE,焦煤主连,,jm,,,,,,,,60,0.5"),
        QStringLiteral("jm2601,DCE,焦煤2601,,jm,,,,,,,,60,0.5"),
        QStringLiteral("zn9999,SHFE,沪锌主连,,zn,,,,,,,,5,5"),
        QStringLiteral("zn2510,SHFE,沪锌2510,,zn,,,,,,,,5,5"),
        QStringLiteral("rb9999,SHFE,螺纹钢主连,,rb,,,,,,,,10,1"),
        QStringLiteral("rb2510,SHFE,螺纹钢2510,,rb,,,,,,,,10,1"),
    };
    file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    // Closing flushes the buffered rows; the loader is given only the path and would otherwise
    // find a short file.
    file.close();
    return InstrumentConfig::instance()->loadFromCsv(path);
}

// Relies on Qt providing the GBK codec, because the looked-up codec is used directly.
inline QByteArray gbk(const QString& text)
{
    return QTextCodec::codecForName("GBK")->fromUnicode(text);
}

// A datagram of `count` fields: field 0 the type, the given fields set, the rest empty.
inline QByteArray datagram(const QString& type, int count, const QMap<int, QString>& fields)
{
    // The result has exactly count fields as long as no value contains a comma. An entry for key 0
    // or for a key of count or more is ignored: type T, count 4 and {2: x} give "T,,x,".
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
    // Indexes run from 0 to 51, so 52 is the smallest count that still carries statusMsg. Lowering
    // it cuts fields off the end.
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

// N is deduced from the array, so a pointer does not compile. At most N - 1 bytes are copied,
// which leaves a terminating zero; longer text is cut by bytes, even inside a two-byte GBK
// character.
template <std::size_t N> void putText(char (&field)[N], const QByteArray& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.constData(), std::min<std::size_t>(N - 1, std::size_t(text.size())));
}

// One order of an order query answer, as the library fills it.
inline mt5RtnOrder rtnOrder(const QByteArray& orderSysId, char status, const QByteArray& insertTime, int ordered = 3,
                            int traded = 0, const QByteArray& contract = "IF2509")
{
    mt5RtnOrder o;
    // Zeroes what is not assigned below, so members left out read as 0 or as empty strings.
    std::memset(&o, 0, sizeof o);
    // The blanks around 12 are kept in the struct, so a consumer sees a padded reference.
    putText(o.OrderRef, "  12 ");
    o.Direction = '0';
    putText(o.CombOffsetFlag, "0");
    o.LimitPrice = 3521.4;
    o.VolumeTotalOriginal = ordered;
    putText(o.ExchangeID, "CFFEX");
    putText(o.OrderSysID, orderSysId);
    o.OrderStatus = status;
    o.VolumeTraded = traded;
    putText(o.InsertDate, "20240102");
    putText(o.InsertTime, insertTime);
    o.FrontID = 1;
    o.SessionID = -7;
    putText(o.StatusMsg, gbk(QStringLiteral("未成交")));
    putText(o.InstrumentID, contract);
    return o;
}

// The field positions differ from those of Order: direction is 8 here and 7 there, the order
// number 9 here and 33 there.
struct Trade {
    QString contract = QStringLiteral("IF2509");
    QString orderRef = QStringLiteral("7");
    QString exchange = QStringLiteral("CFFEX");
    QString tradeId = QStringLiteral("5001");
    QString direction = QStringLiteral("0");
    QString orderSysId = QStringLiteral("1001");
    QString offset = QStringLiteral("0");
    QString price = QStringLiteral("3521.4");
    QString volume = QStringLiteral("2");
    QString tradeTime = QStringLiteral("10:00:02");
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

// One lot whose open date (field 5) equals the trading day (field 9). Pass last as true on the
// final row of an answer; it becomes field 30, the last of the 31.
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

inline QString cellText(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    // The marker keeps a cell without an item apart from a cell whose text is empty.
    return item ? item->text() : QStringLiteral("<none>");
}

// The whole row as "a|b|c", so one comparison checks every cell.
inline QString rowText(const QTableWidget* table, int row)
{
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column)
        cells.append(cellText(table, row, column));
    return cells.join(QLatin1Char('|'));
}

// Texts follow the table's current row order from top to bottom, so sorting changes the result; a
// table without rows gives an empty list.
inline QStringList columnTexts(const QTableWidget* table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts.append(cellText(table, row, column));
    return texts;
}

} // namespace OrdersTest
