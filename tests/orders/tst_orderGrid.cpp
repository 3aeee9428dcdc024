// The order history grid, the order-query record it is built from, and the
// tab container that holds the order views.

#include "OrdersTestSupport.h"
#include "TestCatalogue.h"
#include "catalogue/InstrumentConfig.h"
#include "orders/OrderCells.h"
#include "orders/OrderHistoryModel.h"
#include "orders/SortKeyItem.h"
#include "orders/fillGrid.h"
#include "orders/orderGrid.h"
#include "orders/orderTab.h"
#include "orders/pendingOrderGrid.h"
#include "trading/RtnOrderRecord.h"
#include "trading/TradeMetaTypes.h"
#include "widgets/DisplayOptions.h"
#include "widgets/DisplayStyle.h"
#include "widgets/FileDialogSeam.h"
#include "widgets/GridKit.h"
#include "widgets/SortingPause.h"
#include "widgets/ThemeColours.h"
#include "widgets/logGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QtTest>

#include <cstring>

using namespace OrdersTest;

namespace {

// An order with a fixed body: sell, close today, 4 lots of which 1 is traded. Tests vary the
// number and status here and overwrite other keys in the returned map. The equal insert times make
// records tie on time unless a test changes them.
QMap<QString, QString> callbackRecord(const QString& id, const QString& status)
{
    return {{"OrderSysID", id},
            {"OrderStatus", status},
            {"InstrumentID", "IF2509"},
            {"Direction", "1"},
            {"Offset", "3"},
            {"LimitPrice", "3456.2"},
            {"VolumeTotalOriginal", "4"},
            {"VolumeTraded", "1"},
            {"InsertDate", "20240102"},
            {"InsertTime", "10:00:01"},
            {"StatusMsg", QStringLiteral("部分成交")}};
}

// The order history's rows again as a grid of the kernel's cells, for the
// desk features to compare: the same column table, panel title and shown columns.
class CellsPanel : public baseWidget {
public:
    // Copies the rows as they stand now, texts and hidden columns included. Later changes to the
    // source are not followed, so a test sets sort, rows and shown columns first and builds this
    // panel afterwards.
    explicit CellsPanel(const QTableView* rows)
    {
        table = new QTableWidget(this);
        GridKit::setupGridTable(table, orderGrid::columns(), QAbstractItemView::ExtendedSelection);
        installGridMenu(table, QStringLiteral("所有委托单"));
        const auto& columns = orderGrid::columns();
        // Rows are appended in the order shown. The time cells get sort key 0 in place of the real
        // moment, which is enough for comparing texts; rowsSortAsGridCells, which compares
        // sorting, passes the history's own key.
        for (int row = 0; row < GridCells::rowCount(rows); ++row) {
            table->insertRow(row);
            for (int c = 0; c < orderGrid::ColumnCount; ++c) {
                const QString text = GridCells::cellText(rows, row, c);
                if (columns.at(c).kind == GridColumn::Kind::Time)
                    OrderCells::setTimeCell(table, row, c, text, 0);
                else
                    GridKit::putCell(table, row, c, columns, text);
            }
        }
        for (int c = 0; c < orderGrid::ColumnCount; ++c)
            table->setColumnHidden(c, rows->isColumnHidden(c));
    }
    // Child of the panel, which deletes it; callers use the pointer while the panel lives.
    QTableWidget* table = nullptr;
};

} // namespace

// Orders reach the history by two routes here: addOrderRecord takes one map, as from a callback,
// and updateOrdersFromQuery takes a whole vector of mt5RtnOrder. The tests build their own grids,
// so what they share is the catalogue singleton, reset around each test, and the process-wide
// display style and file dialog handler, which the tests that change them put back.
class OrderGridTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void queryRecordConversion();
    void queryRecordEdgeCases();

    void queryAnswerGivesOnePendingOrder();
    void queryAnswerReplacesRows();
    void queuedQueryAnswer();
    void callbackRewritesRowInPlace();
    void emptyOrderNumberIsSkipped();
    void statusTextsAndColours_data();
    void statusTextsAndColours();
    void offsetTexts_data();
    void offsetTexts();
    void priceDecimals_data();
    void priceDecimals();
    void orderNumbersSortByValue();
    void rowsSortAsGridCells_data();
    void rowsSortAsGridCells();
    void deskFeaturesReadTheRowsAsCells();
    void displayOptionsReachTheRows();
    void insertTimesSortByTheMomentNotTheText();
    void hiddenColumns();
    void orderTypeIsHiddenAtTheEnd();
    void orderTypeOfQueryAnswer_data();
    void orderTypeOfQueryAnswer();
    void tabs();

private:
    // Folder for the test catalogue. It lives as long as the test object, so init loads through
    // the same path each time.
    QTemporaryDir m_dir;
};

void OrderGridTest::initTestCase()
{
    // Queued calls and signal spies look argument types up by name in Qt's registry, so the types
    // must be registered before the first test runs.
    registerTradeMetaTypes();
    // The name is written without a blank after the comma, the form to which Qt normalises
    // signatures.
    qRegisterMetaType<QMap<QString, QString>>("QMap<QString,QString>");
}

void OrderGridTest::init()
{
    // The catalogue is a singleton and outlives a test, so it is cleared before loading. If the
    // load fails, QtTest skips the test function instead of running it with missing contracts.
    InstrumentConfig::instance()->resetForTesting();
    QVERIFY2(TestCatalogue::load(m_dir.path(), contracts()), "the test catalogue must load");
}

void OrderGridTest::cleanup()
{
    InstrumentConfig::instance()->resetForTesting();
}

