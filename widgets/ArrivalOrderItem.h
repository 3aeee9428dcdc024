#pragma once

#include <QTableWidgetItem>

// A cell whose ties sort by arrival: equal texts keep the order in which
// their rows came, in either direction, whatever column was sorted before.
// The table's own sort is stable only against the rows' current order.
class ArrivalOrderItem : public QTableWidgetItem {
public:
    ArrivalOrderItem(const QString& text, quint64 arrival);

    quint64 arrival() const { return m_arrival; }
    bool operator<(const QTableWidgetItem& other) const override;
    QTableWidgetItem* clone() const override;

private:
    quint64 m_arrival;
};
