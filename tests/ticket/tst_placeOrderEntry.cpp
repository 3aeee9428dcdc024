// Contract entry: typing, Return, the picker, quote-board and position clicks.
#include "TicketFixture.h"
#include "widgets/ThemeColours.h"

#include "catalogue/SymbolSelectorPanel.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>

#include <memory>

using namespace TicketTest;

using RecordList = QList<QMap<QString, QString>>;

// Codes are entered by key strokes, by setText(), through the picker or by calling the ticket's
// slots, and signal spies count when an entry is taken as a chosen contract. No grids are
// involved: holdPositions() supplies the lots under keys such as rb2510_买, with today's lots
// before older ones, and the click slots get the arguments that a grid would send. Lots are set up
// before the ticket is told of the contract, since the offset radios depend on both. The worker
// records the rate requests, which may arrive later and are therefore waited for.
class PlaceOrderEntryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typingSubmitsOnceAtTheLastKey();
    void withoutSessionNoPlaceholder();
    void lowerCaseCzceCodeBecomesUpperCase();
    void upperCaseShfeCodeIsRespelledOnReturn();
    void deletingTheCodeClears();
    void returnOnUnknownCodeEmitsNothing();
    void sameExchangeNeedsReturn();
    void rateRequestRunsOnTheWorkerThread();
    void sidesResetOnEveryContractChange();
    void pickerChoiceFillsTheTicket();
    void fillFromPositionTakesTheClosingSide_data();
    void fillFromPositionTakesTheClosingSide();
    void fillWithoutKnownPositionPresetsNoOpen();
    void positionClickCloseTodayWithoutTodayLots();
    void positionClickOffsetFallbacks_data();
    void positionClickOffsetFallbacks();
    void offsetVolumeFollowUpOnlyForThatContract();

private:
    template <typename T> T* child(const char* name) const
    {
        return TicketTest::namedChild<T>(m_fx.ticket.get(), name);
    }
    QLineEdit* edit() const { return child<QLineEdit>("m_symbolEdit"); }
    // Says whether the radio is checked, not whether it is enabled. Tests that care about both ask
    // separately.
    bool checked(const char* name) const { return child<QRadioButton>(name)->isChecked(); }

    TicketFixture m_fx;
};

void PlaceOrderEntryTest::initTestCase()
{
    // A signal spy stores arguments as QVariant, so this list type has to be registered before the
    // first spy on marketDataReadyQuick.
    qRegisterMetaType<RecordList>();
}

void PlaceOrderEntryTest::init()
{
    QVERIFY(m_fx.start());
    // With an active session a chosen contract also yields a placeholder row.
    // withoutSessionNoPlaceholder() switches this off again.
    m_fx.worker->sessionActive = true;
    m_fx.ticket->show();
}

void PlaceOrderEntryTest::cleanup()
{
    m_fx.stop();
}

void PlaceOrderEntryTest::typingSubmitsOnceAtTheLastKey()
{
    // Today's short lots on rb2510, which the buy checked can close today.
    holdPositions({{QStringLiteral("rb2510_卖"), 1, 0}});
    // Start from a DCE contract, which leaves 平今 disabled.
    edit()->setText(QStringLiteral("m2509"));
    // Leaves the box empty with no exchange, so the next full code is a change of exchange as well
    // as of contract.
    edit()->clear();
    QVERIFY(!child<QRadioButton>("m_closeTodayRadio")->isEnabled());

    // The spies start after the m2509 entry, so its signals are not in the counts below.
    QSignalSpy selected(m_fx.ticket.get(), &placeOrder::symbolSelected);
    QSignalSpy quick(m_fx.ticket.get(), &placeOrder::marketDataReadyQuick);
    edit()->setFocus();
    // Feeds the code one key at a time up to rb251. None of these prefixes may count as a
    // contract, so the exchange stays empty and neither signal is sent.
    for (const QString& key :
         {QStringLiteral("r"), QStringLiteral("b"), QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("1")}) {
        QTest::keyClicks(edit(), key);
        QCOMPARE(selected.count(), 0);
        QCOMPARE(quick.count(), 0);
        QCOMPARE(m_fx.ticket->currentExchange(), QString());
    }
    // The sixth key completes a known code, and the contract is taken without Return.
    QTest::keyClicks(edit(), QStringLiteral("0"));
    QCOMPARE(edit()->text(), QStringLiteral("rb2510"));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected[0][0].toString(), QStringLiteral("rb2510"));
    QCOMPARE(selected[0][1].toString(), QString());
    QCOMPARE(m_fx.ticket->currentExchange(), QStringLiteral("SHFE"));
    // The ticket buys by default, and the 1 short lot from today is what a buy can close with 平今
    // on SHFE.
    QVERIFY(child<QRadioButton>("m_closeTodayRadio")->isEnabled());
    QCOMPARE(child<QLabel>("m_contractInfoLabel")->text(), QStringLiteral("rb2510 每跳1价值10元"));

    QCOMPARE(quick.count(), 1);
    const RecordList rows = quick[0][0].value<RecordList>();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value(QStringLiteral("contract")), QStringLiteral("rb2510"));
    QCOMPARE(rows[0].value(QStringLiteral("contractName")), QStringLiteral("螺纹钢2510"));
    QCOMPARE(rows[0].size(), 2 + 21 + 16); // contract, name, the quote keys and levels 2 to 5
    // value() gives an empty string for a missing key too, so contains() is checked first to show
    // that the key is there and blank.
    for (const char* key : {"lastPrice", "askVolume5", "openInterestChange", "bidPrice2"}) {
        QVERIFY2(rows[0].contains(QString::fromLatin1(key)), key);
        QCOMPARE(rows[0].value(QString::fromLatin1(key)), QString());
    }

    // One request per matched contract: m2509 at the start, then rb2510 only at the last key.
    QTRY_COMPARE(m_fx.worker->rateQueries(), QStringList({QStringLiteral("m2509"), QStringLiteral("rb2510")}));
}

