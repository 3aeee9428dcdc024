// Position-detail answers through the real dispatcher into the real position
// grids, wired as the window wires them. A hand-over of details is one run:
// each grid sorts once and the totals follow once, and what the grids show
// afterwards is what they show when every record is dispatched on its own.

#include "CallbackDatagrams.h"
#include "GridCells.h"
#include "TestCatalogue.h"
#include "app/callbacks/CallbackDispatcher.h"
#include "catalogue/InstrumentConfig.h"
#include "positions/PositionCallbackHooks.h"
#include "positions/PositionChain.h"
#include "positions/accountCalculator.h"
#include "positions/positionGrid.h"
#include "positions/positionGridDetail.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// One detail of an answer; lots 0 closes it.
struct Rec {
    // The identity of a detail: a second record with the same id changes the row it finds and adds
    // none. After first and changed, the expected list still holds T01 to T09 once.
    QString tradeId;
    QString contract;
    QString direction; // "0" buy, "1" sell
    // The datagram's margin follows from this number at 1000 a lot, so a summary's expected margin
    // can be read off its lots: 8 lots give 8000 unless the one-side pass sets the side to 0.
    int lots;
    int openPrice;
    // False unless spelled out, so in the lists below it appears on the closing record alone. A
    // hand-over without it leaves the answer open, which is how the split answers are made.
    bool last = false; // the answer's end marker
};
using HandOver = QList<Rec>;

// Builds the wire form of one record, so the tests pass through the real decoding as well. The
// count of 31 just covers index 30, the end marker, which is the highest index filled here.
QByteArray detailDatagram(const Rec& r)
{
    return TestDatagrams::datagram(QStringLiteral("OnRspQryInvestorPositionDetail"), 31,
                                   {{3, QStringLiteral("1")},
                                    {4, r.direction},
                                    {5, QStringLiteral("20240102")},
                                    {6, r.tradeId},
                                    {7, QString::number(r.lots)},
                                    {8, QString::number(r.openPrice)},
                                    {9, QStringLiteral("20240102")},
                                    {12, QStringLiteral("SHFE")},
                                    {14, QStringLiteral("0")},
                                    {17, QString::number(1000 * r.lots)},
                                    {19, QStringLiteral("0.1")},
                                    {21, QString::number(r.openPrice)},
                                    {28, r.contract},
                                    {30, r.last ? QStringLiteral("true") : QStringLiteral("false")}});
}

// One column and one order for each of the two grids. They are sorted independently and number
// their columns separately, so an index for one means nothing to the other.
struct SortSetting {
    int detailColumn;
    Qt::SortOrder detailOrder;
    int summaryColumn;
    Qt::SortOrder summaryOrder;
};

// The position chain and the dispatcher's targets, as korvelApp sets them up.
struct Panel {
    // The grids and the calculator are declared before the dispatcher whose targets are hooked to
    // them. Members are destroyed in reverse order, so the dispatcher goes first and its hooks do
    // not outlive what they call.
    positionGridDetail detail;
    positionGrid summary;
    accountCalculator calculator;
    CallbackDispatcher dispatcher;
    // Holds the newest totals only, each signal overwriting the one before. It stays empty until
    // the first signal, and the tests use that to prove that totals arrived at all.
    QVariantList lastTotals;
    QMap<QString, QString> lastAccount;

    // Wires the chain and the two observers before any price or record goes in, so that nothing
    // sent later is missed by lastTotals or lastAccount.
    Panel()
    {
        connectPositionChain(detail, summary, &calculator);
        QObject::connect(&summary, &positionGrid::totalPositionDataUpdated, [this](double f, double p, double m) {
            lastTotals = {f, p, m};
        });
        QObject::connect(&calculator, &accountCalculator::accountDataUpdated,
                         [this](const QMap<QString, QString>& account) { lastAccount = account; });
        CallbackDispatcher::Targets t;
        hookPositionDetails(t, detail);
        hookAccountFigures(t, calculator);
        // The targets are moved into the dispatcher here, so both hook calls have to fill them
        // before this line.
        dispatcher.setTargets(std::move(t));
        // rb2510 stands 10 above T01's open price of 3500 and level with T03's 3510, while the
        // rb2601 and m2601 records open exactly at these prices. That gives the profit column both
        // differing and tied values to sort.
        detail.updateLatestPrices({{QStringLiteral("rb2510"), 3510.0},
                                   {QStringLiteral("rb2601"), 3600.0},
                                   {QStringLiteral("m2601"), 3000.0}});
    }

