/*
 * Key presses, ladder double-clicks and button clicks end here as TicketOrders, along two paths.
 * Orders read from the ticket's boxes pass through sendWithOffsets, which lets OffsetPlan replace
 * them by one or more legs while 自动 is on; closes and reversals come from ClosePlan through
 * sendPlanned. Both paths meet in submitOrders, which notes accepted orders in m_sentCloses so
 * that the next plan takes them into account through workingOrders(). buildFastEntry has to run
 * before buildFastButtons, and connectFastEntry after the ticket's child widgets exist.
 */
#include "ticket/placeOrder.h"

#include "base/Clock.h"
#include "base/ExchangeRules.h"
#include "base/TradeWords.h"
#include "catalogue/InstrumentConfig.h"
#include "catalogue/QuoteRecordKeys.h"
#include "catalogue/SymbolSelectorPanel.h"
#include "positions/ClosePreset.h"
#include "ticket/ContractEntry.h"
#include "ticket/DepthLadder.h"
#include "ticket/FastEntryTexts.h"
#include "ticket/OffsetPlan.h"
#include "ticket/OffsetPricePicker.h"
#include "ticket/OrderSubmission.h"
#include "ticket/TicketRules.h"
#include "widgets/DisplayStyle.h"
#include "widgets/MessageBoxSeam.h"
#include "widgets/ThemeColours.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

// Fast entry: the keys, 自动's offsets, click-to-trade and the own-order marks
// of the ladder, the position line and 平仓 / 反手 / 清仓. The decisions are made
// by the plain classes (OffsetPlan, ClosePlan, TicketKeys, LadderMarks); this
// file reads the ticket's boxes for them and shows what they decided.

using namespace TicketRules;

namespace {

// The word shown for one leg of a plan. Code '1' alone depends on the exchange: where today's lots
// are told apart it reads as closing yesterday's, elsewhere it gets the general word for its code.
QString offsetWordOf(char openClose, const QString& exchange)
{
    if (openClose == '1' && ExchangeRules::of(exchange).tellsTodayApart)
        return TradeWords::closeYesterday();
    return TradeWords::offsetOfCode(QString(QLatin1Char(openClose)));
}

} // namespace

// Makes the widgets and wires the three buttons, but places nothing: the buttons get their layout
// in buildFastButtons. The plan label starts hidden and appears once showAutoOffsets has a plan to
// tell.
void placeOrder::buildFastEntry()
{
    m_positionLine = new QLabel(this);
    m_positionLine->setObjectName(QStringLiteral("m_positionLine"));
    m_positionLine->setStyleSheet(DisplayStyle::themed(
        QStringLiteral("color: %1; font-size: 13px;").arg(ThemeColours::lightName(ThemeColour::Text))));
    m_autoPlanLabel = new QLabel(this);
    m_autoPlanLabel->setObjectName(QStringLiteral("m_autoPlanLabel"));
    // Red as the 自动 label it explains.
    m_autoPlanLabel->setStyleSheet(DisplayStyle::themed(
        QStringLiteral("color: %1; font-size: 12px;").arg(ThemeColours::lightName(ThemeColour::Error))));
    m_autoPlanLabel->hide();

    m_closePositionButton = new QPushButton(QStringLiteral("平仓"), this);
    m_closePositionButton->setObjectName(QStringLiteral("m_closePositionButton"));
    m_reverseButton = new QPushButton(QStringLiteral("反手"), this);
    m_reverseButton->setObjectName(QStringLiteral("m_reverseButton"));
    m_closeAllButton = new QPushButton(QStringLiteral("清仓"), this);
    m_closeAllButton->setObjectName(QStringLiteral("m_closeAllButton"));
    for (QPushButton* button : {m_closePositionButton, m_reverseButton, m_closeAllButton}) {
        button->setFixedSize(56, 22);
        button->setStyleSheet(DisplayStyle::themed(QStringLiteral("QPushButton { font-size: 13px; padding: 0px; }")));
        // A click must not take the focus from the box the trader types in.
        button->setFocusPolicy(Qt::NoFocus);
    }
    // The contract is read at the click, not at the time of connecting, so the button acts on
    // whatever the box holds by then.
    connect(m_closePositionButton, &QPushButton::clicked, this,
            [this] { closePositionOf(m_entry->symbolEdit()->text().trimmed()); });
    connect(m_reverseButton, &QPushButton::clicked, this, &placeOrder::reverseTicketPosition);
    connect(m_closeAllButton, &QPushButton::clicked, this, &placeOrder::closeAllPositions);
}