void PlaceOrderEntryTest::withoutSessionNoPlaceholder()
{
    m_fx.worker->sessionActive = false;
    QSignalSpy selected(m_fx.ticket.get(), &placeOrder::symbolSelected);
    QSignalSpy quick(m_fx.ticket.get(), &placeOrder::marketDataReadyQuick);
    // The contract is still chosen and its rates are still requested. Just the placeholder row
    // depends on the session.
    edit()->setText(QStringLiteral("rb2510"));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(quick.count(), 0);
    QTRY_COMPARE(m_fx.worker->rateQueries(), QStringList{QStringLiteral("rb2510")});
}

void PlaceOrderEntryTest::lowerCaseCzceCodeBecomesUpperCase()
{
    QSignalSpy selected(m_fx.ticket.get(), &placeOrder::symbolSelected);
    QSignalSpy quick(m_fx.ticket.get(), &placeOrder::marketDataReadyQuick);
    edit()->setFocus();
    // No Return is needed here: the sixth key matches despite the case, and the text in the box is
    // rewritten.
    QTest::keyClicks(edit(), QStringLiteral("sr601"));
    QCOMPARE(edit()->text(), QStringLiteral("SR601"));
    QCOMPARE(m_fx.ticket->currentExchange(), QStringLiteral("CZCE"));
    QCOMPARE(child<QLabel>("m_contractInfoLabel")->text(), QStringLiteral("SR601 每跳1价值10元"));
    // The rewrite changes the text a second time, and that must not announce the contract again.
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected[0][0].toString(), QStringLiteral("SR601"));
    // One placeholder row and one rate request for the respelled code.
    QCOMPARE(quick.count(), 1);
    QTRY_COMPARE(m_fx.worker->rateQueries(), QStringList{QStringLiteral("SR601")});
}

void PlaceOrderEntryTest::upperCaseShfeCodeIsRespelledOnReturn()
{
    // The lots are stored under the lower-case code, so 平今 is enabled at the end only if the
    // position is looked up with the respelled code.
    holdPositions({{QStringLiteral("rb2510_卖"), 1, 0}});
    QSignalSpy selected(m_fx.ticket.get(), &placeOrder::symbolSelected);
    edit()->setFocus();
    QTest::keyClicks(edit(), QStringLiteral("RB2510"));
    // Unlike the CZCE code above, this one is not taken at the last key. It waits for Return.
    QCOMPARE(selected.count(), 0);
    QTest::keyClick(edit(), Qt::Key_Return);
    QCOMPARE(edit()->text(), QStringLiteral("rb2510"));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected[0][0].toString(), QStringLiteral("rb2510"));
    QCOMPARE(m_fx.ticket->currentExchange(), QStringLiteral("SHFE"));
    QVERIFY(child<QRadioButton>("m_closeTodayRadio")->isEnabled());
}

