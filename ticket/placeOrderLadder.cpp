#include "ticket/placeOrder.h"

#include "base/PriceTone.h"
#include "catalogue/InstrumentConfig.h"
#include "ticket/TicketRules.h"
#include "widgets/ToneColour.h"

#include <QButtonGroup>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

// The depth ladder: market records into its rows, a quote-board click, a click on a ladder price.

using namespace TicketRules;

namespace {

// Sets the text colour of a ladder label, keeping its font size; a label that
// already shows the colour is left alone (ticks come many times a second).
void setTextColour(QLabel* label, const QColor& colour)
{
    const QString name = colour.name();
    if (label->property("textColour").toString() == name)
        return;
    label->setProperty("textColour", name);
    static const QRegularExpression colourRule(QStringLiteral("(^|;)\\s*color:[^;]*;"));
    QString sheet = label->styleSheet();
    sheet.replace(colourRule, QStringLiteral("\\1"));
    label->setStyleSheet(QStringLiteral("color: %1; ").arg(name) + sheet.trimmed());
}

} // namespace

void placeOrder::applyMarketRecord(const QMap<QString, QString>& record, bool fromMarketWorker)
{
    const QString symbol = m_symbolEdit->text();

    m_buyPriceLabels[0]->setText(record.value(QStringLiteral("bidPrice")));
    m_buyVolumeLabels[0]->setText(record.value(QStringLiteral("bidVolume")));
    m_sellPriceLabels[5]->setText(record.value(QStringLiteral("askPrice")));
    m_sellVolumeLabels[5]->setText(record.value(QStringLiteral("askVolume")));
    for (int level = 2; level <= 5; ++level) {
        const QString suffix = QString::number(level);
        m_buyPriceLabels[level - 1]->setText(levelPriceText(record.value(QStringLiteral("bidPrice") + suffix)));
        m_buyVolumeLabels[level - 1]->setText(record.value(QStringLiteral("bidVolume") + suffix));
        m_sellPriceLabels[6 - level]->setText(levelPriceText(record.value(QStringLiteral("askPrice") + suffix)));
        m_sellVolumeLabels[6 - level]->setText(record.value(QStringLiteral("askVolume") + suffix));
    }

    applyDecimalsAndStep(symbol);

    const QString lastPrice = record.value(QStringLiteral("lastPrice"));
    if (fromMarketWorker)
        m_lastPriceLabel->setText(lastPrice);

    const QString priceType = m_priceTypeButton->text();
    if (priceType == QStringLiteral("限价")) {
        const auto last = numberOf(lastPrice);
        if ((!m_priceFilled || symbol != m_ladderSymbol) && last) {
            m_priceSpin->setValue(*last);
            m_priceFilled = true;
        }
    } else if (priceType == QStringLiteral("排队价")) {
        updateQueuePrice();
    } else if (priceType == QStringLiteral("最新价")) {
        if (const auto last = numberOf(lastPrice))
            m_priceSpin->setValue(*last);
    } else if (priceType == QStringLiteral("对手价")) {
        updateOpponentPrice();
    }

    // Whatever type filled the box, a later switch to 限价 keeps that price.
    if (m_priceSpin->value() > 0.0)
        m_priceFilled = true;
    m_ladderSymbol = symbol;
    m_sellPriceLabels[0]->setText(record.value(QStringLiteral("upperLimit")));
    m_buyPriceLabels[5]->setText(record.value(QStringLiteral("lowerLimit")));

    m_preSettle = numberOf(record.value(QStringLiteral("preSettle"))).value_or(0.0);
    updateLadderTones();
    showOwnOrderMarks();

    if (!symbol.isEmpty())
        updateMarginAndFeeDisplay(symbol, lastPrice);
}

void placeOrder::onMarketDataReady(const MarketQuoteBatch& quotes)
{
    const QString symbol = m_symbolEdit->text();
    if (m_hadFeedDrop) {
        for (const MarketQuotePtr& quote : quotes)
            m_freshSinceDrop.insert(quote->contract);
    }
    // Only the ticket's own contract is made into texts.
    for (const MarketQuotePtr& quote : quotes) {
        if (quote->contract == symbol) {
            applyMarketRecord(quote->toRecord(), true);
            return;
        }
    }
}

