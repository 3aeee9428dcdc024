// The position summary fed by the detail book, as the window wires them:
// folding, one-side margin, net lots, totals, the snapshot and the click presets.
#include "GridCells.h"
#include "PositionGridRows.h"
#include "PositionTestSupport.h"
#include "widgets/ThemeColours.h"

#include "catalogue/InstrumentConfig.h"
#include "positions/positionGrid.h"
#include "positions/positionGridDetail.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace PositionTestSupport;
using namespace GridCells;

namespace {
using Summary = positionGrid;
constexpr int ContractCol = Summary::ContractColumn;
constexpr int NameCol = Summary::NameColumn;
constexpr int DirectionCol = Summary::DirectionColumn;
constexpr int TotalCol = Summary::TotalColumn;
constexpr int OldCol = Summary::OldColumn;
constexpr int TodayCol = Summary::TodayColumn;
constexpr int NetCol = Summary::NetColumn;
constexpr int MarginCol = Summary::MarginColumn;
constexpr int RatioCol = Summary::RatioColumn;

// PerRecord leaves out the batch brackets and the catalogue signal, so the summary has to keep up
// from the single signals; bothWiringsShowTheSame() compares the two.
enum class Wiring {
    Window,    // as the window connects them: batches folded at their end
    PerRecord, // the per-detail signals alone
};

// The detail book and the summary connected as in the window, with a recorder of the totals.
struct Feed {
    // Member order matters: the spy takes the address of the summary, so it has to be built after
    // it, and in reverse order it is destroyed before it.
    positionGridDetail detail;
    positionGrid summary;
    QSignalSpy totals{&summary, &positionGrid::totalPositionDataUpdated};

    // Records enter through the detail grid, which keeps the book and announces changes; the
    // summary folds them and sends totals. These connections are direct, so a test can read both
    // grids as soon as a call on the detail grid returns.
    explicit Feed(Wiring wiring = Wiring::Window)
    {
        QObject::connect(&detail, &positionGridDetail::positionDetailUpdated, &summary,
                         &positionGrid::onPositionDetailUpdated);
        QObject::connect(&detail, &positionGridDetail::positionDetailRemoved, &summary,
                         &positionGrid::onPositionDetailRemoved);
        QObject::connect(&detail, &positionGridDetail::detailProfitsMarked, &summary,
                         &positionGrid::onDetailProfitsMarked);
        // The brackets let the summary gather a batch and fold it at the end, which is what keeps
        // the totals to one signal per answer.
        if (wiring == Wiring::Window) {
            QObject::connect(&detail, &positionGridDetail::detailBatchStarted, &summary,
                             &positionGrid::beginDetailBatch);
            QObject::connect(&detail, &positionGridDetail::detailBatchFinished, &summary,
                             &positionGrid::endDetailBatch);
            // The catalogue is published on a loading thread, so the calls are queued to run in
            // the grids' own thread, and a test must let the event loop run to see their effect.
            // The detail grid is connected first, so its refresh is posted ahead of the summary's.
            QObject::connect(InstrumentConfig::instance(), &InstrumentConfig::cataloguePublished, &detail,
                             &positionGridDetail::onCataloguePublished, Qt::QueuedConnection);
            QObject::connect(InstrumentConfig::instance(), &InstrumentConfig::cataloguePublished, &summary,
                             &positionGrid::onCataloguePublished, Qt::QueuedConnection);
        }
    }
    // Takes the lots as text because a count such as 2147483648 does not fit the int that add()
    // uses.
    void addLots(const QString& tradeId, const QString& contract, const QString& direction, const QString& lots)
    {
        Detail d;
        d.tradeId = tradeId;
        d.contract = contract;
        d.direction = direction;
        d.openPrice = 3500;
        QMap<QString, QString> record = detailRecord(d);
        record.insert(QStringLiteral("Volume"), lots);
        detail.updatePositionDetail(record);
    }
    // Both grids, every row, in row order.
    QString allRows() const
    {
        QStringList rows;
        for (const QTableWidget* t : {summary.table(), detail.table()}) {
            for (int r = 0; r < t->rowCount(); ++r)
                rows << rowText(t, r);
            // The divider marks where one grid ends, so a row missing from one cannot be made up
            // for by a row in the other.
            rows << QStringLiteral("--");
        }
        return rows.join(QLatin1Char('\n'));
    }
    // "rb2510 买 3 1": contract, direction, total and net lots of every summary row, in row order.
    QStringList summaryRows() const
    {
        QStringList rows;
        for (int r = 0; r < table()->rowCount(); ++r)
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(table()->item(r, ContractCol)->text(), table()->item(r, DirectionCol)->text(),
                             table()->item(r, TotalCol)->text(), table()->item(r, NetCol)->text());
        return rows;
    }
    // Follows the row order on screen, so it shows the current sorting as well as which details
    // exist.
    QStringList detailIds() const
    {
        QStringList ids;
        for (int r = 0; r < detail.table()->rowCount(); ++r)
            ids << detail.table()->item(r, positionGridDetail::TradeIdColumn)->text();
        return ids;
    }
    // Sends one detail record. Repeating a TradeID with the same contract and direction replaces
    // that detail, which the tests use to shrink or grow a position.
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
    // A record with volume 0 is how a detail is closed: the detail grid drops it and tells the
    // summary.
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
    // Searches by contract and direction because sorting moves rows; an index found before a
    // change may point at another row afterwards.
    int row(const QString& contract, const QString& direction) const
    {
        for (int r = 0; r < table()->rowCount(); ++r) {
            if (table()->item(r, ContractCol)->text() == contract &&
                table()->item(r, DirectionCol)->text() == direction)
                return r;
        }
        return -1;
    }
    // A missing row yields a marker text, so a failed comparison says what happened instead of
    // dereferencing a null item.
    QString cell(const QString& contract, const QString& direction, int column) const
    {
        const int r = row(contract, direction);
        return r < 0 ? QStringLiteral("<no row>") : table()->item(r, column)->text();
    }
    // The list holds float profit, position profit and margin, in that order. It is empty until
    // totals were sent, so a caller that reads element 2 must have caused a signal first.
    QVariantList lastTotals() const { return totals.isEmpty() ? QVariantList() : totals.last(); }
};

} // namespace

