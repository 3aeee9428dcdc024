// The quote board: its columns, rows from records, the ignore list, clicks,
// the saved list round trip, and the path from waiting ticks to the rows.

#include "FakeMarketData.h"
#include "GridCells.h"
#include "TestCatalogue.h"
#include "TestTicks.h"
#include "widgets/ThemeColours.h"

#include "base/AppPaths.h"
#include "base/Clock.h"
#include "base/PanelSettings.h"
#include "catalogue/InstrumentConfig.h"
#include "market/MarketRecordBuilder.h"
#include "market/MarketWorker.h"
#include "market/QuoteColumns.h"
#include "market/QuoteTable.h"
#include "market/marketWatch.h"
#include "widgets/NumericTableWidgetItem.h"
#include "widgets/ToneColour.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPaintEvent>
#include <QRegion>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <random>

// Quotes as the worker hands them to the board; the ticket's quick rows are records.
using Record = MarketQuotePtr;
using RecordList = MarketQuoteBatch;
using TextRecord = QMap<QString, QString>;

namespace {
// Each call uses a new, empty volume cache, so no volume from an earlier tick can enter this
// quote. The instrument data comes from the shared catalogue at the moment of the call, so records
// built before and after a change of the catalogue can differ. Where the builder yields no quote
// the result is a null pointer.
Record recordOf(const MarketTick& tick)
{
    MarketRecordBuilder::VolumeCache cache;
    std::optional<MarketQuote> quote = MarketRecordBuilder::buildQuote(tick, cache, *InstrumentConfig::instance());
    return quote ? std::make_shared<const MarketQuote>(std::move(*quote)) : Record();
}

// The default of -1 leaves the pre-settlement price as TestTicks::make() set it. Zero counts as a
// given value and is written to the tick. For example, recordOf("rb2510", 3500, 3480) describes a
// rise of 20.
Record recordOf(const QByteArray& contract, double last, double preSettle = -1)
{
    MarketTick tick = TestTicks::make(contract, last);
    if (preSettle >= 0)
        tick.preSettlementPrice = preSettle;
    return recordOf(tick);
}

QString text(const marketWatch& board, int row, int column)
{
    return GridCells::cellText(board.table(), row, column);
}

QStringList column(const marketWatch& board, int c)
{
    return GridCells::columnTexts(board.table(), c);
}

// The place must hold a cell, because the item is dereferenced without a check. A -1 from
// findRow() must not be passed on to here or to alignment().
QColor foreground(const marketWatch& board, int row, int c)
{
    return board.table()->item(row, c)->foreground().color();
}

int alignment(const marketWatch& board, int row, int c)
{
    return board.table()->item(row, c)->textAlignment();
}

// These colours are looked up during static initialisation, before QTEST_MAIN creates the
// application, so the lookup has to work without one. The tests compare with the colours in force
// at program start.
const QColor red = ThemeColours::colour(ThemeColour::Up);
const QColor green = ThemeColours::colour(ThemeColour::Down);
const QColor black = ThemeColours::colour(ThemeColour::Text);
const int centred = Qt::AlignCenter;
const int rightAligned = Qt::AlignRight | Qt::AlignVCenter;
} // namespace

// QtTest runs the private slots as tests in the order of their declaration. A slot ending in _data
// first fills the table for its test, and init() and cleanup() run around every row of that table.
// Each row therefore starts with a freshly loaded catalogue, a reset clock, an empty folder and a
// new fake library object.
class BoardTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void columns_data();
    void columns();
    void tableSettings();
    void recordAddsAFilledRow();
    void twoRecordsOfOneContractUpdateOneRow();
    void signColours_data();
    void signColours();
    void ignoredContractUntilSubscribedAgain();
    void sortedBoardKeepsItsOrderAsFiguresChange_data();
    void sortedBoardKeepsItsOrderAsFiguresChange();
    void deleteWhileSortedRemovesThatContract();
    void unknownExchangeLeavesColumnEmpty();
    void rowsRemovedBehindTheBoardAreFoundAgain();
    void addRowQuickAddsOnlyNewContracts();
    void addRowQuickStopsAtEmptyContract();
    void clickSendsTheRowToTheTicket();
    void subscribeContractAsksEveryTime();
    void savedListRoundTrip();
    void savedListKeepsContractsWithoutTicks();
    void waitingTicksReachTheBoardInOrder();
    void workerOnItsOwnThreadFeedsTheBoard();
    void priceColours_data();
    void priceColours();
    void staleQuotesUntilTheFirstFreshTick();
    void lateCatalogueRefreshesFallbackRows();
    void rowsUpdateInPlaceAndSortOncePerBatch_data();
    void rowsUpdateInPlaceAndSortOncePerBatch();
    void changedCellsAreRepainted();
    void changedCellsAreRepaintedWhereTheirColumnsWereMoved_data();
    void changedCellsAreRepaintedWhereTheirColumnsWereMoved();
    void sortedBoardRepaintsOnlyPlacesThatChanged_data();
    void sortedBoardRepaintsOnlyPlacesThatChanged();
    void shownBoardTakesALargeBatchInPasses_data();
    void shownBoardTakesALargeBatchInPasses();
    void waitingQuotesAreShownBeforeTheBoardGoesStale();
    void quietSortedCellsKeepTheModelsOrder_data();
    void quietSortedCellsKeepTheModelsOrder();

private:
    // Lives as long as the test object, because init() loads the contract list from it before
    // every test; m_dir, in contrast, is replaced each time.
    QTemporaryDir m_catalogueDir;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Created for every test but not loaded: a test that needs the library calls install() itself,
    // and until then the control methods have no functions to call.
    std::unique_ptr<FakeMarketData> m_fake;
    // The test clock, in milliseconds since the epoch. It stands still until a test adds to it.
    qint64 m_nowMs = 0;
};

void BoardTest::initTestCase()
{
    QVERIFY(m_catalogueDir.isValid());
}

void BoardTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The catalogue is a single shared object, so it is emptied before loading; otherwise
    // contracts of an earlier test, or the missing catalogue of
    // lateCatalogueRefreshesFallbackRows(), would carry over.
    InstrumentConfig::instance()->resetForTesting();
    QVERIFY2(TestCatalogue::load(m_catalogueDir.path(), marketContracts()), "contract list did not load");
    // Code that sleeps through Clock returns at once, so waits cost the tests no real time.
    Clock::setSleepFunction([](int) {});
    m_nowMs = QDateTime(QDate(2026, 12, 21), QTime(9, 30)).toMSecsSinceEpoch();
    // The function reads m_nowMs on each call instead of keeping a copy, which is what lets a test
    // move time by changing the member. It also holds this, so cleanup() has to take it out again.
    Clock::setNowFunction([this] { return QDateTime::fromMSecsSinceEpoch(m_nowMs); });
    m_fake = std::make_unique<FakeMarketData>();
}

// Undoes the shared state before the folder goes: the clock drops the function that refers to this
// object, the program folder is cleared, and the settings are reloaded so that they no longer stem
// from the test's folder. Only then are the fake library object and the temporary directory
// released.
void BoardTest::cleanup()
{
    Clock::reset();
    AppPaths::setProgramFolder(QString());
    PanelSettings::reload();
    m_fake.reset();
    m_dir.reset();
}

void BoardTest::cleanupTestCase()
{
    // The catalogue outlives this object, so the list loaded by the last init() is dropped here.
    InstrumentConfig::instance()->resetForTesting();
}

void BoardTest::columns_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("numeric");
    using Q = QuoteColumns;
    // One entry for each of the 24 columns: number, header text, start width in pixels and whether
    // the cells sort as numbers. The headers are UTF-8 literals and go through fromUtf8(), for the
    // comparison as well as for the row names.
    const struct {
        int column;
        const char* header;
        int width;
        bool numeric;
    } table[] = {{Q::deleteColumn, "", 25, false},
                 {Q::contractColumn, "合约", 85, false},
                 {Q::nameColumn, "名称", 140, false},
                 {Q::lastPriceColumn, "最新价", 90, true},
                 {Q::changeColumn, "涨跌", 90, true},
                 {Q::bidPriceColumn, "买价", 90, true},
                 {Q::bidVolumeColumn, "买量", 65, true},
                 {Q::askPriceColumn, "卖价", 90, true},
                 {Q::askVolumeColumn, "卖量", 65, true},
                 {Q::volumeColumn, "成交量", 100, true},
                 {Q::openInterestColumn, "持仓量", 90, true},
                 {Q::openInterestChangeColumn, "持仓增减", 100, true},
                 {Q::upperLimitColumn, "涨停价", 80, true},
                 {Q::lowerLimitColumn, "跌停价", 80, true},
                 {Q::openPriceColumn, "开盘价", 80, true},
                 {Q::preCloseColumn, "昨收盘", 80, true},
                 {Q::preSettleColumn, "昨结算", 80, true},
                 {Q::highPriceColumn, "最高价", 80, true},
                 {Q::lowPriceColumn, "最低价", 80, true},
                 {Q::nowVolumeColumn, "现量", 65, true},
                 {Q::changePercentColumn, "涨跌幅", 80, true},
                 {Q::turnoverColumn, "成交额", 130, true},
                 {Q::exchangeColumn, "交易所", 80, false},
                 {Q::tradeTimeColumn, "行情更新时间", 120, false}};
    for (const auto& c : table)
        QTest::newRow(qPrintable(QStringLiteral("column %1").arg(QString::fromUtf8(c.header))))
            << c.column << QString::fromUtf8(c.header) << c.width << c.numeric;
}

