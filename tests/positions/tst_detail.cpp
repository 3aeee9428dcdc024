// The position detail book: profits from open price and cost basis, the rows
// and the signals that feed the position summary.
#include "GridCells.h"
#include "PositionGridRows.h"
#include "PositionTestSupport.h"
#include "widgets/ThemeColours.h"

#include "catalogue/InstrumentConfig.h"
#include "positions/AmountFormat.h"
#include "positions/ProfitCell.h"
#include "positions/positionGridDetail.h"
#include "widgets/GridKit.h"

#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace PositionTestSupport;
using namespace GridCells;

namespace {
using DetailGrid = positionGridDetail;
// Column numbers are read from the grid's own enum, so lookups by column follow a reordering of
// the table. The whole-row strings compared further down spell the order out by hand and would
// need editing.
constexpr int TradeIdCol = DetailGrid::TradeIdColumn;
constexpr int ContractCol = DetailGrid::ContractColumn;
constexpr int NameCol = DetailGrid::NameColumn;
constexpr int DirectionCol = DetailGrid::DirectionColumn;
constexpr int VolumeCol = DetailGrid::VolumeColumn;
constexpr int OpenCol = DetailGrid::OpenPriceColumn;
constexpr int FloatCol = DetailGrid::FloatProfitColumn;
constexpr int BasisCol = DetailGrid::BasisColumn;
constexpr int PositionCol = DetailGrid::PositionProfitColumn;
// The colour follows the sign of the profit, not the way the price moved: Up for a gain, Down for
// a loss, Text for a shown zero. These constants are initialised before main() builds the
// application object, so ThemeColours::colour() has to work without one.
const QColor kRed = ThemeColours::colour(ThemeColour::Up);
const QColor kGreen = ThemeColours::colour(ThemeColour::Down);
const QColor kBlack = ThemeColours::colour(ThemeColour::Text);
} // namespace

// Each test builds its own grid on the stack, feeds it records and price batches, and checks
// cells, signals and stored map against each other. What the tests share is the InstrumentConfig
// singleton, which init() refills and cleanup() empties. Slots ending in _data supply the rows
// that Qt Test runs the slot of the same name with.
class DetailTest : public QObject {
    Q_OBJECT
private slots:
    // QSignalSpy records arguments through the meta-type system, so the record type is registered
    // once, before the first spy on a signal that carries it.
    void initTestCase() { qRegisterMetaType<QMap<QString, QString>>(); }
    // Qt Test calls init() and cleanup() around every data row, not just once per test function,
    // so no row sees the catalogue state of the one before.
    void init();
    void cleanup();

    void profitsFollowThePrice_data();
    void profitsFollowThePrice();
    void yesterdayDetailIsMarkedFromSettlement();
    void beforeAnyPriceShowsReceivedPositionProfit();
    void zeroLotsRemovesTheDetail_data();
    void zeroLotsRemovesTheDetail();
    void secondRecordOfATradeUpdatesLotsAndProfitsOnly();
    void repeatedRecordAfterPriceBatchesChangesNothing();
    void tradingDayRollRefreshesTypeAndBasis_data();
    void tradingDayRollRefreshesTypeAndBasis();
    void nonPositivePricesAreIgnored();
    void unknownContractKeepsReceivedProfit();
    void unusableRecordsAreIgnored_data();
    void unusableRecordsAreIgnored();
    void incomingRecordAndCloseProfitAreAnnounced();
    void storedNumbersKeepEveryDigit();
    void rowClickFillsTheTicket_data();
    void rowClickFillsTheTicket();
    void rowsAreFoundAfterSorting_data();
    void rowsAreFoundAfterSorting();
    void profitCellsShowAsTheAmountText_data();
    void profitCellsShowAsTheAmountText();

private:
    // Owned from init() to cleanup(). It is a pointer because each run needs a new directory, and
    // a QTemporaryDir cannot be reassigned.
    QTemporaryDir* m_dir = nullptr;
};

// Resets the singleton before loading, so the test starts from this catalogue alone. The contracts
// and multipliers the expected figures rest on come from here: without a multiplier a detail is
// not marked at all, as unknownContractKeepsReceivedProfit() shows.
void DetailTest::init()
{
    InstrumentConfig::instance()->resetForTesting();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    QVERIFY2(loadTestCatalogue(*m_dir), "test catalogue did not load");
}

void DetailTest::cleanup()
{
    // Deleting the object also removes the directory from disk.
    delete m_dir;
    m_dir = nullptr;
    InstrumentConfig::instance()->resetForTesting();
}

