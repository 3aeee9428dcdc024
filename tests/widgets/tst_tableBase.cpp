// The table base: header sorting with arrows, numeric ordering, selection clearing.
#include "GridCells.h"
#include "widgets/NumericTableWidgetItem.h"
#include "widgets/SortingPause.h"
#include "widgets/baseWidget.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// A panel like the grids: one registered table.
class TablePanel : public baseWidget {
public:
    // The labels are "列0", "列1" and so on, so a test can tell a bare "列2" from the same label with
    // an arrow, "列2 ▲".
    explicit TablePanel(int columns)
    {
        table = new QTableWidget(0, columns, this);
        QStringList headers;
        for (int c = 0; c < columns; ++c)
            headers << QStringLiteral("列%1").arg(c);
        table->setHorizontalHeaderLabels(headers);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(table);
        applyTableStyle(table);
        installSelectionClearing(table);
        enableHeaderSort(table);
    }
    // The pause lasts until the function returns, over the insert and every setItem. With sorting
    // live, filling the sorted column would move the row, and the index in row would then point at
    // another one.
    void addRow(const QStringList& cells)
    {
        const SortingPause pause(table);
        const int row = table->rowCount();
        table->insertRow(row);
        for (int c = 0; c < cells.size(); ++c)
            table->setItem(row, c, new NumericTableWidgetItem(cells.at(c)));
    }
    QStringList column(int c) const { return GridCells::columnTexts(table, c); }
    // Emits the signal directly, so the header's own mouse handling, which flips Qt's sort
    // indicator, does not run. realHeaderClicks covers that path.
    void clickHeader(int c) { emit table->horizontalHeader()->sectionClicked(c); }
    // A child of the panel, which deletes it. A test that deletes it earlier sets this to null, as
    // the other methods use it unchecked.
    QTableWidget* table = nullptr;
};
} // namespace

// QtTest runs each private slot as a test; one ending in _data only fills the rows for the slot of
// the same name. Every test builds its own panel or items, so none relies on another having run.
class TableBaseTest : public QObject {
    Q_OBJECT
private slots:
    void firstClickDirection_data();
    void firstClickDirection();
    void secondClickFlipsAndArrowMovesBack();
    void realHeaderClicks_data();
    void realHeaderClicks();
    void numericOrdering_data();
    void numericOrdering();
    void blankAreaClickClearsSelection();
    void bulkUpdateKeepsRowsInPlace();
    void deletingARegisteredTableIsSafe();
};

// Columns 0 and 1 hold the same values in the test, so the two rows differ only by the direction a
// column opens with: descending for column 0, ascending for column 1.
void TableBaseTest::firstClickDirection_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("column 0 sorts descending") << 0 << QStringLiteral("列0 ▼") << QStringList{"3", "2", "1"};
    QTest::newRow("column 1 sorts ascending") << 1 << QStringLiteral("列1 ▲") << QStringList{"1", "2", "3"};
}

void TableBaseTest::firstClickDirection()
{
    QFETCH(int, column);
    TablePanel panel(3);
    // The rows go in as 2, 3, 1, which is neither order, so a click that sorts nothing fails in
    // both directions.
    panel.addRow({"2", "2", "x"});
    panel.addRow({"3", "3", "y"});
    panel.addRow({"1", "1", "z"});
    panel.clickHeader(column);
    QTEST(panel.table->horizontalHeaderItem(column)->text(), "header");
    QTEST(panel.column(column), "order");
}