void PlaceOrderEntryTest::deletingTheCodeClears()
{
    // Both rates are stored before the contract is entered, so that there is a margin on show to
    // be cleared later.
    MarginRate margin;
    margin.longByMoney = 0.1;
    InstrumentConfig::instance()->addMarginRate(QStringLiteral("rb2510"), margin);
    InstrumentConfig::instance()->setCommissionRate(QStringLiteral("rb2510"), CommissionRate());
    edit()->setText(QStringLiteral("rb2510"));
    m_fx.ticket->showMarketRecords({quote(QStringLiteral("rb2510"), QStringLiteral("3500"), QStringLiteral("3499"),
                                          QStringLiteral("3501"), QStringLiteral("3800"), QStringLiteral("3200"))});
    // One price step of 1 is worth 10, so a lot is 10 units: 3501 x 10 x 0.1 for 1 lot gives 3501.
    QCOMPARE(child<QLabel>("m_marginValue")->text(), QStringLiteral("3501")); // at the ask, the 对手价 of a buy
    QCOMPARE(child<QLabel>("m_buyPrice_0")->text(), QStringLiteral("3499"));

    edit()->setFocus();
    edit()->selectAll();
    // Removes the whole code in a single change, so no partial code comes in between.
    QTest::keyClick(edit(), Qt::Key_Backspace);
    QCOMPARE(edit()->text(), QString());
    // Covers price levels, volumes and the labels worked out from them. The name is passed as the
    // message, so a failure tells which label kept its text.
    for (const char* name : {"m_buyPrice_0", "m_sellPrice_0", "m_sellPrice_5", "m_buyVolume_0", "m_lastPriceLabel",
                             "m_contractInfoLabel", "m_marginValue", "m_feeValue", "m_availableValue"})
        QVERIFY2(child<QLabel>(name)->text().isEmpty(), name);
    QCOMPARE(child<QDoubleSpinBox>("m_priceSpin")->value(), 0.0);
    QCOMPARE(m_fx.ticket->currentExchange(), QString());
}

void PlaceOrderEntryTest::returnOnUnknownCodeEmitsNothing()
{
    QSignalSpy selected(m_fx.ticket.get(), &placeOrder::symbolSelected);
    edit()->setFocus();
    QTest::keyClicks(edit(), QStringLiteral("zz2510"));
    // Has to be announced before the key is pressed. The test also fails if the message does not
    // appear, so this doubles as a check that the unknown code was turned down.
    QTest::ignoreMessage(QtDebugMsg, "合约代码为空");
    QTest::keyClick(edit(), Qt::Key_Return);
    QCOMPARE(selected.count(), 0);
    // The unknown code stays in the box, where the trader can correct it.
    QCOMPARE(edit()->text(), QStringLiteral("zz2510"));
}

void PlaceOrderEntryTest::sameExchangeNeedsReturn()
{
    edit()->setText(QStringLiteral("rb2510"));
    // The spy starts after rb2510, so that the count covers the second contract alone.
    QSignalSpy selected(m_fx.ticket.get(), &placeOrder::symbolSelected);
    edit()->setText(QStringLiteral("au2512"));
    // Both contracts are on SHFE. The information label follows the new code at once, but the
    // signal waits for the submit, unlike an entry that changes the exchange.
    QCOMPARE(selected.count(), 0);
    QCOMPARE(child<QLabel>("m_contractInfoLabel")->text(), QStringLiteral("au2512 每跳0.02价值20元"));
    // Calls the submit slot directly in place of a Return key.
    m_fx.ticket->onSymbolSubmitted();
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected[0][0].toString(), QStringLiteral("au2512"));
}

void PlaceOrderEntryTest::rateRequestRunsOnTheWorkerThread()
{
    QThread tradeThread;
    // An object can be moved only by the thread it lives in, so the test thread gives the worker
    // away here and the trade thread has to give it back later.
    m_fx.worker->moveToThread(&tradeThread);
    tradeThread.start();
    edit()->setText(QStringLiteral("IF2509"));
    QTRY_COMPARE(m_fx.worker->rateQueries(), QStringList{QStringLiteral("IF2509")});
    // The worker notes the thread each request ran on. A direct call from the ticket would have
    // noted the test thread.
    QCOMPARE(m_fx.worker->rateQueryThreads(), QVector<QThread*>{&tradeThread});
    // Back to this thread (only the owning thread may hand it over) for the cleanup.
    QThread* testThread = QThread::currentThread();
    // Waited for through a promise, which ThreadSanitizer sees (Qt's blocking queued call it does not).
    std::promise<void> handedBack;
    // The queued call runs in the trade thread, which now owns the worker and may move it. That
    // thread's event loop must still be running, so quit() comes after the wait.
    QMetaObject::invokeMethod(
        m_fx.worker.get(),
        [this, testThread, &handedBack] {
            m_fx.worker->moveToThread(testThread);
            handedBack.set_value();
        },
        Qt::QueuedConnection);
    handedBack.get_future().wait();
    tradeThread.quit();
    // The thread object is local and must have finished before it is destroyed at the end of the
    // function.
    QVERIFY(tradeThread.wait(5000));
}

