// The position summary fed by the detail book, as the window wires them:
// folding, one-side margin, net lots, totals, the snapshot and the click presets.
#include "GridRowText.h"
#include "PositionTestSupport.h"

#include "catalogue/InstrumentConfig.h"
#include "positions/positionGrid.h"
#include "positions/positionGridDetail.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace PositionTestSupport;
using namespace GridRowText;

namespace {
// Positions of the first summary columns, counted from 0. They must match the header order checked
// in gridsLayout_data(), or cell() would read another column without any error.
enum { ContractCol, NameCol, DirectionCol, TotalCol, OldCol, TodayCol, NetCol };
// The margin (保证金) is the thirteenth header and the profit ratio (浮盈比例) the sixteenth, hence 12
// and 15.
constexpr int MarginCol = 12;
constexpr int RatioCol = 15;

// The detail book and the summary connected as in the window, with a recorder of the totals.
struct Feed {
    positionGridDetail detail;
    positionGrid summary;
    // Members are built in the order of declaration, so the spy must come after the summary it
    // listens to. It records from the start, and tests that count emissions clear it first.
    QSignalSpy totals{&summary, &positionGrid::totalPositionDataUpdated};

    // Both widgets live in the same thread, so the signals call the slots directly. By the time
    // add() or close() returns, the table and the totals are up to date and no event loop is
    // needed.
    Feed()
    {
        QObject::connect(&detail, &positionGridDetail::positionDetailUpdated, &summary,
                         &positionGrid::onPositionDetailUpdated);
        QObject::connect(&detail, &positionGridDetail::positionDetailRemoved, &summary,
                         &positionGrid::onPositionDetailRemoved);
    }
    // The TradeID decides whether a detail is new: adding one that exists replaces its lots and
    // margin, which the tests use for a partial close.
    void add(const QString& tradeId, const QString& contract, const QString& direction, int volume, double openPrice,
             bool yesterday = false, double settlement = 0.0, double margin = 0.0)
    {
        Detail d;
        d.tradeId = tradeId;
        d.contract = contract;
        d.direction = direction;
        d.volume = volume;
        d.openPrice = openPrice;
        d.yesterday = yesterday;
        d.settlementPrice = settlement;
        d.margin = margin;
        detail.updatePositionDetail(detailRecord(d));
    }
    // A record with 0 lots is how a position is closed. The detail book drops the detail and
    // announces the removal, which takes it out of the summary.
    void close(const QString& tradeId, const QString& contract, const QString& direction)
    {
        Detail d;
        d.tradeId = tradeId;
        d.contract = contract;
        d.direction = direction;
        d.volume = 0;
        detail.updatePositionDetail(detailRecord(d));
    }
    QTableWidget* table() const { return summary.table(); }
    // The table is sorted, so a row may move when another is added or removed. Rows are therefore
    // looked up by contract and direction word instead of by a fixed number.
    int row(const QString& contract, const QString& direction) const
    {
        for (int r = 0; r < table()->rowCount(); ++r) {
            if (table()->item(r, ContractCol)->text() == contract &&
                table()->item(r, DirectionCol)->text() == direction)
                return r;
        }
        return -1;
    }
    QString cell(const QString& contract, const QString& direction, int column) const
    {
        const int r = row(contract, direction);
        // A missing row yields a text that no cell holds, so a comparison fails with a readable
        // message rather than on a null item.
        return r < 0 ? QStringLiteral("<no row>") : table()->item(r, column)->text();
    }
    // The arguments of the latest signal in this order: floating profit, position profit, margin.
    // The list is empty when nothing was sent, so at(2) needs at least one emission before it.
    QVariantList lastTotals() const { return totals.isEmpty() ? QVariantList() : totals.last(); }
};

} // namespace

// Most tests drive a Feed: records go into the detail grid, its signals carry them to the summary
// grid, and the checks read the table, the summaries or the last totals. Both grids look contracts
// up in the shared InstrumentConfig, so init() must have loaded the catalogue before a Feed is
// built.
class SummaryTest : public QObject {
    Q_OBJECT
private slots:
    // Qt must know the map type at run time to copy it as a signal argument, for example into a
    // QSignalSpy or a queued call. Once for the whole run is enough.
    void initTestCase() { qRegisterMetaType<QMap<QString, QString>>(); }
    void init();
    void cleanup();

