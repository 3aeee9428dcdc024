/*
 * Builds the ticket's side, offset and price controls and keeps the price box filled. Signals from
 * the radios recolour the tags and are passed on to the ticket; a click on a price type goes
 * through choosePriceType, which sets the button and the box's lock and then asks the book. Ticks
 * come in through fillFromTick, which goes by the text of the price-type button. m_priceFilled and
 * m_ladderSymbol together decide whether a tick may still set a limit price.
 */
#include "ticket/OffsetPricePicker.h"

#include "base/ExchangeRules.h"
#include "base/TradeWords.h"
#include "widgets/DisplayStyle.h"
#include "widgets/ThemeColours.h"

#include <QButtonGroup>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace TicketRules;

namespace {

// Written in the light theme's colours, as every sheet: DisplayStyle::themed puts them in the trader's.
// A checked side or offset radio is a coloured tag. An unchecked one carries
// its font size only: a background or text colour in its sheet would hide the
// circle and the greyed text of a disabled radio.
QString checkedRadioStyle(const QString& background, const QString& color)
{
    // The :disabled rule needs its own text colour, as the first rule's colour would otherwise
    // hold for a disabled radio as well.
    return QStringLiteral("QRadioButton { font-size: 14px; background-color: %1; color: %2; }"
                          "QRadioButton:disabled { color: %3; }")
        .arg(background, color, ThemeColours::lightName(ThemeColour::Stale));
}

QString uncheckedRadioStyle()
{
    return QStringLiteral("QRadioButton { font-size: 14px; }");
}

// The colour of the button text and of the locked price box, by price-type id.
QString priceTypeColour(int id)
{
    switch (id) {
    case 1:
        return ThemeColours::lightName(ThemeColour::PriceQueue);
    case 2:
        return ThemeColours::lightName(ThemeColour::Up);
    case 3:
        return ThemeColours::lightName(ThemeColour::PriceOpponent);
    case 4:
        return ThemeColours::lightName(ThemeColour::PriceLast);
    default:
        return ThemeColours::lightName(ThemeColour::Text);
    }
}

QString lockedPriceStyle(const QString& color)
{
    return QStringLiteral("QDoubleSpinBox { color: %1; background-color: %2; }")
        .arg(color, ThemeColours::lightName(ThemeColour::Window));
}

} // namespace

// book has to hold a callable: the fills call it without a test, and an empty std::function
// throws.
OffsetPricePicker::OffsetPricePicker(QWidget* owner, bool marketAllowed, BookSource book)
    : QObject(owner), m_book(std::move(book))
{
    // Runs before the connections below, so the default checks made in build emit none of the
    // picker's signals.
    build(owner, marketAllowed);

    // The tags follow the side at once; what the side changes beyond the picker is the ticket's.
    for (QRadioButton* side : {m_buyRadio, m_sellRadio}) {
        // A change of side toggles both radios; only the one that gains the check passes, so
        // sideChosen comes once.
        connect(side, &QRadioButton::toggled, this, [this](bool checked) {
            if (!checked)
                return;
            updateSideStyles();
            emit sideChosen();
        });
    }
    connect(m_openRadio, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            updateSideStyles();
    });
    // The mode sent is not the group id: 平今 has id 1 and sends 2, 平仓 has id 2 and sends 1.
    connect(m_closeTodayRadio, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            emit closeChecked(2);
        updateSideStyles();
    });
    connect(m_closeRadio, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            emit closeChecked(1);
        updateSideStyles();
    });
    connect(m_offsetButton, &QPushButton::clicked, this, &OffsetPricePicker::toggleOffsetLabel);
    connect(m_offsetGroup, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            emit offsetChosen();
    });
    // Fills by code change the value too, so priceChanged does not mean that the user typed;
    // setting the value the box already has emits nothing.
    connect(m_priceSpin, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &OffsetPricePicker::priceChanged);
    // idClicked reports clicks, not setChecked, so code that checks a price-type radio has to set
    // the button and the box itself, as takeClickedPrice does.
    connect(m_priceTypeGroup, &QButtonGroup::idClicked, this, &OffsetPricePicker::choosePriceType);
}

