// The ticket's codes, texts and figures, checked without a window.
#include "ticket/TicketRules.h"

#include <QTest>

#include <cfloat>

using namespace TicketRules;

// Runs table-driven checks of the ticket's texts, codes and figures by calling TicketRules
// functions directly, with plain values in and out. Qt Test runs a slot ending in _data first to
// build the rows, then the slot without that ending once per row, which reads its row back with
// QFETCH. Column names and types must therefore agree between the two slots. OrderCall travels
// through such a column, so it is declared a metatype here, ahead of its use. The remaining slots
// build their inputs inline. The tests share no members, so their order does not matter.
Q_DECLARE_METATYPE(TicketRules::OrderCall)

class RulesTest : public QObject {
    Q_OBJECT
private slots:
    void levelPriceText_data();
    void levelPriceText();
    void feeText_data();
    void feeText();
    void feesUseMoneyAndVolumeParts();
    void marginUsesTheOrdersSideAndRoundsToUnits_data();
    void marginUsesTheOrdersSideAndRoundsToUnits();
    void orderCodes();
    void summaryLine();
    void chooseOrderCall_data();
    void chooseOrderCall();
    void contractInfo();
    void marketFill_data();
    void marketFill();
    void exchangeRules();
    void positionKeys();
    void amountValue_data();
    void amountValue();
    void knownSpelling_data();
    void knownSpelling();
    void ladderRowsOfARecord();
};

void RulesTest::levelPriceText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ordinary price") << "3456"
                                    << "3456";
    QTest::newRow("price with decimals") << "3456.5"
                                         << "3456.5";
    QTest::newRow("empty level") << ""
                                 << "";
    // With 17 digits the text is 1.7976931348623157e+308, far beyond both the length and the value
    // limits, so an unset feed level reads as 0.
    QTest::newRow("the feed's DBL_MAX") << QString::number(DBL_MAX, 'g', 17) << "0";
    // Eight characters pass the length limit, so the value limit alone turns this row into 0. The
    // next row shows that the limit itself is still accepted.
    QTest::newRow("integer just above ten million") << "10000001"
                                                    << "0";
    QTest::newRow("ten million itself") << "10000000"
                                        << "10000000";
    // The value is small, so here the length limit alone gives 0. With one character less,
    // 1234.567 passes unchanged.
    QTest::newRow("nine characters though small") << "1234.5678"
                                                  << "0";
    QTest::newRow("eight characters") << "1234.567"
                                      << "1234.567";
}

void RulesTest::levelPriceText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // The qualifier is needed: inside the class the plain name finds the test slot, which hides
    // the function under test. The same holds for the other slots that share a name with a rule.
    QCOMPARE(TicketRules::levelPriceText(text), shown);
}

void RulesTest::feeText_data()
{
    QTest::addColumn<double>("open");
    QTest::addColumn<double>("close");
    QTest::addColumn<double>("closeToday");
    QTest::addColumn<QString>("text");
    // Open and close agree at 3.00, so they share one label and just the close-today fee is
    // written apart.
    QTest::newRow("close today differs") << 3.0 << 3.0 << 0.0 << "开平仓3.00 平今0.00";
    QTest::newRow("all three equal") << 2.0 << 2.0 << 2.0 << "2.00";
    // Once open differs from close, three parts are written, even though close and close today are
    // both 1.00.
    QTest::newRow("open differs from close") << 3.0 << 1.0 << 1.0 << "开仓3.00  平仓1.00  平今1.00";
    // Equality is judged on the two-decimal figures: 2.001, 2.004 and 1.999 each round to 2.00, so
    // a single number is shown.
    QTest::newRow("equal to the cent reads as one") << 2.001 << 2.004 << 1.999 << "2.00";
}

void RulesTest::feeText()
{
    QFETCH(double, open);
    QFETCH(double, close);
    QFETCH(double, closeToday);
    QFETCH(QString, text);
    QCOMPARE(TicketRules::feeText({open, close, closeToday}), text);
}

void RulesTest::feesUseMoneyAndVolumeParts()
{
    // The fields left unset must count as zero: close has no volume part here and close today has
    // no money part, and the expected sums below rely on it.
    CommissionRate rate;
    rate.openByMoney = 0.0001;
    rate.openByVolume = 1.0;
    rate.closeByMoney = 0.0002;
    rate.closeTodayByVolume = 5.0;
    const Fees fees = feesOf(rate, 3500.0, 10);
    // The 10 scales the money part and not the volume part: 0.0001 x 3500 x 10 + 1.0 = 4.5, not
    // 13.5.
    QCOMPARE(fees.open, 0.0001 * 3500 * 10 + 1.0);
    QCOMPARE(fees.close, 0.0002 * 3500 * 10);
    QCOMPARE(fees.closeToday, 5.0);
}