// Needs the buttons of buildFastEntry, whose pointers it adds to the layout; the returned row is
// for the caller to place.
QWidget* placeOrder::buildFastButtons()
{
    auto* row = new QWidget(this);
    // Stacked beside 下单, so that the ticket keeps its height.
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(m_closePositionButton);
    layout->addWidget(m_reverseButton);
    layout->addWidget(m_closeAllButton);
    return row;
}

// Example: 自动 is on by option and the trader switches it off with the key. New options that differ
// only in clickToTrade then leave it off, because autoOffset equals the stored value. The first
// call counts as a change whatever the values, as nothing has been applied before it.
void placeOrder::setFastEntryOptions(const FastEntryOptions& options)
{
    // 自动's option is where the ticket starts; a later change of another
    // option leaves the trader's own F6 choice alone.
    const bool autoChoiceChanged = !m_fastEntrySet || options.autoOffset != m_fastEntry.autoOffset;
    m_fastEntry = options;
    m_fastEntrySet = true;
    // onOffsetLabelClicked toggles, so it may run only when the present state differs from the
    // wanted one; an unconditional call would switch 自动 off when it is already on.
    if (autoChoiceChanged && autoOffsetOn() != options.autoOffset)
        onOffsetLabelClicked();
}

// An empty function is allowed: the readers here test it before calling and go on with an empty
// WorkingOrders. The refresh is asked for at once, so the marks do not wait for the next order
// change.
void placeOrder::setWorkingOrdersSource(std::function<WorkingOrders()> source)
{
    m_workingOrders = std::move(source);
    onWorkingOrdersChanged();
}

// The button's caption is the state itself, so a change of that caption must be made here too, or
// 自动 would read as off.
bool placeOrder::autoOffsetOn() const
{
    return m_picker->offsetButton()->text() == QStringLiteral("自动");
}

// What the planners must reckon with: the source's orders combined with the closes noted in
// submitThrough. Without the second part, two quick closes could both plan on the same lots before
// the first shows up among the orders.
WorkingOrders placeOrder::workingOrders() const
{
    const WorkingOrders grid = m_workingOrders ? m_workingOrders() : WorkingOrders();
    return m_sentCloses.withSent(grid, Clock::currentMSecsSinceEpoch());
}

void placeOrder::onWorkingOrdersChanged()
{
    // A storm of order callbacks changes the rows many times in one hand-over:
    // the marks and 自动 read them once, after it.
    if (m_ownMarksDue)
        return;
    m_ownMarksDue = true;
    // The zero timer runs once control is back in the event loop, and having this as its context
    // drops the call if the ticket is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work, so that a change arriving during it books another pass instead
        // of being lost.
        m_ownMarksDue = false;
        const QString contract = m_entry->symbolEdit()->text().trimmed();
        // The marks are drawn from the source's own rows, without the noted closes that
        // workingOrders() adds for planning.
        m_ladder->showOwnMarks(LadderMarks(m_workingOrders ? m_workingOrders() : WorkingOrders(), contract,
                                           m_config->contractTick(contract).value_or(0.01)));
        showAutoOffsets();
    });
}

void placeOrder::refreshPositionLine()
{
    const QString contract = m_entry->symbolEdit()->text().trimmed();
    m_positionLine->setText(
        FastEntryTexts::positionLine(m_config->positionSnapshot(), contract, m_config->priceDecimals(contract)));
}