// All rows use 2 lots opened at 3500. The rb2510 multiplier is 10, so a long detail at 3510 earns
// (3510 - 3500) x 2 x 10 = 200. For a short one the sign turns: the fall to 3490 earns 200 and is
// red.
void DetailTest::profitsFollowThePrice_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("profitText");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("long, price above open") << "0" << 3510.0 << "200" << kRed;
    QTest::newRow("long, price below open") << "0" << 3490.0 << "-200" << kGreen;
    QTest::newRow("short, price below open") << "1" << 3490.0 << "200" << kRed;
    QTest::newRow("short, price above open") << "1" << 3510.0 << "-200" << kGreen;
    QTest::newRow("price at open") << "0" << 3500.0 << "0" << kBlack;
}

// The detail arrives before any price, so its profits start at 0 and the batch does the marking.
// Cells, signal and stored map must then agree on one figure.
void DetailTest::profitsFollowThePrice()
{
    QFETCH(QString, direction);
    QFETCH(double, price);
    QFETCH(QString, profitText);
    QFETCH(QColor, colour);

    positionGridDetail grid;
    Detail detail;
    detail.tradeId = QStringLiteral("T1");
    detail.contract = QStringLiteral("rb2510");
    detail.direction = direction;
    detail.volume = 2;
    detail.openPrice = 3500;
    grid.updatePositionDetail(detailRecord(detail));

    // Attached after the first record, so the signal which that record sends is not counted.
    QSignalSpy updated(&grid, &positionGridDetail::positionDetailUpdated);
    // One outer entry for each signal, holding the details that the signal carried. That lets the
    // test check the number of batches and the size of each separately.
    QList<QVector<MarkedDetail>> marked;
    connect(&grid, &positionGridDetail::detailProfitsMarked, this,
            [&](const QVector<MarkedDetail>& details) { marked << details; });
    // The m2601 price has no detail to mark. It is there to show that a priced contract without a
    // position adds nothing to the batch.
    grid.updateLatestPrices({{QStringLiteral("rb2510"), price}, {QStringLiteral("m2601"), 3000.0}});

    QTableWidget* table = grid.table();
    QCOMPARE(table->rowCount(), 1);
    // This is a detail of today, whose basis is its open price, so both profits come out equal.
    for (int column : {FloatCol, PositionCol}) {
        QVERIFY(ProfitCell::of(table->item(0, column)));
        QCOMPARE(table->item(0, column)->text(), profitText);
        QCOMPARE(table->item(0, column)->foreground().color(), colour);
    }
    // Only the floating profit is bold. Apart from that the two cells look alike here.
    QVERIFY(table->item(0, FloatCol)->font().bold());
    QVERIFY(!table->item(0, PositionCol)->font().bold());

    // The summary hears of the batch once, with numbers: no record of texts.
    // Marked at the open price, the detail keeps the profits it had (0): nothing to tell.
    QCOMPARE(updated.count(), 0);
    const int moved = profitText == QLatin1String("0") ? 0 : 1;
    QCOMPARE(marked.size(), moved);
    if (moved) {
        QCOMPARE(marked.at(0).size(), 1); // only the detail of the priced contract
        const MarkedDetail& detailMarked = marked.at(0).at(0);
        QCOMPARE(detailMarked.tradeId, QStringLiteral("T1"));
        // The key joins the contract and the direction as the table shows it, not the "0" or "1"
        // of the record.
        QCOMPARE(detailMarked.summaryKey, QStringLiteral("rb2510_") + table->item(0, DirectionCol)->text());
        QCOMPARE(detailMarked.floatProfit, profitText.toDouble());
        QCOMPARE(detailMarked.positionProfit, profitText.toDouble());
    }
    // Reading positionDetails() must give the marked figures, though no record has come since the
    // batch.
    const auto stored = grid.positionDetails().value(QStringLiteral("T1"));
    QCOMPARE(stored.value(QStringLiteral("floatProfit")).toDouble(), profitText.toDouble());
    QCOMPARE(stored.value(QStringLiteral("positionProfit")).toDouble(), profitText.toDouble());

    // The same price again changes nothing; a price whose profits show as
    // before (0.2 more) reaches the summary but touches no cell.
    QSignalSpy cellChanges(table->model(), &QAbstractItemModel::dataChanged);
    // The cell spy already exists here, so the count of 0 checked below covers both this repeated
    // price and the small move after it.
    grid.updateLatestPrices({{QStringLiteral("rb2510"), price}});
    QCOMPARE(marked.size(), moved);
    // One hundredth more on 2 lots is 0.01 x 2 x 10 = 0.2. The long profit of 200 becomes 200.2
    // and the short one 199.8, and both still show as 200. At the open price 0.2 shows as 0 and
    // stays in the text colour.
    grid.updateLatestPrices({{QStringLiteral("rb2510"), price + 0.01}});
    QCOMPARE(marked.size(), moved + 1);
    // The summary gets the unrounded figure, so its totals do not gather display rounding. The
    // tolerance is needed because a price such as 3510.01 has no exact binary value.
    QVERIFY(qAbs(marked.last().at(0).floatProfit - (profitText.toDouble() + (direction == "0" ? 0.2 : -0.2))) < 1e-6);
    QCOMPARE(cellChanges.count(), 0);
    QCOMPARE(table->item(0, FloatCol)->text(), profitText);
    QCOMPARE(table->item(0, FloatCol)->foreground().color(), colour);
}

