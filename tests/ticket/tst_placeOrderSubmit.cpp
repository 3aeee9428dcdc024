// Submission: the checks, the threshold warning, the choice among the six
// order functions, the codes, result handling, the order-type menu and the
// exchange rules.
#include "TicketFixture.h"

#include "ticket/OrderCallTable.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>

#include <memory>

using namespace TicketTest;
using namespace TicketRules;

// Works a placeOrder ticket through its own controls and compares the calls that reach a fake
// order entry, and the sounds, boxes and refusal lines that come out, with exact expected values.
// The fixture holds the ticket, the worker and the seams, and is started before each test and
// stopped after it. Sounds, boxes and lines go into one list, seams->events, so comparing it
// checks their order as well as their text. A few tests step around this path: one uses a ticket
// without a worker, one sends straight through the call table, and one hands result codes directly
// to the ticket.
class PlaceOrderSubmitTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void withoutWorkerNothingIsSent();
    void emptyContractIsRefused();
    void thresholdWarnsThenGoesOn();
    void belowThresholdNoWarning();
    void everyTableRowReachesItsFunction();
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once for each row,
    // with init and cleanup around each run. Rows therefore do not share a ticket.
    void routing_data();
    void routing();
    void codes_data();
    void codes();
    void zeroLimitPriceIsRefused();
    void results_data();
    void results();
    void refusalsThroughTheButton_data();
    void refusalsThroughTheButton();
    void orderTypeMenuPopsUpWithoutBlocking();
    void fokClearedOnCzceAndNotRestored();
    void closeOffsetsFollowExchangeAndPosition_data();
    void closeOffsetsFollowExchangeAndPosition();
    void disabledCheckedCloseTodayHandsItsCheckToOpen();

private:
    // Finds a control by its object name under the fixture's ticket, so it can be used only after
    // init has started the fixture.
    template <typename T> T* child(const char* name) const
    {
        return TicketTest::namedChild<T>(m_fx.ticket.get(), name);
    }
    void enter(const QString& code) { child<QLineEdit>("m_symbolEdit")->setText(code); }
    void submit() { child<QPushButton>("m_submitButton")->click(); }
    QMenu* openOrderTypeMenu();

    TicketFixture m_fx;
};

void PlaceOrderSubmitTest::init()
{
    // If the start fails, QVERIFY leaves init here and Qt Test skips the test function, so no test
    // runs on a half-built fixture.
    QVERIFY(m_fx.start());
    // Above the count, so that only the threshold tests see the warning.
    InstrumentConfig::instance()->setOrderCountLimit(100);
    // The refusal lines in the same ordered list as the boxes and sounds.
    connect(m_fx.ticket.get(), &placeOrder::orderRefused, m_fx.ticket.get(),
            [this](const QString& text) { m_fx.seams->events.append(QStringLiteral("line:") + text); });
    m_fx.ticket->show();
}

void PlaceOrderSubmitTest::cleanup()
{
    m_fx.stop();
}

// Presses the left mouse button on the order-type box and returns the menu that is visible
// afterwards, or null if none is. Callers hide a menu before they press again; otherwise the old
// one could still be visible and be returned in place of the new one.
QMenu* PlaceOrderSubmitTest::openOrderTypeMenu()
{
    QTest::mousePress(child<QLineEdit>("m_orderTypeEdit"), Qt::LeftButton);
    // A replaced menu lingers until its deferred deletion; the open one is the answer.
    const auto menus = m_fx.ticket->findChildren<QMenu*>(QStringLiteral("m_orderTypeMenu"));
    for (QMenu* menu : menus) {
        if (menu->isVisible())
            return menu;
    }
    return nullptr;
}

