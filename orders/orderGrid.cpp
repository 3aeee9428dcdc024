#include "orders/orderGrid.h"

#include "base/OrderRecordKeys.h"
#include "base/TradeWords.h"
#include "catalogue/InstrumentConfig.h"
#include "orders/OrderCells.h"
#include "trading/RtnOrderRecord.h"
#include "widgets/GridKit.h"
#include "widgets/GridRowIndex.h"
#include "widgets/SortedRun.h"
#include "widgets/SortingPause.h"
#include "widgets/ThemeColours.h"

#include <QDebug>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kNotTraded = QStringLiteral("未成交");

struct StatusLook {
    QString text;
    QColor colour;
};

StatusLook statusLook(const QString& code)
{
    if (code == QLatin1String("0"))
        return {QStringLiteral("全部成交"), ThemeColours::colour(ThemeColour::StatusFilled)};
    if (code == QLatin1String("1"))
        return {QStringLiteral("部分成交"), ThemeColours::colour(ThemeColour::StatusPartial)};
    if (code == QLatin1String("2") || code == QLatin1String("4") || code == QLatin1String("5"))
        return {QStringLiteral("已撤单"), ThemeColours::colour(ThemeColour::StatusCancelled)};
    if (code == QLatin1String("3"))
        return {kNotTraded, ThemeColours::colour(ThemeColour::StatusNotTraded)};
    if (code == QLatin1String("a"))
        return {QStringLiteral("已提交"), ThemeColours::colour(ThemeColour::StatusSubmitted)};
    // An unknown status draws in the plain text colour (white made it invisible).
    return {code, ThemeColours::colour(ThemeColour::Text)};
}

} // namespace

const QVector<GridColumn>& orderGrid::columns()
{
    using K = GridColumn::Kind;
    static const QVector<GridColumn> table = gridColumnTable(
        {
            {OrderSysId, QStringLiteral("报单编号"), 140, K::Number, OrderKey::OrderSysID},
            {Contract, QStringLiteral("合约"), 90, K::Text, OrderKey::InstrumentID},
            {Name, QStringLiteral("名称"), 140, K::Text},
            {Direction, QStringLiteral("买卖"), 65, K::Text, OrderKey::Direction},
            {Offset, QStringLiteral("开平"), 65, K::Text, OrderKey::Offset},
            {Status, QStringLiteral("挂单状态"), 100, K::Text, OrderKey::OrderStatus},
            {Price, QStringLiteral("报单价格"), 110, K::Number, OrderKey::LimitPrice},
            {Ordered, QStringLiteral("报单手数"), 100, K::Number, OrderKey::VolumeTotalOriginal},
            {Pending, QStringLiteral("未成交手数"), 110, K::Number},
            {Traded, QStringLiteral("成交手数"), 100, K::Number, OrderKey::VolumeTraded},
            {AveragePrice, QStringLiteral("成交均价"), 100, K::Text},
            {Hedge, QStringLiteral("投保"), 65, K::Text},
            {StatusMsg, QStringLiteral("详细状态"), 160, K::Text, OrderKey::StatusMsg},
            // Shows date and time, sorts as the moment they are.
            {InsertTime, QStringLiteral("报单时间"), 95, K::Time, OrderKey::InsertTime, OrderKey::InsertDate},
            {TradeTime, QStringLiteral("成交时间"), 100, K::Text},
            {Exchange, QStringLiteral("交易所"), 80, K::Text},
            {OrderType, QStringLiteral("订单类型"), 80, K::Text, QString(), QString(), true},
        },
        ColumnCount);
    return table;
}

orderGrid::orderGrid(QWidget* parent) : baseWidget(parent), m_config(InstrumentConfig::instance())
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_tableWidget = new QTableWidget(this);
    GridKit::setupGridTable(m_tableWidget, columns(), QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_tableWidget);

    applyTableStyle(m_tableWidget);
    installSelectionClearing(m_tableWidget);
    enableHeaderSort(m_tableWidget);
    installGridMenu(m_tableWidget, QStringLiteral("所有委托单"));
    showTimeOnly(m_tableWidget, InsertTime);
    m_tableWidget->sortItems(InsertTime, Qt::DescendingOrder);
    m_tableWidget->horizontalHeader()->setSortIndicator(InsertTime, Qt::DescendingOrder);
    m_rows = new GridRowIndex(m_tableWidget, {OrderSysId}, this);
}

orderGrid::~orderGrid() = default;

void orderGrid::beginCallbackRun()
{
    if (!m_run)
        m_run = std::make_unique<SortedRun>(m_tableWidget, SortedRun::NewRows::OnTop);
}

void orderGrid::endCallbackRun()
{
    m_run.reset();
}

int orderGrid::findRowByOrderSysId(const QString& orderSysId) const
{
    return m_rows->rowOf(orderSysId);
}

