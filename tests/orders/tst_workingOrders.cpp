// What the ticket reads of the working orders grid and the cancels it asks of
// it: the rows as working orders, the newest order of a contract, all of a
// contract, through the same cancel-count warning as 撤单 and 全撤.
#include "OrdersTestSupport.h"
#include "TestCatalogue.h"
#include "catalogue/InstrumentConfig.h"
#include "orders/pendingOrderGrid.h"
#include "widgets/MessageBoxSeam.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Feeds hand-built order maps into a real `pendingOrderGrid` and checks what comes back through
// `workingOrders()` and the grid's signals. Cancels are observed with spies on `cancelOrder`, so
// nothing beyond the grid has to answer them. The tests share the instrument catalogue and the
// message box handler, both global, which is why `init()` sets them up and `cleanup()` resets them
// around each test. Titles of boxes shown under the default handler collect in `m_boxes`, letting
// a test prove that no warning appeared.
QMap<QString, QString> order(const QString& id, const QString& contract, const QString& direction,
                             const QString& offset, const QString& insertTime, int ordered = 3, int traded = 0,
                             const QString& price = QStringLiteral("3500"))
{
    // The status follows from the traded volume: "1" once any lot is traded, otherwise "3". A test
    // that needs another state overwrites the key, as the "5" in `changesAreSignalled()` does.
    return {{"OrderSysID", id},
            {"OrderStatus", traded > 0 ? "1" : "3"},
            {"InstrumentID", contract},
            {"Direction", direction},
            {"Offset", offset},
            {"LimitPrice", price},
            {"VolumeTotalOriginal", QString::number(ordered)},
            {"VolumeTraded", QString::number(traded)},
            {"InsertDate", "20240102"},
            {"InsertTime", insertTime},
            {"StatusMsg", QStringLiteral("未成交")}};
}

// Flattens each `cancelOrder` emission to "contract/order number", for example "rb2510/10", in
// emission order. Argument 0, the exchange, is left out, so a test that cares about it reads the
// spy directly.
QStringList cancels(const QSignalSpy& spy)
{
    QStringList sent;
    for (const QList<QVariant>& args : spy)
        sent.append(args.at(1).toString() + "/" + args.at(2).toString());
    return sent;
}

} // namespace

class WorkingOrdersTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rowsReadAsWorkingOrders();
    void changesAreSignalled();
    void cancelLastTakesTheContractsNewest();
    void cancelLastWarnsAsCancelDoes();
    void cancelLastWithoutOrderSendsNothing();
    void cancelAllOfOneContract();
    void cancelsPassTheGridsChecks();

private:
    // Lives as long as the test object, so each `init()` loads the catalogue from the same
    // directory, which is removed at the end of the run.
    QTemporaryDir m_dir;
    QStringList m_boxes;
};

void WorkingOrdersTest::init()
{
    InstrumentConfig::instance()->resetForTesting();
    // Must come after the reset, which would otherwise discard what is loaded. If it fails, Qt
    // Test skips the test function instead of running it on an empty catalogue.
    QVERIFY(TestCatalogue::load(m_dir.path(), {QStringLiteral("rb2510"), QStringLiteral("m2509")}));
    // High enough that the few cancels here stay below the warning; the test of the warning lowers
    // it itself.
    InstrumentConfig::instance()->setCancelCountLimit(100);
    m_boxes.clear();
    MessageBoxSeam::setHandler(
        [this](QWidget*, QMessageBox::Icon, const QString& title, const QString&, QMessageBox::StandardButtons) {
            m_boxes.append(title);
            return QMessageBox::Ok;
        });
}

void WorkingOrdersTest::cleanup()
{
    // Handlers capture the test object or a test's locals by reference, so none may stay installed
    // after the test returns.
    MessageBoxSeam::setHandler({});
    InstrumentConfig::instance()->resetForTesting();
}

