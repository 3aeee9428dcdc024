#pragma once

#include "base/GridColumn.h"
#include "widgets/baseWidget.h"

#include <QMap>
#include <QString>

class QTableWidget;

// The one-row account strip at the top of the window: equity, profits, margin,
// fees, available funds and risk ratio, as the account calculator formats them.
class accountInfo : public baseWidget {
    Q_OBJECT
public:
    // The strip's columns, in their order.
    enum Column {
        StaticEquity,
        DynamicEquity,
        CloseProfitByTrade,
        PositionProfit,
        FloatProfit,
        Margin,
        FrozenMargin,
        FrozenPremium,
        Commission,
        Available,
        RiskRate,
        ColumnCount
    };
    // Width 0: the column shares the strip's free width with the others of width 0.
    static const QVector<GridColumn>& columns();

    explicit accountInfo(QWidget* parent = nullptr);

    QTableWidget* table() const { return m_tableWidget; }

public slots:
    void onAccountDataUpdated(QMap<QString, QString> data);
    void updateAccountData(QMap<QString, QString> data);

private:
    QTableWidget* m_tableWidget;
};