void orderGrid::addOrderRecord(const QMap<QString, QString>& orderData)
{
    if (!m_tableWidget) {
        qDebug() << "orderGrid::addOrderRecord - m_tableWidget 为空";
        return;
    }
    if (orderData.isEmpty()) {
        qDebug() << "orderGrid::addOrderRecord - 数据为空";
        return;
    }
    const QString orderSysId = orderData.value(OrderKey::OrderSysID);
    if (orderSysId.isEmpty()) {
        qDebug() << "orderGrid::addOrderRecord - OrderSysID为空，跳过";
        return;
    }
    // A new order's row goes on top, then the rows sort (in a run: once, at its end).
    SortedRun* run = SortedRun::of(m_tableWidget);
    const auto update = [&] {
        int row = findRowByOrderSysId(orderSysId);
        const QTableWidgetItem* before = nullptr;
        if (row < 0) {
            m_tableWidget->insertRow(0);
            row = 0;
        } else if (run) {
            before = m_tableWidget->item(row, run->sortColumn());
        }
        updateOrderRow(row, orderData);
        if (const QTableWidgetItem* key = m_tableWidget->item(row, OrderSysId))
            m_rows->noteRow(key->text(), row);
        if (run)
            run->replaceSortCell(before, m_tableWidget->item(row, run->sortColumn()));
    };
    if (!run) {
        const SortingPause pause(m_tableWidget);
        update();
        return;
    }
    run->suspendSorting();
    update();
    run->endStep();
}

void orderGrid::updateOrderRow(int row, const QMap<QString, QString>& r)
{
    if (!m_tableWidget) {
        qDebug() << "orderGrid::updateOrderRow - m_tableWidget 为空";
        return;
    }
    if (row < 0 || row >= m_tableWidget->rowCount()) {
        qDebug() << "orderGrid::updateOrderRow - 无效行号:" << row;
        return;
    }
    if (r.isEmpty()) {
        qDebug() << "orderGrid::updateOrderRow - 数据为空";
        return;
    }

    QString orderSysId = r.value(OrderKey::OrderSysID);
    if (orderSysId.isEmpty())
        orderSysId = r.value(OrderKey::OrderRef);
    const QString contract = r.value(OrderKey::InstrumentID);
    const QString direction = TradeWords::directionOfCode(r.value(OrderKey::Direction));
    const QString offset = TradeWords::offsetOfCode(r.value(OrderKey::Offset));
    const StatusLook status = statusLook(r.value(OrderKey::OrderStatus));
    const double price = OrderCells::priceNumber(r.value(OrderKey::LimitPrice));
    const QString ordered = r.value(OrderKey::VolumeTotalOriginal);
    const QString traded = r.value(OrderKey::VolumeTraded);
    const int pending = OrderCells::volumeNumber(ordered) - OrderCells::volumeNumber(traded);

    const auto& cols = columns();
    GridKit::putCell(m_tableWidget, row, OrderSysId, cols, orderSysId);
    GridKit::putCell(m_tableWidget, row, Contract, cols, contract);
    GridKit::putCell(m_tableWidget, row, Name, cols, m_config->displayName(contract));
    OrderCells::setFallbackMark(m_tableWidget, row, Name, OrderCells::usesFallback(m_config, contract));
    GridKit::putCell(m_tableWidget, row, Direction, cols, direction, GridKit::directionColour(direction));
    GridKit::putCell(m_tableWidget, row, Offset, cols, offset, GridKit::offsetColour(offset));
    GridKit::putCell(m_tableWidget, row, Status, cols, status.text, status.colour);
    OrderCells::setPriceCell(m_tableWidget, row, Price, cols, price, m_config->priceDecimals(contract));
    GridKit::putCell(m_tableWidget, row, Ordered, cols, ordered);
    GridKit::putCell(m_tableWidget, row, Pending, cols, QString::number(pending));
    GridKit::putCell(m_tableWidget, row, Traded, cols, traded);
    GridKit::putCell(m_tableWidget, row, AveragePrice, cols, QString());
    GridKit::putCell(m_tableWidget, row, Hedge, cols, QStringLiteral("投机"));
    GridKit::putCell(m_tableWidget, row, StatusMsg, cols, r.value(OrderKey::StatusMsg));
    const QString date = r.value(OrderKey::InsertDate);
    const QString time = r.value(OrderKey::InsertTime);
    OrderCells::setTimeCell(m_tableWidget, row, InsertTime, date + QLatin1Char(' ') + time,
                            OrderCells::timeSortKey(date, time));
    GridKit::putCell(m_tableWidget, row, TradeTime, cols, QString());
    GridKit::putCell(m_tableWidget, row, Exchange, cols, m_config->exchangeDisplayName(contract));
    const QString timeCondition = r.value(OrderKey::TimeCondition);
    const QString volumeCondition = r.value(OrderKey::VolumeCondition);
    const QString orderType = TradeWords::orderTypeOfConditions(timeCondition, volumeCondition);
    // A record without conditions (an older library's) shows no type; conditions the panel cannot read are said.
    if (orderType.isEmpty() && !(timeCondition.isEmpty() && volumeCondition.isEmpty()))
        qDebug() << "orderGrid::updateOrderRow - 订单类型未知:" << orderSysId << "TimeCondition:" << timeCondition
                 << "VolumeCondition:" << volumeCondition;
    GridKit::putCell(m_tableWidget, row, OrderType, cols, orderType);
    hideUnusedColumns();
}

