// The ticket's ladder, price types, price fill, ladder clicks and the margin
// and fee figures.
#include "TicketTestSupport.h"
#include "widgets/ThemeColours.h"

#include "positions/accountCalculator.h"
#include "ticket/placeOrder.h"
#include "ticket/placeOrderTab.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>

#include <cfloat>
#include <memory>

using namespace TicketTest;

// These tests drive a placeOrder ticket through its child widgets and slots, then read back label
// texts, label colours and the price box. A test sets rates or ticks in the InstrumentConfig
// singleton where it needs them, enters a contract, and feeds quote records. The checked price
// type turns those into a price, from which margin, fee and available money follow. Price type,
// direction, volume and offset are changed by clicking or setting the named controls, so the
// ticket's own signal wiring is exercised too. The singleton is shared by the whole process, so it
// is reset before and after each test.
class PlaceOrderLadderTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup by name around every test function, and again for each row of
    // a data-driven one, so no row sees the ticket state another row left behind.
    void init();
    void cleanup();

    void tabHoldsTheTicket();
    void ladderRowsCarryNamesAndProperties();
    void batchWithoutTheContractChangesNothing();
    // A slot ending in _data supplies the rows for the slot of the same name without the suffix.
    // The pairing is by name only, so both must be renamed together.
    void quotesShowAsTheirRecords_data();
    void quotesShowAsTheirRecords();
    void farLevelsHideHugeValues();
    void checkedTypeRulesFromTheFirstTick();
    void limitTakesFirstLastPriceThenKeepsUsers();
    void lastPriceFollowsEveryUpdate();
    void marketPriceOutsideCffexStaysZero();
    void marketPriceOnCffexTakesLimits();
    void queueAndOpponentFollowDirection();
    void cacheFillsLadderWithoutLastRow();
    void quoteBoardClickFillsTicket_data();
    void quoteBoardClickFillsTicket();
    void ladderClickSwitchesToLimit();
    void ladderClickIgnoresEmptyZeroAndNames_data();
    void ladderClickIgnoresEmptyZeroAndNames();
    void feeTexts_data();
    void feeTexts();
    void marginAtTheOrderPrice();
    void commissionWithoutMarginShowsDashes();
    void offsetLabelToggles();
    void ladderColoursFollowPreSettlement_data();
    void ladderColoursFollowPreSettlement();
    void staleWhileFeedDownUntilFreshTick();
    void sellMarginUsesShortRatios();
    void figuresAreThoseOfTheWholeOrder_data();
    void figuresAreThoseOfTheWholeOrder();
    void radiosKeepCircleAndDisabledLookGrey();

private:
    // Serves names known at compile time. Tests that build a name at run time or take it from a
    // data row call findChild on the ticket directly.
    template <typename T> T* child(const char* name) const { return TicketTest::namedChild<T>(m_ticket.get(), name); }
    QString text(const char* labelName) const { return child<QLabel>(labelName)->text(); }
    void enter(const QString& code) { child<QLineEdit>("m_symbolEdit")->setText(code); }
    double price() const { return child<QDoubleSpinBox>("m_priceSpin")->value(); }
    // Sends a batch of exactly one text record. Tests about batches with several contracts call
    // showMarketRecords themselves, and quotesShowAsTheirRecords uses onMarketDataReady for typed
    // quotes.
    void feed(const QMap<QString, QString>& record) { m_ticket->showMarketRecords({record}); }
    QString ladderText() const;
    // The colour the label paints its text in.
    QColor colourOf(const QString& labelName) const
    {
        auto* label = m_ticket->findChild<QLabel*>(labelName);
        label->ensurePolished();
        return label->palette().color(label->foregroundRole());
    }

    // Declared before m_ticket, so that if cleanup did not run, the ticket would still be
    // destroyed before the directory its catalogue was loaded from.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<placeOrder> m_ticket;
};

// The order matters: the singleton is emptied, the catalogue is loaded into it, and only then is
// the ticket built, so the ticket starts with the standard contracts known. A failed QVERIFY here
// leaves init early, and Qt Test then skips the test function.
void PlaceOrderLadderTest::init()
{
    InstrumentConfig::instance()->resetForTesting();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(loadCatalogue(*m_dir, standardContracts()));
    m_ticket = std::make_unique<placeOrder>();
    m_ticket->show();
}

// Takes things down in the reverse order of init: the ticket goes while the configuration and the
// directory still exist. Resetting an empty unique_ptr does nothing, so this also works after init
// stopped halfway.
void PlaceOrderLadderTest::cleanup()
{
    m_ticket.reset();
    m_dir.reset();
    InstrumentConfig::instance()->resetForTesting();
}

// The rows cover a rise, a fall and no change against the pre-settlement price, each with a
// contract of a different number of decimals, so both the formatting and the three colour cases
// are compared.
void PlaceOrderLadderTest::quotesShowAsTheirRecords_data()
{
    QTest::addColumn<QString>("contract");
    QTest::addColumn<double>("last");
    QTest::addColumn<double>("preSettle");
    QTest::newRow("whole prices, rise") << QStringLiteral("rb2510") << 3512.0 << 3500.0;
    QTest::newRow("two decimals, fall") << QStringLiteral("au2512") << 780.48 << 781.0;
    QTest::newRow("one decimal, unchanged") << QStringLiteral("IF2509") << 3820.4 << 3820.4;
}

// Two tickets get the same quote by different routes: byRecord through its text record, m_ticket
// as the typed quote. The test holds no expected texts of its own; it requires both routes to give
// equal texts, colours and box price.
void PlaceOrderLadderTest::quotesShowAsTheirRecords()
{
    // The worker hands the ticket quotes; the ladder, the price box and the
    // colours are those of the quote's record, level by level.
    QFETCH(QString, contract);
    QFETCH(double, last);
    QFETCH(double, preSettle);
    auto quote = std::make_shared<MarketQuote>();
    quote->contract = contract;
    // Taken from the catalogue that init loaded, so the record made by toRecord is formatted with
    // the contract's own precision.
    quote->decimals = InstrumentConfig::instance()->priceDecimals(contract);
    quote->lastPrice = last;
    quote->preSettlement = preSettle;
    quote->upperLimit = preSettle * 1.1;
    quote->lowerLimit = preSettle * 0.9;
    // Steps each level 0.2 further from the last price and gives each its own volume. With last
    // 3512 and k = 0 that is bid 3511.8 for 10 and ask 3512.2 for 20, so a swapped side or a
    // shifted level would show up as a difference.
    for (size_t k = 0; k < quote->levels.size(); ++k)
        quote->levels[k] = {last - 0.2 * double(k + 1), double(10 + k), last + 0.2 * double(k + 1), double(20 + k)};
    quote->levels[4].askPrice = DBL_MAX; // a level the exchange leaves empty

    placeOrder byRecord;
    // The expected colours below are read straight from this ticket's palettes without
    // ensurePolished, so it is shown first, which polishes its labels.
    byRecord.show();
    byRecord.findChild<QLineEdit*>(QStringLiteral("m_symbolEdit"))->setText(contract);
    byRecord.showMarketRecords({quote->toRecord()});
    enter(contract);
    m_ticket->onMarketDataReady({quote});

    // Guards the comparisons below: two tickets that both ignored the quote would have equal blank
    // ladders and pass.
    QVERIFY(!text("m_lastPriceLabel").isEmpty());
    for (const char* side : {"sell", "buy"}) {
        // Rows 0 to 4 are the five quoted levels and row 5 holds the limit prices, so the loop
        // covers the limits as well.
        for (int i = 0; i < 6; ++i) {
            for (const char* what : {"Price", "Volume"}) {
                const QString name = QStringLiteral("m_%1%2_%3").arg(QLatin1String(side), QLatin1String(what)).arg(i);
                auto* shown = m_ticket->findChild<QLabel*>(name);
                auto* expected = byRecord.findChild<QLabel*>(name);
                QCOMPARE(shown->text(), expected->text());
                QCOMPARE(colourOf(name), expected->palette().color(expected->foregroundRole()));
            }
        }
    }
    QCOMPARE(text("m_lastPriceLabel"), byRecord.findChild<QLabel*>(QStringLiteral("m_lastPriceLabel"))->text());
    QCOMPARE(price(), byRecord.findChild<QDoubleSpinBox*>(QStringLiteral("m_priceSpin"))->value());
}