    void gridsLayout_data();
    void gridsLayout();
    void foldsDetailsWithWeightedAverages();
    void clickPresetsFollowTheExchange_data();
    void clickPresetsFollowTheExchange();
    void oneSideMargin_data();
    void oneSideMargin();
    void zeroedSideGetsItsMarginBackWhenItBecomesLarger();
    void rowRefilledForItsMarginKeepsItsNet();
    void netLotsShowOnBothRows();
    void lastDetailGoneSendsZeroTotals();
    void removingOneOfSeveralRowsUpdatesTotals();
    void snapshotFollowsTheSummaries();
    void pricesReachTheSummaryAndTotals();
    void unknownContractRow();
    void totalsKeepEveryDigit();
    void ignoresRecordsWithoutKeysAndUnknownRemovals();

private:
    // Owned by the fixture and renewed for every test and data row; deleting it also removes the
    // directory from disk.
    QTemporaryDir* m_dir = nullptr;
};

void SummaryTest::init()
{
    // Clears what the previous test left in the singleton before the catalogue is loaded anew.
    InstrumentConfig::instance()->resetForTesting();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    QVERIFY2(loadTestCatalogue(*m_dir), "test catalogue did not load");
}

void SummaryTest::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
    // The singleton outlives the fixture, so it is emptied here as well and does not keep a
    // catalogue whose directory is gone.
    InstrumentConfig::instance()->resetForTesting();
}

// One text holds the whole layout, so a column moved, renamed or resized shows up in a single
// comparison. Other tests address columns by number and depend on this order.
void SummaryTest::gridsLayout_data()
{
    QTest::addColumn<bool>("summaryGrid");
    QTest::addColumn<QString>("headers"); // "header:width", joined by " | "
    QTest::addColumn<int>("sortColumn");
    QTest::newRow("position summary")
        << true
        << "合约:80 | 名称:140 | 买卖:65 | 总持仓:80 | 昨仓:65 | 今仓:65 | 净持仓:80 | 可平量:80 | 开仓均价:100 | "
           "逐笔浮盈:100 | 持仓均价:100 | 盯市浮盈:100 | 保证金:110 | 投保:65 | 交易所:80 | 浮盈比例:100"
        << 0;
    // The detail grid sorts by its second column, the contract, because its first one holds the
    // TradeID. The summary sorts by the contract in column 0.
    QTest::newRow("position detail")
        << false
        << "成交编号:180 | 合约:70 | 名称:140 | 买卖:65 | 手数:65 | 开仓价:80 | 逐笔浮盈:100 | 持仓价:80 | "
           "盯市浮盈:100 | 持仓类型:100 | 投保:65 | 开仓时间:100 | 交易所:80"
        << 1;
}

void SummaryTest::gridsLayout()
{
    QFETCH(bool, summaryGrid);
    QFETCH(QString, headers);
    QFETCH(int, sortColumn);

    positionGrid summary;
    positionGridDetail detail;
    // Both grids are built for either row and just one is examined, which keeps the checks common
    // to both in one place.
    QTableWidget* table = summaryGrid ? summary.table() : detail.table();
    QStringList shown;
    for (int column = 0; column < table->columnCount(); ++column)
        shown
            << QStringLiteral("%1:%2").arg(table->horizontalHeaderItem(column)->text()).arg(table->columnWidth(column));
    QCOMPARE(shown.join(QStringLiteral(" | ")), headers);
    QVERIFY(table->isSortingEnabled());
    QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), sortColumn);
    QCOMPARE(table->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!table->verticalHeader()->isVisible());
    QVERIFY(table->alternatingRowColors());
    // The minimum width and scrolling by pixel are asked of the summary alone; the detail grid is
    // not checked for them.
    if (summaryGrid) {
        QCOMPARE(summary.minimumWidth(), 300);
        QCOMPARE(table->horizontalScrollMode(), QAbstractItemView::ScrollPerPixel);
    }
}

