// Decoding of trade callback datagrams: types, least field counts, records,
// numbers, trimming and GBK text.

#include "CallbackDatagrams.h"
#include "app/callbacks/CallbackDatagram.h"

#include <QtTest>

using namespace TestDatagrams;

class DatagramTest : public QObject {
    Q_OBJECT
private slots:
    void typeRecognition_data();
    void typeRecognition();
    void leastFieldCounts_data();
    void leastFieldCounts();
    void shortDiagnostics_data();
    void shortDiagnostics();
    void positionDetailRecord_data();
    void positionDetailRecord();
    void tradeRecordFields();
    void orderRecordFields();
    void fieldsAreTrimmed();
    void numbersThatAreNotNumbers_data();
    void numbersThatAreNotNumbers();
    void accountAndRates();
    void gbkErrorTextReadable();
    void invalidGbkDoesNotCrash();
    void lotCountsAreClamped_data();
    void lotCountsAreClamped();
    void tradingDayCarried_data();
    void tradingDayCarried();
};

void DatagramTest::typeRecognition_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("type");
    QTest::newRow("leading blank before OnRtnTrade is recognised")
        << QByteArray(" OnRtnTrade,a") << int(CallbackMessageType::Trade);
    QTest::newRow("trailing tab after the name is recognised")
        << QByteArray("OnRtnOrder\t,a") << int(CallbackMessageType::Order);
    QTest::newRow("lower case is not recognised") << QByteArray("onrtntrade,a") << int(CallbackMessageType::Unknown);
    QTest::newRow("empty datagram") << QByteArray() << int(CallbackMessageType::Unknown);
    QTest::newRow("empty type") << QByteArray(",OnRtnTrade") << int(CallbackMessageType::Unknown);
    QTest::newRow("name as a prefix only") << QByteArray("OnRtnTradeX,a") << int(CallbackMessageType::Unknown);
    QTest::newRow("insert error") << QByteArray("OnErrRtnOrderInsert") << int(CallbackMessageType::OrderInsertError);
    QTest::newRow("trading-day notice") << QByteArray("OnRtnTradingDay,20261217")
                                        << int(CallbackMessageType::TradingDay);
    QTest::newRow("action error") << QByteArray("OnErrRtnOrderAction") << int(CallbackMessageType::OrderActionError);
    QTest::newRow("account") << QByteArray("OnRspQryTradingAccount") << int(CallbackMessageType::TradingAccount);
    QTest::newRow("margin rate") << QByteArray("OnRspQryInstrumentMarginRate") << int(CallbackMessageType::MarginRate);
    QTest::newRow("commission rate") << QByteArray("OnRspQryInstrumentCommissionRate")
                                     << int(CallbackMessageType::CommissionRate);
    QTest::newRow("position detail") << QByteArray("OnRspQryInvestorPositionDetail")
                                     << int(CallbackMessageType::PositionDetail);
}

void DatagramTest::typeRecognition()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, type);
    const CallbackDatagram d = decodeCallbackDatagram(bytes, true);
    QCOMPARE(int(d.type), type);
    if (type == int(CallbackMessageType::Unknown)) {
        QVERIFY(!d.usable);
        QVERIFY(d.diagnostic.isEmpty());
    }
}

