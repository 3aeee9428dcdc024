#pragma once

#include "widgets/baseTagWidget.h"

class fillGrid;
class logGrid;
class orderGrid;
class pendingOrderGrid;

// The order and trade tabs below the position grids: working orders, the
// day's orders, fills and the log of status messages, in that order.
class orderTab : public baseTagWidget {
    Q_OBJECT
public:
    explicit orderTab(QWidget* parent = nullptr);

    pendingOrderGrid* pendingOrders() const { return m_pendingOrderGrid; }
    orderGrid* orderHistory() const { return m_orderGrid; }
    fillGrid* fills() const { return m_fillGrid; }
    logGrid* logPanel() const { return m_logGrid; }

    static QString tabStyleSheet();

private:
    pendingOrderGrid* m_pendingOrderGrid = nullptr;
    orderGrid* m_orderGrid = nullptr;
    fillGrid* m_fillGrid = nullptr;
    logGrid* m_logGrid = nullptr;
};
