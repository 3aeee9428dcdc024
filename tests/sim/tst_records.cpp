// The datagrams and the fixed records the stand-in libraries produce, read
// back at the field positions and byte offsets the panel reads.

#include "sim/core/CallbackDatagrams.h"
#include "sim/core/GbkText.h"
#include "sim/core/OrderRecordFill.h"
#include "sim/core/TickRecordFill.h"

#include <QJsonArray>
#include <QTextCodec>
#include <QtTest>

#include <cstring>

namespace {
// Decodes first and splits then. Empty fields are kept, so a field's index does not depend on
// which others are filled. A full-width comma is another character and does not split.
QStringList fieldsOf(const QByteArray& datagram)
{
    return QTextCodec::codecForName("GBK")->toUnicode(datagram).split(QLatin1Char(','));
}

// Reads the panel's way: a NUL-terminated GBK text at an offset.
QString textAt(const void* record, int offset, int width)
{
    // The width includes the ending NUL, and the search for it stops there. A text that lacks its
    // NUL is therefore returned at full width, without reading the field after it.
    const char* p = static_cast<const char*>(record) + offset;
    return QTextCodec::codecForName("GBK")->toUnicode(QByteArray(p, static_cast<int>(strnlen(p, width))));
}

template <typename T> T valueAt(const void* record, int offset)
{
    T value;
    // Some fields of the packed records are not aligned for their type, such as the tick's double
    // at 140, so the bytes are copied out rather than read through a cast pointer.
    std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
    return value;
}

// Front 1 and session 7 are also those in order(), so the order belongs to this login.
CallbackDatagrams::Identity who()
{
    CallbackDatagrams::Identity identity;
    identity.userId = QStringLiteral("demo001");
    identity.frontId = 1;
    identity.sessionId = 7;
    return identity;
}

// A sell order for five lots of which two are traded. The insert date is a day before the trading
// day and the two times differ by a second, so a builder that takes the wrong one of a pair is
// caught. Tests that need another case change a copy.
QJsonObject order()
{
    return QJsonObject{{"orderSysId", "42"},
                       {"orderRef", "3"},
                       {"instrument", "rb2705"},
                       {"exchange", "SHFE"},
                       {"direction", "1"},
                       {"offset", "3"},
                       {"hedge", "1"},
                       {"priceType", "limit"},
                       {"timeInForce", "GFD"},
                       {"limitPrice", 3521.4},
                       {"volume", 5},
                       {"volumeTraded", 2},
                       {"status", "1"},
                       {"statusMsg", "部分成交"},
                       {"tradingDay", "20270302"},
                       {"insertDate", "20270301"},
                       {"insertTime", "21:05:09"},
                       {"updateTime", "21:05:10"},
                       {"cancelTime", ""},
                       {"frontId", 1},
                       {"sessionId", 7}};
}
} // namespace

// A slot ending in _data fills a table, and Qt runs the slot of the same name once for each row,
// with QFETCH reading that row's columns. Every test builds its own input, so the slots do not
// depend on one another.
class RecordsTest : public QObject {
    Q_OBJECT
private slots:
    void datagramsHaveTheirFieldCounts_data();
    void datagramsHaveTheirFieldCounts();
    void orderDatagramFields();
    void tradeDatagramFields();
    void positionDetailFields_data();
    void positionDetailFields();
    void accountAndRateFields();
    void errorDatagramsCarryTheirTextAtTheEnd();
    void textsNeverShiftFields();
    void numbersAreDecimalTexts_data();
    void numbersAreDecimalTexts();
    void orderRecordOffsets();
    void orderRecordConditions_data();
    void orderRecordConditions();
    void orderRecordTextsStayInsideTheirFields();
    void tickRecordOffsets();
};