void BoardTest::columns()
{
    QFETCH(int, column);
    QFETCH(QString, header);
    QFETCH(int, width);
    QFETCH(bool, numeric);
    // Every data row checks one column on a board of its own, so the two batches below meet an
    // empty table first and a filled one second.
    marketWatch board;
    QCOMPARE(board.table()->columnCount(), int(QuoteColumns::count));
    const QTableWidgetItem* headerItem = board.table()->horizontalHeaderItem(column);
    // A column without a header item counts as having an empty header, so the delete column passes
    // either way.
    QCOMPARE(headerItem ? headerItem->text() : QString(), header);
    QCOMPARE(board.table()->columnWidth(column), width);

    // Both the first fill and an update give the column its cell kind: a
    // numeric cell puts "9" before "10", a text cell after it.
    const auto sortsByNumber = [&board, column] {
        // The comparison works on clones, so the board's own cell keeps its text and the sorted
        // table is not disturbed. clone() and the comparison operator are both virtual, so the
        // clones compare the way the cell itself does: as numbers 9 is less than 10, as texts "9"
        // comes after "10".
        std::unique_ptr<QTableWidgetItem> nine(board.table()->item(0, column)->clone());
        std::unique_ptr<QTableWidgetItem> ten(board.table()->item(0, column)->clone());
        nine->setText(QStringLiteral("9"));
        ten->setText(QStringLiteral("10"));
        return *nine < *ten;
    };
    board.onMarketDataReady({recordOf("rb2510", 3500)});
    QCOMPARE(sortsByNumber(), numeric);
    // The changed price sends the same contract through the update path; a cell replaced by one of
    // the wrong kind there would sort differently from now on.
    board.onMarketDataReady({recordOf("rb2510", 3510)});
    QCOMPARE(sortsByNumber(), numeric);
}

void BoardTest::tableSettings()
{
    marketWatch board;
    QTableWidget* table = board.table();
    QCOMPARE(table->rowCount(), 0);
    QVERIFY(!table->verticalHeader()->isVisible());
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(table->iconSize(), QSize(16, 32));
    QVERIFY(table->alternatingRowColors());
    QVERIFY(!table->horizontalHeader()->stretchLastSection());
    // Sorting is on from the start, with the contract column as the key. The tests that call
    // sortItems() change this state; the others rely on it for the order of their rows.
    QVERIFY(table->isSortingEnabled());
    QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), int(QuoteColumns::contractColumn));
    QCOMPARE(table->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);

    // Initially sorted by contract, ascending.
    board.onMarketDataReady({recordOf("rb2510", 3500), recordOf("IF2509", 3900), recordOf("au2512", 780)});
    QCOMPARE(column(board, QuoteColumns::contractColumn), (QStringList{"IF2509", "au2512", "rb2510"}));
}

void BoardTest::recordAddsAFilledRow()
{
    marketWatch board;
    MarketTick tick = TestTicks::make("rb2510", 3500);
    // A pre-settlement price other than the last price makes the change 20 instead of 0, so the
    // change columns carry real figures in the comparison below.
    tick.preSettlementPrice = 3480;
    // A single-digit millisecond count shows whether the time is padded to three digits: 5 has to
    // appear as .005.
    tick.updateMillisec = 5;
    const Record record = recordOf(tick);
    board.onMarketDataReady({record});

    QCOMPARE(board.table()->rowCount(), 1);
    QCOMPARE(board.findRow("rb2510"), 0);
    QCOMPARE(board.findRow("au2512"), -1);
    using Q = QuoteColumns;
    // Pairs each column with the key of its value in the record. The expected text is taken from
    // the record itself, so this loop checks that every value lands in its own column, while the
    // literal texts after it check what the values look like. The delete, exchange and trade time
    // columns are not in the list and are checked on their own.
    const QList<QPair<int, const char*>> keys = {{Q::contractColumn, "contract"},
                                                 {Q::nameColumn, "contractName"},
                                                 {Q::lastPriceColumn, "lastPrice"},
                                                 {Q::changeColumn, "change"},
                                                 {Q::bidPriceColumn, "bidPrice"},
                                                 {Q::bidVolumeColumn, "bidVolume"},
                                                 {Q::askPriceColumn, "askPrice"},
                                                 {Q::askVolumeColumn, "askVolume"},
                                                 {Q::volumeColumn, "volume"},
                                                 {Q::openInterestColumn, "openInterest"},
                                                 {Q::openInterestChangeColumn, "openInterestChange"},
                                                 {Q::upperLimitColumn, "upperLimit"},
                                                 {Q::lowerLimitColumn, "lowerLimit"},
                                                 {Q::openPriceColumn, "openPrice"},
                                                 {Q::preCloseColumn, "preClose"},
                                                 {Q::preSettleColumn, "preSettle"},
                                                 {Q::highPriceColumn, "highPrice"},
                                                 {Q::lowPriceColumn, "lowPrice"},
                                                 {Q::nowVolumeColumn, "nowVolume"},
                                                 {Q::changePercentColumn, "changePercent"},
                                                 {Q::turnoverColumn, "turnover"}};
    for (const auto& key : keys)
        QCOMPARE(text(board, 0, key.first), record->value(QString::fromLatin1(key.second)));
    QCOMPARE(text(board, 0, QuoteColumns::nameColumn), QStringLiteral("螺纹钢2510"));
    QCOMPARE(text(board, 0, QuoteColumns::exchangeColumn), QStringLiteral("上期所"));
    QCOMPARE(text(board, 0, QuoteColumns::tradeTimeColumn), QStringLiteral("09:30:01.005"));

    // The delete mark: no text, red, centred.
    QCOMPARE(text(board, 0, QuoteColumns::deleteColumn), QString());
    QCOMPARE(foreground(board, 0, QuoteColumns::deleteColumn), red);
    QCOMPARE(alignment(board, 0, QuoteColumns::deleteColumn), centred);
    // Every figure right-aligned, the texts (contract, name, exchange, time) centred.
    for (int c = Q::contractColumn; c < Q::count; ++c)
        QCOMPARE(alignment(board, 0, c),
                 (c >= Q::firstNumericColumn && c <= Q::lastNumericColumn) ? rightAligned : centred);
}

void BoardTest::twoRecordsOfOneContractUpdateOneRow()
{
    marketWatch board;
    board.onMarketDataReady({recordOf("au2512", 780)});
    // The cell pointers are kept to compare identities later. Sorting moves the items of a
    // QTableWidget without creating new ones, so a different pointer would mean that an update had
    // replaced the cell.
    QTableWidgetItem* contractCell = board.table()->item(0, QuoteColumns::contractColumn);
    QTableWidgetItem* nameCell = board.table()->item(0, QuoteColumns::nameColumn);
    QTableWidgetItem* exchangeCell = board.table()->item(0, QuoteColumns::exchangeColumn);

    MarketTick later = TestTicks::make("rb2510", 3520);
    TestTicks::setText(later.updateTime, sizeof later.updateTime, "10:00:00");
    // Both quotes of rb2510 arrive in one batch while the contract has no row yet. The board must
    // make one row for them, not two, and the later quote has to win with price and time.
    board.onMarketDataReady({recordOf("rb2510", 3500), recordOf(later)});
    QCOMPARE(board.table()->rowCount(), 2);
    const int row = board.findRow("rb2510");
    QCOMPARE(text(board, row, QuoteColumns::lastPriceColumn), QStringLiteral("3520"));
    QCOMPARE(text(board, row, QuoteColumns::tradeTimeColumn), QStringLiteral("10:00:00.000"));

    board.onMarketDataReady({recordOf("au2512", 781.02)});
    // The row is looked up again, since the contract added in between could have shifted it.
    const int au = board.findRow("au2512");
    QCOMPARE(text(board, au, QuoteColumns::lastPriceColumn), QStringLiteral("781.02"));
    // The contract, name and exchange cells stay as they were.
    QCOMPARE(board.table()->item(au, QuoteColumns::contractColumn), contractCell);
    QCOMPARE(board.table()->item(au, QuoteColumns::nameColumn), nameCell);
    QCOMPARE(board.table()->item(au, QuoteColumns::exchangeColumn), exchangeCell);
    for (int c = QuoteColumns::firstNumericColumn; c <= QuoteColumns::lastNumericColumn; ++c)
        QCOMPARE(alignment(board, au, c), rightAligned);
}

void BoardTest::signColours_data()
{
    QTest::addColumn<double>("last");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QColor>("changeColour");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QColor>("percentColour");
    // The two columns differ at zero: a change of 0 keeps the normal text colour, while +0.00%
    // carries a plus sign and is red like a rise.
    QTest::newRow("unchanged: +0.00% red, change 0 black") << 3480.0 << "0" << black << "+0.00%" << red;
    // The rise is measured from the pre-settlement price: 3500 - 3480 = 20, and 20 is about 0.57
    // percent of 3480. Measured from the previous close of 3490 it would be 10.
    QTest::newRow("rise: both red") << 3500.0 << "20" << red << "+0.57%" << red;
    // The fall follows the same rule: 3470 - 3480 = -10, about -0.29 percent of 3480. From the
    // previous close it would be -20, so a mix-up of the two reference prices shows up here as
    // well.
    QTest::newRow("fall: both green") << 3470.0 << "-10" << green << "-0.29%" << green;
}

void BoardTest::signColours()
{
    QFETCH(double, last);
    QFETCH(QString, change);
    QFETCH(QColor, changeColour);
    QFETCH(QString, percent);
    QFETCH(QColor, percentColour);
    MarketTick tick = TestTicks::make("rb2510", last);
    tick.preSettlementPrice = 3480;
    tick.preClosePrice = 3490;
    // In the unchanged row the previous close is brought to 3480 too, so that the last price is
    // level with both reference prices.
    if (last == 3480.0)
        tick.preClosePrice = 3480;

    marketWatch board;
    // First as a new row, then as an update of that row: both colour.
    for (int pass = 0; pass < 2; ++pass) {
        board.onMarketDataReady({recordOf(tick)});
        QCOMPARE(text(board, 0, QuoteColumns::changeColumn), change);
        QCOMPARE(foreground(board, 0, QuoteColumns::changeColumn), changeColour);
        QCOMPARE(text(board, 0, QuoteColumns::changePercentColumn), percent);
        QCOMPARE(foreground(board, 0, QuoteColumns::changePercentColumn), percentColour);
    }
}