void PlaceOrderEntryTest::sidesResetOnEveryContractChange()
{
    holdPositions({{QStringLiteral("IF2509_买"), 0, 1}, {QStringLiteral("m2509_买"), 0, 2}});

    // The trader's own side and offset hold while the contract does...
    edit()->setText(QStringLiteral("IF2509"));
    child<QRadioButton>("m_sellRadio")->click();
    child<QRadioButton>("m_closeRadio")->click();
    child<QSpinBox>("m_volumeSpin")->setValue(4);
    // The lots are unchanged, so the update must leave the ticket alone. The volume of 4 stays
    // although just 1 lot is held, so it is not cut to the position either.
    m_fx.ticket->onPositionSnapshotChanged();
    QVERIFY(checked("m_sellRadio"));
    QVERIFY(checked("m_closeRadio"));
    QCOMPARE(child<QSpinBox>("m_volumeSpin")->value(), 4);

    // ...and go with it, also to a contract that has a position.
    edit()->setText(QStringLiteral("m2509"));
    // m2509 has 2 long lots, but entering its code is not a click on the position, so no close is
    // preset.
    QVERIFY(checked("m_buyRadio"));
    QVERIFY(checked("m_openRadio"));
    QCOMPARE(child<QSpinBox>("m_volumeSpin")->value(), 1);
    // Moves the side away from its default, so that the next change has something to reset.
    child<QRadioButton>("m_sellRadio")->click();

    edit()->setText(QStringLiteral("rb2510"));
    QVERIFY(checked("m_buyRadio"));
    QVERIFY(checked("m_openRadio"));
    // The highlight is set from code along with the check, so the style is checked too: the side
    // uses the rising colour and the offset a colour of its own.
    QVERIFY(child<QRadioButton>("m_buyRadio")->styleSheet().contains(ThemeColours::lightName(ThemeColour::Up)));
    QVERIFY(
        child<QRadioButton>("m_openRadio")->styleSheet().contains(ThemeColours::lightName(ThemeColour::OffsetChoice)));
}

void PlaceOrderEntryTest::pickerChoiceFillsTheTicket()
{
    SymbolSelectorPanel* picker = m_fx.ticket->symbolSelector();
    QVERIFY(picker);
    QSignalSpy selected(m_fx.ticket.get(), &placeOrder::symbolSelected);
    child<QPushButton>("m_symbolButton")->click();
    QVERIFY(picker->isVisible());
    // Opens the product's contract list directly. Its first contract button is expected at row 1,
    // column 0.
    picker->showContracts(QStringLiteral("白糖"));
    QGridLayout* grid = picker->gridLayout();
    auto* button = qobject_cast<QPushButton*>(grid->itemAtPosition(1, 0)->widget());
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("SR601"));
    button->click();
    QVERIFY(!picker->isVisible());
    QCOMPARE(edit()->text(), QStringLiteral("SR601"));
    QCOMPARE(m_fx.ticket->currentExchange(), QStringLiteral("CZCE"));
    // The choice may announce the contract more than once on its way through the box, so just a
    // minimum count and the last value are fixed.
    QVERIFY(selected.count() >= 1);
    QCOMPARE(selected.last()[0].toString(), QStringLiteral("SR601"));
}

// Both spellings of each side are covered, the one-character word and the two-character one. The
// direction is that of the position, so long words lead to a sell and short words to a buy.
void PlaceOrderEntryTest::fillFromPositionTakesTheClosingSide_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("checkedRadio");
    QTest::newRow("long position sells") << "买入"
                                         << "rb2510_买"
                                         << "m_sellRadio";
    QTest::newRow("short word") << "卖"
                                << "rb2510_卖"
                                << "m_buyRadio";
    QTest::newRow("long word") << "买"
                               << "rb2510_买"
                               << "m_sellRadio";
    QTest::newRow("short position buys") << "卖出"
                                         << "rb2510_卖"
                                         << "m_buyRadio";
}

