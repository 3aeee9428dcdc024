/*
 * Holds the latest account inputs and derives equity, available funds and risk ratio from them in
 * recalculate, which then emits the whole record. Most setters recalculate at once; setCommission
 * and addCloseProfitByTrade only store, so their values show after a later call that recalculates.
 */
#include "positions/accountCalculator.h"

#include "positions/AccountRecordKeys.h"
#include "positions/AmountFormat.h"

const char accountCalculator::kNoRiskRate[] = "--";

accountCalculator::accountCalculator(QObject* parent) : QObject(parent) {}

void accountCalculator::setStaticEquity(double value)
{
    m_staticEquity = value;
    recalculate();
}

void accountCalculator::setCloseProfit(double value)
{
    m_closeProfit = value;
    recalculate();
}

void accountCalculator::setMargin(double value)
{
    m_margin = value;
    recalculate();
}

void accountCalculator::setCommission(double value)
{
    m_commission = value;
}

void accountCalculator::setFrozenMargin(double value)
{
    m_frozenMargin = value;
    recalculate();
}

void accountCalculator::addCloseProfitByTrade(double value)
{
    m_pendingCloseProfitByTrade += value;
}

void accountCalculator::commitCloseProfitByTrade()
{
    // Replaces the committed sum instead of adding to it: 120 and -20 added since the last commit
    // show as 100, whatever stood there before.
    m_closeProfitByTrade = m_pendingCloseProfitByTrade;
    recalculate();
    m_pendingCloseProfitByTrade = 0.0;
}

void accountCalculator::onTotalPositionDataUpdated(double totalFloatProfit, double totalPositionProfit,
                                                   double totalMargin)
{
    m_floatProfit = totalFloatProfit;
    m_positionProfit = totalPositionProfit;
    // Overwrites what setMargin stored; whichever of the two ran last counts. Setting the three
    // figures before one recalculation keeps them together in a single record.
    m_margin = totalMargin;
    recalculate();
}

void accountCalculator::resetCloseProfitByTrade()
{
    // Emits nothing, so listeners keep the old figure until the next recalculation.
    m_closeProfitByTrade = 0.0;
    m_pendingCloseProfitByTrade = 0.0;
}

void accountCalculator::recalculate()
{
    // Comes first, as the figures below build on it. Static equity 100000, position profit 2000,
    // close profit 500 and commission 100 give 102400; with margin 40960 and frozen margin 1440,
    // 60000 is available and the risk rate is 40.0%. m_floatProfit is reported but not added here.
    m_dynamicEquity = m_staticEquity + m_positionProfit + m_closeProfit - m_commission;
    m_marketEquity = m_dynamicEquity;
    m_available = m_dynamicEquity - m_margin - m_frozenMargin;
    // Measured against the equity the panel shows, which carries the floating
    // profit: a loss raises the risk. Without equity there is no ratio at all.
    m_hasRiskRate = m_dynamicEquity > 0.0;
    m_riskRate = m_hasRiskRate ? m_margin / m_dynamicEquity * 100.0 : 0.0;
    emit accountDataUpdated(accountRecord());
}

QMap<QString, QString> accountCalculator::accountRecord() const
{
    QMap<QString, QString> record;
    record.insert(AccountKey::staticEquity, amountText(m_staticEquity, 0));
    record.insert(AccountKey::closeProfit, amountText(m_closeProfit, 0));
    record.insert(AccountKey::closeProfitByTrade, amountText(m_closeProfitByTrade, 0));
    record.insert(AccountKey::positionProfit, amountText(m_positionProfit, 0));
    record.insert(AccountKey::floatProfit, amountText(m_floatProfit, 0));
    record.insert(AccountKey::dynamicEquity, amountText(m_dynamicEquity, 2));
    record.insert(AccountKey::margin, amountText(m_margin, 2));
    record.insert(AccountKey::marketEquity, amountText(m_marketEquity, 0));
    record.insert(AccountKey::available, amountText(m_available, 2));
    record.insert(AccountKey::riskRate,
                  m_hasRiskRate ? plainFixedText(m_riskRate, 1) + QLatin1Char('%') : QString(kNoRiskRate));
    record.insert(AccountKey::frozenMargin, amountText(m_frozenMargin, 2));
    record.insert(AccountKey::commission, amountText(m_commission, 2));
    return record;
}
