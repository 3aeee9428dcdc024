// A hand-over of order callbacks sorts each order grid once, at its end: the
// rows, their order (ties included), the sort indicator, the pick and the
// selection must be what dispatching the same callbacks one by one, sorting
// after each, leaves; and a row is still found by its order number afterwards.

#include "OrdersTestSupport.h"
#include "TestCatalogue.h"
#include "app/callbacks/CallbackDatagram.h"
#include "app/callbacks/CallbackDispatcher.h"
#include "app/callbacks/CallbackPump.h"
#include "base/Clock.h"
#include "catalogue/InstrumentConfig.h"
#include "orders/OrderCallbackHooks.h"
#include "orders/orderGrid.h"
#include "orders/pendingOrderGrid.h"
#include "widgets/SoundSeam.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QtTest>

#include <memory>
#include <vector>

using namespace OrdersTest;

namespace {

// Generated order callbacks go as datagrams through a dispatcher into a history grid and a working
// grid, and two such sets of views are compared cell by cell. One set takes its records singly
// through processDatagram; the other takes them through dispatchAll, or through enqueue and
// repeated dispatchSlice calls. Both must be given the same records in the same order, or a
// difference would say nothing about the batching. One test puts a CallbackPump and a real event
// loop in front of the dispatcher to see how other events fit in between slices, and the last
// checks the lookup by order number after rows move or go.
const QString kQueryTime = QStringLiteral("20240102090000");

// The two order grids and the dispatch, as the window connects them; with
// runs, the dispatch marks each hand-over for the grids.
struct OrderViews {
    // The dispatcher is declared last, so it is destroyed first, before the grids its targets were
    // hooked to.
    orderGrid history;
    pendingOrderGrid working;
    CallbackDispatcher dispatcher;

    explicit OrderViews(bool runs)
    {
        // The run marks are cleared after hookOrderViews and before the targets are handed over,
        // so the two kinds of views differ in these two targets and in nothing else.
        CallbackDispatcher::Targets t;
        hookOrderViews(t, history, working);
        if (!runs) {
            t.beginOrderRun = nullptr;
            t.endOrderRun = nullptr;
        }
        dispatcher.setTargets(std::move(t));
    }
};

// A day of callbacks with many ties: few insert times, prices and directions;
// orders come, fill in parts, are filled or cancelled, and new ones follow.
std::vector<QByteArray> callbackDay(int count, unsigned seed, unsigned orders)
{
    // The same count, seed and order range give the same datagrams on every run, so a failing row
    // can be repeated. A small order range makes numbers recur: 300 records over 120 numbers must
    // hit many orders more than once.
    std::vector<QByteArray> out;
    unsigned state = seed;
    // A small linear congruential generator: unsigned arithmetic wraps without harm, and the upper
    // bits are used because the low ones of such a generator repeat quickly. The result lies in 0
    // to range - 1. Each call moves the state on, so adding, dropping or reordering a draw changes
    // all records after it.
    const auto next = [&state](unsigned range) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % range;
    };
    // Status 3 stands in the list three times, so it is drawn about three times in seven and
    // enough orders stay listed for the row count checks further down.
    QStringList statuses = {QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("0"),
                            QStringLiteral("5"), QStringLiteral("a"), QStringLiteral("3")};
    for (int i = 0; i < count; ++i) {
        Order order;
        // Numbers run from 100 to 99 + orders: 100 to 123 for the start of 24 orders, 100 to 219
        // for the day of 120. The day therefore also updates orders that the start has already put
        // into the grids.
        order.orderSysId = QString::number(100 + next(orders));
        order.status = statuses.at(static_cast<int>(next(static_cast<unsigned>(statuses.size()))));
        order.direction = QString::number(next(2));
        order.offset = next(3) == 0 ? QStringLiteral("1") : QStringLiteral("0");
        order.price = QString::number(3520 + next(3));
        order.volume = QStringLiteral("4");
        // Only status 1 takes this extra draw, giving 1 to 3 traded out of a volume of 4, so a
        // partial fill is never a complete one. All other statuses report 0 traded, even for an
        // order that had a partial fill before.
        order.traded = order.status == QLatin1String("1") ? QString::number(1 + next(3)) : QStringLiteral("0");
        order.insertTime = QStringLiteral("10:00:0%1").arg(next(3));
        order.updateTime = order.insertTime;
        out.push_back(order.bytes());
    }
    return out;
}