// Uses a ticket of its own that is given no worker. The connection made in init belongs to the
// fixture's ticket, so the lines of this one do not enter seams->events, and a spy collects them
// instead.
void PlaceOrderSubmitTest::withoutWorkerNothingIsSent()
{
    placeOrder ticket;
    ticket.findChild<QLineEdit*>(QStringLiteral("m_symbolEdit"))->setText(QStringLiteral("rb2510"));
    ticket.findChild<QDoubleSpinBox*>(QStringLiteral("m_priceSpin"))->setValue(3500);
    QSignalSpy lines(&ticket, &placeOrder::orderRefused);
    ticket.onSubmitOrderClicked();
    QVERIFY(m_fx.seams->events.isEmpty());

    // A worker that has gone away counts as none.
    auto gone = std::make_unique<FakeOrderEntry>();
    ticket.setTradeWorker(gone.get());
    // The ticket got only the raw pointer, so ownership stays here and this destroys the worker
    // while the ticket still has it set. The next submit must notice that and refuse, not call
    // through the old pointer.
    gone.reset();
    ticket.onSubmitOrderClicked();
    QVERIFY(m_fx.seams->events.isEmpty());
    // No box, but each refusal leaves its line.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(1).at(0).toString(), QStringLiteral("下单失败（交易接口未就绪）"));
}

// Three spaces count as an empty contract. The line is emitted before the box is shown, and the
// worker is not called.
void PlaceOrderSubmitTest::emptyContractIsRefused()
{
    enter(QStringLiteral("   "));
    submit();
    QCOMPARE(m_fx.seams->events, QStringList({QStringLiteral("line:下单失败（合约不能为空）"),
                                              QStringLiteral("box:报单失败|合约不能为空")}));
    QVERIFY(m_fx.worker->calls().isEmpty());
}

// A limit of 0 brings the warning at the very first submit. It does not stop the order: two
// submits give two boxes and also two calls and two accepted sounds, so the warning is repeated
// each time and not shown just once.
void PlaceOrderSubmitTest::thresholdWarnsThenGoesOn()
{
    InstrumentConfig::instance()->setOrderCountLimit(0);
    enter(QStringLiteral("rb2510"));
    child<QDoubleSpinBox>("m_priceSpin")->setValue(3500);
    submit();
    submit();
    QCOMPARE(m_fx.seams->boxes(), QStringList({QStringLiteral("报单笔数超过阈值|报单笔数已超过阈值0"),
                                               QStringLiteral("报单笔数超过阈值|报单笔数已超过阈值0")}));
    QCOMPARE(m_fx.worker->calls().size(), 2);
    QCOMPARE(m_fx.seams->sounds(),
             QStringList({QStringLiteral(":/korvelApp/ok.wav"), QStringLiteral(":/korvelApp/ok.wav")}));

    // The warning comes before the order goes out.
    QCOMPARE(m_fx.seams->events.first(), QStringLiteral("box:报单笔数超过阈值|报单笔数已超过阈值0"));
}

// Shows where the warning starts. With a limit of 2 and one callback counted, the first submit
// brings no box; after a second callback the next submit does, so the count need not go beyond the
// limit first. Both orders go out either way.
void PlaceOrderSubmitTest::belowThresholdNoWarning()
{
    InstrumentConfig::instance()->setOrderCountLimit(2);
    InstrumentConfig::instance()->countOrderCallback(QStringLiteral("1001"), QStringLiteral("3"));
    enter(QStringLiteral("rb2510"));
    child<QDoubleSpinBox>("m_priceSpin")->setValue(3500);
    submit();
    QVERIFY(m_fx.seams->boxes().isEmpty());
    InstrumentConfig::instance()->countOrderCallback(QStringLiteral("1002"), QStringLiteral("3"));
    submit();
    QCOMPARE(m_fx.seams->boxes(), QStringList{QStringLiteral("报单笔数超过阈值|报单笔数已超过阈值2")});
    QCOMPARE(m_fx.worker->calls().size(), 2);
}