    // Called before the first hand-over, when there are no position rows to move: what counts is
    // the sort column and order it leaves set, under which later rows are placed.
    void sortBy(const SortSetting& s)
    {
        detail.table()->sortItems(s.detailColumn, s.detailOrder);
        summary.table()->sortItems(s.summaryColumn, s.summaryOrder);
    }

    // asRun: one dispatchAll for the hand-over (the window's path); else one dispatch per record.
    void handOver(const HandOver& records, bool asRun)
    {
        // Both ways of handing over decode the whole list first, so they differ in nothing but how
        // the dispatcher is called: once with the batch, or once per record.
        std::vector<CallbackDatagram> decoded;
        for (const Rec& r : records)
            decoded.push_back(decodeCallbackDatagram(detailDatagram(r), true));
        if (asRun) {
            dispatcher.dispatchAll(decoded);
            return;
        }
        for (const CallbackDatagram& d : decoded)
            dispatcher.dispatch(d);
    }

    // Selects the rows whose first column holds one of the texts.
    static void selectRows(QTableWidget* table, const QStringList& firstCells, int column)
    {
        // Matches on the column passed in and then selects the whole row. That column needs an
        // item in each row, since its text is read without a check. The Select flag adds to the
        // selection, so several matches stay selected together.
        for (int row = 0; row < table->rowCount(); ++row) {
            if (firstCells.contains(table->item(row, column)->text()))
                table->selectionModel()->select(table->model()->index(row, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // Puts the current cell in column 2 of the last row, with NoUpdate so that the selection
        // just made is kept. An empty table has no last row and keeps no current cell.
        if (table->rowCount() > 0)
            table->selectionModel()->setCurrentIndex(table->model()->index(table->rowCount() - 1, 2),
                                                     QItemSelectionModel::NoUpdate);
    }
};

// Everything a grid shows: each row's cells with colour and weight, which are
// selected, the current cell and the sort indicator.
QStringList shown(const QTableWidget* table)
{
    // Turns a grid into text so that two grids can be compared with one QCOMPARE and a difference
    // can be read in the output. A bold, selected cell reads like "T05~bold~selected", with the
    // colour name before "~bold" if one is set.
    QStringList lines;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem* item = table->item(row, column);
            if (!item) {
                // A cell without an item gets its own mark, so it differs from an item with empty
                // text and the cells after it keep their place in the line.
                cells << QStringLiteral("<none>");
                continue;
            }
            QString cell = item->text();
            // The role is tested first because foreground() gives a default brush when no colour
            // is set, and that would read as black.
            if (item->data(Qt::ForegroundRole).isValid())
                cell += QLatin1Char('~') + item->foreground().color().name();
            if (item->font().bold())
                cell += QStringLiteral("~bold");
            if (table->selectionModel()->isSelected(table->model()->index(row, column)))
                cell += QStringLiteral("~selected");
            cells << cell;
        }
        lines << cells.join(QStringLiteral(" | "));
    }
    const QHeaderView* header = table->horizontalHeader();
    // This has to stay the last line of the result: sortedRows drops it by position. With no
    // current cell it reads "current -1,-1".
    lines << QStringLiteral("current %1,%2 sorted by %3 %4")
                 .arg(table->currentIndex().row())
                 .arg(table->currentIndex().column())
                 .arg(header->sortIndicatorSection())
                 .arg(header->sortIndicatorOrder());
    return lines;
}

QStringList column(const QTableWidget* table, int column)
{
    return GridCells::columnTexts(table, column);
}

// Writes each summary as "key lots margin", such as "rb2510_买 8 8000", in the order the map is
// walked. The expected lists are therefore written in key order, with 买 before 卖.
QStringList summaryKeys(const PositionSummaryMap& summaries)
{
    QStringList keys;
    for (auto it = summaries.constBegin(); it != summaries.constEnd(); ++it)
        keys << QStringLiteral("%1 %2 %3").arg(it.key()).arg(it.value().totalVolume).arg(it.value().margin);
    return keys;
}

} // namespace

