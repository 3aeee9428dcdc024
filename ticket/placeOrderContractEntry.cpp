#include "ticket/placeOrder.h"

#include "base/ThreadPost.h"
#include "base/TradeWords.h"
#include "catalogue/InstrumentConfig.h"
#include "catalogue/QuoteRecordKeys.h"
#include "catalogue/SymbolSelectorPanel.h"
#include "positions/ClosePreset.h"
#include "positions/PositionMath.h"
#include "ticket/ContractEntry.h"
#include "ticket/DepthLadder.h"
#include "ticket/OffsetPricePicker.h"
#include "ticket/TicketRules.h"
#include "trading/OrderEntry.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>

// Contract entry: typing, Return, the picker, and the fills from a position click.

using namespace TicketRules;

void placeOrder::onSymbolEditClicked()
{
    m_entry->showSelector();
}

void placeOrder::onSymbolTextChanged(const QString& text)
{
    clearAll();
    const QString symbol = text.trimmed();
    if (!symbol.isEmpty()) {
        matchSymbol(symbol);
        // Matching may have respelled the code (sr601 -> SR601).
        updateMarginAndFeeDisplay(m_entry->symbolEdit()->text().trimmed(), QString());
    } else {
        m_entry->setExchange(QString());
        qDebug() << "输入为空，清空交易所";
        m_marginValue->clear();
        m_feeValue->clear();
        m_availableValue->clear();
    }
    onContractInBoxChanged();
}

void placeOrder::onContractInBoxChanged()
{
    // Any other code is another contract, known to the catalogue or not (yet).
    const QString contract = m_entry->symbolEdit()->text().trimmed();
    if (contract != m_offsetContract) {
        m_offsetContract = contract;
        // A side, an offset or lots preset for another contract are not this one's: only a
        // position click (which sets its own afterwards) presets a close. The price type stays.
        m_picker->checkSide(true);
        m_picker->checkOffset(OffsetPricePicker::Offset::Open);
        m_volumeSpin->setValue(1);
    }
    updateOffsetRadios();
}

void placeOrder::onPositionSnapshotChanged()
{
    updateOffsetRadios();
    // A plain close's fee depends on which of the lots it takes.
    refreshOrderCost();
}

QPair<int, int> placeOrder::closingLots() const
{
    // A sell closes the long position, a buy the short one.
    const QString key = m_entry->symbolEdit()->text().trimmed() + QLatin1Char('_') +
                        (m_picker->buyChecked() ? TradeWords::sell() : TradeWords::buy());
    const PositionSummaryMap snapshot = m_config->positionSnapshot();
    const auto it = snapshot.constFind(key);
    if (it == snapshot.constEnd())
        return {0, 0};
    // The summary counts lots in 64 bits; the ticket's counts are int-sized.
    return {lotsForTicket(it->todayVolume), lotsForTicket(it->oldVolume)};
}

void placeOrder::updateOffsetRadios()
{
    const QString exchange = m_config->exchangeOf(m_entry->symbolEdit()->text().trimmed());
    const QPair<int, int> lots = closingLots();
    const bool closeToday = ClosePreset::closeTodayAllowed(exchange, lots.first, lots.second);
    const bool close = ClosePreset::closeAllowed(exchange, lots.first, lots.second);
    m_picker->setCloseAllowed(closeToday, close);
}

