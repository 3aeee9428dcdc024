// The fills grid: one row per trade number, newest first, at most 100 rows.

#include "OrdersTestSupport.h"
#include "TestCatalogue.h"
#include "base/Clock.h"
#include "catalogue/InstrumentConfig.h"
#include "orders/fillGrid.h"
#include "widgets/ThemeColours.h"

#include <QHeaderView>
#include <QtTest>

using namespace OrdersTest;

namespace {

// Fill records, given as maps of text fields, go straight into a fillGrid through
// updateFillRecord, and the tests then read the cells back. The base record has a trade number and
// a time chosen by the caller; a test overwrites single fields of it to reach one case, such as an
// unknown exchange or a price that is no number. Trade times have no date, so the clock must be
// set before a record goes in, as it decides which day the fill belongs to. Names and price
// decimals come from the test catalogue, which is loaded before each test.
QMap<QString, QString> fill(const QString& tradeId, const QString& tradeTime)
{
    return {{"TradeID", tradeId},     {"InstrumentID", "IF2509"}, {"Direction", "0"},
            {"Offset", "0"},          {"Price", "3521.4"},        {"Volume", "2"},
            {"TradeTime", tradeTime}, {"ExchangeID", "CFFEX"},    {"OrderSysID", "1001"}};
}

} // namespace

// Each test builds its own grid, so rows, sorting and shown columns do not pass from one test to
// the next. A slot ending in _data supplies the rows for the test of the same name, and init and
// cleanup run around each of those rows.
class FillGridTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rowContents();
    void orderNumberIsHiddenAtTheEnd();
    void hundredAndFirstFillDropsOldest();
    void nightSessionSortsByRealTime_data();
    void nightSessionSortsByRealTime();
    void nightSessionDropsTheOldestFill();
    void repeatedTradeIdRewritesRow();
    void missingTradeTimeUsesInsertTime();
    void emptyRecords();
    void exchangeNames_data();
    void exchangeNames();
    void directionAndOffset_data();
    void directionAndOffset();
    void priceDecimals_data();
    void priceDecimals();

private:
    QTemporaryDir m_dir;
    // The time the grid sees as now. Tests that cross midnight assign to it between two fills.
    QDateTime m_now;
};

void FillGridTest::init()
{
    InstrumentConfig::instance()->resetForTesting();
    QVERIFY2(TestCatalogue::load(m_dir.path(), contracts()), "the test catalogue must load");
    // Trade times carry no date: the grid places them by the clock.
    m_now = QDateTime(QDate(2024, 1, 2), QTime(10, 30));
    // The lambda reads m_now at each call, so a new value counts from the next fill on without
    // setting the function again.
    Clock::setNowFunction([this] { return m_now; });
}

void FillGridTest::cleanup()
{
    // The clock function holds a pointer to this test object, so it is taken out again after each
    // test.
    Clock::reset();
    InstrumentConfig::instance()->resetForTesting();
}

void FillGridTest::nightSessionSortsByRealTime_data()
{
    // Fills as "trade time@the clock when it arrived"; the clock's date is
    // Tuesday 2024-01-02 unless it says +1 (the day after).
    QTest::addColumn<QString>("arrivals");
    QTest::addColumn<QString>("shown"); // trade times, top row first
    // Compared as plain text, 23:59:58 would stand on top; by real time it is the oldest of the
    // three and belongs at the bottom.
    QTest::newRow("live fills across midnight") << "23:59:58@23:59:58,00:00:01@+1 00:00:01,01:30:00@+1 01:30:00"
                                                << "01:30:00,00:00:01,23:59:58";
    QTest::newRow("arriving in another order") << "01:30:00@+1 01:30:00,23:59:58@+1 01:30:05,00:00:01@+1 01:30:09"
                                               << "01:30:00,00:00:01,23:59:58";
    // All three fills arrive at the same clock time, so neither the order nor the time of arrival
    // can give the expected order. At 08:50, 23:59:58 can only be from the evening before.
    QTest::newRow("replayed at the next morning's login")
        << "00:00:01@+1 08:50:00,23:59:58@+1 08:50:00,01:30:00@+1 08:50:00"
        << "01:30:00,00:00:01,23:59:58";
    // The 09:30:00 fill arrives last, at 21:00:02, and still goes to the bottom: it is a late
    // report from the same day, not the newest trade.
    QTest::newRow("the day session, then the night session") << "14:59:00@14:59:00,21:00:01@21:00:01,09:30:00@21:00:02"
                                                             << "21:00:01,14:59:00,09:30:00";
    // 10:30:40 arrives when our clock says 10:30:10, so it is 30 seconds ahead. If every time
    // later than the clock were moved to the day before, this fill would wrongly sink below
    // 10:29:00.
    QTest::newRow("an exchange clock a little ahead of ours") << "10:29:00@10:29:30,10:30:40@10:30:10"
                                                              << "10:30:40,10:29:00";
}