void BoardTest::ignoredContractUntilSubscribedAgain()
{
    marketWatch board;
    board.onMarketDataReady({recordOf("rb2510", 3500), recordOf("au2512", 780)});
    const int row = board.findRow("rb2510");
    // A click in the delete column does two things: it removes the row and puts the contract on
    // the ignore list. The checks below need both, because without the ignore entry the next quote
    // would bring the row back.
    board.onCellClicked(row, QuoteColumns::deleteColumn);
    QCOMPARE(board.findRow("rb2510"), -1);
    QVERIFY(board.isIgnored("rb2510"));
    QVERIFY(!board.isIgnored("au2512"));

    board.onMarketDataReady({recordOf("rb2510", 3510)});
    // Records can reach the board through onMarketDataReady() with quotes or through updateRow()
    // with a text record. The ignore list has to hold on both ways.
    board.updateRow(recordOf("rb2510", 3511)->toRecord());
    QCOMPARE(board.table()->rowCount(), 1);
    QCOMPARE(board.findRow("rb2510"), -1);

    QSignalSpy request(&board, &marketWatch::subscribeContractRequest);
    // Asking for the contract lifts the ignore entry and sends one request. The row does not
    // return by itself; it takes the next quote to create it.
    board.subscribeContract("rb2510");
    QVERIFY(!board.isIgnored("rb2510"));
    QCOMPARE(request.count(), 1);
    board.onMarketDataReady({recordOf("rb2510", 3512)});
    QCOMPARE(text(board, board.findRow("rb2510"), QuoteColumns::lastPriceColumn), QStringLiteral("3512"));
}

void BoardTest::sortedBoardKeepsItsOrderAsFiguresChange_data()
{
    QTest::addColumn<int>("sortColumn");
    QTest::addColumn<int>("order");
    // The sort columns of this table are plain numbers, not QuoteColumns names, so a change in the
    // order of the columns has to be followed here by hand. The same goes for
    // rowsUpdateInPlaceAndSortOncePerBatch_data().
    QTest::newRow("last price, highest first") << 3 << int(Qt::DescendingOrder);
    QTest::newRow("last price, lowest first") << 3 << int(Qt::AscendingOrder);
    QTest::newRow("change percent") << 20 << int(Qt::DescendingOrder);
    QTest::newRow("trade time") << 23 << int(Qt::AscendingOrder);
    QTest::newRow("contract") << 1 << int(Qt::AscendingOrder);
    QTest::newRow("name") << 2 << int(Qt::DescendingOrder);
}

void BoardTest::sortedBoardKeepsItsOrderAsFiguresChange()
{
    QFETCH(int, sortColumn);
    QFETCH(int, order);
    marketWatch board;
    const QByteArray contracts[] = {"rb2510", "au2512", "IF2509", "T2512", "zz2601", "zz2602"};
    // Both reference prices are fixed at 1000, so the change percentage rises and falls with the
    // last price, and the case sorted by percentage really moves rows.
    auto tickOf = [](const QByteArray& contract, double last, const char* time) {
        MarketTick tick = TestTicks::make(contract, last);
        tick.preSettlementPrice = 1000;
        tick.preClosePrice = 1000;
        TestTicks::setText(tick.updateTime, sizeof tick.updateTime, time);
        return recordOf(tick);
    };
    RecordList first;
    // Prices run from 1000 to 1050 and times from 09:00:00 to 09:00:05 in step with the contract
    // list, so before the updates start every row has a price and a time of its own.
    for (int i = 0; i < 6; ++i)
        first << tickOf(contracts[i], 1000 + 10 * i, qPrintable(QStringLiteral("09:00:0%1").arg(i)));
    board.onMarketDataReady(first);
    board.table()->sortItems(sortColumn, Qt::SortOrder(order));

    // Figures change one record at a time, as ticks arrive; after each the
    // board must read as a fresh sort of the same rows would.
    QMap<QString, QString> latest; // contract -> last price text, time
    // Keeps, for each contract, the price and time the board has to show. Looking both up by the
    // contract shown in a row reveals a row whose cells come from different records.
    for (const Record& record : qAsConst(first))
        latest.insert(record->value("contract"), record->value("lastPrice") + ' ' + record->value("tradeTime"));
    const double prices[] = {1200, 900, 1000.5, 1111, 950, 1300, 1000};
    for (int step = 0; step < 7; ++step) {
        // The step of 5 modulo 6 walks backwards through the list: indexes 0, 5, 4, 3, 2, 1 and 0
        // again. Each contract changes once and rb2510 a second time, from 1200 to 1000.
        const QByteArray& contract = contracts[(step * 5) % 6];
        const Record record = tickOf(contract, prices[step], qPrintable(QStringLiteral("09:01:0%1").arg(step)));
        latest.insert(record->value("contract"), record->value("lastPrice") + ' ' + record->value("tradeTime"));
        board.onMarketDataReady({record});
        QCOMPARE(board.table()->rowCount(), 6);
        // Every row holds one record's cells: price, the day's range and time agree.
        for (int row = 0; row < 6; ++row) {
            const QString shown = text(board, row, QuoteColumns::contractColumn);
            QCOMPARE(text(board, row, QuoteColumns::lastPriceColumn) + ' ' +
                         text(board, row, QuoteColumns::tradeTimeColumn),
                     latest.value(shown));
            QCOMPARE(text(board, row, QuoteColumns::highPriceColumn), text(board, row, QuoteColumns::lastPriceColumn));
            QCOMPARE(text(board, row, QuoteColumns::lowPriceColumn), text(board, row, QuoteColumns::lastPriceColumn));
        }
        // The column is read first and then sorted afresh. If both readings agree, the board was
        // in order already. The values are compared and not the contracts, so rows with equal
        // values may stand either way round.
        const QStringList values = column(board, sortColumn);
        board.table()->sortItems(sortColumn, Qt::SortOrder(order));
        QCOMPARE(column(board, sortColumn), values);
    }
}

void BoardTest::deleteWhileSortedRemovesThatContract()
{
    marketWatch board;
    board.resize(1200, 400);
    // The board has to be on screen here, because the test clicks at real coordinates and needs
    // cells that have been laid out.
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    board.onMarketDataReady({recordOf("rb2510", 3500), recordOf("au2512", 780), recordOf("IF2509", 3900),
                             recordOf("T2512", 108.125), recordOf("zz2601", 5000)});
    // Sort by last price, highest first, as a header click does.
    board.table()->sortItems(QuoteColumns::lastPriceColumn, Qt::DescendingOrder);
    QCOMPARE(column(board, QuoteColumns::contractColumn),
             (QStringList{"zz2601", "IF2509", "rb2510", "au2512", "T2512"}));

    // Sorted by price, rb2510 stands in row 2; by contract it would be in row 3, behind IF2509,
    // T2512 and au2512. A board that remembered the row from before the sort would delete another
    // contract.
    const int row = board.findRow("rb2510");
    QTableWidget* table = board.table();
    const QRect cell = table->visualItemRect(table->item(row, QuoteColumns::deleteColumn));
    // visualItemRect() gives viewport coordinates, so the click has to go to the viewport and not
    // to the table widget.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());

    QCOMPARE(column(board, QuoteColumns::contractColumn), (QStringList{"zz2601", "IF2509", "au2512", "T2512"}));
    QVERIFY(board.isIgnored("rb2510"));
    // Later records of the others still find their rows.
    board.onMarketDataReady({recordOf("au2512", 779)});
    QCOMPARE(text(board, board.findRow("au2512"), QuoteColumns::lastPriceColumn), QStringLiteral("779.00"));
    QCOMPARE(table->rowCount(), 4);
}

void BoardTest::unknownExchangeLeavesColumnEmpty()
{
    marketWatch board;
    // zz2601 is not in the contract list, so no exchange is known and the contract code stands in
    // for the name.
    board.onMarketDataReady({recordOf("zz2601", 5000)});
    QCOMPARE(text(board, 0, QuoteColumns::exchangeColumn), QString());
    QCOMPARE(text(board, 0, QuoteColumns::nameColumn), QStringLiteral("zz2601"));
}

void BoardTest::rowsRemovedBehindTheBoardAreFoundAgain()
{
    auto board = std::make_unique<marketWatch>();
    board->onMarketDataReady({recordOf("rb2510", 3500), recordOf("au2512", 780), recordOf("IF2509", 3900)});
    // Rows are taken out through the table itself, so the board is not told by any call of its
    // own. au2512 stood between IF2509 and rb2510, so rb2510 moves from row 2 to row 1, and
    // findRow() must not answer with its earlier number.
    board->table()->removeRow(board->findRow("au2512"));
    QCOMPARE(board->findRow("au2512"), -1);
    QCOMPARE(text(*board, board->findRow("rb2510"), QuoteColumns::contractColumn), QStringLiteral("rb2510"));
    board->onMarketDataReady({recordOf("au2512", 781)});
    QCOMPARE(board->table()->rowCount(), 3);

    // Setting the row count to zero deletes every item. The board must not go on using cells it
    // knew before, and the two quotes that follow have to end up in one new row that shows the
    // later price.
    board->table()->setRowCount(0);
    QCOMPARE(board->findRow("rb2510"), -1);
    board->onMarketDataReady({recordOf("rb2510", 3501), recordOf("rb2510", 3502)});
    QCOMPARE(column(*board, QuoteColumns::contractColumn), QStringList{"rb2510"});
    QCOMPARE(text(*board, 0, QuoteColumns::lastPriceColumn), QStringLiteral("3502"));

    // Changing the text of the contract cell makes it another contract's row. findRow() has to go
    // by what the cell says now, so the old name is gone and the new one is found.
    board->table()->item(0, QuoteColumns::contractColumn)->setText(QStringLiteral("au2512"));
    QCOMPARE(board->findRow("rb2510"), -1);
    QCOMPARE(board->findRow("au2512"), 0);
    board.reset(); // the board goes with its cells
}

void BoardTest::addRowQuickAddsOnlyNewContracts()
{
    marketWatch board;
    board.onMarketDataReady({recordOf("rb2510", 3500)});
    board.onCellClicked(board.findRow("rb2510"), QuoteColumns::deleteColumn); // ignored now
    board.onMarketDataReady({recordOf("au2512", 780)});

    // Three cases in one call: au2512 has a row already and keeps its 780.00 although the record
    // says 1, IF2509 is new, and rb2510 is on the ignore list but gets its row all the same. That
    // makes the three rows counted below.
    board.addRowQuick({recordOf("au2512", 1)->toRecord(), recordOf("IF2509", 3900)->toRecord(),
                       recordOf("rb2510", 3501)->toRecord()});
    QVERIFY(board.table()->isSortingEnabled());
    QCOMPARE(board.table()->rowCount(), 3);
    QCOMPARE(text(board, board.findRow("au2512"), QuoteColumns::lastPriceColumn),
             QStringLiteral("780.00")); // kept as it was
    // The ignore list is not consulted here.
    const int rb = board.findRow("rb2510");
    QVERIFY(rb >= 0);
    // Rows added this way have every cell from the contract on centred, figures included, unlike
    // the rows that quotes create.
    for (int c = QuoteColumns::contractColumn; c < QuoteColumns::count; ++c)
        QCOMPARE(alignment(board, rb, c), centred);
    QCOMPARE(text(board, rb, QuoteColumns::exchangeColumn), QStringLiteral("上期所"));

    // Its next record brings it into line with the others.
    QVERIFY(board.isIgnored("rb2510"));
    // rb2510 stays on the ignore list although its row is shown, so IF2509 serves for this check:
    // its first real quote turns the centred figures to right-aligned ones.
    board.onMarketDataReady({recordOf("IF2509", 3901)});
    QCOMPARE(alignment(board, board.findRow("IF2509"), QuoteColumns::lastPriceColumn), rightAligned);
}