// Shared by the display and the sending, so that both use the same rules. They are separate
// calculations: positions or orders that change in between can give the sent plan other legs than
// the label showed.
QVector<TicketOrder> placeOrder::autoOffsetOrders(const TicketOrder& order) const
{
    return OffsetPlan::plan(order, m_config->positionSnapshot(), workingOrders());
}

// Example: a plan of 2 lots with code '3' followed by 3 lots with code '1' checks the CloseToday
// radio, after the first leg, and the label lists both legs with their counts. Switching 自动 off,
// an empty plan or an empty contract hides the label and leaves the radios as they are.
void placeOrder::showAutoOffsets()
{
    if (!autoOffsetOn()) {
        m_autoPlanLabel->hide();
        return;
    }
    const TicketOrder order = ticketOrder();
    const QVector<TicketOrder> orders = autoOffsetOrders(order);
    if (orders.isEmpty() || order.contract.isEmpty()) {
        m_autoPlanLabel->hide();
        return;
    }
    // The radio of the first order; the line beside lists them all when there are more.
    QRadioButton* radio = m_picker->offsetRadio(OffsetPricePicker::Offset::Open);
    if (orders.first().openClose == '3')
        radio = m_picker->offsetRadio(OffsetPricePicker::Offset::CloseToday);
    else if (orders.first().openClose == '1')
        radio = m_picker->offsetRadio(OffsetPricePicker::Offset::Close);
    if (!radio->isChecked()) {
        // 自动 sets the offset only: the volume stays the trader's.
        const bool presetting = m_presetting;
        // While this is set, onCloseOffsetChecked returns early; otherwise checking a close radio
        // could overwrite the volume with the closable lots. The earlier value is put back rather
        // than false, because this can run inside presetClose, which still needs the flag.
        m_presetting = true;
        radio->setChecked(true);
        m_presetting = presetting;
    }
    QStringList legs;
    for (const TicketOrder& one : orders)
        legs.append(offsetWordOf(one.openClose, order.exchange) + QString::number(one.volume));
    m_autoPlanLabel->setText(QStringLiteral("自动: ") + legs.join(QLatin1Char(' ')));
    m_autoPlanLabel->show();
}

// With 自动 off the order goes with the offset it carries. With it on the plan's legs replace it,
// and the log line is written only if they differ from the ticket in number or in the first
// offset.
void placeOrder::sendWithOffsets(const TicketOrder& order)
{
    if (!autoOffsetOn()) {
        submitOrders({order});
        return;
    }
    const QVector<TicketOrder> orders = autoOffsetOrders(order);
    if (orders.size() > 1 || (!orders.isEmpty() && orders.first().openClose != order.openClose))
        qDebug().noquote() << QStringLiteral("自动开平:") << orders.size() << QStringLiteral("笔");
    // An empty plan does not stop the order: it is sent unchanged, with the ticket's own offset.
    submitOrders(orders.isEmpty() ? QVector<TicketOrder>{order} : orders);
}

// Gives ClosePlan its lookups as functions, so that it needs no knowledge of the catalogue. They
// hold the config pointer and read at the time of the call, so the config must outlive the
// returned market.
ClosePlan::Market placeOrder::closeMarket() const
{
    ClosePlan::Market market;
    const InstrumentConfig* config = m_config;
    market.exchangeOf = [config](const QString& contract) { return config->exchangeOf(contract); };
    market.bestPrices = [config](const QString& contract) {
        // A side whose quote is missing or not a positive number is handed over as 0.0, which
        // stands for no price.
        const MarketRecord quote = config->latestTick(contract);
        return ClosePlan::BestPrices{positiveNumberOf(quote.value(QuoteKey::BidPrice)).value_or(0.0),
                                     positiveNumberOf(quote.value(QuoteKey::AskPrice)).value_or(0.0)};
    };
    return market;
}