// The last column is the least number of fields, one more than the highest index that must exist.
// For the order that is 52, since its status text stands at index 51. Some kinds are also held to
// an exact count in the tests below.
void RecordsTest::datagramsHaveTheirFieldCounts_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("least");
    const QJsonObject rates{{"instrument", "rb2705"}, {"exchange", "SHFE"}};
    // An empty object on purpose: missing values must still leave their fields in place, or all
    // the later ones would move forward.
    QTest::newRow("position detail") << CallbackDatagrams::positionDetail(QJsonObject(), who(), true)
                                     << "OnRspQryInvestorPositionDetail" << 31;
    QTest::newRow("trading account") << CallbackDatagrams::tradingAccount(QJsonObject(), who())
                                     << "OnRspQryTradingAccount" << 22;
    QTest::newRow("margin rate") << CallbackDatagrams::marginRate(rates, who()) << "OnRspQryInstrumentMarginRate" << 13;
    QTest::newRow("commission rate") << CallbackDatagrams::commissionRate(rates, who())
                                     << "OnRspQryInstrumentCommissionRate" << 14;
    QTest::newRow("trade") << CallbackDatagrams::rtnTrade(QJsonObject(), who()) << "OnRtnTrade" << 23;
    QTest::newRow("order") << CallbackDatagrams::rtnOrder(order(), who()) << "OnRtnOrder" << 52;
    QTest::newRow("insert error") << CallbackDatagrams::errRtnOrderInsert(QJsonObject(), who(), 31,
                                                                          QStringLiteral("资金不足"))
                                  << "OnErrRtnOrderInsert" << 33;
    QTest::newRow("cancel error") << CallbackDatagrams::errRtnOrderAction(QJsonObject(), QJsonObject(), who(), 26,
                                                                          QStringLiteral("不能撤单"))
                                  << "OnErrRtnOrderAction" << 32;
}

// The first field names the callback. The count is checked as a minimum and printed when it falls
// short.
void RecordsTest::datagramsHaveTheirFieldCounts()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QString, type);
    QFETCH(int, least);
    const QStringList fields = fieldsOf(datagram);
    QCOMPARE(fields.first(), type);
    QVERIFY2(fields.size() >= least, qPrintable(QStringLiteral("%1 fields").arg(fields.size())));
}

void RecordsTest::orderDatagramFields()
{
    // value() gives an empty text for an index past the end, so a datagram that is too short fails
    // a comparison instead of stopping the program.
    const QStringList f = fieldsOf(CallbackDatagrams::rtnOrder(order(), who()));
    QCOMPARE(f.value(3), QStringLiteral("rb2705"));
    QCOMPARE(f.value(4), QStringLiteral("3"));
    QCOMPARE(f.value(7), QStringLiteral("1"));
    QCOMPARE(f.value(8), QStringLiteral("3"));
    QCOMPARE(f.value(9), QStringLiteral("1"));
    QCOMPARE(f.value(10), QStringLiteral("3521.4"));
    QCOMPARE(f.value(11), QStringLiteral("5"));
    QCOMPARE(f.value(23), QStringLiteral("SHFE"));
    // The number is padded on the left to twelve characters: ten spaces and 42.
    QCOMPARE(f.value(33), QStringLiteral("          42")); // right-aligned, trimmed by the panel
    QCOMPARE(f.value(35), QStringLiteral("1"));
    QCOMPARE(f.value(37), QStringLiteral("2"));
    // The insert date, not the trading day, which is 20270302 in the same order.
    QCOMPARE(f.value(39), QStringLiteral("20270301"));
    QCOMPARE(f.value(40), QStringLiteral("21:05:09"));
    QCOMPARE(f.value(43), QStringLiteral("21:05:10"));
    // No cancel time was given, and the field is empty but present: the status text at index 51
    // could not be in its place otherwise.
    QCOMPARE(f.value(44), QString());
    QCOMPARE(f.value(51), QStringLiteral("部分成交"));
}

