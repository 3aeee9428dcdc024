#pragma once

#include "widgets/baseTagWidget.h"

class placeOrder;

// The order-ticket container beside the order/trade tabs: one tab, the standard ticket.
class placeOrderTab : public baseTagWidget {
    Q_OBJECT
public:
    explicit placeOrderTab(QWidget* parent = nullptr);

    placeOrder* placeOrderWidget() const { return m_placeOrder; }

private:
    placeOrder* m_placeOrder = nullptr;
};