// Notes say what the plan left out and why. With no orders they explain why nothing went; with
// some, they are emitted after submitOrders, so they follow the status line about the sent orders.
void placeOrder::sendPlanned(const ClosePlan::Result& plan, TicketOrder::Origin origin)
{
    if (plan.orders.isEmpty()) {
        emit fastEntryStatus(FastEntryTexts::originWord(origin) + QStringLiteral("未发送: ") +
                             plan.notes.join(QStringLiteral("; ")));
        return;
    }
    submitOrders(plan.orders);
    if (!plan.notes.isEmpty())
        emit fastEntryStatus(FastEntryTexts::originWord(origin) + QStringLiteral("未全部发送: ") +
                             plan.notes.join(QStringLiteral("; ")));
}

// Works from the position snapshot and the working orders; the ticket's side, offset, price and
// volume boxes play no part.
void placeOrder::closePositionOf(const QString& contract)
{
    if (contract.isEmpty()) {
        emit fastEntryStatus(QStringLiteral("平仓未发送: 合约为空"));
        return;
    }
    sendPlanned(ClosePlan::closePosition(contract, m_config->positionSnapshot(), workingOrders(), closeMarket()),
                TicketOrder::Origin::ClosePosition);
}

void placeOrder::reversePositionOf(const QString& contract, bool longSide)
{
    sendPlanned(ClosePlan::reverse(contract, longSide, m_config->positionSnapshot(), workingOrders(), closeMarket()),
                TicketOrder::Origin::Reverse);
}

void placeOrder::reverseTicketPosition()
{
    const QString contract = m_entry->symbolEdit()->text().trimmed();
    // heldSide answers 1 for long, 0 for short and 2 for both; any other value is taken as no
    // position.
    switch (ClosePlan::heldSide(m_config->positionSnapshot(), contract)) {
    case 1:
        reversePositionOf(contract, true);
        return;
    case 0:
        reversePositionOf(contract, false);
        return;
    case 2:
        // Which side to turn is the trader's choice, not the panel's.
        emit fastEntryStatus(
            QStringLiteral("反手未发送: %1 多空双向持仓，请在持仓中右键选择要反手的一方").arg(contract));
        return;
    default:
        emit fastEntryStatus(QStringLiteral("反手未发送: %1 没有持仓").arg(contract));
    }
}

void placeOrder::closeAllPositions()
{
    // This first plan serves the question and its list only. What is sent is planned afresh after
    // the answer, so it can differ from the list, or be empty, in which case sendPlanned reports
    // it.
    const ClosePlan::Result plan = ClosePlan::closeAll(m_config->positionSnapshot(), workingOrders(), closeMarket());
    if (plan.orders.isEmpty()) {
        emit fastEntryStatus(QStringLiteral("清仓未发送: ") + (plan.notes.isEmpty()
                                                                   ? QStringLiteral("没有持仓")
                                                                   : plan.notes.join(QStringLiteral("; "))));
        return;
    }
    QStringList lines;
    for (const TicketOrder& order : plan.orders)
        lines.append(FastEntryTexts::orderText(order, m_config->priceDecimals(order.contract)));
    QString text =
        QStringLiteral("确认清仓，发送以下%1笔平仓单？\n\n").arg(plan.orders.size()) + lines.join(QLatin1Char('\n'));
    if (!plan.notes.isEmpty())
        text += QStringLiteral("\n\n不发送: ") + plan.notes.join(QStringLiteral("; "));
    const QMessageBox::StandardButton answer = MessageBoxSeam::show(this, QMessageBox::Question, QStringLiteral("清仓"),
                                                                    text, QMessageBox::Yes | QMessageBox::No);
    // Any answer but Yes cancels, including closing the box.
    if (answer != QMessageBox::Yes) {
        emit fastEntryStatus(QStringLiteral("清仓已取消"));
        return;
    }
    // The positions as they are now: the box ran an event loop, fills may have come.
    sendPlanned(ClosePlan::closeAll(m_config->positionSnapshot(), workingOrders(), closeMarket()),
                TicketOrder::Origin::CloseAll);
}

bool placeOrder::fastKeysBlocked() const
{
    // A menu, a box or the contract picker has the keys.
    return QApplication::activePopupWidget() || QApplication::activeModalWidget() ||
           m_entry->symbolSelector()->isVisible();
}

