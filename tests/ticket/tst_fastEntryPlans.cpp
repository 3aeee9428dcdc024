// 自动's offsets, 平仓 / 反手 / 清仓 plans and the ladder's own-order marks,
// each from positions, working orders and exchange rules alone.
#include "base/TradeWords.h"
#include "ticket/ClosePlan.h"
#include "ticket/FastEntryTexts.h"
#include "ticket/LadderMarks.h"
#include "ticket/OffsetPlan.h"
#include "ticket/SentCloses.h"

#include <QStringList>
#include <QtTest>

namespace {

// "rb2510:L2/3,S1/0": the long side 2 today and 3 older, the short side 1 today.
PositionSummaryMap positions(const QString& text)
{
    PositionSummaryMap snapshot;
    // Splitting an empty text still yields one empty entry, which would insert a short position
    // for a contract without a name.
    if (text.isEmpty())
        return snapshot;
    for (const QString& entry : text.split(QLatin1Char(' '))) {
        const QString contract = entry.section(QLatin1Char(':'), 0, 0);
        // For "rb2510:L2/3,S1/0" the part after the colon is "L2/3,S1/0", which gives the two
        // sides "L2/3" and "S1/0".
        for (const QString& side : entry.section(QLatin1Char(':'), 1).split(QLatin1Char(','))) {
            PositionSummary summary;
            // mid(1) drops the side letter: "L2/3" becomes "2/3", so 2 lots today and 3 older.
            summary.todayVolume = side.mid(1).section(QLatin1Char('/'), 0, 0).toInt();
            summary.oldVolume = side.mid(1).section(QLatin1Char('/'), 1).toInt();
            summary.totalVolume = summary.todayVolume + summary.oldVolume;
            // The same flag on each position; a test that cares about it overwrites it in the map.
            summary.hedgeFlag = QStringLiteral("1");
            const bool longSide = side.startsWith(QLatin1Char('L'));
            // The key is the contract, an underscore and the word for the side, buy for long. A
            // side given twice keeps the last entry.
            snapshot.insert(contract + QLatin1Char('_') + (longSide ? TradeWords::buy() : TradeWords::sell()), summary);
        }
    }
    return snapshot;
}

// "rb2510:S3:2": a working sell of rb2510 with offset '3', 2 lots pending.
WorkingOrders working(const QString& text)
{
    WorkingOrders orders;
    // An empty text would split into one entry without a second part, and parts[1] would be out of
    // range.
    if (text.isEmpty())
        return orders;
    int id = 0;
    for (const QString& entry : text.split(QLatin1Char(' '))) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        WorkingOrder order;
        // The numbers start at 1 in each call, so orders from two calls can carry the same one.
        order.orderSysId = QString::number(++id);
        order.contract = parts[0];
        order.buySell = parts[1].startsWith(QLatin1Char('B')) ? '0' : '1';
        // The offset stays a character code: '0' opens, '1' is the plain close, '3' closes today's
        // lots.
        order.openClose = parts[1].at(1).toLatin1();
        order.pending = parts[2].toInt();
        // The price is an optional fourth field; without it the order stands at 100.
        order.price = parts.size() > 3 ? parts[3].toDouble() : 100.0;
        orders.append(order);
    }
    return orders;
}

// One order as "S3:2@99" (side, offset, lots, price), a list joined by blanks.
QString describe(const QVector<TicketOrder>& orders, bool withContract = false)
{
    QStringList parts;
    for (const TicketOrder& order : orders) {
        // For a sell of 2 lots with offset '3' at 99 this gives "S3:2@99". QString::number keeps
        // six significant digits, enough for the prices compared here.
        parts.append((withContract ? order.contract + QLatin1Char(':') : QString()) +
                     QLatin1Char(order.buySell == '0' ? 'B' : 'S') + QLatin1Char(order.openClose) + QLatin1Char(':') +
                     QString::number(order.volume) + QLatin1Char('@') + QString::number(order.price));
    }
    return parts.join(QLatin1Char(' '));
}

