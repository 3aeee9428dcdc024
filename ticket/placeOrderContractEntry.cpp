#include "ticket/placeOrder.h"

#include "catalogue/InstrumentConfig.h"
#include "catalogue/SymbolSelectorPanel.h"
#include "ticket/TicketRules.h"
#include "trading/OrderEntry.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>

// Contract entry: typing, Return, the picker, and the fills from a position click.

using namespace TicketRules;

namespace {

// Every key of a market-data record, so that a placeholder row has them all.
QStringList marketRecordKeys()
{
    QStringList keys = {
        QStringLiteral("lastPrice"),  QStringLiteral("change"),        QStringLiteral("bidPrice"),
        QStringLiteral("bidVolume"),  QStringLiteral("askPrice"),      QStringLiteral("askVolume"),
        QStringLiteral("volume"),     QStringLiteral("nowVolume"),     QStringLiteral("openInterest"),
        QStringLiteral("upperLimit"), QStringLiteral("lowerLimit"),    QStringLiteral("openPrice"),
        QStringLiteral("preClose"),   QStringLiteral("preSettle"),     QStringLiteral("highPrice"),
        QStringLiteral("lowPrice"),   QStringLiteral("turnover"),      QStringLiteral("exchange"),
        QStringLiteral("tradeTime"),  QStringLiteral("changePercent"), QStringLiteral("openInterestChange"),
    };
    for (int level = 2; level <= 5; ++level) {
        keys << QStringLiteral("bidPrice%1").arg(level) << QStringLiteral("bidVolume%1").arg(level)
             << QStringLiteral("askPrice%1").arg(level) << QStringLiteral("askVolume%1").arg(level);
    }
    return keys;
}

} // namespace

void placeOrder::onSymbolEditClicked()
{
    m_symbolSelector->showBelow(m_symbolEdit);
}

void placeOrder::onSymbolTextChanged(const QString& text)
{
    clearAll();
    const QString symbol = text.trimmed();
    if (!symbol.isEmpty()) {
        matchSymbol(symbol);
        // Matching may have respelled the code (sr601 -> SR601).
        updateMarginAndFeeDisplay(m_symbolEdit->text().trimmed(), QString());
        return;
    }
    m_currentExchange.clear();
    qDebug() << "输入为空，清空交易所";
    m_marginValue->clear();
    m_feeValue->clear();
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
            const QSignalBlocker quiet(m_symbolEdit);
            m_symbolEdit->setText(upper);
            symbol = upper;
        }
    }

    if (!exchange.isEmpty()) {
        if (OrderEntry* worker = tradeWorker()) {
            QTimer::singleShot(10, Qt::PreciseTimer, worker->orderEntryObject(),
                               [worker, symbol] { worker->queryCommissionRate(symbol); });
            if (worker->isSessionActive())
                emitPlaceholderQuote(m_symbolEdit->text());
        }
        m_contractInfoLabel->setText(contractInfoText(symbol, m_config->contractTick(symbol).value_or(0.01),
                                                      m_config->contractMultiplier(symbol).value_or(10)));
        refreshLadderFromCache();
        resetSidesWithoutPosition(m_symbolEdit->text());
    }

    if (exchange == m_currentExchange)
        return;

    if (!m_submittingSymbol) {
        onSymbolSubmitted();
        // The submission respelled the code; its own text change has applied
        // the exchange of the new spelling already.
        if (m_symbolEdit->text().trimmed() != symbol)
            return;
    }
    applyExchangeRules(exchange);
    m_currentExchange = exchange;
    if (exchange.isEmpty())
        qDebug() << "实时匹配 - 未找到合约" << symbol << "对应的交易所";
    else
        qDebug() << "实时匹配 - 合约" << symbol << "对应的交易所:" << exchange;
}

void placeOrder::onSymbolSubmitted()
{
    const QString typed = m_symbolEdit->text().trimmed();
    if (typed.isEmpty()) {
        qDebug() << "合约代码为空";
        return;
    }
    QString symbol;
    for (const QString& spelling : {typed, typed.toUpper(), typed.toLower()}) {
        if (!m_config->categoryOf(spelling).isEmpty()) {
            symbol = spelling;
            break;
        }
    }
    if (symbol.isEmpty()) {
        qDebug() << "合约代码为空";
        return;
    }
    {
        // A respelling runs the text-change handling; this call does the submitting.
        const bool wasSubmitting = m_submittingSymbol;
        m_submittingSymbol = true;
        m_symbolEdit->setText(symbol);
        m_submittingSymbol = wasSubmitting;
    }
    m_priceFilled = false;
    m_ladderSymbol.clear();
    updateMarginAndFeeDisplay(symbol, QString());
    emit symbolSelected(symbol, QString());
}

