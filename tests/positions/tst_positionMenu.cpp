// 平仓, 反手 and 清仓 in both position grids' menus: enabled on a position
// row, each asking for its own contract and side, only 清仓 off a row.
#include "GridCells.h"
#include "PositionTestSupport.h"
#include "catalogue/InstrumentConfig.h"
#include "positions/PositionChain.h"
#include "positions/positionGrid.h"
#include "positions/positionGridDetail.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace PositionTestSupport;

namespace {

// Matches the visible text exactly and returns the first hit, or null when no entry carries the
// text, so the caller must check the pointer before using it.
QAction* entry(QMenu* menu, const QString& text)
{
    // The const local keeps the returned list alive for the loop and lets range-for iterate
    // without detaching it.
    const auto actions = menu->actions();
    for (QAction* action : actions) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

// Both grids are rebuilt for each data row with one long rb2510 lot and one short m2601 lot. The
// records go into the detail grid, and the summary gets its rows through the connected chain.
class PositionMenuTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void entries_data();
    void entries();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<positionGridDetail> m_detail;
    std::unique_ptr<positionGrid> m_summary;
};

void PositionMenuTest::init()
{
    // The catalogue is a process-wide singleton, so what the preceding data row loaded has to go
    // before this one loads its own.
    InstrumentConfig::instance()->resetForTesting();
    QVERIFY(loadTestCatalogue(m_dir));
    m_detail = std::make_unique<positionGridDetail>();
    m_summary = std::make_unique<positionGrid>();
    // Connected before the lots go in, because the summary hears of a detail when the signal is
    // sent and would miss earlier ones.
    connectPositionChain(*m_detail, *m_summary);
    Detail longLot;
    longLot.tradeId = QStringLiteral("1");
    longLot.contract = QStringLiteral("rb2510");
    longLot.volume = 2;
    longLot.openPrice = 3500;
    m_detail->updatePositionDetail(detailRecord(longLot));
    // Copied from the long lot, so the volume of 2 and the price of 3500 carry over; direction
    // code 1 makes it a short.
    Detail shortLot = longLot;
    shortLot.tradeId = QStringLiteral("2");
    shortLot.contract = QStringLiteral("m2601");
    shortLot.direction = QStringLiteral("1");
    m_detail->updatePositionDetail(detailRecord(shortLot));
}

void PositionMenuTest::cleanup()
{
    m_summary.reset();
    m_detail.reset();
    InstrumentConfig::instance()->resetForTesting();
}

void PositionMenuTest::entries_data()
{
    QTest::addColumn<bool>("details");
    QTest::addColumn<QString>("contract");
    QTest::addColumn<bool>("longSide");
    QTest::newRow("summary, long row") << false << "rb2510" << true;
    QTest::newRow("summary, short row") << false << "m2601" << false;
    QTest::newRow("details, long row") << true << "rb2510" << true;
    QTest::newRow("details, short row") << true << "m2601" << false;
}

void PositionMenuTest::entries()
{
    QFETCH(bool, details);
    QFETCH(QString, contract);
    QFETCH(bool, longSide);
    // The two grids are different classes, so one branch is cast to the shared base to give the
    // conditional a common type.
    baseWidget* grid = details ? static_cast<baseWidget*>(m_detail.get()) : m_summary.get();
    QTableWidget* table = details ? m_detail->table() : m_summary->table();
    // The window must be laid out before item rectangles mean anything, and 400 pixels of height
    // leave empty space below the two rows for the off-row click.
    grid->resize(1200, 400);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid));
    const int row = GridCells::rowWith(table, {{QStringLiteral("合约"), contract}});
    QVERIFY(row >= 0);
    // The spies name their signals as strings because the base pointer does not tell which grid it
    // is. The lookup happens at run time, and a wrong signature shows up as an invalid spy, hence
    // the check below.
    QSignalSpy closes(grid, SIGNAL(closePositionRequested(QString)));
    QSignalSpy reverses(grid, SIGNAL(reversePositionRequested(QString, bool)));
    QSignalSpy closeAlls(grid, SIGNAL(closeAllPositionsRequested()));
    QVERIFY(closes.isValid() && reverses.isValid() && closeAlls.isValid());

    const QPoint onRow = table->visualItemRect(table->item(row, 1)).center();
    // The test owns the menu and triggers its actions directly instead of popping it up, so no
    // nested event loop blocks the run.
    std::unique_ptr<QMenu> menu(grid->gridMenu(table, onRow));
    for (const char* text : {"平仓", "反手", "清仓"}) {
        QAction* action = entry(menu.get(), QString::fromUtf8(text));
        QVERIFY2(action && action->isEnabled(), text);
        action->trigger();
    }
    // Counted after all three entries were triggered: one hit per spy shows that no entry sets off
    // another's request.
    QCOMPARE(closes.size(), 1);
    QCOMPARE(closes.first().at(0).toString(), contract);
    QCOMPARE(reverses.size(), 1);
    QCOMPARE(reverses.first().at(0).toString(), contract);
    QCOMPARE(reverses.first().at(1).toBool(), longSide);
    QCOMPARE(closeAlls.size(), 1);

    // Below the rows: only 清仓 has something to do.
    std::unique_ptr<QMenu> offRows(grid->gridMenu(table, QPoint(5, table->viewport()->height() - 2)));
    // Off the rows the entries are still in the menu, merely disabled, so they are looked up in
    // the same way.
    QVERIFY(!entry(offRows.get(), QStringLiteral("平仓"))->isEnabled());
    QVERIFY(!entry(offRows.get(), QStringLiteral("反手"))->isEnabled());
    QVERIFY(entry(offRows.get(), QStringLiteral("清仓"))->isEnabled());
}

// The class with Q_OBJECT is declared in this .cpp, so the generated .moc has to be included after
// it or the meta-object code would be missing at link time.
QTEST_MAIN(PositionMenuTest)
#include "tst_positionMenu.moc"
