// The ticket's fast paths on a shown ticket: 自动's offsets on the radios and
// in what is sent, every key and none while a box or menu is open, ladder
// double-clicks, the own-order marks, the position line, and 平仓 / 反手 / 清仓.
#include "TicketFixture.h"

#include "catalogue/SymbolSelectorPanel.h"

#include <QApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>

#include <memory>

using namespace TicketTest;

namespace {

// The calls the worker saw, "sendOrderLimit S3 2@3500" each.
QStringList callTexts(const QVector<FakeOrderEntry::Call>& calls)
{
    // Builds one text per call in send order, so a test compares count, order and content at once.
    // Side '0' prints as B and any other as S, and the offset code stays raw: "sendOrderLimit
    // rb2510 S3 2@3499" is a close-today of 2 lots.
    QStringList texts;
    for (const FakeOrderEntry::Call& call : calls) {
        // The four texts go in with one arg call, then volume takes %5 and price %6. A double
        // prints here with six significant digits at most, so 3500 - 0.2 reads 3499.8 with no
        // rounding noise.
        texts.append(QStringLiteral("%1 %2 %3%4 %5@%6")
                         .arg(call.function, call.contract, QString(QLatin1Char(call.buySell == '0' ? 'B' : 'S')),
                              QString(QLatin1Char(call.openClose)))
                         .arg(call.volume)
                         .arg(call.price));
    }
    return texts;
}

// Builds a five-level ladder outward from the best bid and ask. The expected prices in the tests
// are worked out from it, so a change here shifts them.
MarketQuotePtr quoteOf(const QString& contract, double last, double bid, double ask, double tick)
{
    auto quote = std::make_shared<MarketQuote>();
    quote->contract = contract;
    // A tick under 1 gets two decimals, which the 0.02 tick needs to show 3499.98.
    quote->decimals = tick < 1 ? 2 : 0;
    quote->lastPrice = last;
    // Ten percent each way puts the limits of a 3500 quote at 3850 and 3150, far outside the five
    // levels, so a limit row can't be mistaken for a level.
    quote->upperLimit = last * 1.1;
    quote->lowerLimit = last * 0.9;
    for (int level = 0; level < 5; ++level) {
        // Bids step down and asks step up by one tick a level: from 3499 and 3501 with tick 1,
        // index 2 bids 3497 and index 4 asks 3505.
        quote->levels[level].bidPrice = bid - level * tick;
        quote->levels[level].askPrice = ask + level * tick;
        quote->levels[level].bidVolume = 10;
        quote->levels[level].askVolume = 20;
    }
    return quote;
}

// The codes are those the sent orders carry: side '0' buys and '1' sells; offset '0' opens, '1'
// closes and '3' closes today's lots. The price matters to the ladder marks, the pending lots to
// both the marks and 自动.
WorkingOrder workingOrder(const QString& id, const QString& contract, char buySell, char openClose, int pending,
                          double price)
{
    WorkingOrder order;
    order.orderSysId = id;
    order.contract = contract;
    order.buySell = buySell;
    order.openClose = openClose;
    order.pending = pending;
    order.price = price;
    return order;
}

} // namespace

// Drives a real ticket through its named widgets and checks what reaches the fake worker. Most
// tests follow one order: positions, contract, quote, then side, volume and the action, because
// the plan and the price depend on what came before.
class PlaceOrderFastEntryTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init and cleanup around each test and around each row of a data table, so no
    // row sees another's calls, working orders or status texts.
    void init();
    void cleanup();

    // Qt Test pairs a test with the slot of the same name plus _data, calls that first to fill the
    // table, then runs the test once per row.
    void autoOffsetShowsAndSends_data();
    void autoOffsetShowsAndSends();
    void autoOffsetCountsWorkingCloses();
    void autoOffsetCountsClosesJustSent();
    void keys_data();
    void keys();
    void keysFollowTheOptions();
    void noKeyWhileABoxOrMenuIsOpen_data();
    void noKeyWhileABoxOrMenuIsOpen();
    void noKeyOutsideTheTicket();
    void ladderDoubleClicks_data();
    void ladderDoubleClicks();
    void ownOrderMarks();
    void positionLine();
    void closeAndReverseOnTheTicket();
    void closeAllAsksOnceAndListsTheOrders();

private:
    // Looks the widget up by object name on each call, so no pointer is kept in the class while
    // the fixture starts and stops. Renaming a widget in the ticket breaks these tests at run
    // time, not at compile time.
    template <typename T> T* child(const char* name) const
    {
        return TicketTest::namedChild<T>(m_fx.ticket.get(), name);
    }
    // setText emits textChanged but neither textEdited nor returnPressed, so the ticket has to
    // take the contract without an Enter.
    void enter(const QString& code) { child<QLineEdit>("m_symbolEdit")->setText(code); }
    // A live quote for the ticket and the catalogue: last 3500, 买1 3499, 卖1 3501.
    void quote(const QString& contract, double tick = 1);
    void press(QWidget* focus, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Covers every call since the test began. Later steps look at the last entry or skip the
    // earlier ones with mid.
    QStringList sent() const { return callTexts(m_fx.worker->calls()); }

    TicketFixture m_fx;
    // What the ticket's working-order source returns. Changing it alone tells the ticket nothing:
    // a test either calls onWorkingOrdersChanged or relies on the next send to read it.
    WorkingOrders m_working;
    // Texts of fastEntryStatus, oldest first.
    QStringList m_status;
};

