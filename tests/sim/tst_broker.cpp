// The simulated broker's matching, money and day rules, without sockets.

#include "sim/core/BrokerStateFile.h"
#include "sim/core/ContractList.h"
#include "sim/core/ProductTable.h"
#include "sim/core/SimBroker.h"
#include "sim/core/SimJson.h"
#include "sim/core/SimMarket.h"
#include "sim/core/TradingDay.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <random>

namespace {
// Serves as the clock of the tests, so results do not depend on when they run. At 10:00 the
// trading day is still the calendar day, 20270301.
const QDateTime kMonday(QDate(2027, 3, 1), QTime(10, 0, 0)); // a Monday

// Builds a contract in memory, without a CSV file. The order volume limits stay at SimContract's
// own defaults, so the refusals of 501 lots of rb or 21 of IF do not rest on a limit set here.
SimContract contract(const char* code, const char* exchange, const char* product, int multiplier, double tick,
                     double referencePrice = 0)
{
    SimContract c;
    c.referencePrice = referencePrice;
    c.code = QLatin1String(code);
    c.exchange = QLatin1String(exchange);
    c.product = QLatin1String(product);
    c.name = c.code;
    c.multiplier = multiplier;
    c.tick = tick;
    return c;
}

// A market, a broker and the account u1 for one test. Tests drive it with price() and order(),
// then read flow(), lots() or the broker's own queries.
struct Fixture {
    explicit Fixture(double balance = 1000000)
    {
        contracts.add(contract("rb2705", "SHFE", "rb", 10, 1, 3050));
        contracts.add(contract("au2706", "SHFE", "au", 1000, 0.02, 620));
        contracts.add(contract("m2709", "DCE", "m", 10, 1, 2950));
        contracts.add(contract("IF2703", "CFFEX", "IF", 300, 0.2, 3900));
        contracts.add(contract("SR705", "CZCE", "SR", 10, 1, 5800));
        // The fixed seed makes two fixtures start from the same market, which
        // seededMarketRepeatsItself depends on.
        market = std::make_unique<SimMarket>(&contracts, 42);
        broker = std::make_unique<SimBroker>(&contracts, market.get(), balance);
        // Rolled before the account exists: a roll with an account present queues a tradingDay
        // event, and tests such as refusals expect the first flow() to hold nothing but the
        // effects of their own orders.
        broker->rollTo(TradingDay::of(kMonday), kMonday);
        broker->ensureAccount(QStringLiteral("u1"));
    }

    // Puts the contract at a price with the same volume on every level.
    void price(const QString& code, double last, int levelVolume = 10)
    {
        // setPrice changes only the quotes, as the market knows nothing of the broker.
        // onMarketMoved then lets resting orders trade against the new book; without it they would
        // stay untouched. A failing QVERIFY leaves only this helper, and the calling test runs on.
        QVERIFY(market->setPrice(code, last, levelVolume, kMonday));
        broker->onMarketMoved(code, kMonday);
    }

    // The moment handed over stays kMonday even after holdYesterday has rolled to Tuesday. Lots
    // opened then still count as today's, because their open date follows the broker's trading day
    // and not this moment.
    SimInsertResult order(const QString& code, char direction, char offset, double price, int volume,
                          SimTimeInForce tif = SimTimeInForce::Day, SimPriceType type = SimPriceType::Limit)
    {
        SimOrderRequest r;
        r.userId = QStringLiteral("u1");
        r.instrument = code;
        r.direction = direction;
        r.offset = offset;
        r.price = price;
        r.volume = volume;
        r.timeInForce = tif;
        r.priceType = type;
        return broker->insertOrder(r, kMonday);
    }

    // Status codes and trade volumes of the events since the last call, as "a 3 0 T2".
    QString flow()
    {
        // Taking the events empties the broker's queue, so a bare flow() call serves to discard
        // what the set-up produced.
        QStringList parts;
        for (const SimEvent& e : broker->takeEvents()) {
            const QString type = e.body.value(QStringLiteral("event")).toString();
            // An order event shows as its status alone: a when accepted, 3 resting untraded, 1
            // partly traded, 0 fully traded, 5 cancelled. Each fill gives the order event first
            // and then its trade, so a complete fill of 2 lots reads "0 T2".
            if (type == QLatin1String("order"))
                parts << e.body.value(QStringLiteral("order")).toObject().value(QStringLiteral("status")).toString();
            else if (type == QLatin1String("trade"))
                parts << QStringLiteral("T%1").arg(
                    e.body.value(QStringLiteral("trade")).toObject().value(QStringLiteral("volume")).toInt());
            else
                parts << type;
        }
        return parts.join(QLatin1Char(' '));
    }

    int lots(const QString& code, char direction, bool today)
    {
        int total = 0;
        for (const SimPositionDetail& d : broker->positionDetails(QStringLiteral("u1"))) {
            // With today false this picks the lots whose open date differs from the current
            // trading day. Details closed during the day remain in the answer with volume 0 and
            // add nothing.
            if (d.instrument == code && d.direction == direction && (d.openDate == broker->tradingDay()) == today)
                total += d.volume;
        }
        return total;
    }

    // Opens lots and makes them yesterday's by moving to the next trading day.
    void holdYesterday(const QString& code, char direction, double at, int volume)
    {
        // 1000 lots on each level let the order below fill at once. A buy has to pay the ask, one
        // tick above the last price, while a sell meets the best bid at the last price itself:
        // long at 3000 in rb means bought at 3001. An order left resting would be cancelled by the
        // roll and hold nothing.
        price(code, at, 1000);
        QCOMPARE(order(code, direction, '0', direction == '0' ? at + tick(code) : at, volume).code, 0);
        const QDateTime tuesday = kMonday.addDays(1);
        QVERIFY(broker->rollTo(TradingDay::of(tuesday), tuesday));
        // Drops the events of the opening and of the roll, so the next flow() starts with the
        // test's own orders.
        flow();
    }

    // The code has to be one of the contracts added in the constructor, since the result of find()
    // is dereferenced directly.
    double tick(const QString& code) { return contracts.find(code)->tick; }

    // Declaration order matters: members are destroyed in reverse, so the broker goes before the
    // market and both go before the list whose address they were given.
    ContractList contracts;
    std::unique_ptr<SimMarket> market;
    std::unique_ptr<SimBroker> broker;
};
} // namespace

