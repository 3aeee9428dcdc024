/*
 * Shows the day's orders through a model and passes those still working on by signals. Single
 * records come in by addOrderRecord or updateOrderRow; orderOfRecord turns each into a model row.
 * A query answer takes a longer way: onOrderQueryStarted keeps its marker, then
 * updateOrdersFromQuery settles answer and marker in m_book, rebuilds the rows from the book and
 * emits the working orders between two list signals. The marker serves one answer and is then
 * dropped.
 */
#include "orders/orderGrid.h"

#include "base/OrderRecordKeys.h"
#include "base/TradeWords.h"
#include "catalogue/InstrumentConfig.h"
#include "orders/OrderCells.h"
#include "orders/OrderHistoryModel.h"
#include "trading/RtnOrderRecord.h"
#include "widgets/GridKit.h"
#include "widgets/GridView.h"
#include "widgets/SortingPause.h"

#include <QDebug>
#include <QHeaderView>
#include <QVBoxLayout>

// Some entries name no OrderKey because no single field holds their text: the pending lots are a
// difference, the order type comes from two conditions, and name and exchange come from the
// catalogue.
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

    m_table = new GridView(this);
    m_model = new OrderHistoryModel(columns(), m_table);
    // A table view has no columns until it has a model, so this comes before the column set-up
    // below.
    m_table->setModel(m_model);
    m_model->setView(m_table);
    GridKit::setupGridTable(m_table, columns(), QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_table);

    applyTableStyle(m_table);
    installSelectionClearing(m_table);
    enableHeaderSort(m_table);
    installGridMenu(m_table, QStringLiteral("所有委托单"));
    showTimeOnly(m_table, InsertTime);
    // The still empty model gets its order here, so that the first records already go in newest
    // first; the header is then set to show the same order.
    m_model->sort(InsertTime, Qt::DescendingOrder);
    m_table->horizontalHeader()->setSortIndicator(InsertTime, Qt::DescendingOrder);
}

orderGrid::~orderGrid() = default;

int orderGrid::findRowByOrderSysId(const QString& orderSysId) const
{
    return m_model->rowOf(orderSysId);
}

namespace {

// Builds the whole row from the record and the catalogue. Nothing is carried over from what the
// row showed before, so a partial record would blank the fields it lacks.
OrderHistoryModel::Order orderOfRecord(const QMap<QString, QString>& r, const InstrumentConfig* config)
{
    OrderHistoryModel::Order o;
    o.orderSysId = r.value(OrderKey::OrderSysID);
    // Only updateOrderRow can get here without an order number; addOrderRecord turns such records
    // away.
    if (o.orderSysId.isEmpty())
        o.orderSysId = r.value(OrderKey::OrderRef);
    o.contract = r.value(OrderKey::InstrumentID);
    o.name = config->displayName(o.contract);
    o.fallback = OrderCells::usesFallback(config, o.contract);
    o.direction = TradeWords::directionOfCode(r.value(OrderKey::Direction));
    o.offset = TradeWords::offsetOfCode(r.value(OrderKey::Offset));
    o.status = r.value(OrderKey::OrderStatus);
    o.price = OrderCells::priceNumber(r.value(OrderKey::LimitPrice));
    o.decimals = config->priceDecimals(o.contract);
    o.ordered = r.value(OrderKey::VolumeTotalOriginal);
    o.traded = r.value(OrderKey::VolumeTraded);
    // Taken from the volumes, whatever the status: 10 ordered and 4 traded leave 6, also when the
    // order has since been cancelled.
    o.pending = OrderCells::volumeNumber(o.ordered) - OrderCells::volumeNumber(o.traded);
    o.statusMsg = r.value(OrderKey::StatusMsg);
    o.insertDate = r.value(OrderKey::InsertDate);
    o.insertTime = r.value(OrderKey::InsertTime);
    // The date is part of the key, so an order of 21:00 last evening sorts before one of 09:00
    // this morning, although its time text is the greater.
    o.timeKey = OrderCells::timeSortKey(o.insertDate, o.insertTime);
    o.exchange = config->exchangeDisplayName(o.contract);
    const QString timeCondition = r.value(OrderKey::TimeCondition);
    const QString volumeCondition = r.value(OrderKey::VolumeCondition);
    o.orderType = TradeWords::orderTypeOfConditions(timeCondition, volumeCondition);
    // A record without conditions (an older library's) shows no type; conditions the panel cannot read are said.
    if (o.orderType.isEmpty() && !(timeCondition.isEmpty() && volumeCondition.isEmpty()))
        qDebug() << "orderGrid::updateOrderRow - 订单类型未知:" << o.orderSysId << "TimeCondition:" << timeCondition
                 << "VolumeCondition:" << volumeCondition;
    return o;
}

} // namespace

void orderGrid::addOrderRecord(const QMap<QString, QString>& orderData)
{
    if (orderData.isEmpty()) {
        qDebug() << "orderGrid::addOrderRecord - 数据为空";
        return;
    }
    if (orderData.value(OrderKey::OrderSysID).isEmpty()) {
        qDebug() << "orderGrid::addOrderRecord - OrderSysID为空，跳过";
        return;
    }
    // A new order's row goes on top, and the row goes where the grid's sort puts it.
    m_model->put(orderOfRecord(orderData, m_config));
    hideUnusedColumns();
}