// Flattens the ladder into one string: price and volume of six rows on both sides, then the last
// price and the box price, joined by bars. Comparing two such snapshots shows a change in any of
// these 26 values at once.
QString PlaceOrderLadderTest::ladderText() const
{
    QStringList parts;
    for (const char* side : {"sell", "buy"}) {
        for (int i = 0; i < 6; ++i) {
            parts
                << m_ticket->findChild<QLabel*>(QStringLiteral("m_%1Price_%2").arg(QLatin1String(side)).arg(i))->text()
                << m_ticket->findChild<QLabel*>(QStringLiteral("m_%1Volume_%2").arg(QLatin1String(side)).arg(i))
                       ->text();
        }
    }
    parts << text("m_lastPriceLabel") << QString::number(price());
    return parts.join(QLatin1Char('|'));
}

void PlaceOrderLadderTest::tabHoldsTheTicket()
{
    placeOrderTab tab;
    QCOMPARE(tab.count(), 1);
    QCOMPARE(tab.tabText(0), QStringLiteral("标准下单板"));
    QVERIFY(tab.placeOrderWidget());
    // QCOMPARE needs both arguments to have the same type, hence the cast to QWidget*. The check
    // itself is on identity: the page is the very ticket that placeOrderWidget returns.
    QCOMPARE(tab.widget(0), static_cast<QWidget*>(tab.placeOrderWidget()));
}

// Finds the labels by the names the other tests rely on, m_sellPrice_0 to m_sellPrice_5 and the
// same for buy, and checks that each carries its side in priceType and some valid level. The value
// of level is not pinned down here.
void PlaceOrderLadderTest::ladderRowsCarryNamesAndProperties()
{
    for (const char* side : {"sell", "buy"}) {
        for (int i = 0; i < 6; ++i) {
            auto* label = m_ticket->findChild<QLabel*>(QStringLiteral("m_%1Price_%2").arg(QLatin1String(side)).arg(i));
            // The pointer is checked before the lines below use it, and a failure prints which
            // side lacks the label.
            QVERIFY2(label, side);
            QCOMPARE(label->property("priceType").toString(), QString::fromLatin1(side));
            QVERIFY(label->property("level").isValid());
            QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
        }
    }
    // Initial state: buy, open, 对手价 checked, and the button and price box say so.
    QVERIFY(child<QRadioButton>("m_buyRadio")->isChecked());
    QVERIFY(child<QRadioButton>("m_openRadio")->isChecked());
    QVERIFY(child<QRadioButton>("m_opponentRadio")->isChecked());
    QCOMPARE(child<QPushButton>("m_priceTypeButton")->text(), QStringLiteral("对手价"));
    QVERIFY(child<QDoubleSpinBox>("m_priceSpin")->isReadOnly());
    QCOMPARE(text("m_orderTypeLabel"), QStringLiteral("普通"));
    QVERIFY(child<QRadioButton>("m_marketRadio")->isEnabled());

    // Set before the second ticket is built, because that ticket is inspected straight after
    // construction. The ticket from init was built with simulation off, which is why its market
    // radio could be checked as enabled above.
    InstrumentConfig::instance()->setSimulation(true);
    placeOrder simulated;
    QVERIFY(!simulated.findChild<QRadioButton*>(QStringLiteral("m_marketRadio"))->isEnabled());
}

// Takes a snapshot after a real tick, sends a batch in which no record is for the ticket's
// contract, and expects the same snapshot. The RB2510 record shows that codes are matched with
// regard to case.
void PlaceOrderLadderTest::batchWithoutTheContractChangesNothing()
{
    enter(QStringLiteral("rb2510"));
    // The prices passed to quote run last, bid, ask, limit up, limit down. Here that is 3500 last,
    // 3499 bid, 3501 ask, 3800 up and 3200 down.
    feed(quote(QStringLiteral("rb2510"), QStringLiteral("3500"), QStringLiteral("3499"), QStringLiteral("3501"),
               QStringLiteral("3800"), QStringLiteral("3200")));
    const QString before = ladderText();
    // Makes sure the first record did reach the ladder; otherwise the final comparison would hold
    // between two empty snapshots.
    QVERIFY(before.contains(QLatin1String("3500")));

    m_ticket->showMarketRecords({quote(QStringLiteral("rb2601"), QStringLiteral("3600"), QStringLiteral("3599"),
                                       QStringLiteral("3601"), QStringLiteral("3900"), QStringLiteral("3300")),
                                 quote(QStringLiteral("RB2510"), QStringLiteral("3700"), QStringLiteral("3699"),
                                       QStringLiteral("3701"), QStringLiteral("3900"), QStringLiteral("3300"))});
    QCOMPARE(ladderText(), before);
}

// Record fields count levels from 1 and label names from 0, so askPrice3 lands in m_sellPrice_2. A
// huge value on a far level is shown as 0, while the same value on the first level is shown
// exactly as it came.
void PlaceOrderLadderTest::farLevelsHideHugeValues()
{
    enter(QStringLiteral("rb2510"));
    // This is the largest double written with 17 significant digits, the form in which an empty
    // price level arrives as text.
    const QString huge = QStringLiteral("1.7976931348623157e+308");
    auto record = quote(QStringLiteral("rb2510"), QStringLiteral("3500"), QStringLiteral("3499"), huge,
                        QStringLiteral("3800"), QStringLiteral("3200"));
    record.insert(QStringLiteral("askPrice3"), huge);
    record.insert(QStringLiteral("askVolume3"), QStringLiteral("0"));
    record.insert(QStringLiteral("bidPrice5"), QStringLiteral("3495"));
    feed(record);
    QCOMPARE(text("m_sellPrice_2"), QStringLiteral("0")); // 卖3
    QCOMPARE(text("m_sellVolume_2"), QStringLiteral("0"));
    QCOMPARE(text("m_sellPrice_0"), huge);                   // 卖1 shows what comes
    QCOMPARE(text("m_buyPrice_4"), QStringLiteral("3495"));  // 买5
    QCOMPARE(text("m_sellPrice_5"), QStringLiteral("3800")); // limit up
    QCOMPARE(text("m_buyPrice_5"), QStringLiteral("3200"));  // limit down
    // The limit row has a price but no volume, so its volume label stays empty rather than showing
    // 0.
    QCOMPARE(text("m_sellVolume_5"), QString());
    QCOMPARE(text("m_lastPriceLabel"), QStringLiteral("3500"));
}