void RulesTest::marginUsesTheOrdersSideAndRoundsToUnits_data()
{
    QTest::addColumn<bool>("sell");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("text");
    // 0.1 x 3456 x 10 + 2.4 and 0.12 x 3456 x 10 + 100.6
    QTest::newRow("buy: long ratios") << false << 3456.0 << "3458";
    // 4147.2 + 100.6 = 4247.8 goes up to 4248, while the buy row's 3458.4 goes down to 3458, so
    // the text is rounded to the nearest unit and not cut off.
    QTest::newRow("sell: short ratios") << true << 3456.0 << "4248";
    // A price of 0 removes the money part and leaves 100.6, shown as 101. The volume part is not
    // multiplied by the 10 passed as the third argument.
    QTest::newRow("sell without a price: the short fee per lot") << true << 0.0 << "101";
}

void RulesTest::marginUsesTheOrdersSideAndRoundsToUnits()
{
    QFETCH(bool, sell);
    QFETCH(double, price);
    QFETCH(QString, text);
    // Each of the four ratios has a different value, so taking a ratio from the wrong side or the
    // wrong part changes the text.
    MarginRate rate;
    rate.longByMoney = 0.1;
    rate.longByVolume = 2.4;
    rate.shortByMoney = 0.12;
    rate.shortByVolume = 100.6;
    QCOMPARE(marginText(rate, price, 10, sell), text);
}

void RulesTest::orderCodes()
{
    QCOMPARE(buySellCode(true), '0');
    QCOMPARE(buySellCode(false), '1');
    // The first flag decides for '0'. With it off, the second flag chooses between '1' and '3',
    // which the summary line words as 平仓 and 平今.
    QCOMPARE(offsetCode(true, false), '0');
    QCOMPARE(offsetCode(false, true), '1');
    QCOMPARE(offsetCode(false, false), '3');
    QCOMPARE(hedgeCode(true), '0');
    QCOMPARE(hedgeCode(false), '1');
    // An order type left empty falls back to GFD, while a given one is passed through.
    QCOMPARE(orderTypeOf(QString()), QStringLiteral("GFD"));
    QCOMPARE(orderTypeOf(QStringLiteral("FAK")), QStringLiteral("FAK"));
}

void RulesTest::summaryLine()
{
    OrderSummary order;
    order.contract = QStringLiteral("rb2510");
    order.buySell = '1';
    order.openClose = '3';
    order.priceWord = QStringLiteral("对手价");
    // Shown as 3456.12, and the zero price further down as a bare 0, so the figure is not padded
    // to a fixed number of decimals.
    order.price = 3456.123456;
    order.volume = 2;
    order.hedge = '0';
    order.orderType = QStringLiteral("GFD");
    QCOMPARE(orderSummaryLine(order),
             QStringLiteral(" 合约:rb2510 卖出 平今 对手价:3456.12 手数:2 保值:套保 订单类型:GFD"));
    // The same object is changed in place, so contract and volume carry over from the first half
    // while the other codes and words take their second value.
    order.buySell = '0';
    order.openClose = '1';
    // Without a price word the colon stays, so the line reads " :0" and the layout of the parts
    // does not shift.
    order.priceWord.clear();
    order.price = 0;
    order.hedge = '1';
    order.orderType = QStringLiteral("FAK");
    QCOMPARE(orderSummaryLine(order), QStringLiteral(" 合约:rb2510 买入 平仓 :0 手数:2 保值:投机 订单类型:FAK"));
}

void RulesTest::chooseOrderCall_data()
{
    QTest::addColumn<bool>("marketMode");
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("orderType");
    QTest::addColumn<OrderCall>("call");
    QTest::newRow("limit day order") << false << "SHFE"
                                     << "GFD" << OrderCall::Limit;
    QTest::newRow("limit FAK") << false << "DCE"
                               << "FAK" << OrderCall::LimitFAK;
    QTest::newRow("limit FOK") << false << "SHFE"
                               << "FOK" << OrderCall::LimitFOK;
    QTest::newRow("market day order") << true << "SHFE"
                                      << "GFD" << OrderCall::Market;
    QTest::newRow("market FAK") << true << "SHFE"
                                << "FAK" << OrderCall::MarketFAK;
    QTest::newRow("market FOK") << true << "DCE"
                                << "FOK" << OrderCall::MarketFOK;
    // On CFFEX a market order is sent through the limit call of the same order type. It then needs
    // a real price, which marketFillPrice takes from the day's limits, so the two rules must
    // change together.
    QTest::newRow("CFFEX market FAK goes as limit") << true << "CFFEX"
                                                    << "FAK" << OrderCall::LimitFAK;
    QTest::newRow("CFFEX market day order goes as limit") << true << "CFFEX"
                                                          << "GFD" << OrderCall::Limit;
    // An empty exchange name stands for a contract that was not found, and it is treated like the
    // exchanges that take market orders.
    QTest::newRow("unknown contract market") << true << ""
                                             << "GFD" << OrderCall::Market;
}

