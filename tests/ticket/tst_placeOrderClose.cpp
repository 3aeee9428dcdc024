// What a click on a position, a change of contract and the order-type menu
// leave on the ticket, and the order that 下单 then sends: the real position
// grids wired to the ticket as the window wires them, and a recording worker.
#include "TicketFixture.h"

#include "../positions/PositionTestSupport.h"
#include "catalogue/SymbolSelectorPanel.h"
#include "positions/positionGrid.h"
#include "positions/positionGridDetail.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include <memory>

using namespace TicketTest;

// Lots enter through hold() as detail records, the detail grid passes them to the summary grid,
// and a click on either grid reaches the ticket over the connections made in init(). The tests
// then read the ticket's widgets and the calls recorded by the worker, so a preset that looks
// right but sends something else still fails. Trades are numbered from T1 in every test and data
// row, and the expected rows rely on that numbering. Widgets are looked up by object name, so a
// renamed widget shows up here at run time and not at compile time.
class PlaceOrderCloseTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row,
    // with init() and cleanup() around every row.
    void positionClickPresetsTheClose_data();
    void positionClickPresetsTheClose();
    void contractChangeReturnsToPlainState_data();
    void contractChangeReturnsToPlainState();
    void orderTypeNeverSticks_data();
    void orderTypeNeverSticks();
    void offsetsFollowFillsOfTheContractInTheBox();
    void positionOfAnUnknownContractClosesNeverOpens();

private:
    // The search starts at the ticket, so this can be used only between init() and cleanup(),
    // while the fixture holds one.
    template <typename T> T* child(const char* name) const
    {
        return TicketTest::namedChild<T>(m_fx.ticket.get(), name);
    }
    // Today's and older lots of one position, as two opening trades.
    void hold(const QString& contract, bool longPosition, int today, int old);
    // Both row lookups run at the moment of the click, so the tests do not depend on where a grid
    // places its rows. Both return -1 when nothing matches.
    int detailRow(const QString& tradeId) const;
    int summaryRow(const QString& contract, bool longPosition) const;
    // A quote in the catalogue, so the ladder of a newly entered contract has prices (bid 100 below ask).
    void quoteFor(const QString& contract);
    void submit() { child<QPushButton>("m_submitButton")->click(); }
    // Gives the object name of the checked offset radio, which makes a failed comparison say which
    // one was checked.
    QString checkedOffset() const;
    void chooseOrderType(const QString& entry);

    std::unique_ptr<positionGridDetail> m_detail;
    std::unique_ptr<positionGrid> m_summary;
    TicketFixture m_fx;
    // hold() increments this before use, so the first trade after init() is T1.
    int m_trades = 0;
};

void PlaceOrderCloseTest::init()
{
    // lc2601 joins the standard contracts for the GFEX row of positionClickPresetsTheClose_data().
    QVERIFY(m_fx.start(standardContracts() << QStringLiteral("lc2601")));
    InstrumentConfig::instance()->setOrderCountLimit(100);
    m_detail = std::make_unique<positionGridDetail>();
    m_summary = std::make_unique<positionGrid>();
    // In these tests the summary grid gets its positions from the detail grid alone, so both links
    // must stand before the first hold().
    connect(m_detail.get(), &positionGridDetail::positionDetailUpdated, m_summary.get(),
            &positionGrid::onPositionDetailUpdated);
    connect(m_detail.get(), &positionGridDetail::positionDetailRemoved, m_summary.get(),
            &positionGrid::onPositionDetailRemoved);
    // The summary grid has two click signals and the detail grid one. A summary click can bring
    // the offset and the today and older lots with it, while fillFromPosition() takes just
    // contract, lots and direction and has to work out the offset from the known position.
    connect(m_summary.get(), &positionGrid::positionClickedWithOffsetInfo, m_fx.ticket.get(),
            &placeOrder::onPositionClickedWithOffsetInfo);
    connect(m_summary.get(), &positionGrid::positionClicked, m_fx.ticket.get(), &placeOrder::fillFromPosition);
    connect(m_detail.get(), &positionGridDetail::positionClicked, m_fx.ticket.get(), &placeOrder::fillFromPosition);
    // Tells the ticket about fills that arrive without any click, which
    // offsetsFollowFillsOfTheContractInTheBox() depends on.
    connect(InstrumentConfig::instance(), &InstrumentConfig::positionSnapshotChanged, m_fx.ticket.get(),
            &placeOrder::onPositionSnapshotChanged);
    m_fx.ticket->show();
    m_trades = 0;
}