void PlaceOrderSubmitTest::everyTableRowReachesItsFunction()
{
    // The table the ticket sends through: each row's name is the function it calls.
    FakeOrderEntry worker;
    // A value other than 0, so that getting it back shows that sendOrderCall hands on the worker's
    // own result unchanged.
    worker.result = -7;
    QSet<QString> names;
    for (const OrderCallRow& row : orderCallTable()) {
        // Exactly one of limit and market must be set in a row. If both were null or both set, the
        // two sides would be equal and the check would fail with the row's name as its message.
        QVERIFY2((row.limit == nullptr) != (row.market == nullptr), row.name);
        OrderRequest request;
        request.contract = QStringLiteral("rb2510");
        request.buySell = '1';
        request.openClose = '3';
        request.price = 3512.0;
        request.volume = 4;
        request.hedge = '0';
        QCOMPARE(sendOrderCall(worker, row.call, request), -7);
        const FakeOrderEntry::Call sent = worker.calls().last();
        QCOMPARE(sent.function, QString::fromLatin1(row.name));
        QCOMPARE(orderCallName(row.call), sent.function);
        QCOMPARE(isLimitCall(row.call), row.limit != nullptr);
        // The request carries 3512.0 for market rows too, so this also checks that a market call
        // drops the price and does not pass it along.
        QCOMPARE(sent.hasPrice, row.limit != nullptr);
        if (sent.hasPrice)
            QCOMPARE(sent.price, 3512.0);
        QCOMPARE(sent.contract, QStringLiteral("rb2510"));
        QCOMPARE(sent.buySell, '1');
        QCOMPARE(sent.openClose, '3');
        QCOMPARE(sent.volume, 4);
        QCOMPARE(sent.hedge, '0');
        QCOMPARE(sent.orderRef, QString());
        names.insert(sent.function);
    }
    // The set folds equal names together. Two rows that led to the same function would leave fewer
    // than six names, even though six calls were made.
    QCOMPARE(names.size(), 6);
    QCOMPARE(worker.calls().size(), 6);
}

// Each row gives a contract, a price type and an order type, and names the worker function the
// order must end in. An empty order type is a plain day order. CFFEX is the special case: its
// market orders go to a limit function and carry the limit-up price, 4202.4. The price column is
// compared only where hasPrice is true, so the 0.0 in the other rows is just a filler.
void PlaceOrderSubmitTest::routing_data()
{
    QTest::addColumn<QString>("contract");
    QTest::addColumn<bool>("market");
    QTest::addColumn<QString>("orderType");
    QTest::addColumn<QString>("function");
    QTest::addColumn<bool>("hasPrice");
    QTest::addColumn<double>("price");
    QTest::newRow("CFFEX market FAK goes as limit FAK at limit up") << "IF2509" << true << "FAK"
                                                                    << "sendOrderLimitFAK" << true << 4202.4;
    QTest::newRow("SHFE market FAK passes no price") << "rb2510" << true << "FAK"
                                                     << "sendOrderMarketFAK" << false << 0.0;
    QTest::newRow("SHFE market FOK") << "rb2510" << true << "FOK"
                                     << "sendOrderMarketFOK" << false << 0.0;
    QTest::newRow("SHFE market day order") << "rb2510" << true << ""
                                           << "sendOrderMarket" << false << 0.0;
    QTest::newRow("SHFE limit day order") << "rb2510" << false << ""
                                          << "sendOrderLimit" << true << 3500.0;
    QTest::newRow("SHFE limit FAK") << "rb2510" << false << "FAK"
                                    << "sendOrderLimitFAK" << true << 3500.0;
    QTest::newRow("DCE limit FOK") << "m2509" << false << "FOK"
                                   << "sendOrderLimitFOK" << true << 3500.0;
    QTest::newRow("CFFEX market day order goes as limit") << "IF2509" << true << ""
                                                          << "sendOrderLimit" << true << 4202.4;
}

