// The working orders and the order history after an order query, against the
// callbacks handled before and after the query was asked for: the real grids,
// wired as the window wires them, and the real dispatch of the datagrams.

#include "OrdersTestSupport.h"
#include "TestCatalogue.h"
#include "app/callbacks/CallbackDispatcher.h"
#include "catalogue/InstrumentConfig.h"
#include "orders/OrderCallbackHooks.h"
#include "orders/OrderViewChain.h"
#include "orders/fillGrid.h"
#include "orders/orderGrid.h"
#include "orders/pendingOrderGrid.h"
#include "widgets/SoundSeam.h"

#include <QPushButton>
#include <QtTest>

using namespace OrdersTest;

namespace {

const QString kQueryTime = QStringLiteral("20240102100000");

// The two order views and the dispatch, connected as in the window.
struct OrderViews {
    // The dispatcher is declared last and so destroyed first, before the two grids its targets
    // were hooked to.
    orderGrid history;
    pendingOrderGrid working;
    CallbackDispatcher dispatcher;

    // Answers are handed to the history grid alone and reach the working grid through
    // connectOrderViews(). Callbacks come in through the dispatcher's targets, so those have to be
    // set before the first datagram.
    OrderViews()
    {
        connectOrderViews(history, working);
        CallbackDispatcher::Targets t;
        hookOrderViews(t, history, working);
        dispatcher.setTargets(std::move(t));
    }

    // "id:status[:traded]" entries, comma-separated, as order callbacks of 4 lots.
    void callbacks(const QString& list)
    {
        for (const QString& entry : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList parts = entry.split(QLatin1Char(':'));
            Order order;
            order.orderSysId = parts.value(0);
            order.status = parts.value(1);
            order.traded = parts.value(2, QStringLiteral("0"));
            order.volume = QStringLiteral("4");
            dispatcher.processDatagram(order.bytes());
        }
    }

    // Passes on the sequence number reached so far, as the worker's orderQueryStarted does in the
    // running panel. It is the dividing line: callbacks handled before this call are older than
    // the answer that follows, later ones are newer.
    void queryStarts() { history.onOrderQueryStarted(history.orderBook().sequence()->current()); }

    // The same entries as an order query answer.
    void answer(const QString& list)
    {
        // An empty list still calls updateOrdersFromQuery() with no orders, which is an answer in
        // its own right and clears older rows; callbacks() with an empty list does nothing. An
        // entry needs a status, because at(0) may not be used on an empty string.
        std::vector<mt5RtnOrder> orders;
        for (const QString& entry : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList parts = entry.split(QLatin1Char(':'));
            orders.push_back(rtnOrder(parts.value(0).toLatin1(), parts.value(1).at(0).toLatin1(), "10:00:01", 4,
                                      parts.value(2, QStringLiteral("0")).toInt()));
        }
        history.updateOrdersFromQuery(orders);
    }

    // "id:status text" of every row, by order number.
    static QString rows(const QTableView* table, int idColumn, int statusColumn)
    {
        QStringList rows;
        for (int row = 0; row < GridCells::rowCount(table); ++row)
            rows.append(cellText(table, row, idColumn) + QLatin1Char(':') + cellText(table, row, statusColumn));
        std::sort(rows.begin(), rows.end());
        return rows.join(QLatin1Char(','));
    }
    QString workingRows() const
    {
        return rows(working.table(), pendingOrderGrid::OrderSysId, pendingOrderGrid::Status);
    }
    QString historyRows() const { return rows(history.table(), orderGrid::OrderSysId, orderGrid::Status); }
};

} // namespace

class OrderReconcileTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void answerSettlesWorkingOrders_data();
    void answerSettlesWorkingOrders();
    void newerCallbacksOutliveAnOlderAnswer_data();
    void newerCallbacksOutliveAnOlderAnswer();
    void cancelAllAfterAnAnswerSendsOnlyWorkingOrders();
    void rowsOfALateCatalogueAreRefreshed();
    void orderTypeOutlivesAnAnswer_data();
    void orderTypeOutlivesAnAnswer();

private:
    // One folder serves all tests of the class; the catalogue is loaded from it afresh before each
    // of them.
    QTemporaryDir m_dir;
};

// The catalogue is a singleton, so what an earlier test left in it is reset before the contracts
// are loaded. The empty sound handler keeps the callbacks from playing anything.
void OrderReconcileTest::init()
{
    InstrumentConfig::instance()->resetForTesting();
    QVERIFY2(TestCatalogue::load(m_dir.path(), contracts()), "the test catalogue must load");
    InstrumentConfig::instance()->setLastOrderQueryTime(kQueryTime);
    SoundSeam::setHandler([](const QString&) {});
}