void OffsetPricePicker::build(QWidget* owner, bool marketAllowed)
{
    m_directionLabel = new QLabel(QStringLiteral("买卖"), owner);
    m_directionLabel->setObjectName(QStringLiteral("m_directionLabel"));
    m_directionLabel->setFixedWidth(53);
    m_directionLabel->setStyleSheet(DisplayStyle::themed(QStringLiteral("font-weight: bold;")));
    m_buyRadio = new QRadioButton(TradeWords::buyOrder(), owner);
    m_buyRadio->setObjectName(QStringLiteral("m_buyRadio"));
    m_sellRadio = new QRadioButton(TradeWords::sellOrder(), owner);
    m_sellRadio->setObjectName(QStringLiteral("m_sellRadio"));
    // Radios of one parent are exclusive among themselves unless a group holds them; the three
    // groups let a side, an offset and a price type be checked at once.
    m_directionGroup = new QButtonGroup(this);
    m_directionGroup->addButton(m_buyRadio, 0);
    m_directionGroup->addButton(m_sellRadio, 1);
    m_buyRadio->setChecked(true);

    m_offsetButton = new QPushButton(QStringLiteral("开平"), owner);
    m_offsetButton->setObjectName(QStringLiteral("m_offsetButton"));
    m_offsetButton->setFlat(true);
    m_offsetButton->setFixedSize(53, 25);
    m_offsetButton->setStyleSheet(
        DisplayStyle::themed(QStringLiteral("QPushButton { color: black; border: none; }"
                                            "QPushButton:hover { color: orange; background-color: #F0F0F0; }")));
    m_openRadio = new QRadioButton(TradeWords::open(), owner);
    m_openRadio->setObjectName(QStringLiteral("m_openRadio"));
    m_closeTodayRadio = new QRadioButton(TradeWords::closeToday(), owner);
    m_closeTodayRadio->setObjectName(QStringLiteral("m_closeTodayRadio"));
    m_closeRadio = new QRadioButton(TradeWords::close(), owner);
    m_closeRadio->setObjectName(QStringLiteral("m_closeRadio"));
    m_offsetGroup = new QButtonGroup(this);
    m_offsetGroup->addButton(m_openRadio, 0);
    m_offsetGroup->addButton(m_closeTodayRadio, 1);
    m_offsetGroup->addButton(m_closeRadio, 2);
    m_openRadio->setChecked(true);
    for (QRadioButton* radio : {m_buyRadio, m_sellRadio, m_openRadio, m_closeTodayRadio, m_closeRadio})
        radio->setStyleSheet(DisplayStyle::themed(uncheckedRadioStyle()));

    m_priceTypeButton = new QPushButton(owner);
    m_priceTypeButton->setObjectName(QStringLiteral("m_priceTypeButton"));
    m_priceTypeButton->setFlat(true);
    m_priceTypeButton->setFixedWidth(60);
    setPriceTypeButton(QStringLiteral("限价"), QStringLiteral("black"));

    m_priceSpin = new QDoubleSpinBox(owner);
    m_priceSpin->setObjectName(QStringLiteral("m_priceSpin"));
    m_priceSpin->setFixedSize(120, 32);
    m_priceSpin->setAlignment(Qt::AlignCenter);
    m_priceSpin->setDecimals(2);
    // The lower bound turns a negative value into 0, which fillFromTick does not count as a filled
    // price.
    m_priceSpin->setRange(0.0, 9999999.99);
    m_priceSpin->setDecimals(0);
    m_priceSpin->setSingleStep(1.0);
    m_priceSpin->setValue(0.0);

    m_limitRadio = new QRadioButton(QStringLiteral("限价"), owner);
    m_limitRadio->setObjectName(QStringLiteral("m_limitRadio"));
    m_queueRadio = new QRadioButton(QStringLiteral("排队价"), owner);
    m_queueRadio->setObjectName(QStringLiteral("m_queueRadio"));
    m_lastRadio = new QRadioButton(QStringLiteral("最新价"), owner);
    m_lastRadio->setObjectName(QStringLiteral("m_lastRadio"));
    m_opponentRadio = new QRadioButton(QStringLiteral("对手价"), owner);
    m_opponentRadio->setObjectName(QStringLiteral("m_opponentRadio"));
    m_marketRadio = new QRadioButton(QStringLiteral("市价"), owner);
    m_marketRadio->setObjectName(QStringLiteral("m_marketRadio"));
    m_priceTypeGroup = new QButtonGroup(this);
    // These ids are what choosePriceType, priceTypeColour and fillFromBook switch on, so a
    // renumbering has to reach all of them.
    m_priceTypeGroup->addButton(m_limitRadio, 0);
    m_priceTypeGroup->addButton(m_queueRadio, 1);
    m_priceTypeGroup->addButton(m_lastRadio, 2);
    m_priceTypeGroup->addButton(m_opponentRadio, 3);
    m_priceTypeGroup->addButton(m_marketRadio, 4);
    for (QRadioButton* radio : {m_limitRadio, m_queueRadio, m_lastRadio, m_opponentRadio})
        radio->setStyleSheet(DisplayStyle::themed(QStringLiteral("QRadioButton { font-size: 16px; spacing: 5px; }")));
    m_marketRadio->setStyleSheet(
        DisplayStyle::themed(QStringLiteral("QRadioButton { font-size: 16px; spacing: 5px; font-weight: bold; }")));
    m_opponentRadio->setChecked(true);
    m_marketRadio->setEnabled(marketAllowed);
}