// The price comes first here, so the grid must remember it and mark the detail as the record
// arrives. Floating profit counts from the open price, (3510 - 3500) x 2 x 10 = 200, and position
// profit from the settlement, (3510 - 3480) x 2 x 10 = 600.
void DetailTest::yesterdayDetailIsMarkedFromSettlement()
{
    positionGridDetail grid;
    grid.updateLatestPrices({{QStringLiteral("rb2510"), 3510.0}});
    Detail detail;
    detail.tradeId = QStringLiteral("T7");
    detail.contract = QStringLiteral("rb2510");
    detail.volume = 2;
    detail.openPrice = 3500;
    detail.yesterday = true;
    detail.settlementPrice = 3480;

    QSignalSpy updated(&grid, &positionGridDetail::positionDetailUpdated);
    grid.updatePositionDetail(detailRecord(detail));

    QCOMPARE(detailRowText(grid.table(), 0),
             QStringLiteral(
                 "T7 | rb2510 | 螺纹钢2510 | 买 | 2 | 3500 | 200 | 3480 | 600 | 昨仓 | 投机 | 20250102 | 上期所"));
    // One signal, already carrying both marked profits: the record is not announced first and then
    // again after marking.
    QCOMPARE(updated.count(), 1);
    const auto stored = updated.at(0).at(0).value<QMap<QString, QString>>();
    QCOMPARE(stored.value(QStringLiteral("settlementPrice")), QStringLiteral("3480"));
    QCOMPARE(stored.value(QStringLiteral("floatProfit")), QStringLiteral("200"));
    QCOMPARE(stored.value(QStringLiteral("positionProfit")), QStringLiteral("600"));

    // Today's detail of the same price: the basis is its open price.
    detail.tradeId = QStringLiteral("T8");
    // The struct still holds the settlement price 3480, so it is the type of the detail that picks
    // the basis, not whether a settlement price is there.
    detail.yesterday = false;
    grid.updatePositionDetail(detailRecord(detail));
    const int row = rowWith(grid.table(), TradeIdCol, QStringLiteral("T8"));
    QCOMPARE(grid.table()->item(row, BasisCol)->text(), QStringLiteral("3500"));
    QCOMPARE(grid.table()->item(row, PositionCol)->text(), QStringLiteral("200"));
}

// With no price known there is nothing to work out a floating profit from, so it stays 0, while
// the position profit is taken from the record. The cell rounds -12345.6 to -12,346 but the stored
// text keeps the fraction.
void DetailTest::beforeAnyPriceShowsReceivedPositionProfit()
{
    positionGridDetail grid;
    Detail detail;
    detail.tradeId = QStringLiteral("T1");
    detail.contract = QStringLiteral("rb2510");
    detail.volume = 3;
    detail.openPrice = 3500;
    detail.positionProfit = -12345.6;
    grid.updatePositionDetail(detailRecord(detail));

    QCOMPARE(grid.table()->item(0, FloatCol)->text(), QStringLiteral("0"));
    QCOMPARE(grid.table()->item(0, FloatCol)->foreground().color(), kBlack);
    QCOMPARE(grid.table()->item(0, PositionCol)->text(), QStringLiteral("-12,346"));
    QCOMPARE(grid.table()->item(0, PositionCol)->foreground().color(), kGreen);
    QCOMPARE(grid.positionDetails().value(QStringLiteral("T1")).value(QStringLiteral("positionProfit")).toDouble(),
             -12345.6);
}

// The direction is a column because the removal signal carries it as display text, while the
// record holds the code.
void DetailTest::zeroLotsRemovesTheDetail_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("directionText");
    QTest::newRow("long detail") << "0"
                                 << "买";
    QTest::newRow("short detail") << "1"
                                  << "卖";
}