void RecordsTest::tradeDatagramFields()
{
    const QJsonObject trade{
        {"tradeId", "17"},    {"orderSysId", "42"}, {"orderRef", "3"},         {"instrument", "rb2705"},
        {"exchange", "SHFE"}, {"direction", "0"},   {"offset", "1"},           {"hedge", "1"},
        {"price", 3100.0},    {"volume", 2},        {"tradeDate", "20270301"}, {"tradeTime", "10:00:01"}};
    // The trade has positions of its own: the instrument and reference stand at 3 and 4 as in the
    // order, but the exchange is at 6 here and at 23 there.
    const QStringList f = fieldsOf(CallbackDatagrams::rtnTrade(trade, who()));
    QCOMPARE(f.value(3), QStringLiteral("rb2705"));
    QCOMPARE(f.value(4), QStringLiteral("3"));
    QCOMPARE(f.value(6), QStringLiteral("SHFE"));
    QCOMPARE(f.value(7), QStringLiteral("17"));
    QCOMPARE(f.value(8), QStringLiteral("0"));
    // Trimmed because the order number may be padded with spaces, as it is in the order's
    // datagram.
    QCOMPARE(f.value(9).trimmed(), QStringLiteral("42"));
    QCOMPARE(f.value(14), QStringLiteral("1"));
    // A whole price is written without a decimal point, so 3100.0 becomes 3100.
    QCOMPARE(f.value(16), QStringLiteral("3100"));
    QCOMPARE(f.value(17), QStringLiteral("2"));
    QCOMPARE(f.value(19), QStringLiteral("10:00:01"));
}

// The two rows vary the opening day against the trading day 20270302 and the mark for the last
// datagram of an answer, each row with the other value of both.
void RecordsTest::positionDetailFields_data()
{
    QTest::addColumn<QString>("openDate");
    QTest::addColumn<bool>("last");
    QTest::newRow("today's lot, last of the answer") << "20270302" << true;
    QTest::newRow("yesterday's lot, more to come") << "20270301" << false;
}

void RecordsTest::positionDetailFields()
{
    QFETCH(QString, openDate);
    QFETCH(bool, last);
    // The prices, profits and rates all differ from one another, so two fields that were swapped
    // would show. The two settlement prices are 3098 and 3090 for the same reason.
    const QJsonObject detail{{"tradeId", "17"},
                             {"instrument", "rb2705"},
                             {"exchange", "SHFE"},
                             {"direction", "1"},
                             {"hedge", "1"},
                             {"openDate", openDate},
                             {"tradingDay", "20270302"},
                             {"volume", 3},
                             {"openPrice", 3100.0},
                             {"closeProfitByDate", 12.5},
                             {"closeProfitByTrade", -4.0},
                             {"positionProfitByDate", 30.0},
                             {"positionProfitByTrade", 60.0},
                             {"margin", 8370.0},
                             {"marginRateByMoney", 0.09},
                             {"marginRateByVolume", 0.0},
                             {"lastSettlementPrice", 3098.0},
                             {"settlementPrice", 3090.0}};
    const QStringList f = fieldsOf(CallbackDatagrams::positionDetail(detail, who(), last));
    // An exact count here: the mark for the last datagram stands at index 30, at the very end.
    QCOMPARE(f.size(), 31);
    QCOMPARE(f.value(3), QStringLiteral("1")); // speculation, read as 投机
    QCOMPARE(f.value(4), QStringLiteral("1"));
    // The day the lot was opened; the trading day has a field of its own at index 9. Comparing the
    // two is what tells today's lot from yesterday's.
    QCOMPARE(f.value(5), openDate);
    QCOMPARE(f.value(6), QStringLiteral("17"));
    QCOMPARE(f.value(7), QStringLiteral("3"));
    QCOMPARE(f.value(8), QStringLiteral("3100"));
    QCOMPARE(f.value(9), QStringLiteral("20270302"));
    QCOMPARE(f.value(12), QStringLiteral("SHFE"));
    QCOMPARE(f.value(13), QStringLiteral("12.5"));
    QCOMPARE(f.value(14), QStringLiteral("-4"));
    // The position profits come in the opposite order to the close profits just above: by trade
    // first, 60, and by date second, 30. At 13 and 14 it is by date, 12.5, and then by trade, -4.
    QCOMPARE(f.value(15), QStringLiteral("60"));
    QCOMPARE(f.value(16), QStringLiteral("30")); // from the cost basis, as the panel reads it
    QCOMPARE(f.value(17), QStringLiteral("8370"));
    QCOMPARE(f.value(19), QStringLiteral("0.09"));
    QCOMPARE(f.value(20), QStringLiteral("0"));
    // Taken from lastSettlementPrice, 3098, and not from settlementPrice, 3090.
    QCOMPARE(f.value(21), QStringLiteral("3098")); // the cost basis of a yesterday lot
    QCOMPARE(f.value(28), QStringLiteral("rb2705"));
    // The flag is the word true or false, not 1 or 0, and it follows the argument given to the
    // builder, not anything in the lot.
    QCOMPARE(f.value(30), last ? QStringLiteral("true") : QStringLiteral("false"));
}