QRadioButton* OffsetPricePicker::offsetRadio(Offset offset) const
{
    switch (offset) {
    case Offset::CloseToday:
        return m_closeTodayRadio;
    case Offset::Close:
        return m_closeRadio;
    case Offset::Open:
        break;
    }
    return m_openRadio;
}

QRadioButton* OffsetPricePicker::priceTypeRadio(int id) const
{
    return qobject_cast<QRadioButton*>(m_priceTypeGroup->button(id));
}

bool OffsetPricePicker::buyChecked() const
{
    return m_buyRadio->isChecked();
}

char OffsetPricePicker::buySell() const
{
    return buySellCode(m_buyRadio->isChecked());
}

char OffsetPricePicker::openClose() const
{
    // 平今 is the case where neither flag is set, as one radio of the group is checked.
    return offsetCode(m_openRadio->isChecked(), m_closeRadio->isChecked());
}

bool OffsetPricePicker::offsetChecked(Offset offset) const
{
    return offsetRadio(offset)->isChecked();
}

bool OffsetPricePicker::offsetEnabled(Offset offset) const
{
    return offsetRadio(offset)->isEnabled();
}

int OffsetPricePicker::priceTypeId() const
{
    return m_priceTypeGroup->checkedId();
}

bool OffsetPricePicker::marketChecked() const
{
    return m_marketRadio->isChecked();
}

double OffsetPricePicker::price() const
{
    return m_priceSpin->value();
}

void OffsetPricePicker::checkSide(bool buy)
{
    (buy ? m_buyRadio : m_sellRadio)->setChecked(true);
}

void OffsetPricePicker::checkOffset(Offset offset)
{
    offsetRadio(offset)->setChecked(true);
}

// With 平今 checked, a call of (false, true) moves the check to 开仓, not to 平仓, and offsetChosen goes
// out from within the call.
void OffsetPricePicker::setCloseAllowed(bool closeToday, bool close)
{
    m_closeTodayRadio->setEnabled(closeToday);
    m_closeTodayRadio->setToolTip(closeToday ? QString() : QStringLiteral("当前合约不支持平今或没有今仓"));
    m_closeRadio->setEnabled(close);
    m_closeRadio->setToolTip(close ? QString() : QStringLiteral("当前合约没有昨仓"));
    // A checked radio that cannot be clicked would still send its offset.
    if ((m_closeTodayRadio->isChecked() && !closeToday) || (m_closeRadio->isChecked() && !close))
        m_openRadio->setChecked(true);
    updateSideStyles();
}