// Qt Test keeps column values in QVariants, so both types must be known to the meta type system.
// With HandOver declared, QList<HandOver> follows by itself. The macro specialises a Qt template
// and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(HandOver)
Q_DECLARE_METATYPE(SortSetting)

class DetailAnswersTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void handOversShowWhatRecordByRecordShows_data();
    void handOversShowWhatRecordByRecordShows();
    void answerThatRepeatsTheBookChangesNothing_data();
    void answerThatRepeatsTheBookChangesNothing();
    void answerAfterAnyHistoryShowsWhatItAloneShows_data();
    void answerAfterAnyHistoryShowsWhatItAloneShows();

private:
    // Holds the catalogue files for as long as the test object lives and removes the directory
    // when it is destroyed.
    QTemporaryDir m_dir;
};

void DetailAnswersTest::initTestCase()
{
    qRegisterMetaType<QMap<QString, QString>>();
    // QSignalSpy copies signal arguments into QVariants. layoutChanged carries a list of
    // persistent indexes and a hint, so both types are registered before a spy is set on it.
    qRegisterMetaType<QList<QPersistentModelIndex>>();
    qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
    InstrumentConfig::instance()->resetForTesting();
    // The path is of use only if the directory could be created. A failure in initTestCase makes
    // Qt Test skip the test functions, so none of them runs without its catalogue.
    QVERIFY(m_dir.isValid());
    QVERIFY2(TestCatalogue::load(m_dir.path(), {QStringLiteral("rb2510"), QStringLiteral("rb2601"),
                                                QStringLiteral("m2601"), QStringLiteral("IF2509")}),
             "the test catalogue must load");
}

void DetailAnswersTest::cleanupTestCase()
{
    InstrumentConfig::instance()->resetForTesting();
}