void OrderGridTest::queryRecordConversion()
{
    const QMap<QString, QString> expected = {{"ExchangeId", "CFFEX"},
                                             {"InstrumentID", "IF2509"},
                                             {"OrderRef", "12"},
                                             {"Direction", "0"},
                                             {"Offset", "0"},
                                             {"LimitPrice", "3521.4"},
                                             {"VolumeTotalOriginal", "3"},
                                             {"VolumeTraded", "1"},
                                             {"OrderSysID", "1001"},
                                             {"OrderStatus", "1"},
                                             {"StatusMsg", QStringLiteral("未成交")},
                                             {"InsertDate", "20240102"},
                                             {"InsertTime", "10:00:01"},
                                             {"CancelTime", ""},
                                             {"FrontId", "1"},
                                             {"SessionId", "-7"}};
    // The order number goes in with leading blanks and comes out trimmed. Whole maps are compared,
    // so an extra key fails as surely as a wrong value, and a field added to the record must be
    // added to the expected map.
    QCOMPARE(orderRecordFromRtnOrder(rtnOrder("  1001", '1', "10:00:01", 3, 1)), expected);
}

void OrderGridTest::queryRecordEdgeCases()
{
    // An order number of blanks alone trims to nothing, and the status 'x' has no text of its own,
    // so it must pass through as it is.
    mt5RtnOrder o = rtnOrder("      ", 'x', "10:00:01");
    o.LimitPrice = 1234567;
    // A text that fills its field without a NUL ends at the field's edge.
    std::memset(o.InsertTime, '9', sizeof o.InsertTime);
    const QMap<QString, QString> r = orderRecordFromRtnOrder(o);
    QCOMPARE(r.value("OrderSysID"), QString());
    // The price text has six significant digits, so 1234567 turns into exponent form and loses its
    // last digit.
    QCOMPARE(r.value("LimitPrice"), QString("1.23457e+06"));
    QCOMPARE(r.value("OrderStatus"), QString("x"));
    QCOMPARE(r.value("InsertTime"), QString(9, QLatin1Char('9')));

    // The same order through the grid: with an empty number there is nothing to find its row by on
    // a later report, so neither a row nor a hand-over may result.
    orderGrid grid;
    QSignalSpy pending(&grid, &orderGrid::addPendingOrder);
    grid.updateOrdersFromQuery({o});
    QCOMPARE(grid.table()->rowCount(), 0); // no order number yet: skipped
    QCOMPARE(pending.size(), 0);
}

void OrderGridTest::queryAnswerGivesOnePendingOrder()
{
    // The history hands working orders to the pending grid through addPendingOrder. The spy
    // listens to the same signal, so the test can check both the map that was handed over and the
    // row made from it.
    orderGrid history;
    pendingOrderGrid working;
    connect(&history, &orderGrid::addPendingOrder, &working, &pendingOrderGrid::updatePendingOrderFromOrder);
    QSignalSpy pending(&history, &orderGrid::addPendingOrder);

    // One filled, one working and one cancelled order. All three become history rows, newest
    // insert time first, but the one with status '3' alone is handed on.
    history.updateOrdersFromQuery(
        {rtnOrder("101", '0', "09:30:00"), rtnOrder("102", '3', "10:15:00", 5, 2), rtnOrder("103", '5', "09:45:00")});
    QCOMPARE(columnTexts(history.table(), orderGrid::OrderSysId), (QStringList{"102", "103", "101"}));
    QCOMPARE(columnTexts(history.table(), orderGrid::Status),
             (QStringList{QStringLiteral("未成交"), QStringLiteral("已撤单"), QStringLiteral("全部成交")}));
    QCOMPARE(pending.size(), 1);
    // The handed map carries shown words for direction and offset but the raw code for the status,
    // so the receiver must accept both forms. PendingVolume is worked out on the way: 5 ordered
    // less 2 traded leaves 3.
    const QMap<QString, QString> handed = pending.first().at(0).value<QMap<QString, QString>>();
    const QMap<QString, QString> expected = {{"OrderSysID", "102"},
                                             {"InstrumentID", "IF2509"},
                                             {"Direction", QStringLiteral("买")},
                                             {"Offset", QStringLiteral("开仓")},
                                             {"LimitPrice", "3521.4"},
                                             {"VolumeTotalOriginal", "5"},
                                             {"PendingVolume", "3"},
                                             {"InsertTime", "20240102 10:15:00"},
                                             {"StatusMsg", QStringLiteral("未成交")},
                                             {"OrderStatus", "3"}};
    QCOMPARE(handed, expected);

    QCOMPARE(working.table()->rowCount(), 1);
    // The contract's display name and the 投机 text are not in the handed map; the pending grid adds
    // them itself.
    QCOMPARE(workingRowText(working.table(), 0),
             QStringLiteral("102|IF2509|沪深300指数2509|买|开仓|5|3|3521.4|20240102 10:15:00|未成交|投机|未成交"));
    QCOMPARE(working.selectedOrderSysId(), QString()); // listed, not picked: only a click picks
    // Both grids draw the time alone; the rows above keep the date for the hand-over.
    auto* historyTime =
        qobject_cast<QStyledItemDelegate*>(history.table()->itemDelegateForColumn(orderGrid::InsertTime));
    auto* workingTime =
        qobject_cast<QStyledItemDelegate*>(working.table()->itemDelegateForColumn(pendingOrderGrid::InsertTime));
    // The cast gives null for a delegate of another type, so this check must come before the calls
    // below.
    QVERIFY(historyTime && workingTime);
    // The delegate drops the date while drawing. The cell's own text stays "20240102 10:15:00".
    QCOMPARE(historyTime->displayText(cellText(history.table(), 0, orderGrid::InsertTime), QLocale()),
             QStringLiteral("10:15:00"));
    QCOMPARE(workingTime->displayText(working.table()->item(0, pendingOrderGrid::InsertTime)->text(), QLocale()),
             QStringLiteral("10:15:00"));
}