// Qt Test calls each private slot as a test of its own. A slot ending in _data fills a table, and
// the slot of the same name without the ending runs once for each row. The class has no members,
// so nothing carries over from one test to the next.
class BrokerTest : public QObject {
    Q_OBJECT
private slots:
    void refusals_data();
    void refusals();
    void limitOrderRestsThenTradesWhenTheMarketReachesIt();
    void crossingLimitOrderTradesAtTheBookLevelByLevel();
    void fakTradesWhatItCanAndCancelsTheRest();
    void ownCrossingOrdersTradeAsASelfTrade();
    void fokTradesAllOrNothing();
    void marketOrderTakesTheBookAndCancelsTheRest();
    void closingTakesTheRightLots_data();
    void closingTakesTheRightLots();
    void restingCloseOrdersHoldTheirLots();
    void marginAndCommissionOfFillsComeFromTheRates_data();
    void marginAndCommissionOfFillsComeFromTheRates();
    void closeProfitByDateAndByTrade();
    void availableFundsNeverGoNegativeThroughAnAcceptedOrder();
    void cancelReleasesFrozenMoneyOnce();
    void newTradingDayTurnsTodaysLotsIntoYesterdays();
    void tradingDayOfAMoment_data();
    void tradingDayOfAMoment();
    void seededMarketRepeatsItself();
    void stateFileRoundTripLosesNothing();
    void damagedStateFileIsRefused();
    void contractListSkipsMainRowsAndShortLines();
    void everyShippedContractGetsASaneMarket();
};

void BrokerTest::refusals_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<char>("direction");
    QTest::addColumn<char>("offset");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("volume");
    // The integer value of a SimTimeInForce, cast back in refusals(). Only the FOK row passes 2,
    // the others 0.
    QTest::addColumn<int>("tif");
    QTest::addColumn<int>("expected");

    QTest::newRow("no such contract") << "xx9999" << '0' << '0' << 3100.0 << 1 << 0 << -102;
    QTest::newRow("price off the tick") << "rb2705" << '0' << '0' << 3100.5 << 1 << 0 << -100;
    // 620.01 / 0.02 is 31000.5, halfway between two valid prices. A check that only looked for
    // whole numbers or two decimals would miss this.
    QTest::newRow("price off a fractional tick") << "au2706" << '0' << '0' << 620.01 << 1 << 0 << -100;
    // Zero is a whole number of ticks, so the tick rule alone would let it through. Only market
    // orders may carry price 0, as marketOrderTakesTheBookAndCancelsTheRest does.
    QTest::newRow("price zero") << "rb2705" << '0' << '0' << 0.0 << 1 << 0 << -100;
    // 501 lots would also need about 1.4 million of margin (501 * 3100 * 10 * 9%) against a
    // balance of 200000. Expecting -101 and not -106 pins down that the volume limit is checked
    // before the money.
    QTest::newRow("volume over the limit") << "rb2705" << '0' << '0' << 3100.0 << 501 << 0 << -101;
    QTest::newRow("CFFEX limit is 20") << "IF2703" << '0' << '0' << 3900.0 << 21 << 0 << -101;
    // On the tick, one lot, and some 4500 of margin that the account can pay, so the daily price
    // limit is the one rule left to refuse it.
    QTest::newRow("price above the upper limit") << "rb2705" << '0' << '0' << 5000.0 << 1 << 0 << -107;
    QTest::newRow("zero volume") << "rb2705" << '0' << '0' << 3100.0 << 0 << 0 << -108;
    QTest::newRow("bad direction") << "rb2705" << '7' << '0' << 3100.0 << 1 << 0 << -108;
    // The offsets the broker accepts in these tests are 0 to open, 1 to close, 3 to close today's
    // lots and 4 to close yesterday's.
    QTest::newRow("bad offset") << "rb2705" << '0' << '2' << 3100.0 << 1 << 0 << -108;
    QTest::newRow("FOK on CZCE") << "SR705" << '0' << '0' << 5800.0 << 1 << 2 << -108;
    QTest::newRow("closing without a position") << "rb2705" << '1' << '1' << 3100.0 << 1 << 0 << -105;
    // 20 lots are just within the CFFEX limit tested above, so the order gets past the volume
    // check and fails on the money.
    QTest::newRow("money short") << "IF2703" << '0' << '0' << 3900.0 << 20 << 0 << -106;
}

void BrokerTest::refusals()
{
    QFETCH(QString, code);
    QFETCH(char, direction);
    QFETCH(char, offset);
    QFETCH(double, price);
    QFETCH(int, volume);
    QFETCH(int, tif);
    QFETCH(int, expected);
    Fixture f(200000); // 20 lots of IF need some 2.8 million of margin
    f.price(QStringLiteral("rb2705"), 3100);
    f.price(QStringLiteral("au2706"), 620);
    f.price(QStringLiteral("IF2703"), 3900);
    f.price(QStringLiteral("SR705"), 5800);
    // Any row whose order is legal but for one rule shows that rule's code; where several rules
    // are broken, the code shows which is checked first.
    const SimInsertResult result = f.order(code, direction, offset, price, volume, static_cast<SimTimeInForce>(tif));
    QCOMPARE(result.code, expected);
    QVERIFY2(!result.error.isEmpty(), "a refusal carries a text for the trader");
    // A refusal leaves no stored order and no event behind, so the caller learns of it from the
    // returned result alone.
    QVERIFY(f.broker->orders(QStringLiteral("u1")).isEmpty());
    QCOMPARE(f.flow(), QString());
}

