// The side, offset and price picker alone: what each price type fills the box
// with from a given book, how it locks the box, the close radios it allows,
// the limit price that the first tick fills, and what it emits.
#include "ticket/OffsetPricePicker.h"
#include "widgets/ThemeColours.h"

#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Offset = OffsetPricePicker::Offset;

// Drives one real picker widget, inside a host widget made anew for every test and data row,
// through its radios and setters, and reads back the price, the locks, the styles and the signals.
// The picker asks for the book through a callback that returns m_book, so a test changes the
// market by assigning that member and then choosing a price type. Ticks come in separately through
// fillFromTick, which matters for the limit price and the last price but not for the types filled
// from the book.
Q_DECLARE_METATYPE(TicketRules::BookPrices)

namespace {

// Both daily limits are fixed and lie far from the bid and ask, so an expected 3850 or 3150 can
// only have come from a limit. An empty string stands for a side with no quote.
TicketRules::BookPrices book(const QString& bid, const QString& ask, const QString& exchange)
{
    TicketRules::BookPrices prices;
    prices.bid1 = bid;
    prices.ask1 = ask;
    prices.upperLimit = QStringLiteral("3850");
    prices.lowerLimit = QStringLiteral("3150");
    prices.exchange = exchange;
    return prices;
}

} // namespace

class OffsetPricePickerTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void priceTypeFillsFromTheBook_data();
    void priceTypeFillsFromTheBook();
    void priceTypeLocksTheBox_data();
    void priceTypeLocksTheBox();
    void firstTickFillsTheLimitPriceOnce();
    void closeRadiosFollowWhatMayBeClosed();
    void emitsOnceForEachChoice();
    void offsetLabelToggles();

private:
    // Owns the picker through Qt's parent and child link; m_picker only points at it and must not
    // be deleted by itself.
    std::unique_ptr<QWidget> m_host;
    TicketRules::BookPrices m_book;
    OffsetPricePicker* m_picker = nullptr;
};

void OffsetPricePickerTest::init()
{
    m_host = std::make_unique<QWidget>();
    m_book = book(QStringLiteral("3498"), QStringLiteral("3503"), QStringLiteral("SHFE"));
    // The lambda captures this and not a copy of the book, so whatever m_book holds at the moment
    // of the call is what the picker sees.
    m_picker = new OffsetPricePicker(m_host.get(), true, [this] { return m_book; });
    m_host->show();
}

void OffsetPricePickerTest::cleanup()
{
    // Deleting the host deletes the picker with it, while m_book, which the picker's callback
    // reads, is still there. The pointer is cleared afterwards so that it does not dangle until
    // the next init.
    m_host.reset();
    m_picker = nullptr;
}

void OffsetPricePickerTest::priceTypeFillsFromTheBook_data()
{
    QTest::addColumn<int>("priceType");
    QTest::addColumn<bool>("buy");
    QTest::addColumn<TicketRules::BookPrices>("prices");
    QTest::addColumn<double>("expected");
    const auto shfe = book(QStringLiteral("3498"), QStringLiteral("3503"), QStringLiteral("SHFE"));
    const auto cffex = book(QStringLiteral("3498"), QStringLiteral("3503"), QStringLiteral("CFFEX"));
    QTest::newRow("排队价 buy: own best bid") << 1 << true << shfe << 3498.0;
    QTest::newRow("排队价 sell: own best ask") << 1 << false << shfe << 3503.0;
    QTest::newRow("对手价 buy: the ask") << 3 << true << shfe << 3503.0;
    QTest::newRow("对手价 sell: the bid") << 3 << false << shfe << 3498.0;
    // 1234 is the price typed before the type is chosen, so expecting it means that the box was
    // left alone. A missing quote must not turn into a price of 0.
    QTest::newRow("对手价 with an empty ask keeps the box")
        << 3 << true << book(QStringLiteral("3498"), QString(), QStringLiteral("SHFE")) << 1234.0;
    QTest::newRow("市价 where market orders go: no price") << 4 << true << shfe << 0.0;
    // On CFFEX the market type fills in the day's limit on the side of the order, 3850 to buy and
    // 3150 to sell, where the SHFE row above expects 0.
    QTest::newRow("市价 on CFFEX buy: limit-up") << 4 << true << cffex << 3850.0;
    QTest::newRow("市价 on CFFEX sell: limit-down") << 4 << false << cffex << 3150.0;
    // The last price is not among the book's prices. It comes with the ticks, so choosing the type
    // changes nothing until one arrives.
    QTest::newRow("最新价 takes nothing from the book") << 2 << true << shfe << 1234.0;
}