void OrderGridTest::queryAnswerReplacesRows()
{
    // A query answer is the complete list, not an addition: order 900 from an earlier callback
    // goes when it is missing from the answer, and an empty answer empties the grid.
    orderGrid grid;
    grid.addOrderRecord(callbackRecord("900", "3"));
    grid.updateOrdersFromQuery({rtnOrder("101", '0', "09:30:00")});
    QCOMPARE(columnTexts(grid.table(), orderGrid::OrderSysId), QStringList{"101"});
    grid.updateOrdersFromQuery({});
    QCOMPARE(grid.table()->rowCount(), 0);
}

void OrderGridTest::queuedQueryAnswer()
{
    // The answer crosses threads as a queued copy of the vector.
    orderGrid grid;
    QObject sender;
    // The method is found by name at run time, so renaming it or changing its parameter type
    // breaks this call without a compile error. The returned flag is what reports that.
    const bool invoked = QMetaObject::invokeMethod(
        &grid, "updateOrdersFromQuery", Qt::QueuedConnection,
        Q_ARG(std::vector<mt5RtnOrder>, std::vector<mt5RtnOrder>{rtnOrder("101", '3', "09:30:00")}));
    QVERIFY(invoked);
    // A queued call waits for the event loop, so nothing has happened yet. QTRY_COMPARE then
    // processes events until the row appears or its time runs out.
    QCOMPARE(grid.table()->rowCount(), 0);
    QTRY_COMPARE(grid.table()->rowCount(), 1);
}

void OrderGridTest::callbackRewritesRowInPlace()
{
    // The third record repeats order 1001 with a new status. It must change the row that is there,
    // leaving two rows, not add a third.
    orderGrid grid;
    grid.addOrderRecord(callbackRecord("1001", "3"));
    grid.addOrderRecord(callbackRecord("1002", "3"));
    grid.addOrderRecord(callbackRecord("1001", "1"));
    QCOMPARE(grid.table()->rowCount(), 2);
    // The row is looked up by number because the records have the same insert time, so its place
    // among ties is not what this test is about.
    const int row = columnTexts(grid.table(), orderGrid::OrderSysId).indexOf("1001");
    // The volumes read 4 ordered, 3 left, 1 traded, the middle one worked out from the others. The
    // exchange name is asked of the catalogue, so the test does not depend on its wording.
    QCOMPARE(
        historyRowText(grid.table(), row),
        QStringLiteral("1001|IF2509|沪深300指数2509|卖|平今|部分成交|3456.2|4|3|1||投机|部分成交|20240102 10:00:01||") +
            InstrumentConfig::instance()->exchangeDisplayName("IF2509"));
}

void OrderGridTest::emptyOrderNumberIsSkipped()
{
    // ignoreMessage has to come before the call it belongs to, and the test fails if the message
    // does not appear. The three texts thus show which check turned the input away: empty number,
    // empty record, or a row outside the grid, here row 0 of an empty one.
    orderGrid grid;
    QTest::ignoreMessage(QtDebugMsg, "orderGrid::addOrderRecord - OrderSysID为空，跳过");
    grid.addOrderRecord(callbackRecord("", "3"));
    QTest::ignoreMessage(QtDebugMsg, "orderGrid::addOrderRecord - 数据为空");
    grid.addOrderRecord({});
    QCOMPARE(grid.table()->rowCount(), 0);
    QTest::ignoreMessage(QtDebugMsg, "orderGrid::updateOrderRow - 无效行号: 0");
    grid.updateOrderRow(0, callbackRecord("1", "3"));
}

void OrderGridTest::statusTextsAndColours_data()
{
    // Codes 2, 4 and 5 share one text and colour. A code without a text, such as "b", is shown as
    // itself in the plain colour, so an unexpected status stays visible.
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("0") << "0" << QStringLiteral("全部成交") << ThemeColours::colour(ThemeColour::StatusFilled);
    QTest::newRow("1") << "1" << QStringLiteral("部分成交") << ThemeColours::colour(ThemeColour::StatusPartial);
    QTest::newRow("2") << "2" << QStringLiteral("已撤单") << ThemeColours::colour(ThemeColour::StatusCancelled);
    QTest::newRow("4") << "4" << QStringLiteral("已撤单") << ThemeColours::colour(ThemeColour::StatusCancelled);
    QTest::newRow("5") << "5" << QStringLiteral("已撤单") << ThemeColours::colour(ThemeColour::StatusCancelled);
    QTest::newRow("3") << "3" << QStringLiteral("未成交") << ThemeColours::colour(ThemeColour::StatusNotTraded);
    QTest::newRow("a") << "a" << QStringLiteral("已提交") << ThemeColours::colour(ThemeColour::StatusSubmitted);
    QTest::newRow("b is shown as itself in the plain text colour")
        << "b" << QStringLiteral("b") << ThemeColours::colour(ThemeColour::Text);
}

void OrderGridTest::statusTextsAndColours()
{
    QFETCH(QString, status);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    orderGrid grid;
    grid.addOrderRecord(callbackRecord("1", status));
    QCOMPARE(cellText(grid.table(), 0, orderGrid::Status), text);
    QCOMPARE(GridCells::cellData(grid.table(), 0, orderGrid::Status, Qt::ForegroundRole).value<QBrush>().color(),
             colour);
}