void PlaceOrderFastEntryTest::init()
{
    // A failed check in init makes Qt Test skip the test body, so no test runs on a ticket that
    // didn't start.
    QVERIFY(m_fx.start());
    InstrumentConfig::instance()->setOrderCountLimit(100);
    m_working.clear();
    m_status.clear();
    // The lambda captures this and returns a copy, so the ticket sees whatever m_working holds at
    // the moment it asks. Later assignments need no new source.
    m_fx.ticket->setWorkingOrdersSource([this] { return m_working; });
    connect(m_fx.ticket.get(), &placeOrder::fastEntryStatus, this,
            [this](const QString& text) { m_status.append(text); });
    // The window wires the snapshot to the ticket.
    connect(InstrumentConfig::instance(), &InstrumentConfig::positionSnapshotChanged, m_fx.ticket.get(),
            &placeOrder::onPositionSnapshotChanged);
    // The window must be shown and active before any key test: a widget in an inactive window
    // doesn't get the application's focus, and press waits for exactly that.
    m_fx.ticket->show();
    m_fx.ticket->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_fx.ticket.get()));
}

void PlaceOrderFastEntryTest::cleanup()
{
    // InstrumentConfig is a singleton and outlives the fixture. Positions left in it would reach
    // the next test, and positionLine for one expects zeros before it sets any. They are emptied
    // before stop, while the ticket is still there to hear of it.
    InstrumentConfig::instance()->setPositionSnapshot({});
    m_fx.stop();
}

void PlaceOrderFastEntryTest::quote(const QString& contract, double tick)
{
    // One tick either side of 3500: tick 1 gives 3499 and 3501, tick 0.02 gives 3499.98 and
    // 3500.02.
    const MarketQuotePtr q = quoteOf(contract, 3500, 3500 - tick, 3500 + tick, tick);
    // Stored before the ticket is told, so the shared quote is already in InstrumentConfig when
    // the ticket's handler runs. Both get the same object.
    InstrumentConfig::instance()->storeQuote(q);
    m_fx.ticket->onMarketDataReady({q});
}

void PlaceOrderFastEntryTest::press(QWidget* focus, int key, Qt::KeyboardModifiers modifiers)
{
    // Sets the focus and waits until it has arrived at the widget or a child of it. On a timeout
    // the macro returns from press alone: no key is sent, the failure is recorded, and the calling
    // test goes on.
    focus->setFocus();
    QTRY_VERIFY(QApplication::focusWidget() &&
                (QApplication::focusWidget() == focus || focus->isAncestorOf(QApplication::focusWidget())));
    // Where the keyboard sends it: the focus widget.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
}

void PlaceOrderFastEntryTest::autoOffsetShowsAndSends_data()
{
    // The rows stream their values in this column order. The lots are long ones and the test
    // sells; radio is the one that matches the first order of the plan.
    QTest::addColumn<QString>("contract");
    QTest::addColumn<int>("today");
    QTest::addColumn<int>("older");
    QTest::addColumn<int>("volume");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QStringList>("calls");

    // Selling 5 against 2 of today and 3 older splits into offset '3' for 2 and '1' for 3. The
    // first part checks the close-today radio.
    QTest::newRow("SHFE mixed: close-today, then the older lots")
        << "rb2510" << 2 << 3 << 5 << "m_closeTodayRadio" << QStringLiteral("自动: 平今2 平昨3")
        << QStringList{"sendOrderLimit rb2510 S3 2@3499", "sendOrderLimit rb2510 S1 3@3499"};
    // One older lot covers 1 of the 3 sold, and the other 2 go as an open short.
    QTest::newRow("SHFE more than held: the rest opens")
        << "rb2510" << 0 << 1 << 3 << "m_closeRadio" << QStringLiteral("自动: 平昨1 开仓2")
        << QStringList{"sendOrderLimit rb2510 S1 1@3499", "sendOrderLimit rb2510 S0 2@3499"};
    // No split by day here: 5 lots are held, so all 4 go in one close with offset '1'.
    QTest::newRow("DCE mixed: one close") << "m2509" << 2 << 3 << 4 << "m_closeRadio" << QStringLiteral("自动: 平仓4")
                                          << QStringList{"sendOrderLimit m2509 S1 4@3499"};
    // The 0.02 tick also proves the price keeps its decimals: 3500 - 0.02 is sent as 3499.98.
    QTest::newRow("nothing to close: an open")
        << "au2512" << 0 << 0 << 2 << "m_openRadio" << QStringLiteral("自动: 开仓2")
        << QStringList{"sendOrderLimit au2512 S0 2@3499.98"};
}