void RecordsTest::accountAndRateFields()
{
    const QJsonObject account{{"preBalance", 1000000.0}, {"frozenMargin", 300.5}, {"frozenCommission", 1.25},
                              {"currMargin", 8370.0},    {"commission", 9.3},     {"closeProfit", -40.0},
                              {"positionProfit", 20.0},  {"balance", 999970.7},   {"available", 991298.95},
                              {"tradingDay", "20270302"}};
    QStringList f = fieldsOf(CallbackDatagrams::tradingAccount(account, who()));
    // Must be written out in full. Qt's default format for a double keeps six significant digits
    // and would give 1e+06.
    QCOMPARE(f.value(6), QStringLiteral("1000000"));
    QCOMPARE(f.value(12), QStringLiteral("300.5"));
    QCOMPARE(f.value(14), QStringLiteral("1.25"));
    QCOMPARE(f.value(15), QStringLiteral("8370"));
    QCOMPARE(f.value(17), QStringLiteral("9.3"));
    QCOMPARE(f.value(18), QStringLiteral("-40"));

    const QJsonObject rates{{"instrument", "IF2703"},    {"exchange", "CFFEX"},          {"longMarginByMoney", 0.12},
                            {"longMarginByVolume", 1.0}, {"shortMarginByMoney", 0.13},   {"shortMarginByVolume", 2.0},
                            {"openByMoney", 0.000023},   {"openByVolume", 3.0},          {"closeByMoney", 0.000024},
                            {"closeByVolume", 4.0},      {"closeTodayByMoney", 0.00023}, {"closeTodayByVolume", 5.0}};
    f = fieldsOf(CallbackDatagrams::marginRate(rates, who()));
    QCOMPARE(f.size(), 13);
    QCOMPARE(f.value(12), QStringLiteral("IF2703"));
    // Long by money, long by volume, short by money, short by volume, at indexes 5 to 8. The
    // instrument comes last, at 12.
    QCOMPARE(f.mid(5, 4), (QStringList{"0.12", "1", "0.13", "2"}));
    f = fieldsOf(CallbackDatagrams::commissionRate(rates, who()));
    QCOMPARE(f.size(), 14);
    QCOMPARE(f.value(13), QStringLiteral("IF2703"));
    // Pairs of by money and by volume for opening, closing and closing today, at indexes 4 to 9.
    // Rates as small as 0.000023 must keep their decimal form; the default format would write
    // 2.3e-05.
    QCOMPARE(f.mid(4, 6), (QStringList{"0.000023", "3", "0.000024", "4", "0.00023", "5"}));
}

void RecordsTest::errorDatagramsCarryTheirTextAtTheEnd()
{
    const QJsonObject request{{"instrument", "rb2705"}, {"direction", "1"}, {"offset", "1"},
                              {"hedge", "0"},           {"price", 3100.0},  {"volume", 4}};
    // The message has a comma, but a full-width one, so it stays whole in its single field at
    // index 32.
    QStringList f = fieldsOf(
        CallbackDatagrams::errRtnOrderInsert(request, who(), 105, QStringLiteral("平昨仓位不足，可平昨仓0手")));
    QCOMPARE(f.value(3), QStringLiteral("rb2705"));
    QCOMPARE(f.value(7), QStringLiteral("1"));
    QCOMPARE(f.value(8), QStringLiteral("1"));
    QCOMPARE(f.value(9), QStringLiteral("0"));
    QCOMPARE(f.value(10), QStringLiteral("3100"));
    QCOMPARE(f.value(11), QStringLiteral("4"));
    QCOMPARE(f.value(32), QStringLiteral("平昨仓位不足，可平昨仓0手"));

    // The cancel request names the order but has no price, so the price checked below can come
    // only from the order's record passed beside it.
    const QJsonObject cancel{{"exchange", "SHFE"}, {"instrument", "rb2705"}, {"orderSysId", "42"}};
    f = fieldsOf(CallbackDatagrams::errRtnOrderAction(cancel, order(), who(), 26,
                                                      QStringLiteral("报单已全部成交或已撤销，不能再撤")));
    QCOMPARE(f.size(), 32);
    QCOMPARE(f.value(9).trimmed(), QStringLiteral("42"));
    // The limit price of the order's record, as the request has none.
    QCOMPARE(f.value(11), QStringLiteral("3521.4"));
    QCOMPARE(f.value(12), QStringLiteral("0"));
    QCOMPARE(f.value(25), QStringLiteral("rb2705"));
    QCOMPARE(f.value(31), QStringLiteral("报单已全部成交或已撤销，不能再撤"));
    // Without the front's record the request still names the order.
    f = fieldsOf(CallbackDatagrams::errRtnOrderAction(cancel, QJsonObject(), who(), 25, QStringLiteral("找不到")));
    // With an empty record the instrument and the order number are taken from the request itself.
    QCOMPARE(f.value(25), QStringLiteral("rb2705"));
    QCOMPARE(f.value(9).trimmed(), QStringLiteral("42"));
}