void placeOrder::onSymbolSelected(const QString& symbol, const QString& name)
{
    m_symbolEdit->setText(symbol);
    matchSymbol(symbol);
    m_priceFilled = false;
    m_ladderSymbol.clear();
    updateMarginAndFeeDisplay(symbol, QString());
    qDebug() << "StandardOrder selected symbol:" << symbol << "Name:" << name;
}

void placeOrder::emitPlaceholderQuote(const QString& contract)
{
    QMap<QString, QString> record;
    record.insert(QStringLiteral("contract"), contract);
    record.insert(QStringLiteral("contractName"), m_config->displayName(contract));
    for (const QString& key : marketRecordKeys())
        record.insert(key, QString());
    emit marketDataReadyQuick({record});
}

void placeOrder::resetSidesWithoutPosition(const QString& contract)
{
    if (hasPosition(m_config->positionSnapshot(), contract))
        return;
    m_buyRadio->setChecked(true);
    m_openRadio->setChecked(true);
}

void placeOrder::fillFromPosition(const QString& symbol, int volume, const QString& direction)
{
    m_symbolEdit->setText(symbol);
    onSymbolSubmitted();
    if (volume > 0)
        m_volumeSpin->setValue(volume);
    // The ticket takes the closing side of the clicked position.
    if (direction == QStringLiteral("买入") || direction == QStringLiteral("买"))
        m_sellRadio->setChecked(true);
    else if (direction == QStringLiteral("卖出") || direction == QStringLiteral("卖"))
        m_buyRadio->setChecked(true);
    qDebug() << "从持仓填充下单板 - 合约:" << symbol << "手数:" << volume << "方向:" << direction;
}

void placeOrder::onPositionClickedWithOffsetInfo(const QString& contract, int volume, const QString& buySell,
                                                 int offsetMode, bool closeTodayEnabled, bool closeEnabled,
                                                 int todayVolume, int oldVolume)
{
    m_symbolEdit->setText(contract);
    onSymbolSubmitted();
    if (volume > 0)
        m_volumeSpin->setValue(volume);
    if (buySell == QStringLiteral("买入"))
        m_buyRadio->setChecked(true);
    else if (buySell == QStringLiteral("卖出"))
        m_sellRadio->setChecked(true);

    m_positionContract = contract;
    m_todayVolume = todayVolume;
    m_oldVolume = oldVolume;
    m_currentExchange = m_config->exchangeOf(contract);

    if (offsetMode == 1)
        m_closeRadio->setChecked(true);
    else if (offsetMode == 2)
        m_closeTodayRadio->setChecked(true);
    else
        m_openRadio->setChecked(true);

    m_closeTodayRadio->setEnabled(closeTodayEnabled);
    m_closeTodayRadio->setToolTip(closeTodayEnabled ? QString() : QStringLiteral("当前合约不支持平今或没有今仓"));
    m_closeRadio->setEnabled(closeEnabled);
    m_closeRadio->setToolTip(closeEnabled ? QString() : QStringLiteral("当前合约没有昨仓"));

    if (offsetMode == 1 && !m_closeRadio->isEnabled())
        (m_closeTodayRadio->isEnabled() ? m_closeTodayRadio : m_openRadio)->setChecked(true);
    else if (offsetMode == 2 && !m_closeTodayRadio->isEnabled())
        (m_closeRadio->isEnabled() ? m_closeRadio : m_openRadio)->setChecked(true);

    updateSideStyles();
    qDebug() << "从持仓填充下单板 - 合约:" << contract << "手数:" << volume << "方向:" << buySell
             << "开平模式:" << offsetMode << "平今可用:" << closeTodayEnabled << "平仓可用:" << closeEnabled
             << "今仓:" << todayVolume << "昨仓:" << oldVolume;
}

void placeOrder::onCloseTodayToggled(bool checked)
{
    // Only the clicked position's own lots: another contract's count would be a wrong volume.
    if (checked && !m_positionContract.isEmpty() && m_positionContract == m_symbolEdit->text().trimmed() &&
        m_todayVolume > 0) {
        m_volumeSpin->setValue(m_todayVolume);
        qDebug() << "切换到平今，填充今仓数量:" << m_todayVolume;
    }
    updateSideStyles();
}

void placeOrder::onCloseToggled(bool checked)
{
    if (checked && !m_positionContract.isEmpty() && m_positionContract == m_symbolEdit->text().trimmed() &&
        m_oldVolume > 0) {
        m_volumeSpin->setValue(m_oldVolume);
        qDebug() << "切换到平仓，填充昨仓数量:" << m_oldVolume;
    }
    updateSideStyles();
}