// Returns true when the event is used up and false to let it travel on. A key normally passes here
// twice, first as ShortcutOverride and then as KeyPress, and both go through the same tests, so a
// key is claimed under the conditions in which it would also act.
bool placeOrder::handleFastKey(QObject* watched, QKeyEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // Each press is seen once, where it arrives; the copies that travel up
    // to the parents are left alone.
    if (!widget || !widget->hasFocus() || !isAncestorOf(widget) || fastKeysBlocked())
        return false;
    // The picker lies within the ticket, so the ancestor test above lets its widgets through; they
    // are turned away here to keep their keys for searching and choosing.
    const QWidget* selector = m_entry->symbolSelector();
    if (widget == selector || selector->isAncestorOf(widget))
        return false;
    const auto action = m_fastEntry.keys.actionOf(event->key(), int(event->modifiers()));
    if (!action)
        return false;
    // A spin box holds an inner editor, so focus on the box or on any child of it counts as being
    // in it.
    const QWidget* focus = QApplication::focusWidget();
    const bool inPrice = focus && (focus == m_picker->priceSpin() || m_picker->priceSpin()->isAncestorOf(focus));
    const bool inVolume = focus && (focus == m_volumeSpin || m_volumeSpin->isAncestorOf(focus));
    switch (*action) {
    case TicketKeys::PriceUp:
    case TicketKeys::PriceDown:
    case TicketKeys::PriceUpFast:
    case TicketKeys::PriceDownFast:
        // Outside the price box a price key is left to the focused widget, which may have its own
        // use for it.
        if (!inPrice)
            return false;
        break;
    case TicketKeys::Submit:
        // Submitting needs the focus in price or volume, so the same key pressed in another box or
        // on a button sends no order.
        if (!inPrice && !inVolume)
            return false;
        break;
    default:
        break;
    }
    // Accepting the override makes Qt deliver the key as a normal press. The action waits for that
    // press; running it here as well would carry it out twice.
    if (event->type() == QEvent::ShortcutOverride) {
        // Ours: no window shortcut takes it, the press comes here.
        event->accept();
        return true;
    }
    // Repeats of the price keys go through, so holding one keeps stepping. Repeats of the others
    // are swallowed, not passed on, so that the focused widget does not act on them either.
    if (event->isAutoRepeat() && *action != TicketKeys::PriceUp && *action != TicketKeys::PriceDown &&
        *action != TicketKeys::PriceUpFast && *action != TicketKeys::PriceDownFast)
        return true; // a held key sends one order, not a stream
    runKeyAction(*action);
    return true;
}

void placeOrder::runKeyAction(TicketKeys::Action action)
{
    const QString contract = m_entry->symbolEdit()->text().trimmed();
    switch (action) {
    case TicketKeys::PriceUp:
        stepPrice(1);
        return;
    case TicketKeys::PriceDown:
        stepPrice(-1);
        return;
    case TicketKeys::PriceUpFast:
        stepPrice(5);
        return;
    case TicketKeys::PriceDownFast:
        stepPrice(-5);
        return;
    case TicketKeys::Buy:
        m_picker->buyRadio()->setChecked(true);
        return;
    case TicketKeys::Sell:
        m_picker->sellRadio()->setChecked(true);
        return;
    case TicketKeys::Open:
        // An offset chosen by key is the trader's: 自动 steps aside.
        if (autoOffsetOn())
            onOffsetLabelClicked();
        m_picker->offsetRadio(OffsetPricePicker::Offset::Open)->setChecked(true);
        return;
    case TicketKeys::Close: {
        // closingLots goes by the checked side: with sell checked it counts the long lots, with
        // buy the short ones. For 3 of today and 2 older ones the preset is asked with 3, 2 and a
        // total of 5.
        const QPair<int, int> lots = closingLots();
        const ClosePreset preset =
            ClosePreset::forExchange(m_config->exchangeOf(contract), lots.first, lots.second, lots.first + lots.second);
        QRadioButton* radio = preset.offsetMode == 2 ? m_picker->offsetRadio(OffsetPricePicker::Offset::CloseToday)
                                                     : m_picker->offsetRadio(OffsetPricePicker::Offset::Close);
        // If the preferred close is disabled the other one is tried, and only when both are does
        // the key end in a status message.
        if (!radio->isEnabled())
            radio = radio == m_picker->offsetRadio(OffsetPricePicker::Offset::Close)
                        ? m_picker->offsetRadio(OffsetPricePicker::Offset::CloseToday)
                        : m_picker->offsetRadio(OffsetPricePicker::Offset::Close);
        if (!radio->isEnabled()) {
            emit fastEntryStatus(QStringLiteral("%1 没有可平的仓位").arg(contract));
            return;
        }
        // Switched off only once a usable radio is found, so a refused key leaves 自动 on. It comes
        // before the check, since 自动 would otherwise go on choosing the offset itself.
        if (autoOffsetOn())
            onOffsetLabelClicked();
        radio->setChecked(true);
        return;
    }
    case TicketKeys::AutoOffset:
        onOffsetLabelClicked();
        return;
    case TicketKeys::Submit:
        sendFromTicket(TicketOrder::Origin::Keyboard);
        return;
    case TicketKeys::CancelLast:
        // Without a contract there is nothing to name in the request, so the key does nothing.
        if (!contract.isEmpty())
            emit cancelLastOrderRequested(contract);
        return;
    case TicketKeys::CancelAll:
        if (!contract.isEmpty())
            emit cancelContractOrdersRequested(contract);
        return;
    case TicketKeys::ActionCount:
        return;
    }
}