void DatagramTest::leastFieldCounts_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("orderQueryDone");
    QTest::addColumn<bool>("usable");
    QTest::newRow("order with 51 fields is ignored") << "OnRtnOrder" << 51 << true << false;
    QTest::newRow("order with 52 fields is handled") << "OnRtnOrder" << 52 << true << true;
    QTest::newRow("order with 35 fields before the first query") << "OnRtnOrder" << 35 << false << false;
    QTest::newRow("order with 36 fields before the first query") << "OnRtnOrder" << 36 << false << true;
    QTest::newRow("trade with 22 fields") << "OnRtnTrade" << 22 << true << false;
    QTest::newRow("trade with 23 fields") << "OnRtnTrade" << 23 << true << true;
    QTest::newRow("trading-day notice with its type alone") << "OnRtnTradingDay" << 1 << true << false;
    QTest::newRow("trading-day notice with its day") << "OnRtnTradingDay" << 2 << false << true;
    QTest::newRow("position detail with 30 fields") << "OnRspQryInvestorPositionDetail" << 30 << true << false;
    QTest::newRow("position detail with 31 fields") << "OnRspQryInvestorPositionDetail" << 31 << true << true;
    QTest::newRow("account with 21 fields") << "OnRspQryTradingAccount" << 21 << true << false;
    QTest::newRow("account with 22 fields") << "OnRspQryTradingAccount" << 22 << true << true;
    QTest::newRow("margin rate with 12 fields") << "OnRspQryInstrumentMarginRate" << 12 << true << false;
    QTest::newRow("margin rate with 13 fields") << "OnRspQryInstrumentMarginRate" << 13 << true << true;
    QTest::newRow("commission with 13 fields") << "OnRspQryInstrumentCommissionRate" << 13 << true << false;
    QTest::newRow("commission with 14 fields") << "OnRspQryInstrumentCommissionRate" << 14 << true << true;
    QTest::newRow("insert error with 32 fields") << "OnErrRtnOrderInsert" << 32 << true << false;
    QTest::newRow("insert error with 33 fields") << "OnErrRtnOrderInsert" << 33 << true << true;
    QTest::newRow("action error with 31 fields") << "OnErrRtnOrderAction" << 31 << true << false;
    QTest::newRow("action error with 32 fields") << "OnErrRtnOrderAction" << 32 << true << true;
}

void DatagramTest::leastFieldCounts()
{
    QFETCH(QString, type);
    QFETCH(int, count);
    QFETCH(bool, orderQueryDone);
    QFETCH(bool, usable);
    const CallbackDatagram d = decodeCallbackDatagram(datagram(type, count, {}), orderQueryDone);
    QCOMPARE(d.fields.size(), count);
    QCOMPARE(d.usable, usable);
    if (!usable)
        QVERIFY(d.record.isEmpty());
}

void DatagramTest::shortDiagnostics_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("diagnostic");
    QTest::newRow("short trade") << "OnRtnTrade" << 22 << QStringLiteral("OnRtnTrade数据字段不足，当前字段数: 22");
    QTest::newRow("short position detail")
        << "OnRspQryInvestorPositionDetail" << 5
        << QStringLiteral("OnRspQryInvestorPositionDetail数据字段不足，当前字段数: 5");
    QTest::newRow("short order is silent") << "OnRtnOrder" << 51 << QString();
    QTest::newRow("short account is silent") << "OnRspQryTradingAccount" << 3 << QString();
}

void DatagramTest::shortDiagnostics()
{
    QFETCH(QString, type);
    QFETCH(int, count);
    QFETCH(QString, diagnostic);
    const CallbackDatagram d = decodeCallbackDatagram(datagram(type, count, {}), true);
    QVERIFY(!d.usable);
    QCOMPARE(d.diagnostic, diagnostic);
}

void DatagramTest::positionDetailRecord_data()
{
    QTest::addColumn<QString>("openDate");
    QTest::addColumn<QString>("tradingDay");
    QTest::addColumn<QString>("hedge");
    QTest::addColumn<QString>("positionType");
    QTest::addColumn<QString>("hedgeText");
    QTest::newRow("opened on the trading day") << "20240102"
                                               << "20240102"
                                               << "1"
                                               << "今仓"
                                               << "投机";
    QTest::newRow("opened before") << "20231229"
                                   << "20240102"
                                   << "2"
                                   << "昨仓"
                                   << "套保";
}

void DatagramTest::positionDetailRecord()
{
    QFETCH(QString, openDate);
    QFETCH(QString, tradingDay);
    QFETCH(QString, hedge);
    QFETCH(QString, positionType);
    QFETCH(QString, hedgeText);
    const QByteArray bytes = datagram(QStringLiteral("OnRspQryInvestorPositionDetail"), 31,
                                      {{3, hedge},
                                       {4, "1"},
                                       {5, openDate},
                                       {6, "T77"},
                                       {7, "3"},
                                       {8, "3500.2"},
                                       {9, tradingDay},
                                       {12, "CFFEX"},
                                       {13, "12.5"},
                                       {14, "-4"},
                                       {16, "30"},
                                       {17, "90000"},
                                       {19, "0.12"},
                                       {20, "0"},
                                       {21, "3510"},
                                       {28, "IF2509"},
                                       {30, "true"}});
    const CallbackDatagram d = decodeCallbackDatagram(bytes, true);
    QVERIFY(d.usable);
    QVERIFY(d.lastDetailOfAnswer);
    const QMap<QString, QString> expected = {{"InstrumentID", "IF2509"},
                                             {"Direction", "1"},
                                             {"OpenTime", openDate},
                                             {"TradeID", "T77"},
                                             {"Volume", "3"},
                                             {"OpenPrice", "3500.2"},
                                             {"PositionType", positionType},
                                             {"closeProfitByDate", "12.5"},
                                             {"closeProfitByTrade", "-4"},
                                             {"PositionProfit", "30"},
                                             {"margin", "90000"},
                                             {"marginRateByMoney", "0.12"},
                                             {"marginRateByVolume", "0"},
                                             {"HedgeFlag", hedgeText},
                                             {"settlementPrice", "3510"},
                                             {"ExchangeID", "CFFEX"}};
    QCOMPARE(d.record, expected);
}