void PlaceOrderEntryTest::fillFromPositionTakesTheClosingSide()
{
    QFETCH(QString, direction);
    QFETCH(QString, key);
    QFETCH(QString, checkedRadio);
    // 4 older lots of a detail row of an SHFE position of 6.
    holdPositions({{key, 2, 4}});
    QSignalSpy selected(m_fx.ticket.get(), &placeOrder::symbolSelected);
    // The 4 lots equal the older part of the position, so on SHFE they go out under 平仓 in full.
    // The 2 lots of today are not added.
    m_fx.ticket->fillFromPosition(QStringLiteral("rb2510"), 4, direction);
    QCOMPARE(edit()->text(), QStringLiteral("rb2510"));
    QCOMPARE(child<QSpinBox>("m_volumeSpin")->value(), 4);
    // The radio name comes from the data row as a QString, so it is looked up with findChild() and
    // not through checked().
    QVERIFY(m_fx.ticket->findChild<QRadioButton*>(checkedRadio)->isChecked());
    QVERIFY(checked("m_closeRadio")); // a close, never an open
    QVERIFY(selected.count() >= 1);
    QCOMPARE(selected.last()[0].toString(), QStringLiteral("rb2510"));

    // A detail row of fewer lots bounds the close.
    m_fx.ticket->fillFromPosition(QStringLiteral("rb2510"), 1, direction);
    QCOMPARE(child<QSpinBox>("m_volumeSpin")->value(), 1);
    QVERIFY(checked("m_closeRadio"));

    // An unknown direction leaves volume and side.
    m_fx.ticket->fillFromPosition(QStringLiteral("rb2510"), 0, QStringLiteral("?"));
    // The volume is still the 1 of the call before, so the 0 passed in was not taken over.
    QCOMPARE(child<QSpinBox>("m_volumeSpin")->value(), 1);
    QVERIFY(m_fx.ticket->findChild<QRadioButton*>(checkedRadio)->isChecked());
}

void PlaceOrderEntryTest::fillWithoutKnownPositionPresetsNoOpen()
{
    // A click before the summary knows the position: contract and lots, no side, no close.
    m_fx.ticket->fillFromPosition(QStringLiteral("m2509"), 3, QStringLiteral("买入"));
    // The contract is taken from the click, but the side, offset and volume are the defaults of a
    // newly entered contract. The 3 lots are dropped, since with an opening offset they would add
    // to the position.
    QCOMPARE(edit()->text(), QStringLiteral("m2509"));
    QVERIFY(checked("m_buyRadio"));
    QVERIFY(checked("m_openRadio"));
    QVERIFY(!child<QRadioButton>("m_closeRadio")->isEnabled());
    QCOMPARE(child<QSpinBox>("m_volumeSpin")->value(), 1);

    // Told a close it cannot do, the offset-info path leaves the lots out of an open.
    m_fx.ticket->onPositionClickedWithOffsetInfo(QStringLiteral("rb2510"), 5, QStringLiteral("买入"), 1, false, true, 0,
                                                 5);
    // This path does set the closing side. The click reports 5 older lots, but no position is
    // known for the contract, so the offset falls back to 开仓 and the volume to 1.
    QVERIFY(checked("m_sellRadio"));
    QVERIFY(checked("m_openRadio"));
    QCOMPARE(child<QSpinBox>("m_volumeSpin")->value(), 1);
}

void PlaceOrderEntryTest::positionClickCloseTodayWithoutTodayLots()
{
    holdPositions({{QStringLiteral("m2509_卖"), 0, 7}});
    // Mode 2 asks for 平今 on a position of 7 older lots and none of today. The ticket turns it into
    // 平仓 and keeps all 7.
    m_fx.ticket->onPositionClickedWithOffsetInfo(QStringLiteral("m2509"), 7, QStringLiteral("卖出"), 2, false, true, 0,
                                                 7);
    QVERIFY(checked("m_closeRadio"));
    QCOMPARE(child<QSpinBox>("m_volumeSpin")->value(), 7);
    QVERIFY(checked("m_buyRadio")); // the short closes with a buy
    QVERIFY(!child<QRadioButton>("m_closeTodayRadio")->isEnabled());
    // The tool tip explains why the radio is disabled, and it is empty on one that can be used.
    QCOMPARE(child<QRadioButton>("m_closeTodayRadio")->toolTip(), QStringLiteral("当前合约不支持平今或没有今仓"));
    QVERIFY(child<QRadioButton>("m_closeRadio")->isEnabled());
    QCOMPARE(child<QRadioButton>("m_closeRadio")->toolTip(), QString());
    QCOMPARE(m_fx.ticket->currentExchange(), QStringLiteral("DCE"));
    QVERIFY(
        child<QRadioButton>("m_closeRadio")->styleSheet().contains(ThemeColours::lightName(ThemeColour::OffsetChoice)));
}