void PlaceOrderSubmitTest::routing()
{
    QFETCH(QString, contract);
    QFETCH(bool, market);
    QFETCH(QString, orderType);
    QFETCH(QString, function);
    QFETCH(bool, hasPrice);
    QFETCH(double, price);

    enter(contract);
    // The quote must be there before the market type is chosen and the order submitted. It
    // supplies the 4202.4 that the CFFEX rows expect; without a limit-up price such an order would
    // be a limit order at 0 and be refused, as zeroLimitPriceIsRefused shows.
    m_fx.ticket->showMarketRecords(
        {quote(contract, QStringLiteral("3820.4"), QStringLiteral("3820.2"), QStringLiteral("3820.6"),
               QStringLiteral("4202.4"), QStringLiteral("3438.4"))});
    if (market) {
        child<QRadioButton>("m_marketRadio")->click();
    } else {
        child<QRadioButton>("m_limitRadio")->click();
        child<QDoubleSpinBox>("m_priceSpin")->setValue(3500);
    }
    // Filled in after the contract, because entering a contract can itself clear the order type,
    // as happens to FOK on CZCE.
    child<QLineEdit>("m_orderTypeEdit")->setText(orderType);
    child<QSpinBox>("m_volumeSpin")->setValue(3);
    submit();

    const auto calls = m_fx.worker->calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].function, function);
    QCOMPARE(calls[0].contract, contract);
    QCOMPARE(calls[0].hasPrice, hasPrice);
    if (hasPrice)
        QCOMPARE(calls[0].price, price);
    QCOMPARE(calls[0].volume, 3);
    QCOMPARE(calls[0].orderRef, QString());
    QCOMPARE(m_fx.seams->events, QStringList{QStringLiteral("sound::/korvelApp/ok.wav")});
}

// The first two columns hold the object names of the radios to click. Buy is '0' and sell '1';
// open is '0', close '1' and close today '3'. The hedge code runs against the check box: ticked
// gives '0' and unticked gives '1'.
void PlaceOrderSubmitTest::codes_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<bool>("hedge");
    QTest::addColumn<char>("buySell");
    QTest::addColumn<char>("openClose");
    QTest::addColumn<char>("hedgeCode");
    QTest::newRow("buy open speculation") << "m_buyRadio"
                                          << "m_openRadio" << false << '0' << '0' << '1';
    QTest::newRow("sell close hedge") << "m_sellRadio"
                                      << "m_closeRadio" << true << '1' << '1' << '0';
    QTest::newRow("sell close today") << "m_sellRadio"
                                      << "m_closeTodayRadio" << false << '1' << '3' << '1';
}

void PlaceOrderSubmitTest::codes()
{
    QFETCH(QString, direction);
    QFETCH(QString, offset);
    QFETCH(bool, hedge);
    QFETCH(char, buySell);
    QFETCH(char, openClose);
    QFETCH(char, hedgeCode);
    // Long lots of both kinds, so that a sell can close them.
    holdPositions({{QStringLiteral("rb2510_买"), 2, 3}});
    enter(QStringLiteral("rb2510"));
    // The direction has to be clicked before the offset: while buy is checked, long lots enable
    // neither of the close radios.
    m_fx.ticket->findChild<QRadioButton*>(direction)->click();
    m_fx.ticket->findChild<QRadioButton*>(offset)->click();
    child<QCheckBox>("m_hedgeCheck")->setChecked(hedge);
    child<QDoubleSpinBox>("m_priceSpin")->setValue(3500);
    submit();
    const auto calls = m_fx.worker->calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].buySell, buySell);
    QCOMPARE(calls[0].openClose, openClose);
    QCOMPARE(calls[0].hedge, hedgeCode);
}

// The ticket itself refuses a limit price of 0, which is what the price box holds when only a
// contract has been entered. The line names the contract and the box does not. No stop sound is
// played, as no result came back from a worker.
void PlaceOrderSubmitTest::zeroLimitPriceIsRefused()
{
    enter(QStringLiteral("rb2510"));
    QCOMPARE(child<QDoubleSpinBox>("m_priceSpin")->value(), 0.0);
    submit();
    QCOMPARE(m_fx.seams->events, QStringList({QStringLiteral("line:下单失败（rb2510 价格无效：0）"),
                                              QStringLiteral("box:报单失败|价格无效：0")}));
    QVERIFY(m_fx.worker->calls().isEmpty());

    // A CFFEX market order without a limit-up price is a limit order at 0: refused too.
    enter(QStringLiteral("IF2509"));
    child<QRadioButton>("m_marketRadio")->click();
    submit();
    QCOMPARE(m_fx.seams->boxes().size(), 2);
    QVERIFY(m_fx.worker->calls().isEmpty());
}

