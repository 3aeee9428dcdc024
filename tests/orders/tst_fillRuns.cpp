// The fills of a hand-over shown as one run (the grid sorts once at its end)
// leave the grid as showing them one by one does: the same rows in the same
// order, the same sort indicator, whatever the grid was sorted by before,
// with fills of the same second, rows beyond the limit and trades seen again.

#include "OrdersTestSupport.h"
#include "TestCatalogue.h"
#include "base/Clock.h"
#include "catalogue/InstrumentConfig.h"
#include "orders/fillGrid.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QtTest>

using namespace OrdersTest;

namespace {

// Builds one fill record whose other fields follow from the trade number, so two records with the
// same id differ at most in time and price. Trade 5 gives Direction "0", Volume 1 + 5 % 3 = 3 and
// OrderSysID "5005"; trade 4 gives Direction "1" and Volume 2.
QMap<QString, QString> fill(int tradeId, const QString& tradeTime, const QString& price)
{
    return {{"TradeID", QString::number(tradeId)},
            {"InstrumentID", "IF2509"},
            {"Direction", tradeId % 2 ? "0" : "1"},
            {"Offset", "0"},
            {"Price", price},
            {"Volume", QString::number(1 + tradeId % 3)},
            {"TradeTime", tradeTime},
            {"ExchangeID", "CFFEX"},
            {"OrderSysID", QString::number(5000 + tradeId)}};
}

// "id@time@price" separated by commas.
QList<QMap<QString, QString>> fillsOf(const QString& text)
{
    // An empty text gives an empty list, because empty items are skipped. An item needs both '@'
    // signs, as the three parts are read without a check.
    QList<QMap<QString, QString>> fills;
    for (const QString& item : text.split(',', Qt::SkipEmptyParts)) {
        const QStringList parts = item.split('@');
        fills << fill(parts.at(0).toInt(), parts.at(1), parts.at(2));
    }
    return fills;
}

// A day's worth: more fills than the grid holds, several in each second.
QString manyFills(int count, int perSecond)
{
    // Integer division puts perSecond fills into one second: with 260 fills at 3 a second the last
    // index, 259, falls 86 seconds after 09:30:00. Prices run through 13 values before they
    // repeat, so price ties occur too. Ids start at 1 on every call, so two calls share their
    // lower ids.
    QStringList items;
    for (int i = 0; i < count; ++i) {
        const QTime time = QTime(9, 30).addSecs(i / perSecond);
        items << QStringLiteral("%1@%2@%3").arg(i + 1).arg(time.toString("hh:mm:ss")).arg(3500 + (i * 7) % 13);
    }
    return items.join(',');
}

QStringList rowsOf(const QTableWidget* table)
{
    // Reads the rows in their present order, so comparing two results checks texts and order
    // together. A cell without an item counts as empty text.
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << (table->item(row, column) ? table->item(row, column)->text() : QString());
        rows << cells.join('|');
    }
    return rows;
}

} // namespace