void RecordsTest::textsNeverShiftFields()
{
    // An ASCII comma and a line break in free text: the comma would split the field in two, making
    // 68 fields and moving all that follow index 51 by one.
    QJsonObject withComma = order();
    withComma.insert(QStringLiteral("statusMsg"), QStringLiteral("已撤单,原因:\n测试"));
    const QStringList f = fieldsOf(CallbackDatagrams::rtnOrder(withComma, who()));
    QCOMPARE(f.size(), 67);
    // The comma has become its full-width form and the line break a space, so the text still reads
    // the same to a person.
    QCOMPARE(f.value(51), QStringLiteral("已撤单，原因: 测试"));
    QCOMPARE(f.value(35), QStringLiteral("1"));
}

// Each row is a value whose usual output would not do as a field: an exponent, a minus before zero
// or a word instead of digits. The plain integer, fraction and negative stand beside them.
void RecordsTest::numbersAreDecimalTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << 3100.0 << "3100";
    // The literal is the double nearest to 3521.4, so the short text must come out without a tail
    // of digits.
    QTest::newRow("tick fraction") << 3521.4000000000001 << "3521.4";
    QTest::newRow("small rate without exponent") << 0.000023 << "0.000023";
    QTest::newRow("negative") << -12.5 << "-12.5";
    // The sign bit of a negative zero is kept by ordinary formatting, which can write it as -0.
    QTest::newRow("negative zero") << -0.0 << "0";
    // Without a case of its own, this would be written as a word where the reader of the field
    // expects a number.
    QTest::newRow("not a number") << qQNaN() << "0";
}

void RecordsTest::numbersAreDecimalTexts()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(CallbackDatagrams::number(value), text);
}

void RecordsTest::orderRecordOffsets()
{
    const mt5RtnOrder record = OrderRecordFill::fromJson(order());
    // The size is checked first: a changed packing or an added member would move offsets, and the
    // total of 852 bytes shows it at once.
    QCOMPARE(sizeof record, std::size_t(852));
    QCOMPARE(textAt(&record, 55, 13), QStringLiteral("3"));
    // A single character without an ending NUL, so it is read as a char. The text field after it
    // starts at the very next byte.
    QCOMPARE(valueAt<char>(&record, 85), '1');
    QCOMPARE(textAt(&record, 86, 5), QStringLiteral("3"));
    QCOMPARE(valueAt<double>(&record, 96), 3521.4);
    QCOMPARE(valueAt<qint32>(&record, 104), 5);
    QCOMPARE(textAt(&record, 185, 9), QStringLiteral("SHFE"));
    // Padded in the same way as field 33 of the order's datagram, so both give the same text.
    QCOMPARE(textAt(&record, 296, 21), QStringLiteral("          42"));
    QCOMPARE(valueAt<char>(&record, 318), '1');
    QCOMPARE(valueAt<qint32>(&record, 320), 2);
    QCOMPARE(textAt(&record, 328, 9), QStringLiteral("20270301"));
    // The date field at 328 is nine bytes, eight characters and a NUL, so the time starts right
    // behind it at 337.
    QCOMPARE(textAt(&record, 337, 9), QStringLiteral("21:05:09"));
    QCOMPARE(textAt(&record, 373, 9), QString());
    // Front and session identify the login that placed the order; the values are those of who().
    QCOMPARE(valueAt<qint32>(&record, 420), 1);
    QCOMPARE(valueAt<qint32>(&record, 424), 7);
    QCOMPARE(textAt(&record, 439, 81), QStringLiteral("部分成交"));
    QCOMPARE(textAt(&record, 656, 81), QStringLiteral("rb2705"));
    // Everything else is left zero.
    const char* bytes = reinterpret_cast<const char*>(&record);
    // The first and the last byte of the record are sampled, neither belonging to a field filled
    // from this order.
    QCOMPARE(bytes[0], '\0');
    QCOMPARE(bytes[851], '\0');
}

