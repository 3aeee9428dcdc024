/*
 * Builds the tab container with the standard order ticket as its one page and sets the look of the
 * tabs.
 */
#include "ticket/placeOrderTab.h"

#include "ticket/placeOrder.h"
#include "widgets/DisplayStyle.h"

placeOrderTab::placeOrderTab(QWidget* parent) : baseTagWidget(parent)
{
    setObjectName(QStringLiteral("placeOrderTab"));
    setStyleSheet(DisplayStyle::themed(
        QStringLiteral("QTabWidget::pane { border: 1px solid #BDC3C7; border-radius: 3px; background-color: white; }"
                       "QTabBar::tab { background-color: #ECF0F1; padding: 3px 6px; font-size: 14px; min-width: 80px; "
                       "min-height: 20px; border-top-left-radius: 4px; border-top-right-radius: 4px; }"
                       "QTabBar::tab:selected { background-color: #1F6FB2; color: white; }"
                       "QTabBar::tab:hover:!selected { background-color: #BDC3C7; }")));
    // Qt's parent link owns the ticket, so m_placeOrder is a plain pointer that needs no delete
    // and stays usable as long as the page lives.
    m_placeOrder = new placeOrder(this);
    addTab(m_placeOrder, QStringLiteral("标准下单板"));
}
