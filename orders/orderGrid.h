#pragma once

#include "trading/mt5RtnOrder.h"
#include "widgets/baseWidget.h"

#include <QMap>
#include <QString>

#include <vector>

class InstrumentConfig;
class QTableWidget;

// The "所有委托单" tab: every order of the trading day, one row per order
// number. Rebuilt by each order query; order callbacks insert and update rows.
class orderGrid : public baseWidget {
    Q_OBJECT
public:
    explicit orderGrid(QWidget* parent = nullptr);

    void addOrderRecord(const QMap<QString, QString>& orderData);
    void updateOrderRow(int row, const QMap<QString, QString>& orderData);

    QTableWidget* table() const { return m_tableWidget; }

signals:
    // One order still not traded after a query, with its shown texts.
    void addPendingOrder(QMap<QString, QString> orderData);

public slots:
    void updateOrdersFromQuery(std::vector<mt5RtnOrder> rtnOrders);

private:
    int findRowByOrderSysId(const QString& orderSysId) const;

    QTableWidget* m_tableWidget = nullptr;
    InstrumentConfig* m_config = nullptr;
};