void TableBaseTest::secondClickFlipsAndArrowMovesBack()
{
    TablePanel panel(4);
    // Column 2 starts as 2, 1 and column 3 as 9, 8, so each of the three clicks below has to
    // reverse the rows to pass.
    panel.addRow({"a", "b", "2", "9"});
    panel.addRow({"c", "d", "1", "8"});
    panel.clickHeader(2);
    QCOMPARE(panel.table->horizontalHeaderItem(2)->text(), QStringLiteral("列2 ▲"));
    QCOMPARE(panel.column(2), (QStringList{"1", "2"}));
    panel.clickHeader(2);
    QCOMPARE(panel.table->horizontalHeaderItem(2)->text(), QStringLiteral("列2 ▼"));
    QCOMPARE(panel.column(2), (QStringList{"2", "1"}));
    // A newly clicked column opens with its own first direction, ascending here, although the last
    // sort was descending. The header left behind must lose its arrow.
    panel.clickHeader(3);
    QCOMPARE(panel.table->horizontalHeaderItem(2)->text(), QStringLiteral("列2"));
    QCOMPARE(panel.table->horizontalHeaderItem(3)->text(), QStringLiteral("列3 ▲"));
    QCOMPARE(panel.column(3), (QStringList{"8", "9"}));
}

// The list is replayed click by click and only the end state is compared. In the last row, column
// 1 must open ascending after column 0 was sorted descending.
void TableBaseTest::realHeaderClicks_data()
{
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("column 0 once: descending")
        << QList<int>{0} << 0 << QStringLiteral("列0 ▼") << QStringList{"3", "2", "1"};
    QTest::newRow("column 0 twice: ascending")
        << QList<int>{0, 0} << 0 << QStringLiteral("列0 ▲") << QStringList{"1", "2", "3"};
    QTest::newRow("column 1 once: ascending")
        << QList<int>{1} << 1 << QStringLiteral("列1 ▲") << QStringList{"1", "2", "3"};
    QTest::newRow("column 1 twice: descending")
        << QList<int>{1, 1} << 1 << QStringLiteral("列1 ▼") << QStringList{"3", "2", "1"};
    QTest::newRow("column 0, then 1: ascending")
        << QList<int>{0, 1} << 1 << QStringLiteral("列1 ▲") << QStringList{"1", "2", "3"};
}

