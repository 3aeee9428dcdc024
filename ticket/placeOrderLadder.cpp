/*
 * Feeds quotes into the depth ladder, the price box and the margin and fee figures of the ticket.
 * Live batches and the cached record meet in applyMarketRecord, which handles one record of the
 * contract now in m_entry; a contract selection brings its own values and fills ladder and box
 * directly. The ladder is changed first and its tones are recomputed afterwards, so a new path
 * that changes the ladder has to end with updateLadderTones too.
 */
#include "ticket/placeOrder.h"

#include "catalogue/InstrumentConfig.h"
#include "catalogue/QuoteRecordKeys.h"
#include "ticket/ContractEntry.h"
#include "ticket/DepthLadder.h"
#include "ticket/OffsetPricePicker.h"
#include "ticket/TicketRules.h"

#include <QDebug>
#include <QDoubleSpinBox>
#include <QLineEdit>

// Market data to the ladder and the price box: live batches, the cached record, a quote-board click, a ladder click.

using namespace TicketRules;

// fromMarketWorker is passed on to the ladder unchanged: the two live paths give true, the cached
// record gives false.
void placeOrder::applyMarketRecord(const QMap<QString, QString>& record, bool fromMarketWorker)
{
    const QString symbol = m_entry->text();
    m_ladder->showRecord(record, fromMarketWorker);
    // The contract's decimals and step reach the picker before a price does, because a
    // QDoubleSpinBox rounds a value to the decimals it has at that moment.
    applyDecimalsAndStep(symbol);
    const QString lastPrice = record.value(QuoteKey::LastPrice);
    m_picker->fillFromTick(symbol, lastPrice);
    updateLadderTones();
    if (!symbol.isEmpty())
        updateMarginAndFeeDisplay(symbol, lastPrice);
}

void placeOrder::onMarketDataReady(const MarketQuoteBatch& quotes)
{
    // The first loop has to finish before the search, which returns at the ticket's contract and
    // would leave the quotes behind it unnoted.
    const QString symbol = m_entry->text();
    for (const MarketQuotePtr& quote : quotes)
        m_ladder->noteLive(quote->contract);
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
    const QString symbol = m_entry->text();
    for (const auto& record : records)
        m_ladder->noteLive(record.value(QuoteKey::Contract));
    // The first record of the ticket's contract wins; a second one for the same contract in this
    // list is not shown.
    for (const auto& record : records) {
        if (record.value(QuoteKey::Contract) == symbol) {
            applyMarketRecord(record, true);
            return;
        }
    }
}

void placeOrder::refreshLadderFromCache()
{
    // A cache without this contract gives an empty record and the ladder stays as it is. The
    // contract inside the record is compared as well, so a record for another symbol is not drawn.
    const QString symbol = m_entry->text();
    const MarketRecord record = m_config->latestTick(symbol);
    if (!record.isEmpty() && record.value(QuoteKey::Contract) == symbol)
        applyMarketRecord(record, false);
}

void placeOrder::onContractSelected(const QString& contract, const QString& upperLimit, const QString& lowerLimit,
                                    const QString& lastPrice, const QString& buy1Price, const QString& buy1Volume,
                                    const QString& sell1Price, const QString& sell1Volume)
{
    m_entry->symbolEdit()->setText(contract);
    m_ladder->showBest(upperLimit, lowerLimit, buy1Price, buy1Volume, sell1Price, sell1Volume);
    applyDecimalsAndStep(contract);
    // The checked price type fills the box, as a tick would; 限价 and 最新价 take the last price.
    if (!m_picker->fillFromBook(m_picker->priceTypeId())) {
        // Reached when the book could not supply a price for the checked type. A last price that
        // is not a number leaves the box at its former value.
        if (const auto last = numberOf(lastPrice))
            m_picker->priceSpin()->setValue(*last);
    }
    updateLadderTones();
    qDebug() << "[placeOrder] 合约信息已更新 - 合约:" << contract << "涨停:" << upperLimit << "跌停:" << lowerLimit
             << "最新价:" << lastPrice;
}

void placeOrder::onLadderPriceClicked(double price)
{
    m_picker->takeClickedPrice(price, m_entry->text());
}

void placeOrder::clearAll()
{
    m_picker->clearPrice();
    m_ladder->clear();
    updateLadderTones();
}

void placeOrder::onMarketDataConnectionChanged(bool isConnected)
{
    m_ladder->setFeedConnected(isConnected);
    updateLadderTones();
}

void placeOrder::updateLadderTones()
{
    m_ladder->updateTones(m_entry->text());
}