class SummaryTest : public QObject {
    Q_OBJECT
private slots:
    // QSignalSpy can record only argument types known to the meta-type system, and the record map
    // travels in positionDetailUpdated. Registering once before the first test is enough.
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
    void completeAnswerReplacesTheRows_data();
    void completeAnswerReplacesTheRows();
    void priceBatchIsOneStep();
    void sortedByProfitSortsOncePerBatch();
    void bothWiringsShowTheSame();
    void rowsRefreshWhenTheCatalogueArrives();
    void lotsBeyondIntRange();
    void oneSideTieZeroesTheShortSide();

private:
    QTemporaryDir* m_dir = nullptr;
};

void SummaryTest::init()
{
    // Clears what an earlier test left in the singleton, its catalogue and its position snapshot,
    // before the fresh one is loaded.
    InstrumentConfig::instance()->resetForTesting();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    QVERIFY2(loadTestCatalogue(*m_dir), "test catalogue did not load");
}

void SummaryTest::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
    InstrumentConfig::instance()->resetForTesting();
}

void SummaryTest::gridsLayout_data()
{
    QTest::addColumn<bool>("summaryGrid");
    QTest::addColumn<QString>("headers"); // "header:width", joined by " | "
    QTest::addColumn<int>("sortColumn");
    QTest::newRow("position summary")
        << true
        << "合约:80 | 名称:140 | 买卖:65 | 总持仓:80 | 昨仓:65 | 今仓:65 | 净持仓:80 | 可平量:80 | 开仓均价:100 | "
           "逐笔浮盈:100 | 持仓均价:100 | 盯市浮盈:100 | 保证金:110 | 投保:65 | 交易所:80 | 浮盈比例:100"
        << int(Summary::ContractColumn);
    // Adjacent literals are joined by the compiler, so the separator at the end of the first
    // source line has to stay or two headers would run together.
    QTest::newRow("position detail")
        << false
        << "成交编号:180 | 合约:70 | 名称:140 | 买卖:65 | 手数:65 | 开仓价:80 | 逐笔浮盈:100 | 持仓价:80 | "
           "盯市浮盈:100 | 持仓类型:100 | 投保:65 | 开仓时间:100 | 交易所:80"
        << int(positionGridDetail::ContractColumn);
}

// Titles and widths are compared as one string, so a missing, moved or resized column shows up in
// a single message together with its neighbours.
void SummaryTest::gridsLayout()
{
    QFETCH(bool, summaryGrid);
    QFETCH(QString, headers);
    QFETCH(int, sortColumn);

    positionGrid summary;
    positionGridDetail detail;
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
    if (summaryGrid) {
        QCOMPARE(summary.minimumWidth(), 300);
        QCOMPARE(table->horizontalScrollMode(), QAbstractItemView::ScrollPerPixel);
    }
}

void SummaryTest::foldsDetailsWithWeightedAverages()
{
    Feed feed;
    // The first lot is today's and needs no settlement price, since its basis is the open price.
    // The second is yesterday's with basis 3480.
    feed.add(QStringLiteral("T1"), QStringLiteral("rb2510"), QStringLiteral("0"), 2, 3500, false, 0, 7000);
    feed.add(QStringLiteral("T2"), QStringLiteral("rb2510"), QStringLiteral("0"), 3, 3510, true, 3480, 10500);

    const PositionSummary s = feed.summary.summaries().value(QStringLiteral("rb2510_买"));
    QCOMPARE(s.totalVolume, 5);
    QCOMPARE(s.todayVolume, 2);
    QCOMPARE(s.oldVolume, 3);
    // (2 x 3500 + 3 x 3510) / 5 = 3506; the position average uses each lot's basis, (2 x 3500 + 3
    // x 3480) / 5 = 3488.
    QCOMPARE(s.avgOpenPrice, 3506.0);
    QCOMPARE(s.avgPositionPrice, 3488.0);
    QCOMPARE(feed.table()->rowCount(), 1);
    // No price has arrived yet, so both profits and the ratio read zero while volumes, averages
    // and margin are already filled in.
    QCOMPARE(
        summaryRowText(feed.table(), 0),
        QStringLiteral("rb2510 | 螺纹钢2510 | 买 | 5 | 3 | 2 | 5 | 5 | 3506.0 | 0 | 3488.0 | 0 | 17,500.00 | 投机 | "
                       "上期所 | 0.00%"));

    // Marked at 3520: float 2x20x10 + 3x10x10 = 700, from the basis 2x20x10 + 3x40x10 = 1600.
    feed.detail.updateLatestPrices({{QStringLiteral("rb2510"), 3520.0}});
    // The ratio is the float profit over the margin: 700 / 17,500 = 4.00%.
    QCOMPARE(summaryRowText(feed.table(), 0),
             QStringLiteral(
                 "rb2510 | 螺纹钢2510 | 买 | 5 | 3 | 2 | 5 | 5 | 3506.0 | 700 | 3488.0 | 1,600 | 17,500.00 | 投机 | "
                 "上期所 | 4.00%"));
    QCOMPARE(feed.table()->item(0, Summary::FloatProfitColumn)->foreground().color(),
             ThemeColours::colour(ThemeColour::Up));
    QVERIFY(feed.table()->item(0, Summary::FloatProfitColumn)->font().bold());
    QCOMPARE(feed.lastTotals(), QVariantList({700.0, 1600.0, 17500.0}));
}