// Snaps to the nearest tick first, then moves. With a tick of 5, a price of 3502 is 700.4 ticks,
// rounded to 700: one step up gives 3505, one down 3495. From a price of 5, five steps down would
// be -4 ticks and is held at 1, so the price stays 5.
void placeOrder::stepPrice(int ticks)
{
    const QString contract = m_entry->symbolEdit()->text().trimmed();
    const double tick = m_config->contractTick(contract).value_or(0.01);
    // Guards the division below; written as a negation, it turns away NaN as well as zero and
    // negative ticks.
    if (!(tick > 0.0))
        return;
    // On the tick grid, never below one tick.
    const double steps = std::round(m_picker->priceSpin()->value() / tick) + ticks;
    m_picker->takeClickedPrice(qMax(1.0, steps) * tick, m_entry->text());
}

void placeOrder::tradeAtLadderLevel(bool bidSide, double price)
{
    // The clicks of the double-click have filled the price already.
    if (!m_fastEntry.clickToTrade)
        return;
    // Contract, volume and the rest come from the ticket; side and price come from the clicked
    // level. The ticket's radios are not touched, and with 自动 on the offsets are planned for the
    // clicked side, not for the one checked.
    TicketOrder order = ticketOrder();
    order.origin = TicketOrder::Origin::Ladder;
    // A bid is hit by a sell, an ask lifted by a buy.
    order.buySell = bidSide ? '1' : '0';
    order.price = price;
    // The ticket may be set to a market or other price type; both fields are reset so that the
    // order carries the clicked price.
    order.market = false;
    order.priceTypeId = 0;
    qDebug() << "双击盘口下单:" << (bidSide ? "卖出" : "买入") << price;
    sendWithOffsets(order);
}

bool placeOrder::eventFilter(QObject* watched, QEvent* event)
{
    // The type test has to come first: both of these types arrive as QKeyEvent, which the cast
    // relies on.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        handleFastKey(watched, static_cast<QKeyEvent*>(event)))
        return true;
    return baseWidget::eventFilter(watched, event);
}

void placeOrder::sendFromTicket(TicketOrder::Origin origin)
{
    TicketOrder order = ticketOrder();
    // The origin decides what submitThrough reports: a single order from the plain ticket stays
    // silent with 自动 off, while one from the keyboard gets a status line.
    order.origin = origin;
    sendWithOffsets(order);
}

// The common end of both paths. The label is refreshed even after a refusal, which costs nothing
// but a new plan.
void placeOrder::submitOrders(const QVector<TicketOrder>& orders)
{
    submitThrough(orders);
    // What the next 下单 would send has changed with what went.
    showAutoOffsets();
}