void OffsetPricePickerTest::priceTypeFillsFromTheBook()
{
    QFETCH(int, priceType);
    QFETCH(bool, buy);
    QFETCH(TicketRules::BookPrices, prices);
    QFETCH(double, expected);
    // The order matters: 1234 is entered under the limit type, where the box is free, and the side
    // is set before the final choice because the side picks bid or ask. The row's book goes in
    // last, so that choice is what fills from it.
    m_picker->choosePriceType(0);
    m_picker->priceSpin()->setValue(1234);
    m_picker->checkSide(buy);
    m_book = prices;
    m_picker->choosePriceType(priceType);
    QCOMPARE(m_picker->price(), expected);
    QCOMPARE(m_picker->priceTypeButton()->text(), TicketRules::priceTypeWord(priceType));
}

void OffsetPricePickerTest::priceTypeLocksTheBox_data()
{
    QTest::addColumn<int>("priceType");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("colour");
    QTest::newRow("限价 is typed") << 0 << true << false << "black";
    // There are two kinds of lock. The queue and last price types disable the box, while the
    // opponent and market types leave it enabled but read only, so both flags have to be checked.
    QTest::newRow("排队价 locked") << 1 << false << false << ThemeColours::lightName(ThemeColour::PriceQueue);
    QTest::newRow("最新价 locked") << 2 << false << false << ThemeColours::lightName(ThemeColour::Up);
    QTest::newRow("对手价 read only") << 3 << true << true << ThemeColours::lightName(ThemeColour::PriceOpponent);
    QTest::newRow("市价 read only") << 4 << true << true << ThemeColours::lightName(ThemeColour::PriceLast);
}

void OffsetPricePickerTest::priceTypeLocksTheBox()
{
    QFETCH(int, priceType);
    QFETCH(bool, enabled);
    QFETCH(bool, readOnly);
    QFETCH(QString, colour);
    // From 限价, which is not the type checked at the start (对手价 is).
    m_picker->priceTypeRadio(0)->click();
    QVERIFY(m_picker->priceSpin()->isEnabled());
    QVERIFY(!m_picker->priceSpin()->isReadOnly());
    // click() goes the way a user's click does, with its signals, so this also tests that the
    // radio is wired to the lock and to the button's colour.
    m_picker->priceTypeRadio(priceType)->click();
    QCOMPARE(m_picker->priceTypeId(), priceType);
    QCOMPARE(m_picker->priceSpin()->isEnabled(), enabled);
    QCOMPARE(m_picker->priceSpin()->isReadOnly(), readOnly);
    QVERIFY2(m_picker->priceTypeButton()->styleSheet().contains(QStringLiteral("color: ") + colour),
             qPrintable(m_picker->priceTypeButton()->styleSheet()));
}

void OffsetPricePickerTest::firstTickFillsTheLimitPriceOnce()
{
    m_picker->priceTypeRadio(0)->click();
    m_picker->setPriceStep(1, 0.5);
    // Clears whatever the box held from the start, so that the 3500 below must come from the tick.
    m_picker->priceSpin()->setValue(0);
    m_picker->fillFromTick(QStringLiteral("rb2510"), QStringLiteral("3500"));
    QCOMPARE(m_picker->price(), 3500.0);
    // The trader's price stays under later ticks of the same contract.
    m_picker->priceSpin()->setValue(3490);
    // The contract has had its fill, so 3505 is ignored and the typed 3490 stays. The fill is
    // remembered by contract, and a tick of another one starts over.
    m_picker->fillFromTick(QStringLiteral("rb2510"), QStringLiteral("3505"));
    QCOMPARE(m_picker->price(), 3490.0);
    // Another contract's first tick fills again.
    m_picker->fillFromTick(QStringLiteral("au2512"), QStringLiteral("612.5"));
    QCOMPARE(m_picker->price(), 612.5);
    // So does the same contract chosen anew.
    m_picker->forgetFill();
    m_picker->fillFromTick(QStringLiteral("au2512"), QStringLiteral("613"));
    QCOMPARE(m_picker->price(), 613.0);

    // A clicked price is a limit price, kept under ticks whatever type was checked.
    m_picker->priceTypeRadio(3)->click();
    // The opponent type was checked, and its box is read only, so taking a clicked price has to
    // switch to type 0 as well. The tick at 620 must then leave 3499 in place.
    m_picker->takeClickedPrice(3499, QStringLiteral("au2512"));
    QCOMPARE(m_picker->priceTypeId(), 0);
    QCOMPARE(m_picker->priceTypeButton()->text(), QStringLiteral("限价"));
    m_picker->fillFromTick(QStringLiteral("au2512"), QStringLiteral("620"));
    QCOMPARE(m_picker->price(), 3499.0);

    // 最新价 follows every tick.
    m_picker->priceTypeRadio(2)->click();
    m_picker->fillFromTick(QStringLiteral("au2512"), QStringLiteral("621"));
    QCOMPARE(m_picker->price(), 621.0);
}