void OrderGridTest::offsetTexts_data()
{
    // An invalid QColor in the last two columns means that the cell has no colour of its own. The
    // last row passes words that are already translated: they must come through unchanged and
    // still get the colour of their meaning.
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("texts");
    QTest::addColumn<QColor>("directionColour");
    QTest::addColumn<QColor>("offsetColour");
    QTest::newRow("buy open") << "0"
                              << "0" << QStringLiteral("买|开仓") << ThemeColours::colour(ThemeColour::Up)
                              << ThemeColours::colour(ThemeColour::OffsetOpen);
    QTest::newRow("sell close") << "1"
                                << "1" << QStringLiteral("卖|平仓") << ThemeColours::colour(ThemeColour::Down)
                                << ThemeColours::colour(ThemeColour::OffsetClose);
    QTest::newRow("close yesterday") << "1"
                                     << "4" << QStringLiteral("卖|平昨") << ThemeColours::colour(ThemeColour::Down)
                                     << ThemeColours::colour(ThemeColour::OffsetClose);
    QTest::newRow("other codes as themselves") << "7"
                                               << "8" << QStringLiteral("7|8") << QColor() << QColor();
    QTest::newRow("shown words keep their colours")
        << QStringLiteral("买") << QStringLiteral("强平") << QStringLiteral("买|强平")
        << ThemeColours::colour(ThemeColour::Up) << ThemeColours::colour(ThemeColour::OffsetClose);
}

void OrderGridTest::offsetTexts()
{
    QFETCH(QString, direction);
    QFETCH(QString, offset);
    QFETCH(QString, texts);
    QFETCH(QColor, directionColour);
    QFETCH(QColor, offsetColour);
    orderGrid grid;
    QMap<QString, QString> r = callbackRecord("1", "3");
    r["Direction"] = direction;
    r["Offset"] = offset;
    grid.addOrderRecord(r);
    QCOMPARE(cellsText(grid.table(), 0, {orderGrid::Direction, orderGrid::Offset}), texts);
    // A brush that was never set still reports a colour, black, which would look like a chosen
    // one. Comparing with the foreground of a fresh item tells the two apart, and "not set"
    // becomes an invalid QColor as in the data rows.
    const QBrush defaultBrush = QTableWidgetItem().foreground();
    const auto colourOf = [&](int column) {
        const QBrush brush = GridCells::cellData(grid.table(), 0, column, Qt::ForegroundRole).value<QBrush>();
        return brush == defaultBrush ? QColor() : brush.color();
    };
    QCOMPARE(colourOf(orderGrid::Direction), directionColour);
    QCOMPARE(colourOf(orderGrid::Offset), offsetColour);
}

void OrderGridTest::priceDecimals_data()
{
    // XX999 is not in the test catalogue, so it covers the fallback: two decimals and an empty
    // exchange code.
    QTest::addColumn<QString>("contract");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("exchange");
    QTest::newRow("tick 0.2: one decimal") << "IF2509"
                                           << "3456.2"
                                           << "3456.2"
                                           << "CFFEX";
    QTest::newRow("unknown contract: two decimals") << "XX999"
                                                    << "3456.2"
                                                    << "3456.20"
                                                    << "";
    QTest::newRow("tick 5: none, no grouping") << "zn2510"
                                               << "22345"
                                               << "22345"
                                               << "SHFE";
}

void OrderGridTest::priceDecimals()
{
    QFETCH(QString, contract);
    QFETCH(QString, price);
    QFETCH(QString, shown);
    QFETCH(QString, exchange);
    orderGrid grid;
    QMap<QString, QString> r = callbackRecord("1", "3");
    r["InstrumentID"] = contract;
    r["LimitPrice"] = price;
    grid.addOrderRecord(r);
    QCOMPARE(cellText(grid.table(), 0, orderGrid::Price), shown);
    // The exchange column shows the catalogue's exchange display name.
    QCOMPARE(cellText(grid.table(), 0, orderGrid::Exchange),
             InstrumentConfig::instance()->exchangeDisplayName(contract));
    // The check on the cell compares it with the catalogue's own answer, so a wrong catalogue
    // entry would pass there. This one compares the exchange code with a literal.
    QCOMPARE(InstrumentConfig::instance()->exchangeOf(contract), exchange);
}

void OrderGridTest::orderNumbersSortByValue()
{
    orderGrid grid;
    // As text these would sort 10, 100, 9; by value 9, 10, 100. They arrive in neither order, so
    // the test cannot pass without a sort by value.
    for (const char* id : {"10", "9", "100"})
        grid.addOrderRecord(callbackRecord(QLatin1String(id), "3"));
    grid.table()->model()->sort(orderGrid::OrderSysId, Qt::AscendingOrder);
    QCOMPARE(columnTexts(grid.table(), orderGrid::OrderSysId), (QStringList{"9", "10", "100"}));
}

void OrderGridTest::rowsSortAsGridCells_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("thenColumn"); // a header click afterwards
    // Covers every column in both directions, followed by a click on the column five further on,
    // wrapping at the end: column 0 is followed by column 5.
    for (int column = 0; column < orderGrid::ColumnCount; ++column) {
        for (int order : {int(Qt::AscendingOrder), int(Qt::DescendingOrder)}) {
            const int then = (column + 5) % orderGrid::ColumnCount;
            QTest::addRow("%s %s, then %s", qPrintable(orderGrid::columns().at(column).header),
                          order == Qt::AscendingOrder ? "ascending" : "descending",
                          qPrintable(orderGrid::columns().at(then).header))
                << column << order << then;
        }
    }
}