// The expected volume depends on the offset mode: with mode 2 it is today's lots, with mode 1 what
// a plain close may take, and with mode 0 all lots. The side text names the side held, 买入 for a
// long, not the side of the closing order.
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

    QTest::newRow("SHFE, all today") << "rb2510"
                                     << "0" << 5 << 0 << 5 << 2 << true << false << "买入";
    // With both kinds of lots held, the preset is a plain close of the 3 older ones; close-today
    // stays enabled as the alternative.
    QTest::newRow("SHFE, today and old") << "rb2510"
                                         << "0" << 2 << 3 << 3 << 1 << true << true << "买入";
    QTest::newRow("SHFE, all old") << "rb2510"
                                   << "1" << 0 << 3 << 3 << 1 << false << true << "卖出";
    QTest::newRow("INE, all today") << "sc2511"
                                    << "1" << 4 << 0 << 4 << 2 << true << false << "卖出";
    // DCE has no separate close-today, so the plain close offers 2 + 3 = 5 lots.
    QTest::newRow("DCE, today and old") << "m2601"
                                        << "0" << 2 << 3 << 5 << 1 << false << true << "买入";
    QTest::newRow("CZCE, all today") << "SR601"
                                     << "1" << 2 << 0 << 2 << 1 << false << true << "卖出";
    QTest::newRow("CFFEX, all old") << "IF2509"
                                    << "0" << 0 << 1 << 1 << 1 << false << true << "买入";
    QTest::newRow("GFEX, all today") << "lc2601"
                                     << "0" << 3 << 0 << 3 << 1 << false << true << "买入";
    // Without a known exchange no offset can be chosen, so the mode is 0, both closes stay enabled
    // and all 3 lots are offered.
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
    if (todayLots > 0)
        feed.add(QStringLiteral("T1"), contract, direction, todayLots, 3000);
    if (oldLots > 0)
        feed.add(QStringLiteral("T2"), contract, direction, oldLots, 3000, true, 3000);
    // Today's and yesterday's lots come in as two details but must fold into one row, the one
    // clicked below.
    QCOMPARE(feed.table()->rowCount(), 1);

    // Both signals write to one list, so the comparison checks their order as well as their
    // values.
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
    // Emitting the table's own signal stands in for a mouse click, so the grid need not be shown.
    // The click is on the older lots' column, yet the first data row expects 5 with no older lots,
    // so the clicked cell does not set the volume.
    emit feed.table()->cellClicked(0, OldCol);

    // The offset signal comes first and carries the lots; the fill signal after it has volume 0.
    // The flags print as 1 or 0 on both sides of the comparison.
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

// Where the rule applies, the smaller side's margin is zeroed and its ratio reads 0.00%, as there
// is no margin left to divide by. Where it does not, both margins count and the total is 16,000.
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
    // On CFFEX today's lots do not stop the rule, unlike the DCE row that follows.
    QTest::newRow("CFFEX with today's lots") << "IF2509"
                                             << "IF2509" << true << "0.00"
                                             << "0.00%" << 10000.0;
    // The ratio is the gain of 3 x 2 x 10 = 60 over the margin of 6,000, that is 1.00%.
    QTest::newRow("DCE with today's lots keeps both") << "m2601"
                                                      << "m2601" << true << "6,000.00"
                                                      << "1.00%" << 16000.0;
    QTest::newRow("DCE, old lots only") << "m2601"
                                        << "m2601" << false << "0.00"
                                        << "0.00%" << 10000.0;
    QTest::newRow("CZCE, old lots only") << "SR601"
                                         << "SR601" << false << "0.00"
                                         << "0.00%" << 10000.0;
    // The multiplier of 1000 makes the gain 3 x 2 x 1000 = 6,000, as much as the margin itself,
    // hence 100.00%.
    QTest::newRow("INE keeps both") << "sc2511"
                                    << "sc2511" << false << "6,000.00"
                                    << "100.00%" << 16000.0;
    // With a multiplier of 1 the gain is 3 x 2 = 6, and 6 / 6,000 is 0.10%.
    QTest::newRow("GFEX keeps both") << "lc2601"
                                     << "lc2601" << false << "6,000.00"
                                     << "0.10%" << 16000.0;
    // The two sides are weighed within one product, so a larger rb side leaves the m margin alone.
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
    // The flag is inverted because add() asks whether the lots are yesterday's. Open price and
    // settlement are both 3000, so the basis is the same either way.
    feed.add(QStringLiteral("S1"), shortContract, QStringLiteral("1"), 2, 3000, !shortIsToday, 3000, 6000);
    // When both sides hold one contract the list names it twice, with the same price, so it makes
    // no difference which entry counts.
    feed.detail.updateLatestPrices({{shortContract, 2997.0}, {longContract, 2997.0}});

    QCOMPARE(feed.cell(longContract, QStringLiteral("买"), MarginCol), QStringLiteral("10,000.00"));
    QCOMPARE(feed.cell(shortContract, QStringLiteral("卖"), MarginCol), shortMarginText);
    QCOMPARE(feed.cell(shortContract, QStringLiteral("卖"), RatioCol), shortRatioText);
    // The total adds the margins left after the rule, not the ones the broker reported.
    QCOMPARE(feed.lastTotals().at(2).toDouble(), totalMargin);
}

void SummaryTest::zeroedSideGetsItsMarginBackWhenItBecomesLarger()
{
    Feed feed;
    // The long side arrives second: the short row, zeroed by it, must show so at once.
    feed.add(QStringLiteral("S1"), QStringLiteral("rb2601"), QStringLiteral("1"), 2, 3000, false, 0, 6000);
    feed.add(QStringLiteral("L1"), QStringLiteral("rb2510"), QStringLiteral("0"), 5, 3000, false, 0, 10000);
    // The long record touched another contract's row, so the summary has to refill the short row
    // as well as the one it just folded.
    QCOMPARE(feed.cell(QStringLiteral("rb2601"), QStringLiteral("卖"), MarginCol), QStringLiteral("0.00"));
    QCOMPARE(feed.lastTotals().at(2).toDouble(), 10000.0);

    // Part of the long side closed: 4,000 left, so the short side's 6,000 is the one margin now.
    feed.add(QStringLiteral("L1"), QStringLiteral("rb2510"), QStringLiteral("0"), 2, 3000, false, 0, 4000);
    // The rule starts over from the folded margins, 4,000 against 6,000. Starting from the zeroed
    // figure would leave the short side at 0.
    QCOMPARE(feed.cell(QStringLiteral("rb2510"), QStringLiteral("买"), MarginCol), QStringLiteral("0.00"));
    QCOMPARE(feed.cell(QStringLiteral("rb2601"), QStringLiteral("卖"), MarginCol), QStringLiteral("6,000.00"));
    QCOMPARE(feed.lastTotals().at(2).toDouble(), 6000.0);

    // The long side gone altogether: the short keeps its margin.
    feed.close(QStringLiteral("L1"), QStringLiteral("rb2510"), QStringLiteral("0"));
    QCOMPARE(feed.table()->rowCount(), 1);
    QCOMPARE(feed.lastTotals().at(2).toDouble(), 6000.0);
}