void FillGridTest::nightSessionSortsByRealTime()
{
    QFETCH(QString, arrivals);
    QFETCH(QString, shown);
    fillGrid grid;
    int id = 0;
    // An arrival such as "00:00:01@+1 00:00:01" splits at the @ into the trade time and the clock.
    // The prefix "+1 " moves the date to 2024-01-03 and is cut off by mid(3) before the time is
    // parsed.
    for (const QString& arrival : arrivals.split(QLatin1Char(','))) {
        const QString tradeTime = arrival.section(QLatin1Char('@'), 0, 0);
        QString clock = arrival.section(QLatin1Char('@'), 1);
        QDate day(2024, 1, 2);
        if (clock.startsWith(QLatin1String("+1 "))) {
            day = day.addDays(1);
            clock = clock.mid(3);
        }
        // The clock is set before the fill goes in, since the grid dates the fill by it. The trade
        // numbers count up from 5001, so each arrival makes a new row.
        m_now = QDateTime(day, QTime::fromString(clock, "hh:mm:ss"));
        grid.updateFillRecord(fill(QString::number(5001 + id++), tradeTime));
    }
    QCOMPARE(columnTexts(grid.table(), fillGrid::TradeTime).join(QLatin1Char(',')), shown);
}

void FillGridTest::nightSessionDropsTheOldestFill()
{
    // The 101st fill of a night goes in and the evening's oldest goes out,
    // however the times read as text.
    fillGrid grid;
    m_now = QDateTime(QDate(2024, 1, 3), QTime(1, 0));
    grid.updateFillRecord(fill("T-evening", "23:59:58"));
    // T1 gets 00:00:02 and T99 gets 00:01:40. With the evening fill that makes exactly 100 rows,
    // so nothing has been dropped yet.
    for (int i = 1; i <= 99; ++i)
        grid.updateFillRecord(fill(QString("T%1").arg(i), QTime(0, 0, 1).addSecs(i).toString("hh:mm:ss")));
    QCOMPARE(grid.table()->rowCount(), 100);
    QCOMPARE(cellText(grid.table(), 99, fillGrid::TradeId), QString("T-evening"));

    // The clock moves on first; otherwise the new fill would be half an hour ahead of it.
    m_now = QDateTime(QDate(2024, 1, 3), QTime(1, 30));
    grid.updateFillRecord(fill("T-newest", "01:30:00"));
    QCOMPARE(grid.table()->rowCount(), 100);
    const QStringList ids = columnTexts(grid.table(), fillGrid::TradeId);
    QVERIFY(!ids.contains("T-evening"));
    QCOMPARE(ids.first(), QString("T-newest"));
    // With the evening fill gone, T1 at 00:00:02 is the oldest one left and moves to the bottom.
    QCOMPARE(ids.last(), QString("T1"));

    // Sorted by another column, the oldest still goes, not the bottom row.
    grid.table()->sortItems(fillGrid::TradeId, Qt::AscendingOrder);
    // The grid is full again, so this fill pushes one out. T1 has the earliest time and must go,
    // wherever the sort by trade number has put it.
    grid.updateFillRecord(fill("T-later", "01:31:00"));
    QVERIFY(!columnTexts(grid.table(), fillGrid::TradeId).contains("T1"));
    QVERIFY(columnTexts(grid.table(), fillGrid::TradeId).contains("T-later"));
}

void FillGridTest::rowContents()
{
    fillGrid grid;
    grid.updateFillRecord(fill("5001", "10:00:02"));
    QCOMPARE(grid.table()->columnCount(), int(fillGrid::ColumnCount));
    // The record holds codes and no contract name: the name comes from the catalogue, and the
    // codes 0, 0 and CFFEX are turned into texts. Fee, profits, hedge and trade kind are not in
    // the record at all, so these cells show the grid's defaults.
    QCOMPARE(cellsText(grid.table(), 0,
                       {fillGrid::TradeId, fillGrid::Contract, fillGrid::Name, fillGrid::Direction, fillGrid::Offset,
                        fillGrid::Price, fillGrid::Volume, fillGrid::Fee, fillGrid::CloseProfit, fillGrid::TradeProfit,
                        fillGrid::Hedge, fillGrid::TradeTime, fillGrid::TradeKind, fillGrid::Exchange}),
             QStringLiteral("5001|IF2509|沪深300指数2509|买|开仓|3521.4|2|0.00|0|0.00|投机|10:00:02|普通成交|中金所"));
    // These three columns are filled, as the row above shows, but hidden from the trader.
    QVERIFY(grid.table()->isColumnHidden(fillGrid::Fee));
    QVERIFY(grid.table()->isColumnHidden(fillGrid::CloseProfit));
    QVERIFY(grid.table()->isColumnHidden(fillGrid::TradeProfit));
    QVERIFY(!grid.table()->isColumnHidden(fillGrid::Hedge));
    QCOMPARE(grid.table()->item(0, fillGrid::Direction)->foreground().color(), ThemeColours::colour(ThemeColour::Up));
    QCOMPARE(grid.table()->item(0, fillGrid::Offset)->foreground().color(),
             ThemeColours::colour(ThemeColour::OffsetOpen));
    QCOMPARE(int(grid.table()->item(0, fillGrid::Price)->textAlignment()), int(Qt::AlignCenter));
}