void BoardTest::addRowQuickStopsAtEmptyContract()
{
    marketWatch board;
    // The second record has a price but no contract. It ends the call, so au2512 behind it gets no
    // row, while rb2510 before it stays.
    board.addRowQuick(
        {recordOf("rb2510", 3500)->toRecord(), TextRecord{{"lastPrice", "1"}}, recordOf("au2512", 780)->toRecord()});
    QCOMPARE(column(board, QuoteColumns::contractColumn), QStringList{"rb2510"});
    // Sorting has to be on again after the early stop too; if it stayed off, the rows of the next
    // call would not be put in order.
    QVERIFY(board.table()->isSortingEnabled());
    board.addRowQuick({recordOf("IF2509", 3900)->toRecord(), recordOf("au2512", 780)->toRecord()});
    QCOMPARE(column(board, QuoteColumns::contractColumn), (QStringList{"IF2509", "au2512", "rb2510"}));
}

void BoardTest::clickSendsTheRowToTheTicket()
{
    marketWatch board;
    MarketTick tick = TestTicks::make("rb2510", 3500);
    tick.upperLimitPrice = 3758;
    tick.lowerLimitPrice = 3202;
    // The first level holds bid price, bid volume, ask price and ask volume. All figures of this
    // tick differ from one another, so two arguments that changed places in the signal would be
    // noticed.
    tick.levels[0] = {3499, 12, 3501, 34};
    board.onMarketDataReady({recordOf(tick)});
    QSignalSpy selected(&board, &marketWatch::contractSelected);

    board.onCellClicked(0, QuoteColumns::volumeColumn);
    QCOMPARE(selected.count(), 1);
    QStringList args;
    // The arguments are compared as one list of texts, which fixes their order as well: contract,
    // upper and lower limit, last price, bid price and volume, ask price and volume.
    for (const QVariant& value : selected.first())
        args << value.toString();
    QCOMPARE(args, (QStringList{"rb2510", "3758", "3202", "3500", "3499", "12", "3501", "34"}));

    // A click on a row beyond the table must neither send a signal nor create a row.
    board.onCellClicked(5, QuoteColumns::lastPriceColumn); // no such row
    QCOMPARE(selected.count(), 1);
    QCOMPARE(board.table()->rowCount(), 1);
}

void BoardTest::subscribeContractAsksEveryTime()
{
    marketWatch board;
    QSignalSpy request(&board, &marketWatch::subscribeContractRequest);
    board.subscribeContract("rb2510");
    board.subscribeContract("rb2510");
    // The second request for a contract is not held back as a duplicate; each call sends the
    // signal once.
    QCOMPARE(request.count(), 2);
    QCOMPARE(request.at(1).at(0).toString(), QStringLiteral("rb2510"));
}

void BoardTest::savedListRoundTrip()
{
    QStringList saved;
    {
        marketWatch board;
        QCOMPARE(board.contractList(), QStringList());
        board.onMarketDataReady(
            {recordOf("rb2510", 3500), recordOf("au2512", 780), recordOf("IF2509", 3900), recordOf("T2512", 108.125)});
        // The deleted contract is to be missing from the saved list, so the list of three below
        // checks the ignore entry along with the order.
        board.onCellClicked(board.findRow("T2512"), QuoteColumns::deleteColumn);
        // Sorting by price gives 3900, 3500 and 780, an order that differs from that by contract.
        // The saved list has to follow what is on display.
        board.table()->sortItems(QuoteColumns::lastPriceColumn, Qt::DescendingOrder);
        saved = board.contractList(); // what the close writes, in display order
    }
    QCOMPARE(saved, (QStringList{"IF2509", "rb2510", "au2512"}));

    // The next start: a fresh board and worker, the list handed back.
    QVERIFY(m_fake->install(m_dir->path()).isEmpty());
    MarketWorker worker;
    worker.startWork();
    marketWatch board;
    // Board and worker live on the same thread here, so these connections call the slots directly,
    // in the order in which the signals are sent.
    connect(&board, &marketWatch::subscribeContractRequest, &worker, &MarketWorker::onSubscribeContract);
    connect(&worker, &MarketWorker::marketDataReady, &board, &marketWatch::onMarketDataReady);
    QSignalSpy request(&board, &marketWatch::subscribeContractRequest);
    board.loadContracts(saved);
    QCoreApplication::processEvents(); // the worker hands the batch over
    QStringList asked;
    for (const QList<QVariant>& call : qAsConst(request))
        asked << call.at(0).toString();
    // Checked on both ends: the board asked for every saved contract once and in the saved order,
    // and the same contracts reached the library as subscribe calls.
    QCOMPARE(asked, saved);
    QCOMPARE(m_fake->calls("subscribe:"), saved);

    for (const QString& contract : saved)
        m_fake->pushTick(TestTicks::make(contract.toLatin1(), 100));
    worker.getTick();
    QStringList shown = board.contractList();
    QStringList expected = saved;
    // Both lists are sorted before the comparison, since the new board orders its rows by contract
    // (IF2509, au2512, rb2510) while the saved list is in order of price.
    shown.sort();
    expected.sort();
    QCOMPARE(shown, expected);
}

void BoardTest::savedListKeepsContractsWithoutTicks()
{
    marketWatch board;
    // Loaded at start with the front down: no tick, so no row, yet.
    board.loadContracts({"rb2510", "au2512", "IF2509"});
    QCOMPARE(board.table()->rowCount(), 0);
    // A contract that was loaded but has no row yet still belongs to the saved list. Without this,
    // closing the program before the first tick would lose it.
    QCOMPARE(board.contractList(), (QStringList{"rb2510", "au2512", "IF2509"}));

    // A tick of one puts it on the board; rows come first, the waiting ones after.
    board.onMarketDataReady({recordOf("au2512", 780)});
    QCOMPARE(board.contractList(), (QStringList{"au2512", "rb2510", "IF2509"}));

    // Dropped by the user: off the saved list until asked for again.
    board.onCellClicked(board.findRow("au2512"), QuoteColumns::deleteColumn);
    QCOMPARE(board.contractList(), (QStringList{"rb2510", "IF2509"}));
    board.subscribeContract("au2512");
    // au2512 returns to its old place between the other two and not to the end, so the list
    // remembers the order in which the contracts were loaded.
    QCOMPARE(board.contractList(), (QStringList{"rb2510", "au2512", "IF2509"}));
}

void BoardTest::waitingTicksReachTheBoardInOrder()
{
    QVERIFY(m_fake->install(m_dir->path()).isEmpty());
    MarketWorker worker;
    worker.startWork();
    marketWatch board;
    connect(&worker, &MarketWorker::marketDataReady, &board, &marketWatch::onMarketDataReady);
    QSignalSpy data(&worker, &MarketWorker::marketDataReady);

    // 200 contracts, five ticks each, interleaved: 1000 ticks waiting.
    for (int round = 0; round < 5; ++round) {
        for (int c = 0; c < 200; ++c) {
            const QByteArray contract = "zz" + QByteArray::number(1000 + c);
            // The price grows by one with each round and so does the total volume, from 10 to 14.
            // The last tick of each contract can thus be told from the earlier ones, and its
            // volume step is 1.
            m_fake->pushTick(TestTicks::make(contract, 1000 + c + round, 10 + round));
        }
    }
    int polls = 0;
    // The limit of 50 ends the loop if the worker stops taking ticks, so that the test fails at
    // the check below and does not hang.
    while (m_fake->waitingTicks() > 0 && polls < 50) {
        // The clock moves only by hand, so each round takes it one batch interval further before
        // the worker is asked again.
        m_nowMs += MarketWorker::batchIntervalMs;
        worker.getTick();
        ++polls;
    }
    // Two calls must be enough for the 1000 waiting ticks, so one call has to take many ticks out
    // of the queue, and each call gives exactly one batch.
    QVERIFY2(polls <= 2, qPrintable(QStringLiteral("%1 polls").arg(polls)));
    QCOMPARE(data.count(), polls);
    QCOMPARE(board.table()->rowCount(), 200);
    // The rows show each contract's last tick, as if every tick had been shown.
    for (int c = 0; c < 200; ++c) {
        const QString contract = QStringLiteral("zz%1").arg(1000 + c);
        // The last round adds 4, so zz1000 has to show 1004.00. The two decimals are those of a
        // contract the catalogue does not know.
        QCOMPARE(text(board, board.findRow(contract), QuoteColumns::lastPriceColumn),
                 QStringLiteral("%1.00").arg(1000 + c + 4));
        QCOMPARE(text(board, board.findRow(contract), QuoteColumns::nowVolumeColumn),
                 QStringLiteral("1")); // nowVolume of the last tick
    }
    QCOMPARE(column(board, QuoteColumns::contractColumn).first(), QStringLiteral("zz1000"));
    QCOMPARE(column(board, QuoteColumns::contractColumn).last(), QStringLiteral("zz1199"));
}