void SummaryTest::rowRefilledForItsMarginKeepsItsNet()
{
    Feed feed;
    feed.add(QStringLiteral("S1"), QStringLiteral("rb2601"), QStringLiteral("1"), 2, 3000, false, 0, 6000);
    feed.add(QStringLiteral("L2"), QStringLiteral("rb2601"), QStringLiteral("0"), 1, 3000, false, 0, 1000);
    // Within rb2601 alone the short side is the larger, 6,000 against 1,000, so it keeps its
    // margin at this point.
    QCOMPARE(feed.cell(QStringLiteral("rb2601"), QStringLiteral("卖"), MarginCol), QStringLiteral("6,000.00"));
    // Another contract of the product makes the long side the larger one.
    feed.add(QStringLiteral("L1"), QStringLiteral("rb2510"), QStringLiteral("0"), 5, 3000, false, 0, 10000);
    // The long side is now 1,000 + 10,000 = 11,000 and the short margin drops to 0. That refills a
    // row whose own lots did not change, and its net of 1 - 2 = -1 must survive the refill.
    QCOMPARE(summaryRowText(feed.table(), feed.row(QStringLiteral("rb2601"), QStringLiteral("卖"))),
             QStringLiteral(
                 "rb2601 | 螺纹钢2601 | 卖 | 2 | 0 | 2 | -1 | 2 | 3000.0 | 0 | 3000.0 | 0 | 0.00 | 投机 | 上期所 | "
                 "0.00%"));
    QCOMPARE(feed.lastTotals().at(2).toDouble(), 11000.0);
}

// Net lots are long minus short of one contract and appear on both of its rows: 5 - 2 = 3. A
// contract held on the short side alone shows a negative net, -4.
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
    // The surviving row has to be updated although its own detail was not touched: 0 - 2 = -2.
    QCOMPARE(feed.cell(QStringLiteral("rb2510"), QStringLiteral("卖"), NetCol), QStringLiteral("-2"));
}

void SummaryTest::lastDetailGoneSendsZeroTotals()
{
    Feed feed;
    feed.add(QStringLiteral("T1"), QStringLiteral("rb2510"), QStringLiteral("0"), 2, 3500, false, 0, 7000);
    feed.add(QStringLiteral("T2"), QStringLiteral("rb2510"), QStringLiteral("0"), 1, 3500, false, 0, 3500);
    feed.detail.updateLatestPrices({{QStringLiteral("rb2510"), 3510.0}});
    // Three lots up 10 points at multiplier 10 give 300; the margins add up to 7,000 + 3,500.
    QCOMPARE(feed.lastTotals(), QVariantList({300.0, 300.0, 10500.0}));

    feed.close(QStringLiteral("T1"), QStringLiteral("rb2510"), QStringLiteral("0"));
    QCOMPARE(feed.cell(QStringLiteral("rb2510"), QStringLiteral("买"), TotalCol), QStringLiteral("1"));
    // Cleared so that the count below covers the last close alone.
    feed.totals.clear();
    feed.close(QStringLiteral("T2"), QStringLiteral("rb2510"), QStringLiteral("0"));
    QCOMPARE(feed.table()->rowCount(), 0);
    QCOMPARE(feed.totals.count(), 1);
    // An empty summary still sends its totals once; otherwise a receiver would go on showing the
    // figures of the closed position.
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
    // No price was sent, so the profits are zero, and what remains is the margin of the m2601
    // short.
    QCOMPARE(feed.lastTotals(), QVariantList({0.0, 0.0, 3000.0}));
}

void SummaryTest::snapshotFollowsTheSummaries()
{
    Feed feed;
    feed.add(QStringLiteral("T1"), QStringLiteral("rb2510"), QStringLiteral("0"), 2, 3500);
    feed.add(QStringLiteral("T2"), QStringLiteral("rb2510"), QStringLiteral("1"), 3, 3500, true, 3490);
    // The test holds the snapshot by value, so it has to be fetched again after the close to see
    // the change.
    PositionSummaryMap snapshot = InstrumentConfig::instance()->positionSnapshot();
    QCOMPARE(snapshot.keys(), QStringList({QStringLiteral("rb2510_买"), QStringLiteral("rb2510_卖")}));
    QCOMPARE(snapshot.value(QStringLiteral("rb2510_卖")).oldVolume, 3);

    feed.close(QStringLiteral("T1"), QStringLiteral("rb2510"), QStringLiteral("0"));
    snapshot = InstrumentConfig::instance()->positionSnapshot();
    // The key of a closed summary must leave the snapshot too, not stay behind with zero lots.
    QCOMPARE(snapshot.keys(), QStringList({QStringLiteral("rb2510_卖")}));
}

void SummaryTest::pricesReachTheSummaryAndTotals()
{
    Feed feed;
    feed.add(QStringLiteral("T1"), QStringLiteral("i2601"), QStringLiteral("1"), 2, 800.5, false, 0, 16800);
    feed.detail.updateLatestPrices({{QStringLiteral("i2601"), 790.0}});
    // Short 2 lots, multiplier 100: (800.5 - 790) x 100 x 2 = 2,100.
    QCOMPARE(summaryRowText(feed.table(), 0),
             QStringLiteral(
                 "i2601 | 铁矿石2601 | 卖 | 2 | 0 | 2 | -2 | 2 | 800.50 | 2,100 | 800.50 | 2,100 | 16,800.00 | 投机 | "
                 "大商所 | 12.50%"));
    // The ratio in the row above is 2,100 / 16,800 = 12.50%; the signal carries the same sums as
    // plain numbers, in the order float, position, margin.
    QCOMPARE(feed.lastTotals(), QVariantList({2100.0, 2100.0, 16800.0}));
}

void SummaryTest::unknownContractRow()
{
    Feed feed;
    feed.add(QStringLiteral("T1"), QStringLiteral("zz2601"), QStringLiteral("0"), 2, 3500, false, 0, 5000);
    feed.add(QStringLiteral("T2"), QStringLiteral("zz2601"), QStringLiteral("1"), 2, 3500, false, 0, 4000);
    // Without a catalogue entry the name falls back to the contract code, the exchange is blank
    // and prices take three decimals. The net is 2 - 2 = 0.
    QCOMPARE(
        summaryRowText(feed.table(), feed.row(QStringLiteral("zz2601"), QStringLiteral("买"))),
        QStringLiteral(
            "zz2601 | zz2601 | 买 | 2 | 0 | 2 | 0 | 2 | 3500.000 | 0 | 3500.000 | 0 | 5,000.00 | 投机 |  | 0.00%"));
    // No exchange, so no one-side reduction.
    QCOMPARE(feed.lastTotals().at(2).toDouble(), 9000.0);
}