void PlaceOrderFastEntryTest::autoOffsetShowsAndSends()
{
    QFETCH(QString, contract);
    QFETCH(int, today);
    QFETCH(int, older);
    QFETCH(int, volume);
    QFETCH(QString, radio);
    QFETCH(QString, plan);
    QFETCH(QStringList, calls);
    if (today + older > 0)
        holdPositions({{contract + QStringLiteral("_买"), today, older}});
    enter(contract);
    // The expected prices rest on this tick: the sell goes out at 买1, which is 3500 less one tick.
    quote(contract, contract == QLatin1String("au2512") ? 0.02 : 1);
    auto* offset = child<QPushButton>("m_offsetButton");
    offset->click();
    QCOMPARE(offset->text(), QStringLiteral("自动"));
    QVERIFY(offset->styleSheet().contains(QStringLiteral("color: red")));
    child<QRadioButton>("m_sellRadio")->click();
    child<QSpinBox>("m_volumeSpin")->setValue(volume);
    // Before 下单 the radios and the line beside them show what will go.
    QVERIFY(child<QRadioButton>(radio.toLatin1().constData())->isChecked());
    QCOMPARE(child<QLabel>("m_autoPlanLabel")->text(), plan);
    QCOMPARE(child<QSpinBox>("m_volumeSpin")->value(), volume); // 自动 never touches the lots
    child<QPushButton>("m_submitButton")->click();
    QCOMPARE(sent(), calls);
    QVERIFY2(!m_status.isEmpty() && m_status.last().contains(QStringLiteral("已发送%1笔").arg(calls.size())),
             qPrintable(m_status.join(QLatin1Char('\n'))));

    // Back to 开平: the checked radio rules, one order.
    offset->click();
    QCOMPARE(offset->text(), QStringLiteral("开平"));
    QVERIFY(child<QLabel>("m_autoPlanLabel")->isHidden());
    // 自动 may have left a close radio checked, so open is chosen by hand. The whole volume must
    // then go as one open, even in the rows that hold long lots.
    child<QRadioButton>("m_openRadio")->click();
    child<QPushButton>("m_submitButton")->click();
    QCOMPARE(m_fx.worker->calls().size(), calls.size() + 1);
    QCOMPARE(m_fx.worker->calls().last().openClose, '0');
    QCOMPARE(m_fx.worker->calls().last().volume, volume);
}

void PlaceOrderFastEntryTest::autoOffsetCountsWorkingCloses()
{
    // Five lots are held and 4 are sold. Order 7 already takes today's 2, which leaves 3 older
    // ones to close and 1 lot to open.
    holdPositions({{QStringLiteral("rb2510_买"), 2, 3}});
    // Today's two lots are held by a working close-today already.
    m_working = {workingOrder("7", "rb2510", '1', '3', 2, 3510)};
    m_fx.ticket->onWorkingOrdersChanged();
    enter(QStringLiteral("rb2510"));
    quote(QStringLiteral("rb2510"));
    child<QPushButton>("m_offsetButton")->click();
    child<QRadioButton>("m_sellRadio")->click();
    child<QSpinBox>("m_volumeSpin")->setValue(4);
    // Polled rather than compared once, since the ticket may take up the changed order list after
    // the call has returned.
    QTRY_COMPARE(child<QLabel>("m_autoPlanLabel")->text(), QStringLiteral("自动: 平昨3 开仓1"));
    QVERIFY(child<QRadioButton>("m_closeRadio")->isChecked());
    child<QPushButton>("m_submitButton")->click();
    QCOMPARE(sent(), (QStringList{"sendOrderLimit rb2510 S1 3@3499", "sendOrderLimit rb2510 S0 1@3499"}));
}