void BrokerTest::limitOrderRestsThenTradesWhenTheMarketReachesIt()
{
    Fixture f;
    f.price(QStringLiteral("rb2705"), 3100);
    // 3095 lies below the asks, which begin at 3101, so nothing trades and the order joins the
    // queue: accepted, then resting.
    const SimInsertResult placed = f.order(QStringLiteral("rb2705"), '0', '0', 3095, 2);
    QCOMPARE(placed.code, 0);
    QCOMPARE(f.flow(), QStringLiteral("a 3"));
    // Margin is set aside as soon as the order rests, or a second order could spend the same
    // money. After the fill the frozen amount has to be exactly zero again.
    QVERIFY(f.broker->figures(QStringLiteral("u1")).frozenMargin > 0);

    f.price(QStringLiteral("rb2705"), 3097); // asks from 3098: not yet
    QCOMPARE(f.flow(), QString());
    f.price(QStringLiteral("rb2705"), 3094); // ask 3095 reaches the order
    QCOMPARE(f.flow(), QStringLiteral("0 T2"));
    const QVector<SimTrade> trades = f.broker->trades(QStringLiteral("u1"));
    QCOMPARE(trades.size(), 1);
    QCOMPARE(trades.first().price, 3095.0); // a resting order trades at its own price
    QCOMPARE(f.lots(QStringLiteral("rb2705"), '0', true), 2);
    QCOMPARE(f.broker->figures(QStringLiteral("u1")).frozenMargin, 0.0);
}

void BrokerTest::crossingLimitOrderTradesAtTheBookLevelByLevel()
{
    Fixture f;
    f.price(QStringLiteral("rb2705"), 3100, 4); // asks 3101, 3102, ... with 4 lots each
    // The limit of 3102 reaches two ask levels with 4 lots each; 3103 is out of reach for the last
    // 2 lots.
    QCOMPARE(f.order(QStringLiteral("rb2705"), '0', '0', 3102, 10).code, 0);
    QCOMPARE(f.flow(), QStringLiteral("a 3 1 T4 1 T4")); // 8 traded, 2 rest at 3102
    QList<double> prices;
    for (const SimTrade& t : f.broker->trades(QStringLiteral("u1")))
        prices << t.price;
    // An incoming order pays the price of the book and not its own limit, so the first 4 lots come
    // cheaper at 3101.
    QCOMPARE(prices, (QList<double>{3101, 3102}));
    // A Day order keeps its unfilled part in the queue with status 1; the FAK test shows the same
    // situation ending in 5.
    QCOMPARE(f.broker->orders(QStringLiteral("u1")).first().status, '1');
    QCOMPARE(f.broker->orders(QStringLiteral("u1")).first().remaining(), 2);
}

void BrokerTest::ownCrossingOrdersTradeAsASelfTrade()
{
    Fixture f;
    f.price(QStringLiteral("rb2705"), 3100, 4);                             // bids from 3099, asks from 3101
    QCOMPARE(f.order(QStringLiteral("rb2705"), '0', '0', 3100, 2).code, 0); // rests between bid and ask
    f.flow();
    // The sell at 3100 reaches only the account's own buy: the exchange trades them with each other.
    QCOMPARE(f.order(QStringLiteral("rb2705"), '1', '0', 3100, 1).code, 0);
    // "a 3" is the new sell. Then the incoming side reports first, complete with 0 T1, and the
    // resting buy follows with 1 T1, as one of its two lots is still open. The trade list has the
    // same order: sell, then buy.
    QCOMPARE(f.flow(), QStringLiteral("a 3 0 T1 1 T1"));
    const QVector<SimTrade> trades = f.broker->trades(QStringLiteral("u1"));
    QCOMPARE(trades.size(), 2);
    QCOMPARE(trades[0].tradeId, trades[1].tradeId); // one trade, the account on both sides
    QVERIFY(trades[0].selfTrade && trades[1].selfTrade);
    QCOMPARE(trades[0].direction, '1');
    QCOMPARE(trades[1].direction, '0');
    QCOMPARE(trades[0].price, 3100.0);
    // Both orders carried the open offset, so the account ends up with a long and a short lot side
    // by side; they do not cancel each other out.
    QCOMPARE(f.lots(QStringLiteral("rb2705"), '0', true), 1);
    QCOMPARE(f.lots(QStringLiteral("rb2705"), '1', true), 1);
    QCOMPARE(f.broker->orders(QStringLiteral("u1")).first().remaining(), 1);

    // A buy at the ask trades with the book, not with itself.
    QCOMPARE(f.order(QStringLiteral("rb2705"), '0', '0', 3101, 1).code, 0);
    QCOMPARE(f.broker->trades(QStringLiteral("u1")).last().selfTrade, false);

    // Price first: a sell at 3099 meets the own buy at 3100 before the book's bid at 3099.
    QCOMPARE(f.order(QStringLiteral("rb2705"), '1', '0', 3099, 2).code, 0);
    const QVector<SimTrade> after = f.broker->trades(QStringLiteral("u1"));
    // Two records of the first self-trade, one of the buy from the book, two of the second
    // self-trade and one of the last lot sold to the book.
    QCOMPARE(after.size(), 6);
    QVERIFY(after[3].selfTrade && after[4].selfTrade);
    QCOMPARE(after[3].price, 3100.0);
    QCOMPARE(after[5].selfTrade, false);
    // Only a bound: 3099 is the seller's limit, and the book may pay more.
    QVERIFY(after[5].price >= 3099.0);

    const QJsonObject account = f.broker->accountJson(QStringLiteral("u1"));
    // Counts trades and not records: two self-trades left four records in the list.
    QCOMPARE(account.value(QStringLiteral("selfTrades")).toInt(), 2);
    QCOMPARE(account.value(QStringLiteral("selfTradesByContract")).toObject().value(QStringLiteral("rb2705")).toInt(),
             2);
    // Kept in the state file.
    SimBroker restored(&f.contracts, f.market.get(), 0);
    QString error;
    QVERIFY2(restored.restore(f.broker->toJson(), &error), qPrintable(error));
    QCOMPARE(restored.accountJson(QStringLiteral("u1")).value(QStringLiteral("selfTrades")).toInt(), 2);
}

void BrokerTest::fakTradesWhatItCanAndCancelsTheRest()
{
    Fixture f;
    f.price(QStringLiteral("m2709"), 2900, 3);
    // The limit reaches the asks 2901, 2902 and 2903 with 3 lots each, so 9 of 20 trade and 11 are
    // cancelled. The flow has no 3, because a FAK order does not enter the queue.
    QCOMPARE(f.order(QStringLiteral("m2709"), '0', '0', 2903, 20, SimTimeInForce::FillAndKill).code, 0);
    QCOMPARE(f.flow(), QStringLiteral("a 1 T3 1 T3 1 T3 5"));
    const SimOrder order = f.broker->orders(QStringLiteral("u1")).first();
    QCOMPARE(order.volumeTraded, 9);
    QCOMPARE(order.status, '5');
    QVERIFY(!order.cancelTime.isEmpty());
    QCOMPARE(f.lots(QStringLiteral("m2709"), '0', true), 9);
    // The cancelled 11 lots must give back their margin within the same call, since no later event
    // would do it.
    QCOMPARE(f.broker->figures(QStringLiteral("u1")).frozenMargin, 0.0);
}

