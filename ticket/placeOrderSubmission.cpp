/*
 * Gathers the ticket's state for sending and keeps its cancel-count label up to date. ticketOrder
 * reads the entry, the picker and the volume box at the moment of the call, so the order holds
 * copies that later edits do not touch. The label depends on the guard's counts and options and on
 * the entered contract; the guard's signals lead to refreshCancelCount, which reads everything
 * anew.
 */
#include "ticket/placeOrder.h"

#include "catalogue/InstrumentConfig.h"
#include "ticket/ContractEntry.h"
#include "ticket/GuardContext.h"
#include "ticket/OffsetPricePicker.h"
#include "ticket/OrderGate.h"
#include "ticket/OrderSubmission.h"
#include "ticket/TicketRules.h"
#include "widgets/DisplayStyle.h"

#include <QLabel>
#include <QSpinBox>

// Submission: the boxes read into one order for OrderSubmission; the order-type menu and the exchange rules.

using namespace TicketRules;

TicketOrder placeOrder::ticketOrder() const
{
    TicketOrder order;
    order.contract = m_entry->contract();
    // The exchange is derived from the contract just stored, so order.contract has to be filled
    // first.
    order.exchange = m_config->exchangeOf(order.contract);
    order.buySell = m_picker->buySell();
    order.openClose = m_picker->openClose();
    order.hedge = hedgeCode(m_entry->hedgeChecked());
    order.volume = m_volumeSpin->value();
    order.price = m_picker->price();
    order.market = m_picker->marketChecked();
    order.orderType = m_entry->orderType();
    order.priceTypeId = m_picker->priceTypeId();
    order.origin = TicketOrder::Origin::Ticket;
    return order;
}

void placeOrder::onSubmitOrderClicked()
{
    sendFromTicket(TicketOrder::Origin::Ticket);
}

void placeOrder::onOrderResult(int result, const QString& symbol, double price, int volume)
{
    m_submission->tellResult(result, symbol, price, volume);
}

void placeOrder::onOrderTypeClicked()
{
    m_entry->openOrderTypeMenu();
}

void placeOrder::applyExchangeRules(const QString& exchange)
{
    m_entry->applyFokRule(exchange);
    updateOffsetRadios();
}

void placeOrder::setGuard(GuardContext* guard)
{
    // The old guard is cut off from this ticket before the pointer changes. Without it the former
    // guard would go on refreshing the label, and setting the same guard twice would connect its
    // signals twice.
    if (m_guard)
        disconnect(m_guard, nullptr, this, nullptr);
    m_guard = guard;
    if (m_guard) {
        connect(m_guard, &GuardContext::countsChanged, this, [this](const QString& contract) {
            if (contract.isEmpty() || contract == m_entry->contract())
                refreshCancelCount();
        });
        connect(m_guard, &GuardContext::optionsChanged, this, &placeOrder::refreshCancelCount);
    }
    // Also runs for a null guard, where it empties the label that the former guard had filled.
    refreshCancelCount();
}

void placeOrder::refreshCancelCount()
{
    const QString contract = m_entry->contract();
    // With no guard or no contract there is nothing to count, so the text goes; the style stays
    // until the next count sets it.
    if (!m_guard || contract.isEmpty()) {
        m_cancelCountLabel->clear();
        return;
    }
    const QString exchange = m_config->exchangeOf(contract);
    const QString product = m_config->productOf(contract);
    const AbnormalTradingCounts::Counts counts = m_guard->countsOf(contract);
    m_cancelCountLabel->setText(OrderGate::cancelCountText(exchange, product, counts));
    const bool alarming = OrderGate::cancelCountAlarming(exchange, product, counts, m_guard->options());
    m_cancelCountLabel->setStyleSheet(
        DisplayStyle::themed(alarming ? QStringLiteral("font-size: 14px; color: red; font-weight: bold;")
                                      : QStringLiteral("font-size: 14px;")));
}