// T1 and T2 share contract, direction, lots and price, so only the TradeID can tell the grid which
// row to take out.
void DetailTest::zeroLotsRemovesTheDetail()
{
    QFETCH(QString, direction);
    QFETCH(QString, directionText);

    positionGridDetail grid;
    Detail detail;
    detail.tradeId = QStringLiteral("T1");
    detail.contract = QStringLiteral("rb2510");
    detail.direction = direction;
    detail.volume = 2;
    detail.openPrice = 3500;
    grid.updatePositionDetail(detailRecord(detail));
    detail.tradeId = QStringLiteral("T2");
    grid.updatePositionDetail(detailRecord(detail));
    QCOMPARE(grid.table()->rowCount(), 2);

    QSignalSpy removed(&grid, &positionGridDetail::positionDetailRemoved);
    QSignalSpy updated(&grid, &positionGridDetail::positionDetailUpdated);
    detail.tradeId = QStringLiteral("T1");
    // Zero lots means the detail is closed. Negative lots are a different case:
    // unusableRecordsAreIgnored() has them refused.
    detail.volume = 0;
    grid.updatePositionDetail(detailRecord(detail));

    QCOMPARE(grid.table()->rowCount(), 1);
    QCOMPARE(grid.table()->item(0, TradeIdCol)->text(), QStringLiteral("T2"));
    QVERIFY(!grid.positionDetails().contains(QStringLiteral("T1")));
    QCOMPARE(removed.count(), 1);
    // Contract, direction text and TradeID, in that order. The row is gone by now, so the listener
    // gets what it needs to find the detail from the signal itself.
    QCOMPARE(removed.at(0), QVariantList({QStringLiteral("rb2510"), directionText, QStringLiteral("T1")}));
    // A closed detail is announced by its removal alone. An update as well would hand listeners a
    // detail that no longer exists.
    QCOMPARE(updated.count(), 0);
}

// A changed record for a known TradeID is announced as a removal followed by an update. A listener
// that keeps sums can so drop the old figures before it takes the new ones.
void DetailTest::secondRecordOfATradeUpdatesLotsAndProfitsOnly()
{
    positionGridDetail grid;
    grid.updateLatestPrices({{QStringLiteral("rb2510"), 3510.0}});
    Detail detail;
    detail.tradeId = QStringLiteral("T1");
    detail.contract = QStringLiteral("rb2510");
    detail.volume = 2;
    detail.openPrice = 3500;
    grid.updatePositionDetail(detailRecord(detail));
    // Kept as text, since the row is about to be changed in place. It is compared below to show
    // what the second record started from.
    const QString before = detailRowText(grid.table(), 0);

    // Both signals write to one list, because two separate spies would give counts but not which
    // signal came first.
    QStringList order;
    connect(&grid, &positionGridDetail::positionDetailRemoved, this,
            [&](const QString& contract, const QString& direction, const QString& tradeId) {
                order << QStringLiteral("removed %1 %2 %3").arg(contract, direction, tradeId);
            });
    connect(&grid, &positionGridDetail::positionDetailUpdated, this, [&](const QMap<QString, QString>& record) {
        order << QStringLiteral("updated %1 %2")
                     .arg(record.value(QStringLiteral("TradeID")), record.value(QStringLiteral("Volume")));
    });

    detail.volume = 1;
    // The profits do use the new price: (3510 - 3400) x 1 x 10 = 1,100, beside an open price cell
    // that still reads 3500.
    detail.openPrice = 3400; // a changed open price is stored but the row keeps its first one
    grid.updatePositionDetail(detailRecord(detail));

    QCOMPARE(order, QStringList({QStringLiteral("removed rb2510 买 T1"), QStringLiteral("updated T1 1")}));
    QCOMPARE(grid.table()->rowCount(), 1);
    QCOMPARE(before,
             QStringLiteral(
                 "T1 | rb2510 | 螺纹钢2510 | 买 | 2 | 3500 | 200 | 3500 | 200 | 今仓 | 投机 | 20250103 | 上期所"));
    QCOMPARE(detailRowText(grid.table(), 0),
             QStringLiteral(
                 "T1 | rb2510 | 螺纹钢2510 | 买 | 1 | 3500 | 1,100 | 3500 | 1,100 | 今仓 | 投机 | 20250103 | 上期所"));
}

// The same record comes again after prices have moved the profits from 0 to 400. Those marks must
// not make it look like a changed record, or every repeated answer would send a removal and an
// update for nothing.
void DetailTest::repeatedRecordAfterPriceBatchesChangesNothing()
{
    positionGridDetail grid;
    Detail detail;
    detail.tradeId = QStringLiteral("T1");
    detail.contract = QStringLiteral("rb2510");
    detail.volume = 2;
    detail.openPrice = 3500;
    grid.updatePositionDetail(detailRecord(detail));
    // Marked twice since the record came: the stored texts lag the numbers until read.
    grid.updateLatestPrices({{QStringLiteral("rb2510"), 3510.0}});
    // The last price counts: (3520 - 3500) x 2 x 10 = 400.
    grid.updateLatestPrices({{QStringLiteral("rb2510"), 3520.0}});
    const QString row = detailRowText(grid.table(), 0);

    QSignalSpy updated(&grid, &positionGridDetail::positionDetailUpdated);
    QSignalSpy removed(&grid, &positionGridDetail::positionDetailRemoved);
    // Catches cells that are rewritten with the same content, which comparing the row text alone
    // would miss.
    QSignalSpy cellChanges(grid.table()->model(), &QAbstractItemModel::dataChanged);
    grid.updatePositionDetail(detailRecord(detail)); // the next answer repeats it

    QCOMPARE(updated.count(), 0);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(cellChanges.count(), 0);
    QCOMPARE(detailRowText(grid.table(), 0), row);
    QCOMPARE(grid.positionDetails().value(QStringLiteral("T1")).value(QStringLiteral("floatProfit")),
             QStringLiteral("400"));
}

