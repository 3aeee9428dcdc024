// The working orders grid: both update paths, the remembered selection,
// cancel and cancel-all with the threshold box.

#include "OrdersTestSupport.h"
#include "TestCatalogue.h"
#include "app/callbacks/CallbackDispatcher.h"
#include "catalogue/InstrumentConfig.h"
#include "orders/OrderCallbackHooks.h"
#include "orders/OrderViewChain.h"
#include "orders/orderGrid.h"
#include "orders/pendingOrderGrid.h"
#include "widgets/MessageBoxSeam.h"
#include "widgets/SoundSeam.h"
#include "widgets/ThemeColours.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMutex>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

using namespace OrdersTest;

namespace {

// What one message box said. The tests compare the wording and use the length of the list as the
// number of boxes raised.
struct Box {
    QString title;
    QString text;
};

// Builds an order as the callback path delivers it, with codes for direction, offset and status
// and with date and time in separate fields. The traded volume stays "0" whatever the status, so
// tests that check volumes build their records another way.
QMap<QString, QString> callbackOrder(const QString& id, const QString& status, const QString& insertTime,
                                     const QString& contract = QStringLiteral("IF2509"))
{
    return {{"OrderSysID", id},
            {"OrderStatus", status},
            {"InstrumentID", contract},
            {"Direction", "0"},
            {"Offset", "0"},
            {"LimitPrice", "3521.4"},
            {"VolumeTotalOriginal", "2"},
            {"VolumeTraded", "0"},
            {"InsertDate", "20240102"},
            {"InsertTime", insertTime},
            {"StatusMsg", QStringLiteral("未成交")}};
}

// Joins exchange, contract and number of each cancelOrder signal, as in "DCE/jm2601/1002". The
// order of emission is kept, because the cancel-all tests check it.
QStringList cancelArguments(const QSignalSpy& spy)
{
    QStringList sent;
    for (const QList<QVariant>& args : spy)
        sent.append(args.at(0).toString() + "/" + args.at(1).toString() + "/" + args.at(2).toString());
    return sent;
}

// Stands in for the trade worker at the far end of the cancel path: on a thread
// of its own, reached through a queued connection as the window wires it.
class RecordingTradeWorker : public QObject {
    Q_OBJECT
public slots:
    void cancelOrder(QString exchange, QString instrumentId, QString orderSysId)
    {
        // This slot runs on the worker's thread while the test reads the list from its own, so
        // both sides take the lock.
        QMutexLocker lock(&m_mutex);
        m_calls.append(exchange + "/" + instrumentId + "/" + orderSysId);
    }

public:
    // Returns once every cancel queued before it has been delivered.
    void drain()
    {
        // The empty call joins the worker's event queue behind the cancels already posted and
        // blocks until it has run. The worker's thread must be running its event loop, and the
        // caller must be on another thread, or this would wait for ever.
        QMetaObject::invokeMethod(
            this, [] {}, Qt::BlockingQueuedConnection);
    }
    QStringList calls() const
    {
        // The list is copied while the lock is held, so the caller can go on using its copy while
        // further cancels arrive.
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

private:
    // Mutable so that the const calls() can lock it.
    mutable QMutex m_mutex;
    QStringList m_calls;
};

// The worker's thread, ended however the test ends.
struct TradeThread {
    QThread thread;
    // A QThread must not be destroyed while it still runs. quit() ends its event loop and wait()
    // blocks until the thread has finished, also when a failed check leaves the test early.
    ~TradeThread()
    {
        thread.quit();
        thread.wait();
    }
};

// Finds an entry by its exact text among the menu's own actions; submenus are not searched. The
// result is null when there is no such entry, so a plain QVERIFY on it tests for presence.
QAction* menuEntry(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

class PendingOrderGridTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init before and cleanup after each test function, and again for each data row,
    // so no row sees the boxes or the counts of the row before.
    void init();
    void cleanup();

    void statusFlowThroughDispatch();
    void finalStatusRemovesRow_data();
    void finalStatusRemovesRow();
    void finalStatusForUnlistedOrder();
    void emptyOrderNumberIsSkipped();
    void callbackPathSortsNewestFirst();
    void cellColours();
    void queryPathPicksNothing();
    void queryPathRemovesFinishedOrder();
    void queryPathIgnoresEmptyRecords();
    void queryAnswerSortsOnce_data();
    void queryAnswerSortsOnce();
    void selectionFollowsHeaderSort();
    void cancelSequences_data();
    void cancelSequences();
    void cancelWithNothingRemembered();
    void cancelSelected_data();
    void cancelSelected();
    void cancelAllBottomRowFirst();
    void cancelAllOverEmptyGrid();
    void cancelAllWhileCallbacksArrive();
    void unknownContract();
    void cancelRoutes_data();
    void cancelRoutes();
    void cancelAllRoutes_data();
    void cancelAllRoutes();
    void menuEntriesFollowTheRow();

private:
    void click(pendingOrderGrid& grid, int row);

    // One directory lasts for the whole run; init loads the catalogue into it afresh for each
    // test.
    QTemporaryDir m_dir;
    QList<Box> m_boxes;
    // Extra work to run while a box is up, standing for events that arrive before the trader
    // answers. It is empty unless a test sets it.
    std::function<void()> m_onBox;
};

void PendingOrderGridTest::init()
{
    // The reset comes first, because the catalogue and the query time set below live in the same
    // shared configuration and would be lost to a later reset.
    InstrumentConfig::instance()->resetForTesting();
    QVERIFY2(TestCatalogue::load(m_dir.path(), contracts()), "the test catalogue must load");
    InstrumentConfig::instance()->setLastOrderQueryTime(QStringLiteral("20240102100000"));
    m_boxes.clear();
    m_onBox = nullptr;
    MessageBoxSeam::setHandler(
        [this](QWidget*, QMessageBox::Icon, const QString& title, const QString& text, QMessageBox::StandardButtons) {
            // The box is recorded before the hook runs, so a hook that looks at m_boxes already
            // counts the box it is called from: during the first box the size is 1.
            m_boxes.append({title, text});
            if (m_onBox)
                m_onBox();
            return QMessageBox::Ok;
        });
    // An empty handler takes the sounds, so the tests play none.
    SoundSeam::setHandler([](const QString&) {});
}

void PendingOrderGridTest::cleanup()
{
    MessageBoxSeam::setHandler({});
    SoundSeam::setHandler({});
    InstrumentConfig::instance()->resetForTesting();
}

// Clicks the middle of the row's contract cell with a real mouse event, so the table's own
// selection handling takes part. The rectangle is in viewport coordinates, hence the viewport as
// the target. The row must exist, and the callers show the grid first so that the cells have their
// places.
void PendingOrderGridTest::click(pendingOrderGrid& grid, int row)
{
    QTableWidget* table = grid.table();
    const QRect rect = table->visualItemRect(table->item(row, pendingOrderGrid::Contract));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
}

void PendingOrderGridTest::statusFlowThroughDispatch()
{
    pendingOrderGrid pending;
    orderGrid history;
    CallbackDispatcher::Targets targets;
    // Both targets refer to the local grids, and the dispatcher is declared after them, so it is
    // gone before they are.
    targets.updateOrder = [&](const QMap<QString, QString>& r) { pending.updateOrder(r); };
    targets.addOrderRecord = [&](const QMap<QString, QString>& r) { history.addOrderRecord(r); };
    CallbackDispatcher dispatcher(targets);
    QSignalSpy removed(&pending, &pendingOrderGrid::removePendingOrder);
    QSignalSpy info(&pending, &pendingOrderGrid::pendingOrderInfo);

    Order order;
    // With nothing traded yet, the row shows the total and the remaining volume alike: 3 and 3.
    order.volume = "3";
    dispatcher.processDatagram(order.bytes());
    QCOMPARE(pending.table()->rowCount(), 1);
    QCOMPARE(workingRowText(pending.table(), 0),
             QStringLiteral("1001|IF2509|沪深300指数2509|买|开仓|3|3|3521.4|20240102 10:00:01|未成交|投机|未成交"));
    QCOMPARE(info.size(), 1);
    // The fourth argument of pendingOrderInfo is the volume still open, not the total. Both are 3
    // here; the query test below tells them apart with 2 of 3.
    QCOMPARE(info.first().at(3).toInt(), 3);

    // One lot of three is traded, so the remaining volume falls to 3 - 1 = 2 while the total stays
    // 3. The same order number updates its row instead of adding one.
    order.status = "1";
    order.traded = "1";
    order.statusMsg = QStringLiteral("部分成交");
    dispatcher.processDatagram(order.bytes());
    QCOMPARE(pending.table()->rowCount(), 1);
    QCOMPARE(workingRowText(pending.table(), 0),
             QStringLiteral("1001|IF2509|沪深300指数2509|买|开仓|3|2|3521.4|20240102 10:00:01|部分成交|投机|部分成交"));
    QCOMPARE(cellText(history.table(), 0, orderGrid::Status), QStringLiteral("部分成交"));
    QCOMPARE(history.table()->rowCount(), 1);

    // The two grids part here: the working grid drops the order, while the history keeps its row
    // and shows the final status.
    order.status = "5";
    order.statusMsg = QStringLiteral("已撤单");
    dispatcher.processDatagram(order.bytes());
    QCOMPARE(pending.table()->rowCount(), 0);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.first().at(0).toString(), QString("1001"));
    QCOMPARE(cellText(history.table(), 0, orderGrid::Status), QStringLiteral("已撤单"));
    // The update that removes a row must also leave sorting switched on, or later orders would
    // stay where they were inserted.
    QVERIFY(pending.table()->isSortingEnabled());
}

void PendingOrderGridTest::finalStatusRemovesRow_data()
{
    QTest::addColumn<QString>("status");
    QTest::newRow("0 all traded") << "0";
    QTest::newRow("2 partly traded, no longer queueing") << "2";
    QTest::newRow("4 not traded, no longer queueing") << "4";
    QTest::newRow("5 cancelled") << "5";
    QTest::newRow("b") << "b";
}

// Two orders are listed so that removing the wrong row, or both, would show. The one that ends is
// the older and sits in the second row.
void PendingOrderGridTest::finalStatusRemovesRow()
{
    QFETCH(QString, status);
    pendingOrderGrid grid;
    grid.updateOrder(callbackOrder("1001", "3", "10:00:01"));
    grid.updateOrder(callbackOrder("1002", "3", "10:00:02"));
    QSignalSpy removed(&grid, &pendingOrderGrid::removePendingOrder);
    grid.updateOrder(callbackOrder("1001", status, "10:00:01"));
    QCOMPARE(columnTexts(grid.table(), pendingOrderGrid::OrderSysId), QStringList{"1002"});
    QCOMPARE(removed.size(), 1);
    QVERIFY(grid.table()->isSortingEnabled());
}

void PendingOrderGridTest::finalStatusForUnlistedOrder()
{
    pendingOrderGrid grid;
    grid.updateOrder(callbackOrder("1001", "3", "10:00:01"));
    QSignalSpy removed(&grid, &pendingOrderGrid::removePendingOrder);
    // Order 2002 was never listed and arrives already finished. It must neither add a row nor
    // disturb the one that is there.
    grid.updateOrder(callbackOrder("2002", "0", "10:00:05"));
    QCOMPARE(columnTexts(grid.table(), pendingOrderGrid::OrderSysId), QStringList{"1001"});
    QCOMPARE(removed.size(), 1); // emitted listed or not
    QCOMPARE(removed.first().at(0).toString(), QString("2002"));
    QVERIFY(grid.table()->isSortingEnabled());
}

void PendingOrderGridTest::emptyOrderNumberIsSkipped()
{
    pendingOrderGrid grid;
    QSignalSpy info(&grid, &pendingOrderGrid::pendingOrderInfo);
    // Both statuses would list an order that had a number, so the empty number alone is what keeps
    // these two out.
    grid.updateOrder(callbackOrder("", "3", "10:00:01"));
    grid.updateOrder(callbackOrder("", "a", "10:00:02"));
    QCOMPARE(grid.table()->rowCount(), 0);
    QCOMPARE(info.size(), 0);
    QVERIFY(grid.table()->isSortingEnabled());
}

void PendingOrderGridTest::callbackPathSortsNewestFirst()
{
    pendingOrderGrid grid;
    // The times put 10 first (second 3), then 9 (second 2), then 11 (second 1). This is neither
    // the order of arrival nor the order of the numbers, so only the sort by insert time can give
    // it.
    grid.updateOrder(callbackOrder("9", "3", "10:00:02"));
    grid.updateOrder(callbackOrder("10", "a", "10:00:03"));
    grid.updateOrder(callbackOrder("11", "1", "10:00:01"));
    QCOMPARE(columnTexts(grid.table(), pendingOrderGrid::OrderSysId), (QStringList{"10", "9", "11"}));
    QCOMPARE(grid.table()->horizontalHeader()->sortIndicatorSection(), int(pendingOrderGrid::InsertTime));
    QCOMPARE(grid.table()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    // An unknown status changes no row but still re-sorts.
    grid.table()->sortItems(pendingOrderGrid::OrderSysId, Qt::AscendingOrder);
    grid.updateOrder(callbackOrder("9", "x", "10:00:02"));
    QCOMPARE(columnTexts(grid.table(), pendingOrderGrid::OrderSysId), (QStringList{"10", "9", "11"}));
}

// The insert times fix the row numbers used below: the sell order at 10:00:01 is row 0, the buy
// order at 10:00:00 is row 1, and the later one at 09:00:00 lands in row 2 without moving them.
void PendingOrderGridTest::cellColours()
{
    pendingOrderGrid grid;
    QMap<QString, QString> sell = callbackOrder("1", "a", "10:00:01");
    sell["Direction"] = "1";
    sell["Offset"] = "3";
    grid.updateOrder(sell);
    QMap<QString, QString> buy = callbackOrder("2", "1", "10:00:00");
    buy["Offset"] = "9"; // any other code shows 平昨
    grid.updateOrder(buy);
    QTableWidget* t = grid.table();
    QCOMPARE(cellsText(t, 0, {pendingOrderGrid::Direction, pendingOrderGrid::Offset}), QStringLiteral("卖|平今"));
    QCOMPARE(t->item(0, pendingOrderGrid::Direction)->foreground().color(), ThemeColours::colour(ThemeColour::Down));
    QCOMPARE(t->item(0, pendingOrderGrid::Offset)->foreground().color(),
             ThemeColours::colour(ThemeColour::OffsetClose));
    QCOMPARE(t->item(0, pendingOrderGrid::Status)->text(), QStringLiteral("已提交"));
    QCOMPARE(t->item(0, pendingOrderGrid::Status)->foreground().color(),
             ThemeColours::colour(ThemeColour::StatusSubmitted));
    QCOMPARE(cellsText(t, 1, {pendingOrderGrid::Direction, pendingOrderGrid::Offset}), QStringLiteral("买|平昨"));
    QCOMPARE(t->item(1, pendingOrderGrid::Direction)->foreground().color(), ThemeColours::colour(ThemeColour::Up));
    QCOMPARE(t->item(1, pendingOrderGrid::Status)->foreground().color(),
             ThemeColours::colour(ThemeColour::StatusPartial));
    grid.updateOrder(callbackOrder("3", "3", "09:00:00"));
    QCOMPARE(t->item(2, pendingOrderGrid::Offset)->foreground().color(), ThemeColours::colour(ThemeColour::OffsetOpen));
    QCOMPARE(t->item(2, pendingOrderGrid::Status)->foreground().color(),
             ThemeColours::colour(ThemeColour::StatusNotTraded));
    // Both sides are cast to int so that QCOMPARE compares values of one type.
    QCOMPARE(int(t->item(2, pendingOrderGrid::OrderSysId)->textAlignment()), int(Qt::AlignCenter));
}

void PendingOrderGridTest::queryPathPicksNothing()
{
    pendingOrderGrid grid;
    QSignalSpy selected(&grid, &pendingOrderGrid::selectedOrderChanged);
    QSignalSpy info(&grid, &pendingOrderGrid::pendingOrderInfo);
    // The query path receives a record already prepared for display: words for direction and
    // offset, the remaining volume in a field of its own, and date and time joined in InsertTime.
    // The callback path gets raw codes instead.
    const QMap<QString, QString> shown = {{"OrderSysID", "1001"},
                                          {"InstrumentID", "IF2509"},
                                          {"Direction", QStringLiteral("买")},
                                          {"Offset", QStringLiteral("开仓")},
                                          {"LimitPrice", "3521.4"},
                                          {"VolumeTotalOriginal", "3"},
                                          {"PendingVolume", "2"},
                                          {"InsertTime", "20240102 10:00:01"},
                                          {"StatusMsg", QStringLiteral("未成交")},
                                          {"OrderStatus", "3"}};
    grid.updatePendingOrderFromOrder(shown);
    QCOMPARE(workingRowText(grid.table(), 0),
             QStringLiteral("1001|IF2509|沪深300指数2509|买|开仓|3|2|3521.4|20240102 10:00:01|未成交|投机|未成交"));
    // The order lands in the last row, yet only the trader's click picks an order.
    QCOMPARE(selected.size(), 0);
    QCOMPARE(grid.selectedOrderSysId(), QString());
    QCOMPARE(grid.selectedInstrumentId(), QString());
    // The view's own selection is checked beside the remembered order, since a highlighted row
    // that the grid does not remember would mislead the trader.
    QCOMPARE(grid.table()->selectionModel()->selectedRows().size(), 0);
    QCOMPARE(info.size(), 1);
    QCOMPARE(info.first().at(2).toDouble(), 3521.4);
    // The remaining volume 2 is reported, not the total of 3.
    QCOMPARE(info.first().at(3).toInt(), 2);
    QCOMPARE(info.first().at(4).toString(), QStringLiteral("买"));

    // A further one is listed, and still nothing is picked.
    QMap<QString, QString> second = shown;
    second["OrderSysID"] = "1002";
    second["Direction"] = "1";    // codes are mapped too
    second.remove("OrderStatus"); // reads as "3"
    grid.updatePendingOrderFromOrder(second);
    QCOMPARE(grid.table()->rowCount(), 2);
    QCOMPARE(selected.size(), 0);
    QCOMPARE(grid.selectedOrderSysId(), QString());
    // The row is looked up by number, so these checks do not depend on where the second order was
    // placed.
    const int row = grid.findRowByOrderSysId("1002");
    QCOMPARE(cellText(grid.table(), row, pendingOrderGrid::Direction), QStringLiteral("卖"));
    QCOMPARE(cellText(grid.table(), row, pendingOrderGrid::Status), QStringLiteral("未成交"));
}

void PendingOrderGridTest::queryPathRemovesFinishedOrder()
{
    pendingOrderGrid grid;
    // Three fields are enough here: the number finds the row and the status decides whether it
    // stays.
    grid.updatePendingOrderFromOrder({{"OrderSysID", "1001"}, {"InstrumentID", "IF2509"}, {"OrderStatus", "3"}});
    grid.updatePendingOrderFromOrder({{"OrderSysID", "1002"}, {"InstrumentID", "IF2509"}, {"OrderStatus", "3"}});
    // The state is read first and compared afterwards, so the test asks only that a removal leaves
    // sorting as it was, whether on or off.
    const bool sorting = grid.table()->isSortingEnabled();
    grid.updatePendingOrderFromOrder({{"OrderSysID", "1001"}, {"InstrumentID", "IF2509"}, {"OrderStatus", "5"}});
    QCOMPARE(columnTexts(grid.table(), pendingOrderGrid::OrderSysId), QStringList{"1002"});
    QCOMPARE(grid.table()->isSortingEnabled(), sorting);
}

void PendingOrderGridTest::queryPathIgnoresEmptyRecords()
{
    pendingOrderGrid grid;
    QSignalSpy info(&grid, &pendingOrderGrid::pendingOrderInfo);
    // The expected message has to be announced before the call that logs it. QtTest also fails the
    // test if it never arrives, so these lines check that each record is turned away for its own
    // reason.
    QTest::ignoreMessage(QtDebugMsg, "pendingOrderGrid::updatePendingOrderFromOrder - 数据为空");
    grid.updatePendingOrderFromOrder({});
    QTest::ignoreMessage(QtDebugMsg, "pendingOrderGrid::updatePendingOrderFromOrder - OrderSysID为空");
    grid.updatePendingOrderFromOrder({{"InstrumentID", "IF2509"}});
    QCOMPARE(grid.table()->rowCount(), 0);
    QCOMPARE(info.size(), 0);
}

void PendingOrderGridTest::queryAnswerSortsOnce_data()
{
    QTest::addColumn<QString>("shownFirst"); // orders shown before the answer: id@time
    QTest::addColumn<QString>("answer");     // the answer's orders: id@time/status
    QTest::addColumn<int>("sortColumn");     // -1: newest first, as the grid sorts by itself
    QTest::addColumn<int>("sortOrder");

    // Orders 1 and 3 share one insert time and 2 and 4 another, so their places depend on how
    // earlier sorts left the ties.
    QTest::newRow("new grid, ties") << ""
                                    << "1@10:00:01/3 2@10:00:02/3 3@10:00:01/3 4@10:00:02/a 5@10:00:00/1" << -1 << 0;
    // Order 3 falls from newest to oldest and 2 becomes the newest, while 1 is not in the answer
    // and 5 is new. One answer thus moves, drops and adds rows.
    QTest::newRow("shown rows move and go") << "1@10:00:01 2@10:00:02 3@10:00:03"
                                            << "3@10:00:00/3 4@10:00:02/3 2@10:00:03/3 5@10:00:02/1" << -1 << 0;
    QTest::newRow("sorted by price, every row ties") << "1@10:00:01 2@10:00:02"
                                                     << "6@10:00:03/3 2@10:00:02/1 7@10:00:01/3 8@10:00:05/a"
                                                     << int(pendingOrderGrid::Price) << int(Qt::AscendingOrder);
    // Sorted by number, a changed insert time, as for order 11, must not move its row, and 13 and
    // 14 have to find their places above it.
    QTest::newRow("sorted by number, descending")
        << "11@10:00:01 12@10:00:02"
        << "13@10:00:03/3 11@10:00:09/3 14@10:00:01/3" << int(pendingOrderGrid::OrderSysId) << int(Qt::DescendingOrder);
}

// An answer's working orders sort the working grid once, not once per order,
// and leave the rows that sorting after each of them leaves (ties included).
void PendingOrderGridTest::queryAnswerSortsOnce()
{
    QFETCH(QString, shownFirst);
    QFETCH(QString, answer);
    QFETCH(int, sortColumn);
    QFETCH(int, sortOrder);

    // One history and one working grid that belong together. The test builds two such pairs, feeds
    // both the same orders and compares the rows.
    struct Views {
        orderGrid history;
        pendingOrderGrid working;
    };
    Views wired;        // as the window wires them
    Views orderByOrder; // the working grid fed order by order, each order sorting
    connectOrderViews(wired.history, wired.working);
    // These direct connections skip connectOrderViews, so each order sorts the working grid by
    // itself. That gives the reference result for the rows and their ties.
    connect(&orderByOrder.history, &orderGrid::addPendingOrder, &orderByOrder.working,
            &pendingOrderGrid::updatePendingOrderFromOrder);
    connect(&orderByOrder.history, &orderGrid::workingOrdersListed, &orderByOrder.working,
            &pendingOrderGrid::retainOrders);

    std::vector<mt5RtnOrder> orders;
    for (const QString& each : answer.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Takes an entry apart: "3@10:00:00/3" gives the number "3", the time "10:00:00" and the
        // status '3'.
        const QString id = each.section(QLatin1Char('@'), 0, 0);
        const QString time = each.section(QLatin1Char('@'), 1).section(QLatin1Char('/'), 0, 0);
        const char status = each.section(QLatin1Char('/'), 1).at(0).toLatin1();
        orders.push_back(rtnOrder(id.toLatin1(), status, time.toLatin1(), 3, status == '1' ? 1 : 0));
    }
    int sorts = 0;
    QStringList expected;
    // The reference pair must come first, because its rows become what the wired pair is compared
    // with.
    for (Views* views : {&orderByOrder, &wired}) {
        // The first orders go in before the sorts are counted, so the ones they cause are left
        // out.
        for (const QString& each : shownFirst.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            views->working.updateOrder(
                callbackOrder(each.section(QLatin1Char('@'), 0, 0), "3", each.section(QLatin1Char('@'), 1)));
        QTableWidget* table = views->working.table();
        // This has to follow the first orders, since every updateOrder sorts the grid back to
        // newest first. With column -1 that order is simply kept.
        if (sortColumn >= 0)
            table->sortItems(sortColumn, Qt::SortOrder(sortOrder));
        // Sorts that can move a row (a grid of one row or none sorts for nothing).
        int layouts = 0;
        // Sorting the table makes its model emit layoutChanged. The comparison adds 1 when there
        // are at least two rows and 0 otherwise.
        const QMetaObject::Connection counting = connect(table->model(), &QAbstractItemModel::layoutChanged, this,
                                                         [&layouts, table] { layouts += table->rowCount() > 1; });
        // The query is opened at the book's current sequence before its answer is handed over, in
        // the same order as in the cancel sequences below.
        views->history.onOrderQueryStarted(views->history.orderBook().sequence()->current());
        views->history.updateOrdersFromQuery(orders);
        // The lambda refers to layouts, which ends with this pass of the loop, while the table
        // lives on. The connection must not outlast the variable.
        disconnect(counting);
        QStringList rows;
        for (int row = 0; row < table->rowCount(); ++row)
            rows.append(workingRowText(table, row));
        if (views == &orderByOrder) {
            expected = rows;
            // The case must be one where the order-by-order path sorts more than once.
            QVERIFY(layouts > 1);
        } else {
            QCOMPARE(rows, expected);
            sorts = layouts;
        }
    }
    QCOMPARE(sorts, 1);
    QVERIFY(wired.working.table()->isSortingEnabled());
}

void PendingOrderGridTest::selectionFollowsHeaderSort()
{
    pendingOrderGrid grid;
    grid.resize(1200, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.updateOrder(callbackOrder("30", "3", "10:00:01"));
    grid.updateOrder(callbackOrder("4", "3", "10:00:02"));
    grid.updateOrder(callbackOrder("200", "3", "10:00:03"));
    QCOMPARE(columnTexts(grid.table(), pendingOrderGrid::OrderSysId), (QStringList{"200", "4", "30"}));

    QSignalSpy selected(&grid, &pendingOrderGrid::selectedOrderChanged);
    // Row 1 holds order 4, between 200 and 30, so the sort by number below has to move it.
    click(grid, 1);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(grid.selectedOrderSysId(), QString("4"));

    // First click on the order-number header sorts it descending by value.
    QHeaderView* header = grid.table()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(pendingOrderGrid::OrderSysId) + 10, header->height() / 2));
    // Sorted as text and descending, the numbers would read 4, 30, 200. The expected 200, 30, 4
    // shows that they are compared as values.
    QCOMPARE(columnTexts(grid.table(), pendingOrderGrid::OrderSysId), (QStringList{"200", "30", "4"}));
    // Order 4 went from row 1 to row 2. The highlight must go with it instead of staying on row 1,
    // which now shows order 30.
    const QModelIndexList rows = grid.table()->selectionModel()->selectedRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(cellText(grid.table(), rows.first().row(), pendingOrderGrid::OrderSysId), QString("4"));
    QCOMPARE(grid.selectedOrderSysId(), QString("4"));

    // Keyboard moves leave the remembered order alone.
    grid.table()->setFocus();
    // The key moves the current row from order 4 up to order 30. If the grid remembered that row,
    // the next 撤单 would cancel an order nobody clicked.
    QTest::keyClick(grid.table(), Qt::Key_Up);
    QCOMPARE(grid.selectedOrderSysId(), QString("4"));
}

void PendingOrderGridTest::cancelSequences_data()
{
    // Orders A 1001 IF2509, B 1002 jm2601, C 1003 zn2510, D 1004 rb2510, newest
    // first D, A, B, C. Steps: list:<orders> (working callbacks), answer:<orders>
    // (an order query that lists them working, and no other), click:<order>,
    // fill, cancelled, part (one of two lots traded), new:<order>, sort:<header>
    // (a header click), cancel (撤单).
    QTest::addColumn<QString>("steps");
    // Per 撤单 press: the order whose cancel reached the worker, or "-" for
    // none sent and "选中的订单ID为空" said.
    QTest::addColumn<QString>("presses");
    QTest::addColumn<QString>("pickAfter"); // the remembered and shown pick at the end

    QTest::newRow("click A, A fills, 撤单: nothing sent") << "list:ABC click:A fill:A cancel"
                                                          << "-"
                                                          << "";
    QTest::newRow("click A, A is cancelled, 撤单: nothing sent") << "list:ABC click:A cancelled:A cancel"
                                                                 << "-"
                                                                 << "";
    // No callback reports the end of A here. Its absence from the query answer is enough to take
    // away the row and the pick.
    QTest::newRow("click A, a query no longer lists A, 撤单: nothing sent") << "list:ABC click:A answer:BC cancel"
                                                                            << "-"
                                                                            << "";
    // Nothing follows the colon, so the answer is an empty list, which must clear the grid and not
    // be taken for no answer at all.
    QTest::newRow("click A, a query lists no order, 撤单: nothing sent") << "list:ABC click:A answer: cancel"
                                                                         << "-"
                                                                         << "";
    // Once A is gone, B stands in row 0, where A was clicked. A pick kept by row number would now
    // cancel B.
    QTest::newRow("click A, A fills, B partly fills in A's row, 撤单: nothing sent")
        << "list:ABC click:A fill:A part:B cancel"
        << "-"
        << "";
    // D was inserted at 10:00:04, later than all the others, so it enters at row 0, exactly where
    // A was.
    QTest::newRow("click A, A is cancelled, a new D takes A's row, 撤单: nothing sent")
        << "list:ABC click:A cancelled:A new:D cancel"
        << "-"
        << "";
    // No row follows C, so a view that moves its selection to a neighbour would go up to B. The
    // pick must end up empty here too.
    QTest::newRow("click C in the last row, C fills, 撤单: nothing sent") << "list:ABC click:C fill:C cancel"
                                                                          << "-"
                                                                          << "";
    QTest::newRow("orders of a query, nothing clicked, 撤单: nothing sent") << "answer:ABC cancel"
                                                                            << "-"
                                                                            << "";
    QTest::newRow("a query after callbacks, nothing clicked, 撤单: nothing sent") << "list:ABC answer:ABC cancel"
                                                                                  << "-"
                                                                                  << "";
    QTest::newRow("click A, a query still lists A, 撤单: A") << "list:ABC click:A answer:ABC cancel"
                                                             << "A"
                                                             << "A";
    QTest::newRow("click A, B partly fills, 撤单: A") << "list:ABC click:A part:B cancel"
                                                      << "A"
                                                      << "A";
    QTest::newRow("click A, then B, 撤单: B") << "list:ABC click:A click:B cancel"
                                              << "B"
                                              << "B";
    // B moves from row 1 to row 0 when A goes, and the cancel must still name B.
    QTest::newRow("click B, A fills and B moves up, 撤单: B") << "list:ABC click:B fill:A cancel"
                                                              << "B"
                                                              << "B";
    // D enters above A and pushes it from row 0 to row 1, so both the highlight and the remembered
    // number have to follow A.
    QTest::newRow("click A, a newer D pushes A down, 撤单: A") << "list:ABC click:A new:D cancel"
                                                               << "A"
                                                               << "A";
    // The word after the colon is the header text. The first click sorts descending, 1003, 1002,
    // 1001, which takes A from the top row to the bottom one.
    QTest::newRow("click A, sorting by order number moves A, 撤单: A") << "list:ABC click:A sort:报单编号 cancel"
                                                                       << "A"
                                                                       << "A";
    // The two characters stand for two presses: the first sends A's cancel, and the second finds
    // the pick gone and sends nothing.
    QTest::newRow("click A, 撤单, A's cancel comes back, 撤单 again: A once")
        << "list:ABC click:A cancel cancelled:A cancel"
        << "A-"
        << "";
    QTest::newRow("click A, A fills, click B, 撤单: B") << "list:ABC click:A fill:A click:B cancel"
                                                        << "B"
                                                        << "B";
}

void PendingOrderGridTest::cancelSequences()
{
    QFETCH(QString, steps);
    QFETCH(QString, presses);
    QFETCH(QString, pickAfter);

    struct Listed {
        QString id, contract, exchange, time;
    };
    // The contracts belong to different exchanges where possible, so a cancel that carries another
    // order's exchange or contract would be noticed. The times give the order D, A, B, C.
    const QMap<QChar, Listed> orders = {{'A', {"1001", "IF2509", "CFFEX", "10:00:03"}},
                                        {'B', {"1002", "jm2601", "DCE", "10:00:02"}},
                                        {'C', {"1003", "zn2510", "SHFE", "10:00:01"}},
                                        {'D', {"1004", "rb2510", "SHFE", "10:00:04"}}};

    // Wired as the window wires them: callbacks through the dispatch, the query
    // answer through the order history, the cancel queued to the worker's thread.
    TradeThread tradeThread;
    RecordingTradeWorker worker;
    // The worker is moved to its thread before any cancel is sent. With the default connection
    // type, Qt then queues each cancelOrder signal to that thread instead of calling the slot
    // directly.
    worker.moveToThread(&tradeThread.thread);
    tradeThread.thread.start();
    orderGrid history;
    pendingOrderGrid working;
    connectOrderViews(history, working);
    connect(&working, &pendingOrderGrid::cancelOrder, &worker, &RecordingTradeWorker::cancelOrder);
    CallbackDispatcher::Targets targets;
    hookOrderViews(targets, history, working);
    CallbackDispatcher dispatcher(targets);
    // The clicks below need laid-out cells and headers, so the grid is given a size and must be on
    // screen before the first step.
    working.resize(1200, 400);
    working.show();
    QVERIFY(QTest::qWaitForWindowExposed(&working));
    QTableWidget* table = working.table();

    // Sends one order message through the dispatcher, so both the history and the working grid are
    // updated on the same path. Each step differs only in the status and the traded volume.
    auto callback = [&](QChar letter, const char* status, const char* traded) {
        const Listed& listed = orders.value(letter);
        Order order;
        order.orderSysId = listed.id;
        order.contract = listed.contract;
        order.exchange = listed.exchange;
        order.insertTime = listed.time;
        order.status = QLatin1String(status);
        order.traded = QLatin1String(traded);
        dispatcher.processDatagram(order.bytes());
    };

    int press = 0;
    for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString verb = step.section(QLatin1Char(':'), 0, 0);
        const QString what = step.section(QLatin1Char(':'), 1);
        // Steps such as "cancel" and "answer:" name no order, so the first letter is read only
        // when there is one.
        const QChar letter = what.isEmpty() ? QChar() : what.at(0);
        if (verb == "list" || verb == "new") {
            for (QChar each : what)
                callback(each, "3", "0");
        } else if (verb == "answer") {
            history.onOrderQueryStarted(history.orderBook().sequence()->current());
            std::vector<mt5RtnOrder> answer;
            // Only the orders named in the step enter the answer, all of them working with nothing
            // traded. Any other order the grid shows is thereby missing from it.
            for (QChar each : what) {
                const Listed& listed = orders.value(each);
                answer.push_back(
                    rtnOrder(listed.id.toLatin1(), '3', listed.time.toLatin1(), 2, 0, listed.contract.toLatin1()));
            }
            history.updateOrdersFromQuery(answer);
        } else if (verb == "click") {
            // The row is looked up at the moment of the click, since earlier steps may have moved
            // or removed it. A missing order fails here with the step's text instead of clicking
            // nowhere.
            const int row = working.findRowByOrderSysId(orders.value(letter).id);
            QVERIFY2(row >= 0, qPrintable(step));
            click(working, row);
        } else if (verb == "fill") {
            callback(letter, "0", "2");
        } else if (verb == "cancelled") {
            callback(letter, "5", "0");
        } else if (verb == "part") {
            callback(letter, "1", "1");
        } else if (verb == "sort") {
            QHeaderView* header = table->horizontalHeader();
            // The click lands ten pixels inside the section, clear of its left edge, where a press
            // could resize the column instead of sorting it.
            QTest::mouseClick(
                header->viewport(), Qt::LeftButton, {},
                QPoint(header->sectionViewportPosition(GridCells::columnOf(table, what)) + 10, header->height() / 2));
        } else if (verb == "cancel") {
            // Without this check a data row with too few outcomes would read past the end of the
            // string.
            QVERIFY2(press < presses.size(), "more 撤单 presses than expected outcomes");
            const QChar expected = presses.at(press++);
            // The worker's list grows over the whole sequence, so each press is judged by what it
            // adds. For "A-" the count goes from 0 to 1 and then stays at 1.
            const int before = worker.calls().size();
            if (expected == QLatin1Char('-')) {
                // Both messages must be announced before the click. They are also required, so a
                // press that silently does nothing would fail.
                QTest::ignoreMessage(QtDebugMsg, "选中的订单ID为空");
                QTest::ignoreMessage(QtDebugMsg, "没有选中的有效订单");
            }
            working.cancelButton()->click();
            // The cancel travels through a queued connection. Without this wait, a press that
            // should send nothing could pass while a cancel was still on its way.
            worker.drain();
            const QStringList calls = worker.calls();
            if (expected == QLatin1Char('-')) {
                QCOMPARE(calls.size(), before);
            } else {
                const Listed& listed = orders.value(expected);
                QCOMPARE(calls.size(), before + 1);
                QCOMPARE(calls.last(), listed.exchange + "/" + listed.contract + "/" + listed.id);
            }
        } else {
            // A misspelt step ends the test here instead of being skipped and letting the row
            // pass.
            QFAIL(qPrintable("unknown step " + step));
        }
    }
    // Catches the opposite case, a data row that lists more outcomes than it has presses.
    QCOMPARE(press, presses.size());

    // The pick is what the grid remembers and what it shows, or nothing at all.
    const QString pickId = pickAfter.isEmpty() ? QString() : orders.value(pickAfter.at(0)).id;
    QCOMPARE(working.selectedOrderSysId(), pickId);
    const QModelIndexList shown = table->selectionModel()->selectedRows();
    if (pickId.isEmpty()) {
        QCOMPARE(shown.size(), 0);
        // The current cell must be gone as well as the selection, since it can remain on a
        // neighbouring row after a removal.
        QVERIFY(!table->currentIndex().isValid());
    } else {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(cellText(table, shown.first().row(), pendingOrderGrid::OrderSysId), pickId);
    }
}

// A single listed order is still not cancelled by default: without a click there is no pick, so
// neither a cancel nor a threshold box follows.
void PendingOrderGridTest::cancelWithNothingRemembered()
{
    pendingOrderGrid grid;
    grid.updateOrder(callbackOrder("1001", "3", "10:00:01"));
    QSignalSpy cancels(&grid, &pendingOrderGrid::cancelOrder);
    QTest::ignoreMessage(QtDebugMsg, "选中的订单ID为空");
    QTest::ignoreMessage(QtDebugMsg, "没有选中的有效订单");
    grid.cancelButton()->click();
    QCOMPARE(cancels.size(), 0);
    QVERIFY(m_boxes.isEmpty());
}

void PendingOrderGridTest::cancelSelected_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("cancelsSoFar");
    QTest::addColumn<bool>("boxShown");
    // The box appears when the cancels so far have reached the limit. With both at 0 that holds
    // from the start, while 2 against 3 stays below it and 3 against 3 meets it.
    QTest::newRow("no cancelOrderAlert: the box comes before every cancel") << 0 << 0 << true;
    QTest::newRow("below the threshold: no box") << 3 << 2 << false;
    QTest::newRow("at the threshold: box") << 3 << 3 << true;
}