void placeOrder::matchSymbol(const QString& symbolIn)
{
    QString symbol = symbolIn;
    QString exchange = m_config->exchangeOf(symbol);
    if (exchange.isEmpty()) {
        const QString upper = symbol.toUpper();
        const QString upperExchange = m_config->exchangeOf(upper);
        if (!upperExchange.isEmpty()) {
            exchange = upperExchange;
            // This call carries on with the upper-cased code; a second pass
            // through the text-change handling would only repeat it.
            const QSignalBlocker quiet(m_entry->symbolEdit());
            m_entry->symbolEdit()->setText(upper);
            symbol = upper;
        }
    }

    if (!exchange.isEmpty()) {
        if (OrderEntry* worker = tradeWorker()) {
            postLater(10, worker->orderEntryObject(), [worker, symbol] { worker->queryCommissionRate(symbol); });
            if (worker->isSessionActive())
                emitPlaceholderQuote(m_entry->symbolEdit()->text());
        }
        m_ladder->setContractInfo(contractInfoText(symbol, m_config->contractTick(symbol).value_or(0.01),
                                                   m_config->contractMultiplier(symbol).value_or(10)));
        refreshLadderFromCache();
        resetSidesWithoutPosition(m_entry->symbolEdit()->text());
    }
    refreshCancelCount();

    if (exchange == m_entry->exchange())
        return;

    if (!m_submittingSymbol) {
        onSymbolSubmitted();
        // The submission respelled the code; its own text change has applied
        // the exchange of the new spelling already.
        if (m_entry->symbolEdit()->text().trimmed() != symbol)
            return;
    }
    applyExchangeRules(exchange);
    m_entry->setExchange(exchange);
    if (exchange.isEmpty())
        qDebug() << "实时匹配 - 未找到合约" << symbol << "对应的交易所";
    else
        qDebug() << "实时匹配 - 合约" << symbol << "对应的交易所:" << exchange;
}

void placeOrder::onSymbolSubmitted()
{
    const QString typed = m_entry->symbolEdit()->text().trimmed();
    if (typed.isEmpty()) {
        qDebug() << "合约代码为空";
        return;
    }
    const QString symbol =
        knownSpelling(typed, [this](const QString& spelling) { return !m_config->categoryOf(spelling).isEmpty(); });
    if (symbol.isEmpty()) {
        qDebug() << "合约代码为空";
        return;
    }
    {
        // A respelling runs the text-change handling; this call does the submitting.
        const bool wasSubmitting = m_submittingSymbol;
        m_submittingSymbol = true;
        m_entry->symbolEdit()->setText(symbol);
        m_submittingSymbol = wasSubmitting;
    }
    m_picker->forgetFill();
    updateMarginAndFeeDisplay(symbol, QString());
    emit symbolSelected(symbol, QString());
}

void placeOrder::onSymbolSelected(const QString& symbol, const QString& name)
{
    m_entry->symbolEdit()->setText(symbol);
    matchSymbol(symbol);
    m_picker->forgetFill();
    updateMarginAndFeeDisplay(symbol, QString());
    qDebug() << "StandardOrder selected symbol:" << symbol << "Name:" << name;
}

void placeOrder::emitPlaceholderQuote(const QString& contract)
{
    QMap<QString, QString> record;
    record.insert(QuoteKey::Contract, contract);
    record.insert(QuoteKey::ContractName, m_config->displayName(contract));
    // Every other key of a quote's record, empty, so that a placeholder row has them all.
    for (const QString& key : QuoteKey::all()) {
        if (!record.contains(key))
            record.insert(key, QString());
    }
    emit marketDataReadyQuick({record});
}

void placeOrder::resetSidesWithoutPosition(const QString& contract)
{
    if (hasPosition(m_config->positionSnapshot(), contract))
        return;
    m_picker->checkSide(true);
    m_picker->checkOffset(OffsetPricePicker::Offset::Open);
}

