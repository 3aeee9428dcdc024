/*
 * Keeps the ticket's price box in step with the chosen price type, the direction and the ladder,
 * and works out the margin and fee shown below. Prices are read from the ladder's labels, so those
 * must be up to date before a fill. A change of type, a change of direction and a quote-board
 * click share fillPriceFromBook, while ticks call the single update methods. When the ladder has
 * no usable price, the box keeps its old value.
 */
#include "ticket/placeOrder.h"

#include "catalogue/InstrumentConfig.h"
#include "ticket/TicketRules.h"

#include <QButtonGroup>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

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
    // Changing the decimals also rounds the value already in the box, so callers do this before
    // setting a new price. A contract without a known tick steps by 0.01.
    m_priceSpin->setDecimals(m_config->priceDecimals(symbol));
    m_priceSpin->setSingleStep(m_config->contractTick(symbol).value_or(0.01));
}

bool placeOrder::fillPriceFromBook(int priceTypeId)
{
    // True means that the type takes its price from the ladder, not that a price was found. With
    // an empty row the box is unchanged, and the caller still must not put the last price in.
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
    // Queues on the order's own side: with 买1 at 3500 and 卖1 at 3501, a buy takes 3500 and a sell
    // 3501.
    const QLabel* source = m_buyRadio->isChecked() ? m_buyPriceLabels[0] : m_sellPriceLabels[5];
    if (const auto price = positiveNumberOf(source->text())) {
        m_priceSpin->setValue(*price);
        qDebug() << "排队价已更新:" << *price;
    }
}

void placeOrder::updateOpponentPrice()
{
    // The mirror of the queue price: in the same market a buy takes 3501 and a sell 3500.
    const QLabel* source = m_buyRadio->isChecked() ? m_sellPriceLabels[5] : m_buyPriceLabels[0];
    if (const auto price = positiveNumberOf(source->text()))
        m_priceSpin->setValue(*price);
}

void placeOrder::updateMarketPrice()
{
    const QString exchange = m_config->exchangeOf(m_symbolEdit->text().trimmed());
    // Both limit rows are handed over as text; the exchange and the direction decide what price,
    // if any, comes back.
    const auto price =
        marketFillPrice(exchange, m_buyRadio->isChecked(), m_sellPriceLabels[0]->text(), m_buyPriceLabels[5]->text());
    if (!price)
        return;
    m_priceSpin->setValue(*price);
    if (exchange == QLatin1String("CFFEX"))
        qDebug() << "市价已更新:" << *price;
}

void placeOrder::setPriceTypeButton(const QString& text, const QString& color)
{
    // The button's text is also state: applyMarketRecord picks its fill by comparing this word, so
    // a changed wording must be changed there too.
    m_priceTypeButton->setText(text);
    m_priceTypeButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }").arg(color));
}

void placeOrder::onPriceTypeChanged(int id)
{
    const QString word = priceTypeWord(id);
    if (word.isEmpty())
        return;
    // Choosing the current type again skips the restyling but still reaches the fill at the end,
    // which picks up the ladder's present price.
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
    // Switching between the two radios toggles one off and the other on; the work is done once,
    // for the one that is now checked.
    if (!checked)
        return;
    // The other side closes another position: its own offsets.
    updateOffsetRadios();
    // The price depends on the side: under 排队价, going from buy to sell moves the box from 买1 to
    // 卖1.
    fillPriceFromBook(m_priceTypeGroup->checkedId());
    // A sell opens with the short-side margin.
    updateMarginAndFeeDisplay(m_symbolEdit->text().trimmed(), m_lastPriceLabel->text());
}

void placeOrder::updateMarginAndFeeDisplay(const QString& symbol, const QString& lastPrice)
{
    // Figures for a contract that is no longer in the box are dropped.
    if (symbol != m_symbolEdit->text().trimmed())
        return;
    const auto tables = m_config->tables();
    // The product's multiplier, as the rate answers are per product.
    const int multiplier = tables->m_productMultipliers.value(m_config->productOf(symbol), 10);
    const auto margin = m_config->marginRate(symbol);
    const auto commission = m_config->commissionRate(symbol);
    // If either rate is missing both figures show dashes, so a fee never stands beside an unknown
    // margin.
    if (!margin || !commission) {
        m_feeValue->setText(QStringLiteral("--"));
        m_feeCaption->setText(QStringLiteral("手续费"));
        m_marginValue->setText(QStringLiteral("--"));
        m_marginCaption->setText(QStringLiteral("保证金"));
        return;
    }
    double price = positiveNumberOf(lastPrice).value_or(0.0);
    // Without a last price the margin uses the number shown in the box, read in the box's own
    // locale, and falls back to its stored value if that text does not parse.
    if (price <= 0.0) {
        bool ok = false;
        const double shown = m_priceSpin->locale().toDouble(m_priceSpin->cleanText(), &ok);
        price = ok ? shown : m_priceSpin->value();
    }
    // The fee follows the order's price, the margin the last price when there is one: with a last
    // price of 3500 and 3490 in the box, the fee is based on 3490 and the margin on 3500.
    m_feeValue->setText(feeText(feesOf(*commission, m_priceSpin->value(), multiplier)));
    m_feeCaption->setText(symbol + QStringLiteral(" 手续费"));
    m_marginValue->setText(marginText(*margin, price, multiplier, m_sellRadio->isChecked()));
    m_marginCaption->setText(symbol + QStringLiteral(" 保证金"));
}