void DatagramTest::tradeRecordFields()
{
    Trade trade;
    const CallbackDatagram d = decodeCallbackDatagram(trade.bytes(), false);
    QVERIFY(d.usable);
    const QMap<QString, QString> expected = {{"ExchangeID", "CFFEX"},   {"InstrumentID", "IF2509"},
                                             {"OrderRef", "7"},         {"OrderSysID", "1001"},
                                             {"Direction", "0"},        {"Offset", "0"},
                                             {"Volume", "2"},           {"Price", "3521.4"},
                                             {"TradeTime", "10:00:02"}, {"TradeID", "5001"}};
    QCOMPARE(d.record, expected);
}

void DatagramTest::orderRecordFields()
{
    Order order;
    order.cancelTime = QStringLiteral("10:05:00");
    order.updateTime = QStringLiteral("10:04:59");
    const CallbackDatagram d = decodeCallbackDatagram(order.bytes(), true);
    QVERIFY(d.usable);
    const QMap<QString, QString> expected = {{"ExchangeID", "CFFEX"},    {"InstrumentID", "IF2509"},
                                             {"OrderRef", ""},           {"OrderSysID", "1001"},
                                             {"Direction", "0"},         {"Offset", "0"},
                                             {"OrderStatus", "3"},       {"StatusMsg", QStringLiteral("未成交")},
                                             {"LimitPrice", "3521.4"},   {"VolumeTotalOriginal", "2"},
                                             {"VolumeTraded", "0"},      {"InsertTime", "10:00:01"},
                                             {"CancelTime", "10:05:00"}, {"InsertDate", "20240102"},
                                             {"UpdateTime", "10:04:59"}, {"TradingPrice", "0"},
                                             {"HedgeFlag", "1"}};
    QCOMPARE(d.record, expected);
}

void DatagramTest::fieldsAreTrimmed()
{
    const QByteArray bytes = datagram(QStringLiteral("OnRspQryInvestorPositionDetail"), 31,
                                      {{6, "  T1 "}, {7, "\t2"}, {28, "   "}, {30, " true "}});
    const CallbackDatagram d = decodeCallbackDatagram(bytes, true);
    QVERIFY(d.usable);
    QCOMPARE(d.record.value("TradeID"), QString("T1"));
    QCOMPARE(d.record.value("Volume"), QString("2"));
    QCOMPARE(d.record.value("InstrumentID"), QString()); // blank field 28
    QVERIFY(d.record.contains("InstrumentID"));
    QVERIFY(d.lastDetailOfAnswer);
}

void DatagramTest::numbersThatAreNotNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal") << "1234.5" << 1234.5;
    QTest::newRow("negative") << "-20" << -20.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("word") << "abc" << 0.0;
    QTest::newRow("comma decimal is not a number") << "12;5" << 0.0;
    QTest::newRow("nan reads 0") << "nan" << 0.0;
    QTest::newRow("inf reads 0") << "inf" << 0.0;
    QTest::newRow("huge overflow reads 0") << "1e999" << 0.0;
}

void DatagramTest::numbersThatAreNotNumbers()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(callbackNumber(text), value);
    const CallbackDatagram d = decodeCallbackDatagram(datagram("OnRspQryTradingAccount", 22, {{6, text}}), true);
    QCOMPARE(d.account.staticEquity, value);
}