void SummaryTest::totalsKeepEveryDigit()
{
    Feed feed;
    Detail d;
    d.tradeId = QStringLiteral("T1");
    d.contract = QStringLiteral("IF2509");
    d.volume = 7;
    d.openPrice = 4123.4;
    d.positionProfit = 1234567.5;
    d.margin = 1234567.89;
    feed.detail.updatePositionDetail(detailRecord(d));
    // The totals travel as doubles rather than as the rounded texts of the cells. No price is
    // known, so the position profit is the broker's figure and the float profit is 0.
    QCOMPARE(feed.lastTotals(), QVariantList({0.0, 1234567.5, 1234567.89}));
}

// The grid stands alone and its slots are called directly, so the incomplete records reach the
// summary without the detail grid in between.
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
    d.tradeId.clear();
    grid.onPositionDetailUpdated(detailRecord(d)); // no TradeID
    grid.onPositionDetailRemoved(QStringLiteral("rb2510"), QStringLiteral("买"), QStringLiteral("T404"));
    QCOMPARE(grid.table()->rowCount(), 0);
    // Nothing changed, so no totals go out either, not even for the removal of a TradeID that was
    // not filed.
    QCOMPARE(totals.count(), 0);
}

void SummaryTest::completeAnswerReplacesTheRows_data()
{
    QTest::addColumn<QStringList>("answer"); // TradeIDs of the answer, in the book below
    QTest::addColumn<QStringList>("summaryRows");
    QTest::addColumn<QStringList>("details");
    QTest::addColumn<double>("margin");

    // Book: L1 rb2510 long 2 (margin 7,000), L2 rb2510 long 1 (3,500), S1 rb2510 short 1 (3,000, today's),
    // X1 m2601 long 1 (2,000). The SHFE pair keeps only its larger side's margin.
    QTest::newRow("answer repeats the book")
        << QStringList{"L1", "L2", "S1", "X1"} << QStringList{"m2601 买 1 1", "rb2510 买 3 2", "rb2510 卖 1 2"}
        << QStringList{"X1", "L1", "L2", "S1"} << 12500.0;
    // Losing L2 leaves the long side at 7,000, still above 3,000, so the total is 7,000 + 2,000 =
    // 9,000.
    QTest::newRow("one of a summary's details missing")
        << QStringList{"L1", "S1", "X1"} << QStringList{"m2601 买 1 1", "rb2510 买 2 1", "rb2510 卖 1 1"}
        << QStringList{"X1", "L1", "S1"} << 9000.0;
    // The short margin was already zeroed, so the total stays at 12,500; what changes is the net
    // of rb2510, from 2 to 3.
    QTest::newRow("a summary's only detail missing")
        << QStringList{"L1", "L2", "X1"} << QStringList{"m2601 买 1 1", "rb2510 买 3 3"}
        << QStringList{"X1", "L1", "L2"} << 12500.0;
    // With the long side gone the short gets its 3,000 back, and 3,000 + 2,000 = 5,000.
    QTest::newRow("a whole contract missing")
        << QStringList{"S1", "X1"} << QStringList{"m2601 买 1 1", "rb2510 卖 1 -1"} << QStringList{"X1", "S1"}
        << 5000.0;
    // An answer with no details at all empties both grids and brings the margin to 0.
    QTest::newRow("answer without details") << QStringList{} << QStringList{} << QStringList{} << 0.0;
}

// Records arrive one by one and completePositionDetailAnswer() ends the answer. Details not sent
// since the preceding end are then removed, and the summary follows.
void SummaryTest::completeAnswerReplacesTheRows()
{
    QFETCH(QStringList, answer);
    QFETCH(QStringList, summaryRows);
    QFETCH(QStringList, details);
    QFETCH(double, margin);

    Feed feed;
    // Sends the same record for a TradeID each time, so in the second answer a repeated detail
    // changes nothing and only the missing ones matter.
    const auto send = [&](const QString& tradeId) {
        if (tradeId == QLatin1String("L1"))
            feed.add(tradeId, QStringLiteral("rb2510"), QStringLiteral("0"), 2, 3500, true, 3500, 7000);
        else if (tradeId == QLatin1String("L2"))
            feed.add(tradeId, QStringLiteral("rb2510"), QStringLiteral("0"), 1, 3500, true, 3500, 3500);
        else if (tradeId == QLatin1String("S1"))
            feed.add(tradeId, QStringLiteral("rb2510"), QStringLiteral("1"), 1, 3500, false, 0, 3000);
        else
            feed.add(tradeId, QStringLiteral("m2601"), QStringLiteral("0"), 1, 3000, true, 3000, 2000);
    };
    for (const QString& tradeId :
         {QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("S1"), QStringLiteral("X1")})
        send(tradeId);
    // Ends the first answer, so that the second is judged by its own records. Without this call
    // the first four would still count as sent.
    feed.detail.completePositionDetailAnswer();
    QCOMPARE(feed.summaryRows(), (QStringList{"m2601 买 1 1", "rb2510 买 3 2", "rb2510 卖 1 2"}));

    for (const QString& tradeId : answer)
        send(tradeId);
    // Cleared after the records and before the end of the answer, so the count covers what the
    // removals send.
    feed.totals.clear();
    feed.detail.completePositionDetailAnswer();

    QCOMPARE(feed.summaryRows(), summaryRows);
    QCOMPARE(feed.detailIds(), details);
    // The rows, the detail book, the summaries and the published snapshot must agree; a leftover
    // in one of them would show up in these counts.
    QCOMPARE(feed.detail.positionDetails().keys().size(), details.size());
    QCOMPARE(QStringList(feed.summary.summaries().keys()).size(), summaryRows.size());
    // Totals once for the whole answer, and only when it removed something.
    if (answer.size() == 4) {
        QCOMPARE(feed.totals.count(), 0);
    } else {
        QCOMPARE(feed.totals.count(), 1);
        QCOMPARE(feed.lastTotals().at(2).toDouble(), margin);
    }
    QCOMPARE(InstrumentConfig::instance()->positionSnapshot().size(), summaryRows.size());
}