// The floating profit stays 200 in each row because the open price does not move. Only the
// position profit follows the basis: settlement 3480 gives (3510 - 3480) x 2 x 10 = 600, and 3490
// gives 400.
void DetailTest::tradingDayRollRefreshesTypeAndBasis_data()
{
    QTest::addColumn<bool>("firstYesterday");
    QTest::addColumn<double>("firstSettlement");
    QTest::addColumn<bool>("secondYesterday");
    QTest::addColumn<double>("secondSettlement");
    QTest::addColumn<QString>("rowTail"); // columns 4 to 9

    // 2 long lots opened at 3500, marked at 3510.
    QTest::newRow("today's detail repeated") << false << 0.0 << false << 0.0 << "2 | 3500 | 200 | 3500 | 200 | 今仓";
    QTest::newRow("today's detail becomes yesterday's")
        << false << 0.0 << true << 3480.0 << "2 | 3500 | 200 | 3480 | 600 | 昨仓";
    QTest::newRow("yesterday's detail gets the next settlement")
        << true << 3480.0 << true << 3490.0 << "2 | 3500 | 200 | 3490 | 400 | 昨仓";
}

// The two records differ in nothing but the type and the settlement price, so a change in the row
// can come only from those. Lots and open price stay equal, which means the grid cannot rely on
// them to notice a new trading day.
void DetailTest::tradingDayRollRefreshesTypeAndBasis()
{
    QFETCH(bool, firstYesterday);
    QFETCH(double, firstSettlement);
    QFETCH(bool, secondYesterday);
    QFETCH(double, secondSettlement);
    QFETCH(QString, rowTail);

    positionGridDetail grid;
    grid.updateLatestPrices({{QStringLiteral("rb2510"), 3510.0}});
    Detail detail;
    detail.tradeId = QStringLiteral("T1");
    detail.contract = QStringLiteral("rb2510");
    detail.volume = 2;
    detail.openPrice = 3500;
    detail.yesterday = firstYesterday;
    detail.settlementPrice = firstSettlement;
    grid.updatePositionDetail(detailRecord(detail));
    detail.yesterday = secondYesterday;
    detail.settlementPrice = secondSettlement;
    grid.updatePositionDetail(detailRecord(detail));

    QCOMPARE(grid.table()->rowCount(), 1);
    QStringList tail;
    // PositionTypeColumn is cast because a braced list in a range-for needs a single type, and the
    // other entries are plain int constants.
    for (int column : {VolumeCol, OpenCol, FloatCol, BasisCol, PositionCol, int(DetailGrid::PositionTypeColumn)})
        tail << grid.table()->item(0, column)->text();
    // The shown basis and type agree with the profit marked from them.
    QCOMPARE(tail.join(QStringLiteral(" | ")), rowTail);
}

// A price of zero or below must neither mark the details held nor replace the last good price. The
// second half needs a new detail to prove the latter, since an unchanged row would not show what
// price is stored.
void DetailTest::nonPositivePricesAreIgnored()
{
    positionGridDetail grid;
    grid.updateLatestPrices({{QStringLiteral("rb2510"), 3510.0}});
    Detail detail;
    detail.tradeId = QStringLiteral("T1");
    detail.contract = QStringLiteral("rb2510");
    detail.volume = 2;
    detail.openPrice = 3500;
    grid.updatePositionDetail(detailRecord(detail));

    QSignalSpy updated(&grid, &positionGridDetail::positionDetailUpdated);
    // A batch with no usable price must not even announce its start, so listeners are not made to
    // open a batch with nothing in it.
    QSignalSpy batches(&grid, &positionGridDetail::detailBatchStarted);
    grid.updateLatestPrices({{QStringLiteral("rb2510"), 0.0}});
    grid.updateLatestPrices({{QStringLiteral("rb2510"), -5.0}});
    QCOMPARE(updated.count(), 0);
    QCOMPARE(batches.count(), 0);
    QCOMPARE(grid.table()->item(0, FloatCol)->text(), QStringLiteral("200"));

    // The stored price is still 3510: a new detail is marked from it.
    detail.tradeId = QStringLiteral("T2");
    detail.volume = 1;
    // Marked from 3510, one lot gives (3510 - 3500) x 1 x 10 = 100.
    grid.updatePositionDetail(detailRecord(detail));
    const int row = rowWith(grid.table(), TradeIdCol, QStringLiteral("T2"));
    QCOMPARE(grid.table()->item(row, FloatCol)->text(), QStringLiteral("100"));
}

