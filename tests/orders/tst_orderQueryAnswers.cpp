// The trade worker's order query against the fake trading library, with the two
// order grids wired to it as the window wires them and the worker on a thread
// of its own: what each count of the library leaves in the grids, and what 撤单
// and 全撤 still reach afterwards.

#include "GridCells.h"
#include "TestCatalogue.h"
#include "orders/OrderViewChain.h"
#include "tests/trading/FakeTradeControl.h"

#include "base/AppPaths.h"
#include "base/Clock.h"
#include "base/PanelSettings.h"
#include "base/logging.h"
#include "catalogue/InstrumentConfig.h"
#include "orders/orderGrid.h"
#include "orders/pendingOrderGrid.h"
#include "trading/TradeMetaTypes.h"
#include "trading/TradeWorker.h"
#include "widgets/MessageBoxSeam.h"

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

const QString kToken = QStringLiteral("TestAccessToken12345");

// An empty text gives an empty list, and "0,0,-3" gives 0, 0 and -3. toInt() turns text that is no
// number into 0, so a mistyped count would pass for a count of no orders.
QList<int> ints(const QString& text)
{
    QList<int> values;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        values << part.trimmed().toInt();
    return values;
}

// The numbers are sorted as text, so the comparison does not depend on the row order of either
// grid. An empty grid gives an empty string.
QString orderNumbers(const QTableView* table, int idColumn)
{
    QStringList ids = GridCells::columnTexts(table, idColumn);
    std::sort(ids.begin(), ids.end());
    return ids.join(QLatin1Char(','));
}

// The worker's thread, ended however the test ends.
struct TradeThread {
    QThread thread;
    // A failed QVERIFY or QCOMPARE returns from the test at once, and Qt aborts the program when a
    // running QThread is destroyed. quit() ends the event loop and wait() holds on until the
    // thread has finished. In the test the thread is declared after the grids, so it ends before
    // they are destroyed.
    ~TradeThread()
    {
        thread.quit();
        thread.wait();
    }
};

} // namespace

class OrderQueryAnswersTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerTradeMetaTypes(); }

    // Runs before each data row, so every row starts with its own folder, settings, catalogue and
    // fake. The program folder is set and the ini closed, which writes out its buffered bytes,
    // before PanelSettings::reload() is called.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        AppPaths::setProgramFolder(m_dir->path());
        QFile ini(m_dir->filePath(QStringLiteral("korvelApp.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[panel]\nlibraryAccessToken=" + kToken.toUtf8() + "\n");
        ini.close();
        PanelSettings::reload();

        InstrumentConfig::instance()->resetForTesting();
        QVERIFY2(TestCatalogue::load(m_dir->path(), {QStringLiteral("rb9999"), QStringLiteral("rb2510")}),
                 "the test catalogue must load");
        InstrumentConfig::instance()->setTradeServer(QStringLiteral("tcp://127.0.0.1:40001"));
        // Time stands still at 10:00 and a sleep through Clock returns at once, so the test does
        // not depend on the hour it runs at or wait for pauses.
        Clock::setNowFunction([] { return QDateTime(QDate(2025, 6, 10), QTime(10, 0, 0)); });
        Clock::setSleepFunction([](int) {});
        // A message box is answered with Ok straight away; a modal one would hold up the test
        // until somebody clicked it.
        MessageBoxSeam::setHandler([](QWidget*, QMessageBox::Icon, const QString&, const QString&,
                                      QMessageBox::StandardButtons) { return QMessageBox::Ok; });

        m_fake = std::make_unique<FakeTradeControl>();
        QVERIFY(m_fake->install(FakeTradeControl::Full, m_dir->path()));
        m_fake->setFilePath(m_dir->path() + QLatin1Char('/'));
        // No connection: the first attempt runs no query, each query is the test's.
        m_fake->setScript(FakeConnectPolls, {0});
    }

    // Runs after a failed row too. The log sinks are dropped before the fake is destroyed, and the
    // temporary folder, which is deleted with its object, goes last.
    void cleanup()
    {
        MessageBoxSeam::setHandler({});
        setLogSinks(nullptr, nullptr);
        Clock::reset();
        m_fake.reset();
        AppPaths::setProgramFolder(QString());
        PanelSettings::reload();
        InstrumentConfig::instance()->resetForTesting();
        m_dir.reset();
    }

    void secondQueryKeepsOrEmptiesTheGrids_data()
    {
        // The first query finds the fake's orders 9000 and 9001 (both working);
        // the trader clicks 9001; then the second query's counts.
        QTest::addColumn<QString>("counts");
        QTest::addColumn<int>("answers");    // rtnOrdersReady of the second query
        QTest::addColumn<QString>("orders"); // both grids afterwards
        QTest::addColumn<bool>("errorLine");
        QTest::addColumn<QString>("cancel"); // what 撤单 then sends, "" for nothing

        // An error is not an answer: the worker emits no rtnOrdersReady, so both grids stay as the
        // first query left them and 撤单 still finds 9001.
        QTest::newRow("a library error keeps both grids and the pick")
            << "-1" << 0 << "9000,9001" << true << "SHFE|rb2510|9001";
        QTest::newRow("an error after zero counts keeps both grids")
            << "0,0,-3" << 0 << "9000,9001" << true << "SHFE|rb2510|9001";
        // Unlike an error, a count of zero is an answer. An empty list is emitted and clears both
        // grids, and the picked order goes with its row.
        QTest::newRow("six zero counts: no order any more") << "0" << 1 << "" << false << "";
        // The pick follows the order number through the refill, also when the new order 9002 joins
        // the rows.
        QTest::newRow("three orders: the pick stays on its order")
            << "3" << 1 << "9000,9001,9002" << false << "SHFE|rb2510|9001";
        QTest::newRow("one order: the picked order is gone") << "1" << 1 << "9000" << false << "";
    }

    void secondQueryKeepsOrEmptiesTheGrids()
    {
        QFETCH(QString, counts);
        QFETCH(int, answers);
        QFETCH(QString, orders);
        QFETCH(bool, errorLine);
        QFETCH(QString, cancel);

        orderGrid history;
        pendingOrderGrid working;
        TradeThread tradeThread;
        // The worker has no parent because moveToThread() refuses an object that has one;
        // deleteLater on finished frees it instead. It gets the order book's sequence while it
        // still belongs to this thread.
        auto* worker = new TradeWorker;
        worker->setOrderEventSequence(history.orderBook().sequence());
        worker->moveToThread(&tradeThread.thread);
        connect(&tradeThread.thread, &QThread::finished, worker, &QObject::deleteLater);
        // The worker emits from its own thread, so both signals are queued to the grid. Events for
        // one receiver arrive in the order they were posted, so the start of a query is handled
        // before its answer.
        connect(worker, &TradeWorker::orderQueryStarted, &history, &orderGrid::onOrderQueryStarted);
        connect(worker, &TradeWorker::rtnOrdersReady, &history, &orderGrid::updateOrdersFromQuery);
        connectOrderViews(history, working);
        connect(&working, &pendingOrderGrid::cancelOrder, worker, &TradeWorker::cancelOrder);
        QSignalSpy answered(worker, &TradeWorker::rtnOrdersReady);
        tradeThread.thread.start();
        // Each call waits until the worker has returned from it, so the start is over before the
        // stop and both are over before the first query below. QVERIFY also catches a slot name
        // that does not exist.
        QVERIFY(QMetaObject::invokeMethod(worker, "startWork", Qt::BlockingQueuedConnection));
        QVERIFY(QMetaObject::invokeMethod(worker, "stopWork", Qt::BlockingQueuedConnection));

        // The click further down is aimed at a cell's rectangle, which needs a table that is laid
        // out and on screen.
        working.resize(1200, 400);
        working.show();
        QVERIFY(QTest::qWaitForWindowExposed(&working));

        // A QVERIFY that fails in here leaves the lambda and not the test, which then goes on to
        // the comparisons after the call.
        auto query = [&] {
            QVERIFY(QMetaObject::invokeMethod(worker, "queryOrders", Qt::BlockingQueuedConnection));
            // The answer, if any, is queued to this thread by now.
            QCoreApplication::sendPostedEvents();
        };

        // The first query takes the leading 2, and the row's counts are left for the second. With
        // "0,0,-3" the script is 2, 0, 0, -3, so the second query meets two zeros before the
        // error.
        m_fake->setScript(FakeOrderCounts, QList<int>{2} + ints(counts));
        query();
        QCOMPARE(answered.size(), 1);
        QCOMPARE(orderNumbers(history.table(), orderGrid::OrderSysId), QStringLiteral("9000,9001"));
        QCOMPARE(orderNumbers(working.table(), pendingOrderGrid::OrderSysId), QStringLiteral("9000,9001"));
        const int row = working.findRowByOrderSysId(QStringLiteral("9001"));
        QVERIFY(row >= 0);
        // The click goes to the viewport, where an item view receives its mouse events, so the
        // pick is made the way a trader makes it.
        QTest::mouseClick(
            working.table()->viewport(), Qt::LeftButton, {},
            working.table()->visualItemRect(working.table()->item(row, pendingOrderGrid::Contract)).center());
        QCOMPARE(working.selectedOrderSysId(), QStringLiteral("9001"));

        query();
        QCOMPARE(answered.size(), 1 + answers);
        QCOMPARE(orderNumbers(history.table(), orderGrid::OrderSysId), orders);
        QCOMPARE(orderNumbers(working.table(), pendingOrderGrid::OrderSysId), orders);
        QStringList errors;
        for (const QString& line : m_fake->logLines())
            if (line.startsWith(QLatin1String("E:getReturnOrdersCountCTP")))
                errors << line;
        QCOMPARE(errors.size(), errorLine ? 1 : 0);

        // 撤单 reaches the library only while the picked order is listed.
        if (cancel.isEmpty()) {
            // QtTest fails the test if an announced message does not appear, so these lines also
            // check that 撤单 noticed the missing pick.
            QTest::ignoreMessage(QtDebugMsg, "选中的订单ID为空");
            QTest::ignoreMessage(QtDebugMsg, "没有选中的有效订单");
        }
        working.cancelButton()->click();
        // Queued after the cancel: once it has run, the cancel has too.
        QVERIFY(QMetaObject::invokeMethod(
            worker, [] {}, Qt::BlockingQueuedConnection));
        QCOMPARE(m_fake->callCount("cancelOrderCTP"), cancel.isEmpty() ? 0 : 1);
        if (!cancel.isEmpty())
            QCOMPARE(m_fake->lastCall("cancelOrderCTP"), QStringLiteral("cancelOrderCTP|") + cancel);

        // 全撤 still has every order the grid shows.
        const int before = m_fake->callCount("cancelOrderCTP");
        working.cancelAllButton()->click();
        QVERIFY(QMetaObject::invokeMethod(
            worker, [] {}, Qt::BlockingQueuedConnection));
        QCOMPARE(m_fake->callCount("cancelOrderCTP") - before, working.table()->rowCount());
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeTradeControl> m_fake;
};

QTEST_MAIN(OrderQueryAnswersTest)
#include "tst_orderQueryAnswers.moc"