void BrokerTest::fokTradesAllOrNothing()
{
    Fixture f;
    f.price(QStringLiteral("m2709"), 2900, 3);
    const double before = f.broker->figures(QStringLiteral("u1")).available;
    // Only 9 lots are within reach of 2903, one too few. The result code is still 0: the order is
    // accepted and then cancelled, which is different from a refusal.
    QCOMPARE(f.order(QStringLiteral("m2709"), '0', '0', 2903, 10, SimTimeInForce::FillOrKill).code, 0);
    QCOMPARE(f.flow(), QStringLiteral("a 5"));
    QCOMPARE(f.broker->orders(QStringLiteral("u1")).first().volumeTraded, 0);
    QCOMPARE(f.lots(QStringLiteral("m2709"), '0', true), 0);
    // Compared exactly: an order that was cancelled without a trade may not leave even a rounding
    // difference in the funds.
    QCOMPARE(f.broker->figures(QStringLiteral("u1")).available, before);

    // The boundary case: 9 lots wanted and exactly 9 on offer, so the order fills and its last
    // event is 0 instead of 5.
    QCOMPARE(f.order(QStringLiteral("m2709"), '0', '0', 2903, 9, SimTimeInForce::FillOrKill).code, 0);
    QCOMPARE(f.flow(), QStringLiteral("a 1 T3 1 T3 0 T3"));
    QCOMPARE(f.lots(QStringLiteral("m2709"), '0', true), 9);
}

void BrokerTest::marketOrderTakesTheBookAndCancelsTheRest()
{
    Fixture f;
    f.price(QStringLiteral("m2709"), 2900, 5);
    // A market order carries no price, so 0 is passed here, and it walks down the whole visible
    // book.
    QCOMPARE(f.order(QStringLiteral("m2709"), '1', '0', 0, 30, SimTimeInForce::FillAndKill, SimPriceType::Market).code,
             0);
    // Five bid levels of 5 lots: 25 traded, best price first.
    QCOMPARE(f.flow(), QStringLiteral("a 1 T5 1 T5 1 T5 1 T5 1 T5 5"));
    QCOMPARE(f.broker->trades(QStringLiteral("u1")).first().price, 2900.0);
    // With a tick of 1, the five bids run from 2900 down to 2896.
    QCOMPARE(f.broker->trades(QStringLiteral("u1")).last().price, 2896.0);
    QCOMPARE(f.lots(QStringLiteral("m2709"), '1', true), 25);
    // 201 lots are also far more than the 25 short lots held. Getting -101 and not -105 shows that
    // the volume limit is checked before the position.
    QCOMPARE(f.order(QStringLiteral("m2709"), '0', '3', 0, 201, SimTimeInForce::FillOrKill, SimPriceType::Market).code,
             -101); // over the market-order limit of the exchange
}

void BrokerTest::closingTakesTheRightLots_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<char>("offset");
    QTest::addColumn<int>("volume");
    // Where -105 is expected, the two columns after it repeat the lots held, 2 and 3: a refused
    // close takes nothing, not even the part that was available.
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("todayLeft");
    QTest::addColumn<int>("yesterdayLeft");

    // 3 lots of yesterday and 2 of today are held in each case.
    QTest::newRow("SHFE close today takes today's lots") << "rb2705" << '3' << 2 << 0 << 0 << 3;
    QTest::newRow("SHFE close today cannot take yesterday's") << "rb2705" << '3' << 3 << -105 << 2 << 3;
    QTest::newRow("SHFE close takes yesterday's lots") << "rb2705" << '1' << 3 << 0 << 2 << 0;
    QTest::newRow("SHFE close cannot take today's") << "rb2705" << '1' << 4 << -105 << 2 << 3;
    QTest::newRow("SHFE close yesterday") << "rb2705" << '4' << 2 << 0 << 2 << 1;
    QTest::newRow("DCE close takes oldest lots first") << "m2709" << '1' << 4 << 0 << 1 << 0;
    QTest::newRow("DCE close of everything") << "m2709" << '1' << 5 << 0 << 0 << 0;
    QTest::newRow("DCE close-today code is a plain close") << "m2709" << '3' << 4 << 0 << 1 << 0;
    QTest::newRow("DCE close of more than held") << "m2709" << '1' << 6 << -105 << 2 << 3;
}

void BrokerTest::closingTakesTheRightLots()
{
    QFETCH(QString, code);
    QFETCH(char, offset);
    QFETCH(int, volume);
    QFETCH(int, expected);
    QFETCH(int, todayLeft);
    QFETCH(int, yesterdayLeft);
    Fixture f;
    // 3 lots bought on Monday at 3001 and carried into Tuesday, which makes them yesterday's.
    f.holdYesterday(code, '0', 3000, 3);
    f.price(code, 3000, 1000);
    QCOMPARE(f.order(code, '0', '0', 3001, 2).code, 0);
    f.flow();
    // Checks the set-up first, so that a wrong split between today and yesterday is not mistaken
    // for a wrong close.
    QCOMPARE(f.lots(code, '0', true), 2);
    QCOMPARE(f.lots(code, '0', false), 3);

    // 3000 is the best bid with 1000 lots behind it, so an accepted close trades at once and the
    // lots can be counted right away.
    QCOMPARE(f.order(code, '1', offset, 3000, volume).code, expected);
    QCOMPARE(f.lots(code, '0', true), todayLeft);
    QCOMPARE(f.lots(code, '0', false), yesterdayLeft);
}