void WorkingOrdersTest::rowsReadAsWorkingOrders()
{
    pendingOrderGrid grid;
    grid.updateOrder(order("11", "rb2510", "1", "3", "10:00:01", 3, 1, "3501"));
    grid.updateOrder(order("12", "rb2510", "0", "0", "10:00:02"));
    grid.updateOrder(order("13", "m2509", "1", "1", "10:00:03"));
    grid.updateOrder(order("14", "rb2510", "1", "4", "10:00:04"));
    // Keyed by order number, so the checks don't depend on the order in which the grid lists its
    // rows.
    QMap<QString, QString> rows;
    for (const WorkingOrder& o : grid.workingOrders()) {
        rows.insert(o.orderSysId,
                    QStringLiteral("%1 %2%3 %4@%5 %6")
                        .arg(o.contract, QString(QLatin1Char(o.buySell)), QString(QLatin1Char(o.openClose)))
                        .arg(o.pending)
                        .arg(o.price)
                        .arg(o.insertTimeKey > 0 ? QStringLiteral("timed") : QStringLiteral("untimed")));
    }
    // "13" is two codes side by side, direction 1 and offset 3. The 2 is 3 ordered less 1 traded.
    QCOMPARE(rows.value("11"), QStringLiteral("rb2510 13 2@3501 timed")); // partly filled: the lots still pending
    QCOMPARE(rows.value("12"), QStringLiteral("rb2510 00 3@3500 timed"));
    QCOMPARE(rows.value("13"), QStringLiteral("m2509 11 3@3500 timed"));
    QCOMPARE(rows.value("14"), QStringLiteral("rb2510 14 3@3500 timed"));
    QCOMPARE(rows.size(), 4);
}

void WorkingOrdersTest::changesAreSignalled()
{
    pendingOrderGrid grid;
    QSignalSpy changed(&grid, &pendingOrderGrid::workingOrdersChanged);
    grid.updateOrder(order("11", "rb2510", "1", "3", "10:00:01"));
    // Only that something was signalled matters; one update may emit more than once. Clearing the
    // spy afterwards ties each check to its own update.
    QVERIFY(changed.size() > 0);
    changed.clear();
    grid.updateOrder(order("11", "rb2510", "1", "3", "10:00:01", 3, 2));
    QVERIFY(changed.size() > 0);
    changed.clear();
    QMap<QString, QString> cancelled = order("11", "rb2510", "1", "3", "10:00:01");
    cancelled.insert("OrderStatus", "5");
    grid.updateOrder(cancelled);
    QVERIFY(changed.size() > 0);
    QVERIFY(grid.workingOrders().isEmpty());
}

void WorkingOrdersTest::cancelLastTakesTheContractsNewest()
{
    pendingOrderGrid grid;
    // As text "9" sorts after "10", so the tie within one second is only won by 10 if the numbers
    // compare as numbers. Order 8 is added later but has an earlier time, so arrival in the grid
    // must not decide either.
    grid.updateOrder(order("9", "rb2510", "0", "0", "10:00:05"));
    grid.updateOrder(order("10", "rb2510", "0", "0", "10:00:05")); // same second, later number
    grid.updateOrder(order("8", "rb2510", "0", "0", "10:00:01"));
    grid.updateOrder(order("20", "m2509", "0", "0", "10:00:09")); // newer, but another contract
    QSignalSpy spy(&grid, &pendingOrderGrid::cancelOrder);
    grid.cancelLastOrderOf(QStringLiteral("rb2510"));
    QCOMPARE(cancels(spy), QStringList{"rb2510/10"});
    // The order maps carry no exchange, so the grid has to find this value from the contract.
    QCOMPARE(spy.first().at(0).toString(), QStringLiteral("SHFE"));
    // A cancel asks; the row stays until the exchange answers.
    QCOMPARE(grid.workingOrders().size(), 4);
    QVERIFY(m_boxes.isEmpty());
}

void WorkingOrdersTest::cancelLastWarnsAsCancelDoes()
{
    // Replaces the 100 set in `init()`, so that the very first cancel already exceeds the limit.
    InstrumentConfig::instance()->setCancelCountLimit(0);
    pendingOrderGrid grid;
    grid.updateOrder(order("9", "rb2510", "0", "0", "10:00:05"));
    // Box and signal write to one list, which proves the warning comes before the cancel and not
    // merely that both happened.
    QStringList sequence;
    connect(&grid, &pendingOrderGrid::cancelOrder, this, [&] { sequence.append("cancel"); });
    MessageBoxSeam::setHandler(
        [&](QWidget*, QMessageBox::Icon, const QString& title, const QString&, QMessageBox::StandardButtons) {
            sequence.append(title);
            return QMessageBox::Ok;
        });
    grid.cancelLastOrderOf(QStringLiteral("rb2510"));
    QCOMPARE(sequence, (QStringList{QStringLiteral("撤单笔数超过阈值"), "cancel"}));
}