void SummaryTest::priceBatchIsOneStep()
{
    Feed feed;
    feed.add(QStringLiteral("T1"), QStringLiteral("rb2510"), QStringLiteral("0"), 2, 3500, false, 0, 7000);
    feed.add(QStringLiteral("T2"), QStringLiteral("rb2510"), QStringLiteral("0"), 1, 3500, false, 0, 3500);
    feed.add(QStringLiteral("T3"), QStringLiteral("m2601"), QStringLiteral("1"), 1, 3000, false, 0, 2000);
    feed.add(QStringLiteral("T4"), QStringLiteral("IF2509"), QStringLiteral("0"), 1, 4000, false, 0, 90000);
    // The table's model emits layoutChanged when it sorts or moves a row, so these spies count
    // re-sorting.
    QSignalSpy detailMoves(feed.detail.table()->model(), &QAbstractItemModel::layoutChanged);
    QSignalSpy summaryMoves(feed.table()->model(), &QAbstractItemModel::layoutChanged);
    QSignalSpy detailUpdates(&feed.detail, &positionGridDetail::positionDetailUpdated);
    QStringList marked; // one entry per signal: the TradeIDs it carried
    // A lambda flattens each batch to one line of TradeIDs, so the number of entries is the number
    // of signals and each entry tells what its batch marked.
    QObject::connect(&feed.detail, &positionGridDetail::detailProfitsMarked, this,
                     [&](const QVector<MarkedDetail>& details) {
                         QStringList ids;
                         for (const MarkedDetail& detail : details)
                             ids << detail.tradeId;
                         marked << ids.join(QLatin1Char(' '));
                     });
    feed.totals.clear();

    // Two contracts move; the third keeps its price.
    feed.detail.updateLatestPrices(
        {{QStringLiteral("rb2510"), 3510.0}, {QStringLiteral("m2601"), 2990.0}, {QStringLiteral("IF2509"), 0.0}});
    QCOMPARE(feed.totals.count(), 1);
    // rb2510 gives 10 x 3 x 10 = 300 and the short m2601 10 x 1 x 10 = 100. The margins add up to
    // 7,000 + 3,500 + 2,000 + 90,000, including IF2509, which got no price.
    QCOMPARE(feed.lastTotals(), QVariantList({400.0, 400.0, 102500.0}));
    // One signal of numbers for the batch, no record of texts per detail.
    QCOMPARE(marked, QStringList({QStringLiteral("T1 T2 T3")}));
    QCOMPARE(detailUpdates.count(), 0);
    QCOMPARE(feed.cell(QStringLiteral("rb2510"), QStringLiteral("买"), Summary::FloatProfitColumn),
             QStringLiteral("300"));
    QCOMPARE(feed.cell(QStringLiteral("m2601"), QStringLiteral("卖"), Summary::FloatProfitColumn),
             QStringLiteral("100"));
    QCOMPARE(feed.cell(QStringLiteral("IF2509"), QStringLiteral("买"), Summary::FloatProfitColumn),
             QStringLiteral("0"));
    // Sorted by contract, which no price changes: no row moved, nothing re-sorted.
    QCOMPARE(detailMoves.count(), 0);
    QCOMPARE(summaryMoves.count(), 0);

    // Only IF2509 moves: its row alone changes.
    const QString rbRow = summaryRowText(feed.table(), feed.row(QStringLiteral("rb2510"), QStringLiteral("买")));
    feed.detail.updateLatestPrices({{QStringLiteral("IF2509"), 4001.0}});
    QCOMPARE(marked, QStringList({QStringLiteral("T1 T2 T3"), QStringLiteral("T4")}));
    QCOMPARE(feed.totals.count(), 2);
    // One lot up one point at multiplier 300.
    QCOMPARE(feed.cell(QStringLiteral("IF2509"), QStringLiteral("买"), Summary::FloatProfitColumn),
             QStringLiteral("300"));
    // The whole rb2510 row is compared with its text from before, so a change in any of its
    // columns would be noticed.
    QCOMPARE(summaryRowText(feed.table(), feed.row(QStringLiteral("rb2510"), QStringLiteral("买"))), rbRow);

    // The same prices again, whole: nothing changed, nothing sent.
    feed.detail.updateLatestPrices(
        {{QStringLiteral("rb2510"), 3510.0}, {QStringLiteral("m2601"), 2990.0}, {QStringLiteral("IF2509"), 4001.0}});
    QCOMPARE(marked.size(), 2);
    QCOMPARE(detailUpdates.count(), 0);
    QCOMPARE(feed.totals.count(), 2);
}

void SummaryTest::sortedByProfitSortsOncePerBatch()
{
    Feed feed;
    feed.add(QStringLiteral("T1"), QStringLiteral("rb2510"), QStringLiteral("0"), 1, 3500);
    feed.add(QStringLiteral("T2"), QStringLiteral("rb2510"), QStringLiteral("1"), 2, 3500);
    feed.add(QStringLiteral("T3"), QStringLiteral("m2601"), QStringLiteral("0"), 3, 3000);
    // Prices equal to the open prices give every row a known profit of 0, so the next batch
    // changes real values rather than filling in first ones.
    feed.detail.updateLatestPrices({{QStringLiteral("rb2510"), 3500.0}, {QStringLiteral("m2601"), 3000.0}});
    // Sorted before the spies exist, so this first sort is not counted.
    feed.detail.table()->sortItems(positionGridDetail::FloatProfitColumn, Qt::DescendingOrder);
    feed.table()->sortItems(Summary::FloatProfitColumn, Qt::DescendingOrder);
    QSignalSpy detailMoves(feed.detail.table()->model(), &QAbstractItemModel::layoutChanged);
    QSignalSpy summaryMoves(feed.table()->model(), &QAbstractItemModel::layoutChanged);

    // rb2510 up 10: long +100, short -200; m2601 unchanged.
    feed.detail.updateLatestPrices({{QStringLiteral("rb2510"), 3510.0}});
    // Two details and two summary rows changed their sort value, yet each table sorts once.
    // Sorting after each cell would count more and could move rows while they are being filled.
    QCOMPARE(detailMoves.count(), 1);
    QCOMPARE(summaryMoves.count(), 1);
    QCOMPARE(feed.detailIds(), (QStringList{"T1", "T3", "T2"}));
    // The order follows the profits +100, 0 and -200; both rb2510 rows show the net 1 - 2 = -1.
    QCOMPARE(feed.summaryRows(), (QStringList{"rb2510 买 1 -1", "m2601 买 3 3", "rb2510 卖 2 -1"}));

    // m2601 down 20: -600, now the lowest.
    feed.detail.updateLatestPrices({{QStringLiteral("m2601"), 2980.0}});
    QCOMPARE(detailMoves.count(), 2);
    // T3 falls to -20 x 3 x 10 = -600, below the short's -200, so the last two change places.
    QCOMPARE(feed.detailIds(), (QStringList{"T1", "T2", "T3"}));
    QCOMPARE(feed.summaryRows(), (QStringList{"rb2510 买 1 -1", "rb2510 卖 2 -1", "m2601 买 3 3"}));
}