void BrokerTest::restingCloseOrdersHoldTheirLots()
{
    Fixture f;
    f.price(QStringLiteral("m2709"), 2900, 100);
    QCOMPARE(f.order(QStringLiteral("m2709"), '0', '0', 2901, 5).code, 0);
    // A sell to close far above the market rests and holds 4 of the 5 lots.
    QCOMPARE(f.order(QStringLiteral("m2709"), '1', '1', 2950, 4).code, 0);
    // 4 lots are held by the resting order and 5 are owned, so 2 more are refused while the single
    // lot of the next line still fits.
    QCOMPARE(f.order(QStringLiteral("m2709"), '1', '1', 2950, 2).code, -105);
    QCOMPARE(f.order(QStringLiteral("m2709"), '1', '1', 2950, 1).code, 0);
    // Index 0 is the opening order and index 1 the close of 4 lots. The refused order is not in
    // the list and shifts nothing.
    const qint64 first = f.broker->orders(QStringLiteral("u1")).at(1).orderSysId;
    // Exchange and contract may stay empty; the user and the order number are enough to find the
    // order.
    QVERIFY(f.broker->cancelOrder(QStringLiteral("u1"), QString(), QString(), QString::number(first), kMonday).ok);
    // The cancelled order has freed its 4 lots and one lot is still held, so 5 - 1 = 4 is the most
    // that can be accepted here.
    QCOMPARE(f.order(QStringLiteral("m2709"), '1', '1', 2950, 4).code, 0);
}

void BrokerTest::marginAndCommissionOfFillsComeFromTheRates_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("volume");
    // Opening fills at the ask, so this fee and the margin are worked out on the price plus one
    // tick, and the closing fee on the price itself. For rb, 3101 * 10 * 2 = 62020 of turnover
    // gives a fee of 6.202 and a margin of 5581.80; closing 62000 costs 6.20.
    QTest::addColumn<double>("openFee");
    QTest::addColumn<double>("margin");
    QTest::addColumn<double>("closeTodayFee");

    // rb: 0.01% of the turnover each way, 9% margin.
    QTest::newRow("rb by money") << "rb2705" << 3100.0 << 2 << 3101 * 10 * 2 * 0.0001 << 3101 * 10 * 2 * 0.09
                                 << 3100 * 10 * 2 * 0.0001;
    // au: 10 yuan a lot to open, nothing to close today, 10% margin.
    QTest::newRow("au by volume, free close today")
        << "au2706" << 620.0 << 3 << 30.0 << 620.02 * 1000 * 3 * 0.10 << 0.0;
    // IF: 0.0023% to open, ten times that to close today, 12% margin.
    QTest::newRow("IF close today costs more")
        << "IF2703" << 3900.0 << 1 << 3900.2 * 300 * 0.000023 << 3900.2 * 300 * 0.12 << 3900 * 300 * 0.00023;
}

void BrokerTest::marginAndCommissionOfFillsComeFromTheRates()
{
    QFETCH(QString, code);
    QFETCH(double, price);
    QFETCH(int, volume);
    QFETCH(double, openFee);
    QFETCH(double, margin);
    QFETCH(double, closeTodayFee);
    Fixture f;
    f.price(code, price, 100);
    // One tick above the last price is the first ask, where 100 lots are waiting.
    const double ask = price + f.tick(code);
    QCOMPARE(f.order(code, '0', '0', ask, volume).code, 0);
    SimAccountFigures after = f.broker->figures(QStringLiteral("u1"));
    QVERIFY(qAbs(after.commission - openFee) < 1e-6);
    // The margin of a lot opened today stays based on its open price, although the last price is
    // one tick lower.
    QVERIFY(qAbs(after.currMargin - margin) < 1e-6);
    // Fill at the ask while the last price stays: one tick of floating loss.
    const double markLoss = f.tick(code) * f.contracts.find(code)->multiplier * volume;
    // For rb the loss is 1 * 10 * 2 = 20, leaving 1000000 - 6.202 - 5581.80 - 20 = 994391.998.
    // Floating loss reduces the available funds before anything is closed.
    QVERIFY(qAbs(after.available - (1000000 - openFee - margin - markLoss)) < 1e-6);

    QCOMPARE(f.order(code, '1', '3', price, volume).code, 0); // sell at the bid = last
    after = f.broker->figures(QStringLiteral("u1"));
    // The commission figure adds up over the day, so it now holds both the opening and the closing
    // fee.
    QVERIFY(qAbs(after.commission - openFee - closeTodayFee) < 1e-6);
    QCOMPARE(after.currMargin, 0.0);
    // The floating loss has become a realised one of the same size, -20 for rb.
    QVERIFY(qAbs(after.closeProfit + markLoss) < 1e-6);
}

void BrokerTest::closeProfitByDateAndByTrade()
{
    Fixture f;
    // Yesterday: long 2 at 3001; settled at 3000. Today sold at 3010.
    f.holdYesterday(QStringLiteral("rb2705"), '0', 3000, 2);
    f.price(QStringLiteral("rb2705"), 3010, 100);
    // On SHFE offset 1 reaches only yesterday's lots, which these are since the roll.
    QCOMPARE(f.order(QStringLiteral("rb2705"), '1', '1', 3010, 2).code, 0);
    const SimPositionDetail detail = f.broker->positionDetails(QStringLiteral("u1")).first();
    QCOMPARE(detail.volume, 0);
    QCOMPARE(detail.closeVolume, 2);
    // By date the profit counts from Monday's settlement price, 3000, which gives 200. By trade it
    // counts from the open price, 3001, which gives 180. The difference of 20 is the loss already
    // booked on Monday, and the account's figure follows the version by date.
    QCOMPARE(detail.closeProfitByDate, (3010 - 3000) * 10 * 2.0);
    QCOMPARE(detail.closeProfitByTrade, (3010 - 3001) * 10 * 2.0);
    QCOMPARE(f.broker->figures(QStringLiteral("u1")).closeProfit, 200.0);
    // The closed detail stays in today's answer (0 lots), so the panel can remove its row.
    QCOMPARE(f.broker->positionDetailsJson(QStringLiteral("u1")).size(), 1);
}