void BoardTest::workerOnItsOwnThreadFeedsTheBoard()
{
    QVERIFY(m_fake->install(m_dir->path()).isEmpty());
    // The clock function from init() returns a time that stands still, and it reads a member of
    // this object from whichever thread calls it. The worker's own thread therefore goes back to
    // the real clock.
    Clock::setNowFunction(nullptr); // the worker's thread polls on real time
    marketWatch board;
    QThread thread;
    // The worker has no parent, as moveToThread() requires. It is not deleted by hand either: the
    // finished signal of the thread triggers deleteLater().
    auto* worker = new MarketWorker;
    worker->moveToThread(&thread);
    // The rows of the window's wiring that touch the board and the worker.
    connect(&thread, &QThread::started, worker, &MarketWorker::startWork);
    connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &MarketWorker::marketDataReady, &board, &marketWatch::onMarketDataReady);
    connect(&board, &marketWatch::subscribeContractRequest, worker, &MarketWorker::onSubscribeContract);
    connect(worker, &MarketWorker::connectionStatusChanged, &board, &marketWatch::onConnectionStatusChanged);
    // Received on this thread through queued connections, as the window's
    // slots are (a spy on the worker would record on the worker's thread).
    QList<bool> statuses;
    QList<QMap<QString, double>> prices;
    // With the board as context object the lambda runs on the board's thread, which is the test's.
    // The two lists are therefore touched by one thread and need no lock.
    connect(worker, &MarketWorker::connectionStatusChanged, &board, [&](bool ok) { statuses << ok; });
    connect(worker, &MarketWorker::latestPricesReady, &board, [&](const QMap<QString, double>& map) { prices << map; });
    thread.start();

    // The QTRY macros run the event loop while they wait. The queued signals of the worker are
    // delivered in that time; a plain comparison would block them.
    QTRY_COMPARE(statuses, QList<bool>{true});
    board.subscribeContract("rb2510");
    QTRY_COMPARE(m_fake->calls("subscribe:"), QStringList{"rb2510"});
    // The ticks are pushed from this thread while the worker's thread takes them out. The fake
    // library guards its queue with a mutex, so both can go on at the same time.
    for (int i = 0; i < 300; ++i)
        m_fake->pushTick(TestTicks::make("rb2510", 3000 + i, 100 + i));
    // An empty queue says only that the worker has taken the ticks. The batch may still be on its
    // way to the board, so the price gets a wait of its own: 3000 + 299 = 3299.
    QTRY_COMPARE(m_fake->waitingTicks(), 0);
    QTRY_COMPARE(text(board, 0, QuoteColumns::lastPriceColumn), QStringLiteral("3299"));
    QCOMPARE(board.table()->rowCount(), 1);
    // Partial maps, merged by the receiver: the latest price wins, and the
    // 300 ticks arrived as a few batches, not 300 copies.
    QTRY_COMPARE(prices.isEmpty() ? 0.0 : prices.last().value("rb2510"), 3299.0);
    QVERIFY2(prices.size() <= 10, qPrintable(QString::number(prices.size())));
    // A map holds the contracts that had ticks, and rb2510 is the one contract pushed here.
    for (const auto& map : qAsConst(prices))
        QCOMPARE(map.keys(), QStringList{"rb2510"});

    // A QThread must not be destroyed while it runs, so the event loop is told to end and waited
    // for before the local objects go out of scope.
    thread.quit();
    QVERIFY(thread.wait(5000));
}

void BoardTest::priceColours_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("preSettle");
    QTest::addColumn<bool>("stale");
    QTest::addColumn<QColor>("colour");
    const QColor grey = ThemeColours::colour(ThemeColour::Stale);
    QTest::newRow("above the pre-settlement: red") << 3500.0 << 3480.0 << false << red;
    QTest::newRow("below: green") << 3470.0 << 3480.0 << false << green;
    QTest::newRow("equal: normal") << 3480.0 << 3480.0 << false << black;
    // A pre-settlement price of 0 gives nothing to compare with. Without this rule, 3500 would
    // count as a rise above 0 and be red.
    QTest::newRow("no pre-settlement: normal") << 3500.0 << 0.0 << false << black;
    QTest::newRow("above but stale: grey") << 3500.0 << 3480.0 << true << grey;
    QTest::newRow("below but stale: grey") << 3470.0 << 3480.0 << true << grey;
    QTest::newRow("equal and stale: grey") << 3480.0 << 3480.0 << true << grey;
}

void BoardTest::priceColours()
{
    QFETCH(double, price);
    QFETCH(double, preSettle);
    QFETCH(bool, stale);
    QFETCH(QColor, colour);
    MarketTick tick = TestTicks::make("rb2510", price);
    tick.preSettlementPrice = preSettle;
    tick.preClosePrice = preSettle;
    // Every compared price of the row stands where the last price does.
    tick.openPrice = tick.highestPrice = tick.lowestPrice = price;
    tick.levels[0] = {price, 5, price, 7};
    tick.upperLimitPrice = tick.lowerLimitPrice = price;

    marketWatch board;
    board.onMarketDataReady({recordOf(tick)});
    if (stale)
        board.onConnectionStatusChanged(false);
    using Q = QuoteColumns;
    const QList<int> comparedPrices = {Q::lastPriceColumn,  Q::bidPriceColumn,  Q::askPriceColumn,  Q::upperLimitColumn,
                                       Q::lowerLimitColumn, Q::openPriceColumn, Q::highPriceColumn, Q::lowPriceColumn};
    for (int c : comparedPrices)
        QCOMPARE(foreground(board, 0, c), colour);
    // An update while stale is a fresh tick: it shows the rule again.
    board.onMarketDataReady({recordOf(tick)});
    // Works out the colour after the fresh tick. Rows that expected grey now follow the price
    // rule: 3500 against 3480 is red, 3470 green, 3480 normal. The other rows keep the colour they
    // expected before. The case without a pre-settlement price is not stale, so its 0 does not
    // enter this comparison.
    const QColor fresh = colour == ThemeColours::colour(ThemeColour::Stale) ? (price > preSettle   ? red
                                                                               : price < preSettle ? green
                                                                                                   : black)
                                                                            : colour;
    for (int c : comparedPrices)
        QCOMPARE(foreground(board, 0, c), fresh);
    // Figures that are no prices stay in the normal colour.
    for (int c : {Q::bidVolumeColumn, Q::askVolumeColumn, Q::volumeColumn, Q::openInterestColumn, Q::preCloseColumn,
                  Q::preSettleColumn, Q::nowVolumeColumn, Q::turnoverColumn})
        QCOMPARE(foreground(board, 0, c), black);
}

void BoardTest::staleQuotesUntilTheFirstFreshTick()
{
    const QColor grey = ThemeColours::colour(ThemeColour::Stale);
    marketWatch board;
    QSignalSpy staleChanges(&board, &marketWatch::quotesStaleChanged);
    // rb2510 stands above its pre-settlement price and au2512 below, so the return from grey can
    // be seen in both red and green.
    board.onMarketDataReady({recordOf("rb2510", 3500, 3480), recordOf("au2512", 770, 780)});
    const int rb = board.findRow("rb2510");
    const int au = board.findRow("au2512");
    QVERIFY(!board.isStale());

    // Losing the connection greys the rows at once, with no quote and no event loop in between,
    // and the signal reports true.
    board.onConnectionStatusChanged(false);
    QVERIFY(board.isStale());
    QCOMPARE(staleChanges.count(), 1);
    QCOMPARE(staleChanges.at(0).at(0).toBool(), true);
    for (int row : {rb, au}) {
        for (int c = QuoteColumns::firstNumericColumn; c <= QuoteColumns::lastNumericColumn; ++c)
            QCOMPARE(foreground(board, row, c), grey);
        QCOMPARE(foreground(board, row, QuoteColumns::tradeTimeColumn), grey);
        QCOMPARE(foreground(board, row, QuoteColumns::contractColumn), black); // the contract itself is not old
    }
    // A second loss or a reconnect without a tick changes nothing.
    board.onConnectionStatusChanged(false);
    board.onConnectionStatusChanged(true);
    QVERIFY(board.isStale());
    QCOMPARE(staleChanges.count(), 1);
    QCOMPARE(foreground(board, rb, QuoteColumns::lastPriceColumn), grey);

    // A new contract's row while stale would be fresh: it is the first fresh tick.
    board.onMarketDataReady({recordOf("IF2509", 3900, 3900)});
    // The board is fresh again through the tick of one contract. IF2509 sorts above both older
    // rows and shifts them, so from here on each row is looked up again and the numbers in rb and
    // au are no longer used.
    QVERIFY(!board.isStale());
    QCOMPARE(staleChanges.count(), 2);
    QCOMPARE(staleChanges.at(1).at(0).toBool(), false);
    // Every row back to its colours, also those the tick did not touch.
    QCOMPARE(foreground(board, board.findRow("rb2510"), QuoteColumns::lastPriceColumn), red);
    QCOMPARE(foreground(board, board.findRow("rb2510"), QuoteColumns::changeColumn), red);
    QCOMPARE(foreground(board, board.findRow("au2512"), QuoteColumns::lastPriceColumn), green);
    QCOMPARE(foreground(board, board.findRow("au2512"), QuoteColumns::changeColumn), green);
    QCOMPARE(foreground(board, board.findRow("au2512"), QuoteColumns::volumeColumn), black);
    QCOMPARE(foreground(board, board.findRow("IF2509"), QuoteColumns::lastPriceColumn), black);
}