// A contract the catalogue does not hold still gets a row. Its name falls back to the contract
// code, the exchange stays empty and prices show with two decimals.
void DetailTest::unknownContractKeepsReceivedProfit()
{
    positionGridDetail grid;
    Detail detail;
    detail.tradeId = QStringLiteral("T9");
    detail.contract = QStringLiteral("zz2601");
    detail.direction = QStringLiteral("1");
    detail.volume = 2;
    detail.openPrice = 3500;
    detail.positionProfit = 420;
    // The price is known before the record arrives, so the floating profit of 0 is down to the
    // missing multiplier and not to a missing price.
    grid.updateLatestPrices({{QStringLiteral("zz2601"), 3400.0}});
    grid.updatePositionDetail(detailRecord(detail));

    QCOMPARE(detailRowText(grid.table(), 0),
             QStringLiteral("T9 | zz2601 | zz2601 | 卖 | 2 | 3500.00 | 0 | 3500.00 | 420 | 今仓 | 投机 | 20250103 | "));

    // Without a multiplier a price batch cannot mark it: the broker's figure stays.
    QSignalSpy updated(&grid, &positionGridDetail::positionDetailUpdated);
    QSignalSpy batches(&grid, &positionGridDetail::detailBatchStarted);
    grid.updateLatestPrices({{QStringLiteral("zz2601"), 3300.0}});
    QCOMPARE(updated.count(), 0);
    QCOMPARE(batches.count(), 0);
    QCOMPARE(grid.table()->item(0, PositionCol)->text(), QStringLiteral("420"));
    QCOMPARE(grid.positionDetails().value(QStringLiteral("T9")).value(QStringLiteral("positionProfit")),
             QStringLiteral("420"));
}

// Rows are keyed by TradeID, so a record without one has no place to go. Zero lots is not listed
// here because it is a valid record that closes a detail.
void DetailTest::unusableRecordsAreIgnored_data()
{
    QTest::addColumn<QString>("tradeId");
    QTest::addColumn<int>("volume");
    QTest::newRow("no TradeID") << QString() << 2;
    QTest::newRow("negative lots") << QStringLiteral("T1") << -2;
}

void DetailTest::unusableRecordsAreIgnored()
{
    QFETCH(QString, tradeId);
    QFETCH(int, volume);

    positionGridDetail grid;
    QSignalSpy updated(&grid, &positionGridDetail::positionDetailUpdated);
    QSignalSpy removed(&grid, &positionGridDetail::positionDetailRemoved);
    Detail detail;
    detail.tradeId = tradeId;
    detail.contract = QStringLiteral("rb2510");
    detail.volume = volume;
    detail.openPrice = 3500;
    // Must be set before the call that warns. Qt Test also fails the test if the message never
    // comes, so this line checks that the refusal is logged. Only the start of the text is
    // matched, which leaves the rest free to change.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^持仓明细")));
    grid.updatePositionDetail(detailRecord(detail));

    QCOMPARE(grid.table()->rowCount(), 0);
    // The stored map must stay empty as well as the table; a record kept without a row would go on
    // being returned by positionDetails().
    QVERIFY(grid.positionDetails().isEmpty());
    QCOMPARE(updated.count(), 0);
    QCOMPARE(removed.count(), 0);
}

// One list collects three signals in the order they fire: the record as it came, its close profit,
// then the stored record. The removal signal is not connected, so the closing record leaves just
// its "incoming" entry.
void DetailTest::incomingRecordAndCloseProfitAreAnnounced()
{
    positionGridDetail grid;
    QStringList order;
    connect(&grid, &positionGridDetail::positionDetailUpdatedProfit, this, [&](const QMap<QString, QString>& record) {
        order << QStringLiteral("incoming ") + record.value(QStringLiteral("OpenPrice"));
    });
    connect(&grid, &positionGridDetail::closeProfitByTradeUpdated, this,
            [&](double value) { order << QStringLiteral("closeProfit %1").arg(value); });
    connect(&grid, &positionGridDetail::positionDetailUpdated, this, [&](const QMap<QString, QString>& record) {
        order << QStringLiteral("updated ") + record.value(QStringLiteral("OpenPrice"));
    });

    Detail detail;
    detail.tradeId = QStringLiteral("T1");
    detail.contract = QStringLiteral("rb2510");
    detail.volume = 2;
    detail.openPrice = 3500;
    detail.closeProfitByTrade = -40.5;
    grid.updatePositionDetail(detailRecord(detail));
    detail.volume = 0;
    // The close profit of -40.5 is still set in this record, so its absence from the list is due
    // to the zero lots.
    grid.updatePositionDetail(detailRecord(detail));

    // The incoming record as received, the stored one re-written; a closed detail sends no close profit.
    QCOMPARE(order, QStringList({QStringLiteral("incoming 3500.0000"), QStringLiteral("closeProfit -40.5"),
                                 QStringLiteral("updated 3500"), QStringLiteral("incoming 3500.0000")}));
}