// A market made of two lookups: the exchange from the given table, empty for a contract not in it,
// and one quote for all contracts but those in withoutQuote.
ClosePlan::Market market(const QHash<QString, QString>& exchanges, const QSet<QString>& withoutQuote = {})
{
    ClosePlan::Market m;
    // Both lambdas capture by value, so the Market stays usable after the arguments are gone.
    m.exchangeOf = [exchanges](const QString& contract) { return exchanges.value(contract); };
    m.bestPrices = [withoutQuote](const QString& contract) {
        // The two prices differ so that the expected texts tell them apart: sells go at 99, buys
        // at 101. A contract without a quote gets a default BestPrices.
        return withoutQuote.contains(contract) ? ClosePlan::BestPrices{} : ClosePlan::BestPrices{99.0, 101.0};
    };
    return m;
}

} // namespace

// Runs the planning code on positions and working orders written as short texts. positions() and
// working() turn the texts into the real types, a plan is made from them, and describe() turns the
// resulting orders back into one text, so a single comparison covers side, offset, lots, price and
// the sequence of the orders. Closing lots and reversing also take their exchange and prices from
// market(). The last test feeds a plan's own orders into SentCloses and plans again, with times
// passed in as numbers, so nothing waits.
class FastEntryPlansTest : public QObject {
    Q_OBJECT
private slots:
    void autoOffset_data();
    void autoOffset();
    void autoOffsetKeepsTheOrdersOtherFields();
    void closePosition_data();
    void closePosition();
    void reverse_data();
    void reverse();
    void closeAllOverSixExchanges();
    void closeKeepsThePositionsHedgeFlag();
    void ladderMarks();
    void texts();
    void sentClosesCountUntilShown();
};