void PlaceOrderCloseTest::cleanup()
{
    // The grids go before the fixture. Destroying a QObject drops its connections, so nothing that
    // happens in stop() can call into a grid any more.
    m_summary.reset();
    m_detail.reset();
    m_fx.stop();
}

void PlaceOrderCloseTest::hold(const QString& contract, bool longPosition, int today, int old)
{
    // Today's lots come first, then the older ones, and a count of zero adds no record and uses no
    // number. As the first call of a test, 2 today and 3 older give T1 with 2 lots and T2 with 3,
    // while 0 today and 4 older give T1 with the 4 older lots.
    for (bool yesterday : {false, true}) {
        const int lots = yesterday ? old : today;
        if (lots <= 0)
            continue;
        PositionTestSupport::Detail detail;
        detail.tradeId = QStringLiteral("T%1").arg(++m_trades);
        detail.contract = contract;
        // The record takes the side as a character, "0" for long and "1" for short. The orders
        // checked below use the same two characters for buy and sell, so a long position is closed
        // with '1'.
        detail.direction = longPosition ? QStringLiteral("0") : QStringLiteral("1");
        detail.volume = lots;
        // This is not the 3000 that the price checks expect. That one is the bid set in
        // quoteFor(), and no check here reads the opening or settlement price.
        detail.openPrice = 3000;
        detail.yesterday = yesterday;
        detail.settlementPrice = 3000;
        m_detail->updatePositionDetail(PositionTestSupport::detailRecord(detail));
    }
}

int PlaceOrderCloseTest::detailRow(const QString& tradeId) const
{
    // A row without an item in the trade column is passed over and does not end the search.
    QTableWidget* table = m_detail->table();
    for (int r = 0; r < table->rowCount(); ++r) {
        const QTableWidgetItem* id = table->item(r, positionGridDetail::TradeIdColumn);
        if (id && id->text() == tradeId)
            return r;
    }
    return -1;
}

int PlaceOrderCloseTest::summaryRow(const QString& contract, bool longPosition) const
{
    QTableWidget* table = m_summary->table();
    // A contract held on both sides has two summary rows, so the contract alone would not pick the
    // right one. Both cells must be filled in every row, since their items are read directly.
    const QString side = longPosition ? QStringLiteral("买") : QStringLiteral("卖");
    for (int r = 0; r < table->rowCount(); ++r) {
        if (table->item(r, positionGrid::ContractColumn)->text() == contract &&
            table->item(r, positionGrid::DirectionColumn)->text() == side)
            return r;
    }
    return -1;
}

void PlaceOrderCloseTest::quoteFor(const QString& contract)
{
    // Last 3050, bid 3000 and ask 3100 are all different, so the price of a recorded order tells
    // which price type produced it.
    InstrumentConfig::instance()->storeTick(quote(contract, QStringLiteral("3050"), QStringLiteral("3000"),
                                                  QStringLiteral("3100"), QStringLiteral("3300"),
                                                  QStringLiteral("2700")));
}

QString PlaceOrderCloseTest::checkedOffset() const
{
    // An empty result means that none of the three is checked, which matches no expected name and
    // so fails the comparison.
    for (const char* name : {"m_openRadio", "m_closeTodayRadio", "m_closeRadio"}) {
        if (child<QRadioButton>(name)->isChecked())
            return QString::fromLatin1(name);
    }
    return QString();
}

