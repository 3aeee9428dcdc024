#pragma once

#include <QMap>
#include <QObject>
#include <QString>

// The account figures: combines the account answers, the position summary's
// running totals and the trade-by-trade close profit of the position-detail
// answers, and emits the account record after every change that recalculates.
// Lives on the user-interface thread; no widget.
class accountCalculator : public QObject {
    Q_OBJECT
public:
    explicit accountCalculator(QObject* parent = nullptr);

    void setStaticEquity(double value);
    void setCloseProfit(double value);
    void setMargin(double value);
    // Stored only: the account answer's frozen amounts follow and recalculate.
    void setCommission(double value);
    void setFrozenMargin(double value);
    void addCloseProfitByTrade(double value);
    void commitCloseProfitByTrade();

    // The record as the panel shows it (all twelve keys).
    QMap<QString, QString> accountRecord() const;
    // "riskRate" while the equity is 0 or less.
    static const char kNoRiskRate[];

    double staticEquity() const { return m_staticEquity; }
    double dynamicEquity() const { return m_dynamicEquity; }
    double marketEquity() const { return m_marketEquity; }
    double available() const { return m_available; }
    // Margin over the panel's equity (dynamicEquity), in percent; only while that equity is above 0.
    double riskRate() const { return m_riskRate; }
    bool hasRiskRate() const { return m_hasRiskRate; }
    double margin() const { return m_margin; }
    double closeProfitByTrade() const { return m_closeProfitByTrade; }
    double pendingCloseProfitByTrade() const { return m_pendingCloseProfitByTrade; }

signals:
    void accountDataUpdated(QMap<QString, QString> data);

public slots:
    void onTotalPositionDataUpdated(double totalFloatProfit, double totalPositionProfit, double totalMargin);
    void resetCloseProfitByTrade();

private:
    void recalculate();

    double m_staticEquity = 0.0;
    double m_closeProfit = 0.0;
    double m_positionProfit = 0.0;
    double m_floatProfit = 0.0;
    double m_margin = 0.0;
    double m_frozenMargin = 0.0;
    double m_commission = 0.0;
    double m_closeProfitByTrade = 0.0;
    double m_pendingCloseProfitByTrade = 0.0;
    double m_dynamicEquity = 0.0;
    double m_marketEquity = 0.0;
    double m_available = 0.0;
    double m_riskRate = 0.0;
    bool m_hasRiskRate = false;
};