// Goes through two ticks under the starting price type and one after a switch. The box follows the
// ask from 3501 to 3512, then holds 3512 although the last tick brings an ask of 3521 and a last
// price of 3520.
void PlaceOrderLadderTest::checkedTypeRulesFromTheFirstTick()
{
    // 对手价 is checked at start: the box takes the ask of a buy at every tick, not the first last price.
    enter(QStringLiteral("rb2510"));
    feed(quote(QStringLiteral("rb2510"), QStringLiteral("3500"), QStringLiteral("3499"), QStringLiteral("3501"),
               QStringLiteral("3800"), QStringLiteral("3200")));
    QCOMPARE(price(), 3501.0);
    feed(quote(QStringLiteral("rb2510"), QStringLiteral("3510"), QStringLiteral("3509"), QStringLiteral("3512"),
               QStringLiteral("3800"), QStringLiteral("3200")));
    QCOMPARE(price(), 3512.0);

    // Switching to 限价 keeps the price the box holds.
    child<QRadioButton>("m_limitRadio")->click();
    feed(quote(QStringLiteral("rb2510"), QStringLiteral("3520"), QStringLiteral("3519"), QStringLiteral("3521"),
               QStringLiteral("3800"), QStringLiteral("3200")));
    QCOMPARE(price(), 3512.0);
}

// Under 限价 the box is filled once per contract, by the first last price after the contract was
// entered. Later ticks must not overwrite what the user typed, and entering another contract arms
// the one-time fill again.
void PlaceOrderLadderTest::limitTakesFirstLastPriceThenKeepsUsers()
{
    enter(QStringLiteral("au2512"));
    child<QRadioButton>("m_limitRadio")->click();
    feed(quote(QStringLiteral("au2512"), QStringLiteral("780.5"), QStringLiteral("780.48"), QStringLiteral("780.52"),
               QStringLiteral("850"), QStringLiteral("700")));
    QCOMPARE(price(), 780.5);
    // Decimals and step belong to the contract: au2512 trades in steps of 0.02, so the box needs
    // two decimals or it would round 780.48 to another price.
    QCOMPARE(child<QDoubleSpinBox>("m_priceSpin")->decimals(), 2);
    QCOMPARE(child<QDoubleSpinBox>("m_priceSpin")->singleStep(), 0.02);

    // Stands for the user's own entry. The next tick has a last price of 781.2, so a box that
    // still followed the market would no longer hold 779.
    child<QDoubleSpinBox>("m_priceSpin")->setValue(779.0);
    feed(quote(QStringLiteral("au2512"), QStringLiteral("781.2"), QStringLiteral("781.1"), QStringLiteral("781.3"),
               QStringLiteral("850"), QStringLiteral("700")));
    QCOMPARE(price(), 779.0);

    // A new contract takes its first last price again.
    enter(QStringLiteral("rb2510"));
    feed(quote(QStringLiteral("rb2510"), QStringLiteral("3500"), QStringLiteral("3499"), QStringLiteral("3501"),
               QStringLiteral("3800"), QStringLiteral("3200")));
    QCOMPARE(price(), 3500.0);
}

void PlaceOrderLadderTest::lastPriceFollowsEveryUpdate()
{
    enter(QStringLiteral("rb2510"));
    child<QRadioButton>("m_lastRadio")->click();
    QCOMPARE(child<QPushButton>("m_priceTypeButton")->text(), QStringLiteral("最新价"));
    QVERIFY(!child<QDoubleSpinBox>("m_priceSpin")->isEnabled());
    // Bid and ask stay at 3400 and 3600 in every tick while the last price moves, so the box can
    // match only if it takes the last price and not one of the others.
    for (const char* last : {"3500", "3512", "3490"}) {
        feed(quote(QStringLiteral("rb2510"), QString::fromLatin1(last), QStringLiteral("3400"), QStringLiteral("3600"),
                   QStringLiteral("3800"), QStringLiteral("3200")));
        QCOMPARE(price(), QString::fromLatin1(last).toDouble());
    }
}

// For a contract outside CFFEX a market order carries no price. Every tick here also brings limits
// of 3800 and 3200, so the zero shows that they are not used, neither on a tick nor when the
// direction changes.
void PlaceOrderLadderTest::marketPriceOutsideCffexStaysZero()
{
    enter(QStringLiteral("rb2510"));
    child<QRadioButton>("m_marketRadio")->click();
    QCOMPARE(child<QPushButton>("m_priceTypeButton")->text(), QStringLiteral("市价"));
    for (const char* last : {"3500", "3512"}) {
        feed(quote(QStringLiteral("rb2510"), QString::fromLatin1(last), QStringLiteral("3499"), QStringLiteral("3501"),
                   QStringLiteral("3800"), QStringLiteral("3200")));
        QCOMPARE(price(), 0.0);
    }
    child<QRadioButton>("m_sellRadio")->click();
    QCOMPARE(price(), 0.0);
}

// A CFFEX market order takes the limit price on its own side: limit up 4202.4 for a buy, limit
// down 3438.4 for a sell. There is one tick only, before the clicks, so each new price must come
// from the limits the ticket already holds.
void PlaceOrderLadderTest::marketPriceOnCffexTakesLimits()
{
    enter(QStringLiteral("IF2509"));
    feed(quote(QStringLiteral("IF2509"), QStringLiteral("3820.4"), QStringLiteral("3820.2"), QStringLiteral("3820.6"),
               QStringLiteral("4202.4"), QStringLiteral("3438.4")));
    child<QRadioButton>("m_marketRadio")->click();
    QVERIFY(child<QDoubleSpinBox>("m_priceSpin")->isReadOnly());
    QCOMPARE(price(), 4202.4);
    child<QRadioButton>("m_sellRadio")->click();
    QCOMPARE(price(), 3438.4);
    child<QRadioButton>("m_buyRadio")->click();
    QCOMPARE(price(), 4202.4);
}