// Works from the checked states alone, so it may be called again at any time; the radio that lost
// its check drops its tag here.
void OffsetPricePicker::updateSideStyles()
{
    m_buyRadio->setStyleSheet(DisplayStyle::themed(
        m_buyRadio->isChecked() ? checkedRadioStyle(ThemeColours::lightName(ThemeColour::Up),
                                                    ThemeColours::lightName(ThemeColour::AccentText))
                                : uncheckedRadioStyle()));
    m_sellRadio->setStyleSheet(DisplayStyle::themed(
        m_sellRadio->isChecked() ? checkedRadioStyle(ThemeColours::lightName(ThemeColour::Down),
                                                     ThemeColours::lightName(ThemeColour::AccentText))
                                 : uncheckedRadioStyle()));
    const QString offsetChecked = checkedRadioStyle(ThemeColours::lightName(ThemeColour::OffsetChoice),
                                                    ThemeColours::lightName(ThemeColour::OffsetChoiceText));
    for (QRadioButton* radio : {m_openRadio, m_closeTodayRadio, m_closeRadio})
        radio->setStyleSheet(DisplayStyle::themed(radio->isChecked() ? offsetChecked : uncheckedRadioStyle()));
}

void OffsetPricePicker::toggleOffsetLabel()
{
    // The label's text is itself the state, so the words compared and written here have to match
    // the one build gives the button.
    const bool toAuto = m_offsetButton->text() == QStringLiteral("开平");
    m_offsetButton->setText(toAuto ? QStringLiteral("自动") : QStringLiteral("开平"));
    m_offsetButton->setStyleSheet(
        DisplayStyle::themed(QStringLiteral("QPushButton { color: %1; border: none; }"
                                            "QPushButton:hover { color: orange; background-color: #F0F0F0; }")
                                 .arg(toAuto ? QStringLiteral("red") : QStringLiteral("black"))));
}

// The text is more than a label: choosePriceType compares it to see a change, and fillFromTick
// picks its rule by it.
void OffsetPricePicker::setPriceTypeButton(const QString& text, const QString& color)
{
    m_priceTypeButton->setText(text);
    m_priceTypeButton->setStyleSheet(
        DisplayStyle::themed(QStringLiteral("QPushButton { color: %1; border: none; }").arg(color)));
}

void OffsetPricePicker::choosePriceType(int id)
{
    const QString word = priceTypeWord(id);
    if (word.isEmpty())
        return;
    // A second click on the same type skips the restyling but still fetches a fresh price below.
    if (m_priceTypeButton->text() != word) {
        // The box repeats the colour that priceTypeColour gives the button, so the two switches
        // are to be changed together.
        setPriceTypeButton(word, priceTypeColour(id));
        switch (id) {
        case 0:
            // Types 1 and 2 lock the box by disabling it, 3 and 4 by making it read-only, so both
            // are undone for 限价.
            m_priceSpin->setEnabled(true);
            m_priceSpin->setReadOnly(false);
            m_priceSpin->setStyleSheet(QString());
            break;
        case 1:
            m_priceSpin->setEnabled(false);
            m_priceSpin->setStyleSheet(
                DisplayStyle::themed(lockedPriceStyle(ThemeColours::lightName(ThemeColour::PriceQueue))));
            break;
        case 2:
            m_priceSpin->setEnabled(false);
            m_priceSpin->setStyleSheet(
                DisplayStyle::themed(lockedPriceStyle(ThemeColours::lightName(ThemeColour::Up))));
            break;
        case 3:
            m_priceSpin->setReadOnly(true);
            m_priceSpin->setStyleSheet(
                DisplayStyle::themed(lockedPriceStyle(ThemeColours::lightName(ThemeColour::PriceOpponent))));
            break;
        case 4:
            m_priceSpin->setReadOnly(true);
            m_priceSpin->setStyleSheet(
                DisplayStyle::themed(lockedPriceStyle(ThemeColours::lightName(ThemeColour::PriceLast))));
            break;
        }
    }
    // Nothing is fetched for 限价 and 最新价: the first keeps the price in the box, the second keeps it
    // until fillFromTick brings the last price.
    fillFromBook(id);
}