// Five histories under four sort settings give twenty rows. The expected ids and summaries belong
// to the history alone; the sort setting must not change them.
void DetailAnswersTest::handOversShowWhatRecordByRecordShows_data()
{
    QTest::addColumn<QList<HandOver>>("handOvers");
    QTest::addColumn<SortSetting>("sort");
    QTest::addColumn<QStringList>("details");   // TradeIDs shown at the end, in TradeID order
    QTest::addColumn<QStringList>("summaries"); // "key lots margin" of the summaries

    // Ties everywhere: equal lots, equal profits, a short detail of a contract
    // ahead of its long ones, single details whose summary goes and comes back.
    const HandOver first = {
        {"T05", "rb2510", "1", 1, 3500}, {"T01", "rb2510", "0", 2, 3500}, {"T09", "m2601", "0", 1, 3000},
        {"T03", "rb2510", "0", 1, 3510}, {"T07", "rb2601", "1", 3, 3600}, {"T02", "m2601", "1", 2, 3000},
        {"T08", "rb2510", "0", 5, 3500}, {"T04", "rb2601", "0", 1, 3600}, {"T06", "m2601", "0", 1, 3000, true},
    };
    // Lots down and up in an order that is not the rows' order.
    const HandOver changed = {
        {"T05", "rb2510", "1", 1, 3500}, {"T01", "rb2510", "0", 1, 3500}, {"T09", "m2601", "0", 2, 3000},
        {"T03", "rb2510", "0", 1, 3510}, {"T07", "rb2601", "1", 1, 3600}, {"T02", "m2601", "1", 2, 3000},
        {"T08", "rb2510", "0", 1, 3500}, {"T04", "rb2601", "0", 2, 3600}, {"T06", "m2601", "0", 1, 3000, true},
    };
    // New, changed, closed (0 lots) and missing (T02, T06) details.
    const HandOver mixed = {
        {"T11", "rb2601", "1", 1, 3600}, {"T05", "rb2510", "1", 2, 3500},       {"T01", "rb2510", "0", 0, 3500},
        {"T09", "m2601", "0", 1, 3000},  {"T10", "rb2510", "0", 2, 3500},       {"T03", "rb2510", "0", 1, 3510},
        {"T07", "rb2601", "1", 0, 3600}, {"T12", "m2601", "1", 1, 3000},        {"T08", "rb2510", "0", 3, 3500},
        {"T04", "rb2601", "0", 1, 3600}, {"T13", "rb2510", "1", 1, 3500, true},
    };
    // The head holds T11, T05, T01, T09 and T10 and no end marker; the marker comes with T13 in
    // the tail. T02 and T06, which the answer does not list, can be dropped only then, and the end
    // result must equal that of the unsplit answer.
    const HandOver mixedHead = mixed.mid(0, 5);
    const HandOver mixedTail = mixed.mid(5);
    // None of the first answer's details remain.
    const HandOver replacing = {
        {"T21", "m2601", "1", 1, 3000},
        {"T22", "rb2601", "0", 2, 3600},
        {"T23", "rb2601", "1", 2, 3600},
        {"T24", "m2601", "0", 1, 3000, true},
    };

    const QStringList firstIds = {"T01", "T02", "T03", "T04", "T05", "T06", "T07", "T08", "T09"};
    // rb2510 buys are T01, T03 and T08: 2 + 1 + 5 = 8 lots, margin 8000. The rb sell sides show
    // margin 0, even rb2601 with 3 lots sold against 1 bought: over both rb contracts the buys
    // come to 9000 and the sells to 4000. Both m2601 sides keep theirs.
    const QStringList firstSummaries = {"m2601_买 2 2000", "m2601_卖 2 2000",  "rb2510_买 8 8000",
                                        "rb2510_卖 1 0",   "rb2601_买 1 1000", "rb2601_卖 3 0"};
    const QStringList changedSummaries = {"m2601_买 3 3000", "m2601_卖 2 2000",  "rb2510_买 3 3000",
                                          "rb2510_卖 1 0",   "rb2601_买 2 2000", "rb2601_卖 1 0"};
    // T01 and T07 go because they come with 0 lots, T02 and T06 because the complete answer leaves
    // them out, and T10 to T13 are new. rb2510 buys are then T03, T08 and T10: 1 + 3 + 2 = 6 lots.
    const QStringList mixedIds = {"T03", "T04", "T05", "T08", "T09", "T10", "T11", "T12", "T13"};
    const QStringList mixedSummaries = {"m2601_买 1 1000", "m2601_卖 1 1000",  "rb2510_买 6 6000",
                                        "rb2510_卖 3 0",   "rb2601_买 1 1000", "rb2601_卖 1 0"};
    const QStringList replacingIds = {"T21", "T22", "T23", "T24"};
    // rb2510 has no detail left, so both its summaries must be gone and not stay behind with 0
    // lots.
    const QStringList replacingSummaries = {"m2601_买 1 1000", "m2601_卖 1 1000", "rb2601_买 2 2000", "rb2601_卖 2 0"};

    using D = positionGridDetail;
    using S = positionGrid;
    // Several of these columns hold equal values: T03, T05 and T09 all have 1 lot, for instance.
    // The tests thereby also compare the order among equals, which a single sort at the end could
    // easily change.
    const QList<QPair<const char*, SortSetting>> sorts = {
        {"by contract", {D::ContractColumn, Qt::AscendingOrder, S::ContractColumn, Qt::AscendingOrder}},
        {"by lots, descending", {D::VolumeColumn, Qt::DescendingOrder, S::TotalColumn, Qt::DescendingOrder}},
        {"by profit and margin", {D::FloatProfitColumn, Qt::AscendingOrder, S::MarginColumn, Qt::AscendingOrder}},
        {"by trade id and net", {D::TradeIdColumn, Qt::DescendingOrder, S::NetColumn, Qt::AscendingOrder}},
    };
    for (const auto& sort : sorts) {
        const auto name = [&](const char* what) { return QByteArray(what) + ", sorted " + sort.first; };
        QTest::newRow(name("new details only")) << QList<HandOver>{first} << sort.second << firstIds << firstSummaries;
        QTest::newRow(name("repeated details with changed lots"))
            << QList<HandOver>{first, changed} << sort.second << firstIds << changedSummaries;
        QTest::newRow(name("new, changed and removed across two answers"))
            << QList<HandOver>{first, mixed} << sort.second << mixedIds << mixedSummaries;
        QTest::newRow(name("an answer split over two hand-overs"))
            << QList<HandOver>{first, mixedHead, mixedTail} << sort.second << mixedIds << mixedSummaries;
        QTest::newRow(name("a complete answer that replaces the set"))
            << QList<HandOver>{first, replacing} << sort.second << replacingIds << replacingSummaries;
    }
}