void placeOrder::submitThrough(const QVector<TicketOrder>& orders)
{
    if (orders.isEmpty())
        return;
    // Taken before anything is sent, because noteSent compares with the state the orders met; read
    // afterwards, it might already contain them.
    const WorkingOrders before = m_workingOrders ? m_workingOrders() : WorkingOrders();
    if (orders.size() == 1) {
        // One order is the submission's own: its refusal is told as the ticket's order always was.
        if (!m_submission->submit(orders.first()).accepted())
            return;
        // Reached only for an accepted order. A refused one must not be noted, or later plans
        // would reckon with a close that never went out.
        m_sentCloses.noteSent(orders, before, Clock::currentMSecsSinceEpoch());
        // The plain 下单 tells its order as it always did, by the callbacks.
        if (orders.first().origin == TicketOrder::Origin::Ticket && !autoOffsetOn())
            return;
        emit fastEntryStatus(FastEntryTexts::originWord(orders.first().origin) + QLatin1Char(' ') +
                             FastEntryTexts::sentLine(orders, {m_config->priceDecimals(orders.first().contract)}));
        return;
    }
    const PlanOutcome outcome = m_submission->submitAll(orders);
    if (outcome.accepted <= 0)
        return; // the submission has told the refusal
    // The accepted orders are the first ones of the plan, as it stops at a refusal: with 3 planned
    // and 2 accepted, the first two are noted and reported.
    const QVector<TicketOrder> sent = orders.mid(0, outcome.accepted);
    m_sentCloses.noteSent(sent, before, Clock::currentMSecsSinceEpoch());
    // One entry for each sent order, in the same sequence, since the orders of a 清仓 can belong to
    // contracts with different price decimals.
    QVector<int> decimals;
    for (const TicketOrder& order : sent)
        decimals.append(m_config->priceDecimals(order.contract));
    // Where the plan stopped the submission has said already.
    emit fastEntryStatus(FastEntryTexts::originWord(sent.first().origin) + QLatin1Char(' ') +
                         FastEntryTexts::sentLine(sent, decimals));
}

void placeOrder::connectFastEntry()
{
    // Another contract makes the marks, the position line and the plan out of date. The marks wait
    // for the zero timer; the other two are redone at once.
    connect(m_entry->symbolEdit(), &QLineEdit::textChanged, this, [this] {
        onWorkingOrdersChanged();
        refreshPositionLine();
        showAutoOffsets();
    });
    connect(m_config, &InstrumentConfig::positionSnapshotChanged, this, [this] {
        // Has to come before showAutoOffsets, whose plan reads m_sentCloses and should see it
        // brought up to date with the new positions.
        m_sentCloses.notePositionsChanged();
        refreshPositionLine();
        showAutoOffsets();
    });
    // Volume, side and the 自动 switch all enter into the plan, so a change of any of them
    // recalculates it.
    connect(m_volumeSpin, qOverload<int>(&QSpinBox::valueChanged), this, &placeOrder::showAutoOffsets);
    connect(m_picker, &OffsetPricePicker::sideChosen, this, &placeOrder::showAutoOffsets);
    // The label toggles itself; the radios then show 自动's choice.
    connect(m_picker->offsetButton(), &QPushButton::clicked, this, &placeOrder::showAutoOffsets);
    connect(m_ladder, &DepthLadder::levelDoubleClicked, this, &placeOrder::tradeAtLadderLevel);
    // Every box, radio and button of the ticket hands its keys to the filter first;
    // the contract picker keeps its own.
    const auto children = findChildren<QWidget*>();
    // The search goes through all levels, so the editors inside spin boxes get the filter too. It
    // covers the widgets that exist now; one added later would need the filter installed
    // separately for the fast keys to work in it.
    for (QWidget* child : children) {
        const QWidget* selector = m_entry->symbolSelector();
        if (child != selector && !selector->isAncestorOf(child))
            child->installEventFilter(this);
    }
}