// The time condition is 3 only for a limit order good for the day. The volume condition is 3 only
// for FOK and 1 for the rest. A market order gets time condition 1 even when its timeInForce says
// GFD.
void RecordsTest::orderRecordConditions_data()
{
    QTest::addColumn<QString>("priceType");
    QTest::addColumn<QString>("timeInForce");
    QTest::addColumn<char>("timeCondition");
    QTest::addColumn<char>("volumeCondition");
    QTest::newRow("limit, the day") << "limit"
                                    << "GFD" << '3' << '1';
    QTest::newRow("limit FAK") << "limit"
                               << "FAK" << '1' << '1';
    QTest::newRow("limit FOK") << "limit"
                               << "FOK" << '1' << '3';
    QTest::newRow("market") << "market"
                            << "GFD" << '1' << '1';
    QTest::newRow("market FOK") << "market"
                                << "FOK" << '1' << '3';
}

void RecordsTest::orderRecordConditions()
{
    QFETCH(QString, priceType);
    QFETCH(QString, timeInForce);
    QJsonObject o = order();
    o.insert(QStringLiteral("priceType"), priceType);
    o.insert(QStringLiteral("timeInForce"), timeInForce);
    const mt5RtnOrder record = OrderRecordFill::fromJson(o);
    // QTEST compares the value with the named column of the current row, so these two columns need
    // no QFETCH.
    QTEST(valueAt<char>(&record, 108), "timeCondition");
    QTEST(valueAt<char>(&record, 118), "volumeCondition");
    // The same conditions as the order's callback.
    const QStringList fields = fieldsOf(CallbackDatagrams::rtnOrder(o, who()));
    // The record holds a char and the datagram a text, so the char is turned into a text of one
    // character. Both outputs must agree for each row, as they describe the same order.
    QCOMPARE(fields.value(12), QString(QChar::fromLatin1(valueAt<char>(&record, 108))));
    QCOMPARE(fields.value(14), QString(QChar::fromLatin1(valueAt<char>(&record, 118))));
    // The good-till date between them stays empty.
    QCOMPARE(textAt(&record, 109, 9), QString());
}

void RecordsTest::orderRecordTextsStayInsideTheirFields()
{
    // Both texts are longer than their fields: the message in two-byte characters, the exchange in
    // ASCII with 16 letters for the eight that fit.
    QJsonObject long_ = order();
    // 50 Chinese characters: 100 GBK bytes, more than the 80 that fit.
    long_.insert(QStringLiteral("statusMsg"), QString(50, QChar(0x64A4)));
    long_.insert(QStringLiteral("exchange"), QStringLiteral("VERYLONGEXCHANGE"));
    const mt5RtnOrder record = OrderRecordFill::fromJson(long_);
    const QString message = textAt(&record, 439, 81);
    // Forty characters of two bytes fill the 80 bytes before the NUL exactly.
    QCOMPARE(message, QString(40, QChar(0x64A4))); // cut at a character, never in one
    // Checked by itself, because textAt() stops at the field's width and would return the same
    // text if the ending NUL were missing.
    QCOMPARE(valueAt<char>(&record, 439 + 80), '\0');
    // Cut to eight letters, leaving the ninth byte of the field for its NUL.
    QCOMPARE(textAt(&record, 185, 9), QStringLiteral("VERYLONG"));
    QCOMPARE(valueAt<char>(&record, 185 + 8), '\0');
    QCOMPARE(valueAt<char>(&record, 194), '\0'); // the next field is untouched
}