void PlaceOrderCloseTest::chooseOrderType(const QString& entry)
{
    // The press alone opens the menu, and no release follows.
    QTest::mousePress(child<QLineEdit>("m_orderTypeEdit"), Qt::LeftButton);
    // Several menus may carry this name when the box has been pressed before, so the visible one
    // is taken and hidden ones are skipped.
    const auto menus = m_fx.ticket->findChildren<QMenu*>(QStringLiteral("m_orderTypeMenu"));
    for (QMenu* menu : menus) {
        if (!menu->isVisible())
            continue;
        for (QAction* action : menu->actions()) {
            // The match is on the beginning of the text, so an entry may carry more words after
            // its name. A disabled entry is passed over without a message, and the label check in
            // the test then shows that the choice did not take.
            if (action->text().startsWith(entry) && action->isEnabled())
                action->trigger();
        }
        // Triggering an action from code does not close its menu. Left open, it would be found
        // visible again by the next call.
        menu->hide();
        return;
    }
    // QFAIL records the failure and returns from this helper only, so the calling test carries on
    // to its next statement.
    QFAIL("no order-type menu");
}

// The rows expect '3', the close of today's lots, just where an SHFE or INE position has today's
// lots and nothing older. All other rows expect the plain close '1', also for today's lots on the
// other exchanges.
void PlaceOrderCloseTest::positionClickPresetsTheClose_data()
{
    QTest::addColumn<QString>("contract");
    QTest::addColumn<int>("today");
    QTest::addColumn<int>("old");
    QTest::addColumn<bool>("longPosition");
    QTest::addColumn<QString>("before");  // radio clicked after a first click on the same row; empty: none
    QTest::addColumn<QString>("clicked"); // "summary", "today's detail" or "older detail"
    QTest::addColumn<char>("buySell");
    QTest::addColumn<char>("openClose");
    QTest::addColumn<int>("volume");

    QTest::newRow("SHFE today's only, summary") << "rb2510" << 2 << 0 << true << ""
                                                << "summary" << '1' << '3' << 2;
    QTest::newRow("SHFE today's only, detail, 开仓 checked before") << "rb2510" << 2 << 0 << true << "m_openRadio"
                                                                    << "today's detail" << '1' << '3' << 2;
    // With 2 lots of today and 3 older, the plain close on SHFE covers the older ones, so the
    // volume is 3 and not 5.
    QTest::newRow("SHFE both, summary: older first") << "rb2510" << 2 << 3 << true << ""
                                                     << "summary" << '1' << '1' << 3;
    QTest::newRow("SHFE both, summary, 平今 checked before") << "rb2510" << 2 << 3 << true << "m_closeTodayRadio"
                                                             << "summary" << '1' << '1' << 3;
    // The offset stays the plain close although a row of today's lots was clicked. The volume is
    // that row's 2, which fits within the 3 older lots.
    QTest::newRow("SHFE both, today's detail: the summary's close, its own lots")
        << "rb2510" << 2 << 3 << true << ""
        << "today's detail" << '1' << '1' << 2;
    QTest::newRow("SHFE both, older detail") << "rb2510" << 2 << 3 << true << ""
                                             << "older detail" << '1' << '1' << 3;
    // With no lots of today the older trade is T1. The position is short, so the close is a buy,
    // '0'.
    QTest::newRow("SHFE short, older only") << "rb2510" << 0 << 4 << false << ""
                                            << "summary" << '0' << '1' << 4;
    QTest::newRow("INE today's only, detail") << "sc2510" << 1 << 0 << true << ""
                                              << "today's detail" << '1' << '3' << 1;
    // DCE makes no difference between today's and older lots in a close, so one order takes 2 + 3
    // = 5.
    QTest::newRow("DCE both, summary") << "m2509" << 2 << 3 << true << ""
                                       << "summary" << '1' << '1' << 5;
    QTest::newRow("DCE both, second click after 平仓 was checked") << "m2509" << 2 << 3 << true << "m_closeRadio"
                                                                   << "summary" << '1' << '1' << 5;
    QTest::newRow("DCE both, second click after 开仓 was checked") << "m2509" << 2 << 3 << true << "m_openRadio"
                                                                   << "summary" << '1' << '1' << 5;
    // A detail click closes the lots of its own trade, here 2 of the 5 that the summary row would
    // close.
    QTest::newRow("DCE both, today's detail") << "m2509" << 2 << 3 << true << ""
                                              << "today's detail" << '1' << '1' << 2;
    QTest::newRow("DCE short, older detail") << "m2509" << 1 << 3 << false << "m_openRadio"
                                             << "older detail" << '0' << '1' << 3;
    QTest::newRow("CZCE short, summary") << "SR601" << 0 << 3 << false << ""
                                         << "summary" << '0' << '1' << 3;
    // Today's lots alone, as in the INE row, but CFFEX closes them with the plain '1'.
    QTest::newRow("CFFEX today's only, detail") << "IF2509" << 1 << 0 << true << ""
                                                << "today's detail" << '1' << '1' << 1;
    // 1 lot of today and 2 older make 3 under a single close, bought back because the position is
    // short.
    QTest::newRow("GFEX short, both, summary") << "lc2601" << 1 << 2 << false << ""
                                               << "summary" << '0' << '1' << 3;
}