// Decodes ahead of the dispatch, because dispatchAll and enqueue take decoded records, while
// processDatagram takes the raw bytes. The order of the records is kept.
std::vector<CallbackDatagram> decoded(const std::vector<QByteArray>& datagrams)
{
    std::vector<CallbackDatagram> out;
    for (const QByteArray& d : datagrams)
        out.push_back(decodeCallbackDatagram(d, true));
    return out;
}

// One text for each row from top to bottom, so comparing two lists checks the order of the rows,
// ties included, as well as their cells.
QStringList rows(const QTableView* table)
{
    QStringList out;
    for (int row = 0; row < GridCells::rowCount(table); ++row)
        out.append(rowText(table, row));
    return out;
}

// Puts everything but the cells into one string, so a failed comparison prints both states in
// full. Selection and current cell are given as row numbers, which name the same orders only if
// the rows are equal too; the tests compare rows() first.
QString viewState(const QTableView* table)
{
    const QHeaderView* header = table->horizontalHeader();
    QStringList selected;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        selected.append(QString::number(index.row()));
    // The numbers are sorted as text, so 10 comes before 2. That does no harm here: the sort only
    // removes the order in which the selection model lists its rows, and both sides are treated
    // alike.
    std::sort(selected.begin(), selected.end());
    return QStringLiteral("sorted %1/%2 sorting %3 selected %4 current %5")
        .arg(header->sortIndicatorSection())
        .arg(int(header->sortIndicatorOrder()))
        .arg(table->isSortingEnabled())
        .arg(selected.join(QLatin1Char(',')))
        .arg(table->currentIndex().row());
}

} // namespace