// Two details, one of today and one of yesterday, must end up in one row with averages weighted by
// lots. The row is compared as a whole, first without a price and then with one.
void SummaryTest::foldsDetailsWithWeightedAverages()
{
    Feed feed;
    // Today's lots come without a settlement price. The average position price below is still
    // right because their opening price is used as the basis, not the 0 sent here.
    feed.add(QStringLiteral("T1"), QStringLiteral("rb2510"), QStringLiteral("0"), 2, 3500, false, 0, 7000);
    feed.add(QStringLiteral("T2"), QStringLiteral("rb2510"), QStringLiteral("0"), 3, 3510, true, 3480, 10500);

    const PositionSummary s = feed.summary.summaries().value(QStringLiteral("rb2510_买"));
    QCOMPARE(s.totalVolume, 5);
    QCOMPARE(s.todayVolume, 2);
    QCOMPARE(s.oldVolume, 3);
    // (2 x 3500 + 3 x 3510) / 5 = 3506, and with the bases 3500 and 3480 the position price is (2
    // x 3500 + 3 x 3480) / 5 = 3488.
    QCOMPARE(s.avgOpenPrice, 3506.0);
    QCOMPARE(s.avgPositionPrice, 3488.0);
    QCOMPARE(feed.table()->rowCount(), 1);
    QCOMPARE(
        rowText(feed.table(), 0),
        QStringLiteral("rb2510 | 螺纹钢2510 | 买 | 5 | 3 | 2 | 5 | 5 | 3506.0 | 0 | 3488.0 | 0 | 17,500.00 | 投机 | "
                       "上期所 | 0.00%"));

    // Marked at 3520: float 2x20x10 + 3x10x10 = 700, from the basis 2x20x10 + 3x40x10 = 1600.
    feed.detail.updateLatestPrices({{QStringLiteral("rb2510"), 3520.0}});
    // The ratio is the floating profit over the margin: 700 / 17,500 = 4.00%. Before the price
    // arrived, the profits and the ratio stood at 0.
    QCOMPARE(rowText(feed.table(), 0),
             QStringLiteral(
                 "rb2510 | 螺纹钢2510 | 买 | 5 | 3 | 2 | 5 | 5 | 3506.0 | 700 | 3488.0 | 1,600 | 17,500.00 | 投机 | "
                 "上期所 | 4.00%"));
    // Column 9 is the floating profit; a gain is shown in bold red.
    QCOMPARE(feed.table()->item(0, 9)->foreground().color(), QColor(255, 0, 0));
    QVERIFY(feed.table()->item(0, 9)->font().bold());
    // The totals travel as plain numbers, without the separators and rounding used in the cells.
    QCOMPARE(feed.lastTotals(), QVariantList({700.0, 1600.0, 17500.0}));
}

// The volume and offset mode are what a click proposes, the two flags which kinds of close are
// possible. The last text follows the side held: a long row gives 买入, a short one 卖出.
void SummaryTest::clickPresetsFollowTheExchange_data()
{
    QTest::addColumn<QString>("contract");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<int>("todayLots");
    QTest::addColumn<int>("oldLots");
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("offsetMode");
    QTest::addColumn<bool>("closeTodayEnabled");
    QTest::addColumn<bool>("closeEnabled");
    QTest::addColumn<QString>("buySell");

    // With today's lots alone, SHFE proposes closing today (mode 2) for the 5 lots and rules out
    // the plain close.
    QTest::newRow("SHFE, all today") << "rb2510"
                                     << "0" << 5 << 0 << 5 << 2 << true << false << "买入";
    // When both kinds are held, the older lots come first: mode 1 with 3 lots, while closing today
    // stays possible for the other 2.
    QTest::newRow("SHFE, today and old") << "rb2510"
                                         << "0" << 2 << 3 << 3 << 1 << true << true << "买入";
    QTest::newRow("SHFE, all old") << "rb2510"
                                   << "1" << 0 << 3 << 3 << 1 << false << true << "卖出";
    QTest::newRow("INE, all today") << "sc2511"
                                    << "1" << 4 << 0 << 4 << 2 << true << false << "卖出";
    // DCE does not separate the lots, so the plain close covers 2 + 3 = 5 and closing today is
    // off.
    QTest::newRow("DCE, today and old") << "m2601"
                                        << "0" << 2 << 3 << 5 << 1 << false << true << "买入";
    QTest::newRow("CZCE, all today") << "SR601"
                                     << "1" << 2 << 0 << 2 << 1 << false << true << "卖出";
    QTest::newRow("CFFEX, all old") << "IF2509"
                                    << "0" << 0 << 1 << 1 << 1 << false << true << "买入";
    QTest::newRow("GFEX, all today") << "lc2601"
                                     << "0" << 3 << 0 << 3 << 1 << false << true << "买入";
    // Without a known exchange no mode is chosen: it stays 0, both kinds of close are left open
    // and the volume is the whole position of 3 lots.
    QTest::newRow("unknown exchange") << "zz2601"
                                      << "0" << 1 << 2 << 3 << 0 << true << true << "买入";
}