void BoardTest::lateCatalogueRefreshesFallbackRows()
{
    // Takes away the catalogue that init() loaded, so that the ticks arrive before any contract is
    // known.
    InstrumentConfig::instance()->resetForTesting(); // no catalogue yet
    QVERIFY(m_fake->install(m_dir->path()).isEmpty());
    MarketWorker worker;
    worker.startWork();
    marketWatch board;
    connect(&worker, &MarketWorker::marketDataReady, &board, &marketWatch::onMarketDataReady);
    MarketTick t = TestTicks::make("T2512", 108.125);
    t.preSettlementPrice = 108.0;
    m_fake->pushTick(TestTicks::make("rb2510", 3500));
    m_fake->pushTick(t);
    m_fake->pushTick(TestTicks::make("zz2601", 12.5));
    worker.getTick();
    const int rb = board.findRow("rb2510");
    QCOMPARE(text(board, rb, QuoteColumns::nameColumn), QStringLiteral("rb2510"));
    QCOMPARE(text(board, rb, QuoteColumns::exchangeColumn), QString());
    // Without the catalogue the prices fall back to two decimals: 3500 becomes 3500.00, and
    // 108.125 is rounded to 108.13.
    QCOMPARE(text(board, rb, QuoteColumns::lastPriceColumn), QStringLiteral("3500.00"));
    QCOMPARE(text(board, board.findRow("T2512"), QuoteColumns::lastPriceColumn), QStringLiteral("108.13"));

    // The catalogue arrives while the market is quiet.
    QVERIFY(TestCatalogue::load(m_catalogueDir.path(), marketContracts()));
    QCoreApplication::processEvents(); // the queued notices reach the board and the worker
    m_nowMs += MarketWorker::batchIntervalMs;
    // No tick was pushed since the last call, so the corrected rows have to come from what was
    // received earlier. The clock was moved by one batch interval first.
    worker.getTick();
    const int rbNow = board.findRow("rb2510");
    QCOMPARE(text(board, rbNow, QuoteColumns::nameColumn), QStringLiteral("螺纹钢2510"));
    QCOMPARE(text(board, rbNow, QuoteColumns::exchangeColumn), QStringLiteral("上期所"));
    QCOMPARE(text(board, rbNow, QuoteColumns::lastPriceColumn), QStringLiteral("3500"));
    QCOMPARE(text(board, rbNow, QuoteColumns::upperLimitColumn), QStringLiteral("3850"));
    const int bond = board.findRow("T2512");
    QCOMPARE(text(board, bond, QuoteColumns::nameColumn), QStringLiteral("十年国债2512"));
    QCOMPARE(text(board, bond, QuoteColumns::exchangeColumn), QStringLiteral("中金所"));
    // With the tick size of 0.005 known, the price has three decimals. The exact 108.125 is back
    // although the cell had shown 108.13, so the row was built from the figures and not from the
    // rounded text. The change is 108.125 - 108 = 0.125.
    QCOMPARE(text(board, bond, QuoteColumns::lastPriceColumn), QStringLiteral("108.125"));
    QCOMPARE(text(board, bond, QuoteColumns::changeColumn), QStringLiteral("0.125"));
    // A contract the catalogue still lacks keeps its fallback.
    QCOMPARE(text(board, board.findRow("zz2601"), QuoteColumns::nameColumn), QStringLiteral("zz2601"));
    QCOMPARE(board.table()->rowCount(), 3);
}

void BoardTest::rowsUpdateInPlaceAndSortOncePerBatch_data()
{
    QTest::addColumn<int>("sortColumn");
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("every");    // the update changes every n-th contract
    QTest::addColumn<int>("maxSorts"); // sorts (or moved rows) the update may cause
    QTest::newRow("by contract: figures never move rows") << 1 << int(Qt::AscendingOrder) << 3 << 0;
    QTest::newRow("by last price, many change: one sort") << 3 << int(Qt::DescendingOrder) << 3 << 1;
    QTest::newRow("by last price, ascending, many change: one sort") << 3 << int(Qt::AscendingOrder) << 3 << 1;
    // Changing every 200th of 1000 contracts touches 5 rows: 0, 200, 400, 600 and 800. Each may be
    // moved by itself, hence the limit of 5. With every third contract it is 334 rows, for which a
    // single sort is allowed.
    QTest::newRow("by last price, a few change: only those rows move") << 3 << int(Qt::DescendingOrder) << 200 << 5;
    QTest::newRow("by turnover, unchanged: no sort") << 21 << int(Qt::AscendingOrder) << 3 << 0;
}

void BoardTest::rowsUpdateInPlaceAndSortOncePerBatch()
{
    QFETCH(int, sortColumn);
    QFETCH(int, order);
    QFETCH(int, every);
    QFETCH(int, maxSorts);
    marketWatch board;
    QTableWidget* table = board.table();
    table->sortItems(sortColumn, Qt::SortOrder(order));
    // QSignalSpy stores the arguments of the signal as QVariants, so both argument types of
    // layoutChanged have to be registered before the spy is created.
    qRegisterMetaType<QList<QPersistentModelIndex>>();
    qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
    // The table's model sends layoutChanged after a sort and also after moving a changed row to
    // its place, so the count covers both.
    QSignalSpy sorts(table->model(), &QAbstractItemModel::layoutChanged);

    // 1,000 new contracts in one batch: appended in one step, sorted once.
    RecordList first;
    // 7919 has no factor in common with 1000, so the numbers run through all 1000 contracts once,
    // in scrambled order: 1000, 1919, 1838 and so on. The prices repeat after 500, so every price
    // occurs twice and the sort meets ties.
    for (int c = 0; c < 1000; ++c)
        first << recordOf("zz" + QByteArray::number(1000 + (c * 7919) % 1000), 1000 + (c * 37) % 500);
    board.onMarketDataReady(first);
    QCOMPARE(table->rowCount(), 1000);
    QCOMPARE(sorts.count(), 1);
    QStringList shown = column(board, sortColumn);
    table->sortItems(sortColumn, Qt::SortOrder(order));
    QCOMPARE(column(board, sortColumn), shown);
    // The next pass puts the rows that moved back in place (one more sort at most).
    sorts.clear();
    board.onMarketDataReady({recordOf("zz1000", 1000)});
    QVERIFY(sorts.count() <= 1);
    // Clears the count once more, so that the limit below applies to the update batch alone.
    sorts.clear();

    // A batch of updates: texts set on the cells already there.
    QHash<QString, QTableWidgetItem*> cells;
    // Keeps the price cell of each contract by name and not by row, because the update may move
    // the rows. Afterwards the same item has to stand in that contract's row.
    for (int row = 0; row < 1000; ++row)
        cells.insert(text(board, row, QuoteColumns::contractColumn), table->item(row, QuoteColumns::lastPriceColumn));
    RecordList update;
    // The new prices fall as the contract number rises, from 2000 for zz1000 downwards, which
    // bears no relation to the scrambled first prices. Sorted by price, the changed rows really
    // have to move.
    for (int c = 0; c < 1000; c += every)
        update << recordOf("zz" + QByteArray::number(1000 + c), 2000 - c);
    board.onMarketDataReady(update);
    QVERIFY2(sorts.count() <= maxSorts, qPrintable(QString::number(sorts.count())));
    if (maxSorts == 0)
        QCOMPARE(sorts.count(), 0);
    for (int row = 0; row < 1000; ++row)
        QCOMPARE(table->item(row, QuoteColumns::lastPriceColumn),
                 cells.value(text(board, row, QuoteColumns::contractColumn)));
    QCOMPARE(text(board, board.findRow("zz1000"), QuoteColumns::lastPriceColumn), QStringLiteral("2000.00"));
    // Every row shows its own record.
    for (const Record& record : qAsConst(update))
        QCOMPARE(text(board, board.findRow(record->value("contract")), QuoteColumns::lastPriceColumn),
                 record->value("lastPrice"));
    shown = column(board, sortColumn);
    table->sortItems(sortColumn, Qt::SortOrder(order));
    QCOMPARE(column(board, sortColumn), shown);
}

namespace {
// The union of what a widget was asked to paint.
class PaintedRegion : public QObject {
public:
    // Adds up the regions of all paint events and passes each event on, so the widget paints as
    // usual. It has to be installed on the viewport, because that is the widget on which a table
    // paints its cells.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return QObject::eventFilter(watched, event);
    }
    // In viewport coordinates, as visualRect() gives them. It grows until a test sets it to an
    // empty region to begin a new measurement.
    QRegion region;
};
} // namespace

void BoardTest::changedCellsAreRepainted()
{
    // Figures change without a model notification: what a tick changes must
    // still reach the screen, and what it leaves alone is not painted again.
    marketWatch board;
    board.resize(1600, 400);
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    RecordList rows;
    // Sixty rows are more than fit into a window 400 pixels high, so zz1059 lies below the view
    // and can be used to check a change that nobody sees.
    for (int c = 0; c < 60; ++c)
        rows << recordOf("zz" + QByteArray::number(1000 + c), 3500, 3480);
    board.onMarketDataReady(rows);
    QTableWidget* table = board.table();
    PaintedRegion painted;
    table->viewport()->installEventFilter(&painted);
    // The whole board is painted once after its rows came; only then does a tick show what it repaints.
    QTRY_VERIFY(painted.region.contains(table->viewport()->rect()));
    const auto cellRect = [table](int row, int column) {
        return table->visualRect(table->model()->index(row, column));
    };
    const int firstRow = board.findRow("zz1000");
    const int hiddenRow = board.findRow("zz1059");
    QVERIFY(!table->viewport()->rect().intersects(cellRect(hiddenRow, QuoteColumns::lastPriceColumn)));

    // Paint events still waiting are let through before the region is emptied, so that what
    // follows holds the painting of this tick alone.
    QCoreApplication::processEvents();
    painted.region = QRegion();
    board.onMarketDataReady({recordOf("zz1000", 3510, 3480), recordOf("zz1059", 3520, 3480)});
    QTRY_VERIFY(!painted.region.isEmpty());
    // The wait above ends with the first painting. Running the events once more brings in the
    // rest, without which the checks for cells that were not painted would prove little.
    QCoreApplication::processEvents();
    QCOMPARE(text(board, firstRow, QuoteColumns::lastPriceColumn), QStringLiteral("3510.00"));
    QCOMPARE(text(board, hiddenRow, QuoteColumns::lastPriceColumn), QStringLiteral("3520.00"));
    // Last price and change are painted anew; the pre-settlement price and the contract are not.
    QVERIFY(painted.region.contains(cellRect(firstRow, QuoteColumns::lastPriceColumn).center()));
    QVERIFY(painted.region.contains(cellRect(firstRow, QuoteColumns::changeColumn).center()));
    QVERIFY(!painted.region.contains(cellRect(firstRow, QuoteColumns::preSettleColumn).center()));
    QVERIFY(!painted.region.contains(cellRect(firstRow, QuoteColumns::contractColumn).center()));
    // The row next to the changed one must stay untouched, so a repaint of the whole column or
    // view would fail here.
    QVERIFY(!painted.region.contains(cellRect(board.findRow("zz1001"), QuoteColumns::lastPriceColumn).center()));

    // A colour change alone is painted too: the quotes going stale grey every figure.
    painted.region = QRegion();
    board.onConnectionStatusChanged(false);
    // The tick before had left the pre-settlement cell unpainted. Its text is still the same, so
    // this painting comes from the colour alone.
    QTRY_VERIFY(painted.region.contains(cellRect(firstRow, QuoteColumns::preSettleColumn).center()));
    QCOMPARE(foreground(board, firstRow, QuoteColumns::preSettleColumn), toneColour(PriceTone::Stale));
}