void DatagramTest::accountAndRates()
{
    const CallbackDatagram account = decodeCallbackDatagram(
        datagram("OnRspQryTradingAccount", 22,
                 {{6, "1000000"}, {12, "300"}, {14, "4.5"}, {15, "200000"}, {17, "12.3"}, {18, "-50"}}),
        true);
    QVERIFY(account.usable);
    QCOMPARE(account.account.staticEquity, 1000000.0);
    QCOMPARE(account.account.frozenMargin, 300.0);
    QCOMPARE(account.account.frozenCommission, 4.5);
    QCOMPARE(account.account.margin, 200000.0);
    QCOMPARE(account.account.commission, 12.3);
    QCOMPARE(account.account.closeProfit, -50.0);

    const CallbackDatagram margin = decodeCallbackDatagram(
        datagram("OnRspQryInstrumentMarginRate", 13, {{5, "0.1"}, {6, "1"}, {7, "0.12"}, {8, "2"}, {12, " rb2510 "}}),
        true);
    QVERIFY(margin.usable);
    QCOMPARE(margin.rateContract, QString("rb2510"));
    QCOMPARE(margin.marginRate.longByMoney, 0.1);
    QCOMPARE(margin.marginRate.longByVolume, 1.0);
    QCOMPARE(margin.marginRate.shortByMoney, 0.12);
    QCOMPARE(margin.marginRate.shortByVolume, 2.0);

    const CallbackDatagram fee = decodeCallbackDatagram(
        datagram("OnRspQryInstrumentCommissionRate", 14,
                 {{4, "0.0001"}, {5, "3"}, {6, "0.0002"}, {7, "4"}, {8, "0.0003"}, {9, "5"}, {13, "rb2510"}}),
        true);
    QVERIFY(fee.usable);
    QCOMPARE(fee.rateContract, QString("rb2510"));
    QCOMPARE(fee.commissionRate.openByMoney, 0.0001);
    QCOMPARE(fee.commissionRate.openByVolume, 3.0);
    QCOMPARE(fee.commissionRate.closeByMoney, 0.0002);
    QCOMPARE(fee.commissionRate.closeByVolume, 4.0);
    QCOMPARE(fee.commissionRate.closeTodayByMoney, 0.0003);
    QCOMPARE(fee.commissionRate.closeTodayByVolume, 5.0);
}

void DatagramTest::gbkErrorTextReadable()
{
    const QString text = QStringLiteral("资金不足");
    const QByteArray bytes =
        datagram("OnErrRtnOrderInsert", 33,
                 {{3, "IF2509"}, {7, "0"}, {8, "0"}, {9, "1"}, {10, "3521.4"}, {11, "2"}, {32, text}});
    QVERIFY(bytes.contains(QByteArray::fromHex("d7cabdf0b2bbd7e3"))); // really GBK on the wire
    const CallbackDatagram d = decodeCallbackDatagram(bytes, true);
    QVERIFY(d.usable);
    QCOMPARE(d.error.errorText, text);
    QCOMPARE(d.error.contract, QString("IF2509"));
    QCOMPARE(d.error.price, QString("3521.4"));
    QCOMPARE(d.error.volume, QString("2"));

    const CallbackDatagram action = decodeCallbackDatagram(
        datagram("OnErrRtnOrderAction", 32, {{9, "1001"}, {11, "3521.4"}, {12, "-2"}, {25, "IF2509"}, {31, text}}),
        true);
    QVERIFY(action.usable);
    QCOMPARE(action.error.contract, QString("IF2509"));
    QCOMPARE(action.error.orderSysId, QString("1001"));
    QCOMPARE(action.error.volume, QString("-2"));
    QCOMPARE(action.error.errorText, text);
}

void DatagramTest::invalidGbkDoesNotCrash()
{
    QByteArray bytes = datagram("OnRtnTrade", 23, {{3, "IF2509"}, {7, "5001"}, {16, "3521.4"}});
    // A lead byte with no trail byte, then a byte GBK never uses, inside field 4.
    const int field4 = bytes.indexOf("IF2509,") + 7;
    bytes.insert(field4, QByteArray("\x81\xff", 2));
    const CallbackDatagram d = decodeCallbackDatagram(bytes, true);
    QVERIFY(d.usable);
    QCOMPARE(d.fields.size(), 23);
    QCOMPARE(d.record.value("InstrumentID"), QString("IF2509"));
    QCOMPARE(d.record.value("TradeID"), QString("5001"));
    QVERIFY(!d.record.value("OrderRef").isEmpty()); // replacement characters, not lost fields

    // Garbage without a single comma: still no crash, just nothing known.
    const QByteArray noise = QByteArray::fromHex("fffefd80818283");
    QCOMPARE(int(decodeCallbackDatagram(noise, true).type), int(CallbackMessageType::Unknown));
}