void SummaryTest::clickPresetsFollowTheExchange()
{
    QFETCH(QString, contract);
    QFETCH(QString, direction);
    QFETCH(int, todayLots);
    QFETCH(int, oldLots);
    QFETCH(int, volume);
    QFETCH(int, offsetMode);
    QFETCH(bool, closeTodayEnabled);
    QFETCH(bool, closeEnabled);
    QFETCH(QString, buySell);

    Feed feed;
    // A count of 0 must not be sent, since a record with 0 lots means a close.
    if (todayLots > 0)
        feed.add(QStringLiteral("T1"), contract, direction, todayLots, 3000);
    if (oldLots > 0)
        feed.add(QStringLiteral("T2"), contract, direction, oldLots, 3000, true, 3000);
    // Today's and older lots share one row, so row 0 is the one to click whatever the case holds.
    QCOMPARE(feed.table()->rowCount(), 1);

    // Both signals write into one list, so the comparison at the end checks their order as well as
    // their contents.
    QStringList order;
    connect(
        &feed.summary, &positionGrid::positionClickedWithOffsetInfo, this,
        [&](const QString& c, int v, const QString& side, int mode, bool closeToday, bool close, int today, int old) {
            order << QStringLiteral("offset %1 %2 %3 %4 %5 %6 %7 %8")
                         .arg(c)
                         .arg(v)
                         .arg(side)
                         .arg(mode)
                         .arg(closeToday)
                         .arg(close)
                         .arg(today)
                         .arg(old);
        });
    connect(&feed.summary, &positionGrid::positionClicked, this, [&](const QString& c, int v, const QString& side) {
        order << QStringLiteral("fill %1 %2 %3").arg(c).arg(v).arg(side);
    });
    // The table's own signal is emitted instead of simulating the mouse, so the grid need not be
    // shown or laid out.
    emit feed.table()->cellClicked(0, 4);

    // The signal with the offset details must come before the plain one. The plain one carries a
    // volume of 0, so the proposed lots are found in the first alone.
    QCOMPARE(order, QStringList({QStringLiteral("offset %1 %2 %3 %4 %5 %6 %7 %8")
                                     .arg(contract)
                                     .arg(volume)
                                     .arg(buySell)
                                     .arg(offsetMode)
                                     .arg(closeTodayEnabled)
                                     .arg(closeEnabled)
                                     .arg(todayLots)
                                     .arg(oldLots),
                                 QStringLiteral("fill %1 0 %2").arg(contract, buySell)}));
}