// A row reads: an order of this side and volume, against these positions and working orders, goes
// out as these orders. The contract traded is "c" throughout, and prices show as 0 because
// autoOffset() sets none.
void FastEntryPlansTest::autoOffset_data()
{
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("workingOrders");
    QTest::addColumn<QString>("side");
    QTest::addColumn<int>("volume");
    QTest::addColumn<QString>("sent");

    // SHFE and INE: today's lots with close-today, then older ones, each its own order.
    QTest::newRow("SHFE mixed, exactly the position") << "SHFE"
                                                      << "c:L2/3"
                                                      << ""
                                                      << "S" << 5 << "S3:2@0 S1:3@0";
    // 6 lots against 5 held: 2 close today's, 3 close the older ones, and the 1 left over opens.
    QTest::newRow("SHFE mixed, more than the position opens the rest") << "SHFE"
                                                                       << "c:L2/3"
                                                                       << ""
                                                                       << "S" << 6 << "S3:2@0 S1:3@0 S0:1@0";
    // Today's lots go first: 1 of the 2 is taken and the older 3 are not touched.
    QTest::newRow("SHFE mixed, less than today's lots") << "SHFE"
                                                        << "c:L2/3"
                                                        << ""
                                                        << "S" << 1 << "S3:1@0";
    // With no lots of today there is no close-today order at all, not one of 0 lots.
    QTest::newRow("SHFE older lots only") << "SHFE"
                                          << "c:L0/3"
                                          << ""
                                          << "S" << 3 << "S1:3@0";
    // A buy closes the short side: 2 of today's lots, then 1 opens since nothing older is held.
    QTest::newRow("SHFE today's lots only, more asked") << "SHFE"
                                                        << "c:S2/0"
                                                        << ""
                                                        << "B" << 3 << "B3:2@0 B0:1@0";
    // Today's 2 less the 2 pending leave none, so the older 3 are closed and the fourth lot opens.
    QTest::newRow("SHFE a close-today working holds today's lots") << "SHFE"
                                                                   << "c:L2/3"
                                                                   << "c:S3:2"
                                                                   << "S" << 4 << "S1:3@0 S0:1@0";
    // The older 3 less 1 pending leave 2. With today's 2 that covers the 4 asked for, and nothing
    // opens.
    QTest::newRow("SHFE a plain close working holds older lots") << "SHFE"
                                                                 << "c:L2/3"
                                                                 << "c:S1:1"
                                                                 << "S" << 4 << "S3:2@0 S1:2@0";
    // A working buy to close reduces the short side, so all 5 long lots are still free.
    QTest::newRow("SHFE working closes of the other side hold nothing here") << "SHFE"
                                                                             << "c:L2/3"
                                                                             << "c:B3:2"
                                                                             << "S" << 5 << "S3:2@0 S1:3@0";
    // Offset '0' holds no lots, and the close of "d" concerns another contract.
    QTest::newRow("SHFE working opens and other contracts hold nothing") << "SHFE"
                                                                         << "c:L2/3"
                                                                         << "c:S0:4 d:S3:2"
                                                                         << "S" << 5 << "S3:2@0 S1:3@0";
    // 3 pending against 2 older lots count as 0 free, not as -1. Summed into one pool, 1 + 2 - 3
    // would leave nothing to close, while here today's lot still can be.
    QTest::newRow("SHFE closes held past the position never borrow from today's") << "SHFE"
                                                                                  << "c:L1/2"
                                                                                  << "c:S1:3"
                                                                                  << "S" << 2 << "S3:1@0 S0:1@0";
    QTest::newRow("INE mixed") << "INE"
                               << "c:L1/1"
                               << ""
                               << "S" << 2 << "S3:1@0 S1:1@0";
    // Elsewhere one plain close takes any lots.
    QTest::newRow("DCE mixed, one close") << "DCE"
                                          << "c:L2/3"
                                          << ""
                                          << "S" << 5 << "S1:5@0";
    // The 5 held lots go in one close, and the 2 beyond them open.
    QTest::newRow("DCE mixed, the rest opens") << "DCE"
                                               << "c:L2/3"
                                               << ""
                                               << "S" << 7 << "S1:5@0 S0:2@0";
    // Both working closes draw on one pool here: 5 held less 3 and 1 leaves 1 to close, so 2 of
    // the 3 asked for open.
    QTest::newRow("DCE working closes of any offset hold lots") << "DCE"
                                                                << "c:L2/3"
                                                                << "c:S1:3 c:S3:1"
                                                                << "S" << 3 << "S1:1@0 S0:2@0";
    // Today's 1 and the older 4 go together in one plain close.
    QTest::newRow("CZCE short") << "CZCE"
                                << "c:S1/4"
                                << ""
                                << "B" << 5 << "B1:5@0";
    QTest::newRow("CFFEX mixed") << "CFFEX"
                                 << "c:L2/3"
                                 << ""
                                 << "S" << 4 << "S1:4@0";
    QTest::newRow("GFEX older") << "GFEX"
                                << "c:L0/2"
                                << ""
                                << "S" << 2 << "S1:2@0";
    // An empty exchange is no reason to refuse; the lots are pooled and not split.
    QTest::newRow("unknown exchange takes the plain close") << ""
                                                            << "c:L2/3"
                                                            << ""
                                                            << "S" << 5 << "S1:5@0";
    // With nothing to close it opens.
    QTest::newRow("no position opens") << "SHFE"
                                       << ""
                                       << ""
                                       << "B" << 3 << "B0:3@0";
    // A buy can close short lots alone, so the long ones do not matter to it.
    QTest::newRow("a buy against a long position opens") << "SHFE"
                                                         << "c:L2/3"
                                                         << ""
                                                         << "B" << 2 << "B0:2@0";
    // The short side has 0 of today and 3 older lots, so the 2 go as a plain close; the 5 long
    // lots play no part.
    QTest::newRow("a buy against both sides closes the short one") << "SHFE"
                                                                   << "c:L5/0,S0/3"
                                                                   << ""
                                                                   << "B" << 2 << "B1:2@0";
    // 5 held less 5 pending leaves nothing free, which is treated like having no position.
    QTest::newRow("every lot held by closes: it opens") << "DCE"
                                                        << "c:L2/3"
                                                        << "c:S1:5"
                                                        << "S" << 2 << "S0:2@0";
}

void FastEntryPlansTest::autoOffset()
{
    // Each QFETCH has to match a column of the data function in name and type, or the test stops
    // there.
    QFETCH(QString, exchange);
    QFETCH(QString, held);
    QFETCH(QString, workingOrders);
    QFETCH(QString, side);
    QFETCH(int, volume);
    QFETCH(QString, sent);
    TicketOrder order;
    order.contract = QStringLiteral("c");
    order.exchange = exchange;
    order.buySell = side == QLatin1String("B") ? '0' : '1';
    order.openClose = '1'; // whatever the radios said: 自动 decides
    order.volume = volume;
    // The expected text also fixes the sequence: close-today, plain close, then open.
    QCOMPARE(describe(OffsetPlan::plan(order, positions(held), working(workingOrders))), sent);
}

