#include "ticket/placeOrder.h"

#include "catalogue/InstrumentConfig.h"
#include "catalogue/QuoteRecordKeys.h"
#include "positions/AccountRecordKeys.h"
#include "ticket/ContractEntry.h"
#include "ticket/DepthLadder.h"
#include "ticket/OffsetPricePicker.h"
#include "ticket/OrderCost.h"
#include "ticket/TicketRules.h"
#include "widgets/DisplayStyle.h"

#include <QLabel>
#include <QSpinBox>

// The price type and the side as they reach the price box, and the margin and fee figures of the order.

using namespace TicketRules;

void placeOrder::applyDecimalsAndStep(const QString& symbol)
{
    m_picker->setPriceStep(m_config->priceDecimals(symbol), m_config->contractTick(symbol).value_or(0.01));
}

void placeOrder::updateQueuePrice()
{
    m_picker->fillQueuePrice();
}

void placeOrder::updateOpponentPrice()
{
    m_picker->fillOpponentPrice();
}

void placeOrder::updateMarketPrice()
{
    m_picker->fillMarketPrice();
}

void placeOrder::onPriceTypeChanged(int id)
{
    m_picker->choosePriceType(id);
}

void placeOrder::onDirectionChosen()
{
    // The other side closes another position: its own offsets.
    updateOffsetRadios();
    m_picker->fillFromBook(m_picker->priceTypeId());
    // A sell opens with the short-side margin.
    refreshOrderCost();
}

void placeOrder::refreshOrderCost()
{
    const QString symbol = m_entry->contract();
    if (!symbol.isEmpty())
        updateMarginAndFeeDisplay(symbol, m_ladder->lastPriceText());
}

void placeOrder::onAccountDataUpdated(const QMap<QString, QString>& account)
{
    const auto it = account.constFind(AccountKey::available);
    if (it == account.constEnd())
        return;
    m_available = amountValue(*it);
    refreshOrderCost();
}

void placeOrder::updateMarginAndFeeDisplay(const QString& symbol, const QString& lastPrice)
{
    if (symbol != m_entry->contract())
        return;
    const auto tables = m_config->tables();
    // The product's multiplier, as the rate answers are per product.
    const int multiplier = tables->m_productMultipliers.value(m_config->productOf(symbol), 10);
    const auto margin = m_config->marginRate(symbol);
    const auto commission = m_config->commissionRate(symbol);
    if (!margin || !commission) {
        m_feeValue->setText(QStringLiteral("--"));
        m_feeCaption->setText(QStringLiteral("手续费"));
        m_marginValue->setText(QStringLiteral("--"));
        m_marginCaption->setText(QStringLiteral("保证金"));
        m_feeValue->setToolTip(QString());
        m_marginValue->setToolTip(QString());
        m_availableValue->clear();
        return;
    }

    OrderCost::Order order;
    order.exchange = m_config->exchangeOf(symbol);
    // The broker freezes at the order's own price; a market order's box holds none, so the last price stands in.
    order.price = m_picker->price();
    if (order.price <= 0.0) {
        order.price = positiveNumberOf(lastPrice).value_or(
            positiveNumberOf(m_config->latestTick(symbol).value(QuoteKey::LastPrice)).value_or(0.0));
    }
    order.multiplier = multiplier;
    order.volume = m_volumeSpin->value();
    order.sell = !m_picker->buyChecked();
    order.openClose = m_picker->openClose();
    const QPair<int, int> lots = closingLots();
    order.todayLots = lots.first;
    order.oldLots = lots.second;
    const OrderCost cost = OrderCost::of(order, *margin, *commission);

    m_feeValue->setText(cost.feeText());
    m_feeValue->setToolTip(QStringLiteral("每手 ") + feeText(feesOf(*commission, order.price, multiplier)));
    m_feeCaption->setText(symbol + QStringLiteral(" 手续费"));
    m_marginValue->setText(cost.marginText());
    m_marginValue->setToolTip(QStringLiteral("每手 ") + marginText(*margin, order.price, multiplier, order.sell));
    m_marginCaption->setText(symbol + QStringLiteral(" 保证金"));
    m_availableValue->setText(OrderCost::availableText(m_available, cost));
    // Short of money: the broker refuses an opening order that leaves less than nothing.
    const bool shortOfMoney = m_available && cost.availableAfter(*m_available) < 0.0;
    m_availableValue->setStyleSheet(DisplayStyle::themed(
        shortOfMoney ? QStringLiteral("font-size: 14px; color: #D00000;") : QStringLiteral("font-size: 14px;")));
}