// The two types mirror each other: 排队价 takes the price of the order's own side, 对手价 that of the
// other side. With bid 3499 and ask 3501 a buy gets 3499 or 3501, and a sell the reverse. No tick
// arrives between the clicks, so the box is refilled from the quote already shown.
void PlaceOrderLadderTest::queueAndOpponentFollowDirection()
{
    enter(QStringLiteral("rb2510"));
    feed(quote(QStringLiteral("rb2510"), QStringLiteral("3500"), QStringLiteral("3499"), QStringLiteral("3501"),
               QStringLiteral("3800"), QStringLiteral("3200")));
    child<QRadioButton>("m_queueRadio")->click();
    QVERIFY(!child<QDoubleSpinBox>("m_priceSpin")->isEnabled());
    QCOMPARE(price(), 3499.0); // buy queues on the bid
    child<QRadioButton>("m_sellRadio")->click();
    QCOMPARE(price(), 3501.0);

    child<QRadioButton>("m_opponentRadio")->click();
    QCOMPARE(child<QPushButton>("m_priceTypeButton")->text(), QStringLiteral("对手价"));
    QCOMPARE(price(), 3499.0); // a sell takes the bid
    child<QRadioButton>("m_buyRadio")->click();
    QCOMPARE(price(), 3501.0);
    // The button and the radios' own styles follow the direction.
    QVERIFY(child<QRadioButton>("m_buyRadio")->styleSheet().contains(ThemeColours::lightName(ThemeColour::Up)));
    QVERIFY(!child<QRadioButton>("m_sellRadio")->styleSheet().contains(ThemeColours::lightName(ThemeColour::Down)));

    // After the clicks the type still follows the market: the ask moves to 3506 and the buy price
    // goes with it.
    feed(quote(QStringLiteral("rb2510"), QStringLiteral("3505"), QStringLiteral("3504"), QStringLiteral("3506"),
               QStringLiteral("3800"), QStringLiteral("3200")));
    QCOMPARE(price(), 3506.0);

    child<QRadioButton>("m_limitRadio")->click();
    QVERIFY(child<QDoubleSpinBox>("m_priceSpin")->isEnabled());
    QVERIFY(!child<QDoubleSpinBox>("m_priceSpin")->isReadOnly());
}

void PlaceOrderLadderTest::cacheFillsLadderWithoutLastRow()
{
    // Stored before the contract is entered, since entering it is what makes the ticket read the
    // cached tick. No record is fed to the ticket itself in this test.
    InstrumentConfig::instance()->storeTick(quote(QStringLiteral("rb2510"), QStringLiteral("3500"),
                                                  QStringLiteral("3499"), QStringLiteral("3501"),
                                                  QStringLiteral("3800"), QStringLiteral("3200")));
    enter(QStringLiteral("rb2510"));
    QCOMPARE(text("m_buyPrice_0"), QStringLiteral("3499"));
    QCOMPARE(text("m_sellPrice_0"), QStringLiteral("3501"));
    QCOMPARE(text("m_sellPrice_5"), QStringLiteral("3800"));
    // A cached tick fills the levels, the limits and the order price, but the last price row waits
    // for a live record.
    QCOMPARE(text("m_lastPriceLabel"), QString());
    QCOMPARE(price(), 3501.0); // 对手价 of a buy
    // The value of one step is the price step times the contract size: 1 x 10 gives 10 yuan for
    // rb2510.
    QCOMPARE(text("m_contractInfoLabel"), QStringLiteral("rb2510 每跳1价值10元"));
}

void PlaceOrderLadderTest::quoteBoardClickFillsTicket_data()
{
    QTest::addColumn<QString>("priceType");
    QTest::addColumn<double>("filled");
    QTest::newRow("对手价, checked at start: the ask of a buy") << "" << 780.54;
    QTest::newRow("排队价: the bid of a buy") << "m_queueRadio" << 780.50;
    QTest::newRow("限价: the last price") << "m_limitRadio" << 780.52;
    QTest::newRow("最新价: the last price") << "m_lastRadio" << 780.52;
    QTest::newRow("市价 outside CFFEX: 0") << "m_marketRadio" << 0.0;
}

// The price type is chosen before the board click, because the click has to fill the box by the
// rule in force at that moment. The same click also enters the contract and fills the first level
// and the limits.
void PlaceOrderLadderTest::quoteBoardClickFillsTicket()
{
    QFETCH(QString, priceType);
    QFETCH(double, filled);
    if (!priceType.isEmpty())
        m_ticket->findChild<QRadioButton*>(priceType)->click();
    // The arguments after the contract run limit up, limit down, last, bid, bid volume, ask, ask
    // volume, all as text. The ladder shows these texts unchanged, so 850.00 keeps its two
    // decimals.
    m_ticket->onContractSelected(QStringLiteral("au2512"), QStringLiteral("850.00"), QStringLiteral("700.00"),
                                 QStringLiteral("780.52"), QStringLiteral("780.50"), QStringLiteral("3"),
                                 QStringLiteral("780.54"), QStringLiteral("4"));
    QCOMPARE(child<QLineEdit>("m_symbolEdit")->text(), QStringLiteral("au2512"));
    QCOMPARE(text("m_sellPrice_5"), QStringLiteral("850.00"));
    QCOMPARE(text("m_buyPrice_5"), QStringLiteral("700.00"));
    QCOMPARE(text("m_buyPrice_0"), QStringLiteral("780.50"));
    QCOMPARE(text("m_buyVolume_0"), QStringLiteral("3"));
    QCOMPARE(text("m_sellPrice_0"), QStringLiteral("780.54"));
    QCOMPARE(text("m_sellVolume_0"), QStringLiteral("4"));
    QCOMPARE(price(), filled);

    // A last price that is no number leaves the price box alone.
    m_ticket->onContractSelected(QStringLiteral("au2512"), QStringLiteral("850.00"), QStringLiteral("700.00"),
                                 QStringLiteral("--"), QStringLiteral("780.50"), QStringLiteral("3"),
                                 QStringLiteral("780.54"), QStringLiteral("4"));
    QCOMPARE(price(), filled);
}

// A press on a price label takes over that price and moves the ticket to 限价, since a type that
// follows the market would replace the clicked price at the next tick.
void PlaceOrderLadderTest::ladderClickSwitchesToLimit()
{
    enter(QStringLiteral("rb2510"));
    auto record = quote(QStringLiteral("rb2510"), QStringLiteral("3500"), QStringLiteral("3499"),
                        QStringLiteral("3501"), QStringLiteral("3800"), QStringLiteral("3200"));
    record.insert(QStringLiteral("bidPrice2"), QStringLiteral("3498"));
    feed(record);
    child<QRadioButton>("m_opponentRadio")->click();
    QCOMPARE(price(), 3501.0);

    // The record's bidPrice2 of 3498 sits in m_buyPrice_1. Only a press is sent, without a
    // release, so the label must react to the press.
    QTest::mousePress(child<QLabel>("m_buyPrice_1"), Qt::LeftButton);
    QCOMPARE(child<QPushButton>("m_priceTypeButton")->text(), QStringLiteral("限价"));
    QVERIFY(child<QRadioButton>("m_limitRadio")->isChecked());
    QCOMPARE(price(), 3498.0);
    QVERIFY(child<QDoubleSpinBox>("m_priceSpin")->isEnabled());
    QVERIFY(child<QDoubleSpinBox>("m_priceSpin")->isReadOnly()); // stays as 对手价 left it

    // The 限价 rule now keeps the clicked price on later updates.
    feed(quote(QStringLiteral("rb2510"), QStringLiteral("3510"), QStringLiteral("3509"), QStringLiteral("3511"),
               QStringLiteral("3800"), QStringLiteral("3200")));
    QCOMPARE(price(), 3498.0);
}