void FastEntryPlansTest::autoOffsetKeepsTheOrdersOtherFields()
{
    TicketOrder order;
    order.contract = QStringLiteral("c");
    order.exchange = QStringLiteral("SHFE");
    order.buySell = '1';
    order.volume = 4;
    order.price = 3500;
    // Differs from the "1" that positions() gives, so the loop below shows that the order's own
    // hedge is kept and not the position's.
    order.hedge = '0';
    order.orderType = QStringLiteral("FAK");
    order.priceTypeId = 1;
    order.origin = TicketOrder::Origin::Keyboard;
    // 4 lots against 1 of today and 2 older make one order of each offset, so all three kinds are
    // checked for the copied fields.
    const QVector<TicketOrder> orders = OffsetPlan::plan(order, positions(QStringLiteral("c:L1/2")), {});
    QCOMPARE(describe(orders), QStringLiteral("S3:1@3500 S1:2@3500 S0:1@3500"));
    for (const TicketOrder& one : orders) {
        QCOMPARE(one.contract, order.contract);
        QCOMPARE(one.hedge, '0');
        QCOMPARE(one.orderType, QStringLiteral("FAK"));
        QCOMPARE(one.priceTypeId, 1);
        QVERIFY(one.origin == TicketOrder::Origin::Keyboard);
    }
}

// The last column counts the notes. A row that sends nothing expects one, so that the user is told
// why nothing went out.
void FastEntryPlansTest::closePosition_data()
{
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("workingOrders");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<int>("notes");

    // A sell at 买1 (99) closes the long side, a buy at 卖1 (101) the short one.
    QTest::newRow("SHFE mixed long") << "SHFE"
                                     << "c:L2/3"
                                     << ""
                                     << "S3:2@99 S1:3@99" << 0;
    // The long side comes first. Each side is split by itself, and the short one, with no older
    // lots, gets no plain close.
    QTest::newRow("INE mixed long and today's short") << "INE"
                                                      << "c:L1/1,S2/0"
                                                      << ""
                                                      << "S3:1@99 S1:1@99 B3:2@101" << 0;
    QTest::newRow("DCE mixed long") << "DCE"
                                    << "c:L2/3"
                                    << ""
                                    << "S1:5@99" << 0;
    // A short position is closed by buying, hence the price of 101 for all 5 lots.
    QTest::newRow("CZCE mixed short") << "CZCE"
                                      << "c:S1/4"
                                      << ""
                                      << "B1:5@101" << 0;
    // Lots are pooled within a side, never across the two: 5 to sell and 2 to buy.
    QTest::newRow("CFFEX both sides") << "CFFEX"
                                      << "c:L2/3,S1/1"
                                      << ""
                                      << "S1:5@99 B1:2@101" << 0;
    QTest::newRow("GFEX older long") << "GFEX"
                                     << "c:L0/2"
                                     << ""
                                     << "S1:2@99" << 0;
    // Today's 2 are held by the working order, so only the older 3 go. Leaving part of the
    // position out gives no note as long as something is sent.
    QTest::newRow("SHFE today's lots held by a working close-today") << "SHFE"
                                                                     << "c:L2/3"
                                                                     << "c:S3:2"
                                                                     << "S1:3@99" << 0;
    // The position exists, but 5 held less 5 pending leaves nothing to send, so a note takes the
    // place of the orders.
    QTest::newRow("DCE every lot held by working closes") << "DCE"
                                                          << "c:L2/3"
                                                          << "c:S1:5"
                                                          << "" << 1;
    QTest::newRow("no position") << "SHFE"
                                 << ""
                                 << ""
                                 << "" << 1;
}

void FastEntryPlansTest::closePosition()
{
    QFETCH(QString, exchange);
    QFETCH(QString, held);
    QFETCH(QString, workingOrders);
    QFETCH(QString, sent);
    QFETCH(int, notes);
    // The exchange reaches the plan through market() alone; the position texts do not carry it.
    const ClosePlan::Result result = ClosePlan::closePosition(QStringLiteral("c"), positions(held),
                                                              working(workingOrders), market({{"c", exchange}}));
    QCOMPARE(describe(result.orders), sent);
    QCOMPARE(result.notes.size(), notes);
    for (const TicketOrder& order : result.orders) {
        QVERIFY(order.origin == TicketOrder::Origin::ClosePosition);
        QCOMPARE(order.exchange, exchange);
        // The closes are limit orders at the quoted price, not market orders.
        QVERIFY(!order.market);
    }
}