void PlaceOrderEntryTest::positionClickOffsetFallbacks_data()
{
    // Mode 0 is open, 1 is close and 2 is close today. Every row clicks 3 lots, and the expected
    // volume is the smaller of 3 and the lots that the chosen close can take.
    QTest::addColumn<int>("offsetMode");
    QTest::addColumn<int>("today");
    QTest::addColumn<int>("old");
    QTest::addColumn<QString>("checkedRadio");
    QTest::addColumn<int>("volume");
    QTest::newRow("close with older lots") << 1 << 2 << 7 << "m_closeRadio" << 3;
    // No older lots are left, so the close moves to today's 2 and the 3 clicked lots are cut to 2.
    QTest::newRow("close without older lots: close today, bounded by today's")
        << 1 << 2 << 0 << "m_closeTodayRadio" << 2;
    QTest::newRow("close, nothing to close: open, lots left out") << 1 << 0 << 0 << "m_openRadio" << 1;
    // The same cut without a change of offset: today's lots are 2, so 3 becomes 2 although 7 older
    // lots are held.
    QTest::newRow("close today with today's lots") << 2 << 2 << 7 << "m_closeTodayRadio" << 2;
    QTest::newRow("close today without today's lots: close") << 2 << 0 << 7 << "m_closeRadio" << 3;
    QTest::newRow("open mode of an unknown exchange becomes a close") << 0 << 2 << 7 << "m_closeRadio" << 3;
}

void PlaceOrderEntryTest::positionClickOffsetFallbacks()
{
    QFETCH(int, offsetMode);
    QFETCH(int, today);
    QFETCH(int, old);
    QFETCH(QString, checkedRadio);
    QFETCH(int, volume);
    holdPositions({{QStringLiteral("rb2510_买"), today, old}});
    // Both flags are true in every row, even where the lots are 0, so the outcome has to come from
    // the lots themselves.
    m_fx.ticket->onPositionClickedWithOffsetInfo(QStringLiteral("rb2510"), 3, QStringLiteral("买入"), offsetMode, true,
                                                 true, today, old);
    QVERIFY(m_fx.ticket->findChild<QRadioButton*>(checkedRadio)->isChecked());
    QCOMPARE(child<QSpinBox>("m_volumeSpin")->value(), volume);
    QVERIFY(checked("m_sellRadio"));
}

void PlaceOrderEntryTest::offsetVolumeFollowUpOnlyForThatContract()
{
    // The two positions have no lot count in common, so a volume taken from the wrong one can be
    // recognised.
    holdPositions({{QStringLiteral("rb2510_买"), 2, 7}, {QStringLiteral("rb2601_买"), 4, 5}});
    m_fx.ticket->onPositionClickedWithOffsetInfo(QStringLiteral("rb2510"), 7, QStringLiteral("买入"), 1, true, true, 2,
                                                 7);
    // After the click the volume follows the offset: 7 older lots under 平仓, 2 under 平今, and 7
    // again on the way back.
    QCOMPARE(child<QSpinBox>("m_volumeSpin")->value(), 7);
    child<QRadioButton>("m_closeTodayRadio")->click();
    QCOMPARE(child<QSpinBox>("m_volumeSpin")->value(), 2);
    child<QRadioButton>("m_closeRadio")->click();
    QCOMPARE(child<QSpinBox>("m_volumeSpin")->value(), 7);

    // Another contract: the clicked position's lots are not its lots.
    edit()->setText(QStringLiteral("rb2601"));
    QCOMPARE(child<QSpinBox>("m_volumeSpin")->value(), 1);
    // Switching offsets must not bring back the 7 or 2 remembered from the rb2510 click, so the
    // volume stays at the 1 of a newly entered contract.
    child<QRadioButton>("m_openRadio")->click();
    child<QRadioButton>("m_closeRadio")->click();
    QCOMPARE(child<QSpinBox>("m_volumeSpin")->value(), 1);
}

// Supplies main() with a QApplication, which the widgets need.
QTEST_MAIN(PlaceOrderEntryTest)
#include "tst_placeOrderEntry.moc"