void RecordsTest::tickRecordOffsets()
{
    QJsonArray bids, asks;
    // Prices and volumes differ at every level and side: bids fall from 3100 to 3096 with 10 to 14
    // lots, asks rise from 3101 to 3105 with 20 to 24. A wrong stride or a swapped side therefore
    // shows.
    for (int k = 0; k < 5; ++k) {
        bids.append(QJsonArray{3100.0 - k, 10.0 + k});
        asks.append(QJsonArray{3101.0 + k, 20.0 + k});
    }
    // The volume is a number with a fraction part in the JSON, like any other, but a 32-bit
    // integer in the record.
    const QJsonObject json{{"instrument", "rb2705"},
                           {"exchange", "SHFE"},
                           {"tradingDay", "20270302"},
                           {"last", 3100.0},
                           {"preSettlement", 3080.0},
                           {"preClose", 3090.0},
                           {"preOpenInterest", 1200.0},
                           {"open", 3085.0},
                           {"high", 3110.0},
                           {"low", 3070.0},
                           {"volume", 5432.0},
                           {"turnover", 1.68e8},
                           {"openInterest", 1000.0},
                           {"upperLimit", 3295.0},
                           {"lowerLimit", 2865.0},
                           {"updateTime", "09:30:01"},
                           {"updateMillisec", 5},
                           {"bids", bids},
                           {"asks", asks}};
    const MarketTick tick = TickRecordFill::fromJson(json);
    // As with the order's record, the total size guards the offsets below against a change of
    // packing or members.
    QCOMPARE(sizeof tick, std::size_t(576));
    QCOMPARE(textAt(&tick, 40, 9), QStringLiteral("SHFE"));
    QCOMPARE(valueAt<double>(&tick, 80), 3100.0);
    QCOMPARE(valueAt<double>(&tick, 88), 3080.0);
    QCOMPARE(valueAt<double>(&tick, 96), 3090.0);
    QCOMPARE(valueAt<double>(&tick, 104), 1200.0);
    QCOMPARE(valueAt<double>(&tick, 112), 3085.0);
    QCOMPARE(valueAt<double>(&tick, 120), 3110.0);
    QCOMPARE(valueAt<double>(&tick, 128), 3070.0);
    QCOMPARE(valueAt<qint32>(&tick, 136), 5432);
    // Follows the four-byte volume at 136 without a gap, though 140 is not a multiple of 8: the
    // record is packed.
    QCOMPARE(valueAt<double>(&tick, 140), 1.68e8);
    QCOMPARE(valueAt<double>(&tick, 148), 1000.0);
    QCOMPARE(valueAt<double>(&tick, 172), 3295.0);
    QCOMPARE(valueAt<double>(&tick, 180), 2865.0);
    QCOMPARE(textAt(&tick, 204, 9), QStringLiteral("09:30:01"));
    // The milliseconds are a number of their own beside the time text, which ends at the second.
    QCOMPARE(valueAt<qint32>(&tick, 216), 5);
    // Counts levels from 1, while the arrays above were filled from 0. For level 5 the bid price
    // is at 220 + 128 = 348 and must be 3096, and the ask volume is at 372 and must be 24.
    for (int k = 1; k <= 5; ++k) {
        QCOMPARE(valueAt<double>(&tick, 220 + 32 * (k - 1)), 3100.0 - (k - 1));
        QCOMPARE(valueAt<double>(&tick, 228 + 32 * (k - 1)), 10.0 + (k - 1));
        QCOMPARE(valueAt<double>(&tick, 236 + 32 * (k - 1)), 3101.0 + (k - 1));
        QCOMPARE(valueAt<double>(&tick, 244 + 32 * (k - 1)), 20.0 + (k - 1));
    }
    // The instrument stands far behind the price levels, which end at byte 380.
    QCOMPARE(textAt(&tick, 397, 81), QStringLiteral("rb2705"));
    // The trading day opens the record, at offset 0.
    QCOMPARE(textAt(&tick, 0, 9), QStringLiteral("20270302"));
}

// Supplies main() with an application object that needs no display. The generated moc code is
// included below, because the test class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(RecordsTest)
#include "tst_records.moc"