void orderGrid::hideUnusedColumns()
{
    if (columnsChosen(m_tableWidget))
        return;
    m_tableWidget->setColumnHidden(AveragePrice, true);
    m_tableWidget->setColumnHidden(TradeTime, true);
}

void orderGrid::columnChoiceForgotten(QTableWidget* table)
{
    if (table == m_tableWidget && m_tableWidget->rowCount() > 0)
        hideUnusedColumns();
}

void orderGrid::onOrderQueryStarted(quint64 queryMarker)
{
    m_queryMarker = queryMarker;
}

void orderGrid::updateOrdersFromQuery(std::vector<mt5RtnOrder> rtnOrders)
{
    QList<QMap<QString, QString>> answer;
    answer.reserve(static_cast<int>(rtnOrders.size()));
    for (const mt5RtnOrder& order : rtnOrders) {
        const QMap<QString, QString> record = orderRecordWithConditions(order);
        qDebug() << "Processing order:" << record.value(OrderKey::InstrumentID)
                 << "OrderSysID:" << record.value(OrderKey::OrderSysID)
                 << "Status:" << record.value(OrderKey::OrderStatus);
        answer.append(record);
    }
    // An answer without the worker's mark (nothing else asked) counts as asked just now.
    const quint64 marker = m_queryMarker.value_or(m_book.sequence()->current());
    m_queryMarker.reset();
    m_book.applyAnswer(answer, marker);

    const QList<QMap<QString, QString>> orders = m_book.orders();
    {
        // The grid is rebuilt as one hand-over: one sort at the end.
        const bool ownRun = !m_run;
        m_tableWidget->setRowCount(0);
        if (ownRun)
            beginCallbackRun();
        for (const auto& order : orders)
            addOrderRecord(order);
        if (ownRun)
            endCallbackRun();
    }
    qDebug() << "updateOrdersFromQuery completed, total orders:" << rtnOrders.size();

    // Collected first: a receiver may reach back into this grid.
    QList<QMap<QString, QString>> working;
    QStringList ids;
    for (const auto& order : orders) {
        if (!OrderBook::isWorkingStatus(order.value(OrderKey::OrderStatus)) ||
            order.value(OrderKey::OrderSysID).isEmpty())
            continue;
        working.append(workingOrderTexts(order));
        ids.append(order.value(OrderKey::OrderSysID));
    }
    emit workingOrdersListing();
    for (const auto& record : qAsConst(working))
        emit addPendingOrder(record);
    emit workingOrdersListed(ids);
}

QMap<QString, QString> orderGrid::workingOrderTexts(const QMap<QString, QString>& order) const
{
    // The texts this grid shows for the order; direction and offset as display texts.
    const QString contract = order.value(OrderKey::InstrumentID);
    const QString ordered = order.value(OrderKey::VolumeTotalOriginal);
    const int pending =
        OrderCells::volumeNumber(ordered) - OrderCells::volumeNumber(order.value(OrderKey::VolumeTraded));
    QMap<QString, QString> record;
    record.insert(OrderKey::OrderSysID, order.value(OrderKey::OrderSysID));
    record.insert(OrderKey::InstrumentID, contract);
    record.insert(OrderKey::Direction, TradeWords::directionOfCode(order.value(OrderKey::Direction)));
    record.insert(OrderKey::Offset, TradeWords::offsetOfCode(order.value(OrderKey::Offset)));
    record.insert(OrderKey::LimitPrice, QString::number(OrderCells::priceNumber(order.value(OrderKey::LimitPrice)), 'f',
                                                        m_config->priceDecimals(contract)));
    record.insert(OrderKey::VolumeTotalOriginal, ordered);
    record.insert(OrderKey::PendingVolume, QString::number(pending));
    record.insert(OrderKey::InsertTime,
                  order.value(OrderKey::InsertDate) + QLatin1Char(' ') + order.value(OrderKey::InsertTime));
    record.insert(OrderKey::StatusMsg, order.value(OrderKey::StatusMsg));
    record.insert(OrderKey::OrderStatus, order.value(OrderKey::OrderStatus));
    return record;
}

void orderGrid::refreshFallbackRows()
{
    const SortingPause pause(m_tableWidget);
    OrderCells::refreshFallbackRows(m_tableWidget, columns(), m_config, {Contract, Name, Price, Exchange});
}