// Runs one script under both wirings and compares the texts of both grids. It covers a first
// answer, partial price batches, a growing short and an answer that drops a detail.
void SummaryTest::bothWiringsShowTheSame()
{
    QStringList shown;
    QList<QVariantList> totals;
    for (Wiring wiring : {Wiring::PerRecord, Wiring::Window}) {
        Feed feed(wiring);
        feed.add(QStringLiteral("L1"), QStringLiteral("rb2510"), QStringLiteral("0"), 2, 3500, true, 3480, 7000);
        feed.add(QStringLiteral("S1"), QStringLiteral("rb2601"), QStringLiteral("1"), 1, 3600, false, 0, 4000);
        feed.add(QStringLiteral("X1"), QStringLiteral("m2601"), QStringLiteral("1"), 4, 3000, false, 0, 9000);
        feed.detail.completePositionDetailAnswer();
        feed.detail.updateLatestPrices({{QStringLiteral("rb2510"), 3511.0}, {QStringLiteral("m2601"), 2990.0}});
        feed.detail.updateLatestPrices({{QStringLiteral("rb2601"), 3590.0}});
        // The short side grows from 4,000 to 12,000 and passes the long side's 7,000, so the
        // margin changes sides in the middle of the script.
        feed.add(QStringLiteral("S1"), QStringLiteral("rb2601"), QStringLiteral("1"), 3, 3600, false, 0, 12000);
        feed.detail.updateLatestPrices({{QStringLiteral("rb2510"), 3512.0},
                                        {QStringLiteral("rb2601"), 3590.0},
                                        {QStringLiteral("m2601"), 2991.0}});
        feed.add(QStringLiteral("L1"), QStringLiteral("rb2510"), QStringLiteral("0"), 2, 3500, true, 3480, 7000);
        feed.add(QStringLiteral("S1"), QStringLiteral("rb2601"), QStringLiteral("1"), 3, 3600, false, 0, 12000);
        feed.detail.completePositionDetailAnswer(); // the second answer lacks X1
        // Read before the loop body ends, since the grids are destroyed with the feed.
        shown << feed.allRows();
        totals << feed.lastTotals();
    }
    QCOMPARE(shown.at(1), shown.at(0));
    QCOMPARE(totals.at(1), totals.at(0));
    // Equal texts would also result if both wirings had kept the dropped contract, so its absence
    // is checked separately.
    QVERIFY(!shown.at(0).contains(QStringLiteral("m2601")));
}

void SummaryTest::rowsRefreshWhenTheCatalogueArrives()
{
    // init() has already loaded the catalogue; dropping it again lets the positions arrive before
    // the contract list.
    InstrumentConfig::instance()->resetForTesting(); // no contract list yet
    Feed feed;
    feed.add(QStringLiteral("L1"), QStringLiteral("rb2510"), QStringLiteral("0"), 2, 3500, true, 3480, 7000);
    feed.add(QStringLiteral("S1"), QStringLiteral("rb2510"), QStringLiteral("1"), 1, 3500, true, 3480, 3000);
    feed.add(QStringLiteral("Z1"), QStringLiteral("zz2601"), QStringLiteral("0"), 1, 100, false, 0, 500);
    // The prices cannot mark anything yet for want of a multiplier, but the book has to keep them,
    // as no further price is sent once the catalogue is there.
    feed.detail.updateLatestPrices({{QStringLiteral("rb2510"), 3510.0}, {QStringLiteral("zz2601"), 101.0}});
    const int l1 = rowWith(feed.detail.table(), positionGridDetail::TradeIdColumn, QStringLiteral("L1"));
    // Without a contract list the detail shows its code as the name, prices with two decimals,
    // zero profits and no exchange.
    QCOMPARE(detailRowText(feed.detail.table(), l1),
             QStringLiteral("L1 | rb2510 | rb2510 | 买 | 2 | 3500.00 | 0 | 3480.00 | 0 | 昨仓 | 投机 | 20250102 | "));
    // Averages carry one decimal more than the prices of the detail grid: three here, and one
    // later when the detail prices have none.
    QCOMPARE(
        summaryRowText(feed.table(), feed.row(QStringLiteral("rb2510"), QStringLiteral("卖"))),
        QStringLiteral("rb2510 | rb2510 | 卖 | 1 | 1 | 0 | 1 | 1 | 3500.000 | 0 | 3480.000 | 0 | 3,000.00 | 投机 |  "
                       "| 0.00%"));
    // 7,000 + 3,000 + 500, both rb2510 sides in full.
    QCOMPARE(feed.lastTotals().at(2).toDouble(), 10500.0); // no exchange: no one-side margin
    // Kept for the end of the test, where the row of the unlisted contract must read the same as
    // now.
    const QString unknownDetail = detailRowText(
        feed.detail.table(), rowWith(feed.detail.table(), positionGridDetail::TradeIdColumn, QStringLiteral("Z1")));

    QVERIFY(loadTestCatalogue(*m_dir));
    // Published on the loading thread, so the grids hear of it through their event queue.
    QTRY_COMPARE(detailRowText(feed.detail.table(),
                               rowWith(feed.detail.table(), positionGridDetail::TradeIdColumn, QStringLiteral("L1"))),
                 QStringLiteral(
                     "L1 | rb2510 | 螺纹钢2510 | 买 | 2 | 3500 | 200 | 3480 | 600 | 昨仓 | 投机 | 20250102 | 上期所"));
    // This waits for the summary's own queued call. The short loses 10 x 10 = 100 from the open
    // price and 30 x 10 = 300 from the basis. Its margin is 0.00 because the exchange is known now
    // and the long side's 7,000 is larger.
    QTRY_COMPARE(summaryRowText(feed.table(), feed.row(QStringLiteral("rb2510"), QStringLiteral("卖"))),
                 QStringLiteral("rb2510 | 螺纹钢2510 | 卖 | 1 | 1 | 0 | 1 | 1 | 3500.0 | -100 | 3480.0 | -300 | 0.00 | "
                                "投机 | 上期所 | 0.00%"));
    QCOMPARE(feed.cell(QStringLiteral("rb2510"), QStringLiteral("买"), NameCol), QStringLiteral("螺纹钢2510"));
    // Float is 200 - 100 and position 600 - 300, with nothing from zz2601. The margin is 7,000 +
    // 500, the short's 3,000 having been zeroed.
    QCOMPARE(feed.lastTotals(), QVariantList({100.0, 300.0 + 0.0, 7500.0}));
    // A contract the catalogue still lacks keeps its fallback.
    QCOMPARE(detailRowText(feed.detail.table(),
                           rowWith(feed.detail.table(), positionGridDetail::TradeIdColumn, QStringLiteral("Z1"))),
             unknownDetail);
}