void PendingOrderGridTest::cancelSelected()
{
    QFETCH(int, limit);
    QFETCH(int, cancelsSoFar);
    QFETCH(bool, boxShown);
    InstrumentConfig* config = InstrumentConfig::instance();
    config->setCancelCountLimit(limit);
    // Each pass reports a different order, 900, 901 and so on, as cancelled, which brings the
    // configuration's count to cancelsSoFar.
    for (int i = 0; i < cancelsSoFar; ++i)
        config->countOrderCallback(QString::number(900 + i), "5");

    pendingOrderGrid grid;
    grid.resize(1200, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.updateOrder(callbackOrder("1001", "3", "10:00:01"));
    grid.updateOrder(callbackOrder("1002", "3", "10:00:02", "jm2601"));
    click(grid, grid.findRowByOrderSysId("1002"));

    QSignalSpy cancels(&grid, &pendingOrderGrid::cancelOrder);
    // Stays at -1 if no cancel is ever sent, so that case cannot be mistaken for a cancel sent
    // without a box.
    int boxesAtCancel = -1;
    // The slot runs while the signal is being emitted, so it notes how many boxes had been shown
    // at that very moment.
    connect(&grid, &pendingOrderGrid::cancelOrder, this, [&] { boxesAtCancel = m_boxes.size(); });
    grid.cancelButton()->click();
    QCOMPARE(cancelArguments(cancels), QStringList{"DCE/jm2601/1002"});
    QCOMPARE(boxesAtCancel, boxShown ? 1 : 0); // shown before the cancel leaves
    if (boxShown) {
        QCOMPARE(m_boxes.first().title, QStringLiteral("撤单笔数超过阈值"));
        QCOMPARE(m_boxes.first().text, QStringLiteral("撤单笔数已超过阈值%1").arg(limit));
    }
    QCOMPARE(grid.table()->rowCount(), 2); // a cancel request alone changes no row
}

void PendingOrderGridTest::cancelAllBottomRowFirst()
{
    pendingOrderGrid grid;
    grid.updateOrder(callbackOrder("1", "3", "10:00:03"));
    grid.updateOrder(callbackOrder("2", "3", "10:00:02", "jm2601"));
    grid.updateOrder(callbackOrder("3", "3", "10:00:01", "zn2510"));
    QSignalSpy cancels(&grid, &pendingOrderGrid::cancelOrder);
    // Both signals write to this one list, which shows that cancelAllOrders comes after the last
    // single cancel; two separate spies could not tell.
    QStringList sequence;
    connect(&grid, &pendingOrderGrid::cancelOrder, this,
            [&](const QString&, const QString&, const QString& id) { sequence.append("cancel:" + id); });
    connect(&grid, &pendingOrderGrid::cancelAllOrders, this, [&] { sequence.append("all"); });
    grid.cancelAllButton()->click();
    // The rows stand as 1, 2, 3 from newest to oldest, so working from the bottom row up gives 3,
    // 2, 1.
    QCOMPARE(cancelArguments(cancels), (QStringList{"SHFE/zn2510/3", "DCE/jm2601/2", "CFFEX/IF2509/1"}));
    QCOMPARE(sequence, (QStringList{"cancel:3", "cancel:2", "cancel:1", "all"}));
    QCOMPARE(m_boxes.size(), 3); // threshold 0: once per order
}

// With no rows there is nothing to ask about: no box appears even at threshold 0, and the closing
// cancelAllOrders signal is not sent either.
void PendingOrderGridTest::cancelAllOverEmptyGrid()
{
    pendingOrderGrid grid;
    QSignalSpy cancels(&grid, &pendingOrderGrid::cancelOrder);
    QSignalSpy all(&grid, &pendingOrderGrid::cancelAllOrders);
    QTest::ignoreMessage(QtDebugMsg, "没有未成交单需要撤销");
    grid.cancelAllButton()->click();
    QCOMPARE(cancels.size(), 0);
    QCOMPARE(all.size(), 0);
    QVERIFY(m_boxes.isEmpty());
}

void PendingOrderGridTest::cancelAllWhileCallbacksArrive()
{
    // The modal box runs the event loop: callbacks may remove rows while it
    // is open. Every listed order is still asked for exactly once.
    pendingOrderGrid grid;
    grid.updateOrder(callbackOrder("1", "3", "10:00:03"));
    grid.updateOrder(callbackOrder("2", "3", "10:00:02"));
    grid.updateOrder(callbackOrder("3", "3", "10:00:01"));
    m_onBox = [&] {
        // Runs during the first box only, when just that one is recorded. Orders 3 and 2 then
        // leave the grid while the cancel-all is still under way.
        if (m_boxes.size() == 1) {
            grid.updateOrder(callbackOrder("3", "5", "10:00:01"));
            grid.updateOrder(callbackOrder("2", "0", "10:00:02"));
        }
    };
    QSignalSpy cancels(&grid, &pendingOrderGrid::cancelOrder);
    grid.cancelAllButton()->click();
    // Orders 3 and 2 are still asked for although their rows are gone, and 1 is neither skipped
    // nor repeated. Reading row numbers again after the box would go wrong here.
    QCOMPARE(cancelArguments(cancels), (QStringList{"CFFEX/IF2509/3", "CFFEX/IF2509/2", "CFFEX/IF2509/1"}));
    QCOMPARE(columnTexts(grid.table(), pendingOrderGrid::OrderSysId), QStringList{"1"});
}

void PendingOrderGridTest::unknownContract()
{
    pendingOrderGrid grid;
    grid.resize(1200, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.updateOrder(callbackOrder("77", "3", "10:00:01", "XX999"));
    // With no catalogue entry, the code stands in for the name and the price is shown with two
    // decimals, 3521.40 where a known contract shows 3521.4.
    QCOMPARE(cellText(grid.table(), 0, pendingOrderGrid::Name), QString("XX999"));
    QCOMPARE(cellText(grid.table(), 0, pendingOrderGrid::Price), QString("3521.40"));
    click(grid, 0);
    QSignalSpy cancels(&grid, &pendingOrderGrid::cancelOrder);
    grid.cancelButton()->click();
    // The exchange is unknown too and stays empty, hence the leading slash, yet the cancel is
    // still sent.
    QCOMPARE(cancelArguments(cancels), QStringList{"/XX999/77"});
}

void PendingOrderGridTest::cancelRoutes_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("cancelsSoFar");
    QTest::addColumn<bool>("boxShown");
    // Three routes with three thresholds each give nine rows, so every way of cancelling has to
    // pass through the same threshold check.
    for (const char* route : {"button", "double-click", "menu"}) {
        QTest::addRow("%s, no cancelOrderAlert: box", route) << route << 0 << 0 << true;
        QTest::addRow("%s, below the threshold: no box", route) << route << 3 << 2 << false;
        QTest::addRow("%s, at the threshold: box", route) << route << 3 << 3 << true;
    }
}

void PendingOrderGridTest::cancelRoutes()
{
    QFETCH(QString, route);
    QFETCH(int, limit);
    QFETCH(int, cancelsSoFar);
    QFETCH(bool, boxShown);
    InstrumentConfig* config = InstrumentConfig::instance();
    config->setCancelCountLimit(limit);
    for (int i = 0; i < cancelsSoFar; ++i)
        config->countOrderCallback(QString::number(900 + i), "5");

    TradeThread tradeThread;
    RecordingTradeWorker worker;
    worker.moveToThread(&tradeThread.thread);
    tradeThread.thread.start();
    pendingOrderGrid grid;
    connect(&grid, &pendingOrderGrid::cancelOrder, &worker, &RecordingTradeWorker::cancelOrder);
    grid.resize(1200, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.updateOrder(callbackOrder("1001", "3", "10:00:01"));
    grid.updateOrder(callbackOrder("1002", "3", "10:00:02", "jm2601"));
    QTableWidget* table = grid.table();
    // Order 1002 is the newer of the two and belongs to another exchange than 1001, so a mix-up
    // between them would show in all three parts of the cancel.
    const int target = grid.findRowByOrderSysId("1002");
    const QPoint onTarget = table->visualItemRect(table->item(target, pendingOrderGrid::Contract)).center();

    if (route == "button") {
        click(grid, target);
        grid.cancelButton()->click();
    } else {
        // Another order is remembered: the hand's row is the one cancelled.
        click(grid, grid.findRowByOrderSysId("1001"));
        if (route == "double-click") {
            // As the system delivers one: a click, then the double-click event.
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, onTarget);
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, onTarget);
        } else {
            // The caller owns the menu that gridMenu returns. It is never opened, so the entry can
            // be triggered without a popup waiting for input.
            std::unique_ptr<QMenu> menu(grid.gridMenu(table, onTarget));
            QAction* cancel = menuEntry(menu.get(), QStringLiteral("撤单"));
            QVERIFY(cancel && cancel->isEnabled());
            cancel->trigger();
        }
    }
    worker.drain();
    QCOMPARE(worker.calls(), QStringList{"DCE/jm2601/1002"});
    // The double-click route sends a plain click first. That click must only pick the order, so
    // there is still one cancel and at most one box.
    QCOMPARE(m_boxes.size(), boxShown ? 1 : 0);
    if (boxShown) {
        QCOMPARE(m_boxes.first().title, QStringLiteral("撤单笔数超过阈值"));
        QCOMPARE(m_boxes.first().text, QStringLiteral("撤单笔数已超过阈值%1").arg(limit));
    }
    // On the double-click and menu routes 1001 was remembered before, so this shows that the pick
    // has moved to the row that was acted on.
    QCOMPARE(grid.selectedOrderSysId(), QStringLiteral("1002"));
    QCOMPARE(table->rowCount(), 2); // a cancel request alone changes no row
}