// The history's rows, changed record by record under any sort, stand where
// a grid of the kernel's cells (GridKit's, a time cell that sorts by its
// moment) stands when each record puts its row on top and the grid then sorts
// stably: the same texts in the same order, ties included.
void OrderGridTest::rowsSortAsGridCells()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(int, thenColumn);

    // Both grids get the sort while still empty, so each record below has to be placed under it
    // rather than sorted in afterwards.
    orderGrid history;
    history.restoreSort(history.table(), column, Qt::SortOrder(order), true);
    QTableWidget cells;
    const auto& columns = orderGrid::columns();
    GridKit::setupGridTable(&cells, columns, QAbstractItemView::ExtendedSelection);
    cells.setSortingEnabled(true);
    cells.sortItems(column, Qt::SortOrder(order));
    cells.horizontalHeader()->setSortIndicator(column, Qt::SortOrder(order));

    // Ties in every column: a few contracts, statuses, prices (some the same
    // at the shown decimals), lots, seconds and order numbers of any length;
    // orders seen again with another status, price or time.
    const QStringList contracts = {"IF2509", "zn2510", "rb2510", "jm2601", "XX999"};
    const QStringList statuses = {"3", "1", "0", "5", "a", "x"};
    QList<QMap<QString, QString>> records;
    for (int i = 0; i < 60; ++i) {
        // Indexes 7 and 47 both give order 7, the other indexes distinct numbers, so 60 records
        // make 59 orders. The second report of order 7 changes its status from "5" to "x", its
        // seconds from 07 to 02 and its price from 3500.01 to 3501.26.
        QMap<QString, QString> r = callbackRecord(QString::number(i % 40 == 7 ? 7 : (i * 37) % 1000), "3");
        r["InstrumentID"] = contracts.at(i % contracts.size());
        r["OrderStatus"] = statuses.at((i / 2) % statuses.size());
        r["Direction"] = QString::number(i % 3 == 0 ? 0 : 1);
        r["Offset"] = QString::number(i % 4);
        // The extra 0.01 on odd indexes vanishes where fewer decimals are shown: indexes 0 and 35,
        // both IF2509, have 3500 and 3500.01 but the same text at one decimal.
        r["LimitPrice"] = QString::number(3500 + (i % 7) * 0.25 + (i % 2) * 0.01);
        r["VolumeTotalOriginal"] = QString::number(1 + i % 5);
        r["VolumeTraded"] = QString::number(i % 2);
        r["InsertTime"] = QStringLiteral("10:00:%1").arg(i % 9, 2, 10, QLatin1Char('0'));
        // Every eleventh record lies a day earlier with the same range of seconds, so a sort by
        // time of day alone would put it in the wrong place.
        r["InsertDate"] = i % 11 == 0 ? "20240101" : "20240102";
        r["StatusMsg"] = i % 3 == 0 ? QStringLiteral("已撤单") : QStringLiteral("未成交");
        // Time condition "1" with volume condition "1" is the pair shown as FAK, and "3" with "1"
        // the ordinary one, so the type column has ties of two kinds.
        r["TimeCondition"] = i % 5 == 0 ? "1" : "3";
        r["VolumeCondition"] = i % 5 == 0 ? "1" : "1";
        records.append(r);
    }
    // Brings one order from the history into the comparison grid, so the history must have taken
    // the record first. A known order keeps its row; a new one goes on top, which decides where it
    // stands among ties once the grid sorts.
    const auto putCells = [&](const QString& id) {
        const int shown = history.model()->rowOf(id);
        int row = GridCells::rowWith(&cells, orderGrid::OrderSysId, id);
        if (row < 0) {
            cells.insertRow(0);
            row = 0;
        }
        for (int c = 0; c < orderGrid::ColumnCount; ++c) {
            const QString text = cellText(history.table(), shown, c);
            if (columns.at(c).kind == GridColumn::Kind::Time)
                OrderCells::setTimeCell(
                    &cells, row, c, text,
                    GridCells::cellData(history.table(), shown, c, SortKeyItem::kSortKeyRole).toLongLong());
            else
                GridKit::putCell(&cells, row, c, columns, text);
        }
    };
    // Row texts in shown order, read through GridCells so that one function serves both kinds of
    // table.
    const auto rows = [](const QTableView* table) {
        QStringList out;
        for (int row = 0; row < GridCells::rowCount(table); ++row)
            out.append(rowText(table, row));
        return out;
    };
    for (const auto& r : qAsConst(records)) {
        history.addOrderRecord(r);
        {
            // With sorting on, a QTableWidget can move a row as soon as a cell in the sorted
            // column is set, and the remaining cells would land in another row. The inner block
            // ends the pause before the comparison below.
            const SortingPause pause(&cells);
            putCells(r.value("OrderSysID"));
        }
        // Compared after each record, not once at the end, so a failure points to the record that
        // caused it and a later sort cannot hide it.
        QCOMPARE(rows(history.table()), rows(&cells));
    }
    // Two grids that had both dropped their rows would agree as well, so the comparison needs a
    // real number of rows behind it.
    QVERIFY(history.table()->rowCount() > 30);

    // A header click sorts both alike, and a record after it goes where the cells' would.
    emit history.table()->horizontalHeader()->sectionClicked(thenColumn);
    // A first click on a column is expected to sort ascending, so the cells are given that order
    // directly.
    cells.sortItems(thenColumn, Qt::AscendingOrder);
    cells.horizontalHeader()->setSortIndicator(thenColumn, Qt::AscendingOrder);
    QCOMPARE(history.table()->horizontalHeader()->sortIndicatorSection(), thenColumn);
    QCOMPARE(rows(history.table()), rows(&cells));
    // Record 3 is order 111, which already has its row. Sent again, it must be placed under the
    // newly clicked sort, not under the one restored at the start.
    history.addOrderRecord(records.at(3));
    {
        const SortingPause pause(&cells);
        putCells(records.at(3).value("OrderSysID"));
    }
    QCOMPARE(rows(history.table()), rows(&cells));
}