void SummaryTest::lotsBeyondIntRange()
{
    Feed feed;
    // 2147483647 is the largest int. Two such details in one row force a sum that int cannot hold,
    // and the short's text is one past the limit.
    feed.addLots(QStringLiteral("L1"), QStringLiteral("rb2510"), QStringLiteral("0"), QStringLiteral("2147483647"));
    feed.addLots(QStringLiteral("L2"), QStringLiteral("rb2510"), QStringLiteral("0"), QStringLiteral("2147483647"));
    feed.addLots(QStringLiteral("S1"), QStringLiteral("rb2510"), QStringLiteral("1"), QStringLiteral("2147483648"));
    // Past int's range the detail keeps the most lots it can hold, instead of reading 0 and closing.
    QCOMPARE(feed.detail.table()
                 ->item(rowWith(feed.detail.table(), positionGridDetail::TradeIdColumn, QStringLiteral("S1")),
                        positionGridDetail::VolumeColumn)
                 ->text(),
             QStringLiteral("2147483647"));
    // The long total is 2 x 2147483647 = 4294967294. The net is that minus the capped short,
    // 2147483647, and shows on both rows.
    QCOMPARE(feed.summaryRows(), (QStringList{"rb2510 买 4294967294 2147483647", "rb2510 卖 2147483647 2147483647"}));
    QCOMPARE(feed.cell(QStringLiteral("rb2510"), QStringLiteral("买"), TodayCol), QStringLiteral("4294967294"));

    // The ticket's interface is int-sized: the click offers the largest count it can take, never a negative one.
    QList<QVariantList> offsets;
    connect(&feed.summary, &positionGrid::positionClickedWithOffsetInfo, this,
            [&](const QString&, int volume, const QString&, int mode, bool, bool, int today, int old) {
                offsets << QVariantList{volume, mode, today, old};
            });
    // The row is looked up again by contract and direction, so the click does not depend on how
    // the two rows are sorted.
    emit feed.table()->cellClicked(feed.row(QStringLiteral("rb2510"), QStringLiteral("买")), ContractCol);
    // Mode 2, since all lots are today's on SHFE. Volume and today's count are both cut from
    // 4294967294 to the int limit, and the older count is 0.
    QCOMPARE(offsets, (QList<QVariantList>{{2147483647, 2, 2147483647, 0}}));
    QSignalSpy detailClick(&feed.detail, &positionGridDetail::positionClicked);
    emit feed.detail.table()->cellClicked(
        rowWith(feed.detail.table(), positionGridDetail::TradeIdColumn, QStringLiteral("L1")),
        positionGridDetail::TradeIdColumn);
    QCOMPARE(detailClick.count(), 1);
    // Argument 1 of the detail grid's click signal is the volume; one detail fits an int and
    // passes unchanged.
    QCOMPARE(detailClick.at(0).at(1).toInt(), 2147483647);

    feed.addLots(QStringLiteral("S2"), QStringLiteral("rb2510"), QStringLiteral("1"), QStringLiteral("2147483647"));
    feed.addLots(QStringLiteral("S3"), QStringLiteral("rb2510"), QStringLiteral("1"), QStringLiteral("2147483647"));
    // Three shorts at the limit give 3 x 2147483647 = 6442450941, so the net is 4294967294 -
    // 6442450941 = -2147483647. A net kept in 32 bits on the way would risk wrapping to another
    // value.
    QCOMPARE(feed.summaryRows(), (QStringList{"rb2510 买 4294967294 -2147483647", "rb2510 卖 6442450941 -2147483647"}));
}

// The long side is spread over two contracts so that its margin has to be summed, 1,500.1 +
// 4,100.2, against a single short margin of 5,600.3.
void SummaryTest::oneSideTieZeroesTheShortSide()
{
    Feed feed;
    feed.add(QStringLiteral("L1"), QStringLiteral("rb2510"), QStringLiteral("0"), 2, 3000, false, 0, 1500.1);
    feed.add(QStringLiteral("L2"), QStringLiteral("rb2601"), QStringLiteral("0"), 2, 3000, false, 0, 4100.2);
    feed.add(QStringLiteral("S1"), QStringLiteral("rb2510"), QStringLiteral("1"), 2, 3000, false, 0, 5600.3);
    // Equal margins (summed in binary, the long side is a hair below): the rule zeroes the short side.
    QCOMPARE(feed.cell(QStringLiteral("rb2510"), QStringLiteral("卖"), MarginCol), QStringLiteral("0.00"));
    QCOMPARE(feed.cell(QStringLiteral("rb2510"), QStringLiteral("买"), MarginCol), QStringLiteral("1,500.10"));
    QCOMPARE(feed.cell(QStringLiteral("rb2601"), QStringLiteral("买"), MarginCol), QStringLiteral("4,100.20"));
    // The expected value is summed in code instead of written as 5600.3, so it carries the same
    // rounding as the long side's margins that are left in the total.
    QCOMPARE(feed.lastTotals().at(2).toDouble(), 1500.1 + 4100.2);
}

QTEST_MAIN(SummaryTest)
#include "tst_summary.moc"