void BrokerTest::availableFundsNeverGoNegativeThroughAnAcceptedOrder()
{
    // Small enough to run short quickly: a buy of one lot of au at 620 needs about 62000 of
    // margin, more than the whole balance, while a lot of rb at 3000 needs 2700.
    Fixture f(60000);
    // The seed fixes the engine's sequence, but the standard leaves the distributions to each
    // library, so the orders can differ between toolchains. The counts at the end are therefore
    // loose bounds.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> volume(1, 6);
    std::uniform_int_distribution<int> ticks(-3, 3);
    std::uniform_int_distribution<int> kind(0, 3);
    const QStringList codes{QStringLiteral("rb2705"), QStringLiteral("m2709"), QStringLiteral("au2706")};
    for (const QString& code : codes)
        f.price(code, code == QLatin1String("au2706") ? 620 : 3000, 5);
    int accepted = 0;
    int moneyShort = 0;
    for (int i = 0; i < 300; ++i) {
        const QString code = codes.at(i % codes.size());
        const double last = f.market->quote(code)->last;
        // Up to three ticks either side of the last price: some orders cross and trade, others
        // rest and freeze money, and both must be covered by the available funds.
        const double price = last + ticks(rng) * f.tick(code);
        // i % 3 selects the contract and i / 3 the direction, so three orders in a row share a
        // side and each contract alternates between buying and selling.
        const char direction = (i / 3) % 2 ? '1' : '0';
        // 0 to 2 become the time in force of a limit order, 3 stands for a market order. All of
        // them open, so no lots are closed to free margin.
        const int type = kind(rng);
        const SimInsertResult r =
            type == 3 ? f.order(code, direction, '0', 0, volume(rng), SimTimeInForce::FillAndKill, SimPriceType::Market)
                      : f.order(code, direction, '0', price, volume(rng), static_cast<SimTimeInForce>(type));
        if (r.code == 0) {
            ++accepted;
            const double available = f.broker->figures(QStringLiteral("u1")).available;
            // The tolerance only covers floating-point rounding.
            QVERIFY2(available > -1e-6,
                     qPrintable(QStringLiteral("available %1 after order %2").arg(available).arg(i)));
        } else {
            // Prices, volumes and contracts are valid by construction, so lack of money is the one
            // refusal allowed.
            QCOMPARE(r.code, -106);
            ++moneyShort;
        }
    }
    // Guards against an empty proof: if nearly all orders were refused, or none were, the loop
    // would show little about the limit.
    QVERIFY(accepted > 5);
    QVERIFY(moneyShort > 5);
}

void BrokerTest::cancelReleasesFrozenMoneyOnce()
{
    Fixture f;
    f.price(QStringLiteral("rb2705"), 3100);
    const double before = f.broker->figures(QStringLiteral("u1")).available;
    const SimInsertResult placed = f.order(QStringLiteral("rb2705"), '0', '0', 3090, 5);
    // The order rests at 3090, below the market, so its money is frozen without any trade.
    QVERIFY(f.broker->figures(QStringLiteral("u1")).available < before);
    f.flow();

    const QString id = QStringLiteral("   %1").arg(placed.orderSysId); // order numbers may carry blanks
    SimCancelResult cancel =
        f.broker->cancelOrder(QStringLiteral("u1"), QStringLiteral("SHFE"), QStringLiteral("rb2705"), id, kMonday);
    QVERIFY(cancel.ok);
    QCOMPARE(f.flow(), QStringLiteral("5"));
    // Exactly the amount from before the order: no fee is kept for an order that did not trade.
    QCOMPARE(f.broker->figures(QStringLiteral("u1")).available, before);

    cancel = f.broker->cancelOrder(QStringLiteral("u1"), QString(), QString(), id, kMonday);
    QVERIFY(!cancel.ok);
    // found tells an order that exists but is already finished from a number that matches nothing,
    // as with 999 below.
    QVERIFY(cancel.found);
    QVERIFY(cancel.error.contains(QStringLiteral("不能再撤")));
    cancel = f.broker->cancelOrder(QStringLiteral("u1"), QString(), QString(), QStringLiteral("999"), kMonday);
    QVERIFY(!cancel.ok);
    QVERIFY(!cancel.found);
    cancel = f.broker->cancelOrder(QStringLiteral("other"), QString(), QString(), id, kMonday);
    QVERIFY2(!cancel.ok, "one account cannot cancel another's order");
    // The three failed attempts produced no events, so a client does not see the order cancelled a
    // second time.
    QCOMPARE(f.flow(), QString());
}

void BrokerTest::newTradingDayTurnsTodaysLotsIntoYesterdays()
{
    Fixture f;
    f.price(QStringLiteral("rb2705"), 3100, 100);
    QCOMPARE(f.order(QStringLiteral("rb2705"), '0', '0', 3101, 2).code, 0);
    QCOMPARE(f.order(QStringLiteral("rb2705"), '0', '0', 3050, 1).code, 0); // rests
    // Moves the price away from the resting buy at 3050. 3120 is then the last price before the
    // roll and becomes the settlement price.
    f.price(QStringLiteral("rb2705"), 3120, 100);
    // Taken before the roll: the balance holds (3120 - 3101) * 10 * 2 = 380 of floating profit,
    // less the fee.
    const SimAccountFigures monday = f.broker->figures(QStringLiteral("u1"));
    f.flow();
    QCOMPARE(f.lots(QStringLiteral("rb2705"), '0', true), 2);

    // 21:00 on Monday already belongs to Tuesday's trading day, so the roll happens in the evening
    // and not at midnight.
    const QDateTime mondayNight(kMonday.date(), QTime(21, 0));
    QVERIFY(f.broker->rollTo(TradingDay::of(mondayNight), mondayNight));
    QCOMPARE(f.broker->tradingDay(), QStringLiteral("20270302"));
    // The cancellation comes before the tradingDay event, so a client sees the order end within
    // the day it belonged to.
    QCOMPARE(f.flow(), QStringLiteral("5 tradingDay")); // the resting day order expired
    QCOMPARE(f.lots(QStringLiteral("rb2705"), '0', true), 0);
    QCOMPARE(f.lots(QStringLiteral("rb2705"), '0', false), 2);
    QVERIFY(f.broker->orders(QStringLiteral("u1")).isEmpty());
    // Orders and event numbers belong to one trading day; the numbering starts again from 0.
    QCOMPARE(f.broker->lastSeq(QStringLiteral("u1")), 0);

    const SimAccountFigures tuesday = f.broker->figures(QStringLiteral("u1"));
    // Monday's floating profit has been settled into the opening balance. It must not show up
    // again as position profit, which is why that figure is 0 below.
    QVERIFY(qAbs(tuesday.preBalance - monday.balance) < 1e-6);
    QCOMPARE(tuesday.commission, 0.0);
    QCOMPARE(tuesday.positionProfit, 0.0); // marked at the settlement price
    const SimPositionDetail detail = f.broker->positionDetails(QStringLiteral("u1")).first();
    // The same 3120 is needed in two places: on the lot, where profit by date starts, and in the
    // quote as the previous settlement.
    QCOMPARE(detail.lastSettlement, 3120.0);
    QCOMPARE(f.market->quote(QStringLiteral("rb2705"))->preSettlement, 3120.0);

    QVERIFY2(!f.broker->rollTo(QStringLiteral("20270301"), kMonday), "a clock set back does not roll");
}