// Closes and opens of a reversal have the same side and price. The opening order stands last, and
// its lots are the sum of the closes before it.
void FastEntryPlansTest::reverse_data()
{
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("held");
    QTest::addColumn<bool>("longSide");
    QTest::addColumn<QString>("workingOrders");
    QTest::addColumn<QString>("sent");

    // Today's 2 and the older 3 are sold to close, then 2 + 3 = 5 are sold to open.
    QTest::newRow("SHFE mixed long: closes split, then the short opens") << "SHFE"
                                                                         << "c:L2/3" << true << ""
                                                                         << "S3:2@99 S1:3@99 S0:5@99";
    QTest::newRow("DCE mixed short") << "DCE"
                                     << "c:S1/2" << false << ""
                                     << "B1:3@101 B0:3@101";
    // The older 3 are held by a working close, so 2 are closed and 2 opened. Opening 5 would leave
    // more lots short than were given up long.
    QTest::newRow("only the lots it could close are opened") << "SHFE"
                                                             << "c:L2/3" << true << "c:S1:3"
                                                             << "S3:2@99 S0:2@99";
    // longSide is false, so the short 4 are bought back and 4 bought to open; the long lot is left
    // alone.
    QTest::newRow("the other side stays") << "CZCE"
                                          << "c:L1/0,S0/4" << false << ""
                                          << "B1:4@101 B0:4@101";
    // Without a close there is no open either: a reversal does not turn into a plain new position.
    QTest::newRow("nothing free: nothing at all") << "GFEX"
                                                  << "c:L0/2" << true << "c:S1:2"
                                                  << "";
    // Asks for the short side while long lots alone are held; those are not used in its place.
    QTest::newRow("no such side") << "CFFEX"
                                  << "c:L0/2" << false << ""
                                  << "";
}

void FastEntryPlansTest::reverse()
{
    QFETCH(QString, exchange);
    QFETCH(QString, held);
    QFETCH(bool, longSide);
    QFETCH(QString, workingOrders);
    QFETCH(QString, sent);
    const ClosePlan::Result result = ClosePlan::reverse(QStringLiteral("c"), longSide, positions(held),
                                                        working(workingOrders), market({{"c", exchange}}));
    QCOMPARE(describe(result.orders), sent);
    // Either orders or a note: a result with orders has no notes, and one without orders has at
    // least one.
    QCOMPARE(result.notes.isEmpty(), !sent.isEmpty());
    for (const TicketOrder& order : result.orders)
        QVERIFY(order.origin == TicketOrder::Origin::Reverse);
}

void FastEntryPlansTest::closeAllOverSixExchanges()
{
    // The exchange decides how each contract is closed: SHFE and INE split today's lots from older
    // ones, the other four take one plain close a side.
    const QHash<QString, QString> exchanges{{"rb2510", "SHFE"},  {"m2509", "DCE"},  {"SR601", "CZCE"},
                                            {"IF2509", "CFFEX"}, {"sc2510", "INE"}, {"si2509", "GFEX"},
                                            {"au2512", "SHFE"}};
    const PositionSummaryMap snapshot =
        positions(QStringLiteral("rb2510:L2/3 m2509:S1/1 SR601:L0/4,S2/0 IF2509:S3/0 sc2510:L1/1 si2509:L0/2 "
                                 "au2512:L1/0"));
    // au2512 has no quote, and sc2510's older lot is held by a working close already.
    const ClosePlan::Result result = ClosePlan::closeAll(snapshot, working(QStringLiteral("sc2510:S1:1")),
                                                         market(exchanges, {QStringLiteral("au2512")}));
    // The orders come sorted by contract, capitals first, and not as the text lists them. SR601
    // gives two orders, one for each side. Of sc2510's 1 + 1 lots the older one is held, so a
    // single close-today remains.
    QCOMPARE(describe(result.orders, true),
             QStringLiteral("IF2509:B1:3@101 SR601:S1:4@99 SR601:B1:2@101 m2509:B1:2@101 rb2510:S3:2@99 "
                            "rb2510:S1:3@99 sc2510:S3:1@99 si2509:S1:2@99"));
    // The one note is for au2512, which has no price to send at. sc2510, closed in part, adds
    // none.
    QCOMPARE(result.notes.size(), 1);
    QVERIFY2(result.notes.first().contains(QStringLiteral("au2512")), qPrintable(result.notes.first()));
    for (const TicketOrder& order : result.orders)
        QVERIFY(order.origin == TicketOrder::Origin::CloseAll);
}

