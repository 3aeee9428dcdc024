#include "ticket/placeOrder.h"

#include "catalogue/InstrumentConfig.h"
#include "ticket/ContractEntry.h"
#include "ticket/OffsetPricePicker.h"
#include "ticket/OrderSubmission.h"
#include "ticket/TicketRules.h"

#include <QSpinBox>

// Submission: the boxes read into one order for OrderSubmission; the order-type menu and the exchange rules.

using namespace TicketRules;

TicketOrder placeOrder::ticketOrder() const
{
    TicketOrder order;
    order.contract = m_entry->contract();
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
    m_submission->submit(ticketOrder());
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
