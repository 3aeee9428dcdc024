// The working-orders grid with the order guard's cancel checks: each cancel is
// asked first and a refused one is not sent, 全撤 asks with the count before
// any, and the threshold box of the grid alone gives way to the guard's.
#include "OrdersTestSupport.h"
#include "TestCatalogue.h"
#include "catalogue/InstrumentConfig.h"
#include "orders/pendingOrderGrid.h"
#include "widgets/MessageBoxSeam.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace OrdersTest;

namespace {

// Builds a working order in raw callback codes: status "3", two lots, none traded. Only the number
// and the insert time vary, so a test tells its orders apart by id alone.
QMap<QString, QString> working(const QString& id, const QString& insertTime)
{
    return {{"OrderSysID", id},
            {"OrderStatus", "3"},
            {"InstrumentID", "IF2509"},
            {"Direction", "0"},
            {"Offset", "0"},
            {"LimitPrice", "3521.4"},
            {"VolumeTotalOriginal", "2"},
            {"VolumeTraded", "0"},
            {"InsertDate", "20240102"},
            {"InsertTime", insertTime},
            {"StatusMsg", QStringLiteral("未成交")}};
}

// Takes the third argument of each cancelOrder signal, which is the order number, and sorts the
// result. The comparisons therefore say which orders were sent, not in what order.
QStringList sentIds(const QSignalSpy& spy)
{
    QStringList ids;
    for (const QList<QVariant>& args : spy)
        ids.append(args.at(2).toString());
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

class PendingCancelChecksTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The configuration is one shared instance, so limits and counts left by an earlier test
        // must go before this one sets its own.
        InstrumentConfig::instance()->resetForTesting();
        QVERIFY(m_dir.isValid());
        QVERIFY(TestCatalogue::load(m_dir.path(), contracts()));
        InstrumentConfig::instance()->setLastOrderQueryTime(QStringLiteral("20240102100000"));
        // Every cancel over the grid's own threshold: only its box would say so.
        InstrumentConfig::instance()->setCancelCountLimit(0);
        // One test object serves every test function and data row, so the count has to start again
        // here.
        m_boxes = 0;
        // The handler answers OK at once and only counts, so no modal box can stall the run and an
        // unexpected one shows up in m_boxes.
        MessageBoxSeam::setHandler(
            [this](QWidget*, QMessageBox::Icon, const QString&, const QString&, QMessageBox::StandardButtons) {
                ++m_boxes;
                return QMessageBox::Ok;
            });
    }
    void cleanup()
    {
        // The handler captures this test object, so it is taken out again after each test.
        MessageBoxSeam::setHandler({});
        InstrumentConfig::instance()->resetForTesting();
    }

    void eachCancelIsAskedFirst()
    {
        pendingOrderGrid grid;
        // The last digit of the number becomes the second of the insert time: "12" is inserted at
        // 10:00:02.
        for (const QString id : {"11", "12", "13"})
            grid.updateOrder(working(id, "10:00:0" + id.right(1)));
        QStringList asked;
        // The first check gets exchange, contract and number and refuses order 12 alone. The
        // second gets the number of orders and plays no part in a single cancel here.
        grid.setCancelChecks(
            [&asked](const QString& exchange, const QString& contract, const QString& id) {
                asked.append(exchange + "/" + contract + "/" + id);
                return id != QLatin1String("12");
            },
            [](int) { return true; });
        QSignalSpy cancels(&grid, &pendingOrderGrid::cancelOrder);

        // The signal is emitted by hand, so the grid need not be shown or laid out for the order
        // to be picked.
        emit grid.table()->cellClicked(grid.findRowByOrderSysId("12"), pendingOrderGrid::OrderSysId);
        grid.cancelButton()->click();
        // The exact list shows that order 12 was asked about once, with its exchange filled in
        // from the catalogue, before its refusal kept the cancel back.
        QCOMPARE(asked, QStringList{"CFFEX/IF2509/12"});
        QCOMPARE(cancels.count(), 0);

        emit grid.table()->cellClicked(grid.findRowByOrderSysId("11"), pendingOrderGrid::OrderSysId);
        grid.cancelButton()->click();
        QCOMPARE(sentIds(cancels), QStringList{"11"});
        QCOMPARE(m_boxes, 0); // the guard asks instead of the threshold box
    }

    void cancelAllAsksWithTheCountThenEachOrder_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::newRow("全撤 declined") << false;
        QTest::newRow("全撤 confirmed") << true;
    }
    void cancelAllAsksWithTheCountThenEachOrder()
    {
        QFETCH(bool, allowed);
        pendingOrderGrid grid;
        for (const QString id : {"11", "12", "13"})
            grid.updateOrder(working(id, "10:00:0" + id.right(1)));
        // Stays 0 if the count is never asked for, which the comparison with 3 would catch.
        int askedCount = 0;
        QStringList asked;
        grid.setCancelChecks(
            [&asked](const QString&, const QString&, const QString& id) {
                asked.append(id);
                return id != QLatin1String("12");
            },
            [&askedCount, allowed](int orders) {
                askedCount = orders;
                return allowed;
            });
        QSignalSpy cancels(&grid, &pendingOrderGrid::cancelOrder);
        QSignalSpy done(&grid, &pendingOrderGrid::cancelAllOrders);
        grid.cancelAllButton()->click();
        QCOMPARE(askedCount, 3);
        // When confirmed, three orders are asked about, 12 is refused, and 11 and 13 go out. When
        // declined, nothing goes out.
        QCOMPARE(sentIds(cancels), allowed ? (QStringList{"11", "13"}) : QStringList{});
        std::sort(asked.begin(), asked.end());
        // A declined 全撤 must stop before the check of the single orders, so that list stays empty
        // as well.
        QCOMPARE(asked, allowed ? (QStringList{"11", "12", "13"}) : QStringList{});
        // One refused order does not hold back the closing cancelAllOrders signal; only declining
        // the whole request does.
        QCOMPARE(done.count(), allowed ? 1 : 0);
        QCOMPARE(m_boxes, 0);
    }

private:
    QTemporaryDir m_dir;
    int m_boxes = 0;
};

QTEST_MAIN(PendingCancelChecksTest)
#include "tst_pendingCancelChecks.moc"