// Each row names a label and the text to put in it. The last row leaves both empty, which tells
// the test to press a label of the name column instead.
void PlaceOrderLadderTest::ladderClickIgnoresEmptyZeroAndNames_data()
{
    QTest::addColumn<QString>("labelName");
    QTest::addColumn<QString>("labelText");
    QTest::newRow("empty price label") << "m_buyPrice_3"
                                       << "";
    QTest::newRow("zero price") << "m_sellPrice_2"
                                << "0";
    QTest::newRow("name in a price label") << "m_sellPrice_5"
                                           << "涨停";
    QTest::newRow("name column") << ""
                                 << "";
}

// A press that yields no usable price must change neither the price type nor the box. 对手价 is the
// type to watch, because a press that was accepted would switch it to 限价.
void PlaceOrderLadderTest::ladderClickIgnoresEmptyZeroAndNames()
{
    QFETCH(QString, labelName);
    QFETCH(QString, labelText);
    enter(QStringLiteral("rb2510"));
    feed(quote(QStringLiteral("rb2510"), QStringLiteral("3500"), QStringLiteral("3499"), QStringLiteral("3501"),
               QStringLiteral("3800"), QStringLiteral("3200")));
    child<QRadioButton>("m_opponentRadio")->click();
    const double before = price();

    QLabel* target = nullptr;
    // The label in the name column is looked up by its text 买1. If none has that text, target
    // stays null and the QVERIFY below stops the test.
    if (labelName.isEmpty()) {
        const auto labels = m_ticket->findChildren<QLabel*>();
        for (QLabel* label : labels) {
            if (label->text() == QStringLiteral("买1"))
                target = label;
        }
    } else {
        target = m_ticket->findChild<QLabel*>(labelName);
        // The text is set after the feed, because a tick writes the ladder labels and would
        // replace it.
        target->setText(labelText);
    }
    QVERIFY(target);
    QTest::mousePress(target, Qt::LeftButton);
    QCOMPARE(child<QPushButton>("m_priceTypeButton")->text(), QStringLiteral("对手价"));
    QVERIFY(child<QRadioButton>("m_opponentRadio")->isChecked());
    QCOMPARE(price(), before);
}

// The rows cover three forms of the per-lot text. Equal open and close fees share one figure,
// three equal fees shrink to a single number, and an open fee unlike the close fee has all three
// written out. The last column equals openFee, since the ticket holds an opening order of one lot.
void PlaceOrderLadderTest::feeTexts_data()
{
    QTest::addColumn<double>("openFee");
    QTest::addColumn<double>("closeFee");
    QTest::addColumn<double>("closeTodayFee");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("openOrderFee"); // of the one-lot opening order on the ticket
    QTest::newRow("3/3/0") << 3.0 << 3.0 << 0.0 << "开平仓3.00 平今0.00"
                           << "3.00";
    QTest::newRow("2/2/2") << 2.0 << 2.0 << 2.0 << "2.00"
                           << "2.00";
    QTest::newRow("3/1/1") << 3.0 << 1.0 << 1.0 << "开仓3.00  平仓1.00  平今1.00"
                           << "3.00";
}

// The fee under test needs a margin rate too, because without one the ticket shows dashes for both
// figures. The margin follows from the last price: 0.1 x 3500 x 10 = 3500.
void PlaceOrderLadderTest::feeTexts()
{
    QFETCH(double, openFee);
    QFETCH(double, closeFee);
    QFETCH(double, closeTodayFee);
    QFETCH(QString, text);
    QFETCH(QString, openOrderFee);
    MarginRate margin;
    margin.longByMoney = 0.1;
    InstrumentConfig::instance()->addMarginRate(QStringLiteral("rb2510"), margin);
    CommissionRate commission;
    commission.openByVolume = openFee;
    commission.closeByVolume = closeFee;
    commission.closeTodayByVolume = closeTodayFee;
    InstrumentConfig::instance()->setCommissionRate(QStringLiteral("rb2510"), commission);

    // 限价: the order's price is the last price.
    child<QRadioButton>("m_limitRadio")->click();
    enter(QStringLiteral("rb2510"));
    feed(quote(QStringLiteral("rb2510"), QStringLiteral("3500"), QStringLiteral("3499"), QStringLiteral("3501"),
               QStringLiteral("3800"), QStringLiteral("3200")));
    // The order's own fee is shown, the three fees of one lot beside it.
    QCOMPARE(this->text("m_feeValue"), openOrderFee);
    QCOMPARE(child<QLabel>("m_feeValue")->toolTip(), QStringLiteral("每手 ") + text);
    QCOMPARE(this->text("m_feeCaption"), QStringLiteral("rb2510 手续费"));
    QCOMPARE(this->text("m_marginValue"), QStringLiteral("3500"));
    QCOMPARE(this->text("m_marginCaption"), QStringLiteral("rb2510 保证金"));
}

// Uses a margin with a rate on value and an amount per lot, to show that both parts are added. The
// first margin is 62441.6 + 5 = 62446.6, shown without decimals as 62447, while fees keep two
// decimals.
void PlaceOrderLadderTest::marginAtTheOrderPrice()
{
    MarginRate margin;
    margin.longByMoney = 0.08;
    margin.longByVolume = 5;
    InstrumentConfig::instance()->addMarginRate(QStringLiteral("au2512"), margin);
    CommissionRate commission;
    commission.openByMoney = 0.0001;
    commission.closeByMoney = 0.0001;
    commission.closeTodayByMoney = 0.0001;
    InstrumentConfig::instance()->setCommissionRate(QStringLiteral("au2512"), commission);

    enter(QStringLiteral("au2512"));
    feed(quote(QStringLiteral("au2512"), QStringLiteral("780.5"), QStringLiteral("780.48"), QStringLiteral("780.52"),
               QStringLiteral("850"), QStringLiteral("700")));
    // At the order's price, the ask of 对手价: 0.08 x 780.52 x 1000 + 5; fee 0.0001 x 780.52 x 1000
    QCOMPARE(text("m_marginValue"), QStringLiteral("62447"));
    QCOMPARE(text("m_feeValue"), QStringLiteral("78.05"));

    // A new price in the box is a new order price.
    child<QDoubleSpinBox>("m_priceSpin")->setValue(800.0);
    // At 800 the margin is 0.08 x 800 x 1000 + 5 = 64005 and the fee is 0.0001 x 800 x 1000 = 80.
    // No tick is needed; the change of the box value alone refreshes both.
    QCOMPARE(text("m_marginValue"), QStringLiteral("64005"));
    QCOMPARE(text("m_feeValue"), QStringLiteral("80.00"));

    // A market order's box holds no price (SHFE): the last price stands in.
    child<QRadioButton>("m_marketRadio")->click();
    QCOMPARE(child<QDoubleSpinBox>("m_priceSpin")->value(), 0.0);
    // From the last price 780.5: 0.08 x 780.5 x 1000 + 5 = 62445. The ask would give 62447, so the
    // figure shows which price was used.
    QCOMPARE(text("m_marginValue"), QStringLiteral("62445"));
    QCOMPARE(text("m_feeValue"), QStringLiteral("78.05"));

    // Figures for a contract other than the ticket's are ignored.
    m_ticket->updateMarginAndFeeDisplay(QStringLiteral("rb2510"), QStringLiteral("3500"));
    QCOMPARE(text("m_marginCaption"), QStringLiteral("au2512 保证金"));
}