void PlaceOrderCloseTest::positionClickPresetsTheClose()
{
    QFETCH(QString, contract);
    QFETCH(int, today);
    QFETCH(int, old);
    QFETCH(bool, longPosition);
    QFETCH(QString, before);
    QFETCH(QString, clicked);
    QFETCH(char, buySell);
    QFETCH(char, openClose);
    QFETCH(int, volume);

    quoteFor(contract);
    hold(contract, longPosition, today, old);
    // Trades of the other contract and side, which must not count.
    hold(QStringLiteral("au2512"), true, 7, 7);
    hold(contract, !longPosition, 9, 0);
    // The position under test is held before the others, so its trades have the lowest numbers.
    // When it has no lots of today, hold() skips that half and the older trade is T1 instead of
    // T2.
    const QString todayTrade = QStringLiteral("T1");
    const QString olderTrade = today > 0 ? QStringLiteral("T2") : QStringLiteral("T1");
    // Emits the table's own signal, so scrolling and cell geometry play no part. The row is
    // searched anew at each call.
    auto click = [&] {
        if (clicked == QLatin1String("summary"))
            emit m_summary->table()->cellClicked(summaryRow(contract, longPosition), positionGrid::TotalColumn);
        else
            emit m_detail->table()->cellClicked(
                detailRow(clicked == QLatin1String("today's detail") ? todayTrade : olderTrade),
                positionGridDetail::ContractColumn);
    };
    // Leaves the ticket as a trader would after changing the first preset: another offset and a
    // volume of 17, which no row expects. The second click on the same position must replace both,
    // although the contract in the box does not change.
    if (!before.isEmpty()) {
        click();
        child<QRadioButton>(before.toLatin1().constData())->click();
        child<QSpinBox>("m_volumeSpin")->setValue(17);
    }
    click();

    // What the ticket shows...
    QCOMPARE(child<QLineEdit>("m_symbolEdit")->text(), contract);
    // Closing a short position takes a buy, so the side of the ticket is the opposite of the side
    // of the position.
    QCOMPARE(child<QRadioButton>("m_buyRadio")->isChecked(), buySell == '0');
    const QString offset = openClose == '3'
                               ? QStringLiteral("m_closeTodayRadio")
                               : (openClose == '1' ? QStringLiteral("m_closeRadio") : QStringLiteral("m_openRadio"));
    QCOMPARE(checkedOffset(), offset);
    // A radio can be checked and disabled at once, so the check mark alone does not prove that the
    // offset is allowed.
    QVERIFY(child<QRadioButton>(offset.toLatin1().constData())->isEnabled());
    QCOMPARE(child<QSpinBox>("m_volumeSpin")->value(), volume);

    // ...is what goes out: at the opponent price of the closing side.
    submit();
    const auto calls = m_fx.worker->calls();
    // QCOMPARE returns from the test on a mismatch, so calls[0] is read only when there is exactly
    // one call.
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].function, QStringLiteral("sendOrderLimit"));
    QCOMPARE(calls[0].contract, contract);
    QCOMPARE(calls[0].buySell, buySell);
    QCOMPARE(calls[0].openClose, openClose);
    QCOMPARE(calls[0].volume, volume);
    // A buy takes the ask of 3100 and a sell the bid of 3000, as set in quoteFor().
    QCOMPARE(calls[0].price, buySell == '0' ? 3100.0 : 3000.0);
}