void PendingOrderGridTest::cancelAllRoutes_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("全撤 button") << "button";
    QTest::newRow("全撤 in the right-click menu") << "menu";
}

void PendingOrderGridTest::cancelAllRoutes()
{
    QFETCH(QString, route);
    InstrumentConfig::instance()->setCancelCountLimit(2);
    // One cancel is already counted against a limit of 2, so the first order of the run goes out
    // without a box and the threshold is met only afterwards.
    InstrumentConfig::instance()->countOrderCallback("900", "5");
    TradeThread tradeThread;
    RecordingTradeWorker worker;
    worker.moveToThread(&tradeThread.thread);
    tradeThread.thread.start();
    pendingOrderGrid grid;
    connect(&grid, &pendingOrderGrid::cancelOrder, &worker, &RecordingTradeWorker::cancelOrder);
    QSignalSpy all(&grid, &pendingOrderGrid::cancelAllOrders);
    grid.updateOrder(callbackOrder("1", "3", "10:00:03"));
    grid.updateOrder(callbackOrder("2", "3", "10:00:02", "jm2601"));
    grid.updateOrder(callbackOrder("3", "3", "10:00:01", "zn2510"));
    // The threshold is crossed while the orders go: counted cancels arrive in between.
    connect(&grid, &pendingOrderGrid::cancelOrder, this, [](const QString&, const QString&, const QString& id) {
        // This runs inside the emission, before the next order is looked at, and raises the count
        // at once. The threshold must therefore be read anew for each order and not once at the
        // start.
        InstrumentConfig::instance()->countOrderCallback(id, "5");
    });
    if (route == "button") {
        grid.cancelAllButton()->click();
    } else {
        // The grid is not shown here, and the exact position does not matter: 全撤 concerns all the
        // rows, not the one under the hand.
        std::unique_ptr<QMenu> menu(grid.gridMenu(grid.table(), QPoint(5, 5)));
        QAction* cancelAll = menuEntry(menu.get(), QStringLiteral("全撤"));
        QVERIFY(cancelAll && cancelAll->isEnabled());
        cancelAll->trigger();
    }
    worker.drain();
    // Both routes must give the same sequence, from the bottom row to the top, as it arrives at
    // the worker.
    QCOMPARE(worker.calls(), (QStringList{"SHFE/zn2510/3", "DCE/jm2601/2", "CFFEX/IF2509/1"}));
    QCOMPARE(all.size(), 1);
    QCOMPARE(m_boxes.size(), 2); // counts 1, 2, 3 against 2: the second and third
}