// The rows differ in exchange, in the age of the short lots and in whether both contracts belong
// to one product. Where the rule applies, the smaller short margin goes to 0 and the total is
// 10,000; where it does not, both count, 16,000.
void SummaryTest::oneSideMargin_data()
{
    QTest::addColumn<QString>("longContract");
    QTest::addColumn<QString>("shortContract");
    QTest::addColumn<bool>("shortIsToday");
    QTest::addColumn<QString>("shortMarginText");
    QTest::addColumn<QString>("shortRatioText");
    QTest::addColumn<double>("totalMargin");

    // The long side (10,000, yesterday's lots) is the larger; the short (6,000) gains 3 points.
    QTest::newRow("SHFE, two contracts of one product") << "rb2510"
                                                        << "rb2601" << true << "0.00"
                                                        << "0.00%" << 10000.0;
    QTest::newRow("SHFE, one contract") << "rb2510"
                                        << "rb2510" << true << "0.00"
                                        << "0.00%" << 10000.0;
    // CFFEX applies the rule although the short lots are of today, unlike DCE in the next row.
    QTest::newRow("CFFEX with today's lots") << "IF2509"
                                             << "IF2509" << true << "0.00"
                                             << "0.00%" << 10000.0;
    // Lots of today keep DCE from reducing the margin. The ratio is 3 points x 10 x 2 lots = 60 on
    // 6,000, or 1.00%.
    QTest::newRow("DCE with today's lots keeps both") << "m2601"
                                                      << "m2601" << true << "6,000.00"
                                                      << "1.00%" << 16000.0;
    // The same contract and margins as in the row before; the short lots being yesterday's is what
    // brings the rule into play.
    QTest::newRow("DCE, old lots only") << "m2601"
                                        << "m2601" << false << "0.00"
                                        << "0.00%" << 10000.0;
    QTest::newRow("CZCE, old lots only") << "SR601"
                                         << "SR601" << false << "0.00"
                                         << "0.00%" << 10000.0;
    // The same gain of 3 points gives 3 x 1000 x 2 = 6,000 here, as much as the margin itself,
    // hence 100.00%.
    QTest::newRow("INE keeps both") << "sc2511"
                                    << "sc2511" << false << "6,000.00"
                                    << "100.00%" << 16000.0;
    QTest::newRow("GFEX keeps both") << "lc2601"
                                     << "lc2601" << false << "6,000.00"
                                     << "0.10%" << 16000.0;
    // The rule compares sides within one product, so a long in rb and a short in m leave each
    // other's margin alone.
    QTest::newRow("different products keep both") << "rb2510"
                                                  << "m2601" << false << "6,000.00"
                                                  << "1.00%" << 16000.0;
}

void SummaryTest::oneSideMargin()
{
    QFETCH(QString, longContract);
    QFETCH(QString, shortContract);
    QFETCH(bool, shortIsToday);
    QFETCH(QString, shortMarginText);
    QFETCH(QString, shortRatioText);
    QFETCH(double, totalMargin);

    Feed feed;
    feed.add(QStringLiteral("L1"), longContract, QStringLiteral("0"), 2, 3000, true, 3000, 10000);
    // Settlement and opening price are both 3000, so the age of the lots does not change the
    // profits and affects the margin rule alone.
    feed.add(QStringLiteral("S1"), shortContract, QStringLiteral("1"), 2, 3000, !shortIsToday, 3000, 6000);
    // In the rows with a single contract both entries have the same key. They carry the same
    // price, so it does not matter which one the map keeps.
    feed.detail.updateLatestPrices({{shortContract, 2997.0}, {longContract, 2997.0}});

    QCOMPARE(feed.cell(longContract, QStringLiteral("买"), MarginCol), QStringLiteral("10,000.00"));
    QCOMPARE(feed.cell(shortContract, QStringLiteral("卖"), MarginCol), shortMarginText);
    // A margin of 0 gives a ratio of 0.00%, although the short has a gain: the division by the
    // margin has to be left out.
    QCOMPARE(feed.cell(shortContract, QStringLiteral("卖"), RatioCol), shortRatioText);
    // Index 2 is the margin, the third argument of the totals signal.
    QCOMPARE(feed.lastTotals().at(2).toDouble(), totalMargin);
}