void placeOrder::presetClose(const QString& contract, bool longPosition, int offsetMode, int volume)
{
    m_presetting = true;
    m_entry->symbolEdit()->setText(contract);
    onSymbolSubmitted();
    m_picker->checkSide(!longPosition);
    m_positionContract = contract;
    m_entry->setExchange(m_config->exchangeOf(contract));
    updateOffsetRadios();

    // A click on a position presets a close, never an open: the plain close also
    // stands in where the exchange is not known (yet), as that close takes any lots.
    using Offset = OffsetPricePicker::Offset;
    Offset offset = Offset::Close;
    if (offsetMode == 2)
        offset = m_picker->offsetEnabled(Offset::CloseToday) ? Offset::CloseToday : Offset::Close;
    else
        offset = m_picker->offsetEnabled(Offset::Close) ? Offset::Close : Offset::CloseToday;
    if (!m_picker->offsetEnabled(offset)) {
        // Nothing of the position can be closed: its lots must not become an opening order.
        m_picker->checkOffset(Offset::Open);
        qDebug() << "持仓无可平数量，不预填手数:" << contract;
    } else {
        m_picker->checkOffset(offset);
        // Never more than the checked close can take.
        const QPair<int, int> lots = closingLots();
        const int closable = ClosePreset::closableVolume(m_entry->exchange(), offset == Offset::CloseToday ? 2 : 1,
                                                         lots.first, lots.second);
        if (volume > 0)
            m_volumeSpin->setValue(qMin(volume, closable));
    }
    m_presetting = false;
    updateSideStyles();
}

void placeOrder::fillFromPosition(const QString& symbol, int volume, const QString& direction)
{
    qDebug() << "从持仓填充下单板 - 合约:" << symbol << "手数:" << volume << "方向:" << direction;
    const bool longPosition = direction == TradeWords::buyOrder() || direction == TradeWords::buy();
    const bool shortPosition = direction == TradeWords::sellOrder() || direction == TradeWords::sell();
    const QString key = symbol + QLatin1Char('_') + (longPosition ? TradeWords::buy() : TradeWords::sell());
    const PositionSummaryMap snapshot = m_config->positionSnapshot();
    const auto summary = snapshot.constFind(key);
    if ((!longPosition && !shortPosition) || summary == snapshot.constEnd()) {
        // No known position: no side and no close to preset, and its lots must not become an opening order.
        m_entry->symbolEdit()->setText(symbol);
        onSymbolSubmitted();
        return;
    }
    // The close of the summary row; a detail row's own lots bound it.
    const ClosePreset preset =
        ClosePreset::forExchange(m_config->exchangeOf(symbol), lotsForTicket(summary->todayVolume),
                                 lotsForTicket(summary->oldVolume), lotsForTicket(summary->totalVolume));
    presetClose(symbol, longPosition, preset.offsetMode, volume > 0 ? qMin(preset.volume, volume) : preset.volume);
}

void placeOrder::onPositionClickedWithOffsetInfo(const QString& contract, int volume, const QString& buySell,
                                                 int offsetMode, bool closeTodayEnabled, bool closeEnabled,
                                                 int todayVolume, int oldVolume)
{
    qDebug() << "从持仓填充下单板 - 合约:" << contract << "手数:" << volume << "方向:" << buySell
             << "开平模式:" << offsetMode << "平今可用:" << closeTodayEnabled << "平仓可用:" << closeEnabled
             << "今仓:" << todayVolume << "昨仓:" << oldVolume;
    // buySell names the clicked position's side; the ticket takes the side that closes it.
    if (buySell == TradeWords::buyOrder() || buySell == TradeWords::sellOrder()) {
        presetClose(contract, buySell == TradeWords::buyOrder(), offsetMode, volume);
        return;
    }
    m_entry->symbolEdit()->setText(contract);
    onSymbolSubmitted();
}

void placeOrder::onCloseOffsetChecked(int offsetMode)
{
    // Only the clicked position's own lots, and only on the user's own click: a
    // preset sets its volume itself.
    const QString contract = m_entry->symbolEdit()->text().trimmed();
    if (m_presetting || m_positionContract.isEmpty() || m_positionContract != contract)
        return;
    const QPair<int, int> lots = closingLots();
    const int volume = ClosePreset::closableVolume(m_config->exchangeOf(contract), offsetMode, lots.first, lots.second);
    if (volume <= 0)
        return;
    m_volumeSpin->setValue(volume);
    if (offsetMode == 2)
        qDebug() << "切换到平今，填充今仓数量:" << volume;
    else
        qDebug() << "切换到平仓，填充昨仓数量:" << volume;
}