void FastEntryPlansTest::closeKeepsThePositionsHedgeFlag()
{
    PositionSummaryMap snapshot = positions(QStringLiteral("c:L1/0"));
    // The key has to be built as positions() builds it; with another one operator[] would add an
    // empty entry and leave the position as it was.
    snapshot[QStringLiteral("c_") + TradeWords::buy()].hedgeFlag = QStringLiteral("0");
    const ClosePlan::Result result =
        ClosePlan::reverse(QStringLiteral("c"), true, snapshot, {}, market({{"c", "DCE"}}));
    // One lot on DCE: a close and the opening order after it. Both have to carry the position's
    // flag, or the new position would fall under another hedge kind than the old.
    QCOMPARE(result.orders.size(), 2);
    QCOMPARE(result.orders[0].hedge, '0');
    QCOMPARE(result.orders[1].hedge, '0');
}

void FastEntryPlansTest::ladderMarks()
{
    // Fields are contract, side with offset, pending lots and price. Among them are a price a hair
    // off its tick, an order with 0 pending, one of another contract, and one at the largest
    // double.
    const WorkingOrders orders = working(QStringLiteral("rb:B0:2:3500 rb:B1:1:3500 rb:S0:4:3502 rb:S3:1:3502.0000001 "
                                                        "rb:B0:0:3499 au:B0:9:3500 rb:S0:5:1.7976931348623157e308"));
    // The last argument is the price tick, by which nearly equal prices fall on one ladder row.
    const LadderMarks marks(orders, QStringLiteral("rb"), 1.0);
    // 2 lots to open and 1 to close add up, since the mark does not look at the offset; the 9 lots
    // of "au" are not counted.
    QCOMPARE(marks.lotsAt(true, 3500), 3);
    // The same price on the other side: buys and sells are summed apart.
    QCOMPARE(marks.lotsAt(false, 3500), 0);
    // 4 at 3502 and 1 at 3502.0000001 make 5.
    QCOMPARE(marks.lotsAt(false, 3502), 5); // on the tick, whatever the last digits
    QCOMPARE(marks.lotsAt(true, 3499), 0);  // filled: nothing pending
    QCOMPARE(marks.lotsAt(true, 0), 0);
    // The 5 lots working there are left out: a price of that size is not a ladder row.
    QCOMPARE(marks.lotsAt(false, 1.7976931348623157e308), 0);
    QCOMPARE(LadderMarks::markText(3), QStringLiteral("挂3"));
    // No lots give an empty text, not a mark with 0.
    QCOMPARE(LadderMarks::markText(0), QString());
    QVERIFY(LadderMarks(orders, QStringLiteral("zz"), 1.0).isEmpty());
}

void FastEntryPlansTest::texts()
{
    PositionSummaryMap snapshot = positions(QStringLiteral("rb2510:L1/2"));
    // A reference into the map, so the changes below show in the next positionLine().
    PositionSummary& held = snapshot[QStringLiteral("rb2510_") + TradeWords::buy()];
    held.avgOpenPrice = 3500.24;
    held.floatProfit = 1200;
    // The last argument is the number of decimals: 3500.24 shows as 3500.2 with 1 and as 3500 with
    // 0. A profit gets a plus sign and a thousands comma.
    QCOMPARE(FastEntryTexts::positionLine(snapshot, QStringLiteral("rb2510"), 1),
             QStringLiteral("多 3 (今1 昨2) 均价3500.2 浮盈+1,200 | 空 0"));
    held.floatProfit = -50;
    QCOMPARE(FastEntryTexts::positionLine(snapshot, QStringLiteral("rb2510"), 0),
             QStringLiteral("多 3 (今1 昨2) 均价3500 浮盈-50 | 空 0"));
    // Without a contract the line is empty, even though the snapshot holds a position.
    QCOMPARE(FastEntryTexts::positionLine(snapshot, QString(), 0), QString());

    TicketOrder order;
    order.contract = QStringLiteral("rb2510");
    order.exchange = QStringLiteral("SHFE");
    order.buySell = '1';
    order.openClose = '1';
    order.volume = 2;
    order.price = 3500;
    // A plain close on an exchange that tells today's lots apart takes the older lots.
    QCOMPARE(FastEntryTexts::orderText(order, 0), QStringLiteral("卖出平昨 rb2510 2手 @3500"));
    TicketOrder elsewhere = order;
    elsewhere.exchange = QStringLiteral("DCE");
    elsewhere.contract = QStringLiteral("m2509");
    // The price of 3500 copied from the first order stays set; the text has to leave it out for a
    // market order.
    elsewhere.market = true;
    QCOMPARE(FastEntryTexts::orderText(elsewhere, 0), QStringLiteral("卖出平仓 m2509 2手 市价"));
    TicketOrder today = order;
    today.openClose = '3';
    today.volume = 1;
    // The second list gives the decimals of each order, in the same sequence as the orders.
    QCOMPARE(FastEntryTexts::sentLine({today, order}, {0, 0}),
             QStringLiteral("已发送2笔: 卖出平今 rb2510 1手 @3500; 卖出平昨 rb2510 2手 @3500"));
}