void BoardTest::changedCellsAreRepaintedWhereTheirColumnsWereMoved_data()
{
    QTest::addColumn<int>("sortColumn");
    QTest::newRow("sorted by contract") << int(QuoteColumns::contractColumn);
    QTest::newRow("sorted by last price") << int(QuoteColumns::lastPriceColumn);
}

void BoardTest::changedCellsAreRepaintedWhereTheirColumnsWereMoved()
{
    // The trader dragged 涨跌 to the front: last price and change are
    // neighbours by number but far apart on screen, and both are painted.
    QFETCH(int, sortColumn);
    marketWatch board;
    board.resize(1600, 400);
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    RecordList rows;
    for (int c = 0; c < 20; ++c)
        rows << recordOf("zz" + QByteArray::number(1000 + c), 3600 - 10 * c, 3480);
    board.onMarketDataReady(rows);
    QTableWidget* table = board.table();
    table->sortItems(sortColumn, sortColumn == QuoteColumns::contractColumn ? Qt::AscendingOrder : Qt::DescendingOrder);
    QHeaderView* header = table->horizontalHeader();
    // moveSection() works with positions on screen, hence visualIndex(). The column keeps its
    // number, so the board goes on addressing it by QuoteColumns::changeColumn. From left to right
    // the order is now change, delete, contract, name, last price.
    header->moveSection(header->visualIndex(QuoteColumns::changeColumn), 0);
    PaintedRegion painted;
    table->viewport()->installEventFilter(&painted);
    QTRY_VERIFY(!painted.region.isEmpty());
    QCoreApplication::processEvents();
    painted.region = QRegion();

    // A tick that changes the figures of zz1005 but keeps its place.
    board.onMarketDataReady({recordOf("zz1005", 3551, 3480)});
    QTRY_VERIFY(!painted.region.isEmpty());
    QCoreApplication::processEvents();
    const int row = board.findRow("zz1005");
    const auto centre = [&](int column) { return table->visualRect(table->model()->index(row, column)).center(); };
    QVERIFY(painted.region.contains(centre(QuoteColumns::changeColumn)));
    QVERIFY(painted.region.contains(centre(QuoteColumns::lastPriceColumn)));
    // The unchanged columns between them on screen are not painted again.
    QVERIFY(!painted.region.contains(centre(QuoteColumns::contractColumn)));
    // Contract and name lie between the two changed cells on screen. One rectangle drawn around
    // both changes would cover them and fail here.
    QVERIFY(!painted.region.contains(centre(QuoteColumns::nameColumn)));
}

namespace {
// What each cell in view shows: text and colour, by place (row in view) and column.
QStringList shownLooks(const QTableWidget* table)
{
    // One entry per cell, row after row and for all rows of the table, so the entry at row *
    // columnCount + column belongs to that place. The comparison of two such lists relies on this
    // layout.
    QStringList looks;
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int c = 0; c < table->columnCount(); ++c) {
            const QTableWidgetItem* item = table->item(row, c);
            const bool selected = table->selectionModel()->isRowSelected(row, QModelIndex());
            looks << (item ? item->text() + '|' + item->foreground().color().name() : QStringLiteral("<none>")) +
                         (selected ? QStringLiteral("|selected") : QString());
        }
    }
    return looks;
}
} // namespace

void BoardTest::sortedBoardRepaintsOnlyPlacesThatChanged_data()
{
    // Thirty contracts zz1000.. at 3600, 3590, ... (highest first), the board
    // sorted by last price; each case is one batch of (contract, new price).
    QTest::addColumn<QStringList>("contracts");
    QTest::addColumn<QList<double>>("prices");
    QTest::addColumn<int>("selectRow"); // -1: nothing selected
    // zz1005 goes from 3550 to 3551 and stays below the 3560 of zz1004, so no other place changes.
    QTest::newRow("a tick that keeps its place: its changed cells only")
        << QStringList{"zz1005"} << QList<double>{3551} << -1;
    // zz1008 rises from 3520 to 3575, which lies between 3580 and 3570. It goes from row 8 to row
    // 3, and the rows 3 to 8 look different afterwards.
    QTest::newRow("a row that climbs: the places it passed") << QStringList{"zz1008"} << QList<double>{3575} << -1;
    // The lowest price is the 3310 of zz1029, so at 3000 the contract drops from row 2 to the last
    // row, and everything below row 2 moves up by one.
    QTest::newRow("a row that falls out of view: every place below it")
        << QStringList{"zz1002"} << QList<double>{3000} << -1;
    // zz1006 rises from 3540 to 3570, the price zz1003 has already. The order of the two is then a
    // matter of the sort alone and must be the one a full sort gives.
    QTest::newRow("a row that ties with a neighbour") << QStringList{"zz1006"} << QList<double>{3570} << -1;
    // At 3595 the selected contract goes from row 4 to row 1, between 3600 and 3590. The selection
    // moves with it, so both places change in look as well as in text.
    QTest::newRow("the selected row moves: its old and new places")
        << QStringList{"zz1004"} << QList<double>{3595} << 4;
    // 3590 and 3580 are exchanged between two neighbours. Put in place one after the other, the
    // rows pass through a tie at 3580 before the second one is changed.
    QTest::newRow("two rows swap places") << QStringList{"zz1001", "zz1002"} << QList<double>{3580, 3590} << -1;
    // The eleven highest contracts fall below the 3310 of zz1029 and end up at the bottom in
    // reverse order, since zz1010 now has the highest of the new prices.
    QTest::newRow("many rows move: sorted once at the end")
        << QStringList{"zz1000", "zz1001", "zz1002", "zz1003", "zz1004", "zz1005",
                       "zz1006", "zz1007", "zz1008", "zz1009", "zz1010"}
        << QList<double>{3000, 3001, 3002, 3003, 3004, 3005, 3006, 3007, 3008, 3009, 3010} << -1;
    // zz1029 goes from 3310 to 3700 and from the last row to the first, so every place in view
    // shows another contract.
    QTest::newRow("a row from below the view climbs to the top") << QStringList{"zz1029"} << QList<double>{3700} << -1;
}

void BoardTest::sortedBoardRepaintsOnlyPlacesThatChanged()
{
    // Sorted by a moving figure, a batch that moves rows repaints only the
    // places in view that look different afterwards, and the screen then
    // shows what a full repaint would.
    QFETCH(QStringList, contracts);
    QFETCH(QList<double>, prices);
    QFETCH(int, selectRow);
    marketWatch board;
    board.resize(1600, 400);
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    RecordList rows;
    for (int c = 0; c < 30; ++c)
        rows << recordOf("zz" + QByteArray::number(1000 + c), 3600 - 10 * c, 3480);
    board.onMarketDataReady(rows);
    // The board hands out its table as a QTableWidget; the cast gives access to nextLayoutQuiet(),
    // which belongs to QuoteTable.
    auto* table = static_cast<QuoteTable*>(board.table());
    table->sortItems(QuoteColumns::lastPriceColumn, Qt::DescendingOrder);
    if (selectRow >= 0)
        table->selectRow(selectRow);
    PaintedRegion painted;
    table->viewport()->installEventFilter(&painted);
    QTRY_VERIFY(painted.region.contains(table->viewport()->rect()));
    QCoreApplication::processEvents();
    const int lastInView = table->rowAt(table->viewport()->height() - 1);
    // The cases need rows up to 5 in view and the last row, 29, out of view. On a display with
    // very different row heights the test stops here and not with a puzzling failure later.
    QVERIFY(lastInView > 5 && lastInView < 29);
    const QStringList before = shownLooks(table);

    painted.region = QRegion();
    RecordList batch;
    for (int i = 0; i < contracts.size(); ++i)
        batch << recordOf(contracts.at(i).toLatin1(), prices.at(i), 3480);
    board.onMarketDataReady(batch);
    QTRY_VERIFY(!painted.region.isEmpty());
    QCoreApplication::processEvents();
    // The quiet setting must be off again once the batch is through, before the sort below changes
    // the layout.
    QVERIFY(!table->nextLayoutQuiet());

    // The order is the one a fresh sort of the same rows gives.
    const QStringList order = column(board, QuoteColumns::contractColumn);
    // Switching sorting off and on makes the table sort by its current column and direction. The
    // contracts are compared, not the prices, so the order among equal prices has to agree too.
    table->setSortingEnabled(false);
    table->setSortingEnabled(true);
    QCOMPARE(column(board, QuoteColumns::contractColumn), order);
    // Taken after the full sort, which has just been shown to change nothing, so this is how the
    // board has to look after a complete repaint.
    const QStringList after = shownLooks(table);
    int changedPlaces = 0;
    for (int row = 0; row <= lastInView; ++row) {
        bool placeChanged = false;
        for (int c = 0; c < table->columnCount(); ++c) {
            const int at = row * table->columnCount() + c;
            const bool changed = before.at(at) != after.at(at);
            placeChanged = placeChanged || changed;
            const QPoint centre = table->visualRect(table->model()->index(row, c)).center();
            // The start widths of the columns add up to 2065 pixels, more than the window of 1600,
            // so the columns at the right end have no place on screen to be checked.
            if (!table->viewport()->rect().contains(centre))
                continue; // scrolled out sideways
            // The sorted column's cells go through the model, which repaints
            // a cell it changes where the cell is at that moment.
            const bool wasPainted = painted.region.contains(centre);
            // A place that changed but was not painted fails in every column. The reverse,
            // painting without a visible change, is accepted in the sorted column alone.
            QVERIFY2(wasPainted == changed || (wasPainted && c == QuoteColumns::lastPriceColumn),
                     qPrintable(QStringLiteral("row %1 column %2: %3 -> %4, painted %5")
                                    .arg(row)
                                    .arg(c)
                                    .arg(before.at(at), after.at(at))
                                    .arg(wasPainted)));
        }
        // There are lastInView + 1 places in view. If at least one of them kept its look, some
        // part of the viewport must have remained unpainted.
        changedPlaces += placeChanged ? 1 : 0;
    }
    // Never the whole view for a batch that leaves places as they were.
    if (changedPlaces <= lastInView)
        QVERIFY(!(QRegion(table->viewport()->rect()) - painted.region).isEmpty());
}