void FillGridTest::hundredAndFirstFillDropsOldest()
{
    fillGrid grid;
    const QTime start(9, 0, 0);
    // Arrival order differs from time order: the oldest trade arrives second.
    grid.updateFillRecord(fill("T-late", start.addSecs(200).toString("hh:mm:ss")));
    grid.updateFillRecord(fill("T-oldest", start.toString("hh:mm:ss")));
    // T1 to T98 run from 09:00:01 to 09:01:38. Together with T-late at 09:03:20 and T-oldest at
    // 09:00:00 they fill the 100 rows.
    for (int i = 1; i <= 98; ++i)
        grid.updateFillRecord(fill(QString("T%1").arg(i), start.addSecs(i).toString("hh:mm:ss")));
    QCOMPARE(grid.table()->rowCount(), 100);
    QCOMPARE(cellText(grid.table(), 99, fillGrid::TradeId), QString("T-oldest"));

    grid.updateFillRecord(fill("T-new", start.addSecs(300).toString("hh:mm:ss")));
    QCOMPARE(grid.table()->rowCount(), 100);
    const QStringList ids = columnTexts(grid.table(), fillGrid::TradeId);
    // T-late arrived first and T-oldest second, so dropping by arrival would take out the wrong
    // fill; the trade time decides.
    QVERIFY(!ids.contains("T-oldest"));
    QCOMPARE(ids.first(), QString("T-new"));
    QCOMPARE(ids.at(1), QString("T-late"));
    QCOMPARE(ids.last(), QString("T1"));
}

void FillGridTest::repeatedTradeIdRewritesRow()
{
    fillGrid grid;
    grid.updateFillRecord(fill("5001", "10:00:02"));
    grid.updateFillRecord(fill("5002", "10:00:03"));
    // The repeated fill has a later time, 10:00:04, than 5002 with 10:00:03. The row must
    // therefore not only be rewritten but also move to the top, and the count must stay at two.
    QMap<QString, QString> again = fill("5001", "10:00:04");
    again["Volume"] = "7";
    grid.updateFillRecord(again);
    QCOMPARE(columnTexts(grid.table(), fillGrid::TradeId), (QStringList{"5001", "5002"}));
    QCOMPARE(cellText(grid.table(), 0, fillGrid::Volume), QString("7"));
    QCOMPARE(grid.table()->horizontalHeader()->sortIndicatorSection(), int(fillGrid::TradeTime));
}

void FillGridTest::missingTradeTimeUsesInsertTime()
{
    fillGrid grid;
    // TradeTime is present but empty here, so a test for the missing key alone would not lead to
    // the insert time.
    QMap<QString, QString> r = fill("5001", QString());
    r["InsertTime"] = "09:59:59";
    grid.updateFillRecord(r);
    QCOMPARE(cellText(grid.table(), 0, fillGrid::TradeTime), QString("09:59:59"));
}

void FillGridTest::emptyRecords()
{
    fillGrid grid;
    grid.updateFillRecord({});
    // The expected message has to be announced before the call that writes it. The test also fails
    // if the text does not come, so it proves that the record was skipped for its empty trade
    // number.
    QTest::ignoreMessage(QtDebugMsg, "fillGrid::updateFillRecord - TradeID为空，跳过");
    grid.updateFillRecord(fill(QString(), "10:00:00"));
    QCOMPARE(grid.table()->rowCount(), 0);
}

void FillGridTest::exchangeNames_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    QTest::newRow("DCE") << "DCE" << QStringLiteral("大商所");
    QTest::newRow("SHFE") << "SHFE" << QStringLiteral("上期所");
    QTest::newRow("INE") << "INE" << QStringLiteral("上期能源");
    QTest::newRow("GFEX") << "GFEX" << QStringLiteral("广期所");
    QTest::newRow("CZCE") << "CZCE" << QStringLiteral("郑商所");
    QTest::newRow("unknown code unchanged") << "XYZ"
                                            << "XYZ";
    // Codes are matched with their case, so dce is treated like any unknown code and shown as it
    // came.
    QTest::newRow("lower case is unknown") << "dce"
                                           << "dce";
}