// Each row pairs a result code with the full list of events it must cause. 0 gives the accepted
// sound alone, and the other codes start with the stop sound. After it, -100, -101 and -102 add a
// line and then a box, -107 adds a line but no box, and -3 and -106 add nothing.
void PlaceOrderSubmitTest::results_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("contract");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("volume");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("accepted") << 0 << "rb2510" << 3456.0 << 1 << QStringList{"sound::/korvelApp/ok.wav"};
    // The tick of rb2510 is 1, and 3456.5 lies half a tick off, between 3456 and 3457.
    QTest::newRow("price off the tick")
        << -100 << "rb2510" << 3456.5 << 1
        << QStringList{"sound::/korvelApp/stops.wav",
                       "line:下单失败，错误码: -100（rb2510 价格 3456.5 不是最小变动价位 1 的整数倍）",
                       "box:报单失败|rb2510报单价格精度3456.5 不符合最小变动价位1"};
    // With no tick known for xx9999, the texts fall back to 0.01. 12.345 lies between 12.34 and
    // 12.35, so it is off that tick as well.
    QTest::newRow("unknown contract tick is 0.01")
        << -100 << "xx9999" << 12.345 << 1
        << QStringList{"sound::/korvelApp/stops.wav",
                       "line:下单失败，错误码: -100（xx9999 价格 12.345 不是最小变动价位 0.01 的整数倍）",
                       "box:报单失败|xx9999报单价格精度12.345 不符合最小变动价位0.01"};
    // The catalogue names no limit for rb2510, so the texts can give only the 5000 lots asked for.
    // In the next row rb2705 does have one, and both texts then end with 500.
    QTest::newRow("too many lots, the list names no limit")
        << -101 << "rb2510" << 3456.0 << 5000
        << QStringList{"sound::/korvelApp/stops.wav", "line:下单失败，错误码: -101（rb2510 手数 5000 超过单笔上限）",
                       "box:报单失败|rb2510报单失败，委托手数5000 超过限制"};
    QTest::newRow("too many lots, with the list's limit")
        << -101 << "rb2705" << 3100.0 << 600
        << QStringList{"sound::/korvelApp/stops.wav", "line:下单失败，错误码: -101（rb2705 手数 600 超过单笔上限 500）",
                       "box:报单失败|rb2705报单失败，手数 600 超过单笔上限 500"};
    QTest::newRow("no such contract") << -102 << "rb2510" << 3456.0 << 1
                                      << QStringList{"sound::/korvelApp/stops.wav",
                                                     "line:下单失败，错误码: -102（没有该上市合约 rb2510）",
                                                     "box:报单失败|报单失败，没有该上市合约rb2510"};
    // The band from 2900 to 3300 comes from the tick that results() stores for rb2705. No tick is
    // stored for rb2510, so the line in the next row has to leave the band out.
    QTest::newRow("price outside the band of the latest quote")
        << -107 << "rb2705" << 5000.0 << 1
        << QStringList{"sound::/korvelApp/stops.wav",
                       "line:下单失败，错误码: -107（rb2705 价格 5000 超出涨跌停板 2900 - 3300）"};
    QTest::newRow("price outside the band, no quote yet")
        << -107 << "rb2510" << 5000.0 << 1
        << QStringList{"sound::/korvelApp/stops.wav", "line:下单失败，错误码: -107（rb2510 价格 5000 超出涨跌停板）"};
    // The window tells the library's other codes, from the worker's result.
    QTest::newRow("other error: sound only")
        << -3 << "rb2510" << 3456.0 << 1 << QStringList{"sound::/korvelApp/stops.wav"};
    QTest::newRow("money short: sound only")
        << -106 << "rb2510" << 3456.0 << 1 << QStringList{"sound::/korvelApp/stops.wav"};
}