void BrokerTest::tradingDayOfAMoment_data()
{
    // The rows lie on both sides of the evening switch, over a weekend and after midnight.
    // 2027-03-01 is a Monday.
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("tradingDay");
    QTest::newRow("Monday day session") << QDateTime(QDate(2027, 3, 1), QTime(10, 0)) << "20270301";
    QTest::newRow("Monday 17:59") << QDateTime(QDate(2027, 3, 1), QTime(17, 59, 59)) << "20270301";
    QTest::newRow("Monday night session") << QDateTime(QDate(2027, 3, 1), QTime(21, 0)) << "20270302";
    // The evening of Friday the 5th belongs to Monday the 8th, and so do the Saturday and Sunday
    // rows.
    QTest::newRow("Friday night session") << QDateTime(QDate(2027, 3, 5), QTime(21, 0)) << "20270308";
    QTest::newRow("small hours of Saturday") << QDateTime(QDate(2027, 3, 6), QTime(1, 30)) << "20270308";
    QTest::newRow("Sunday") << QDateTime(QDate(2027, 3, 7), QTime(12, 0)) << "20270308";
    // After midnight the calendar has already reached the trading day, so no further day may be
    // added.
    QTest::newRow("small hours of Tuesday") << QDateTime(QDate(2027, 3, 2), QTime(0, 30)) << "20270302";
}

void BrokerTest::tradingDayOfAMoment()
{
    QFETCH(QDateTime, moment);
    QFETCH(QString, tradingDay);
    QCOMPARE(TradingDay::of(moment), tradingDay);
}

void BrokerTest::seededMarketRepeatsItself()
{
    // Same seed and same contracts in both, so the extra steps of m2709 are the only difference.
    Fixture a;
    Fixture b;
    QStringList pathA, pathB;
    for (int i = 0; i < 50; ++i) {
        a.market->step(QStringLiteral("rb2705"), kMonday);
        // The other market steps another contract in between: no effect.
        b.market->step(QStringLiteral("m2709"), kMonday);
        b.market->step(QStringLiteral("rb2705"), kMonday);
        pathA << QString::number(a.market->quote(QStringLiteral("rb2705"))->last);
        pathB << QString::number(b.market->quote(QStringLiteral("rb2705"))->last);
    }
    // Holds only if each contract draws its random numbers independently. With one shared stream,
    // the steps of m2709 would use up numbers and shift the path of rb2705.
    QCOMPARE(pathA, pathB);
    // Two markets that stood still would also be equal, so the walk has to show more than three
    // different prices.
    QVERIFY2(QSet<QString>(pathA.begin(), pathA.end()).size() > 3, "the walk moves");
    const SimQuote* quote = a.market->quote(QStringLiteral("rb2705"));
    QVERIFY(quote->last <= quote->upperLimit && quote->last >= quote->lowerLimit);
    // The book is built around the last price with a tick of 1: asks start one tick above it, and
    // the fifth bid is four ticks below it.
    QCOMPARE(quote->asks[0].price, quote->last + 1);
    QCOMPARE(quote->bids[4].price, quote->last - 4);

    ContractList contracts;
    contracts.add(contract("rb2705", "SHFE", "rb", 10, 1));
    SimMarket other(&contracts, 43);
    for (int i = 0; i < 50; ++i)
        other.step(QStringLiteral("rb2705"), kMonday);
    // One differing figure is enough, because two separate walks can end on the same price by
    // chance.
    QVERIFY(QString::number(other.quote(QStringLiteral("rb2705"))->last) != pathA.last() ||
            other.quote(QStringLiteral("rb2705"))->preSettlement != quote->preSettlement);
}

void BrokerTest::stateFileRoundTripLosesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.json"));
    Fixture f;
    // The orders that follow leave a position, a resting order and a partly closed holding, so the
    // file has more than empty lists to bring back.
    f.price(QStringLiteral("rb2705"), 3100, 100);
    QCOMPARE(f.order(QStringLiteral("rb2705"), '0', '0', 3101, 2).code, 0);
    QCOMPARE(f.order(QStringLiteral("rb2705"), '0', '0', 3050, 1).code, 0);
    QCOMPARE(f.order(QStringLiteral("rb2705"), '1', '3', 3100, 1).code, 0);
    QVERIFY(BrokerStateFile::save(path, *f.broker, *f.market, nullptr));

    Fixture g;
    // This account is in the fixture but not in the file. It has to disappear, as loading replaces
    // the state and does not merge into it.
    g.broker->ensureAccount(QStringLiteral("stale"));
    QString error;
    QVERIFY2(BrokerStateFile::load(path, g.broker.get(), g.market.get(), &error), qPrintable(error));
    QVERIFY(!g.broker->hasAccount(QStringLiteral("stale")));
    // QJsonObject keeps its keys sorted, so equal states give equal text and a difference can be
    // read in the failure message.
    QCOMPARE(QJsonDocument(g.broker->toJson()).toJson(), QJsonDocument(f.broker->toJson()).toJson());
    // No price was set in this fixture, so 3100 shows that the market is restored together with
    // the broker.
    QCOMPARE(g.market->quote(QStringLiteral("rb2705"))->last, 3100.0);
    QCOMPARE(g.broker->figures(QStringLiteral("u1")).available, f.broker->figures(QStringLiteral("u1")).available);
    // Numbering goes on where it stopped.
    QCOMPARE(g.order(QStringLiteral("rb2705"), '0', '0', 3050, 1).orderSysId,
             f.order(QStringLiteral("rb2705"), '0', '0', 3050, 1).orderSysId);
}