// Plays the same history twice, first dispatching record by record as the reference, then with one
// dispatchAll per hand-over. Each pass is checked against the expected ids and summaries, and at
// the end the two are compared with each other.
void DetailAnswersTest::handOversShowWhatRecordByRecordShows()
{
    QFETCH(QList<HandOver>, handOvers);
    QFETCH(SortSetting, sort);
    QFETCH(QStringList, details);
    QFETCH(QStringList, summaries);

    QStringList seen[2];
    QVariantList totals[2];
    QMap<QString, QString> account[2];
    QStringList snapshot[2];
    for (int asRun = 0; asRun < 2; ++asRun) {
        Panel panel;
        panel.sortBy(sort);
        for (int i = 0; i < handOvers.size(); ++i) {
            // Selects just before the last hand-over, so that this one has to carry the selection
            // along. Where there is a single hand-over the grids are still empty here and nothing
            // gets selected.
            if (i == handOvers.size() - 1) {
                // Selected rows and the current cell must follow their rows.
                Panel::selectRows(panel.detail.table(), {"T03", "T05", "T08"}, positionGridDetail::TradeIdColumn);
                Panel::selectRows(panel.summary.table(), {"rb2601"}, positionGrid::ContractColumn);
            }
            // The spies are created anew for each hand-over and so count from zero. Their counts
            // are checked in the run pass only, since record-by-record dispatch may well signal
            // once per record.
            QSignalSpy detailSorts(panel.detail.table()->model(), &QAbstractItemModel::layoutChanged);
            QSignalSpy summarySorts(panel.summary.table()->model(), &QAbstractItemModel::layoutChanged);
            QSignalSpy totalsSent(&panel.summary, &positionGrid::totalPositionDataUpdated);
            QSignalSpy snapshots(InstrumentConfig::instance(), &InstrumentConfig::positionSnapshotChanged);
            panel.handOver(handOvers.at(i), asRun == 1);
            if (asRun == 1) {
                QVERIFY2(detailSorts.count() <= 1, "the detail grid sorts at most once per hand-over");
                QVERIFY2(summarySorts.count() <= 1, "the summary sorts at most once per hand-over");
                // Unlike the sorts, which are merely bounded, totals and snapshot must come
                // exactly once per hand-over. That includes the first part of a split answer,
                // which has no end marker.
                QCOMPARE(totalsSent.count(), 1);
                QCOMPARE(snapshots.count(), 1);
            }
        }
        // The rows stand in the order of the sort setting under test, so the ids are sorted before
        // they are compared with a list in TradeID order.
        QStringList ids = column(panel.detail.table(), positionGridDetail::TradeIdColumn);
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, details);
        QCOMPARE(summaryKeys(panel.summary.summaries()), summaries);
        // The ticket's snapshot: the same summaries (its margins are those before the last one-side pass).
        QCOMPARE(InstrumentConfig::instance()->positionSnapshot().keys(), panel.summary.summaries().keys());

        seen[asRun] = shown(panel.detail.table()) + QStringList{QStringLiteral("--")} + shown(panel.summary.table());
        totals[asRun] = panel.lastTotals;
        account[asRun] = panel.lastAccount;
        // The snapshot lives in the shared InstrumentConfig and not in the Panel, so it is read
        // before the next pass writes its own.
        snapshot[asRun] = summaryKeys(InstrumentConfig::instance()->positionSnapshot());
    }
    QCOMPARE(seen[1], seen[0]);
    QCOMPARE(totals[1], totals[0]);
    QCOMPARE(account[1], account[0]);
    QCOMPARE(snapshot[1], snapshot[0]);
    // Two passes that sent no totals at all would compare equal above; this rules that out.
    QVERIFY(!totals[1].isEmpty());
}