void PlaceOrderFastEntryTest::autoOffsetCountsClosesJustSent()
{
    // Four lots of today, sold 2 at a time: the first two presses use them up, so the third can
    // only open.
    holdPositions({{QStringLiteral("rb2510_买"), 4, 0}});
    enter(QStringLiteral("rb2510"));
    quote(QStringLiteral("rb2510"));
    child<QPushButton>("m_offsetButton")->click();
    child<QRadioButton>("m_sellRadio")->click();
    auto* volume = child<QSpinBox>("m_volumeSpin");
    volume->setValue(2);
    // Pressed three times before any callback: each close takes lots the ones before it left.
    press(volume, Qt::Key_Return);
    // No callback has come, and m_working is still empty. The ticket must remember its own closes:
    // 4 - 2 - 2 leaves 0.
    press(volume, Qt::Key_Return);
    // The radios follow what the next press would send.
    QCOMPARE(child<QLabel>("m_autoPlanLabel")->text(), QStringLiteral("自动: 开仓2"));
    QVERIFY(child<QRadioButton>("m_openRadio")->isChecked());
    press(volume, Qt::Key_Return);
    QCOMPARE(sent(), (QStringList{"sendOrderLimit rb2510 S3 2@3499", "sendOrderLimit rb2510 S3 2@3499",
                                  "sendOrderLimit rb2510 S0 2@3499"}));
    // A new position answer with the first close filled: two lots left, held by the second close's row.
    m_working = {workingOrder("32", "rb2510", '1', '3', 2, 3499)};
    // The working row is in place before the new position arrives. Of the 2 lots now held, the row
    // takes 2, so nothing is free and the next press opens. Counting the sent closes again on top
    // of the row, or dropping both, would give a wrong split.
    holdPositions({{QStringLiteral("rb2510_买"), 2, 0}});
    press(volume, Qt::Key_Return);
    QCOMPARE(sent().last(), QStringLiteral("sendOrderLimit rb2510 S0 2@3499"));
    // That row cancelled: its lots are free again.
    m_working.clear();
    // onWorkingOrdersChanged isn't called here, so the press itself has to read the source: 2 held
    // less 0 working leaves 2 to close.
    press(volume, Qt::Key_Return);
    QCOMPARE(sent().last(), QStringLiteral("sendOrderLimit rb2510 S3 2@3499"));
}

void PlaceOrderFastEntryTest::keys_data()
{
    // The effect word is read by keys(), which checks every control against it. A control the word
    // doesn't name must keep its starting state, so each row also proves that its key does nothing
    // else.
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("effect");

    QTest::newRow("F2 sells") << "m_symbolEdit" << int(Qt::Key_F2) << 0 << "sell";
    QTest::newRow("F1 buys") << "m_volumeSpin" << int(Qt::Key_F1) << 0 << "buy";
    QTest::newRow("F3 opens") << "m_priceSpin" << int(Qt::Key_F3) << 0 << "open";
    // The setup holds 2 of today's long lots with 卖出 checked, so the rule settles on close-today
    // rather than plain close.
    QTest::newRow("F4 closes by the rule") << "m_symbolEdit" << int(Qt::Key_F4) << 0 << "closeToday";
    QTest::newRow("F6 turns 自动 on") << "m_volumeSpin" << int(Qt::Key_F6) << 0 << "auto";
    QTest::newRow("Up in the price box: one tick") << "m_priceSpin" << int(Qt::Key_Up) << 0 << "price 3501";
    QTest::newRow("Down in the price box: one tick") << "m_priceSpin" << int(Qt::Key_Down) << 0 << "price 3499";
    QTest::newRow("PageUp: five ticks") << "m_priceSpin" << int(Qt::Key_PageUp) << 0 << "price 3505";
    QTest::newRow("PageDown: five ticks") << "m_priceSpin" << int(Qt::Key_PageDown) << 0 << "price 3495";
    // The arrow keys move the price by a tick in the price box alone. Here the volume goes from 1
    // to 2 and the price must stay at 3500.
    QTest::newRow("Up in the volume box is the box's own") << "m_volumeSpin" << int(Qt::Key_Up) << 0 << "volume 2";
    QTest::newRow("Enter in the volume box sends") << "m_volumeSpin" << int(Qt::Key_Return) << 0 << "sent";
    // The keypad's key has its own code, Key_Enter, and carries KeypadModifier. A strict match on
    // Key_Return without modifiers would miss it.
    QTest::newRow("keypad Enter in the price box sends")
        << "m_priceSpin" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "sent";
    QTest::newRow("Enter in the contract box only takes the contract")
        << "m_symbolEdit" << int(Qt::Key_Return) << 0 << "nothing";
    QTest::newRow("Esc cancels the last order") << "m_symbolEdit" << int(Qt::Key_Escape) << 0 << "cancelLast";
    QTest::newRow("Ctrl+Esc cancels the contract's orders")
        << "m_volumeSpin" << int(Qt::Key_Escape) << int(Qt::ControlModifier) << "cancelAll";
    // Modifiers must match: Esc and Ctrl+Esc each have an action, and Shift+Esc must not fall back
    // to either.
    QTest::newRow("Shift+Esc is no key") << "m_volumeSpin" << int(Qt::Key_Escape) << int(Qt::ShiftModifier)
                                         << "nothing";
}