// The larger side changes twice while the short detail itself stays untouched. Its 6,000 must come
// back from the sum of its details, because its row has been showing 0.
void SummaryTest::zeroedSideGetsItsMarginBackWhenItBecomesLarger()
{
    Feed feed;
    // The long side arrives second: the short row, zeroed by it, must show so at once.
    feed.add(QStringLiteral("S1"), QStringLiteral("rb2601"), QStringLiteral("1"), 2, 3000, false, 0, 6000);
    feed.add(QStringLiteral("L1"), QStringLiteral("rb2510"), QStringLiteral("0"), 5, 3000, false, 0, 10000);
    // The record that arrived was for rb2510, yet the row of rb2601 must be filled again, because
    // the rule works across the contracts of a product.
    QCOMPARE(feed.cell(QStringLiteral("rb2601"), QStringLiteral("卖"), MarginCol), QStringLiteral("0.00"));
    QCOMPARE(feed.lastTotals().at(2).toDouble(), 10000.0);

    // Part of the long side closed: 4,000 left, so the short side's 6,000 is the one margin now.
    feed.add(QStringLiteral("L1"), QStringLiteral("rb2510"), QStringLiteral("0"), 2, 3000, false, 0, 4000);
    QCOMPARE(feed.cell(QStringLiteral("rb2510"), QStringLiteral("买"), MarginCol), QStringLiteral("0.00"));
    QCOMPARE(feed.cell(QStringLiteral("rb2601"), QStringLiteral("卖"), MarginCol), QStringLiteral("6,000.00"));
    QCOMPARE(feed.lastTotals().at(2).toDouble(), 6000.0);

    // The long side gone altogether: the short keeps its margin.
    feed.close(QStringLiteral("L1"), QStringLiteral("rb2510"), QStringLiteral("0"));
    // With the long row gone, the short side has no opponent left, so the rule must not reduce it.
    QCOMPARE(feed.table()->rowCount(), 1);
    QCOMPARE(feed.lastTotals().at(2).toDouble(), 6000.0);
}

// A row filled again because its margin changed must be filled completely. Its net lots depend on
// the opposite row and could get lost if only the row's own summary were used.
void SummaryTest::rowRefilledForItsMarginKeepsItsNet()
{
    Feed feed;
    feed.add(QStringLiteral("S1"), QStringLiteral("rb2601"), QStringLiteral("1"), 2, 3000, false, 0, 6000);
    feed.add(QStringLiteral("L2"), QStringLiteral("rb2601"), QStringLiteral("0"), 1, 3000, false, 0, 1000);
    // So far the short side's 6,000 outweighs the long side's 1,000 and keeps its margin.
    QCOMPARE(feed.cell(QStringLiteral("rb2601"), QStringLiteral("卖"), MarginCol), QStringLiteral("6,000.00"));
    // Another contract of the product makes the long side the larger one.
    feed.add(QStringLiteral("L1"), QStringLiteral("rb2510"), QStringLiteral("0"), 5, 3000, false, 0, 10000);
    QCOMPARE(rowText(feed.table(), feed.row(QStringLiteral("rb2601"), QStringLiteral("卖"))),
             QStringLiteral(
                 "rb2601 | 螺纹钢2601 | 卖 | 2 | 0 | 2 | -1 | 2 | 3000.0 | 0 | 3000.0 | 0 | 0.00 | 投机 | 上期所 | "
                 "0.00%"));
    // The long side now sums to 1,000 + 10,000 = 11,000 across two contracts and outweighs the
    // 6,000. The long row of rb2601, set to 0 before, gets its 1,000 back, or the total would be
    // 10,000.
    QCOMPARE(feed.lastTotals().at(2).toDouble(), 11000.0);
}

// Net lots are long minus short of a contract and appear with the same sign on both rows: 5 - 2 =
// 3. A short alone shows a negative number.
void SummaryTest::netLotsShowOnBothRows()
{
    Feed feed;
    feed.add(QStringLiteral("L1"), QStringLiteral("rb2510"), QStringLiteral("0"), 5, 3500);
    feed.add(QStringLiteral("S1"), QStringLiteral("rb2510"), QStringLiteral("1"), 2, 3500);
    feed.add(QStringLiteral("X1"), QStringLiteral("m2601"), QStringLiteral("1"), 4, 3000);
    QCOMPARE(feed.cell(QStringLiteral("rb2510"), QStringLiteral("买"), NetCol), QStringLiteral("3"));
    QCOMPARE(feed.cell(QStringLiteral("rb2510"), QStringLiteral("卖"), NetCol), QStringLiteral("3"));
    QCOMPARE(feed.cell(QStringLiteral("m2601"), QStringLiteral("卖"), NetCol), QStringLiteral("-4"));

    feed.close(QStringLiteral("L1"), QStringLiteral("rb2510"), QStringLiteral("0"));
    QCOMPARE(feed.row(QStringLiteral("rb2510"), QStringLiteral("买")), -1);
    // No record came for the short row, yet its net must change from 3 to -2 because the long lots
    // it was set against are gone.
    QCOMPARE(feed.cell(QStringLiteral("rb2510"), QStringLiteral("卖"), NetCol), QStringLiteral("-2"));
}