void PlaceOrderCloseTest::contractChangeReturnsToPlainState_data()
{
    QTest::addColumn<int>("priceType"); // the price-type radio the trader clicked first
    QTest::addColumn<QString>("first"); // a long position clicked then
    QTest::addColumn<int>("firstToday");
    QTest::addColumn<int>("firstOld");
    QTest::addColumn<QString>("source"); // how the second contract reaches the ticket
    QTest::addColumn<QString>("second");
    // The value 2 gives both sides the full lots of the next two columns. With 1 and 1, the
    // contract is held with 2 lots long and 2 lots short.
    QTest::addColumn<int>("secondSide"); // its position: 1 long, -1 short, 2 both, 0 none
    QTest::addColumn<int>("secondToday");
    QTest::addColumn<int>("secondOld");
    QTest::addColumn<bool>("closeTodayEnabled");
    QTest::addColumn<bool>("closeEnabled");
    QTest::addColumn<char>("buySell");
    QTest::addColumn<char>("openClose");
    QTest::addColumn<int>("volume");
    QTest::addColumn<double>("price");

    // Quotes: bid 3000, ask 3100, last 3050. A buy closes short lots only.
    QTest::newRow("board: SHFE 平今 to SHFE with today's long lots")
        << 3 << "rb2510" << 2 << 0 << "board"
        << "rb2601" << 1 << 2 << 0 << false << false << '0' << '0' << 1 << 3100.0;
    // The ticket is back to buying and the new position is long, so there is nothing for a buy to
    // close and both close radios are disabled. The price type survives the change: the order goes
    // out at the last price, 3050.
    QTest::newRow("typed: SHFE 平今 to DCE with older long lots, 最新价 kept")
        << 2 << "rb2510" << 2 << 0 << "typed"
        << "m2509" << 1 << 0 << 3 << false << false << '0' << '0' << 1 << 3050.0;
    // The 2 short lots are from today, so on SHFE a buy may use 平今 but not 平仓. The offset still
    // returns to 开仓. Queueing on the buy side means the bid, 3000.
    QTest::newRow("picker: SHFE 平仓 to SHFE with today's short lots, 排队价 kept")
        << 1 << "rb2510" << 2 << 3 << "picker"
        << "rb2601" << -1 << 2 << 0 << true << false << '0' << '0' << 1 << 3000.0;
    // The limit price expected is 3050, the last price of the quote for the new contract.
    QTest::newRow("program: DCE 平仓 to CFFEX with long lots, 限价 kept")
        << 0 << "m2509" << 1 << 4 << "program"
        << "IF2509" << 1 << 0 << 2 << false << false << '0' << '0' << 1 << 3050.0;
    // A short with older lots enables 平仓, yet it is not chosen: the order is still an opening buy
    // of 1 lot.
    QTest::newRow("board: DCE 平仓 to CZCE with a short")
        << 3 << "m2509" << 1 << 4 << "board"
        << "SR601" << -1 << 0 << 2 << false << true << '0' << '0' << 1 << 3100.0;
    QTest::newRow("typed: SHFE 平仓 to a contract without position")
        << 3 << "rb2510" << 0 << 3 << "typed"
        << "au2512" << 0 << 0 << 0 << false << false << '0' << '0' << 1 << 3100.0;
    // The short side has 1 lot of today and 1 older, and SHFE closes them separately, so both
    // radios are enabled.
    QTest::newRow("picker: INE 平今 to SHFE held on both sides")
        << 3 << "sc2510" << 2 << 0 << "picker"
        << "rb2601" << 2 << 1 << 1 << true << true << '0' << '0' << 1 << 3100.0;
    // The same lots as in the row before, but CFFEX has no separate close of today's lots, so just
    // 平仓 is enabled.
    QTest::newRow("board: DCE 平仓 to CFFEX held on both sides")
        << 3 << "m2509" << 0 << 2 << "board"
        << "IF2509" << 2 << 1 << 1 << false << true << '0' << '0' << 1 << 3100.0;
    // The column values of 0 add no second position. The 2 long lots of the first are still held,
    // but the ticket buys again and a buy cannot close them, so both radios are disabled.
    QTest::newRow("typed: SHFE 平今, its own code typed over: an entry like any other")
        << 3 << "rb2510" << 2 << 0 << "typed"
        << "rb2510" << 0 << 0 << 0 << false << false << '0' << '0' << 1 << 3100.0;
    // Here the state must survive: selling with 平今, 2 lots, at the bid of 3000.
    QTest::newRow("board: a click on the preset's own contract: the preset stays")
        << 3 << "rb2510" << 2 << 0 << "board"
        << "rb2510" << 0 << 0 << 0 << true << false << '1' << '3' << 2 << 3000.0;
    // The counterpart of the other rows: a click on the second position replaces the first preset
    // with one of its own, a sell of the 3 older lots.
    QTest::newRow("position: only a position click presets a close")
        << 3 << "rb2510" << 2 << 0 << "position"
        << "m2509" << 1 << 0 << 3 << false << true << '1' << '1' << 3 << 3000.0;
}