// A missing margin rate blanks the fee as well, although the commission is known, and the captions
// lose the contract code. A tick is fed so that a missing price cannot be the cause of the dashes.
void PlaceOrderLadderTest::commissionWithoutMarginShowsDashes()
{
    CommissionRate commission;
    commission.openByVolume = 3;
    InstrumentConfig::instance()->setCommissionRate(QStringLiteral("rb2510"), commission);
    enter(QStringLiteral("rb2510"));
    feed(quote(QStringLiteral("rb2510"), QStringLiteral("3500"), QStringLiteral("3499"), QStringLiteral("3501"),
               QStringLiteral("3800"), QStringLiteral("3200")));
    QCOMPARE(text("m_feeValue"), QStringLiteral("--"));
    QCOMPARE(text("m_feeCaption"), QStringLiteral("手续费"));
    QCOMPARE(text("m_marginValue"), QStringLiteral("--"));
    QCOMPARE(text("m_marginCaption"), QStringLiteral("保证金"));
}

// Each click flips the button between 开平 and 自动. The open radio stays checked through the switch
// to 自动, so the toggle does not touch the chosen offset.
void PlaceOrderLadderTest::offsetLabelToggles()
{
    auto* button = child<QPushButton>("m_offsetButton");
    QCOMPARE(button->text(), QStringLiteral("开平"));
    button->click();
    QCOMPARE(button->text(), QStringLiteral("自动"));
    QVERIFY(button->styleSheet().contains(QLatin1String("red")));
    QVERIFY(child<QRadioButton>("m_openRadio")->isChecked());
    button->click();
    QCOMPARE(button->text(), QStringLiteral("开平"));
}

// The record stays the same for all rows; a row picks a label, the pre-settlement price to compare
// with, and whether the feed drops. 买1 at 3499 is thus green against 3500 and red against 3400.
// Volumes do not take part in the comparison: sell volumes keep the rising colour and buy volumes
// the falling one until they go stale.
void PlaceOrderLadderTest::ladderColoursFollowPreSettlement_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("preSettle");
    QTest::addColumn<bool>("stale");
    QTest::addColumn<QColor>("colour");
    const QColor red = ThemeColours::colour(ThemeColour::Up);
    const QColor green = ThemeColours::colour(ThemeColour::Down);
    const QColor black = ThemeColours::colour(ThemeColour::Text);
    const QColor grey = ThemeColours::colour(ThemeColour::Stale);
    // The record: last 3600, 卖1 3501, 卖2 3500, 买1 3499, 买2 the feed's empty marker, limits 3850 and 3150.
    QTest::newRow("卖1 above: red") << "m_sellPrice_0"
                                    << "3500" << false << red;
    QTest::newRow("卖2 equal: plain") << "m_sellPrice_1"
                                      << "3500" << false << black;
    QTest::newRow("买1 below: green") << "m_buyPrice_0"
                                      << "3500" << false << green;
    QTest::newRow("买1 above a lower reference: red") << "m_buyPrice_0"
                                                      << "3400" << false << red;
    QTest::newRow("empty level: plain") << "m_buyPrice_1"
                                        << "3500" << false << black;
    QTest::newRow("last above: red") << "m_lastPriceLabel"
                                     << "3500" << false << red;
    QTest::newRow("last below: green") << "m_lastPriceLabel"
                                       << "3700" << false << green;
    QTest::newRow("limit up: red") << "m_sellPrice_5"
                                   << "3500" << false << red;
    QTest::newRow("limit down: green") << "m_buyPrice_5"
                                       << "3500" << false << green;
    QTest::newRow("no pre-settlement: plain") << "m_sellPrice_0"
                                              << "" << false << black;
    QTest::newRow("stale above: grey") << "m_sellPrice_0"
                                       << "3500" << true << grey;
    QTest::newRow("stale below: grey") << "m_buyPrice_0"
                                       << "3500" << true << grey;
    QTest::newRow("stale last: grey") << "m_lastPriceLabel"
                                      << "3500" << true << grey;
    QTest::newRow("sell volume keeps its side") << "m_sellVolume_0"
                                                << "3500" << false << ThemeColours::colour(ThemeColour::Up);
    QTest::newRow("buy volume keeps its side") << "m_buyVolume_0"
                                               << "3500" << false << ThemeColours::colour(ThemeColour::Down);
    QTest::newRow("stale volume: grey") << "m_buyVolume_0"
                                        << "3500" << true << grey;
}

// The drop comes after the record, so the stale rows check that labels already painted are painted
// again, whatever colour they had.
void PlaceOrderLadderTest::ladderColoursFollowPreSettlement()
{
    QFETCH(QString, label);
    QFETCH(QString, preSettle);
    QFETCH(bool, stale);
    QFETCH(QColor, colour);
    enter(QStringLiteral("rb2510"));
    auto record = quote(QStringLiteral("rb2510"), QStringLiteral("3600"), QStringLiteral("3499"),
                        QStringLiteral("3501"), QStringLiteral("3850"), QStringLiteral("3150"));
    record.insert(QStringLiteral("askPrice2"), QStringLiteral("3500"));
    // Written with 17 significant digits, so the text reads back as exactly the same double and
    // can be recognised as the empty marker.
    record.insert(QStringLiteral("bidPrice2"), QString::number(DBL_MAX, 'g', 17));
    record.insert(QStringLiteral("preSettle"), preSettle);
    feed(record);
    if (stale)
        m_ticket->onMarketDataConnectionChanged(false);
    QCOMPARE(colourOf(label), colour);
}