void OrderReconcileTest::cleanup()
{
    SoundSeam::setHandler({});
    InstrumentConfig::instance()->resetForTesting();
}

// With no callback newer than the query, the answer decides alone: what it lists is shown with its
// status, what it leaves out disappears.
void OrderReconcileTest::answerSettlesWorkingOrders_data()
{
    // The grids hold the callbacks of "shown" (all before the query started);
    // then the answer arrives.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("working");
    QTest::addColumn<QString>("history");

    QTest::newRow("an empty answer empties both grids") << "101:3,102:1:1"
                                                        << ""
                                                        << ""
                                                        << "";
    // Nothing was shown before, so the rows are made from the answer alone. Order 102 with 2 of
    // its 4 lots traded reads 部分成交 and still counts as working.
    QTest::newRow("1, 3 and a are working after a restart")
        << ""
        << "101:3,102:1:2,103:a" << QStringLiteral("101:未成交,102:部分成交,103:已提交")
        << QStringLiteral("101:未成交,102:部分成交,103:已提交");
    // Ended orders leave the working grid but stay in the history with their final status. Order
    // 103 reads 已撤单 although one of its lots was traded, because status 2 ends it.
    QTest::newRow("0, 5, 2 and 4 have ended") << "101:3,102:3,103:1:1,104:3"
                                              << "101:0:4,102:5,103:2:1,104:4"
                                              << "" << QStringLiteral("101:全部成交,102:已撤单,103:已撤单,104:已撤单");
    QTest::newRow("an order missing from the answer goes")
        << "101:3,102:3"
        << "101:3" << QStringLiteral("101:未成交") << QStringLiteral("101:未成交");
    // The traded lots go from 0 to 3 of 4, so the order is still working and its row stays in both
    // grids.
    QTest::newRow("a listed order moves on in place")
        << "101:3"
        << "101:1:3" << QStringLiteral("101:部分成交") << QStringLiteral("101:部分成交");
}

// The query is started after the callbacks of "shown", which makes all of them older than the
// answer.
void OrderReconcileTest::answerSettlesWorkingOrders()
{
    QFETCH(QString, shown);
    QFETCH(QString, answer);
    QFETCH(QString, working);
    QFETCH(QString, history);

    OrderViews views;
    views.callbacks(shown);
    views.queryStarts();
    views.answer(answer);
    QCOMPARE(views.workingRows(), working);
    QCOMPARE(views.historyRows(), history);
}

// Two things decide between a callback and an answer: whether the callback was handled after the
// query started, and which of the two shows the order further along. An order does not go back to
// an earlier state.
void OrderReconcileTest::newerCallbacksOutliveAnOlderAnswer_data()
{
    // before: callbacks handled before the query started; during: after it
    // started, before its answer was applied; late: after the answer.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("during");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("late");
    QTest::addColumn<QString>("working");
    QTest::addColumn<QString>("history");

    // The answer was taken before the fill and still says status 3. Applying it would bring a
    // finished order back into the working grid, where 全撤 would try to cancel it.
    QTest::newRow("a fill read before the answer that still lists it queueing") << "101:3"
                                                                                << "101:0:4"
                                                                                << "101:3"
                                                                                << ""
                                                                                << "" << QStringLiteral("101:全部成交");
    QTest::newRow("a cancel read before the answer") << "101:3"
                                                     << "101:5"
                                                     << "101:3"
                                                     << ""
                                                     << "" << QStringLiteral("101:已撤单");
    // The callback shows 2 lots traded and the answer 0, so the callback's record stays and the
    // order remains partly filled.
    QTest::newRow("a partial fill read before the answer keeps its lots")
        << "101:3"
        << "101:1:2"
        << "101:3"
        << "" << QStringLiteral("101:部分成交") << QStringLiteral("101:部分成交");
    // Being newer is not enough: the callback came after the query started, but the answer already
    // shows all 4 lots traded, and that state wins.
    QTest::newRow("an answer further along than a callback read meanwhile") << ""
                                                                            << "101:3"
                                                                            << "101:0:4"
                                                                            << ""
                                                                            << "" << QStringLiteral("101:全部成交");
    // The answer cannot know order 105, whose callback came after the start, so its absence there
    // does not remove it. Order 101 was known before the start and is missing as well, so it goes.
    QTest::newRow("an order placed after the query started, missing from the answer")
        << "101:3"
        << "105:3"
        << ""
        << "" << QStringLiteral("105:未成交") << QStringLiteral("105:未成交");
    // The callback arrives last but describes an earlier state. An order that has ended stays
    // ended, so 101 does not return to the working grid.
    QTest::newRow("a late queueing callback after the answer showed the fill") << "101:3"
                                                                               << ""
                                                                               << "101:0:4"
                                                                               << "101:3"
                                                                               << "" << QStringLiteral("101:全部成交");
    // A repeated report of the same end neither adds a second row nor changes the status.
    QTest::newRow("the fill's own callback after the answer changes nothing") << "101:3"
                                                                              << ""
                                                                              << "101:0:4"
                                                                              << "101:0:4"
                                                                              << "" << QStringLiteral("101:全部成交");
}