void PlaceOrderCloseTest::contractChangeReturnsToPlainState()
{
    QFETCH(int, priceType);
    QFETCH(QString, first);
    QFETCH(int, firstToday);
    QFETCH(int, firstOld);
    QFETCH(QString, source);
    QFETCH(QString, second);
    QFETCH(int, secondSide);
    QFETCH(int, secondToday);
    QFETCH(int, secondOld);
    QFETCH(bool, closeTodayEnabled);
    QFETCH(bool, closeEnabled);
    QFETCH(char, buySell);
    QFETCH(char, openClose);
    QFETCH(int, volume);
    QFETCH(double, price);

    // The priceType column is an index into this array, so its order is part of the test data: 0
    // limit, 1 queue, 2 last, 3 opponent.
    QRadioButton* priceTypes[] = {child<QRadioButton>("m_limitRadio"), child<QRadioButton>("m_queueRadio"),
                                  child<QRadioButton>("m_lastRadio"), child<QRadioButton>("m_opponentRadio")};
    priceTypes[priceType]->click();
    const QString priceWord = priceTypes[priceType]->text();

    quoteFor(first);
    hold(first, true, firstToday, firstOld);
    if (secondSide == 1 || secondSide == 2)
        hold(second, true, secondToday, secondOld);
    if (secondSide == -1 || secondSide == 2)
        hold(second, false, secondToday, secondOld);
    emit m_summary->table()->cellClicked(summaryRow(first, true), positionGrid::ContractColumn);
    // These three checks make sure that there is a state to lose. On a ticket that was already
    // plain, the checks after the change would prove nothing.
    QVERIFY(child<QRadioButton>("m_sellRadio")->isChecked());
    QVERIFY(checkedOffset() != QLatin1String("m_openRadio"));
    QVERIFY(child<QSpinBox>("m_volumeSpin")->value() > 1);

    // The quote is stored before the contract reaches the ticket. It has the same prices as the
    // first one, so the price check is about the price type and not about which contract's quote
    // was used.
    quoteFor(second);
    QLineEdit* edit = child<QLineEdit>("m_symbolEdit");
    if (source == QLatin1String("board")) {
        // The board hands over its prices as text. They equal those of quoteFor(), so the expected
        // price does not depend on the way of entry.
        m_fx.ticket->onContractSelected(second, QStringLiteral("3300"), QStringLiteral("2700"), QStringLiteral("3050"),
                                        QStringLiteral("3000"), QStringLiteral("11"), QStringLiteral("3100"),
                                        QStringLiteral("12"));
    } else if (source == QLatin1String("typed")) {
        // Selecting everything lets the first key replace the old code, so the ticket sees each
        // partial code on the way. Return then submits, which matters when the code typed is the
        // one that was there before.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, second);
        QTest::keyClick(edit, Qt::Key_Return);
    } else if (source == QLatin1String("picker")) {
        emit m_fx.ticket->symbolSelector()->symbolSelected(second, InstrumentConfig::instance()->displayName(second));
    } else if (source == QLatin1String("program")) {
        // Sets the text in one step, with no key events, no partial codes and no Return.
        edit->setText(second);
    } else {
        // Looks for a long row, so a data row with this source needs a long second position.
        emit m_summary->table()->cellClicked(summaryRow(second, true), positionGrid::ContractColumn);
    }

    // What the ticket shows...
    QCOMPARE(edit->text(), second);
    QCOMPARE(child<QRadioButton>("m_buyRadio")->isChecked(), buySell == '0');
    QCOMPARE(child<QRadioButton>("m_sellRadio")->isChecked(), buySell == '1');
    const QString offset = openClose == '3'
                               ? QStringLiteral("m_closeTodayRadio")
                               : (openClose == '1' ? QStringLiteral("m_closeRadio") : QStringLiteral("m_openRadio"));
    QCOMPARE(checkedOffset(), offset);
    QCOMPARE(child<QRadioButton>("m_closeTodayRadio")->isEnabled(), closeTodayEnabled);
    QCOMPARE(child<QRadioButton>("m_closeRadio")->isEnabled(), closeEnabled);
    QVERIFY(child<QRadioButton>("m_openRadio")->isEnabled());
    QCOMPARE(child<QSpinBox>("m_volumeSpin")->value(), volume);
    // The button must still show the word read from the radio before the change.
    QCOMPARE(child<QPushButton>("m_priceTypeButton")->text(), priceWord);
    QVERIFY(priceTypes[priceType]->isChecked());

    // ...is what 下单 sends.
    submit();
    const auto calls = m_fx.worker->calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].function, QStringLiteral("sendOrderLimit"));
    QCOMPARE(calls[0].contract, second);
    QCOMPARE(calls[0].buySell, buySell);
    QCOMPARE(calls[0].openClose, openClose);
    QCOMPARE(calls[0].volume, volume);
    QCOMPARE(calls[0].price, price);
}