void placeOrder::showMarketRecords(const QList<QMap<QString, QString>>& records)
{
    const QString symbol = m_symbolEdit->text();
    if (m_hadFeedDrop) {
        for (const auto& record : records)
            m_freshSinceDrop.insert(record.value(QStringLiteral("contract")));
    }
    for (const auto& record : records) {
        if (record.value(QStringLiteral("contract")) == symbol) {
            applyMarketRecord(record, true);
            return;
        }
    }
}

void placeOrder::refreshLadderFromCache()
{
    const QString symbol = m_symbolEdit->text();
    const MarketRecord record = m_config->latestTick(symbol);
    if (!record.isEmpty() && record.value(QStringLiteral("contract")) == symbol)
        applyMarketRecord(record, false);
}

void placeOrder::onContractSelected(const QString& contract, const QString& upperLimit, const QString& lowerLimit,
                                    const QString& lastPrice, const QString& buy1Price, const QString& buy1Volume,
                                    const QString& sell1Price, const QString& sell1Volume)
{
    m_symbolEdit->setText(contract);
    m_sellPriceLabels[0]->setText(upperLimit);
    m_buyPriceLabels[5]->setText(lowerLimit);
    m_buyPriceLabels[0]->setText(buy1Price);
    m_buyVolumeLabels[0]->setText(buy1Volume);
    m_sellPriceLabels[5]->setText(sell1Price);
    m_sellVolumeLabels[5]->setText(sell1Volume);
    applyDecimalsAndStep(contract);
    // The checked price type fills the box, as a tick would; 限价 and 最新价 take the last price.
    if (!fillPriceFromBook(m_priceTypeGroup->checkedId())) {
        if (const auto last = numberOf(lastPrice))
            m_priceSpin->setValue(*last);
    }
    updateLadderTones();
    showOwnOrderMarks();
    qDebug() << "[placeOrder] 合约信息已更新 - 合约:" << contract << "涨停:" << upperLimit << "跌停:" << lowerLimit
             << "最新价:" << lastPrice;
}

bool placeOrder::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        handleFastKey(watched, static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() == QEvent::MouseButtonDblClick && tradeAtLadderLevel(watched))
        return true;
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_orderTypeEdit) {
            onOrderTypeClicked();
            return true;
        }
        auto* label = qobject_cast<QLabel*>(watched);
        if (label && label->property(kPriceTypeProperty).isValid()) {
            const QString text = label->text();
            const auto price = positiveNumberOf(text);
            if (price && text != QStringLiteral("涨停") && text != QStringLiteral("跌停")) {
                fillLimitPrice(*price);
                qDebug() << "点击盘口价格:" << text << "已填入指定价";
            }
            return true;
        }
    }
    return baseWidget::eventFilter(watched, event);
}

void placeOrder::clearAll()
{
    for (const QList<QLabel*>* labels :
         {&m_sellPriceLabels, &m_sellVolumeLabels, &m_buyPriceLabels, &m_buyVolumeLabels}) {
        for (QLabel* label : *labels)
            label->clear();
    }
    m_priceSpin->setValue(0.0);
    m_contractInfoLabel->clear();
    m_lastPriceLabel->clear();
    m_preSettle = 0.0;
    updateLadderTones();
    showOwnOrderMarks();
}

void placeOrder::onMarketDataConnectionChanged(bool isConnected)
{
    if (!isConnected) {
        // Every number on the ladder is now old, until its contract's next live record.
        m_hadFeedDrop = true;
        m_freshSinceDrop.clear();
    }
    updateLadderTones();
}

bool placeOrder::ladderStale() const
{
    return m_hadFeedDrop && !m_freshSinceDrop.contains(m_symbolEdit->text());
}

void placeOrder::updateLadderTones()
{
    const bool stale = ladderStale();
    auto priceColour = [this, stale](const QLabel* label) {
        return toneColour(priceTone(numberOf(label->text()).value_or(0.0), m_preSettle, stale));
    };
    for (const QList<QLabel*>* labels : {&m_sellPriceLabels, &m_buyPriceLabels}) {
        for (QLabel* label : *labels)
            setTextColour(label, priceColour(label));
    }
    setTextColour(m_lastPriceLabel, priceColour(m_lastPriceLabel));
    // Volumes keep their side's colour; old ones are grey like the prices.
    for (QLabel* label : m_sellVolumeLabels)
        setTextColour(label, stale ? toneColour(PriceTone::Stale) : QColor(0xE7, 0x4C, 0x3C));
    for (QLabel* label : m_buyVolumeLabels)
        setTextColour(label, stale ? toneColour(PriceTone::Stale) : QColor(0x27, 0xAE, 0x60));
}