void PendingOrderGridTest::menuEntriesFollowTheRow()
{
    pendingOrderGrid grid;
    grid.resize(1200, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTableWidget* table = grid.table();
    // The point lies five pixels above the bottom edge of the viewport. In a grid 400 high with at
    // most one row, no row reaches that far.
    const QPoint belowRows(20, table->viewport()->height() - 5);
    {
        std::unique_ptr<QMenu> menu(grid.gridMenu(table, belowRows));
        // With no orders listed, both cancel entries are still in the menu but disabled.
        QVERIFY(!menuEntry(menu.get(), QStringLiteral("撤单"))->isEnabled());
        QVERIFY(!menuEntry(menu.get(), QStringLiteral("全撤"))->isEnabled());
    }
    grid.updateOrder(callbackOrder("1001", "3", "10:00:01"));
    // An order is picked on purpose, so that the disabled 撤单 below can only come from the empty
    // place under the hand.
    click(grid, 0);
    QSignalSpy cancels(&grid, &pendingOrderGrid::cancelOrder);
    {
        // Beside the rows nothing is under the hand: no single cancel, even with one remembered.
        std::unique_ptr<QMenu> menu(grid.gridMenu(table, belowRows));
        QVERIFY(!menuEntry(menu.get(), QStringLiteral("撤单"))->isEnabled());
        QVERIFY(menuEntry(menu.get(), QStringLiteral("全撤"))->isEnabled());
        // For these two entries only their presence is checked, not whether they are enabled.
        QVERIFY(menuEntry(menu.get(), QStringLiteral("复制选中行")));
        QVERIFY(menuEntry(menu.get(), QStringLiteral("导出CSV...")));
    }
    // Building the menu must not cancel anything by itself, even with an order picked.
    QCOMPARE(cancels.size(), 0);
}

QTEST_MAIN(PendingOrderGridTest)
#include "tst_pendingOrderGrid.moc"