// Copy, CSV export and the header's arrow and menu see the history's rows as
// they saw its cells: a grid of cells with the same texts gives the same bytes.
void OrderGridTest::deskFeaturesReadTheRowsAsCells()
{
    orderGrid history;
    for (int i = 0; i < 6; ++i) {
        QMap<QString, QString> r = callbackRecord(QString::number(100 + i * 7), i % 2 ? "3" : "0");
        r["LimitPrice"] = QString::number(3456.2 + i);
        r["InsertTime"] = QStringLiteral("10:00:0%1").arg(i);
        // One message holds quotes and a comma, the characters that a CSV field has to escape.
        r["StatusMsg"] = i == 2 ? QStringLiteral("引号\"里\",逗号") : QStringLiteral("部分成交");
        history.addOrderRecord(r);
    }
    // Sorted by a click, as the trader sorts: the header shows the arrow.
    emit history.table()->horizontalHeader()->sectionClicked(orderGrid::Price);
    // The arrow is part of the header text after a click, and the desk features must cope with it.
    QCOMPARE(GridCells::headerText(history.table(), orderGrid::Price), QStringLiteral("报单价格 ▲"));
    QCOMPARE(columnTexts(history.table(), orderGrid::Price).first(), QStringLiteral("3456.2"));
    // Must come before the CellsPanel is built, since the panel copies the hidden columns once.
    history.setColumnShown(history.table(), orderGrid::OrderType, true);
    CellsPanel cells(history.table());

    QCOMPARE(history.shownHeaders(history.table()), cells.shownHeaders(cells.table));
    QVERIFY(history.shownHeaders(history.table()).contains(QStringLiteral("订单类型")));
    QVERIFY(!history.shownHeaders(history.table()).contains(QStringLiteral("成交均价")));
    // Rows with gaps between them, first and last included, so that taking a continuous range
    // would be noticed.
    QCOMPARE(history.shownRows(history.table(), {0, 2, 5}), cells.shownRows(cells.table, {0, 2, 5}));

    QTemporaryDir folder;
    QString answer;
    // Stands in for the file dialog, which would otherwise wait for a user. It captures answer by
    // reference, so changing the variable changes the file chosen next.
    FileDialogSeam::setHandler([&answer](QWidget*, const QString&, const QString&, const QString&) { return answer; });
    // Exports through the menu as a user would, finding the entry by its text. If the entry is
    // missing or no file is written, the result is an empty array. The menu belongs to the caller,
    // hence the unique_ptr.
    const auto exported = [&](baseWidget& panel, QTableView* table, const QString& name) {
        answer = folder.filePath(name);
        std::unique_ptr<QMenu> menu(panel.gridMenu(table, QPoint(1, 1)));
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("导出CSV..."))
                action->trigger();
        }
        QFile file(answer);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray fromRows = exported(history, history.table(), "rows.csv");
    // The handler refers to a local variable and a failing check returns from the test at once, so
    // it is removed before the next check.
    FileDialogSeam::setHandler({});
    // Each quote is doubled and the field enclosed in quotes. This also rules out that the
    // comparison below passes on two empty exports.
    QVERIFY(fromRows.contains("\"引号\"\"里\"\",逗号\""));
    QCOMPARE(fromRows, [&] {
        FileDialogSeam::setHandler(
            [&answer](QWidget*, const QString&, const QString&, const QString&) { return answer; });
        const QByteArray bytes = exported(cells, cells.table, "cells.csv");
        FileDialogSeam::setHandler({});
        return bytes;
    }());

    history.table()->selectRow(1);
    history.copyRows(history.table(), baseWidget::selectedRows(history.table()));
    // Kept in a variable because the second copy overwrites the clipboard.
    const QString copied = QApplication::clipboard()->text();
    cells.copyRows(cells.table, {1});
    QCOMPARE(copied, QApplication::clipboard()->text());
    QVERIFY(copied.contains(QStringLiteral("报单价格")));
}