void DatagramTest::lotCountsAreClamped_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("key"); // empty: the insert error's volume
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString detail = QStringLiteral("OnRspQryInvestorPositionDetail");
    const QString trade = QStringLiteral("OnRtnTrade");
    const QString order = QStringLiteral("OnRtnOrder");
    QTest::newRow("position lots at the largest int") << detail << 31 << 7 << "Volume"
                                                      << "2147483647"
                                                      << "1000000000";
    QTest::newRow("position lots beyond 64 bits") << detail << 31 << 7 << "Volume"
                                                  << "99999999999999999999999"
                                                  << "1000000000";
    QTest::newRow("negative position lots") << detail << 31 << 7 << "Volume"
                                            << "-2147483648"
                                            << "0";
    QTest::newRow("ordinary position lots kept") << detail << 31 << 7 << "Volume"
                                                 << "12"
                                                 << "12";
    QTest::newRow("lots that are no number kept as text") << detail << 31 << 7 << "Volume"
                                                          << "abc"
                                                          << "abc";
    QTest::newRow("trade lots at the largest int") << trade << 23 << 17 << "Volume"
                                                   << "2147483647"
                                                   << "1000000000";
    QTest::newRow("trade lots with an exponent") << trade << 23 << 17 << "Volume"
                                                 << "1e300"
                                                 << "1000000000";
    QTest::newRow("order lots at the largest int") << order << 52 << 11 << "VolumeTotalOriginal"
                                                   << "2147483647"
                                                   << "1000000000";
    QTest::newRow("order traded lots negative") << order << 52 << 37 << "VolumeTraded"
                                                << "-2147483648"
                                                << "0";
    QTest::newRow("order traded lots at the bound") << order << 52 << 37 << "VolumeTraded"
                                                    << "1000000000"
                                                    << "1000000000";
    QTest::newRow("insert error lots") << QStringLiteral("OnErrRtnOrderInsert") << 33 << 11 << ""
                                       << "9223372036854775807"
                                       << "1000000000";
}

void DatagramTest::lotCountsAreClamped()
{
    QFETCH(QString, type);
    QFETCH(int, fieldCount);
    QFETCH(int, field);
    QFETCH(QString, key);
    QFETCH(QString, text);
    const CallbackDatagram d = decodeCallbackDatagram(datagram(type, fieldCount, {{field, text}}), true);
    QVERIFY(d.usable);
    QTEST(key.isEmpty() ? d.error.volume : d.record.value(key), "expected");
}

void DatagramTest::tradingDayCarried_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("tradingDay");
    QTest::newRow("position detail: field 9")
        << datagram(QStringLiteral("OnRspQryInvestorPositionDetail"), 31,
                    {{5, "20261216"}, {6, "T1"}, {7, "1"}, {9, " 20261217 "}, {28, "rb2510"}})
        << "20261217";
    QTest::newRow("the empty answer's marker tells no day")
        << datagram(QStringLiteral("OnRspQryInvestorPositionDetail"), 31, {{30, "true"}}) << "";
    QTest::newRow("trade: field 27, not the order number of field 9")
        << datagram(QStringLiteral("OnRtnTrade"), 34,
                    {{3, "rb2510"}, {9, "880001"}, {18, "20261216"}, {27, "20261217"}})
        << "20261217";
    QTest::newRow("trade of the least length tells no day")
        << datagram(QStringLiteral("OnRtnTrade"), 23, {{3, "rb2510"}, {9, "880001"}}) << "";
    QTest::newRow("the library's notice: field 1")
        << datagram(QStringLiteral("OnRtnTradingDay"), 3, {{1, "20261217"}}) << "20261217";
    QTest::newRow("an order tells none") << Order().bytes() << "";
    QTest::newRow("an account answer tells none")
        << datagram(QStringLiteral("OnRspQryTradingAccount"), 25, {{24, "20261217"}}) << "";
}

void DatagramTest::tradingDayCarried()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, tradingDay);
    const CallbackDatagram d = decodeCallbackDatagram(bytes, true);
    QVERIFY(d.usable);
    QCOMPARE(d.tradingDay, tradingDay);
}

QTEST_GUILESS_MAIN(DatagramTest)
#include "tst_datagram.moc"