void PlaceOrderSubmitTest::results()
{
    QFETCH(int, result);
    QFETCH(QString, contract);
    QFETCH(double, price);
    QFETCH(int, volume);
    QFETCH(QStringList, events);
    // Loads the catalogue again with rb2705 added, the contract whose entry carries the lot limit
    // of 500 that one of the rows expects.
    QVERIFY(loadCatalogue(*m_fx.dir, standardContracts() << QStringLiteral("rb2705")));
    InstrumentConfig::instance()->storeTick({{QStringLiteral("contract"), QStringLiteral("rb2705")},
                                             {QStringLiteral("lowerLimit"), QStringLiteral("2900")},
                                             {QStringLiteral("upperLimit"), QStringLiteral("3300")}});
    // Calls the result handler directly, with no order sent before it, so a row can pair any code
    // with any price and volume. For -101 on rb2705 the ticket then names the limit-order limit of
    // 500, not the market-order limit of 30.
    m_fx.ticket->onOrderResult(result, contract, price, volume);
    QCOMPARE(m_fx.seams->events, events);
}

// The lot limit that is named depends on the kind of function the order goes out through, not on
// the price type picked. For rb2705, 600 lots in a limit order name 500, and 31 lots in a market
// order name 30. A market order on IF2703 goes out as a limit order, so its 21 lots name the
// limit-order limit of 20.
void PlaceOrderSubmitTest::refusalsThroughTheButton_data()
{
    QTest::addColumn<QString>("contract");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("volume");
    QTest::addColumn<bool>("market");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("limit order over the limit-order limit")
        << "rb2705" << 3100.0 << 600 << false << -101
        << QStringList{"sound::/korvelApp/stops.wav", "line:下单失败，错误码: -101（rb2705 手数 600 超过单笔上限 500）",
                       "box:报单失败|rb2705报单失败，手数 600 超过单笔上限 500"};
    QTest::newRow("market order over the market-order limit")
        << "rb2705" << 0.0 << 31 << true << -101
        << QStringList{"sound::/korvelApp/stops.wav", "line:下单失败，错误码: -101（rb2705 手数 31 超过单笔上限 30）",
                       "box:报单失败|rb2705报单失败，手数 31 超过单笔上限 30"};
    QTest::newRow("CFFEX market order goes out as a limit order: the limit-order limit")
        << "IF2703" << 3900.0 << 21 << true << -101
        << QStringList{"sound::/korvelApp/stops.wav", "line:下单失败，错误码: -101（IF2703 手数 21 超过单笔上限 20）",
                       "box:报单失败|IF2703报单失败，手数 21 超过单笔上限 20"};
    // The worker is set to accept here, so the refusal can only come from the ticket's own price
    // check before sending.
    QTest::newRow("price zero: refused before sending")
        << "rb2705" << 0.0 << 1 << false << 0
        << QStringList{"line:下单失败（rb2705 价格无效：0）", "box:报单失败|价格无效：0"};
}

void PlaceOrderSubmitTest::refusalsThroughTheButton()
{
    QFETCH(QString, contract);
    QFETCH(double, price);
    QFETCH(int, volume);
    QFETCH(bool, market);
    QFETCH(int, result);
    QFETCH(QStringList, events);
    QVERIFY(loadCatalogue(*m_fx.dir, standardContracts() << QStringLiteral("rb2705") << QStringLiteral("IF2703")));
    enter(contract);
    if (market)
        child<QRadioButton>("m_marketRadio")->click();
    // Set after the price type: the market type fills the price box itself.
    child<QDoubleSpinBox>("m_priceSpin")->setValue(price);
    child<QSpinBox>("m_volumeSpin")->setValue(volume);
    // Must be set before the submit, because the fake returns this value from the order call
    // itself.
    m_fx.worker->result = result;
    submit();
    QCOMPARE(m_fx.seams->events, events);
}