// The totals must also be sent when the last row disappears, or a receiver would go on showing the
// old sums.
void SummaryTest::lastDetailGoneSendsZeroTotals()
{
    Feed feed;
    feed.add(QStringLiteral("T1"), QStringLiteral("rb2510"), QStringLiteral("0"), 2, 3500, false, 0, 7000);
    feed.add(QStringLiteral("T2"), QStringLiteral("rb2510"), QStringLiteral("0"), 1, 3500, false, 0, 3500);
    feed.detail.updateLatestPrices({{QStringLiteral("rb2510"), 3510.0}});
    // 10 points x 10 x 3 lots = 300 for both profits, as the lots are of today, and 7,000 + 3,500
    // = 10,500 margin.
    QCOMPARE(feed.lastTotals(), QVariantList({300.0, 300.0, 10500.0}));

    feed.close(QStringLiteral("T1"), QStringLiteral("rb2510"), QStringLiteral("0"));
    QCOMPARE(feed.cell(QStringLiteral("rb2510"), QStringLiteral("买"), TotalCol), QStringLiteral("1"));
    // Cleared so that the count below covers the last removal alone: it must send the totals once,
    // neither staying silent nor repeating them.
    feed.totals.clear();
    feed.close(QStringLiteral("T2"), QStringLiteral("rb2510"), QStringLiteral("0"));
    QCOMPARE(feed.table()->rowCount(), 0);
    QCOMPARE(feed.totals.count(), 1);
    QCOMPARE(feed.lastTotals(), QVariantList({0.0, 0.0, 0.0}));
    QVERIFY(feed.summary.summaries().isEmpty());
}

void SummaryTest::removingOneOfSeveralRowsUpdatesTotals()
{
    Feed feed;
    feed.add(QStringLiteral("T1"), QStringLiteral("rb2510"), QStringLiteral("0"), 2, 3500, false, 0, 7000);
    feed.add(QStringLiteral("T2"), QStringLiteral("m2601"), QStringLiteral("1"), 1, 3000, false, 0, 3000);
    feed.totals.clear();
    feed.close(QStringLiteral("T1"), QStringLiteral("rb2510"), QStringLiteral("0"));
    // The account must not keep counting the closed position until some later tick.
    QCOMPARE(feed.totals.count(), 1);
    // What remains is the margin of the m2601 short; its profits are 0 because no price has come.
    QCOMPARE(feed.lastTotals(), QVariantList({0.0, 0.0, 3000.0}));
}

// The summary grid publishes its summaries through InstrumentConfig, where other code can read
// them without knowing the widget. The snapshot must gain and lose keys together with the rows.
void SummaryTest::snapshotFollowsTheSummaries()
{
    Feed feed;
    feed.add(QStringLiteral("T1"), QStringLiteral("rb2510"), QStringLiteral("0"), 2, 3500);
    feed.add(QStringLiteral("T2"), QStringLiteral("rb2510"), QStringLiteral("1"), 3, 3500, true, 3490);
    PositionSummaryMap snapshot = InstrumentConfig::instance()->positionSnapshot();
    // The keys are sorted by text, and 买 comes before 卖 by character code.
    QCOMPARE(snapshot.keys(), QStringList({QStringLiteral("rb2510_买"), QStringLiteral("rb2510_卖")}));
    QCOMPARE(snapshot.value(QStringLiteral("rb2510_卖")).oldVolume, 3);

    feed.close(QStringLiteral("T1"), QStringLiteral("rb2510"), QStringLiteral("0"));
    // The local map is a copy and does not follow later changes, so it has to be fetched again
    // after the close.
    snapshot = InstrumentConfig::instance()->positionSnapshot();
    QCOMPARE(snapshot.keys(), QStringList({QStringLiteral("rb2510_卖")}));
}

