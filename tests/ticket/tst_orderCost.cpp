// What an order ties up and costs: margin by side and lots, the fee of the
// checked offset under the exchange's close rules, the available money after it.
#include "ticket/OrderCost.h"

#include <QTest>

namespace {

// Margin and commission travel together so that a table row can pick both with one short name in
// its rates column.
struct Rates {
    MarginRate margin;
    CommissionRate commission;
};

// Rate sets of the rows: by turnover (IF, rb) and per lot (m).
Rates ratesNamed(const QString& name)
{
    // A name outside the three branches falls through without a message and keeps the defaults of
    // the two types, so a new row must use a listed name or add a branch.
    Rates rates;
    if (name == QLatin1String("IF")) {
        // The first pair is for a buy and the second for a sell, each by turnover and then per
        // lot. Ten lots have a turnover of 4556.8 x 300 x 10 = 13670400, so a buy ties up 0.12 of
        // it, 1640448, and a sell 0.14, 1913856.
        rates.margin = {0.12, 0.0, 0.14, 0.0};
        // Three pairs in the same form: open, close, close today. The last is ten times the second
        // here, so a lot charged at the wrong close rate shows in the fee.
        rates.commission = {0.000023, 0.0, 0.000023, 0.0, 0.00023, 0.0};
    } else if (name == QLatin1String("rb")) {
        rates.margin = {0.07, 0.0, 0.08, 0.0};
        rates.commission = {0.0001, 0.0, 0.0001, 0.0, 0.0003, 0.0};
    } else if (name == QLatin1String("m")) {
        // With only the per-lot places filled, price and multiplier drop out: four lots bought
        // need 4 x 500 = 2000 and four sold need 4 x 600 = 2400.
        rates.margin = {0.0, 500.0, 0.0, 600.0};
        rates.commission = {0.0, 1.5, 0.0, 1.5, 0.0, 0.0};
    }
    return rates;
}

} // namespace

// Each test slot runs once for every row of the function with the same name and the suffix _data.
// The first drives the calculation from order to text, the second starts from a finished cost and
// checks only the money left.
class OrderCostTest : public QObject {
    Q_OBJECT
private slots:
    void wholeOrder_data();
    void wholeOrder();
    void availableAfter_data();
    void availableAfter();
};

// A row must stream its values in column order and in the exact column type, since Qt Test asserts
// on a mismatch. That is why whole prices are written as 3500.0 and not 3500.
void OrderCostTest::wholeOrder_data()
{
    QTest::addColumn<QString>("rates");
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("multiplier");
    QTest::addColumn<int>("volume");
    QTest::addColumn<bool>("sell");
    QTest::addColumn<char>("openClose");
    QTest::addColumn<int>("todayLots"); // of the position a close takes
    QTest::addColumn<int>("oldLots");
    QTest::addColumn<QString>("margin");
    QTest::addColumn<QString>("fee");

    // IF one lot at 4556.8: margin 0.12 x 4556.8 x 300 = 164044.8, open fee 31.44192, close today 314.4192.
    QTest::newRow("one IF lot") << "IF"
                                << "CFFEX" << 4556.8 << 300 << 1 << false << '0' << 0 << 0 << "164045"
                                << "31.44";
    QTest::newRow("10 IF lots: ten times one lot")
        << "IF"
        << "CFFEX" << 4556.8 << 300 << 10 << false << '0' << 0 << 0 << "1640448"
        << "314.42";
    QTest::newRow("10 IF lots sold: the short rate")
        << "IF"
        << "CFFEX" << 4556.8 << 300 << 10 << true << '0' << 0 << 0 << "1913856"
        << "314.42";
    QTest::newRow("CFFEX close of today's lots: the close-today fee, no margin")
        << "IF"
        << "CFFEX" << 4556.8 << 300 << 10 << true << '1' << 10 << 0 << "0"
        << "3144.19";
    // Four older lots cost 4 x 31.44192 = 125.77 and six of today's 6 x 314.4192 = 1886.52,
    // together 2012.28. Taking today's lots first would give a different sum.
    QTest::newRow("CFFEX close: older lots first, then today's")
        << "IF"
        << "CFFEX" << 4556.8 << 300 << 10 << false << '1' << 6 << 4 << "0"
        << "2012.28";
    // With no lots held there is nothing to split, and 3 x 31.44192 = 94.33 still gives a fee
    // instead of zero.
    QTest::newRow("CFFEX close beyond the lots held: the close rate")
        << "IF"
        << "CFFEX" << 4556.8 << 300 << 3 << true << '1' << 0 << 0 << "0"
        << "94.33";
    // Turnover is 3500 x 10 x 5 = 175000. The code '3' alone selects the rate 0.0003, although
    // five older lots are held as well.
    QTest::newRow("SHFE 平今: the close-today rate") << "rb"
                                                     << "SHFE" << 3500.0 << 10 << 5 << true << '3' << 5 << 5 << "0"
                                                     << "52.50";
    QTest::newRow("SHFE 平仓: the close rate, whatever today's lots")
        << "rb"
        << "SHFE" << 3500.0 << 10 << 5 << false << '1' << 5 << 0 << "0"
        << "17.50";
    QTest::newRow("INE 平今 like SHFE") << "rb"
                                        << "INE" << 500.0 << 1000 << 2 << true << '3' << 2 << 0 << "0"
                                        << "300.00";
    QTest::newRow("SHFE buy of 10 lots") << "rb"
                                         << "SHFE" << 3500.0 << 10 << 10 << false << '0' << 0 << 0 << "24500"
                                         << "35.00";
    QTest::newRow("per lot: DCE buy") << "m"
                                      << "DCE" << 3000.0 << 10 << 4 << false << '0' << 0 << 0 << "2000"
                                      << "6.00";
    QTest::newRow("per lot: DCE sell, the short margin")
        << "m"
        << "DCE" << 3000.0 << 10 << 4 << true << '0' << 0 << 0 << "2400"
        << "6.00";
    QTest::newRow("per lot: DCE close of today's lots is free")
        << "m"
        << "DCE" << 3000.0 << 10 << 4 << true << '1' << 4 << 0 << "0"
        << "0.00";
    // The one older lot is charged 1.5 and the three of today's nothing.
    QTest::newRow("per lot: DCE close of older and today's lots")
        << "m"
        << "DCE" << 3000.0 << 10 << 4 << true << '1' << 3 << 1 << "0"
        << "1.50";
    QTest::newRow("no lots, no cost") << "IF"
                                      << "CFFEX" << 4556.8 << 300 << 0 << false << '0' << 0 << 0 << "0"
                                      << "0.00";
}