// The order of these calls is the test itself: moving "during" ahead of queryStarts() would make
// its callbacks older than the answer, and the stale status 3 of the first rows would be taken
// over.
void OrderReconcileTest::newerCallbacksOutliveAnOlderAnswer()
{
    QFETCH(QString, before);
    QFETCH(QString, during);
    QFETCH(QString, answer);
    QFETCH(QString, late);
    QFETCH(QString, working);
    QFETCH(QString, history);

    OrderViews views;
    views.callbacks(before);
    views.queryStarts();
    views.callbacks(during);
    views.answer(answer);
    views.callbacks(late);
    QCOMPARE(views.workingRows(), working);
    QCOMPARE(views.historyRows(), history);
}

void OrderReconcileTest::cancelAllAfterAnAnswerSendsOnlyWorkingOrders()
{
    // Orders that ended while the panel was away (expired at the close) get no cancel.
    OrderViews views;
    views.callbacks("101:3,102:3,103:3");
    views.queryStarts();
    // Order 101 has ended, 102 has 1 of 4 lots traded and 103 is submitted, so cancels are due for
    // 102 and 103.
    views.answer("101:5,102:1:1,103:a");
    QStringList cancels;
    connect(&views.working, &pendingOrderGrid::cancelOrder, this,
            [&](const QString&, const QString&, const QString& id) { cancels.append(id); });
    // The limit is far above the two cancels expected, so it cannot be the reason why 101 gets
    // none.
    InstrumentConfig::instance()->setCancelCountLimit(1000);
    views.working.cancelAllButton()->click();
    // The order in which 全撤 goes through the rows is not part of the check.
    std::sort(cancels.begin(), cancels.end());
    QCOMPARE(cancels, (QStringList{"102", "103"}));
}

void OrderReconcileTest::rowsOfALateCatalogueAreRefreshed()
{
    // Rows made before the trade worker loaded the contract list: the code as
    // the name, no exchange, two decimals; then the list is published.
    InstrumentConfig* config = InstrumentConfig::instance();
    // init() has already loaded the contracts, so they are taken out again to make the rows below
    // without a catalogue.
    config->clearCatalogue();
    OrderViews views;
    fillGrid fills;
    // The three grids are handled as QObject and the slot is called by name. Each grid is also the
    // context of its connection, which ends with the grid although the catalogue lives on. Being
    // queued, a refresh runs from the event loop and not inside the publishing call.
    for (QObject* grid :
         {static_cast<QObject*>(&fills), static_cast<QObject*>(&views.history), static_cast<QObject*>(&views.working)})
        connect(
            config, &InstrumentConfig::cataloguePublished, grid,
            [grid] { QMetaObject::invokeMethod(grid, "refreshFallbackRows"); }, Qt::QueuedConnection);

    // The order number is left at the default of Order, 1001, under which the row is looked up
    // below. The second order needs a number of its own or it would update this row.
    Order order;
    order.contract = QStringLiteral("zn2510");
    order.price = QStringLiteral("23455");
    order.exchange = QStringLiteral("SHFE");
    views.dispatcher.processDatagram(order.bytes());
    Order unknown;
    unknown.contract = QStringLiteral("XX999");
    unknown.orderSysId = QStringLiteral("1002");
    unknown.price = QStringLiteral("12.5");
    views.dispatcher.processDatagram(unknown.bytes());
    fills.updateFillRecord({{"TradeID", "5001"},
                            {"InstrumentID", "jm2601"},
                            {"Direction", "0"},
                            {"Offset", "0"},
                            {"Price", "1234.5"},
                            {"Volume", "1"},
                            {"TradeTime", "10:00:02"},
                            {"ExchangeID", "DCE"}});
    // Without the contract the code stands in for the name and the price gets two decimals, so
    // 1234.5 reads 1234.50.
    QCOMPARE(cellsText(fills.table(), 0, {fillGrid::Name, fillGrid::Price}), QString("jm2601|1234.50"));
    // With two orders in the history, the zn row is the one of rows 0 and 1 that holds its code.
    // The index is used again after the refresh, which changes the cells and leaves the rows where
    // they are.
    const int zn = cellText(views.history.table(), 0, orderGrid::Contract) == QLatin1String("zn2510") ? 0 : 1;
    QCOMPARE(cellText(views.history.table(), zn, orderGrid::Name), QString("zn2510"));
    QCOMPARE(cellText(views.history.table(), zn, orderGrid::Price), QString("23455.00"));

    QVERIFY(TestCatalogue::load(m_dir.path(), contracts()));
    // QTRY_COMPARE runs the event loop until the queued refresh has changed the name. The refresh
    // is one call on this thread, so the price can then be compared without waiting: 1234.50 has
    // become 1234.5.
    QTRY_COMPARE(cellText(fills.table(), 0, fillGrid::Name), QStringLiteral("焦煤2601"));
    QCOMPARE(cellText(fills.table(), 0, fillGrid::Price), QString("1234.5"));
    QTRY_COMPARE(cellText(views.history.table(), zn, orderGrid::Name), QStringLiteral("沪锌2510"));
    QCOMPARE(cellText(views.history.table(), zn, orderGrid::Price), QString("23455"));
    QCOMPARE(cellText(views.history.table(), zn, orderGrid::Exchange), QStringLiteral("上期所"));
    // The working grid has its own row order, so the row is looked up by order number and not
    // taken from the history.
    const int workingZn = views.working.findRowByOrderSysId(QStringLiteral("1001"));
    QTRY_COMPARE(cellText(views.working.table(), workingZn, pendingOrderGrid::Name), QStringLiteral("沪锌2510"));
    QCOMPARE(cellText(views.working.table(), workingZn, pendingOrderGrid::Price), QString("23455"));
    // A contract the list does not hold keeps its fallback texts.
    const int workingUnknown = views.working.findRowByOrderSysId(QStringLiteral("1002"));
    // Checked after the zn row of the same grid has changed; before the refresh had run, these
    // texts would match without proving anything.
    QCOMPARE(cellText(views.working.table(), workingUnknown, pendingOrderGrid::Name), QString("XX999"));
    QCOMPARE(cellText(views.working.table(), workingUnknown, pendingOrderGrid::Price), QString("12.50"));
}

