#include "ticket/placeOrder.h"

#include "base/ExchangeRules.h"
#include "catalogue/InstrumentConfig.h"
#include "positions/AccountRecordKeys.h"
#include "ticket/OrderCost.h"
#include "ticket/TicketRules.h"

#include <QButtonGroup>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

// The price box after the price type, the direction and the market, and the margin and fee figures.

using namespace TicketRules;

namespace {

// The colour of the button text and of the locked price box, by price-type id.
QString priceTypeColour(int id)
{
    switch (id) {
    case 1:
        return QStringLiteral("#2E8B57");
    case 2:
        return QStringLiteral("red");
    case 3:
        return QStringLiteral("#9B59B6");
    case 4:
        return QStringLiteral("#0C59B6");
    default:
        return QStringLiteral("black");
    }
}

QString lockedPriceStyle(const QString& color)
{
    return QStringLiteral("QDoubleSpinBox { color: %1; background-color: #F0F0F0; }").arg(color);
}

} // namespace

void placeOrder::applyDecimalsAndStep(const QString& symbol)
{
    m_priceSpin->setDecimals(m_config->priceDecimals(symbol));
    m_priceSpin->setSingleStep(m_config->contractTick(symbol).value_or(0.01));
}

bool placeOrder::fillPriceFromBook(int priceTypeId)
{
    switch (priceTypeId) {
    case 1:
        updateQueuePrice();
        return true;
    case 3:
        updateOpponentPrice();
        return true;
    case 4:
        updateMarketPrice();
        return true;
    default:
        return false;
    }
}

void placeOrder::updateQueuePrice()
{
    const QLabel* source = m_buyRadio->isChecked() ? m_buyPriceLabels[0] : m_sellPriceLabels[5];
    if (const auto price = positiveNumberOf(source->text())) {
        m_priceSpin->setValue(*price);
        qDebug() << "排队价已更新:" << *price;
    }
}

void placeOrder::updateOpponentPrice()
{
    const QLabel* source = m_buyRadio->isChecked() ? m_sellPriceLabels[5] : m_buyPriceLabels[0];
    if (const auto price = positiveNumberOf(source->text()))
        m_priceSpin->setValue(*price);
}

void placeOrder::updateMarketPrice()
{
    const QString exchange = m_config->exchangeOf(m_symbolEdit->text().trimmed());
    const auto price =
        marketFillPrice(exchange, m_buyRadio->isChecked(), m_sellPriceLabels[0]->text(), m_buyPriceLabels[5]->text());
    if (!price)
        return;
    m_priceSpin->setValue(*price);
    if (ExchangeRules::of(exchange).marketAsLimit)
        qDebug() << "市价已更新:" << *price;
}

void placeOrder::setPriceTypeButton(const QString& text, const QString& color)
{
    m_priceTypeButton->setText(text);
    m_priceTypeButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }").arg(color));
}

void placeOrder::onPriceTypeChanged(int id)
{
    const QString word = priceTypeWord(id);
    if (word.isEmpty())
        return;
    if (m_priceTypeButton->text() != word) {
        setPriceTypeButton(word, priceTypeColour(id));
        switch (id) {
        case 0:
            m_priceSpin->setEnabled(true);
            m_priceSpin->setReadOnly(false);
            m_priceSpin->setStyleSheet(QString());
            break;
        case 1:
            m_priceSpin->setEnabled(false);
            m_priceSpin->setStyleSheet(lockedPriceStyle(QStringLiteral("#2E8B57")));
            break;
        case 2:
            m_priceSpin->setEnabled(false);
            m_priceSpin->setStyleSheet(lockedPriceStyle(QStringLiteral("#E74C3C")));
            break;
        case 3:
            m_priceSpin->setReadOnly(true);
            m_priceSpin->setStyleSheet(lockedPriceStyle(QStringLiteral("#9B59B6")));
            break;
        case 4:
            m_priceSpin->setReadOnly(true);
            m_priceSpin->setStyleSheet(lockedPriceStyle(QStringLiteral("#0C59B6")));
            break;
        }
    }
    fillPriceFromBook(id);
}

void placeOrder::onDirectionToggled(bool checked)
{
    if (!checked)
        return;
    // The other side closes another position: its own offsets.
    updateOffsetRadios();
    fillPriceFromBook(m_priceTypeGroup->checkedId());
    // A sell opens with the short-side margin.
    refreshOrderCost();
}

void placeOrder::refreshOrderCost()
{
    const QString symbol = m_symbolEdit->text().trimmed();
    if (!symbol.isEmpty())
        updateMarginAndFeeDisplay(symbol, m_lastPriceLabel->text());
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
    if (symbol != m_symbolEdit->text().trimmed())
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
    order.price = m_priceSpin->value();
    if (order.price <= 0.0) {
        order.price = positiveNumberOf(lastPrice).value_or(
            positiveNumberOf(m_config->latestTick(symbol).value(QStringLiteral("lastPrice"))).value_or(0.0));
    }
    order.multiplier = multiplier;
    order.volume = m_volumeSpin->value();
    order.sell = m_sellRadio->isChecked();
    order.openClose = offsetCode(m_openRadio->isChecked(), m_closeRadio->isChecked());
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
    m_availableValue->setStyleSheet(shortOfMoney ? QStringLiteral("font-size: 14px; color: #E74C3C;")
                                                 : QStringLiteral("font-size: 14px;"));
}