void RulesTest::chooseOrderCall()
{
    QFETCH(bool, marketMode);
    QFETCH(QString, exchange);
    QFETCH(QString, orderType);
    QFETCH(OrderCall, call);
    QCOMPARE(TicketRules::chooseOrderCall(marketMode, exchange, orderType), call);
    // Ties the enum to the call's name: the result of isLimitCall must agree with the
    // sendOrderLimit prefix for each call named in the table. An enumerator with a name from the
    // wrong group fails here.
    QCOMPARE(isLimitCall(call), orderCallName(call).startsWith(QLatin1String("sendOrderLimit")));
}

void RulesTest::contractInfo()
{
    // The value of one tick is tick size times multiplier: 1 x 10 = 10, and below 0.2 x 300 = 60
    // and 0.02 x 1000 = 20. Both figures are written without trailing zeros.
    QCOMPARE(contractInfoText(QStringLiteral("rb2510"), 1.0, 10), QStringLiteral("rb2510 每跳1价值10元"));
    QCOMPARE(contractInfoText(QStringLiteral("IF2509"), 0.2, 300), QStringLiteral("IF2509 每跳0.2价值60元"));
    QCOMPARE(contractInfoText(QStringLiteral("au2512"), 0.02, 1000), QStringLiteral("au2512 每跳0.02价值20元"));
}

void RulesTest::marketFill_data()
{
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<bool>("buy");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<bool>("fills");
    QTest::addColumn<double>("price");
    QTest::newRow("CFFEX buy takes limit up") << "CFFEX" << true << "4200.2"
                                              << "3437.4" << true << 4200.2;
    QTest::newRow("CFFEX sell takes limit down") << "CFFEX" << false << "4200.2"
                                                 << "3437.4" << true << 3437.4;
    // No fill is a different answer from a fill of 0. CFFEX needs a usable limit, so an empty text
    // gives no value.
    QTest::newRow("CFFEX without limits") << "CFFEX" << true << ""
                                          << "" << false << 0.0;
    // The limit fields can hold their caption instead of a number. Such text must give no value
    // and not be read as a price.
    QTest::newRow("CFFEX name in the label") << "CFFEX" << true << "涨停"
                                             << "跌停" << false << 0.0;
    // The sell side looks at the lower limit. Its 0 is no usable price, although the upper limit
    // is a valid number.
    QTest::newRow("CFFEX zero limit") << "CFFEX" << false << "4200.2"
                                      << "0" << false << 0.0;
    // Away from CFFEX the limits are ignored and the result is present with the value 0, the price
    // a market order carries.
    QTest::newRow("SHFE market is 0") << "SHFE" << true << "3800"
                                      << "3100" << true << 0.0;
    QTest::newRow("unknown contract is 0") << "" << false << "3800"
                                           << "3100" << true << 0.0;
}

void RulesTest::marketFill()
{
    QFETCH(QString, exchange);
    QFETCH(bool, buy);
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    QFETCH(bool, fills);
    QFETCH(double, price);
    const auto value = marketFillPrice(exchange, buy, upper, lower);
    // A mismatch ends the slot here, so the dereference below is reached only when a value is
    // present.
    QCOMPARE(value.has_value(), fills);
    if (fills)
        QCOMPARE(*value, price);
}

void RulesTest::exchangeRules()
{
    QVERIFY(!fokAllowed(QStringLiteral("CZCE")));
    // The exchange name doubles as the failure message, since a loop has no row tag to show which
    // one failed. The empty name is among those allowed.
    for (const char* exchange : {"SHFE", "DCE", "CFFEX", "INE", "GFEX", ""})
        QVERIFY2(fokAllowed(QString::fromLatin1(exchange)), exchange);
}

void RulesTest::positionKeys()
{
    PositionSummaryMap snapshot;
    // A key is the contract, an underscore and the side, so a lookup by contract has to match
    // either side.
    snapshot.insert(QStringLiteral("rb2510_买"), PositionSummary());
    snapshot.insert(QStringLiteral("m2509_卖"), PositionSummary());
    QVERIFY(hasPosition(snapshot, QStringLiteral("rb2510")));
    QVERIFY(hasPosition(snapshot, QStringLiteral("m2509")));
    // rb25 begins the key rb2510_买 but is another contract: the match must run up to the
    // underscore. A whole key, as in the next check, is no contract either.
    QVERIFY(!hasPosition(snapshot, QStringLiteral("rb25")));
    QVERIFY(!hasPosition(snapshot, QStringLiteral("m2509_卖")));
    QVERIFY(!hasPosition({}, QStringLiteral("rb2510")));
}