// Rounding belongs to the cells only. The stored text keeps 1234567.5 where the cell shows
// 1,234,568, so figures worked out from the map lose nothing.
void DetailTest::storedNumbersKeepEveryDigit()
{
    positionGridDetail grid;
    Detail detail;
    detail.tradeId = QStringLiteral("T1");
    detail.contract = QStringLiteral("IF2509");
    detail.volume = 7;
    detail.openPrice = 4123.4;
    detail.positionProfit = 1234567.5;
    grid.updatePositionDetail(detailRecord(detail));
    const auto stored = grid.positionDetails().value(QStringLiteral("T1"));
    QCOMPARE(stored.value(QStringLiteral("positionProfit")), QStringLiteral("1234567.5"));
    QCOMPARE(stored.value(QStringLiteral("OpenPrice")), QStringLiteral("4123.4"));
    QCOMPARE(grid.table()->item(0, OpenCol)->text(), QStringLiteral("4123.4"));
    QCOMPARE(grid.table()->item(0, PositionCol)->text(), QStringLiteral("1,234,568"));

    // The first price replaces the received position profit of 1234567.5 with a marked one.
    grid.updateLatestPrices({{QStringLiteral("IF2509"), 4711.8}});
    // (4711.8 - 4123.4) x 300 x 7 = 1,235,640
    QCOMPARE(grid.positionDetails().value(QStringLiteral("T1")).value(QStringLiteral("floatProfit")).toDouble(),
             (4711.8 - 4123.4) * 300 * 7);
    QCOMPARE(grid.table()->item(0, FloatCol)->text(), QStringLiteral("1,235,640"));
}

// The ticket gets its own wording for buy and sell, longer than the single character in the
// direction column, so the grid has to translate and cannot pass the cell text on.
void DetailTest::rowClickFillsTheTicket_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("buySell");
    QTest::newRow("long row") << "0"
                              << "买入";
    QTest::newRow("short row") << "1"
                               << "卖出";
}

void DetailTest::rowClickFillsTheTicket()
{
    QFETCH(QString, direction);
    QFETCH(QString, buySell);

    positionGridDetail grid;
    Detail detail;
    detail.tradeId = QStringLiteral("T1");
    detail.contract = QStringLiteral("m2601");
    detail.direction = direction;
    detail.volume = 4;
    detail.openPrice = 3000;
    grid.updatePositionDetail(detailRecord(detail));

    QSignalSpy clicked(&grid, &positionGridDetail::positionClicked);
    // Emitting the table's own signal takes the path of a real click without a shown window or
    // mouse coordinates. The column clicked is a profit basis, so the ticket must be filled from
    // the row and not from the clicked cell.
    emit grid.table()->cellClicked(0, BasisCol);
    QCOMPARE(clicked.count(), 1);
    // The lots arrive as a number, 4, and not as the cell's text.
    QCOMPARE(clicked.at(0), QVariantList({QStringLiteral("m2601"), 4, buySell}));
}

// Both values travel as int, and the order is cast back to Qt::SortOrder where it is used.
void DetailTest::rowsAreFoundAfterSorting_data()
{
    QTest::addColumn<int>("sortColumn");
    QTest::addColumn<int>("order");
    QTest::newRow("by TradeID, descending") << int(TradeIdCol) << int(Qt::DescendingOrder);
    QTest::newRow("by lots, ascending") << int(VolumeCol) << int(Qt::AscendingOrder);
    QTest::newRow("by floating profit, descending") << int(FloatCol) << int(Qt::DescendingOrder);
}