namespace {
// Contracts zz1000 on, each at a price of its own, so that every way of sorting them gives one order.
RecordList distinctQuotes(int count, double first, double step)
{
    RecordList quotes;
    // A negative step gives falling prices: a first price of 5000 and a step of -2 yield 5000,
    // 4998, 4996 and so on.
    for (int c = 0; c < count; ++c)
        quotes << recordOf("zz" + QByteArray::number(1000 + c), first + step * c);
    return quotes;
}

// Every column of every row as text, in row order.
QList<QStringList> boardTexts(const marketWatch& board)
{
    QList<QStringList> texts;
    // The outer list goes by column and the inner one by row, so two boards are equal only if
    // rows, order and texts all agree.
    for (int c = 0; c < QuoteColumns::count; ++c)
        texts << column(board, c);
    return texts;
}
} // namespace

void BoardTest::shownBoardTakesALargeBatchInPasses_data()
{
    QTest::addColumn<int>("sortColumn");
    QTest::addColumn<int>("order");
    QTest::newRow("sorted by contract") << int(QuoteColumns::contractColumn) << int(Qt::AscendingOrder);
    QTest::newRow("sorted by last price") << int(QuoteColumns::lastPriceColumn) << int(Qt::DescendingOrder);
}

void BoardTest::shownBoardTakesALargeBatchInPasses()
{
    // A shown board takes at most one pass of quotes at once and the rest
    // behind the events waiting; in the end it shows what a board that took
    // the batches at once shows, and a newer quote of a waiting contract
    // takes the older one's place.
    QFETCH(int, sortColumn);
    QFETCH(int, order);
    // Two full passes and 300 more, so quotes are still waiting after the first pass and after the
    // second.
    constexpr int count = 2 * marketWatch::quotesPerPass + 300;
    marketWatch board;
    board.resize(1600, 400);
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    board.table()->sortItems(sortColumn, Qt::SortOrder(order));
    // This board gives the expected result: it gets the same batches, but it is not on screen and
    // takes each of them whole.
    marketWatch atOnce; // not shown: takes every batch in one pass
    atOnce.table()->sortItems(sortColumn, Qt::SortOrder(order));

    const RecordList first = distinctQuotes(count, 1000, 1);
    board.onMarketDataReady(first);
    atOnce.onMarketDataReady(first);
    QCOMPARE(atOnce.table()->rowCount(), count);
    QCOMPARE(atOnce.pendingQuotes(), 0);
    QCOMPARE(board.table()->rowCount(), marketWatch::quotesPerPass);
    // No events have run since the call, so exactly one pass is through and the rest is waiting.
    QCOMPARE(board.pendingQuotes(), count - marketWatch::quotesPerPass);
    QTRY_COMPARE(board.pendingQuotes(), 0);
    QCOMPARE(boardTexts(board), boardTexts(atOnce));

    // New prices for every row, then, before the passes are through, a newer
    // quote of a contract still waiting and a new contract.
    const RecordList update = distinctQuotes(count, 5000, -2);
    // The tenth contract from the end lies in the last part of the batch and is still waiting when
    // the newer quote arrives.
    const QString waiting = QStringLiteral("zz%1").arg(1000 + count - 10);
    const RecordList later = {recordOf(waiting.toLatin1(), 9000.5), recordOf("zz9999", 100)};
    board.onMarketDataReady(update);
    QCOMPARE(board.pendingQuotes(), count - marketWatch::quotesPerPass);
    QCOMPARE(text(board, board.findRow("zz1000"), QuoteColumns::lastPriceColumn), QStringLiteral("5000.00"));
    // While its quote is waiting, the contract shows the price from the first batch, 1000 plus its
    // index.
    QCOMPARE(text(board, board.findRow(waiting), QuoteColumns::lastPriceColumn),
             QStringLiteral("%1.00").arg(1000 + count - 10));
    board.onMarketDataReady(later);
    // The waiting contract's newer quote took its place; the new contract waits behind the rest.
    QCOMPARE(board.pendingQuotes(), count - 2 * marketWatch::quotesPerPass + 1);
    QTRY_COMPARE(board.pendingQuotes(), 0);
    // The other board gets both batches one after the other. The end result has to be the same,
    // although the first board merged them while they were waiting.
    atOnce.onMarketDataReady(update);
    atOnce.onMarketDataReady(later);
    QCOMPARE(board.table()->rowCount(), count + 1);
    QCOMPARE(text(board, board.findRow(waiting), QuoteColumns::lastPriceColumn), QStringLiteral("9000.50"));
    QCOMPARE(boardTexts(board), boardTexts(atOnce));
    QCOMPARE(board.findRow("zz9999"), atOnce.findRow("zz9999"));
}

void BoardTest::waitingQuotesAreShownBeforeTheBoardGoesStale()
{
    // Quotes that came before the connection went are shown at once and
    // greyed with the rest; none of them is shown later as fresh.
    const QColor grey = ThemeColours::colour(ThemeColour::Stale);
    constexpr int count = marketWatch::quotesPerPass + 100;
    marketWatch board;
    board.resize(1600, 400);
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    // The rows are all created first and the passes run to their end, so the second batch consists
    // of updates and leaves 100 quotes waiting.
    board.onMarketDataReady(distinctQuotes(count, 1000, 1));
    QTRY_COMPARE(board.pendingQuotes(), 0);
    board.onMarketDataReady(distinctQuotes(count, 3000, 1));
    QVERIFY(board.pendingQuotes() > 0);
    QSignalSpy staleChanges(&board, &marketWatch::quotesStaleChanged);

    board.onConnectionStatusChanged(false);
    // Checked before any events run: the loss of the connection itself has to empty the queue.
    QCOMPARE(board.pendingQuotes(), 0);
    QVERIFY(board.isStale());
    // The last contract of the batch was among the waiting ones. It must show the price of the
    // second batch, in grey.
    const int last = board.findRow(QStringLiteral("zz%1").arg(1000 + count - 1));
    QCOMPARE(text(board, last, QuoteColumns::lastPriceColumn), QStringLiteral("%1.00").arg(3000 + count - 1));
    QCOMPARE(foreground(board, last, QuoteColumns::lastPriceColumn), grey);
    // Gives a pass that was still scheduled the chance to run. It must find nothing to show, since
    // a quote shown now would count as a fresh tick and lift the grey.
    QCoreApplication::processEvents();
    QVERIFY(board.isStale());
    QCOMPARE(staleChanges.count(), 1);
    QCOMPARE(staleChanges.at(0).at(0).toBool(), true);
}

void BoardTest::quietSortedCellsKeepTheModelsOrder_data()
{
    QTest::addColumn<int>("sortColumn");
    QTest::addColumn<int>("order");
    QTest::newRow("last price, highest first") << int(QuoteColumns::lastPriceColumn) << int(Qt::DescendingOrder);
    QTest::newRow("last price, lowest first") << int(QuoteColumns::lastPriceColumn) << int(Qt::AscendingOrder);
    QTest::newRow("change, highest first") << int(QuoteColumns::changeColumn) << int(Qt::DescendingOrder);
    QTest::newRow("trade time, latest first") << int(QuoteColumns::tradeTimeColumn) << int(Qt::DescendingOrder);
}

void BoardTest::quietSortedCellsKeepTheModelsOrder()
{
    // A sorted cell changes quietly only where the model would leave its row:
    // batch after batch of ticks on few prices (ties everywhere, colours that
    // turn with the pre-settlement price) give the board the rows, order and
    // colours of a board whose sorted cells all go through the model.
    QFETCH(int, sortColumn);
    QFETCH(int, order);
    marketWatch board;
    marketWatch reference;
    // On this board the sorted cells all go through the model, which makes it the standard for the
    // other one.
    reference.setQuietSortedCells(false);
    // The fixed seed gives the same ticks in every run, so a failure can be repeated.
    std::mt19937 random(20270102);
    const auto quote = [&random](int contract) {
        // Five prices for forty contracts make ties certain. With pre-settlement prices from 3501
        // to 3503, the same last price can be red, green or normal: 3502 is above 3501, equal to
        // 3502 and below 3503.
        MarketTick tick = TestTicks::make("zz" + QByteArray::number(1000 + contract), 3500 + random() % 5);
        tick.preSettlementPrice = 3501 + random() % 3;
        std::snprintf(tick.updateTime, sizeof tick.updateTime, "09:30:%02d", int(random() % 4));
        return recordOf(tick);
    };
    RecordList first;
    for (int c = 0; c < 40; ++c)
        first << quote(c);
    // Both boards are filled first and sorted afterwards, so they start from the same order, ties
    // included.
    for (marketWatch* b : {&board, &reference}) {
        b->onMarketDataReady(first);
        b->table()->sortItems(sortColumn, Qt::SortOrder(order));
    }
    QCOMPARE(boardTexts(board), boardTexts(reference));
    const auto colours = [sortColumn](const marketWatch& b) {
        QStringList names;
        for (int row = 0; row < b.table()->rowCount(); ++row)
            names << foreground(b, row, sortColumn).name();
        return names;
    };
    qRegisterMetaType<QList<QPersistentModelIndex>>();
    qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
    QSignalSpy quietMoves(board.table()->model(), &QAbstractItemModel::layoutChanged);
    QSignalSpy referenceMoves(reference.table()->model(), &QAbstractItemModel::layoutChanged);
    for (int batch = 0; batch < 300; ++batch) {
        RecordList quotes;
        // A batch that changes up to 8 sorted cells puts each in its place, a larger one sorts once at its end.
        const int size = 1 + int(random() % 14);
        // The contract is drawn anew for each quote, so one batch can hold several quotes of the
        // same contract.
        for (int n = 0; n < size; ++n)
            quotes << quote(int(random() % 40));
        board.onMarketDataReady(quotes);
        reference.onMarketDataReady(quotes);
        // Compared after each batch and not only at the end, because a later sort could hide a row
        // that stood in the wrong place for a while.
        QCOMPARE(boardTexts(board), boardTexts(reference));
        QCOMPARE(colours(board), colours(reference));
    }
    // Rows moved, and the quiet board took no more trips through the model than the reference.
    QVERIFY(referenceMoves.count() > 0);
    QVERIFY(quietMoves.count() <= referenceMoves.count());
}

// BoardTest is declared with Q_OBJECT in a .cpp file, so the moc code has to be included here,
// after the class.
QTEST_MAIN(BoardTest)
#include "tst_board.moc"