void WorkingOrdersTest::cancelLastWithoutOrderSendsNothing()
{
    pendingOrderGrid grid;
    grid.updateOrder(order("20", "m2509", "0", "0", "10:00:09"));
    QSignalSpy spy(&grid, &pendingOrderGrid::cancelOrder);
    grid.cancelLastOrderOf(QStringLiteral("rb2510"));
    grid.cancelOrdersOf(QStringLiteral("rb2510"));
    // An empty contract must match nothing, rather than act as a wildcard that would reach the
    // m2509 order.
    grid.cancelLastOrderOf(QString());
    QCOMPARE(spy.size(), 0);
    QVERIFY(m_boxes.isEmpty());
}

void WorkingOrdersTest::cancelAllOfOneContract()
{
    pendingOrderGrid grid;
    grid.updateOrder(order("1", "rb2510", "0", "0", "10:00:01"));
    grid.updateOrder(order("2", "m2509", "1", "0", "10:00:02"));
    grid.updateOrder(order("3", "rb2510", "1", "3", "10:00:03"));
    QSignalSpy spy(&grid, &pendingOrderGrid::cancelOrder);
    QSignalSpy all(&grid, &pendingOrderGrid::cancelAllOrders);
    grid.cancelOrdersOf(QStringLiteral("rb2510"));
    QStringList sent = cancels(spy);
    // Sorted because the order in which the cancels go out is not part of what is promised.
    sent.sort();
    QCOMPARE(sent, (QStringList{"rb2510/1", "rb2510/3"}));
    // Not the window's 全撤: the other contracts' orders stay working.
    QCOMPARE(all.size(), 0);
}

void WorkingOrdersTest::cancelsPassTheGridsChecks()
{
    pendingOrderGrid grid;
    grid.updateOrder(order("1", "rb2510", "0", "0", "10:00:01"));
    grid.updateOrder(order("2", "rb2510", "1", "0", "10:00:02"));
    grid.updateOrder(order("3", "rb2510", "1", "3", "10:00:03"));
    QStringList asked;
    bool confirmAll = false;
    // The first check is asked per order and refuses order 3; the second is asked once with the
    // number of orders. `confirmAll` is captured by reference, so changing it later changes the
    // answer without installing the checks again.
    grid.setCancelChecks(
        [&](const QString&, const QString&, const QString& id) {
            asked.append(id);
            return id != QLatin1String("3");
        },
        [&](int orders) {
            asked.append(QStringLiteral("all:%1").arg(orders));
            return confirmAll;
        });
    QSignalSpy spy(&grid, &pendingOrderGrid::cancelOrder);
    // The newest order is one the check refuses: nothing goes.
    grid.cancelLastOrderOf(QStringLiteral("rb2510"));
    // A refusal doesn't fall back to the next newest order, 2.
    QCOMPARE(spy.size(), 0);
    // The contract's 全撤 asks its confirmation first; declined, nothing goes.
    grid.cancelOrdersOf(QStringLiteral("rb2510"));
    QCOMPARE(spy.size(), 0);
    confirmAll = true;
    grid.cancelOrdersOf(QStringLiteral("rb2510"));
    QStringList sent = cancels(spy);
    sent.sort();
    // One refused order drops out alone; the other two are still cancelled.
    QCOMPARE(sent, (QStringList{"rb2510/1", "rb2510/2"}));
    QCOMPARE(asked.mid(0, 3), (QStringList{"3", "all:3", "all:3"}));
    // One question from the single cancel, one from the declined round, then four from the
    // confirmed round: the confirmation and one per order. A declined confirmation therefore asks
    // nothing about single orders.
    QCOMPARE(asked.size(), 6);
}

QTEST_MAIN(WorkingOrdersTest)
#include "tst_workingOrders.moc"