void FastEntryPlansTest::sentClosesCountUntilShown()
{
    const PositionSummaryMap held = positions(QStringLiteral("c:L2/3"));
    TicketOrder sell;
    sell.contract = QStringLiteral("c");
    sell.exchange = QStringLiteral("SHFE");
    sell.buySell = '1';
    sell.volume = 5;
    // The list as it stood before sending: one close of today's lots for "c", and one of another
    // contract that must not count.
    const WorkingOrders before = working(QStringLiteral("c:S3:1 d:S1:1"));
    // One of today's lots is held by an older working close; the plan takes the rest.
    const QVector<TicketOrder> first = OffsetPlan::plan(sell, held, before);
    // Today's 2 less 1 pending leave 1, the older 3 are free, and the fifth lot opens.
    QCOMPARE(describe(first), QStringLiteral("S3:1@0 S1:3@0 S0:1@0"));
    SentCloses sent;
    // The working orders known at the time of sending go in as well, so that an order appearing
    // later can be told from an old one. The last argument is the time in milliseconds.
    sent.noteSent(first, before, 1000);

    // Pressed again before any callback: the closes just sent hold their lots.
    QCOMPARE(describe(OffsetPlan::plan(sell, held, sent.withSent(before, 1100))), QStringLiteral("S0:5@0"));
    // The first callback shows one of them (number 9): the grid counts it, the other still waits.
    WorkingOrders shown = before;
    shown.append(working(QStringLiteral("c:S3:1")).first());
    // working() numbers from 1 again, and 1 is already taken in `before`. Under that number the
    // new order would look like the old one and not like the close just sent.
    shown.last().orderSysId = QStringLiteral("9");
    // Two working closes now hold today's 2 lots, and the close still waiting holds the older 3,
    // so all 5 open again. Dropping both at the first callback would free the 3 too early.
    QCOMPARE(describe(OffsetPlan::plan(sell, held, sent.withSent(shown, 1200))), QStringLiteral("S0:5@0"));
    QVERIFY(!sent.isEmpty());
    // A new position answer: what was sent is in the grid or in the positions now.
    sent.notePositionsChanged();
    // With nothing waiting any more the working orders alone count: today's 2 are held by them,
    // the older 3 are free, and 2 lots open.
    QCOMPARE(describe(OffsetPlan::plan(sell, held, sent.withSent(shown, 1300))), QStringLiteral("S1:3@0 S0:2@0"));

    // A close whose callback never comes counts only for a while.
    SentCloses lost;
    lost.noteSent(first, before, 1000);
    // Two are added for the three orders sent, because the opening one holds no lots. The end of
    // the lifetime still counts as within it.
    QCOMPARE(lost.withSent(before, 1000 + SentCloses::kLifetimeMs).size(), before.size() + 2);
    QCOMPARE(lost.withSent(before, 1001 + SentCloses::kLifetimeMs).size(), before.size());
    // The expired closes are dropped by withSent() itself, with no other call needed.
    QVERIFY(lost.isEmpty());
}

// No widgets are involved, so a core application without a display is enough.
QTEST_GUILESS_MAIN(FastEntryPlansTest)
#include "tst_fastEntryPlans.moc"
