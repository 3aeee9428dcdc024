// The grid kernel's keyed rows and sort pause: a row found by its key
// whatever moved it, and sorting held off and done once.
#include "GridCells.h"
#include "widgets/GridRowIndex.h"
#include "widgets/NumericTableWidgetItem.h"
#include "widgets/SortingPause.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

namespace {

enum Column { Id, Lots, ColumnCount };

// A table sorted by lots, ascending, as the grids sort theirs.
void fill(QTableWidget& table, const QList<QPair<QString, int>>& rows)
{
    table.setColumnCount(ColumnCount);
    table.setSortingEnabled(false);
    for (const auto& r : rows) {
        const int row = table.rowCount();
        table.insertRow(row);
        table.setItem(row, Id, new QTableWidgetItem(r.first));
        table.setItem(row, Lots, new NumericTableWidgetItem(QString::number(r.second)));
    }
    table.horizontalHeader()->setSortIndicator(Lots, Qt::AscendingOrder);
    table.setSortingEnabled(true);
}

QStringList ids(const QTableWidget& table)
{
    return GridCells::columnTexts(&table, Id);
}

} // namespace

class GridRowsTest : public QObject {
    Q_OBJECT
private slots:
    void rowsAreFoundAfterEveryKindOfMove()
    {
        QTableWidget table;
        fill(table, {{"a", 3}, {"b", 1}, {"c", 2}});
        GridRowIndex index(&table, {Id});
        QCOMPARE(ids(table), (QStringList{"b", "c", "a"}));
        QCOMPARE(index.rowOf("a"), 2);
        QVERIFY(index.isCurrent());

        // A sort: out of date until the next look-up, then right again.
        table.sortItems(Lots, Qt::DescendingOrder);
        QVERIFY(!index.isCurrent());
        QCOMPARE(index.rowOf("a"), 0);
        QVERIFY(index.isCurrent());

        // A removed row shifts those after it, without a rebuild.
        table.removeRow(index.rowOf("a"));
        QVERIFY(index.isCurrent());
        QCOMPARE(index.rowOf("a"), -1);
        QCOMPARE(index.rowOf("b"), 1);

        // An inserted row is found once its key is noted.
        {
            const SortingPause pause(&table);
            table.insertRow(0);
            table.setItem(0, Id, new QTableWidgetItem("d"));
            table.setItem(0, Lots, new NumericTableWidgetItem("9"));
            index.noteRow("d", 0);
            QVERIFY(index.isCurrent());
            QCOMPARE(index.rowOf("c"), 1);
        }
        QCOMPARE(index.rowOf("d"), GridCells::rowWith(&table, Id, "d"));

        // A key cell changed behind the index's back.
        table.item(index.rowOf("b"), Id)->setText("e");
        QCOMPARE(index.rowOf("b"), -1);
        QCOMPARE(index.rowOf("e"), GridCells::rowWith(&table, Id, "e"));
    }

    void movesCountEveryChangeOfPlace()
    {
        QTableWidget table;
        fill(table, {{"a", 3}, {"b", 1}});
        GridRowIndex index(&table, {Id});
        QCOMPARE(index.rowOf("a"), 1);
        quint64 moves = index.moves();
        // Appended rows move no other row; a row put before others moves them.
        table.setSortingEnabled(false);
        table.insertRow(table.rowCount());
        QCOMPARE(index.moves(), moves);
        table.insertRow(0);
        QVERIFY(index.moves() > moves);
        moves = index.moves();
        table.removeRow(table.rowCount() - 1);
        QVERIFY(index.moves() > moves);
        moves = index.moves();
        table.sortItems(Id, Qt::DescendingOrder);
        QVERIFY(index.moves() > moves);
    }

    void pauseSortsOnceAtItsEnd()
    {
        QTableWidget table;
        fill(table, {{"a", 3}, {"b", 1}});
        QSignalSpy layouts(table.model(), &QAbstractItemModel::layoutChanged);
        {
            SortingPause pause(&table);
            QVERIFY(pause.paused());
            QVERIFY(!table.isSortingEnabled());
            table.item(0, Lots)->setText("5"); // b would move behind a
            table.insertRow(0);
            table.setItem(0, Id, new QTableWidgetItem("c"));
            table.setItem(0, Lots, new NumericTableWidgetItem("0"));
            // Rows stay where they were put while the pause lasts.
            QCOMPARE(ids(table), (QStringList{"c", "b", "a"}));
            QCOMPARE(layouts.count(), 0);
        }
        QVERIFY(table.isSortingEnabled());
        QCOMPARE(ids(table), (QStringList{"c", "a", "b"}));
        QCOMPARE(layouts.count(), 1);
    }

    void pauseLaterOrResumedEarly()
    {
        QTableWidget table;
        fill(table, {{"a", 3}, {"b", 1}});
        SortingPause pause(&table, false);
        QVERIFY(!pause.paused());
        QVERIFY(table.isSortingEnabled());
        pause.pause();
        pause.pause(); // a second pause changes nothing
        table.item(0, Lots)->setText("5");
        QCOMPARE(ids(table), (QStringList{"b", "a"}));
        pause.resume();
        QVERIFY(!pause.paused());
        QCOMPARE(ids(table), (QStringList{"a", "b"}));
        QVERIFY(table.isSortingEnabled());
    }

    void tableThatDoesNotSortIsLeftAsItWas()
    {
        QTableWidget table;
        fill(table, {{"a", 3}, {"b", 1}});
        table.setSortingEnabled(false);
        table.item(0, Lots)->setText("5");
        {
            const SortingPause pause(&table);
            QVERIFY(!pause.paused());
        }
        QVERIFY(!table.isSortingEnabled());
        QCOMPARE(ids(table), (QStringList{"b", "a"}));
        const SortingPause none(nullptr);
        QVERIFY(!none.paused());
    }
};

QTEST_MAIN(GridRowsTest)
#include "tst_gridRows.moc"