// Functions and shown hold five values each, one per contract in the order of the contracts list
// in the test. The entries are chosen just once, on the first contract.
void PlaceOrderCloseTest::orderTypeNeverSticks_data()
{
    QTest::addColumn<QStringList>("entries");   // menu entries chosen on rb2510
    QTest::addColumn<QStringList>("functions"); // rb2510, then SR601, IF2509, m2509, sc2510
    QTest::addColumn<QStringList>("shown");     // beside the price, at each order

    QTest::newRow("FAK, then 普通: every order plain")
        << QStringList{"FAK", "普通"}
        << QStringList{"sendOrderLimit", "sendOrderLimit", "sendOrderLimit", "sendOrderLimit", "sendOrderLimit"}
        << QStringList{"普通", "普通", "普通", "普通", "普通"};
    QTest::newRow("FAK alone holds on every exchange")
        << QStringList{"FAK"}
        << QStringList{"sendOrderLimitFAK", "sendOrderLimitFAK", "sendOrderLimitFAK", "sendOrderLimitFAK",
                       "sendOrderLimitFAK"}
        << QStringList{"FAK", "FAK", "FAK", "FAK", "FAK"};
    // The type is dropped on SR601 and the contracts after it stay plain, so the earlier choice
    // must not be kept somewhere and restored.
    QTest::newRow("FOK ends on CZCE and does not come back")
        << QStringList{"FOK"}
        << QStringList{"sendOrderLimitFOK", "sendOrderLimit", "sendOrderLimit", "sendOrderLimit", "sendOrderLimit"}
        << QStringList{"FOK", "普通", "普通", "普通", "普通"};
    // The last choice counts. FAK carries on through SR601, where a leftover FOK would have turned
    // the order plain.
    QTest::newRow("FOK, then 普通, then FAK")
        << QStringList{"FOK", "普通", "FAK"}
        << QStringList{"sendOrderLimitFAK", "sendOrderLimitFAK", "sendOrderLimitFAK", "sendOrderLimitFAK",
                       "sendOrderLimitFAK"}
        << QStringList{"FAK", "FAK", "FAK", "FAK", "FAK"};
}

void PlaceOrderCloseTest::orderTypeNeverSticks()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, functions);
    QFETCH(QStringList, shown);
    const QStringList contracts = {QStringLiteral("rb2510"), QStringLiteral("SR601"), QStringLiteral("IF2509"),
                                   QStringLiteral("m2509"), QStringLiteral("sc2510")};
    QLineEdit* edit = child<QLineEdit>("m_symbolEdit");
    // The order of the contracts matters, because the ticket is never reset between them and what
    // one leaves behind is what the next is tested for.
    for (int i = 0; i < contracts.size(); ++i) {
        quoteFor(contracts[i]);
        edit->setText(contracts[i]);
        if (i == 0) {
            for (const QString& entry : entries)
                chooseOrderType(entry);
        }
        QCOMPARE(child<QLabel>("m_orderTypeLabel")->text(), shown[i]);
        submit();
    }
    const auto calls = m_fx.worker->calls();
    QCOMPARE(calls.size(), contracts.size());
    // The worker records calls in the order they were sent, so index i is the order for contract
    // i.
    for (int i = 0; i < calls.size(); ++i) {
        QCOMPARE(calls[i].contract, contracts[i]);
        QCOMPARE(calls[i].function, functions[i]);
    }
}