// Staleness ends with a fresh record of the contract, not with the connection coming back. The
// test walks through drop, reconnect, records of other contracts and a record of its own, then
// checks how the cache is judged when the contract changes.
void PlaceOrderLadderTest::staleWhileFeedDownUntilFreshTick()
{
    const QColor grey = ThemeColours::colour(ThemeColour::Stale);
    // Fixes the pre-settlement price at 3500 and varies only the last price, so 3600 shows in the
    // rising colour and 3400 in the falling one. The bid of 3499 is below the reference in each
    // record and so always falls when fresh.
    auto record = [](const QString& contract, const QString& last) {
        auto r = quote(contract, last, QStringLiteral("3499"), QStringLiteral("3501"), QStringLiteral("3850"),
                       QStringLiteral("3150"));
        r.insert(QStringLiteral("preSettle"), QStringLiteral("3500"));
        return r;
    };
    enter(QStringLiteral("rb2510"));
    feed(record(QStringLiteral("rb2510"), QStringLiteral("3600")));
    QCOMPARE(colourOf(QStringLiteral("m_lastPriceLabel")), ThemeColours::colour(ThemeColour::Up));

    m_ticket->onMarketDataConnectionChanged(false);
    QCOMPARE(colourOf(QStringLiteral("m_lastPriceLabel")), grey);
    QCOMPARE(colourOf(QStringLiteral("m_sellPrice_0")), grey);
    QCOMPARE(text("m_lastPriceLabel"), QStringLiteral("3600")); // the old number stays, greyed
    // Connected again, but no tick yet: still old.
    m_ticket->onMarketDataConnectionChanged(true);
    QCOMPARE(colourOf(QStringLiteral("m_lastPriceLabel")), grey);
    // A batch of other contracts leaves the ladder old.
    m_ticket->showMarketRecords({record(QStringLiteral("rb2601"), QStringLiteral("3400")),
                                 record(QStringLiteral("au2512"), QStringLiteral("3400"))});
    QCOMPARE(colourOf(QStringLiteral("m_lastPriceLabel")), grey);
    // The first fresh record of the contract, in a batch of several.
    m_ticket->showMarketRecords({record(QStringLiteral("rb2601"), QStringLiteral("3400")),
                                 record(QStringLiteral("rb2510"), QStringLiteral("3400"))});
    QCOMPARE(colourOf(QStringLiteral("m_lastPriceLabel")), ThemeColours::colour(ThemeColour::Down));
    QCOMPARE(colourOf(QStringLiteral("m_buyPrice_0")), ThemeColours::colour(ThemeColour::Down));
    QCOMPARE(text("m_lastPriceLabel"), QStringLiteral("3400"));

    // A contract that ticked since the drop is fresh from the cache; one that did not is old.
    InstrumentConfig::instance()->storeTick(record(QStringLiteral("rb2601"), QStringLiteral("3400")));
    InstrumentConfig::instance()->storeTick(record(QStringLiteral("au2512"), QStringLiteral("3400")));
    m_ticket->onMarketDataConnectionChanged(false);
    m_ticket->showMarketRecords({record(QStringLiteral("rb2601"), QStringLiteral("3400"))});
    enter(QStringLiteral("rb2601"));
    // The feed has not been reported as connected again at this point, yet rb2601 is not grey:
    // what counts is its record since the drop.
    QCOMPARE(colourOf(QStringLiteral("m_buyPrice_0")), ThemeColours::colour(ThemeColour::Down));
    enter(QStringLiteral("au2512"));
    // The old cached price is still filled in; only its colour says that it is old.
    QCOMPARE(text("m_buyPrice_0"), QStringLiteral("3499"));
    QCOMPARE(colourOf(QStringLiteral("m_buyPrice_0")), grey);
}

// The long and short rates differ, and only the short side has an amount per lot, so every figure
// shows which pair was used. A click on a direction must recalculate at once, and a tick must keep
// to the direction chosen.
void PlaceOrderLadderTest::sellMarginUsesShortRatios()
{
    MarginRate margin;
    margin.longByMoney = 0.08;
    margin.shortByMoney = 0.1;
    margin.shortByVolume = 7;
    InstrumentConfig::instance()->addMarginRate(QStringLiteral("au2512"), margin);
    InstrumentConfig::instance()->setCommissionRate(QStringLiteral("au2512"), CommissionRate());
    // 最新价: the order's price follows the last price.
    child<QRadioButton>("m_lastRadio")->click();
    enter(QStringLiteral("au2512"));
    feed(quote(QStringLiteral("au2512"), QStringLiteral("780"), QStringLiteral("779.98"), QStringLiteral("780.02"),
               QStringLiteral("850"), QStringLiteral("700")));
    QCOMPARE(text("m_marginValue"), QStringLiteral("62400")); // 0.08 x 780 x 1000
    child<QRadioButton>("m_sellRadio")->click();
    QCOMPARE(text("m_marginValue"), QStringLiteral("78007")); // 0.1 x 780 x 1000 + 7
    feed(quote(QStringLiteral("au2512"), QStringLiteral("790"), QStringLiteral("789.98"), QStringLiteral("790.02"),
               QStringLiteral("850"), QStringLiteral("700")));
    // 0.1 x 790 x 1000 + 7 = 79007. Going back to buy at the same price gives 0.08 x 790 x 1000 =
    // 63200, without the 7.
    QCOMPARE(text("m_marginValue"), QStringLiteral("79007"));
    child<QRadioButton>("m_buyRadio")->click();
    QCOMPARE(text("m_marginValue"), QStringLiteral("63200"));
}

// A row describes one order: volume, side, offset and, if above zero, a limit price. The available
// text shows the money before and after the order. Side and offset together choose the position to
// close: a closing sell works on long lots, a closing buy on short ones.
void PlaceOrderLadderTest::figuresAreThoseOfTheWholeOrder_data()
{
    QTest::addColumn<int>("volume");
    QTest::addColumn<bool>("sell");
    QTest::addColumn<bool>("close");
    QTest::addColumn<double>("limitPrice"); // 0: the 对手价 stays
    QTest::addColumn<QString>("margin");
    QTest::addColumn<QString>("fee");
    QTest::addColumn<QString>("available");

    // IF2509 x 300: margin 0.12 long, 0.14 short; fee 0.000023 open and close, 0.00023 close today.
    // The ask 4556.8 is a buy's 对手价, the bid 4556.4 a sell's. Held: long 6 today + 4 older, short 2 older.
    QTest::newRow("one lot bought") << 1 << false << false << 0.0 << "164045"
                                    << "31.44"
                                    << "可用 2,000,000.00 → 1,835,923.76";
    QTest::newRow("10 lots bought: ten times one lot") << 10 << false << false << 0.0 << "1640448"
                                                       << "314.42"
                                                       << "可用 2,000,000.00 → 359,237.58";
    // Sold at the bid with the short rate: 0.14 x 4556.4 x 300 x 10 = 1,913,688. The fee of 314.39
    // is slightly below that of the buy because the bid is lower than the ask.
    QTest::newRow("10 lots sold: the short rate at the bid") << 10 << true << false << 0.0 << "1913688"
                                                             << "314.39"
                                                             << "可用 2,000,000.00 → 85,997.61";
    // The 4 older lots cost 4 x 0.000023 x 4556.4 x 300 = 125.76 and the 6 of today 6 x 0.00023 x
    // 4556.4 x 300 = 1886.35, together 2012.11. A closing order needs no margin, and the money
    // after it falls by the fee alone; released margin is not added.
    QTest::newRow("10 long lots closed: older at the close fee, today's at the close-today fee")
        << 10 << true << true << 0.0 << "0"
        << "2012.11"
        << "可用 2,000,000.00 → 1,997,987.89";
    QTest::newRow("2 short lots closed: older ones, the close fee") << 2 << false << true << 0.0 << "0"
                                                                    << "62.88"
                                                                    << "可用 2,000,000.00 → 1,999,937.12";
    // The limit replaces the quote in both figures: 0.12 x 4600 x 300 x 2 = 331200 and 0.000023 x
    // 4600 x 300 x 2 = 63.48.
    QTest::newRow("2 lots at a limit of 4600") << 2 << false << false << 4600.0 << "331200"
                                               << "63.48"
                                               << "可用 2,000,000.00 → 1,668,736.52";
}