void FillGridTest::exchangeNames()
{
    QFETCH(QString, code);
    QFETCH(QString, shown);
    fillGrid grid;
    QMap<QString, QString> r = fill("1", "10:00:00");
    r["ExchangeID"] = code;
    grid.updateFillRecord(r);
    QCOMPARE(cellText(grid.table(), 0, fillGrid::Exchange), shown);
}

void FillGridTest::directionAndOffset_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("texts");
    QTest::newRow("sell close today") << "1"
                                      << "3" << QStringLiteral("卖|平今");
    QTest::newRow("close yesterday") << "1"
                                     << "4" << QStringLiteral("卖|平昨");
    QTest::newRow("close") << "0"
                           << "1" << QStringLiteral("买|平仓");
    // Unknown codes are shown as they are, so the trader sees the raw value and not a wrong
    // direction or an empty cell.
    QTest::newRow("other codes unchanged") << "x"
                                           << "y" << QStringLiteral("x|y");
}

void FillGridTest::orderNumberIsHiddenAtTheEnd()
{
    fillGrid grid;
    grid.updateFillRecord(fill("5001", "10:00:02"));
    // Added after layouts were first saved: last, and hidden until the trader shows it.
    QCOMPARE(int(fillGrid::OrderSysId), grid.table()->columnCount() - 1);
    QVERIFY(grid.table()->isColumnHidden(fillGrid::OrderSysId));
    QCOMPARE(grid.table()->horizontalHeaderItem(fillGrid::OrderSysId)->text(), QStringLiteral("报单编号"));
    QCOMPARE(cellText(grid.table(), 0, fillGrid::OrderSysId), QStringLiteral("1001"));
    // Copied and exported rows hold the shown columns only.
    QVERIFY(!grid.shownHeaders(grid.table()).contains(QStringLiteral("报单编号")));
    // Showing the column must also bring it into the list of shown headers, at the end, where it
    // stands in the table.
    grid.setColumnShown(grid.table(), fillGrid::OrderSysId, true);
    QCOMPARE(grid.shownHeaders(grid.table()).last(), QStringLiteral("报单编号"));
}

void FillGridTest::directionAndOffset()
{
    QFETCH(QString, direction);
    QFETCH(QString, offset);
    QFETCH(QString, texts);
    fillGrid grid;
    QMap<QString, QString> r = fill("1", "10:00:00");
    r["Direction"] = direction;
    r["Offset"] = offset;
    grid.updateFillRecord(r);
    QCOMPARE(cellsText(grid.table(), 0, {fillGrid::Direction, fillGrid::Offset}), texts);
}

void FillGridTest::priceDecimals_data()
{
    QTest::addColumn<QString>("contract");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("shown");
    QTest::newRow("tick 0.5: one decimal") << "jm2601"
                                           << "12345.5"
                                           << "12345.5";
    QTest::newRow("tick 5: none") << "zn2510"
                                  << "22345"
                                  << "22345";
    QTest::newRow("unknown contract: two") << "XX999"
                                           << "7"
                                           << "7.00";
    // The fallback to 0 keeps the decimals of the contract: a tick of 0.5 gives 0.0, not 0 or
    // 0.00.
    QTest::newRow("not a number reads 0") << "jm2601"
                                          << "n/a"
                                          << "0.0";
    // Qt's conversion to double accepts "inf" as a valid number, so checking for a failed
    // conversion would not be enough; the value must also be finite.
    QTest::newRow("inf reads 0") << "jm2601"
                                 << "inf"
                                 << "0.0";
}

void FillGridTest::priceDecimals()
{
    QFETCH(QString, contract);
    QFETCH(QString, price);
    QFETCH(QString, shown);
    fillGrid grid;
    QMap<QString, QString> r = fill("1", "10:00:00");
    r["InstrumentID"] = contract;
    r["Price"] = price;
    grid.updateFillRecord(r);
    QCOMPARE(cellText(grid.table(), 0, fillGrid::Price), shown);
    // A contract that the catalogue does not know has no name, so the name cell shows its code.
    if (contract == QLatin1String("XX999"))
        QCOMPARE(cellText(grid.table(), 0, fillGrid::Name), QString("XX999"));
}

// The grid is a widget, so the tests need the application object that this macro creates.
QTEST_MAIN(FillGridTest)
#include "tst_fillGrid.moc"