// The price reaches the detail grid, which marks its records and passes them on; the summary never
// receives the price itself. The ratio is 2,100 / 16,800 = 12.50%.
void SummaryTest::pricesReachTheSummaryAndTotals()
{
    Feed feed;
    feed.add(QStringLiteral("T1"), QStringLiteral("i2601"), QStringLiteral("1"), 2, 800.5, false, 0, 16800);
    feed.detail.updateLatestPrices({{QStringLiteral("i2601"), 790.0}});
    // Short 2 lots, multiplier 100: (800.5 - 790) x 100 x 2 = 2,100.
    QCOMPARE(rowText(feed.table(), 0),
             QStringLiteral(
                 "i2601 | 铁矿石2601 | 卖 | 2 | 0 | 2 | -2 | 2 | 800.50 | 2,100 | 800.50 | 2,100 | 16,800.00 | 投机 | "
                 "大商所 | 12.50%"));
    // Both profits are equal because the lots are of today and have the opening price as their
    // basis.
    QCOMPARE(feed.lastTotals(), QVariantList({2100.0, 2100.0, 16800.0}));
}

// A contract missing from the catalogue still gets a row: its code stands in for the name, prices
// have three decimals, and the exchange stays empty. The net is 2 - 2 = 0.
void SummaryTest::unknownContractRow()
{
    Feed feed;
    feed.add(QStringLiteral("T1"), QStringLiteral("zz2601"), QStringLiteral("0"), 2, 3500, false, 0, 5000);
    feed.add(QStringLiteral("T2"), QStringLiteral("zz2601"), QStringLiteral("1"), 2, 3500, false, 0, 4000);
    QCOMPARE(
        rowText(feed.table(), feed.row(QStringLiteral("zz2601"), QStringLiteral("买"))),
        QStringLiteral(
            "zz2601 | zz2601 | 买 | 2 | 0 | 2 | 0 | 2 | 3500.000 | 0 | 3500.000 | 0 | 5,000.00 | 投机 |  | 0.00%"));
    // No exchange, so no one-side reduction.
    QCOMPARE(feed.lastTotals().at(2).toDouble(), 9000.0);
}

// The figures pass through text records on their way to the totals. Written with Qt's default of
// six significant digits, 1234567.89 would become 1.23457e+06 and lose its cents.
void SummaryTest::totalsKeepEveryDigit()
{
    Feed feed;
    Detail d;
    d.tradeId = QStringLiteral("T1");
    d.contract = QStringLiteral("IF2509");
    d.volume = 7;
    d.openPrice = 4123.4;
    // No price is sent in this test, so the broker's position profit goes through unchanged while
    // the floating profit is 0.
    d.positionProfit = 1234567.5;
    d.margin = 1234567.89;
    feed.detail.updatePositionDetail(detailRecord(d));
    QCOMPARE(feed.lastTotals(), QVariantList({0.0, 1234567.5, 1234567.89}));
}

// The records go straight to the slots of a lone summary grid, without the detail book in front of
// it. The grid itself must ignore what it cannot file under a contract and a TradeID.
void SummaryTest::ignoresRecordsWithoutKeysAndUnknownRemovals()
{
    positionGrid grid;
    QSignalSpy totals(&grid, &positionGrid::totalPositionDataUpdated);
    Detail d;
    d.tradeId = QStringLiteral("T1");
    d.volume = 2;
    d.openPrice = 3500;
    grid.onPositionDetailUpdated(detailRecord(d)); // no contract
    d.contract = QStringLiteral("rb2510");
    // The contract is set by now, so the TradeID is the one key missing in the next record.
    d.tradeId.clear();
    grid.onPositionDetailUpdated(detailRecord(d)); // no TradeID
    // Removing a detail that was never stored must neither create a row nor send totals.
    grid.onPositionDetailRemoved(QStringLiteral("rb2510"), QStringLiteral("买"), QStringLiteral("T404"));
    QCOMPARE(grid.table()->rowCount(), 0);
    // Totals sent for ignored records would overwrite a receiver's figures with zeros.
    QCOMPARE(totals.count(), 0);
}

// Creates the application object before any test runs, which the grids need because no widget may
// be built without one.
QTEST_MAIN(SummaryTest)
#include "tst_summary.moc"