void PlaceOrderCloseTest::offsetsFollowFillsOfTheContractInTheBox()
{
    // rb2510 in the box, selling, nothing held yet: only 开仓.
    quoteFor(QStringLiteral("rb2510"));
    child<QLineEdit>("m_symbolEdit")->setText(QStringLiteral("rb2510"));
    // The side decides which lots can be closed. With the buy checked, long lots would leave both
    // close radios disabled.
    child<QRadioButton>("m_sellRadio")->click();
    QVERIFY(!child<QRadioButton>("m_closeTodayRadio")->isEnabled());

    // A buy fills: today's long lots, which the sell can now close today.
    hold(QStringLiteral("rb2510"), true, 2, 0);
    // Checked straight after hold(), with no wait, so the path from the detail record to the
    // radios has to run synchronously.
    QVERIFY(child<QRadioButton>("m_closeTodayRadio")->isEnabled());
    QVERIFY(!child<QRadioButton>("m_closeRadio")->isEnabled());
    child<QRadioButton>("m_closeTodayRadio")->click();

    // The lots are closed elsewhere: the check goes back to 开仓, and so does the order.
    PositionTestSupport::Detail closed;
    // T1 is the trade from the hold() above. The update must carry the same number to reach that
    // record and not add another.
    closed.tradeId = QStringLiteral("T1");
    closed.contract = QStringLiteral("rb2510");
    // Zero lots take the trade away, and with it the summary row, which is checked next.
    closed.volume = 0;
    m_detail->updatePositionDetail(PositionTestSupport::detailRecord(closed));
    QCOMPARE(summaryRow(QStringLiteral("rb2510"), true), -1);
    QVERIFY(!child<QRadioButton>("m_closeTodayRadio")->isEnabled());
    QCOMPARE(checkedOffset(), QStringLiteral("m_openRadio"));
    submit();
    QCOMPARE(m_fx.worker->calls().size(), 1);
    // The side stays on sell, so what goes out is an opening sell and not a close of lots that are
    // gone.
    QCOMPARE(m_fx.worker->calls()[0].openClose, '0');
}

void PlaceOrderCloseTest::positionOfAnUnknownContractClosesNeverOpens()
{
    // A position whose contract the catalogue does not know (yet): no exchange, so the grid suggests 开仓.
    hold(QStringLiteral("zz2601"), true, 1, 3);
    emit m_summary->table()->cellClicked(summaryRow(QStringLiteral("zz2601"), true), positionGrid::ContractColumn);
    // The side and the lots come from the position itself and need no catalogue. The volume is 1 +
    // 3 = 4, since without an exchange no split between today's and older lots is made.
    QVERIFY(child<QRadioButton>("m_sellRadio")->isChecked());
    QCOMPARE(checkedOffset(), QStringLiteral("m_closeRadio"));
    QCOMPARE(child<QSpinBox>("m_volumeSpin")->value(), 4);

    // No quote was stored for this contract, so the price is entered by hand as a limit.
    child<QRadioButton>("m_limitRadio")->click();
    child<QDoubleSpinBox>("m_priceSpin")->setValue(3000);
    submit();
    const auto calls = m_fx.worker->calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].contract, QStringLiteral("zz2601"));
    QCOMPARE(calls[0].buySell, '1');
    QCOMPARE(calls[0].openClose, '1');
    QCOMPARE(calls[0].volume, 4);
}

// The class has Q_OBJECT and is defined in a .cpp file, so the .moc file has to be included after
// it for the test to link.
QTEST_MAIN(PlaceOrderCloseTest)
#include "tst_placeOrderClose.moc"