namespace {

// The answers of one trading session, each complete (its last record the end marker).
const HandOver kOpened = {
    {"T05", "rb2510", "1", 1, 3500}, {"T01", "rb2510", "0", 2, 3500}, {"T09", "m2601", "0", 1, 3000},
    {"T03", "rb2510", "0", 1, 3510}, {"T07", "rb2601", "1", 3, 3600}, {"T02", "m2601", "1", 2, 3000, true},
};
// T01 and T07 closed (the broker keeps listing them with 0 lots), T03 down a lot, T11 new.
const HandOver kSomeClosed = {
    {"T05", "rb2510", "1", 1, 3500},       {"T01", "rb2510", "0", 0, 3500}, {"T09", "m2601", "0", 1, 3000},
    {"T03", "rb2510", "0", 2, 3510},       {"T07", "rb2601", "1", 0, 3600}, {"T02", "m2601", "1", 2, 3000},
    {"T11", "rb2601", "0", 1, 3600, true},
};
// T03 back to what it was, T09 missing from the answer, T01 open again.
const HandOver kBackAgain = {
    {"T05", "rb2510", "1", 1, 3500}, {"T01", "rb2510", "0", 2, 3500}, {"T03", "rb2510", "0", 1, 3510},
    {"T07", "rb2601", "1", 0, 3600}, {"T02", "m2601", "1", 2, 3000},  {"T11", "rb2601", "0", 1, 3600, true},
};

// The rows as a set, for comparing grids whose rows may stand in different orders because their
// histories differ.
QStringList sortedRows(const QTableWidget* table)
{
    QStringList rows = shown(table);
    rows.removeLast(); // the current cell and the sort indicator depend on the history
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

void DetailAnswersTest::answerThatRepeatsTheBookChangesNothing_data()
{
    QTest::addColumn<QList<HandOver>>("before");
    QTest::addColumn<QList<HandOver>>("repeat"); // hand-overs of the answer that repeats the book
    QTest::addColumn<SortSetting>("sort");

    const QList<QPair<const char*, SortSetting>> sorts = {
        {"by contract", {1, Qt::AscendingOrder, 0, Qt::AscendingOrder}},
        {"by profit and margin", {6, Qt::AscendingOrder, 12, Qt::AscendingOrder}},
    };
    for (const auto& sort : sorts) {
        const auto name = [&](const char* what) { return QByteArray(what) + ", sorted " + sort.first; };
        QTest::newRow(name("the same answer again"))
            << QList<HandOver>{kOpened} << QList<HandOver>{kOpened} << sort.second;
        // T01 and T07 already left the book when kSomeClosed came the first time. Listed again
        // with 0 lots, they must neither come back as rows nor be reported as removed once more.
        QTest::newRow(name("closed details listed again"))
            << QList<HandOver>{kOpened, kSomeClosed} << QList<HandOver>{kSomeClosed} << sort.second;
        // The first three records carry no end marker. T03, T02 and T11 are missing from that part
        // and must stay untouched until the second part brings them and the marker.
        QTest::newRow(name("split over two hand-overs"))
            << QList<HandOver>{kOpened, kSomeClosed} << QList<HandOver>{kSomeClosed.mid(0, 3), kSomeClosed.mid(3)}
            << sort.second;
    }
}

// Brings the book to a state, then hands over an answer that describes just that state. Neither
// the models nor the chain behind them may send any of the signals watched here.
void DetailAnswersTest::answerThatRepeatsTheBookChangesNothing()
{
    QFETCH(QList<HandOver>, before);
    QFETCH(QList<HandOver>, repeat);
    QFETCH(SortSetting, sort);

    Panel panel;
    panel.sortBy(sort);
    for (const HandOver& handOver : before)
        panel.handOver(handOver, true);
    const QStringList detailBefore = shown(panel.detail.table());
    const QStringList summaryBefore = shown(panel.summary.table());

    // The spies start after the book has been built, so what they count comes from the repeated
    // answer alone. dataChanged covers colour and font as well as text.
    QSignalSpy detailLayouts(panel.detail.table()->model(), &QAbstractItemModel::layoutChanged);
    QSignalSpy summaryLayouts(panel.summary.table()->model(), &QAbstractItemModel::layoutChanged);
    QSignalSpy detailCells(panel.detail.table()->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy summaryCells(panel.summary.table()->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy detailRows(panel.detail.table()->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy detailRowsGone(panel.detail.table()->model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy updated(&panel.detail, &positionGridDetail::positionDetailUpdated);
    QSignalSpy removed(&panel.detail, &positionGridDetail::positionDetailRemoved);
    QSignalSpy totalsSent(&panel.summary, &positionGrid::totalPositionDataUpdated);
    QSignalSpy snapshots(InstrumentConfig::instance(), &InstrumentConfig::positionSnapshotChanged);
    for (const HandOver& handOver : repeat)
        panel.handOver(handOver, true);

    QCOMPARE(detailLayouts.count(), 0);
    QCOMPARE(summaryLayouts.count(), 0);
    QCOMPARE(detailCells.count(), 0);
    QCOMPARE(summaryCells.count(), 0);
    QCOMPARE(detailRows.count() + detailRowsGone.count(), 0);
    QCOMPARE(updated.count() + removed.count(), 0);
    // A changing hand-over sends exactly one of each, as the test above requires; one that changes
    // nothing must stay silent down the whole chain.
    QCOMPARE(totalsSent.count(), 0);
    QCOMPARE(snapshots.count(), 0);
    QCOMPARE(shown(panel.detail.table()), detailBefore);
    QCOMPARE(shown(panel.summary.table()), summaryBefore);
}

void DetailAnswersTest::answerAfterAnyHistoryShowsWhatItAloneShows_data()
{
    QTest::addColumn<QList<HandOver>>("history");

    // Each history ends with kBackAgain: what the broker holds at the end.
    QTest::newRow("that answer alone") << QList<HandOver>{kBackAgain};
    QTest::newRow("opened, closed, back again") << QList<HandOver>{kOpened, kSomeClosed, kBackAgain};
    QTest::newRow("back again twice") << QList<HandOver>{kOpened, kBackAgain, kSomeClosed, kBackAgain};
    // Starts with kSomeClosed on an empty book, so T01 and T07 come with 0 lots before they were
    // ever open.
    QTest::newRow("closed twice, then back") << QList<HandOver>{kSomeClosed, kSomeClosed, kOpened, kBackAgain};
    QTest::newRow("the last answer split")
        << QList<HandOver>{kOpened, kSomeClosed, kBackAgain.mid(0, 2), kBackAgain.mid(2)};
    // The second hand-over stops after T05 and T01 and its answer is never ended. kBackAgain then
    // has to count as a complete answer all the same: T09 from kOpened is not in it and must go.
    QTest::newRow("an answer without end marker before it")
        << QList<HandOver>{kOpened, kSomeClosed.mid(0, 2), kBackAgain};
}

void DetailAnswersTest::answerAfterAnyHistoryShowsWhatItAloneShows()
{
    QFETCH(QList<HandOver>, history);

    // The reference is a fresh panel that sees kBackAgain alone. No sort is set on either panel,
    // so the rows are compared through sortedRows.
    Panel alone;
    alone.handOver(kBackAgain, true);
    Panel panel;
    for (const HandOver& handOver : history)
        panel.handOver(handOver, true);

    QCOMPARE(sortedRows(panel.detail.table()), sortedRows(alone.detail.table()));
    QCOMPARE(sortedRows(panel.summary.table()), sortedRows(alone.summary.table()));
    QCOMPARE(summaryKeys(panel.summary.summaries()), summaryKeys(alone.summary.summaries()));
    // Compares the stored details too, so that leftovers of the history which no cell shows would
    // still be found.
    QCOMPARE(panel.detail.positionDetails(), alone.detail.positionDetails());
    QCOMPARE(panel.lastTotals, alone.lastTotals);
    QVERIFY(!panel.lastTotals.isEmpty());
}

// The grids are widgets and need a full QApplication, which the guiless variant does not create.
QTEST_MAIN(DetailAnswersTest)
#include "tst_detailAnswers.moc"