void RulesTest::amountValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");
    QTest::newRow("grouped with decimals") << "1,234,567.89" << true << 1234567.89;
    QTest::newRow("negative") << "-640,762.42" << true << -640762.42;
    // Zero is a number and must come back as a value. The empty text below yields no value, so
    // callers can tell the two apart.
    QTest::newRow("without groups") << "0.00" << true << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("not a number") << "--" << false << 0.0;
}

void RulesTest::amountValue()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(double, value);
    const auto read = TicketRules::amountValue(text);
    QCOMPARE(read.has_value(), isNumber);
    if (isNumber)
        QCOMPARE(*read, value);
}

void RulesTest::knownSpelling_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("spelling");
    QTest::newRow("as typed") << "rb2510"
                              << "rb2510";
    QTest::newRow("upper-cased") << "sr601"
                                 << "SR601";
    QTest::newRow("lower-cased") << "RB2510"
                                 << "rb2510";
    // Sr601 itself is not listed, but its upper-case form SR601 is. Case is changed for the whole
    // code, not letter by letter.
    QTest::newRow("mixed case is tried both ways") << "Sr601"
                                                   << "SR601";
    QTest::newRow("unknown") << "xx9999"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
}

void RulesTest::knownSpelling()
{
    QFETCH(QString, typed);
    QFETCH(QString, spelling);
    // One lower-case and one upper-case code, so neither conversion alone would satisfy the table.
    const QStringList catalogue = {QStringLiteral("rb2510"), QStringLiteral("SR601")};
    // The lookup is handed in as a predicate, which lets a local list take the place of the loaded
    // catalogue. An empty result means that no spelling was accepted.
    QCOMPARE(TicketRules::knownSpelling(typed, [&](const QString& code) { return catalogue.contains(code); }),
             spelling);
}

void RulesTest::ladderRowsOfARecord()
{
    // Level one has no number in its keys (bidPrice), deeper levels do (bidPrice3). Levels are
    // left out on purpose to show what an absent key gives.
    const QMap<QString, QString> record = {
        {QStringLiteral("lastPrice"), QStringLiteral("3502")},  {QStringLiteral("bidPrice"), QStringLiteral("3498")},
        {QStringLiteral("bidVolume"), QStringLiteral("11")},    {QStringLiteral("askPrice"), QStringLiteral("3503")},
        {QStringLiteral("askVolume"), QStringLiteral("12")},    {QStringLiteral("bidPrice3"), QStringLiteral("3496")},
        {QStringLiteral("bidVolume3"), QStringLiteral("31")},   {QStringLiteral("askPrice2"), QStringLiteral("3504")},
        {QStringLiteral("askVolume2"), QStringLiteral("22")},   {QStringLiteral("askPrice5"), QString::number(DBL_MAX)},
        {QStringLiteral("upperLimit"), QStringLiteral("3850")}, {QStringLiteral("lowerLimit"), QStringLiteral("3150")}};
    const LadderTexts rows = ladderTexts(record);
    // The sell side is stored from the top down: index 0 is the upper limit and level n sits at 6
    // - n, so level 1 is at 5 and level 5 at 1.
    QCOMPARE(rows.sellPrices[0], QStringLiteral("3850"));
    QCOMPARE(rows.sellPrices[5], QStringLiteral("3503")); // 卖1
    QCOMPARE(rows.sellVolumes[5], QStringLiteral("12"));
    QCOMPARE(rows.sellPrices[4], QStringLiteral("3504")); // 卖2
    QCOMPARE(rows.sellVolumes[4], QStringLiteral("22"));
    QCOMPARE(rows.sellPrices[1], QStringLiteral("0"));   // 卖5: the feed's empty mark
    // The buy side runs the other way: level n sits at n - 1 and the lower limit closes the column
    // at index 5.
    QCOMPARE(rows.buyPrices[0], QStringLiteral("3498")); // 买1
    QCOMPARE(rows.buyVolumes[0], QStringLiteral("11"));
    QCOMPARE(rows.buyPrices[2], QStringLiteral("3496")); // 买3
    QCOMPARE(rows.buyVolumes[2], QStringLiteral("31"));
    // An absent level stays empty, whereas the feed's DBL_MAX above becomes 0.
    QCOMPARE(rows.buyPrices[1], QString()); // 买2 not in the record
    QCOMPARE(rows.buyPrices[5], QStringLiteral("3150"));
    QCOMPARE(rows.lastPrice, QStringLiteral("3502"));
}

// Runs the slots without creating an application object, so the rules tested here must not need
// widgets or an event loop.
QTEST_APPLESS_MAIN(RulesTest)
#include "tst_rules.moc"