void PlaceOrderFastEntryTest::keys()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, effect);
    // Today's long lots give F4 and F6 something to close while the ticket is set to sell.
    holdPositions({{QStringLiteral("rb2510_买"), 2, 0}});
    enter(QStringLiteral("rb2510"));
    quote(QStringLiteral("rb2510"));
    child<QRadioButton>("m_sellRadio")->click();
    child<QRadioButton>("m_limitRadio")->click();
    // Set after the quote and the side, which can fill the price themselves. 3500 is neither 买1
    // nor 卖1, so a sent price of 3500 must come from the box. With the limit radio checked it also
    // stays when F1 or F2 turns the side.
    child<QDoubleSpinBox>("m_priceSpin")->setValue(3500);
    QSignalSpy cancelLast(m_fx.ticket.get(), &placeOrder::cancelLastOrderRequested);
    QSignalSpy cancelAll(m_fx.ticket.get(), &placeOrder::cancelContractOrdersRequested);
    // Start from the other radio, or F2 and F3 would pass without doing anything.
    if (effect == QLatin1String("sell") || effect == QLatin1String("open"))
        child<QRadioButton>(effect == QLatin1String("sell") ? "m_buyRadio" : "m_closeTodayRadio")->click();

    press(m_fx.ticket->findChild<QWidget*>(focus), key, Qt::KeyboardModifiers(modifiers));

    QCOMPARE(child<QRadioButton>("m_buyRadio")->isChecked(), effect == QLatin1String("buy"));
    QCOMPARE(child<QPushButton>("m_offsetButton")->text(),
             effect == QLatin1String("auto") ? QStringLiteral("自动") : QStringLiteral("开平"));
    if (effect == QLatin1String("open"))
        QVERIFY(child<QRadioButton>("m_openRadio")->isChecked());
    // With 自动 on the radios show its close of today's long lots at once.
    QCOMPARE(child<QRadioButton>("m_closeTodayRadio")->isChecked(),
             effect == QLatin1String("closeToday") || effect == QLatin1String("auto"));
    // "price 3501" carries its number after six characters; the other effects leave the 3500 set
    // above.
    const double price = effect.startsWith(QLatin1String("price ")) ? effect.mid(6).toDouble() : 3500.0;
    QCOMPARE(child<QDoubleSpinBox>("m_priceSpin")->value(), price);
    QCOMPARE(child<QSpinBox>("m_volumeSpin")->value(), effect == QLatin1String("volume 2") ? 2 : 1);
    // One lot, since no row changes the volume before Enter, and an open because 自动 is off and the
    // open radio is still checked.
    QCOMPARE(sent(), effect == QLatin1String("sent") ? QStringList{"sendOrderLimit rb2510 S0 1@3500"} : QStringList());
    QCOMPARE(cancelLast.size(), effect == QLatin1String("cancelLast") ? 1 : 0);
    QCOMPARE(cancelAll.size(), effect == QLatin1String("cancelAll") ? 1 : 0);
    if (!cancelLast.isEmpty())
        QCOMPARE(cancelLast.first().first().toString(), QStringLiteral("rb2510"));
    if (!cancelAll.isEmpty())
        QCOMPARE(cancelAll.first().first().toString(), QStringLiteral("rb2510"));
}