void OrderCostTest::wholeOrder()
{
    QFETCH(QString, rates);
    QFETCH(QString, exchange);
    QFETCH(double, price);
    QFETCH(int, multiplier);
    QFETCH(int, volume);
    QFETCH(bool, sell);
    QFETCH(char, openClose);
    QFETCH(int, todayLots);
    QFETCH(int, oldLots);
    QFETCH(QString, margin);
    QFETCH(QString, fee);

    OrderCost::Order order;
    order.exchange = exchange;
    order.price = price;
    order.multiplier = multiplier;
    order.volume = volume;
    order.sell = sell;
    order.openClose = openClose;
    order.todayLots = todayLots;
    order.oldLots = oldLots;
    const Rates set = ratesNamed(rates);
    const OrderCost cost = OrderCost::of(order, set.margin, set.commission);
    // The texts are compared, so rounding is covered too: 164044.8 has to read 164045, while fees
    // keep two decimals.
    QCOMPARE(cost.marginText(), margin);
    QCOMPARE(cost.feeText(), fee);
}

void OrderCostTest::availableAfter_data()
{
    QTest::addColumn<bool>("known");
    QTest::addColumn<double>("available");
    QTest::addColumn<double>("margin");
    QTest::addColumn<double>("fee");
    QTest::addColumn<QString>("text");
    QTest::newRow("enough money") << true << 2000000.0 << 1640448.0 << 314.42 << "可用 2,000,000.00 → 359,237.58";
    QTest::newRow("short of money") << true << 1000000.0 << 1640448.0 << 314.42 << "可用 1,000,000.00 → -640,762.42";
    QTest::newRow("a close costs its fee") << true << 50000.5 << 0.0 << 17.5 << "可用 50,000.50 → 49,983.00";
    QTest::newRow("no account figure yet") << false << 0.0 << 1000.0 << 1.0 << "";
}

void OrderCostTest::availableAfter()
{
    QFETCH(bool, known);
    QFETCH(double, available);
    QFETCH(double, margin);
    QFETCH(double, fee);
    QFETCH(QString, text);
    OrderCost cost;
    cost.margin = margin;
    cost.fee = fee;
    // The known flag stands in for an empty optional, because a plain double column cannot say
    // that there is no figure. Zero money would be a real amount and would produce a text.
    QCOMPARE(OrderCost::availableText(known ? std::optional<double>(available) : std::nullopt, cost), text);
    // This runs for the row without a figure as well, where it is plain arithmetic on 0. QCOMPARE
    // compares doubles with a relative tolerance, so the subtraction need not match to the last
    // bit.
    QCOMPARE(cost.availableAfter(available), available - margin - fee);
}

QTEST_MAIN(OrderCostTest)
#include "tst_orderCost.moc"