// Qt Test runs init and cleanup around every test and every data row, so each one starts with a
// newly loaded catalogue. The grids are locals of the tests and carry nothing over.
class CallbackRunsTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        InstrumentConfig::instance()->resetForTesting();
        // A failure here makes Qt Test skip the test function, so no grid is filled without its
        // catalogue.
        QVERIFY2(TestCatalogue::load(m_dir.path(), contracts()), "the test catalogue must load");
        InstrumentConfig::instance()->setLastOrderQueryTime(kQueryTime);
        // A handler that does nothing takes whatever sounds the callbacks ask for while a test
        // runs.
        SoundSeam::setHandler([](const QString&) {});
    }
    void cleanup()
    {
        SoundSeam::setHandler({});
        InstrumentConfig::instance()->resetForTesting();
    }

    void handOverSortsAsRecordByRecord_data()
    {
        // The order columns hold Qt::SortOrder as a number, 0 for ascending and 1 for descending.
        // A pickRow of -1 means that no row is clicked.
        QTest::addColumn<int>("historyColumn");
        QTest::addColumn<int>("historyOrder");
        QTest::addColumn<int>("workingColumn");
        QTest::addColumn<int>("workingOrder");
        QTest::addColumn<int>("handOver");
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<int>("pickRow");

        // -1: as the grids sort by themselves (insert time, newest first).
        QTest::newRow("built-in order, the whole day in one hand-over") << -1 << 0 << -1 << 0 << 300 << 1u << -1;
        // 300 records in sevens make 42 full hand-overs and a last one of 6, so the end of the day
        // does not fall on a full hand-over.
        QTest::newRow("built-in order, hand-overs of 7, a pick") << -1 << 0 << -1 << 0 << 7 << 2u << 0;
        QTest::newRow("history by direction (ties everywhere), working by price")
            << int(orderGrid::Direction) << 0 << int(pendingOrderGrid::Price) << 0 << 50 << 3u << 1;
        QTest::newRow("history by status descending, working by direction descending")
            << int(orderGrid::Status) << 1 << int(pendingOrderGrid::Direction) << 1 << 200 << 4u << 2;
        // 300 is 23 times 13 plus 1, so the last hand-over holds a single record.
        QTest::newRow("history by price ascending, working by insert time ascending")
            << int(orderGrid::Price) << 0 << int(pendingOrderGrid::InsertTime) << 0 << 13 << 5u << 0;
        QTest::newRow("history by order number, working by order number")
            << int(orderGrid::OrderSysId) << 1 << int(pendingOrderGrid::OrderSysId) << 0 << 200 << 6u << 3;
    }

    void handOverSortsAsRecordByRecord()
    {
        QFETCH(int, historyColumn);
        QFETCH(int, historyOrder);
        QFETCH(int, workingColumn);
        QFETCH(int, workingOrder);
        QFETCH(int, handOver);
        QFETCH(unsigned, seed);
        QFETCH(int, pickRow);

        // The start has its own seed, so it is not just the first part of the day that follows.
        const std::vector<QByteArray> start = callbackDay(40, seed + 100, 24);
        const std::vector<QByteArray> day = callbackDay(300, seed, 120);
        OrderViews one(false);
        OrderViews batched(true);
        for (OrderViews* views : {&one, &batched}) {
            // The same start for both, record by record.
            for (const QByteArray& d : start)
                views->dispatcher.processDatagram(d);
            // Sorting comes before the pick, since pickRow counts rows as they stand after the
            // sort. The values are the same for both views, so the click lands on the same order
            // in each.
            if (historyColumn >= 0)
                views->history.restoreSort(views->history.table(), historyColumn, Qt::SortOrder(historyOrder), true);
            if (workingColumn >= 0)
                views->working.restoreSort(views->working.table(), workingColumn, Qt::SortOrder(workingOrder), true);
            // Emitting the table's own signal stands in for a mouse click, without showing a
            // window. The row must exist, hence the check against the row count.
            if (pickRow >= 0 && pickRow < views->working.table()->rowCount())
                emit views->working.table()->cellClicked(pickRow, pendingOrderGrid::Contract);
        }
        // Both views must be equal before the day starts; otherwise a later difference could come
        // from the start and not from the hand-overs.
        QCOMPARE(rows(batched.working.table()), rows(one.working.table()));

        for (const QByteArray& d : day)
            one.dispatcher.processDatagram(d);
        const std::vector<CallbackDatagram> all = decoded(day);
        for (std::size_t first = 0; first < all.size(); first += static_cast<std::size_t>(handOver)) {
            // The last hand-over is cut at the end of the day: with 7 records each, the one that
            // starts at 294 ends at 300 and not at 301.
            const auto last = std::min(all.size(), first + static_cast<std::size_t>(handOver));
            batched.dispatcher.dispatchAll(std::vector<CallbackDatagram>(all.begin() + static_cast<long>(first),
                                                                         all.begin() + static_cast<long>(last)));
        }

        // Equal but empty grids would pass the comparisons below, so the day must have left some
        // rows.
        QVERIFY(one.history.table()->rowCount() > 10);
        QCOMPARE(rows(batched.history.table()), rows(one.history.table()));
        QCOMPARE(viewState(batched.history.table()), viewState(one.history.table()));
        QCOMPARE(rows(batched.working.table()), rows(one.working.table()));
        QCOMPARE(viewState(batched.working.table()), viewState(one.working.table()));
        // The selected row number alone is not enough: the grid also keeps the number of the
        // picked order, and the two must survive the hand-overs together.
        QCOMPARE(batched.working.selectedOrderSysId(), one.working.selectedOrderSysId());

        // Every listed order is found at its row, and a gone one nowhere.
        for (const pendingOrderGrid* grid : {&batched.working, &one.working}) {
            for (int row = 0; row < grid->table()->rowCount(); ++row)
                QCOMPARE(grid->findRowByOrderSysId(cellText(grid->table(), row, pendingOrderGrid::OrderSysId)), row);
            // 99999 lies far above the highest generated number, 219, so no grid can hold it.
            QCOMPARE(grid->findRowByOrderSysId(QStringLiteral("99999")), -1);
        }
    }

    void firstHandOverIntoNewGridsSortsOnce()
    {
        // A new working grid is not sorted yet when the first hand-over begins:
        // its first record sorts it, and the rest of the hand-over sorts once.
        const std::vector<QByteArray> day = callbackDay(300, 7u, 120);
        OrderViews one(false);
        OrderViews batched(true);
        for (const QByteArray& d : day)
            one.dispatcher.processDatagram(d);
        // What the first record alone costs a new grid in sorts.
        int firstRecordSorts = 0;
        {
            // A separate pair of grids, thrown away after the block, measures the cost of the
            // first record. Fixing that number in the test would tie it to how a new grid sets up
            // its sorting.
            OrderViews single(false);
            connect(single.working.table()->model(), &QAbstractItemModel::layoutChanged, this,
                    [&firstRecordSorts] { ++firstRecordSorts; });
            single.dispatcher.processDatagram(day.front());
        }
        int historySorts = 0;
        int workingSorts = 0;
        // The table's model emits layoutChanged when it sorts, so counting the signal counts
        // sorts. The counters are connected after the grids are built and so leave out what their
        // construction does.
        connect(batched.history.table()->model(), &QAbstractItemModel::layoutChanged, this,
                [&historySorts] { ++historySorts; });
        connect(batched.working.table()->model(), &QAbstractItemModel::layoutChanged, this,
                [&workingSorts] { ++workingSorts; });
        batched.dispatcher.dispatchAll(decoded(day));

        QVERIFY(one.working.table()->rowCount() > 10);
        QVERIFY2(historySorts <= 1, qPrintable(QString::number(historySorts)));
        // The bound is the measured cost of the first record plus one sort at the end. Sorting
        // after each of the 300 records would go far beyond it.
        QVERIFY2(workingSorts <= firstRecordSorts + 1,
                 qPrintable(QStringLiteral("%1 sorts, the first record %2").arg(workingSorts).arg(firstRecordSorts)));
        QCOMPARE(rows(batched.history.table()), rows(one.history.table()));
        QCOMPARE(viewState(batched.history.table()), viewState(one.history.table()));
        QCOMPARE(rows(batched.working.table()), rows(one.working.table()));
        QCOMPARE(viewState(batched.working.table()), viewState(one.working.table()));
    }

    void slicedDispatchAsRecordByRecord_data()
    {
        QTest::addColumn<int>("handOver");
        QTest::addColumn<int>("slice");

        // The rows cover a slice of one record, slices that do not divide the hand-over (50 is 7
        // times 7 plus 1), a slice with a remainder (90 is 64 plus 26), and a limit that is never
        // reached.
        QTest::newRow("one record a slice") << 300 << 1;
        QTest::newRow("slices of 7 across hand-overs of 50") << 50 << 7;
        QTest::newRow("slices of 64, a hand-over ends inside one") << 90 << 64;
        QTest::newRow("a slice larger than the hand-over") << 40 << 2000;
    }

    void slicedDispatchAsRecordByRecord()
    {
        QFETCH(int, handOver);
        QFETCH(int, slice);
        // A fixed clock: the requery marks must be the same, and slices end by count only.
        Clock::setNowFunction([] { return QDateTime(QDate(2024, 1, 2), QTime(10, 0, 5)); });
        const std::vector<QByteArray> start = callbackDay(40, 11u, 24);
        const std::vector<QByteArray> day = callbackDay(300, 12u, 120);
        OrderViews one(false);
        OrderViews sliced(true);
        QStringList oneMessages;
        QStringList slicedMessages;
        for (auto [views, messages] : {std::pair{&one, &oneMessages}, std::pair{&sliced, &slicedMessages}}) {
            CallbackDispatcher::Targets t = views->dispatcher.targets();
            // A structured binding cannot be captured directly before C++20, so the capture makes
            // a copy of the pointer under the same name. The targets are read, changed in one
            // place and set again, which keeps the grid hooks.
            t.showStatusMessage = [messages = messages](const QString& m, bool) { messages->append(m); };
            views->dispatcher.setTargets(std::move(t));
            for (const QByteArray& d : start)
                views->dispatcher.processDatagram(d);
        }
        sliced.dispatcher.setSliceLimits({slice, 0});

        for (const QByteArray& d : day)
            one.dispatcher.processDatagram(d);
        const std::vector<CallbackDatagram> all = decoded(day);
        int slices = 0;
        for (std::size_t first = 0; first < all.size(); first += static_cast<std::size_t>(handOver)) {
            const auto last = std::min(all.size(), first + static_cast<std::size_t>(handOver));
            // Each hand-over is queued and then worked off completely before the next one is
            // queued. dispatchSlice returns true while there is more to do, and the do loop makes
            // sure that it is called at least once.
            sliced.dispatcher.enqueue(std::vector<CallbackDatagram>(all.begin() + static_cast<long>(first),
                                                                    all.begin() + static_cast<long>(last)));
            do {
                ++slices;
            } while (sliced.dispatcher.dispatchSlice());
        }
        // The clock is put back before the first check, because a failed QCOMPARE leaves the
        // function at once and cleanup does not reset the clock.
        Clock::reset();

        QVERIFY(!sliced.dispatcher.hasQueued());
        // A lower bound that shows the day was really cut up: for slices of 7 it is 300 / 7 = 42,
        // for the limit of 2000 it is 300 / 40 = 7, as a slice cannot reach past its hand-over
        // here.
        QVERIFY(slices >= int(all.size()) / std::min(slice, handOver));
        QCOMPARE(slicedMessages, oneMessages);
        QCOMPARE(rows(sliced.history.table()), rows(one.history.table()));
        QCOMPARE(viewState(sliced.history.table()), viewState(one.history.table()));
        QCOMPARE(rows(sliced.working.table()), rows(one.working.table()));
        QCOMPARE(viewState(sliced.working.table()), viewState(one.working.table()));
        QCOMPARE(sliced.dispatcher.accountRequeryMarkMs(), one.dispatcher.accountRequeryMarkMs());
        // Two marks of 0 would also be equal, so the day must have set one.
        QVERIFY(one.dispatcher.accountRequeryMarkMs() != 0);
        // Each mark asks for its query once, sliced or not.
        for (OrderViews* views : {&one, &sliced}) {
            int scheduled = 0;
            CallbackDispatcher::Targets t = views->dispatcher.targets();
            t.tradeContext = this;
            t.queryAccount = [] {};
            views->dispatcher.setTargets(std::move(t));
            // The scheduler only counts and drops the function it is given, so no query runs. Two
            // requests after one mark must therefore schedule once.
            views->dispatcher.setScheduler([&scheduled](int, QObject*, std::function<void()>) { ++scheduled; });
            views->dispatcher.onRequestQueryAccountPositionDetail();
            views->dispatcher.onRequestQueryAccountPositionDetail();
            QCOMPARE(scheduled, 1);
        }
    }

    void eventPostedDuringStormIsHandledBeforeItEnds()
    {
        // A storm as the receiver hands it over: 2,000 at a time, each taken
        // once the one before it is dispatched; slices of 100 records.
        std::vector<CallbackDatagram> storm;
        // The first phase brings 2,000 orders with status 3, the second the same 2,000 with status
        // 5. That is why the working grid ends empty while the history keeps 2,000 rows, not
        // 4,000.
        for (int phase = 0; phase < 2; ++phase) {
            for (int i = 0; i < 2000; ++i) {
                Order order;
                order.orderSysId = QString::number(10000 + i);
                order.status = phase == 0 ? QStringLiteral("3") : QStringLiteral("5");
                order.insertTime = QStringLiteral("10:%1:%2")
                                       .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                       .arg(i % 60, 2, 10, QLatin1Char('0'));
                storm.push_back(decodeCallbackDatagram(order.bytes(), true));
            }
        }
        OrderViews views(true);
        views.dispatcher.setSliceLimits({100, 0});
        QStringList seen;
        int postedAt = -1;
        int handledAt = -1;
        CallbackDispatcher::Targets t = views.dispatcher.targets();
        const auto updateOrder = t.updateOrder;
        int depth = 0;
        int deepest = 0;
        // The target below is set before the pump exists, so it captures this pointer by reference
        // and sees the pump once it is assigned.
        CallbackPump* pumpSeen = nullptr;
        t.updateOrder = [&](const CallbackDispatcher::Record& r) {
            // Depth rises above 1 only if a record is dispatched while another is still in this
            // target, which is what the notice at record 150 tries to cause.
            deepest = std::max(deepest, ++depth);
            updateOrder(r);
            seen.append(r.value(QStringLiteral("OrderSysID")) + r.value(QStringLiteral("OrderStatus")));
            // The receiver's notice reaching the pump inside a slice (a nested
            // event loop of a target) must not dispatch inside the slice.
            if (seen.size() == 150 && pumpSeen)
                pumpSeen->onDatagramsReady();
            --depth;
            // As a click or a quote arriving in the middle of the storm.
            if (seen.size() == 250) {
                postedAt = seen.size();
                // Queued, so the lambda waits for the event loop even though it is posted from the
                // same thread; a direct call would record 250 and prove nothing.
                QMetaObject::invokeMethod(
                    this, [&] { handledAt = seen.size(); }, Qt::QueuedConnection);
            }
        };
        views.dispatcher.setTargets(std::move(t));
        std::size_t taken = 0;
        // Gives the next 2,000 records at most, and an empty batch once the storm has been taken.
        CallbackPump pump(&views.dispatcher, [&] {
            const std::size_t last = std::min(storm.size(), taken + 2000);
            std::vector<CallbackDatagram> batch(storm.begin() + static_cast<long>(taken),
                                                storm.begin() + static_cast<long>(last));
            taken = last;
            return batch;
        });
        pumpSeen = &pump;
        QEventLoop loop;
        int drained = 0;
        // The receiver says once that it has records; the pump asks it for
        // each further hand-over itself.
        connect(&pump, &CallbackPump::drained, &loop, [&] {
            ++drained;
            loop.quit();
        });
        // A storm that never ends would fail here instead of hanging.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        pump.onDatagramsReady();
        // The first slice runs inside onDatagramsReady, before the event loop starts: 100 records
        // are seen and the next slice is already posted.
        QVERIFY(pump.isPosted());
        QCOMPARE(seen.size(), 100);
        // A notice while a slice is posted starts no second chain of slices.
        pump.onDatagramsReady();
        QCOMPARE(seen.size(), 100);
        loop.exec();

        QCOMPARE(seen.size(), int(storm.size()));
        QCOMPARE(drained, 1);
        QVERIFY(!pump.isPosted());
        QCOMPARE(deepest, 1);
        QCOMPARE(postedAt, 250);
        // Handled at the end of the slice it was posted in, long before the storm ended.
        QCOMPARE(handledAt, 300);
        QStringList expected;
        for (const CallbackDatagram& d : storm)
            expected.append(d.record.value(QStringLiteral("OrderSysID")) +
                            d.record.value(QStringLiteral("OrderStatus")));
        QCOMPARE(seen, expected);
        QCOMPARE(views.working.table()->rowCount(), 0);
        QCOMPARE(views.history.table()->rowCount(), 2000);
    }

    void rowsAreFoundAfterSortsAndRemovals()
    {
        OrderViews views(true);
        QTableWidget* table = views.working.table();
        for (int i = 0; i < 30; ++i) {
            Order order;
            order.orderSysId = QString::number(500 + i);
            // Seven times and eleven prices for 30 orders give ties in both columns; order 505,
            // for example, gets 10:00:05 and 3500 + 35 % 11 = 3502.
            order.insertTime = QStringLiteral("10:00:%1").arg(i % 7, 2, 10, QLatin1Char('0'));
            order.price = QString::number(3500 + (i * 7) % 11);
            views.dispatcher.processDatagram(order.bytes());
        }
        // Reads the order number from each row and looks it up again, so a stale row in the lookup
        // shows at once. QVERIFY2 returns from the lambda only; the test is still marked as
        // failed, with the text given by the caller.
        const auto check = [&](const char* when) {
            for (int row = 0; row < table->rowCount(); ++row)
                QVERIFY2(views.working.findRowByOrderSysId(cellText(table, row, pendingOrderGrid::OrderSysId)) == row,
                         when);
        };
        check("after the inserts");
        views.working.restoreSort(table, 7, Qt::AscendingOrder, true);
        check("after a sort by price");
        std::vector<QByteArray> ends;
        // Every third order from 500 to 527 ends, ten in all, which leaves 20 rows with gaps
        // spread over the grid.
        for (int i = 0; i < 30; i += 3) {
            Order order;
            order.orderSysId = QString::number(500 + i);
            order.status = QStringLiteral("5");
            ends.push_back(order.bytes());
        }
        views.dispatcher.dispatchAll(decoded(ends));
        QCOMPARE(table->rowCount(), 20);
        check("after removals in one hand-over");
        for (int i = 0; i < 30; i += 3)
            QCOMPARE(views.working.findRowByOrderSysId(QString::number(500 + i)), -1);
        // The row is taken from the table directly and not by a callback, so all rows below move
        // up by one without the dispatcher being involved.
        table->removeRow(0);
        check("after a removal from the top");
    }

private:
    QTemporaryDir m_dir;
};

// The tests need widgets and an event loop, so the macro creates the application object before it
// runs them. The moc file is included because the class with Q_OBJECT is defined in this source
// file.
QTEST_MAIN(CallbackRunsTest)
#include "tst_callbackRuns.moc"