void BrokerTest::damagedStateFileIsRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The text stops in the middle of an object, as after an interrupted write, so it cannot be
    // parsed.
    file.write("{\"broker\": {\"version\": 1, \"accounts\": "); // cut short
    file.close();
    Fixture f;
    QString error;
    QVERIFY(!BrokerStateFile::load(path, f.broker.get(), f.market.get(), &error));
    QVERIFY(error.contains(QStringLiteral("not valid")));
    // The account must survive, which means the content is checked before the existing state is
    // replaced.
    QVERIFY2(f.broker->hasAccount(QStringLiteral("u1")), "a refused file changes nothing");
    // A file that does not exist counts as success, unlike a damaged one, so starting without
    // saved state is no error.
    QVERIFY(
        BrokerStateFile::load(dir.filePath(QStringLiteral("missing.json")), f.broker.get(), f.market.get(), &error));
}

void BrokerTest::contractListSkipsMainRowsAndShortLines()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("allContracts.csv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The row named short ends after the multiplier, its 13th field. i2709 has 14 and lacks only
    // the price, which is optional, so it is kept.
    file.write(QStringLiteral("code,exchange,name,x,product,a,b,c,d,e,f,g,multiplier,tick,price\n"
                              "rb9999,SHFE,螺纹钢主连,,rb,1,,,30,1,500,1,10,1,3100\n"
                              "rb2705,SHFE,螺纹钢2705,rb2705,rb,1,2027,5,30,1,400,1,10,1,3150\n"
                              "short,SHFE,太短,,rb,1,,,30,1,500,1,10\n"
                              "noproduct,DCE,无品种,,,1,,,30,1,500,1,10,1\n"
                              "i2709,DCE,铁矿石2709,i2709,i,1,2027,9,,,,,100,0.5\n")
                   .toUtf8());
    file.close();
    ContractList list;
    QString error;
    QVERIFY2(list.load(file.fileName(), &error), qPrintable(error));
    // The codes come back in the order of the file.
    QCOMPARE(list.codes(), (QStringList{QStringLiteral("rb2705"), QStringLiteral("i2709")}));
    const SimContract* rb = list.find(QStringLiteral("rb2705"));
    // 400 comes from the 11th column of the row and takes precedence over the exchange's usual
    // figure. The i2709 row leaves that column empty.
    QCOMPARE(rb->maxLimitVolume, 400);
    QCOMPARE(ProductTable::maxLimitVolume(*rb), 400);
    QCOMPARE(ProductTable::terms(*rb).referencePrice, 3150.0);
    const SimContract* iron = list.find(QStringLiteral("i2709"));
    QCOMPARE(iron->tick, 0.5);
    QCOMPARE(ProductTable::maxLimitVolume(*iron), 1000); // the exchange's usual figure
    // A missing contract list is a failure, in contrast to a missing state file.
    QVERIFY(!list.load(dir.filePath(QStringLiteral("none.csv")), &error));
}

void BrokerTest::everyShippedContractGetsASaneMarket()
{
    // The build folder comes from the environment. If the variable is unset, the path is relative
    // to the current directory.
    const QString path = QDir(qEnvironmentVariable("KORVEL_BIN_DIR")).filePath(QStringLiteral("allContracts.csv"));
    if (!QFile::exists(path))
        QSKIP("no contract list in the build folder yet");
    ContractList list;
    QString error;
    QVERIFY2(list.load(path, &error), qPrintable(error));
    // A list that was read only in part could pass the checks below with a handful of contracts.
    QVERIFY(list.size() > 100);
    SimMarket market(&list, 1);
    SimBroker broker(&list, &market, 1000000);
    // Divides and compares with the nearest whole number, because ticks such as 0.02 have no exact
    // binary form and an exact remainder test would fail on valid prices.
    auto onTick = [](double price, double tick) { return qAbs(price / tick - qRound64(price / tick)) < 1e-6; };
    for (const QString& code : list.codes()) {
        const SimContract* c = list.find(code);
        // Twenty steps give the walk room to drift, so the limits are tested on a moved price and
        // not just on the starting one.
        for (int i = 0; i < 20; ++i)
            market.step(code, kMonday);
        const SimQuote* q = market.quote(code);
        const QString what =
            QStringLiteral("%1 at %2 [%3, %4]").arg(code).arg(q->last).arg(q->lowerLimit).arg(q->upperLimit);
        QVERIFY2(q->preSettlement > 0 && onTick(q->preSettlement, c->tick), qPrintable(what));
        // Strict on both sides: for a low-priced contract, rounding to the tick could otherwise
        // make a limit coincide with the settlement price and leave no room to move.
        QVERIFY2(q->lowerLimit > 0 && q->lowerLimit < q->preSettlement && q->preSettlement < q->upperLimit,
                 qPrintable(what));
        QVERIFY2(onTick(q->upperLimit, c->tick) && onTick(q->lowerLimit, c->tick), qPrintable(what));
        QVERIFY2(q->last >= q->lowerLimit && q->last <= q->upperLimit && onTick(q->last, c->tick), qPrintable(what));
        QVERIFY2(q->bids[0].price > 0 && q->asks[0].price > q->bids[0].price, qPrintable(what));
        // A limit of 0 would mean that not even a single lot of the contract could be ordered.
        QVERIFY2(ProductTable::maxLimitVolume(*c) >= 1 && ProductTable::maxMarketVolume(*c) >= 1, qPrintable(what));
        const SimRates r = broker.ratesOf(code);
        QVERIFY2(r.longMarginByMoney > 0 && r.shortMarginByMoney > 0, qPrintable(what));
        // Fees may be zero, as closing today is for au, but a margin rate may not.
        QVERIFY2(r.openByMoney >= 0 && r.openByVolume >= 0 && r.closeTodayByMoney >= 0, qPrintable(what));
        // A lot's margin is worth more than its fee, which the close rule relies on.
        const double margin = SimBroker::marginOf(r, *c, '0', q->last, 1);
        // Takes the higher of the close and close-today rates, separately for the part by money
        // and the part by volume, so the comparison holds whichever lots are closed.
        const double fee = SimBroker::commissionOf(qMax(r.closeByMoney, r.closeTodayByMoney),
                                                   qMax(r.closeByVolume, r.closeTodayByVolume), *c, q->last, 1);
        QVERIFY2(margin > fee, qPrintable(what));
    }
}

// Runs the tests without a GUI application. The moc include has to follow because the class with
// Q_OBJECT is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(BrokerTest)
#include "tst_broker.moc"