// Builds the order step by step on one ticket and compares only the final figures, so they must
// not depend on values left over from the state before a step.
void PlaceOrderLadderTest::figuresAreThoseOfTheWholeOrder()
{
    QFETCH(int, volume);
    QFETCH(bool, sell);
    QFETCH(bool, close);
    QFETCH(double, limitPrice);
    QFETCH(QString, margin);
    QFETCH(QString, fee);
    QFETCH(QString, available);

    const QString contract = QStringLiteral("IF2509");
    // The braces fill the rates by position: for long and then short, the rate on value before the
    // amount per lot. The commission below follows the same pattern for open, close and close
    // today, so reordering the fields of either struct would change these numbers silently.
    InstrumentConfig::instance()->addMarginRate(contract, {0.12, 0.0, 0.14, 0.0});
    InstrumentConfig::instance()->setCommissionRate(contract, {0.000023, 0.0, 0.000023, 0.0, 0.00023, 0.0});
    // Position names are the contract code with _买 for long or _卖 for short, followed by today's
    // lots and the older lots. Positions are in place before the contract is entered.
    holdPositions({{contract + QStringLiteral("_买"), 6, 4}, {contract + QStringLiteral("_卖"), 0, 2}});
    // The account figures reach the ticket as the window passes them on.
    accountCalculator account;
    // Connected before setStaticEquity, since a signal sent earlier would not reach the ticket and
    // the available money would be unknown to it.
    connect(&account, &accountCalculator::accountDataUpdated, m_ticket.get(), &placeOrder::onAccountDataUpdated);
    account.setStaticEquity(2000000.0);

    enter(contract);
    feed(quote(contract, QStringLiteral("4556.6"), QStringLiteral("4556.4"), QStringLiteral("4556.8"),
               QStringLiteral("5000"), QStringLiteral("4100")));
    // Shown first for the ticket's plain state: one lot bought.
    QCOMPARE(text("m_marginValue"), QStringLiteral("164045"));

    // Each change of the order changes its figures.
    child<QSpinBox>("m_volumeSpin")->setValue(volume);
    child<QRadioButton>(sell ? "m_sellRadio" : "m_buyRadio")->click();
    child<QRadioButton>(close ? "m_closeRadio" : "m_openRadio")->click();
    // Clicking a disabled radio does nothing, so this confirms that the held positions enabled the
    // close radio and the click took effect. Otherwise the row would go on to check the figures of
    // an opening order.
    QCOMPARE(child<QRadioButton>("m_closeRadio")->isChecked(), close);
    if (limitPrice > 0.0) {
        // 限价 is chosen first because its rule leaves the box alone; under 对手价 the box belongs to
        // the quote.
        child<QRadioButton>("m_limitRadio")->click();
        child<QDoubleSpinBox>("m_priceSpin")->setValue(limitPrice);
    }
    QCOMPARE(text("m_marginValue"), margin);
    QCOMPARE(text("m_feeValue"), fee);
    QCOMPARE(text("m_availableValue"), available);
    // The captions stay.
    QCOMPARE(text("m_marginCaption"), contract + QStringLiteral(" 保证金"));
    QCOMPARE(text("m_feeCaption"), contract + QStringLiteral(" 手续费"));

    // New account figures move the money before and after alike.
    account.setStaticEquity(3000000.0);
    const QStringList parts = text("m_availableValue").split(QStringLiteral(" → "));
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts[0], QStringLiteral("可用 3,000,000.00"));
    const QString before = available.split(QStringLiteral(" → ")).value(1);
    const double after = QString(parts[1]).remove(QLatin1Char(',')).toDouble();
    QCOMPARE(after, QString(before).remove(QLatin1Char(',')).toDouble() + 1000000.0);
}

// Compares rendered pixels, because a style sheet on a radio can change how its circle is drawn
// without any property showing it. The ticket's radios are held against plain ones that have only
// a font size set.
void PlaceOrderLadderTest::radiosKeepCircleAndDisabledLookGrey()
{
    // The look of a radio without any sheet of the ticket's, for comparison.
    auto indicator = [](QRadioButton* radio) {
        QStyleOptionButton option;
        option.initFrom(radio);
        const QRect area = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
        return radio->grab().toImage().copy(area);
    };
    // Returns the lowest grey value in the text area, 0 being black and 255 white. The background
    // is lighter than the text, so the minimum comes from the strokes of the letters.
    auto darkestText = [&](QRadioButton* radio) {
        QStyleOptionButton option;
        option.initFrom(radio);
        const QRect area = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
        const QImage image = radio->grab().toImage();
        int darkest = 255;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                // The style's contents rectangle may reach past the edge of the picture, and
                // reading a pixel outside an image is invalid.
                if (image.rect().contains(x, y))
                    darkest = qMin(darkest, qGray(image.pixel(x, y)));
            }
        }
        return darkest;
    };
    // Every radio has been toggled once, so each carries the style it shows.
    child<QRadioButton>("m_sellRadio")->click();
    child<QRadioButton>("m_buyRadio")->click();
    auto* sell = child<QRadioButton>("m_sellRadio");
    auto* closeToday = child<QRadioButton>("m_closeTodayRadio");
    // The plain radio is unchecked, so the ticket's must be as well, or the two circles would
    // differ by their dot.
    QVERIFY(!sell->isChecked());
    QVERIFY(!closeToday->isEnabled()); // no contract, no position

    QWidget plainParent;
    // Set on the parent, from which it passes down to the radios. The font size affects the
    // layout, so it has to be settled before the pictures are compared.
    plainParent.setStyleSheet(QStringLiteral("QRadioButton { font-size: 14px; }"));
    auto* plain = new QRadioButton(sell->text(), &plainParent);
    // The circle's place depends on the size of the widget; equal sizes let the two cut-out images
    // match pixel by pixel.
    plain->resize(sell->size());
    plainParent.show();
    QCOMPARE(indicator(sell), indicator(plain));

    // Disabled text is grey, enabled text is dark.
    auto* disabledPlain = new QRadioButton(closeToday->text(), &plainParent);
    disabledPlain->resize(closeToday->size());
    // The limits of 60 and 100 leave a gap between dark and grey, so small differences in font
    // smoothing do not decide the result. The first check also proves that the measurement finds
    // dark text at all.
    QVERIFY(darkestText(disabledPlain) < 60);
    QVERIFY2(darkestText(closeToday) > 100, qPrintable(QString::number(darkestText(closeToday))));
    QCOMPARE(indicator(closeToday).size(), indicator(disabledPlain).size());
}

// Supplies the main function, which creates the application object that widgets need and runs the
// test slots. The moc file is included after it because a class with Q_OBJECT defined in a source
// file needs its generated code in the same translation unit.
QTEST_MAIN(PlaceOrderLadderTest)
#include "tst_placeOrderLadder.moc"