void OffsetPricePickerTest::closeRadiosFollowWhatMayBeClosed()
{
    m_picker->setCloseAllowed(true, true);
    // Checks the radio that is about to be barred, since the fallback to opening can only be seen
    // on a checked one.
    m_picker->checkOffset(Offset::CloseToday);
    QCOMPARE(m_picker->openClose(), '3');
    QVERIFY(m_picker->offsetRadio(Offset::CloseToday)
                ->styleSheet()
                .contains(ThemeColours::lightName(ThemeColour::OffsetChoice)));

    // A checked radio that can no longer be clicked hands its check to 开仓.
    m_picker->setCloseAllowed(false, true);
    QVERIFY(m_picker->offsetChecked(Offset::Open));
    QCOMPARE(m_picker->openClose(), '0');
    QVERIFY(!m_picker->offsetEnabled(Offset::CloseToday));
    // The tooltip gives the reason and belongs to the barred radio alone; the close radio, still
    // allowed, must have none.
    QCOMPARE(m_picker->offsetRadio(Offset::CloseToday)->toolTip(), QStringLiteral("当前合约不支持平今或没有今仓"));
    QVERIFY(m_picker->offsetRadio(Offset::Close)->toolTip().isEmpty());
    // The highlight has to move along with the check, even though no one clicked.
    QVERIFY(
        m_picker->offsetRadio(Offset::Open)->styleSheet().contains(ThemeColours::lightName(ThemeColour::OffsetChoice)));
    QVERIFY(!m_picker->offsetRadio(Offset::CloseToday)
                 ->styleSheet()
                 .contains(ThemeColours::lightName(ThemeColour::OffsetChoice)));

    m_picker->checkOffset(Offset::Close);
    QCOMPARE(m_picker->openClose(), '1');
    // Closing today's position is allowed again here, yet the check falls back to opening and not
    // to the other close radio.
    m_picker->setCloseAllowed(true, false);
    QVERIFY(m_picker->offsetChecked(Offset::Open));
    QCOMPARE(m_picker->offsetRadio(Offset::Close)->toolTip(), QStringLiteral("当前合约没有昨仓"));
}

void OffsetPricePickerTest::emitsOnceForEachChoice()
{
    QSignalSpy sides(m_picker, &OffsetPricePicker::sideChosen);
    QSignalSpy offsets(m_picker, &OffsetPricePicker::offsetChosen);
    QSignalSpy closes(m_picker, &OffsetPricePicker::closeChecked);
    QSignalSpy prices(m_picker, &OffsetPricePicker::priceChanged);

    // One click turns one radio on and the other off, which is two toggles, but the choice must be
    // announced once. The colour likewise has to leave the buy radio.
    m_picker->sellRadio()->click();
    QCOMPARE(sides.size(), 1);
    QCOMPARE(m_picker->buySell(), '1');
    QVERIFY(m_picker->sellRadio()->styleSheet().contains(ThemeColours::lightName(ThemeColour::Down)));
    QVERIFY(!m_picker->buyRadio()->styleSheet().contains(ThemeColours::lightName(ThemeColour::Up)));

    // click() does nothing on a disabled button, so these counts also need both close radios to be
    // enabled at the start.
    m_picker->offsetRadio(Offset::CloseToday)->click();
    m_picker->offsetRadio(Offset::Close)->click();
    m_picker->offsetRadio(Offset::Open)->click();
    QCOMPARE(offsets.size(), 3);
    // Opening emits offsetChosen but not closeChecked, hence three against two. The number sent
    // for closing today is 2, which is not the '3' that openClose() gives for it.
    QCOMPARE(closes.size(), 2);
    QCOMPARE(closes.at(0).at(0).toInt(), 2);
    QCOMPARE(closes.at(1).at(0).toInt(), 1);

    m_picker->priceTypeRadio(0)->click();
    // Drops what the change of type may have emitted, so that the one signal counted is that of
    // the new value. 3512 is neither the bid nor the ask, so it is a real change; a spin box stays
    // silent when set to the value it has.
    prices.clear();
    m_picker->priceSpin()->setValue(3512);
    QCOMPARE(prices.size(), 1);
}

void OffsetPricePickerTest::offsetLabelToggles()
{
    QPushButton* label = m_picker->offsetButton();
    QCOMPARE(label->text(), QStringLiteral("开平"));
    label->click();
    QCOMPARE(label->text(), QStringLiteral("自动"));
    // startsWith ties the test to the colour being the first rule of the style sheet; putting
    // another before it would fail here.
    QVERIFY(label->styleSheet().startsWith(QStringLiteral("QPushButton { color: red;")));
    label->click();
    QCOMPARE(label->text(), QStringLiteral("开平"));
    QVERIFY(label->styleSheet().startsWith(QStringLiteral("QPushButton { color: black;")));
}

// Real widgets are created and shown, so a full GUI application is needed.
QTEST_MAIN(OffsetPricePickerTest)
#include "tst_offsetPricePicker.moc"