// Sorting moves rows, so a row number remembered from when a detail was added would point at
// another trade. Updates, price batches and a removal are mixed after the sort to bring out such a
// stale index.
void DetailTest::rowsAreFoundAfterSorting()
{
    QFETCH(int, sortColumn);
    QFETCH(int, order);

    positionGridDetail grid;
    // Prices equal to the open prices leave all six profits at 0 when the table is sorted. In the
    // floating profit case the rows therefore get a real order only through the later changes,
    // which the grid has to keep sorted.
    grid.updateLatestPrices({{QStringLiteral("rb2510"), 3500.0}, {QStringLiteral("m2601"), 3000.0}});
    Detail detail;
    for (int i = 1; i <= 6; ++i) {
        // Odd numbers are rb2510 and even ones m2601, with lots running from 6 down to 1, so each
        // contract has rows scattered over the table.
        detail.tradeId = QStringLiteral("T%1").arg(i);
        detail.contract = i % 2 ? QStringLiteral("rb2510") : QStringLiteral("m2601");
        detail.volume = 7 - i;
        detail.openPrice = i % 2 ? 3500 : 3000;
        grid.updatePositionDetail(detailRecord(detail));
    }
    QTableWidget* table = grid.table();
    table->sortItems(sortColumn, Qt::SortOrder(order));

    // Every later change reaches the row of its own TradeID, wherever the sort put it.
    detail.tradeId = QStringLiteral("T2");
    detail.contract = QStringLiteral("m2601");
    detail.volume = 9;
    detail.openPrice = 3000;
    grid.updatePositionDetail(detailRecord(detail));
    grid.updateLatestPrices({{QStringLiteral("rb2510"), 3501.0}});
    detail.tradeId = QStringLiteral("T5");
    detail.contract = QStringLiteral("rb2510");
    // Closes T5 between two price batches, so the last batch has to find its rows after one has
    // gone.
    detail.volume = 0;
    grid.updatePositionDetail(detailRecord(detail));
    grid.updateLatestPrices({{QStringLiteral("m2601"), 3002.0}});

    QCOMPARE(table->rowCount(), 5);
    QStringList rows;
    for (const QString tradeId : {"T1", "T2", "T3", "T4", "T6"}) {
        const int row = rowWith(table, TradeIdCol, tradeId);
        // Checked before the cells are read: item() returns null for a row that does not exist,
        // and text() on it would crash.
        QVERIFY2(row >= 0, qPrintable(tradeId));
        rows << QStringLiteral("%1 %2 %3")
                    .arg(tradeId, table->item(row, VolumeCol)->text(), table->item(row, FloatCol)->text());
    }
    // rb2510 +1 x 10 per lot, m2601 +2 x 10 per lot.
    QCOMPARE(rows, (QStringList{"T1 6 60", "T2 9 180", "T3 4 40", "T4 3 60", "T6 1 20"}));
    // Still in the order the user chose.
    for (int row = 1; row < table->rowCount(); ++row) {
        const QTableWidgetItem* before = table->item(row - 1, sortColumn);
        const QTableWidgetItem* after = table->item(row, sortColumn);
        // Uses the items' own operator<, the comparison the table sorts with, so amounts compare
        // the way the column does. Equal neighbours pass, since neither is less: T1 and T4 both
        // have a profit of 60.
        QVERIFY2(order == Qt::AscendingOrder ? !(*after < *before) : !(*before < *after),
                 qPrintable(before->text() + QLatin1Char(' ') + after->text()));
    }
}

// The pairs sit around the points where whole-number rounding or the shown sign may change. There
// is no column for the expected answer, because the test works it out from amountText() and
// shownSign().
void DetailTest::profitCellsShowAsTheAmountText_data()
{
    QTest::addColumn<double>("before");
    QTest::addColumn<double>("after");
    QTest::newRow("same whole number") << 200.0 << 200.0;
    QTest::newRow("a fraction that rounds the same") << 200.2 << 199.6;
    QTest::newRow("half rounds away from zero") << 2.5 << 3.4;
    QTest::newRow("just below a half") << 2.4999999999999996 << 2.5;
    QTest::newRow("negative half") << -2.5 << -3.0;
    QTest::newRow("near zero, both sides") << -0.4 << 0.4;
    QTest::newRow("a half above zero is a gain") << 0.5 << 0.0;
    QTest::newRow("minus a half is a loss") << -0.5 << 0.0;
    QTest::newRow("sign change") << -1.0 << 1.0;
    QTest::newRow("grouped digits") << 1234567.5 << 1234567.4;
}

// Ties ProfitCell to amountText(), so a profit cell reads like any other amount. showSame()
// answers without a cell and setProfit() reports whether the look changed; the two must give
// opposite answers for the same pair.
void DetailTest::profitCellsShowAsTheAmountText()
{
    QFETCH(double, before);
    QFETCH(double, after);
    ProfitCell cell(before, false);
    QCOMPARE(cell.text(), amountText(before, 0));
    // Text alone is not enough, as the sign decides the colour. A cell counts as unchanged only
    // when both agree.
    const bool same = amountText(before, 0) == amountText(after, 0) && shownSign(before, 0) == shownSign(after, 0);
    // The grid repaints a cell only when it looks different.
    QCOMPARE(ProfitCell::showSame(before, after), same);
    QCOMPARE(cell.setProfit(after), !same);
    QCOMPARE(cell.text(), amountText(after, 0));
    // The colour comes from the sign as shown, not from the raw value, so a small amount that
    // reads as 0 is not coloured as a gain or loss.
    QCOMPARE(cell.foreground().color(), GridKit::signColour(shownSign(after, 0)));
    // The weight is set at construction, and setProfit() must leave it alone.
    QVERIFY(!cell.font().bold());
    QVERIFY(ProfitCell(after, true).font().bold());
}

// Builds the application object that QTableWidget needs and runs the slots. The moc file is
// included below because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(DetailTest)
#include "tst_detail.moc"