// Opens the menu three times: to switch between FAK and the plain order, to pick FOK from a
// replacement menu, and to see FOK disabled on CZCE. The box and the label are checked separately
// because they differ for a plain order, where the box is empty and the label reads 普通.
void PlaceOrderSubmitTest::orderTypeMenuPopsUpWithoutBlocking()
{
    enter(QStringLiteral("rb2510"));
    QMenu* menu = openOrderTypeMenu();
    QVERIFY(menu);
    QVERIFY(menu->isVisible()); // popped up, and this test goes on
    const auto actions = menu->actions();
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions[0]->text(), QStringLiteral("FAK:不成即撤"));
    QCOMPARE(actions[1]->text(), QStringLiteral("FOK:全成或全撤"));
    QCOMPARE(actions[2]->text(), QStringLiteral("普通"));
    QVERIFY(actions[1]->isEnabled());
    QVERIFY(actions[2]->isEnabled());
    QCOMPARE(child<QLabel>("m_orderTypeLabel")->text(), QStringLiteral("普通"));
    actions[0]->trigger();
    QCOMPARE(child<QLineEdit>("m_orderTypeEdit")->text(), QStringLiteral("FAK"));
    QCOMPARE(child<QLabel>("m_orderTypeLabel")->text(), QStringLiteral("FAK"));
    // The way back to the plain order.
    actions[2]->trigger();
    QCOMPARE(child<QLineEdit>("m_orderTypeEdit")->text(), QString());
    QCOMPARE(child<QLabel>("m_orderTypeLabel")->text(), QStringLiteral("普通"));
    // Leaves FAK in the box, so that picking FOK from the second menu has to replace a value and
    // not just fill an empty box.
    actions[0]->trigger();

    // A second press replaces the menu.
    menu->hide();
    // A QPointer becomes null when its object is destroyed. The old menu goes by deferred
    // deletion, which needs the event loop, so the check below is a QTRY_VERIFY that keeps
    // processing events until the menu is gone.
    QPointer<QMenu> first = menu;
    QMenu* second = openOrderTypeMenu();
    QVERIFY(second);
    QVERIFY(second != first.data());
    QTRY_VERIFY(first.isNull());
    second->actions()[1]->trigger();
    QCOMPARE(child<QLineEdit>("m_orderTypeEdit")->text(), QStringLiteral("FOK"));
    second->hide();

    // On CZCE the menu offers no FOK.
    enter(QStringLiteral("SR601"));
    QCOMPARE(child<QLineEdit>("m_orderTypeEdit")->text(), QString());
    // The second menu was built for rb2510 and is hidden by now, yet its FOK entry must be
    // disabled too: a change of exchange also reaches a menu that already exists.
    QVERIFY(!second->actions()[1]->isEnabled());
    QMenu* third = openOrderTypeMenu();
    QVERIFY(!third->actions()[1]->isEnabled());
    QCOMPARE(third->actions()[1]->toolTip(), QStringLiteral("当前交易所不支持FOK指令"));
    third->hide();
}

// Goes from DCE to CZCE and back. The first switch empties the box, and coming back to m2509 must
// leave it empty: the ticket does not remember the FOK it dropped, so the trader has to pick it
// again.
void PlaceOrderSubmitTest::fokClearedOnCzceAndNotRestored()
{
    enter(QStringLiteral("m2509"));
    QMenu* menu = openOrderTypeMenu();
    menu->actions()[1]->trigger();
    menu->hide();
    QCOMPARE(child<QLineEdit>("m_orderTypeEdit")->text(), QStringLiteral("FOK"));

    enter(QStringLiteral("SR601"));
    QCOMPARE(m_fx.ticket->currentExchange(), QStringLiteral("CZCE"));
    QCOMPARE(child<QLineEdit>("m_orderTypeEdit")->text(), QString());
    enter(QStringLiteral("m2509"));
    QCOMPARE(m_fx.ticket->currentExchange(), QStringLiteral("DCE"));
    QCOMPARE(child<QLineEdit>("m_orderTypeEdit")->text(), QString());

    // FAK is left alone by CZCE.
    menu = openOrderTypeMenu();
    menu->actions()[0]->trigger();
    menu->hide();
    enter(QStringLiteral("SR601"));
    QCOMPARE(child<QLineEdit>("m_orderTypeEdit")->text(), QStringLiteral("FAK"));
}