// A change of theme and font size reaches the history's rows as it reached
// its cells: every colour in the new theme, rows as high as the other grids'.
void OrderGridTest::displayOptionsReachTheRows()
{
    orderGrid history;
    const QStringList statuses = {"0", "1", "3", "5", "a", "x"};
    for (int i = 0; i < statuses.size(); ++i) {
        QMap<QString, QString> r = callbackRecord(QString::number(10 + i), statuses.at(i));
        r["Direction"] = QString::number(i % 2);
        r["Offset"] = QString::number(i % 3);
        history.addOrderRecord(r);
    }
    // The panel copies texts but no colours, so the loop below sets them cell by cell from the
    // history, still in the first theme. After the change of theme both grids have to arrive at
    // the new colours on their own.
    CellsPanel cells(history.table());
    cells.applyTableStyle(cells.table);
    const QList<int> coloured = {orderGrid::Direction, orderGrid::Offset, orderGrid::Status};
    for (int row = 0; row < history.table()->rowCount(); ++row) {
        for (int c : coloured) {
            const QVariant colour = GridCells::cellData(history.table(), row, c, Qt::ForegroundRole);
            // An invalid value means that the cell has no colour of its own; setting an empty
            // brush would turn that into a setting.
            if (colour.isValid())
                cells.table->item(row, c)->setForeground(colour.value<QBrush>());
        }
    }
    // Lists the colours row by row, with "-" for a cell without one, so that a missing colour
    // differs from any real one.
    const auto colours = [&](const QTableView* table) {
        QStringList out;
        for (int row = 0; row < GridCells::rowCount(table); ++row) {
            for (int c : coloured) {
                const QVariant colour = GridCells::cellData(table, row, c, Qt::ForegroundRole);
                out << (colour.isValid() ? colour.value<QBrush>().color().name() : QStringLiteral("-"));
            }
        }
        return out;
    };
    QCOMPARE(colours(history.table()), colours(cells.table));
    const QStringList light = colours(history.table());

    DisplayOptions dark;
    dark.theme = Theme::Dark;
    dark.fontPx = 20;
    DisplayStyle::apply(dark);
    // The display style applies to the whole process. The guard puts the defaults back even when a
    // check below fails and returns early.
    const auto restore = qScopeGuard([] { DisplayStyle::apply(DisplayOptions()); });
    QCOMPARE(colours(history.table()), colours(cells.table));
    // Without this, two grids that both ignored the change would still match each other.
    QVERIFY(colours(history.table()) != light);
    // Order "10" was given status "0", filled. Checking it against the dark theme's own value
    // shows that the colours are the right ones, not merely different. The row is looked up
    // because sorting decides where it stands.
    QCOMPARE(GridCells::cellData(history.table(), history.model()->rowOf("10"), orderGrid::Status, Qt::ForegroundRole)
                 .value<QBrush>()
                 .color(),
             ThemeColours::colour(ThemeColour::StatusFilled, Theme::Dark));
    QCOMPARE(history.table()->verticalHeader()->defaultSectionSize(),
             cells.table->verticalHeader()->defaultSectionSize());
    QVERIFY(history.table()->verticalHeader()->defaultSectionSize() > baseWidget::rowHeight() - 1);
}

void OrderGridTest::insertTimesSortByTheMomentNotTheText()
{
    // A night session: the evening's orders, then those after midnight.
    orderGrid history;
    pendingOrderGrid working;
    // Sorted newest first by clock text alone, the orders would come as 301, 304, 303, 302. By
    // moment, 303 and 302 of the following day come first, and 304, which arrives last, is the
    // oldest.
    const QList<QPair<QString, QString>> moments = {
        {"20240102", "23:59:58"}, {"20240103", "00:00:01"}, {"20240103", "01:30:00"}, {"20240102", "21:00:05"}};
    int id = 301;
    for (const auto& moment : moments) {
        QMap<QString, QString> record = callbackRecord(QString::number(id++), "3");
        record["InsertDate"] = moment.first;
        record["InsertTime"] = moment.second;
        history.addOrderRecord(record);
        working.updateOrder(record);
    }
    const QStringList newestFirst = {"303", "302", "301", "304"};
    QCOMPARE(columnTexts(history.table(), orderGrid::OrderSysId), newestFirst);
    QCOMPARE(columnTexts(working.table(), pendingOrderGrid::OrderSysId), newestFirst);

    // The same order once the cells show the time alone.
    {
        QTableWidget* table = working.table();
        const int timeColumn = pendingOrderGrid::InsertTime;
        // Takes off everything up to the first blank, so "20240102 23:59:58" becomes "23:59:58".
        // From then on the text no longer tells the day, and the right order can come only from
        // the key behind the cell.
        for (int row = 0; row < table->rowCount(); ++row)
            table->item(row, timeColumn)->setText(table->item(row, timeColumn)->text().section(' ', 1));
        // Sorting ascending first makes the descending sort move rows, so the result is not just
        // the order left from before.
        table->sortItems(timeColumn, Qt::AscendingOrder);
        table->sortItems(timeColumn, Qt::DescendingOrder);
        QCOMPARE(columnTexts(table, pendingOrderGrid::OrderSysId), newestFirst);
    }
    // The history's rows keep their record's texts; they sort by the moment
    // behind them, whatever sorted before.
    {
        QAbstractItemModel* model = history.table()->model();
        // Sorting by number first breaks up the time order, so the later sorts have to restore it
        // from the keys.
        model->sort(orderGrid::OrderSysId, Qt::AscendingOrder);
        model->sort(orderGrid::InsertTime, Qt::AscendingOrder);
        model->sort(orderGrid::InsertTime, Qt::DescendingOrder);
        QCOMPARE(columnTexts(history.table(), orderGrid::OrderSysId), newestFirst);
        // The four moments differ, so each key must be strictly greater than the one below it;
        // equal keys would mean that the day was lost.
        for (int row = 1; row < model->rowCount(); ++row)
            QVERIFY(model->index(row - 1, orderGrid::InsertTime).data(SortKeyItem::kSortKeyRole).toLongLong() >
                    model->index(row, orderGrid::InsertTime).data(SortKeyItem::kSortKeyRole).toLongLong());
    }
}

void OrderGridTest::hiddenColumns()
{
    // The two columns are still visible in an empty grid and are hidden when the first record
    // arrives, so a test that needs the final set of columns must add a record first.
    orderGrid grid;
    QCOMPARE(grid.table()->columnCount(), int(orderGrid::ColumnCount));
    QVERIFY(!grid.table()->isColumnHidden(orderGrid::AveragePrice));
    QVERIFY(!grid.table()->isColumnHidden(orderGrid::TradeTime));
    grid.addOrderRecord(callbackRecord("1", "3"));
    QVERIFY(grid.table()->isColumnHidden(orderGrid::AveragePrice));
    QVERIFY(grid.table()->isColumnHidden(orderGrid::TradeTime));
    QCOMPARE(grid.table()->horizontalHeader()->sortIndicatorSection(), int(orderGrid::InsertTime));
}