void PlaceOrderFastEntryTest::keysFollowTheOptions()
{
    FastEntryOptions options;
    // A key is one int: the modifier bits joined with the key code. 0 stands for no key.
    options.keys.setKey(TicketKeys::Sell, int(Qt::ControlModifier) | Qt::Key_S);
    options.keys.setKey(TicketKeys::Buy, 0);
    options.autoOffset = true;
    m_fx.ticket->setFastEntryOptions(options);
    QCOMPARE(child<QPushButton>("m_offsetButton")->text(), QStringLiteral("自动"));
    // The trader's F6 stays when another option changes; a change of 自动's own option applies.
    child<QPushButton>("m_offsetButton")->click();
    // autoOffset is still true in these options while the trader has turned 自动 off. Applying the
    // value instead of the change would switch it back on.
    options.clickToTrade = true;
    m_fx.ticket->setFastEntryOptions(options);
    QCOMPARE(child<QPushButton>("m_offsetButton")->text(), QStringLiteral("开平"));
    // The step through false is needed: only then is the true that follows a change, and a change
    // is what turns 自动 on again.
    options.autoOffset = false;
    m_fx.ticket->setFastEntryOptions(options);
    QCOMPARE(child<QPushButton>("m_offsetButton")->text(), QStringLiteral("开平"));
    options.autoOffset = true;
    m_fx.ticket->setFastEntryOptions(options);
    QCOMPARE(child<QPushButton>("m_offsetButton")->text(), QStringLiteral("自动"));
    enter(QStringLiteral("rb2510"));
    auto* volume = child<QSpinBox>("m_volumeSpin");
    // F2 was 卖出 until the options gave that action Ctrl+S, so the side stays at buy.
    press(volume, Qt::Key_F2);
    QVERIFY(child<QRadioButton>("m_buyRadio")->isChecked());
    press(volume, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(child<QRadioButton>("m_sellRadio")->isChecked());
    press(volume, Qt::Key_F1); // no key for 买入 any more
    QVERIFY(child<QRadioButton>("m_sellRadio")->isChecked());
}

void PlaceOrderFastEntryTest::noKeyWhileABoxOrMenuIsOpen_data()
{
    QTest::addColumn<QString>("open");
    QTest::newRow("the order-type menu") << "menu";
    QTest::newRow("a modal box") << "box";
    QTest::newRow("the contract picker") << "picker";
}

void PlaceOrderFastEntryTest::noKeyWhileABoxOrMenuIsOpen()
{
    QFETCH(QString, open);
    enter(QStringLiteral("rb2510"));
    quote(QStringLiteral("rb2510"));
    auto* volume = child<QSpinBox>("m_volumeSpin");
    // Focus is put in the volume box before anything opens, so the ticket's own focus can't be the
    // reason that no key acts.
    volume->setFocus();
    QTRY_VERIFY(volume->hasFocus());
    std::unique_ptr<QDialog> box;
    if (open == QLatin1String("menu")) {
        QTest::mouseClick(child<QLineEdit>("m_orderTypeEdit"), Qt::LeftButton);
        QTRY_VERIFY(QApplication::activePopupWidget());
    } else if (open == QLatin1String("box")) {
        // The ticket is the parent and the unique_ptr the owner. The box is destroyed when the
        // test returns, before cleanup stops the fixture, and then drops out of its parent's
        // children, so it isn't deleted twice.
        box = std::make_unique<QDialog>(m_fx.ticket.get());
        box->setModal(true);
        // show returns at once where exec would block, so the keys can be sent while the box is
        // open.
        box->show();
        QTRY_VERIFY(QApplication::activeModalWidget());
    } else {
        child<QPushButton>("m_symbolButton")->click();
        QTRY_VERIFY(m_fx.ticket->symbolSelector()->isVisible());
    }
    // Keys sent to the ticket's own boxes all the same: none acts.
    QTest::keyClick(volume, Qt::Key_F2);
    // Each key would leave a trace if it acted: F2 the side, F6 the offset button, Enter a call,
    // PageUp the price.
    QTest::keyClick(volume, Qt::Key_F6);
    QTest::keyClick(volume, Qt::Key_Return);
    QTest::keyClick(volume, Qt::Key_Escape);
    QTest::keyClick(child<QDoubleSpinBox>("m_priceSpin"), Qt::Key_PageUp);
    QVERIFY(child<QRadioButton>("m_buyRadio")->isChecked());
    QCOMPARE(child<QPushButton>("m_offsetButton")->text(), QStringLiteral("开平"));
    QVERIFY(m_fx.worker->calls().isEmpty());
    // 卖1, filled in for a buy when the quote came. One PageUp would have made it 3506.
    QCOMPARE(child<QDoubleSpinBox>("m_priceSpin")->value(), 3501.0);
    // An open popup would hold back the keys of the tests that follow. Hiding the picker does
    // nothing in the rows that didn't show it.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    m_fx.ticket->symbolSelector()->hide();
}

void PlaceOrderFastEntryTest::noKeyOutsideTheTicket()
{
    // With a contract entered, an Esc that did reach the ticket would have something to ask a
    // cancel for.
    enter(QStringLiteral("rb2510"));
    // Another window's editor, a grid's for instance: its keys are its own.
    QWidget other;
    auto* editor = new QLineEdit(&other);
    other.show();
    other.activateWindow();
    // The other window has to be active, or press would wait in vain for its editor to get the
    // focus.
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QSignalSpy cancelLast(m_fx.ticket.get(), &placeOrder::cancelLastOrderRequested);
    press(editor, Qt::Key_F2);
    press(editor, Qt::Key_Escape);
    press(editor, Qt::Key_Return);
    QVERIFY(child<QRadioButton>("m_buyRadio")->isChecked());
    QCOMPARE(cancelLast.size(), 0);
    QVERIFY(m_fx.worker->calls().isEmpty());
}

void PlaceOrderFastEntryTest::ladderDoubleClicks_data()
{
    // In the label names _0 to _4 are levels 1 to 5, and _5 is the row of the price limit.
    QTest::addColumn<bool>("clickToTrade");
    QTest::addColumn<bool>("autoOffset");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("off: a double-click only fills the price") << false << false << "m_buyPrice_0" << QStringList();
    QTest::newRow("买1 sells at it") << true << false << "m_buyPrice_0"
                                     << QStringList{"sendOrderLimit rb2510 S0 3@3499"};
    // Index 2 is two ticks under 3499, so the order goes at 3497 and not at 买1.
    QTest::newRow("买3 sells at it") << true << false << "m_buyPrice_2"
                                     << QStringList{"sendOrderLimit rb2510 S0 3@3497"};
    QTest::newRow("卖1 buys at it") << true << false << "m_sellPrice_0"
                                    << QStringList{"sendOrderLimit rb2510 B0 3@3501"};
    QTest::newRow("卖5 buys at it") << true << false << "m_sellPrice_4"
                                    << QStringList{"sendOrderLimit rb2510 B0 3@3505"};
    // Three lots are sold against 1 of today and 1 older: one close-today, one close, and the last
    // lot opens.
    QTest::newRow("with 自动 a sell closes the long lots first")
        << true << true << "m_buyPrice_0"
        << QStringList{"sendOrderLimit rb2510 S3 1@3499", "sendOrderLimit rb2510 S1 1@3499",
                       "sendOrderLimit rb2510 S0 1@3499"};
    // The setup holds long lots alone, and a buy can't close those, so all 3 open.
    QTest::newRow("with 自动 a buy against no short opens")
        << true << true << "m_sellPrice_0" << QStringList{"sendOrderLimit rb2510 B0 3@3501"};
    QTest::newRow("the limit-up row is no level") << true << false << "m_sellPrice_5" << QStringList();
    QTest::newRow("the limit-down row is no level") << true << false << "m_buyPrice_5" << QStringList();
}

void PlaceOrderFastEntryTest::ladderDoubleClicks()
{
    QFETCH(bool, clickToTrade);
    QFETCH(bool, autoOffset);
    QFETCH(QString, label);
    QFETCH(QStringList, calls);
    FastEntryOptions options;
    options.clickToTrade = clickToTrade;
    options.autoOffset = autoOffset;
    m_fx.ticket->setFastEntryOptions(options);
    holdPositions({{QStringLiteral("rb2510_买"), 1, 1}});
    enter(QStringLiteral("rb2510"));
    quote(QStringLiteral("rb2510"));
    child<QSpinBox>("m_volumeSpin")->setValue(3);
    auto* level = child<QLabel>(label.toLatin1().constData());
    // Sends the whole series of mouse events, with the ordinary presses before the double-click
    // itself.
    QTest::mouseDClick(level, Qt::LeftButton);
    QCOMPARE(sent(), calls);
    // The presses of the double-click filled the price, as a single click does.
    if (!label.endsWith(QLatin1String("_5")))
        QCOMPARE(child<QDoubleSpinBox>("m_priceSpin")->value(), level->text().toDouble());
}

void PlaceOrderFastEntryTest::ownOrderMarks()
{
    enter(QStringLiteral("rb2510"));
    quote(QStringLiteral("rb2510"));
    // Marks add up the pending lots by contract, side and price, whatever the offset: 2 to open
    // and 1 to close make 挂3 at 3499. 3503 is 卖3, two ticks over 3501.
    m_working = {workingOrder("1", "rb2510", '0', '0', 2, 3499), workingOrder("2", "rb2510", '0', '1', 1, 3499),
                 workingOrder("3", "rb2510", '1', '0', 4, 3503), workingOrder("4", "m2509", '0', '0', 9, 3498)};
    m_fx.ticket->onWorkingOrdersChanged();
    auto* bid1 = child<QLabel>("m_buyOwn_0");
    auto* ask3 = child<QLabel>("m_sellOwn_2");
    QTRY_COMPARE(bid1->text(), QStringLiteral("挂3"));
    QVERIFY(bid1->isVisible());
    QCOMPARE(ask3->text(), QStringLiteral("挂4"));
    QVERIFY(child<QLabel>("m_buyOwn_1")->isHidden()); // 3498 is another contract's order
    // The market moves: the marks stay with their prices.
    const MarketQuotePtr moved = quoteOf(QStringLiteral("rb2510"), 3501, 3500, 3502, 1);
    // With 买1 now 3500 and 卖1 3502, the order at 3499 belongs on 买2 and the one at 3503 on 卖2. The
    // texts are compared without a wait, so the marks must move together with the quote.
    m_fx.ticket->onMarketDataReady({moved});
    QCOMPARE(child<QLabel>("m_buyOwn_1")->text(), QStringLiteral("挂3"));
    QVERIFY(bid1->isHidden());
    QCOMPARE(child<QLabel>("m_sellOwn_1")->text(), QStringLiteral("挂4"));
    // Filled or cancelled: gone.
    m_working.clear();
    m_fx.ticket->onWorkingOrdersChanged();
    QTRY_VERIFY(child<QLabel>("m_buyOwn_1")->isHidden());
    QVERIFY(child<QLabel>("m_sellOwn_1")->isHidden());
}

void PlaceOrderFastEntryTest::positionLine()
{
    enter(QStringLiteral("rb2510"));
    auto* line = child<QLabel>("m_positionLine");
    // No position at all reads as zeros on both sides, not as an empty line.
    QCOMPARE(line->text(), QStringLiteral("多 0 | 空 0"));
    PositionSummaryMap snapshot;
    PositionSummary held;
    held.todayVolume = 1;
    held.oldVolume = 2;
    held.totalVolume = 3;
    held.avgOpenPrice = 3480;
    held.floatProfit = 600;
    // The key is the contract, an underscore and the side, so these lots belong on the 空 half
    // alone.
    snapshot.insert(QStringLiteral("rb2510_卖"), held);
    // Reaches the line through the connection made in init, with no call on the ticket itself.
    InstrumentConfig::instance()->setPositionSnapshot(snapshot);
    QCOMPARE(line->text(), QStringLiteral("多 0 | 空 3 (今1 昨2) 均价3480 浮盈+600"));
    enter(QStringLiteral("m2509"));
    QCOMPARE(line->text(), QStringLiteral("多 0 | 空 0"));
    // With no contract the line is empty, unlike the zeros of a contract without lots.
    enter(QString());
    QCOMPARE(line->text(), QString());
}

void PlaceOrderFastEntryTest::closeAndReverseOnTheTicket()
{
    holdPositions(
        {{QStringLiteral("rb2510_买"), 2, 3}, {QStringLiteral("m2509_买"), 1, 0}, {QStringLiteral("m2509_卖"), 0, 2}});
    // Quoted before the ticket turns to it, so its price is there once m2509 is entered further
    // down.
    quote(QStringLiteral("m2509"));
    enter(QStringLiteral("rb2510"));
    quote(QStringLiteral("rb2510"));
    // The volume box isn't set: 平仓 takes all 5 lots held, split like a 自动 sell into 2 of today and
    // 3 older.
    child<QPushButton>("m_closePositionButton")->click();
    QCOMPARE(sent(), (QStringList{"sendOrderLimit rb2510 S3 2@3499", "sendOrderLimit rb2510 S1 3@3499"}));
    QVERIFY2(m_status.last().startsWith(QStringLiteral("平仓 已发送2笔")), qPrintable(m_status.last()));

    // Both sides held: which to turn is the trader's, from the grid's menu.
    enter(QStringLiteral("m2509"));
    child<QPushButton>("m_reverseButton")->click();
    // Still the two closes from before: with both sides held the button sends nothing and says
    // why.
    QCOMPARE(m_fx.worker->calls().size(), 2);
    QVERIFY2(m_status.last().contains(QStringLiteral("双向持仓")), qPrintable(m_status.last()));
    // false picks the short side. Its 2 lots are bought back with offset '1' and 2 more are bought
    // to open, both at 卖1.
    m_fx.ticket->reversePositionOf(QStringLiteral("m2509"), false);
    QCOMPARE(sent().mid(2), (QStringList{"sendOrderLimit m2509 B1 2@3501", "sendOrderLimit m2509 B0 2@3501"}));
    QVERIFY2(m_status.last().startsWith(QStringLiteral("反手 已发送2笔")), qPrintable(m_status.last()));
}

void PlaceOrderFastEntryTest::closeAllAsksOnceAndListsTheOrders()
{
    holdPositions({{QStringLiteral("rb2510_买"), 2, 3},
                   {QStringLiteral("SR601_卖"), 1, 1},
                   {QStringLiteral("IF2509_买"), 0, 1},
                   {QStringLiteral("sc2510_卖"), 1, 0}});
    quote(QStringLiteral("rb2510"));
    quote(QStringLiteral("SR601"));
    // A tick of 0.2 puts 买1 at 3499.8, the price the IF2509 line must show. sc2510 gets no quote
    // from any test here and has to stay that way for the check on its name below.
    quote(QStringLiteral("IF2509"), 0.2);
    QMessageBox::StandardButton answer = QMessageBox::No;
    QStringList boxes;
    // The handler holds answer and boxes by reference, so setting answer to Yes later changes its
    // reply. A box that doesn't offer the wanted button is answered with Ok.
    MessageBoxSeam::setHandler([&](QWidget*, QMessageBox::Icon, const QString& title, const QString& text,
                                   QMessageBox::StandardButtons buttons) {
        boxes.append(title + QLatin1Char('|') + text);
        return buttons.testFlag(answer) ? answer : QMessageBox::Ok;
    });
    child<QPushButton>("m_closeAllButton")->click();
    QCOMPARE(boxes.size(), 1);
    // Refusing the box must send nothing, not even a part of the list.
    QVERIFY(m_fx.worker->calls().isEmpty());
    QCOMPARE(m_status.last(), QStringLiteral("清仓已取消"));
    // One box, every order in it, and the position without a quote named.
    const QString text = boxes.first();
    for (const char* line :
         {"卖出平仓 IF2509 1手 @3499.8", "卖出平今 rb2510 2手", "卖出平昨 rb2510 3手", "买入平仓 SR601 2手"})
        QVERIFY2(text.contains(QString::fromUtf8(line)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("sc2510")), qPrintable(text));

    answer = QMessageBox::Yes;
    child<QPushButton>("m_closeAllButton")->click();
    QCOMPARE(boxes.size(), 2);
    // The orders go by contract name with capitals first, hence IF, SR, rb, and within rb2510
    // today's lots go before the older. sc2510 has no price and sends nothing.
    QCOMPARE(sent(), (QStringList{"sendOrderLimit IF2509 S1 1@3499.8", "sendOrderLimit SR601 B1 2@3501",
                                  "sendOrderLimit rb2510 S3 2@3499", "sendOrderLimit rb2510 S1 3@3499"}));
    // The handler refers to locals of this test, so it is taken out before they go out of scope.
    MessageBoxSeam::setHandler({});
}

// Creates the QApplication that the widgets need and runs the slots. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(PlaceOrderFastEntryTest)
#include "tst_placeOrderFastEntry.moc"
