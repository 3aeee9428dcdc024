#pragma once

#include "widgets/baseWidget.h"

#include <QMap>
#include <QString>

class InstrumentConfig;
class QTableWidget;

// The "成交" tab: the session's latest fills, one row per trade number,
// newest trade time first, at most 100 rows. Fed by the callback dispatch.
class fillGrid : public baseWidget {
    Q_OBJECT
public:
    explicit fillGrid(QWidget* parent = nullptr);

    void updateFillRecord(const QMap<QString, QString>& tradeRecord);

    QTableWidget* table() const { return m_tableWidget; }
    int rowLimit() const { return m_rowLimit; }

private:
    int findRowByTradeId(const QString& tradeId) const;
    void fillRow(int row, const QMap<QString, QString>& tradeRecord);

    QTableWidget* m_tableWidget = nullptr;
    int m_rowLimit = 100;
    InstrumentConfig* m_config = nullptr;
};