// True says that the type takes its price from the book, not that a price was found: without one
// the box keeps its old value.
bool OffsetPricePicker::fillFromBook(int priceTypeId)
{
    switch (priceTypeId) {
    case 1:
        fillQueuePrice();
        return true;
    case 3:
        fillOpponentPrice();
        return true;
    case 4:
        fillMarketPrice();
        return true;
    default:
        return false;
    }
}

// The checked side goes into the choice, yet the picker does not refill at once when the side
// changes; that is left to whoever hears sideChosen.
void OffsetPricePicker::fillQueuePrice()
{
    if (const auto price = queueFillPrice(m_buyRadio->isChecked(), m_book())) {
        m_priceSpin->setValue(*price);
        qDebug() << "排队价已更新:" << *price;
    }
}

void OffsetPricePicker::fillOpponentPrice()
{
    if (const auto price = opponentFillPrice(m_buyRadio->isChecked(), m_book()))
        m_priceSpin->setValue(*price);
}

// The last price and the ladder's levels are not passed on: the exchange, the side and the two
// limits go in. No result leaves the box as it was.
void OffsetPricePicker::fillMarketPrice()
{
    const BookPrices book = m_book();
    const auto price = marketFillPrice(book.exchange, m_buyRadio->isChecked(), book.upperLimit, book.lowerLimit);
    if (!price)
        return;
    m_priceSpin->setValue(*price);
    if (ExchangeRules::of(book.exchange).marketAsLimit)
        qDebug() << "市价已更新:" << *price;
}

// For 限价, a first tick at 3500 fills the box; if the user then types 3490, a tick at 3505 leaves
// it, as the contract is the same and the price counts as filled. 排队价, 最新价 and 对手价 follow each
// tick that yields a price. 市价 has no branch, so a tick does not move it.
void OffsetPricePicker::fillFromTick(const QString& contract, const QString& lastPrice)
{
    const QString priceType = m_priceTypeButton->text();
    if (priceType == QStringLiteral("限价")) {
        const auto last = numberOf(lastPrice);
        if ((!m_priceFilled || contract != m_ladderSymbol) && last) {
            m_priceSpin->setValue(*last);
            m_priceFilled = true;
        }
    } else if (priceType == QStringLiteral("排队价")) {
        fillQueuePrice();
    } else if (priceType == QStringLiteral("最新价")) {
        if (const auto last = numberOf(lastPrice))
            m_priceSpin->setValue(*last);
    } else if (priceType == QStringLiteral("对手价")) {
        fillOpponentPrice();
    }
    // Whatever type filled the box, a later switch to 限价 keeps that price.
    if (m_priceSpin->value() > 0.0)
        m_priceFilled = true;
    // Recorded under the other types as well, so after a switch to 限价 the next tick of the same
    // contract is not taken for a new one.
    m_ladderSymbol = contract;
}

void OffsetPricePicker::takeClickedPrice(double price, const QString& contract)
{
    // The button has to name 限价 before the next tick, or fillFromTick would overwrite the clicked
    // price by the rule of the former type.
    setPriceTypeButton(QStringLiteral("限价"), QStringLiteral("black"));
    m_limitRadio->setChecked(true);
    m_priceSpin->setEnabled(true);
    m_priceSpin->setStyleSheet(QString());
    m_priceSpin->setValue(price);
    // The clicked price is the user's: later ticks leave it.
    m_priceFilled = true;
    m_ladderSymbol = contract;
}

void OffsetPricePicker::forgetFill()
{
    m_priceFilled = false;
    m_ladderSymbol.clear();
}

void OffsetPricePicker::setPriceStep(int decimals, double step)
{
    // The box rounds its value to its decimals: with none, 3500.2 becomes 3500, so the decimals
    // have to be set before a price is filled.
    m_priceSpin->setDecimals(decimals);
    m_priceSpin->setSingleStep(step);
}

// m_priceFilled is left as it is, so if it was set, the next tick of the same contract does not
// refill a limit price; forgetFill allows that.
void OffsetPricePicker::clearPrice()
{
    m_priceSpin->setValue(0.0);
}