// The row is checked for its range only, not against the record's order number. As a replaced row
// may move to its sorted place, a caller should look the row up again before each call.
void orderGrid::updateOrderRow(int row, const QMap<QString, QString>& r)
{
    if (row < 0 || row >= m_model->rowCount()) {
        qDebug() << "orderGrid::updateOrderRow - 无效行号:" << row;
        return;
    }
    if (r.isEmpty()) {
        qDebug() << "orderGrid::updateOrderRow - 数据为空";
        return;
    }
    m_model->replace(row, orderOfRecord(r, m_config));
    hideUnusedColumns();
}

// Runs after each record, and does nothing once the trader has chosen columns, so a column the
// trader shows stays visible.
void orderGrid::hideUnusedColumns()
{
    if (columnsChosen(m_table))
        return;
    m_table->setColumnHidden(AveragePrice, true);
    m_table->setColumnHidden(TradeTime, true);
}

// Without a saved choice the default hiding applies again. An empty grid is left as it is; its
// first record hides the columns.
void orderGrid::columnChoiceForgotten(QTableView* table)
{
    if (table == m_table && m_model->rowCount() > 0)
        hideUnusedColumns();
}

// A second start before an answer replaces the first marker.
void orderGrid::onOrderQueryStarted(quint64 queryMarker)
{
    m_queryMarker = queryMarker;
}

// Goes in a fixed order: texts from the structs, the settling in m_book, the rows, and the signals
// last, so that receivers find this grid already up to date.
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
    // Cleared at once, or a later answer without a mark would be judged by this query's.
    m_queryMarker.reset();
    m_book.applyAnswer(answer, marker);

    // The rows come from the settled book, not from the raw answer. The list is a copy, so a
    // receiver that changes the book cannot disturb the loops below.
    const QList<QMap<QString, QString>> orders = m_book.orders();
    m_model->clear();
    for (const auto& order : orders)
        addOrderRecord(order);
    qDebug() << "updateOrdersFromQuery completed, total orders:" << rtnOrders.size();

    // Collected first: a receiver may reach back into this grid.
    QList<QMap<QString, QString>> working;
    QStringList ids;
    for (const auto& order : orders) {
        // Both lists must take the same orders: one missing from ids would be removed from the
        // working orders right after it was added.
        if (!OrderBook::isWorkingStatus(order.value(OrderKey::OrderStatus)) ||
            order.value(OrderKey::OrderSysID).isEmpty())
            continue;
        working.append(workingOrderTexts(order));
        ids.append(order.value(OrderKey::OrderSysID));
    }
    // The order matters to the working orders grid: the first signal starts its sort run, the
    // records fill it, and the list removes the rest and ends it. The list goes out even when
    // empty, which clears that grid.
    emit workingOrdersListing();
    for (const auto& record : qAsConst(working))
        emit addPendingOrder(record);
    emit workingOrdersListed(ids);
}

// Uses the same keys as a raw record but other contents: words for direction and offset, and date
// and time joined under InsertTime, with InsertDate left out.
QMap<QString, QString> orderGrid::workingOrderTexts(const QMap<QString, QString>& order) const
{
    // The texts this grid shows for the order; direction and offset as display texts.
    const QString contract = order.value(OrderKey::InstrumentID);
    const QString ordered = order.value(OrderKey::VolumeTotalOriginal);
    // The traded lots are not handed on, so the difference is worked out here: 5 ordered and 2
    // traded give "3".
    const int pending =
        OrderCells::volumeNumber(ordered) - OrderCells::volumeNumber(order.value(OrderKey::VolumeTraded));
    QMap<QString, QString> record;
    record.insert(OrderKey::OrderSysID, order.value(OrderKey::OrderSysID));
    record.insert(OrderKey::InstrumentID, contract);
    record.insert(OrderKey::Direction, TradeWords::directionOfCode(order.value(OrderKey::Direction)));
    record.insert(OrderKey::Offset, TradeWords::offsetOfCode(order.value(OrderKey::Offset)));
    // Format 'f' keeps large prices out of exponent form: 1234567 would otherwise read
    // 1.23457e+06.
    record.insert(OrderKey::LimitPrice, QString::number(OrderCells::priceNumber(order.value(OrderKey::LimitPrice)), 'f',
                                                        m_config->priceDecimals(contract)));
    record.insert(OrderKey::VolumeTotalOriginal, ordered);
    record.insert(OrderKey::PendingVolume, QString::number(pending));
    // The receiver splits at the first blank for its sort key; without a date the text starts with
    // that blank and still splits rightly.
    record.insert(OrderKey::InsertTime,
                  order.value(OrderKey::InsertDate) + QLatin1Char(' ') + order.value(OrderKey::InsertTime));
    record.insert(OrderKey::StatusMsg, order.value(OrderKey::StatusMsg));
    record.insert(OrderKey::OrderStatus, order.value(OrderKey::OrderStatus));
    return record;
}

void orderGrid::refreshFallbackRows()
{
    // The loop walks by row number, which needs the rows to stay put until it ends.
    const SortingPause pause(m_table);
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const OrderHistoryModel::Order& shown = m_model->order(row);
        // Rows whose contract is still unknown keep their flag and get another chance at the next
        // refresh.
        if (!shown.fallback || OrderCells::usesFallback(m_config, shown.contract))
            continue;
        // A copy, because shown refers to the model's own row, which replace is about to
        // overwrite.
        OrderHistoryModel::Order order = shown;
        order.name = m_config->displayName(order.contract);
        order.decimals = m_config->priceDecimals(order.contract);
        order.exchange = m_config->exchangeDisplayName(order.contract);
        order.fallback = false;
        m_model->replace(row, std::move(order));
    }
}
