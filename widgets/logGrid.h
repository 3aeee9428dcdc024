#pragma once

#include "base/GridColumn.h"
#include "widgets/baseWidget.h"

#include <QHash>
#include <QPair>

#include <deque>

class QTableWidget;
class QTableWidgetItem;

// The "日志" tab: the status messages shown to the user, with their time. It
// keeps the last rows up to the panel's setting (PanelSettings::logGridRowLimit).
class logGrid : public baseWidget {
    Q_OBJECT
public:
    // The grid's columns, in their order.
    enum Column { TimeColumn, TextColumn, ColumnCount };
    static const QVector<GridColumn>& columns();

    explicit logGrid(QWidget* parent = nullptr);
    ~logGrid() override;

    QTableWidget* table() const { return m_tableWidget; }
    // 0: no limit. Rows beyond a new limit go at once, oldest first.
    void setRowLimit(int rows);
    int rowLimit() const { return m_rowLimit; }

public slots:
    // time as "yyyyMMdd hh:mm:ss.zzz"; the same text within the same second adds no row.
    void appendLogRow(const QString& time, const QString& text, bool isError);

private:
    // A row's second (its stamp without the milliseconds) and text.
    using RowKey = QPair<QString, QString>;
    RowKey keyOfRow(int row) const;
    void recountRows();
    void dropOldestRows();
    // Where the row of these cells goes in the grid as it is sorted now.
    int sortedPlace(const QTableWidgetItem* timeItem, const QTableWidgetItem* textItem) const;

    QTableWidget* m_tableWidget = nullptr;
    quint64 m_nextArrival = 0;
    int m_rowLimit = 0;
    // The time cells in the order their rows came, oldest first.
    std::deque<QTableWidgetItem*> m_arrivals;
    // Rows per (second, text): whether a row is there needs no scan of the rows.
    QHash<RowKey, int> m_rowsOfKey;
    bool m_dropping = false;
};