void OrderGridTest::orderTypeIsHiddenAtTheEnd()
{
    orderGrid grid;
    // Time condition "1" with volume condition "3" is the pair shown as FOK.
    QMap<QString, QString> record = callbackRecord("1", "3");
    record.insert("TimeCondition", "1");
    record.insert("VolumeCondition", "3");
    grid.addOrderRecord(record);
    // Added after layouts were first saved: last, and hidden until the trader shows it.
    QCOMPARE(int(orderGrid::OrderType), grid.table()->columnCount() - 1);
    QVERIFY(grid.table()->isColumnHidden(orderGrid::OrderType));
    QCOMPARE(GridCells::headerText(grid.table(), orderGrid::OrderType), QStringLiteral("订单类型"));
    QCOMPARE(GridCells::headerText(grid.table(), orderGrid::Exchange), QStringLiteral("交易所"));
    QCOMPARE(cellText(grid.table(), 0, orderGrid::OrderType), QStringLiteral("FOK"));
    QVERIFY(!grid.shownHeaders(grid.table()).contains(QStringLiteral("订单类型")));
    grid.setColumnShown(grid.table(), orderGrid::OrderType, true);
    QCOMPARE(grid.shownHeaders(grid.table()).last(), QStringLiteral("订单类型"));
    // Shown by the trader, it stays shown when the next order comes.
    QMap<QString, QString> later = callbackRecord("2", "3");
    // Eight seconds after the first order, so this one stands on row 0, where the checks below
    // read it.
    later.insert("InsertTime", "10:00:09");
    grid.addOrderRecord(later);
    QVERIFY(!grid.table()->isColumnHidden(orderGrid::OrderType));
    // A record without conditions says no type.
    QCOMPARE(cellText(grid.table(), 0, orderGrid::OrderSysId), QStringLiteral("2"));
    QCOMPARE(cellText(grid.table(), 0, orderGrid::OrderType), QString());
}

void OrderGridTest::orderTypeOfQueryAnswer_data()
{
    QTest::addColumn<char>("timeCondition");
    QTest::addColumn<char>("volumeCondition");
    QTest::addColumn<QString>("shown");
    // Time condition '1' makes the type depend on the volume condition: '1' and '2' give FAK, '3'
    // gives FOK. A NUL stands for a condition that was not given, and then the cell stays empty
    // instead of showing a guess.
    QTest::newRow("the day") << '3' << '1' << QStringLiteral("普通");
    QTest::newRow("FAK") << '1' << '1' << "FAK";
    QTest::newRow("FAK with a least volume") << '1' << '2' << "FAK";
    QTest::newRow("FOK") << '1' << '3' << "FOK";
    QTest::newRow("no volume condition") << '1' << '\0' << "";
    QTest::newRow("no conditions") << '\0' << '\0' << "";
}

void OrderGridTest::orderTypeOfQueryAnswer()
{
    QFETCH(char, timeCondition);
    QFETCH(char, volumeCondition);
    QFETCH(QString, shown);
    mt5RtnOrder o = rtnOrder("1001", '3', "10:00:01");
    o.TimeCondition = timeCondition;
    o.VolumeCondition = volumeCondition;
    orderGrid grid;
    QSignalSpy pending(&grid, &orderGrid::addPendingOrder);
    // The second order is one second later, which puts it on row 0 and the order under test on row
    // 1. It is filled, so 1001 alone is handed to the working orders.
    grid.updateOrdersFromQuery({o, rtnOrder("1002", '0', "10:00:02")});
    QCOMPARE(grid.table()->rowCount(), 2);
    QCOMPARE(cellText(grid.table(), 1, orderGrid::OrderSysId), QStringLiteral("1001"));
    QCOMPARE(cellText(grid.table(), 1, orderGrid::OrderType), shown);
    QCOMPARE(cellText(grid.table(), 0, orderGrid::OrderType), QString());
    // The working-orders grid gets the same texts as before.
    QCOMPARE(pending.size(), 1);
    using Record = QMap<QString, QString>;
    // The alias is needed because the comma inside the map type would split the macro's argument.
    // The condition is used for the history's own column and must not appear in the handed map.
    QVERIFY(!pending.first().at(0).value<Record>().contains("VolumeCondition"));
}

void OrderGridTest::tabs()
{
    orderTab tab;
    // The positions are fixed here together with the titles, and each accessor must return the
    // very widget that its tab shows. The casts give both sides of the comparison the same pointer
    // type.
    QCOMPARE(tab.count(), 4);
    QCOMPARE(tab.tabText(0), QStringLiteral("未成交单"));
    QCOMPARE(tab.tabText(1), QStringLiteral("所有委托单"));
    QCOMPARE(tab.tabText(2), QStringLiteral("成交"));
    QCOMPARE(tab.tabText(3), QStringLiteral("日志"));
    QCOMPARE(tab.widget(0), static_cast<QWidget*>(tab.pendingOrders()));
    QCOMPARE(tab.widget(1), static_cast<QWidget*>(tab.orderHistory()));
    QCOMPARE(tab.widget(2), static_cast<QWidget*>(tab.fills()));
    QCOMPARE(tab.widget(3), static_cast<QWidget*>(tab.logPanel()));
}

// The tests use widgets, the clipboard and the event loop, so they need the application object
// that this macro creates.
QTEST_MAIN(OrderGridTest)
#include "tst_orderGrid.moc"