// The last two columns say which close radios must be enabled once sell is checked. On SHFE and
// INE each radio needs its own kind of lots: today's for close today, older ones for close. On DCE
// and CFFEX close serves for both kinds and close today stays disabled, so one of today's lots on
// m2509 gives false and true.
void PlaceOrderSubmitTest::closeOffsetsFollowExchangeAndPosition_data()
{
    QTest::addColumn<QString>("contract");
    QTest::addColumn<int>("today"); // long lots, closed by the sell checked
    QTest::addColumn<int>("old");
    QTest::addColumn<bool>("closeToday");
    QTest::addColumn<bool>("close");
    QTest::newRow("SHFE with today's lots") << "rb2510" << 1 << 0 << true << false;
    QTest::newRow("SHFE with older lots") << "rb2510" << 0 << 1 << false << true;
    QTest::newRow("INE with both") << "sc2510" << 1 << 1 << true << true;
    QTest::newRow("SHFE without position") << "rb2510" << 0 << 0 << false << false;
    QTest::newRow("DCE with today's lots") << "m2509" << 1 << 0 << false << true;
    QTest::newRow("CFFEX with both") << "IF2509" << 1 << 1 << false << true;
}

void PlaceOrderSubmitTest::closeOffsetsFollowExchangeAndPosition()
{
    QFETCH(QString, contract);
    QFETCH(int, today);
    QFETCH(int, old);
    QFETCH(bool, closeToday);
    QFETCH(bool, close);
    // The row with 0 and 0 gets no position record at all, not a record with zero lots.
    if (today + old > 0)
        holdPositions({{contract + QStringLiteral("_买"), today, old}});
    // A contract entered comes with 买入; the sell is the trader's own click after it.
    enter(contract);
    child<QRadioButton>("m_sellRadio")->click();
    QCOMPARE(child<QRadioButton>("m_closeTodayRadio")->isEnabled(), closeToday);
    QCOMPARE(child<QRadioButton>("m_closeRadio")->isEnabled(), close);
    QVERIFY(child<QRadioButton>("m_openRadio")->isEnabled());

    // A disabled radio cannot be clicked; the buy side closes nothing here.
    QTest::mouseClick(child<QRadioButton>("m_closeTodayRadio"), Qt::LeftButton);
    // The expected enabled state is also the expected check: an enabled radio takes the click,
    // while a disabled one ignores it and stays unchecked.
    QCOMPARE(child<QRadioButton>("m_closeTodayRadio")->isChecked(), closeToday);
    // Long lots are closed by a sell, so checking buy must disable both close radios. In the rows
    // where close today was checked, its check has to move to open; in the others open was checked
    // all along.
    child<QRadioButton>("m_buyRadio")->click();
    QVERIFY(!child<QRadioButton>("m_closeTodayRadio")->isEnabled());
    QVERIFY(!child<QRadioButton>("m_closeRadio")->isEnabled());
    QVERIFY(child<QRadioButton>("m_openRadio")->isChecked());
}

// A radio that becomes disabled must not keep its check, or the order would still carry its
// offset. Close today can be checked for the two lots of today on rb2510, but on DCE it is
// disabled. The order for m2509 must therefore go out with '0' for open, not with the '3' picked
// earlier.
void PlaceOrderSubmitTest::disabledCheckedCloseTodayHandsItsCheckToOpen()
{
    // Positions on both: today's on rb2510, older on m2509.
    holdPositions({{QStringLiteral("rb2510_买"), 2, 0}, {QStringLiteral("m2509_买"), 0, 3}});

    enter(QStringLiteral("rb2510"));
    child<QRadioButton>("m_sellRadio")->click();
    child<QRadioButton>("m_closeTodayRadio")->click();
    QVERIFY(child<QRadioButton>("m_closeTodayRadio")->isChecked());
    // Entering the contract also puts the direction back to buy, so the three older lots of m2509
    // do not enable close either, and open is the one offset left.
    enter(QStringLiteral("m2509"));
    auto* closeToday = child<QRadioButton>("m_closeTodayRadio");
    QVERIFY(!closeToday->isEnabled());
    QVERIFY(!closeToday->isChecked());
    QVERIFY(child<QRadioButton>("m_openRadio")->isChecked());
    child<QDoubleSpinBox>("m_priceSpin")->setValue(3000);
    submit();
    const auto calls = m_fx.worker->calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].contract, QStringLiteral("m2509"));
    QCOMPARE(calls[0].openClose, '0');
}

// Supplies main with a QApplication and runs the private slots as tests. The moc output is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(PlaceOrderSubmitTest)
#include "tst_placeOrderSubmit.moc"
