/*
 * Builds the four order grids, puts each in a tab and styles the tab bar. The grids are not
 * connected to one another here; other code reaches them through the accessors.
 */
#include "orders/orderTab.h"

#include "orders/fillGrid.h"
#include "orders/orderGrid.h"
#include "orders/pendingOrderGrid.h"
#include "widgets/DisplayStyle.h"
#include "widgets/logGrid.h"

orderTab::orderTab(QWidget* parent) : baseTagWidget(parent)
{
    // Each grid is created with a parent, so Qt deletes it; the members only point to it.
    m_pendingOrderGrid = new pendingOrderGrid(this);
    m_orderGrid = new orderGrid(this);
    m_fillGrid = new fillGrid(this);
    m_logGrid = new logGrid(this);
    addTab(m_pendingOrderGrid, QStringLiteral("未成交单"));
    addTab(m_orderGrid, QStringLiteral("所有委托单"));
    addTab(m_fillGrid, QStringLiteral("成交"));
    addTab(m_logGrid, QStringLiteral("日志"));
    setStyleSheet(tabStyleSheet());
}

QString orderTab::tabStyleSheet()
{
    // The style text passes through DisplayStyle::themed first, so the widget gets that result,
    // not these literal colours and sizes.
    return DisplayStyle::themed(
        QStringLiteral("QTabWidget::pane { border: 1px solid #BDC3C7; border-radius: 3px; background-color: white; }"
                       "QTabBar::tab { background-color: #ECF0F1; padding: 3px 6px; margin-right: 2px; "
                       "border-top-left-radius: 4px; border-top-right-radius: 4px; font-size: 14px; "
                       "min-width: 80px; min-height: 20px; }"
                       "QTabBar::tab:selected { background-color: #1F6FB2; color: white; }"
                       "QTabBar::tab:hover:!selected { background-color: #BDC3C7; }"));
}