// The type comes from both conditions together. Time condition 1 gives FAK with volume condition 1
// and FOK with 3, and with no volume condition the type stays empty.
void OrderReconcileTest::orderTypeOutlivesAnAnswer_data()
{
    QTest::addColumn<QString>("timeCondition");
    QTest::addColumn<QString>("volumeCondition");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the day") << "3"
                             << "1" << QStringLiteral("普通");
    QTest::newRow("FAK") << "1"
                         << "1"
                         << "FAK";
    QTest::newRow("FOK") << "1"
                         << "3"
                         << "FOK";
    QTest::newRow("immediate without a volume condition") << "1"
                                                          << ""
                                                          << "";
    QTest::newRow("no conditions") << ""
                                   << ""
                                   << "";
}

void OrderReconcileTest::orderTypeOutlivesAnAnswer()
{
    QFETCH(QString, timeCondition);
    QFETCH(QString, volumeCondition);
    QFETCH(QString, shown);
    OrderViews views;
    // Row 0 is enough because the test has a single order, which is updated in place.
    const auto typeOf = [&views] { return cellText(views.history.table(), 0, orderGrid::OrderType); };

    // Started before the callback is dispatched, so that the callback counts as newer than the
    // first answer.
    views.queryStarts();
    Order order;
    order.timeCondition = timeCondition;
    order.volumeCondition = volumeCondition;
    order.volume = QStringLiteral("4");
    views.dispatcher.processDatagram(order.bytes());
    QCOMPARE(views.historyRows(), QStringLiteral("1001:未成交"));
    QCOMPARE(typeOf(), shown);

    // An answer taken before that callback, the order still submitted there and
    // its record without conditions: the callback's record stays, with its type.
    views.answer(QStringLiteral("1001:a"));
    QCOMPARE(views.historyRows(), QStringLiteral("1001:未成交"));
    QCOMPARE(typeOf(), shown);

    // A later answer with the order cancelled: its own record's conditions.
    views.queryStarts();
    mt5RtnOrder cancelled = rtnOrder("1001", '5', "10:00:01", 4);
    // An absent condition is a zero character in the record, and at(0) may not be called on an
    // empty string, hence the test for empty first.
    cancelled.TimeCondition = timeCondition.isEmpty() ? '\0' : timeCondition.at(0).toLatin1();
    cancelled.VolumeCondition = volumeCondition.isEmpty() ? '\0' : volumeCondition.at(0).toLatin1();
    // The record is handed over directly because answer() has no way to give its orders
    // conditions. The type has to come out the same as from the callback, now read from the
    // answer's own fields.
    views.history.updateOrdersFromQuery({cancelled});
    QCOMPARE(views.historyRows(), QStringLiteral("1001:已撤单"));
    QCOMPARE(typeOf(), shown);
}

QTEST_MAIN(OrderReconcileTest)
#include "tst_orderReconcile.moc"
