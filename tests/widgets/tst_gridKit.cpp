// The grids' shared kit: set-up from a column table, cells of a column's kind, and the colours.
#include "widgets/GridKit.h"
#include "widgets/NumericTableWidgetItem.h"
#include "widgets/ThemeColours.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QtTest>

namespace {
enum Column { Id, Contract, Lots, ColumnCount };

// Declared out of order: each column lands at its own number.
const QVector<GridColumn> kColumns = gridColumnTable(
    {
        {Lots, QStringLiteral("手数"), 65, GridColumn::Kind::Number},
        {Id, QStringLiteral("编号"), 140, GridColumn::Kind::Number, QStringLiteral("OrderSysID")},
        {Contract, QStringLiteral("合约"), 90, GridColumn::Kind::Text, QStringLiteral("InstrumentID")},
    },
    ColumnCount);

// A failed dynamic_cast on a pointer yields null, and so does a null item, so a cell that was
// never filled counts as not numeric instead of crashing here.
bool isNumeric(const QTableWidgetItem* item)
{
    return dynamic_cast<const NumericTableWidgetItem*>(item) != nullptr;
}
} // namespace

class GridKitTest : public QObject {
    Q_OBJECT
private slots:
    void setupFollowsTheColumnTable()
    {
        QTableWidget table;
        GridKit::setupGridTable(&table, kColumns, QAbstractItemView::SingleSelection);
        QCOMPARE(table.columnCount(), 3);
        QStringList headers;
        QList<int> widths;
        for (int c = 0; c < table.columnCount(); ++c) {
            headers << table.horizontalHeaderItem(c)->text();
            widths << table.columnWidth(c);
        }
        QCOMPARE(headers, (QStringList{QStringLiteral("编号"), QStringLiteral("合约"), QStringLiteral("手数")}));
        QCOMPARE(widths, (QList<int>{140, 90, 65}));
        QCOMPARE(table.selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(table.selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(table.editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(table.verticalHeader()->isHidden());
        QCOMPARE(table.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        QVERIFY(table.alternatingRowColors());
    }

    void columnTableTakesEachColumnAtItsNumber()
    {
        QCOMPARE(kColumns.size(), int(ColumnCount));
        for (int c = 0; c < ColumnCount; ++c)
            QCOMPARE(kColumns.at(c).id, c);
        QCOMPARE(kColumns.at(Contract).recordKey, QStringLiteral("InstrumentID"));
        QVERIFY(kColumns.at(Lots).numeric());
        QVERIFY(!kColumns.at(Contract).numeric());
    }

    void columnTableSaysWhatIsMissingOrTwice()
    {
        QTest::ignoreMessage(QtCriticalMsg, "grid column 0 declared twice or out of range (3 columns)");
        QTest::ignoreMessage(QtCriticalMsg, "grid column 5 declared twice or out of range (3 columns)");
        QTest::ignoreMessage(QtCriticalMsg, "grid column 2 not declared");
        const QVector<GridColumn> table = gridColumnTable(
            {
                {Id, QStringLiteral("编号"), 140, GridColumn::Kind::Number},
                {Id, QStringLiteral("又一个"), 10, GridColumn::Kind::Text},
                {Contract, QStringLiteral("合约"), 90, GridColumn::Kind::Text},
                {5, QStringLiteral("越界"), 10, GridColumn::Kind::Text},
            },
            ColumnCount);
        // The first declaration holds; the missing place is blank, not a crash.
        QCOMPARE(table.size(), int(ColumnCount));
        QCOMPARE(table.at(Id).header, QStringLiteral("编号"));
        QCOMPARE(table.at(Lots).header, QString());
        QTableWidget grid;
        GridKit::setupGridTable(&grid, table, QAbstractItemView::SingleSelection);
        QCOMPARE(grid.columnCount(), int(ColumnCount));
    }

    void putCellMakesAFreshCellOfTheColumnsKind()
    {
        // The table is built without the set-up call: putCell takes the column's kind from
        // kColumns, so the table just needs the row and column to exist.
        QTableWidget table(1, 3);
        GridKit::putCell(&table, 0, 1, kColumns, QStringLiteral("rb2510"), QColor(1, 2, 3));
        QTableWidgetItem* first = table.item(0, 1);
        QVERIFY(!isNumeric(first));
        QCOMPARE(first->textAlignment(), int(Qt::AlignCenter));
        QCOMPARE(first->foreground().color(), QColor(1, 2, 3));

        // This call passes no colour. The pointer in first is not used from here on, because the
        // cell it pointed to is replaced. Comparing the two addresses would prove nothing, since
        // freed memory can be handed out again; the missing colour is the evidence of a new cell.
        GridKit::putCell(&table, 0, 1, kColumns, QStringLiteral("ag2512"));
        QTableWidgetItem* second = table.item(0, 1);
        QCOMPARE(second->text(), QStringLiteral("ag2512"));
        // A fresh cell: no colour is carried over from the one it replaced.
        QCOMPARE(second->data(Qt::ForegroundRole), QVariant());

        GridKit::putCell(&table, 0, 2, kColumns, QStringLiteral("3"));
        QVERIFY(isNumeric(table.item(0, 2)));
    }

    void setCellKeepsAnExistingCell()
    {
        QTableWidget table(1, 3);
        QTableWidgetItem* made = GridKit::setCell(&table, 0, 0, QStringLiteral("12"), true);
        QVERIFY(isNumeric(made));
        QCOMPARE(made->textAlignment(), int(Qt::AlignCenter));
        made->setForeground(ThemeColours::colour(ThemeColour::Up));

        QTableWidgetItem* again = GridKit::setCell(&table, 0, 0, QStringLiteral("13"), false);
        QCOMPARE(again, made);
        QCOMPARE(again->text(), QStringLiteral("13"));
        QCOMPARE(again->foreground().color(), ThemeColours::colour(ThemeColour::Up));
    }

    void colours_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("buy") << "direction" << QStringLiteral("买") << ThemeColours::colour(ThemeColour::Up);
        QTest::newRow("sell") << "direction" << QStringLiteral("卖") << ThemeColours::colour(ThemeColour::Down);
        QTest::newRow("direction code left as it came") << "direction"
                                                        << "2" << QColor();
        QTest::newRow("open") << "offset" << QStringLiteral("开仓") << ThemeColours::colour(ThemeColour::OffsetOpen);
        QTest::newRow("close today") << "offset" << QStringLiteral("平今")
                                     << ThemeColours::colour(ThemeColour::OffsetClose);
        QTest::newRow("close yesterday") << "offset" << QStringLiteral("平昨")
                                         << ThemeColours::colour(ThemeColour::OffsetClose);
        QTest::newRow("offset code left as it came") << "offset"
                                                     << "2" << QColor();
        QTest::newRow("gain") << "sign"
                              << "1" << ThemeColours::colour(ThemeColour::Up);
        QTest::newRow("loss") << "sign"
                              << "-1" << ThemeColours::colour(ThemeColour::Down);
        QTest::newRow("flat") << "sign"
                              << "0" << ThemeColours::colour(ThemeColour::Text);
    }
    void colours()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        QColor actual;
        if (kind == QLatin1String("direction"))
            actual = GridKit::directionColour(text);
        else if (kind == QLatin1String("offset"))
            actual = GridKit::offsetColour(text);
        else
            actual = GridKit::signColour(text.toDouble());
        QCOMPARE(actual, colour);
    }
};

QTEST_MAIN(GridKitTest)
#include "tst_gridKit.moc"