void TableBaseTest::realHeaderClicks()
{
    // Through the header itself, where Qt flips its own sort indicator first.
    QFETCH(QList<int>, clicks);
    QFETCH(int, column);
    TablePanel panel(3);
    panel.resize(500, 300);
    panel.addRow({"2", "2", "x"});
    panel.addRow({"3", "3", "y"});
    panel.addRow({"1", "1", "z"});
    panel.show();
    // Section positions and mouse events need a window that is laid out and on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QHeaderView* header = panel.table->horizontalHeader();
    for (int c : clicks) {
        // The middle of the section keeps the click away from its edges, where a press would start
        // a column resize. The position is in viewport coordinates, hence the click goes to the
        // header's viewport.
        const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    QTEST(panel.table->horizontalHeaderItem(column)->text(), "header");
    QTEST(panel.column(column), "order");
    // A row added afterwards takes its place in that order.
    QFETCH(QStringList, order);
    // "0" is smaller than every value present, so it belongs at one end: 1, 2, 3 becomes 0, 1, 2,
    // 3, and 3, 2, 1 becomes 3, 2, 1, 0. The first entry of the order tells which case applies.
    panel.addRow({"0", "0", "w"});
    const QStringList expected =
        order.first() == QLatin1String("1") ? QStringList{"0"} + order : order + QStringList{"0"};
    QCOMPARE(panel.column(column), expected);
}

void TableBaseTest::numericOrdering_data()
{
    QTest::addColumn<QString>("smaller");
    QTest::addColumn<QString>("larger");
    // As plain text this pair and the next would come out the other way, since "1" sorts before
    // "9".
    QTest::newRow("digit groups") << QStringLiteral("999") << QStringLiteral("1,234.5");
    QTest::newRow("percent") << QStringLiteral("9%") << QStringLiteral("12.5%");
    QTest::newRow("negative") << QStringLiteral("-1,000") << QStringLiteral("-5");
    // "--" is no number: plain text order, where "-" (0x2D) sorts before "5".
    QTest::newRow("dashes fall back to text") << QStringLiteral("--") << QStringLiteral("5");
    // Neither text is a number as a whole, so "1" against "9" decides. Reading only the leading
    // digits, 10 and 9, would reverse the result.
    QTest::newRow("text against text") << QStringLiteral("10a") << QStringLiteral("9a");
}

void TableBaseTest::numericOrdering()
{
    QFETCH(QString, smaller);
    QFETCH(QString, larger);
    NumericTableWidgetItem a(smaller);
    NumericTableWidgetItem b(larger);
    QVERIFY(a < b);
    // Checked both ways round, because a comparison that is true in both directions would break
    // sorting.
    QVERIFY(!(b < a));
    // A cell's value is read once per text: a new text sorts by the new value.
    a.setText(larger);
    b.setText(smaller);
    QVERIFY(b < a);
    QVERIFY(!(a < b));
    // Against a plain cell of the same text.
    const QTableWidgetItem plain(larger);
    // After the swap b holds the smaller text. Its own operator< runs here, with an item of the
    // base class on the right.
    QVERIFY(b < plain);
}

void TableBaseTest::blankAreaClickClearsSelection()
{
    TablePanel panel(2);
    // High enough to leave empty viewport below the two rows for the second click.
    panel.resize(400, 400);
    panel.addRow({"1", "a"});
    panel.addRow({"2", "b"});
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    panel.table->selectRow(0);
    const QRect cell = panel.table->visualItemRect(panel.table->item(1, 0));
    // The counter-check: a click on a cell must leave a selection, so clearing on every click
    // would fail here.
    QTest::mouseClick(panel.table->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(!panel.table->selectedItems().isEmpty());

    const QRect last = panel.table->visualItemRect(panel.table->item(1, 1));
    const QPoint below(last.center().x(), last.bottom() + 40);
    // Makes sure that the point 40 pixels under the last row really hits no cell before the click
    // there is judged.
    QVERIFY(!panel.table->indexAt(below).isValid());
    QTest::mouseClick(panel.table->viewport(), Qt::LeftButton, {}, below);
    QVERIFY(panel.table->selectedItems().isEmpty());
    QVERIFY(!panel.table->currentIndex().isValid());
}

void TableBaseTest::bulkUpdateKeepsRowsInPlace()
{
    TablePanel panel(2);
    // Sorting is switched on while the table is still empty, so both rows are added to a sorted
    // table.
    panel.clickHeader(1); // ascending on column 1
    // Filled cell by cell: with sorting on, a row would move after its first cell.
    panel.addRow({"b", "2"});
    panel.addRow({"a", "1"});
    // The pause must hand sorting back when it ends; the row with "1" was added last and has to
    // stand first.
    QVERIFY(panel.table->isSortingEnabled());
    QCOMPARE(panel.column(0), (QStringList{"a", "b"}));
    QCOMPARE(panel.column(1), (QStringList{"1", "2"}));
}

void TableBaseTest::deletingARegisteredTableIsSafe()
{
    TablePanel panel(2);
    panel.addRow({"1", "a"});
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Focus and a selected row give the table something to lose, so its destruction sends events
    // through the installed filter.
    panel.table->setFocus();
    panel.table->selectRow(0);
    // A QPointer turns null when its object is destroyed, which proves the delete ran to its end.
    QPointer<QTableWidget> gone = panel.table;
    // Its last events (focus out, hide) reach the filter while it is torn down.
    delete panel.table;
    panel.table = nullptr;
    QVERIFY(gone.isNull());
    // A second table registered afterwards still works.
    auto* next = new QTableWidget(1, 1, &panel);
    next->setItem(0, 0, new QTableWidgetItem(QStringLiteral("x")));
    // Uses the same panel again, so whatever it keeps for registered tables has to have survived
    // the first one's deletion.
    panel.installSelectionClearing(next);
    next->selectRow(0);
    QFocusEvent out(QEvent::FocusOut);
    // sendEvent delivers at once, without the event loop, so the selection can be checked on the
    // next line. Losing the focus has to clear it.
    QCoreApplication::sendEvent(next, &out);
    QVERIFY(next->selectedItems().isEmpty());
}

QTEST_MAIN(TableBaseTest)
#include "tst_tableBase.moc"