// Feeds the same fills to two grids, one record at a time and inside a callback run, and compares
// the end states. QtTest calls init and cleanup around each data row, so no row inherits the
// catalogue or clock of the one before.
class FillRunsTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        InstrumentConfig::instance()->resetForTesting();
        QVERIFY2(TestCatalogue::load(m_dir.path(), contracts()), "the test catalogue must load");
        // The fills carry a time of day without a date. A fixed "now", later than the times used
        // below, keeps code that reads Clock independent of when the test runs.
        Clock::setNowFunction([] { return QDateTime(QDate(2024, 1, 2), QTime(15, 0)); });
    }
    void cleanup()
    {
        Clock::reset();
        InstrumentConfig::instance()->resetForTesting();
    }

    void aRunShowsWhatFillByFillShows_data()
    {
        QTest::addColumn<QString>("before"); // fills shown before the run
        QTest::addColumn<int>("sortColumn"); // what the trader sorted by before the run; -1: as it was
        QTest::addColumn<int>("sortOrder");
        QTest::addColumn<QString>("run");
        QTest::newRow("into an empty grid")
            << QString() << -1 << 0 << "1@09:30:00@3500,2@09:30:01@3501,3@09:30:01@3499";
        QTest::newRow("the same second") << "1@09:30:00@3500,2@09:30:00@3502" << -1 << 0
                                         << "3@09:30:00@3501,4@09:30:00@3503,5@09:29:59@3500";
        // The run brings one fill older than the shown one, one newer and one of the same second,
        // so new rows belong at both ends and at a tie.
        QTest::newRow("arriving out of time order")
            << "1@10:00:00@3500" << -1 << 0 << "2@09:00:00@3501,3@11:00:00@3502,4@10:00:00@3499";
        QTest::newRow("sorted by price before the run")
            << "1@09:30:00@3505,2@09:30:00@3501,3@09:30:02@3503" << int(fillGrid::Price) << int(Qt::AscendingOrder)
            << "4@09:30:00@3502,5@09:30:01@3500";
        QTest::newRow("sorted by trade time, oldest first")
            << "1@09:30:00@3505,2@09:30:01@3501" << int(fillGrid::TradeTime) << int(Qt::AscendingOrder)
            << "3@09:30:00@3502,4@09:30:02@3500";
        // Trades 2 and 1 come back with other prices, and trade 1 also with a later time, 09:30:03
        // instead of 09:30:00.
        QTest::newRow("a trade seen again")
            << "1@09:30:00@3500,2@09:30:01@3501" << -1 << 0 << "3@09:30:02@3502,2@09:30:01@3509,1@09:30:03@3500";
        // Moving the run's hour from 09 to 10 makes its fills later than those shown before, while
        // ids 1 to 60 occur in both parts.
        QTest::newRow("beyond the row limit, several a second")
            << manyFills(60, 4) << -1 << 0 << manyFills(260, 3).replace("@09:", "@10:");
        QTest::newRow("beyond the row limit, sorted by volume")
            << manyFills(120, 5) << int(fillGrid::Volume) << int(Qt::DescendingOrder) << manyFills(150, 7);
    }
    void aRunShowsWhatFillByFillShows()
    {
        QFETCH(QString, before);
        QFETCH(int, sortColumn);
        QFETCH(int, sortOrder);
        QFETCH(QString, run);
        fillGrid oneByOne;
        fillGrid inRun;
        for (fillGrid* grid : {&oneByOne, &inRun}) {
            for (const auto& record : fillsOf(before))
                grid->updateFillRecord(record);
            if (sortColumn >= 0)
                grid->table()->sortItems(sortColumn, Qt::SortOrder(sortOrder));
            if (sortColumn >= 0)
                grid->table()->horizontalHeader()->setSortIndicator(sortColumn, Qt::SortOrder(sortOrder));
        }
        // The grids must agree before the run; otherwise a later difference could come from the
        // preparation.
        QCOMPARE(rowsOf(inRun.table()), rowsOf(oneByOne.table()));
        const auto fills = fillsOf(run);
        for (const auto& record : fills)
            oneByOne.updateFillRecord(record);
        inRun.beginCallbackRun();
        for (const auto& record : fills)
            inRun.updateFillRecord(record);
        inRun.endCallbackRun();
        QCOMPARE(inRun.table()->rowCount(), oneByOne.table()->rowCount());
        QCOMPARE(rowsOf(inRun.table()), rowsOf(oneByOne.table()));
        QCOMPARE(inRun.table()->horizontalHeader()->sortIndicatorSection(),
                 oneByOne.table()->horizontalHeader()->sortIndicatorSection());
        QCOMPARE(inRun.table()->horizontalHeader()->sortIndicatorOrder(),
                 oneByOne.table()->horizontalHeader()->sortIndicatorOrder());
        // Sorting must be back in the same state after the run, or later fills would no longer be
        // placed alike.
        QCOMPARE(inRun.table()->isSortingEnabled(), oneByOne.table()->isSortingEnabled());
    }

    void anEmptyRunChangesNothing()
    {
        fillGrid grid;
        for (const auto& record : fillsOf("1@09:30:00@3505,2@09:30:01@3501"))
            grid.updateFillRecord(record);
        grid.table()->sortItems(fillGrid::Price, Qt::AscendingOrder);
        grid.table()->horizontalHeader()->setSortIndicator(fillGrid::Price, Qt::AscendingOrder);
        // Taken after the sort by price, so a run without fills that fell back to another sort
        // column would show up here.
        const QStringList rows = rowsOf(grid.table());
        grid.beginCallbackRun();
        grid.endCallbackRun();
        QCOMPARE(rowsOf(grid.table()), rows);
        QCOMPARE(grid.table()->horizontalHeader()->sortIndicatorSection(), int(fillGrid::Price));
        QVERIFY(grid.table()->isSortingEnabled());
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(FillRunsTest)
#include "tst_fillRuns.moc"
