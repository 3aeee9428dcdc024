#include "orders/pendingOrderGrid.h"

#include "base/OrderRecordKeys.h"
#include "base/TradeWords.h"
#include "catalogue/InstrumentConfig.h"
#include "orders/OrderCells.h"
#include "orders/OrderHistoryModel.h"
#include "widgets/DisplayStyle.h"
#include "widgets/GridKit.h"
#include "widgets/GridRowIndex.h"
#include "widgets/MessageBoxSeam.h"
#include "widgets/SortedRun.h"
#include "widgets/SortingPause.h"
#include "widgets/ThemeColours.h"

#include <QAction>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// Compares whole strings, so an empty status or "10" matches none of the one-character codes.
bool isOneOf(const QString& status, std::initializer_list<const char*> codes)
{
    for (const char* code : codes) {
        if (status == QLatin1String(code))
            return true;
    }
    return false;
}

// Decides which orders may have a row. A code added here also needs a branch in statusColour and
// statusText, or the row would show the bare code.
bool isWorking(const QString& status)
{
    return isOneOf(status, {"3", "1", "a"});
}

QString buttonStyle(ThemeColour background, ThemeColour hover, ThemeColour pressed)
{
    return QStringLiteral("QPushButton { font-size: %5px; font-weight: bold; color: %4; padding: 4px 12px; "
                          "border-radius: 3px; background-color: %1; }"
                          "QPushButton:hover { background-color: %2; }"
                          "QPushButton:pressed { background-color: %3; }")
        .arg(ThemeColours::name(background), ThemeColours::name(hover), ThemeColours::name(pressed),
             ThemeColours::name(ThemeColour::AccentText))
        .arg(DisplayStyle::scaled(14));
}

} // namespace

// Widths fit the headers and usual texts, so that beside the ticket of the
// default window the status column still shows; the time column shows the
// time only ("部分成交" needs the status column's 80).
const QVector<GridColumn>& pendingOrderGrid::columns()
{
    using K = GridColumn::Kind;
    static const QVector<GridColumn> table = gridColumnTable(
        {
            {OrderSysId, QStringLiteral("报单编号"), 90, K::Number, OrderKey::OrderSysID},
            {Contract, QStringLiteral("合约"), 80, K::Text, OrderKey::InstrumentID},
            {Name, QStringLiteral("名称"), 110, K::Text},
            {Direction, QStringLiteral("买卖"), 60, K::Text, OrderKey::Direction},
            {Offset, QStringLiteral("开平"), 60, K::Text, OrderKey::Offset},
            {Ordered, QStringLiteral("报单手数"), 85, K::Number, OrderKey::VolumeTotalOriginal},
            {Pending, QStringLiteral("未成交手数"), 95, K::Number},
            {Price, QStringLiteral("报单价格"), 90, K::Number, OrderKey::LimitPrice},
            // Shows date and time, sorts as the moment they are.
            {InsertTime, QStringLiteral("报单时间"), 95, K::Time, OrderKey::InsertTime, OrderKey::InsertDate},
            {Status, QStringLiteral("状态"), 80, K::Text, OrderKey::OrderStatus},
            {Hedge, QStringLiteral("投保"), 65, K::Text},
            {StatusMsg, QStringLiteral("详细状态"), 100, K::Text, OrderKey::StatusMsg},
        },
        ColumnCount);
    return table;
}

pendingOrderGrid::pendingOrderGrid(QWidget* parent) : baseWidget(parent), m_config(InstrumentConfig::instance())
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(3);
    layout->setContentsMargins(0, 0, 0, 0);

    m_tableWidget = new QTableWidget(this);
    GridKit::setupGridTable(m_tableWidget, columns(), QAbstractItemView::SingleSelection);
    layout->addWidget(m_tableWidget);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(5, 0, 0, 0);
    buttons->setSpacing(30);
    m_cancelButton = new QPushButton(QStringLiteral("撤单"), this);
    m_cancelAllButton = new QPushButton(QStringLiteral("全撤"), this);
    m_cancelButton->setMinimumWidth(100);
    m_cancelAllButton->setMinimumWidth(100);
    // Both in the accent colour: white on the old light blue of 全撤 was hard to read.
    m_cancelButton->setStyleSheet(
        buttonStyle(ThemeColour::Accent, ThemeColour::AccentHover, ThemeColour::AccentPressed));
    m_cancelAllButton->setStyleSheet(
        buttonStyle(ThemeColour::AccentHover, ThemeColour::AccentPressed, ThemeColour::Accent));
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_cancelAllButton);
    buttons->addStretch();
    layout->addLayout(buttons);

    applyTableStyle(m_tableWidget);
    installSelectionClearing(m_tableWidget);
    enableHeaderSort(m_tableWidget);
    installGridMenu(m_tableWidget, QStringLiteral("未成交单"));
    showTimeOnly(m_tableWidget, InsertTime);

    connect(m_cancelButton, &QPushButton::clicked, this, &pendingOrderGrid::onCancelClicked);
    connect(m_cancelAllButton, &QPushButton::clicked, this, &pendingOrderGrid::onCancelAllClicked);
    connect(m_tableWidget, &QTableWidget::cellClicked, this, &pendingOrderGrid::onCellClicked);
    connect(m_tableWidget, &QTableWidget::cellDoubleClicked, this, &pendingOrderGrid::onCellDoubleClicked);
    connect(m_tableWidget->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            &pendingOrderGrid::onSortIndicatorChanged);
    m_rows = new GridRowIndex(m_tableWidget, {OrderSysId}, this);
    watchWorkingOrders();
}

pendingOrderGrid::~pendingOrderGrid()
{
    // The table goes with the widget's children, after this part of the grid:
    // its last row changes must not reach a signal of the grid that has gone.
    m_tableWidget->model()->disconnect(this);
}

void pendingOrderGrid::beginCallbackRun()
{
    if (!m_run)
        m_run = std::make_unique<SortedRun>(m_tableWidget);
}

void pendingOrderGrid::endCallbackRun()
{
    if (!m_run)
        return;
    m_answerRun = false;
    m_run.reset();
    if (m_restoreAfterRun) {
        m_restoreAfterRun = false;
        restoreSelectionAfterSort();
    }
}

bool pendingOrderGrid::sortedNewestFirst() const
{
    const QHeaderView* header = m_tableWidget->horizontalHeader();
    return header->sortIndicatorSection() == InsertTime && header->sortIndicatorOrder() == Qt::DescendingOrder;
}

void pendingOrderGrid::removeRowAt(int row)
{
    if (SortedRun* run = SortedRun::of(m_tableWidget))
        run->removeRow(row);
    else
        m_tableWidget->removeRow(row);
}

// A cell without an item reads as empty text, and so does a row or column out of range, for which
// item() returns null. Callers therefore need to test only the text.
QString pendingOrderGrid::cellText(int row, int column) const
{
    const QTableWidgetItem* item = m_tableWidget->item(row, column);
    return item ? item->text() : QString();
}

int pendingOrderGrid::findRowByOrderSysId(const QString& orderSysId) const
{
    if (orderSysId.isEmpty())
        return -1;
    return m_rows->rowOf(orderSysId);
}

void pendingOrderGrid::fillRow(int row, const RowTexts& t)
{
    const auto& cols = columns();
    GridKit::putCell(m_tableWidget, row, OrderSysId, cols, t.orderSysId);
    GridKit::putCell(m_tableWidget, row, Contract, cols, t.contract);
    GridKit::putCell(m_tableWidget, row, Name, cols, m_config->displayName(t.contract));
    OrderCells::setFallbackMark(m_tableWidget, row, Name, OrderCells::usesFallback(m_config, t.contract));
    GridKit::putCell(m_tableWidget, row, Direction, cols, t.direction, GridKit::directionColour(t.direction));
    GridKit::putCell(m_tableWidget, row, Offset, cols, t.offset, GridKit::offsetColour(t.offset));
    GridKit::putCell(m_tableWidget, row, Ordered, cols, t.ordered);
    GridKit::putCell(m_tableWidget, row, Pending, cols, t.pending);
    GridKit::putCell(m_tableWidget, row, Price, cols, t.price);
    OrderCells::setPriceValue(m_tableWidget, row, Price, t.priceValue);
    OrderCells::setTimeCell(m_tableWidget, row, InsertTime, t.insertTime, t.insertTimeKey);
    // Only working statuses reach a row; they read and draw as in the order history.
    GridKit::putCell(m_tableWidget, row, Status, cols, OrderHistoryModel::statusText(t.status),
                     OrderHistoryModel::statusColour(t.status));
    GridKit::putCell(m_tableWidget, row, Hedge, cols, QStringLiteral("投机"));
    GridKit::putCell(m_tableWidget, row, StatusMsg, cols, t.statusMsg);
    m_rows->noteRow(t.orderSysId, row);
}

void pendingOrderGrid::updateOrder(const QMap<QString, QString>& orderData)
{
    const QString id = orderData.value(OrderKey::OrderSysID);
    const QString status = orderData.value(OrderKey::OrderStatus);
    const QString contract = orderData.value(OrderKey::InstrumentID);
    const bool removal = isOneOf(status, {"0", "2", "4", "5", "b"});

    // Any other record sorts the rows newest first, whatever they were sorted
    // by: a run on another order ends before it and starts again after it.
    SortedRun* run = SortedRun::of(m_tableWidget);
    const bool restartRun = run && !removal && !sortedNewestFirst();
    if (restartRun) {
        endCallbackRun();
        run = nullptr;
    }
    // Outside a run the rows stay put until the record is in, then sort once.
    SortingPause pause(m_tableWidget, !run);
    if (run)
        run->suspendSorting();
    qDebug() << "更新订单:" << id << "状态:" << status << "合约:" << contract;

    if (removal) {
        removeOrderRow(id);
        emit removePendingOrder(id);
        return;
    }

    if (isWorking(status)) {
        if (id.isEmpty()) {
            // No later record could ever match such a row.
            qDebug() << "pendingOrderGrid::updateOrder - OrderSysID为空，跳过";
        } else {
            int row = findRowByOrderSysId(id);
            const QTableWidgetItem* before = nullptr;
            if (row < 0) {
                row = m_tableWidget->rowCount();
                m_tableWidget->insertRow(row);
            } else if (run) {
                before = m_tableWidget->item(row, run->sortColumn());
            }
            const QString directionCode = orderData.value(OrderKey::Direction);
            const QString offsetCode = orderData.value(OrderKey::Offset);
            const int pending = OrderCells::volumeNumber(orderData.value(OrderKey::VolumeTotalOriginal)) -
                                OrderCells::volumeNumber(orderData.value(OrderKey::VolumeTraded));
            const double price = OrderCells::priceNumber(orderData.value(OrderKey::LimitPrice));

            RowTexts t;
            t.orderSysId = id;
            t.contract = contract;
            t.direction = TradeWords::directionOfCode(directionCode, TradeWords::sell());
            t.offset = TradeWords::offsetOfCode(offsetCode, TradeWords::closeYesterday());
            t.ordered = orderData.value(OrderKey::VolumeTotalOriginal);
            t.pending = QString::number(pending);
            t.price = QString::number(price, 'f', m_config->priceDecimals(contract));
            t.priceValue = price;
            t.insertTime =
                orderData.value(OrderKey::InsertDate) + QLatin1Char(' ') + orderData.value(OrderKey::InsertTime);
            t.insertTimeKey =
                OrderCells::timeSortKey(orderData.value(OrderKey::InsertDate), orderData.value(OrderKey::InsertTime));
            t.status = status;
            t.statusMsg = orderData.value(OrderKey::StatusMsg);
            fillRow(row, t);
            if (run)
                run->replaceSortCell(before, m_tableWidget->item(row, run->sortColumn()));
            emit pendingOrderInfo(id, contract, price, pending, t.direction);
        }
    }

    if (run) {
        run->endStep();
        m_needInitialSort = false;
        m_restoreAfterRun = true;
        return;
    }
    pause.resume();
    sortNewestFirst();
    if (restartRun) {
        beginCallbackRun();
    } else if (m_run && !m_run->active()) {
        // The run of this hand-over could not start on rows that were not
        // sorted yet (a new grid); now they are, so the rest of it sorts once.
        m_run.reset();
        beginCallbackRun();
    }
}

void pendingOrderGrid::updatePendingOrderFromOrder(const QMap<QString, QString>& orderData)
{
    if (orderData.isEmpty()) {
        qDebug() << "pendingOrderGrid::updatePendingOrderFromOrder - 数据为空";
        return;
    }
    const QString id = orderData.value(OrderKey::OrderSysID);
    if (id.isEmpty()) {
        qDebug() << "pendingOrderGrid::updatePendingOrderFromOrder - OrderSysID为空";
        return;
    }

    SortedRun* run = SortedRun::of(m_tableWidget);
    SortingPause pause(m_tableWidget, !run);
    if (run)
        run->suspendSorting();
    // In a run every way out ends the step.
    struct StepEnd {
        SortedRun* run;
        ~StepEnd()
        {
            if (run)
                run->endStep();
        }
    } stepEnd{run};

    const QString contract = orderData.value(OrderKey::InstrumentID);
    const QString status = orderData.value(OrderKey::OrderStatus, QStringLiteral("3"));
    if (!isWorking(status)) {
        if (findRowByOrderSysId(id) >= 0) {
            removeOrderRow(id);
            qDebug() << "订单状态已变更，从未成交单中移除:" << id << "状态:" << status;
        }
        return;
    }

    int row = findRowByOrderSysId(id);
    const QTableWidgetItem* before = nullptr;
    if (row < 0) {
        row = m_tableWidget->rowCount();
        m_tableWidget->insertRow(row);
        qDebug() << "添加新的未成交单:" << id << "合约:" << contract;
    } else {
        if (run)
            before = m_tableWidget->item(row, run->sortColumn());
        qDebug() << "更新已有未成交单:" << id << "合约:" << contract;
    }

    // The order history hands over its shown texts; codes are still mapped.
    RowTexts t;
    t.orderSysId = id;
    t.contract = contract;
    t.direction = TradeWords::directionOfCode(orderData.value(OrderKey::Direction));
    t.offset = TradeWords::offsetOfCode(orderData.value(OrderKey::Offset));
    t.ordered = orderData.value(OrderKey::VolumeTotalOriginal);
    t.pending = orderData.value(OrderKey::PendingVolume);
    t.price = orderData.value(OrderKey::LimitPrice);
    t.priceValue = OrderCells::priceNumber(t.price);
    t.insertTime = orderData.value(OrderKey::InsertTime);
    {
        // The order history hands "date time"; the key follows the date, not the text.
        QString date = orderData.value(OrderKey::InsertDate);
        QString time = t.insertTime;
        const int blank = time.indexOf(QLatin1Char(' '));
        if (blank >= 0) {
            if (date.isEmpty())
                date = time.left(blank);
            time = time.mid(blank + 1);
        }
        t.insertTimeKey = OrderCells::timeSortKey(date, time);
    }
    t.status = status;
    t.statusMsg = orderData.value(OrderKey::StatusMsg);
    fillRow(row, t);
    // A query never picks an order: only the trader's click does.

    if (run) {
        run->replaceSortCell(before, m_tableWidget->item(row, run->sortColumn()));
        m_needInitialSort = false;
    } else {
        pause.resume();
        if (m_needInitialSort)
            sortNewestFirst();
    }

    emit pendingOrderInfo(id, contract, OrderCells::priceNumber(t.price), OrderCells::volumeNumber(t.pending),
                          t.direction);
    qDebug() << "未成交单已更新:" << id << "合约:" << contract << "未成交手数:" << t.pending;
}

void pendingOrderGrid::beginOrderQueryAnswer()
{
    if (m_run)
        return; // inside a hand-over of callbacks, whose run sorts them
    // A grid not sorted yet sorts newest first before its first order, as
    // that order's own sort would have.
    if (m_needInitialSort && !sortedNewestFirst())
        sortNewestFirst();
    beginCallbackRun();
    m_answerRun = true;
}

void pendingOrderGrid::retainOrders(const QStringList& orderSysIds)
{
    // The answer's one sort, after its other orders' rows have gone.
    struct AnswerEnd {
        pendingOrderGrid* grid;
        ~AnswerEnd()
        {
            if (grid->m_answerRun)
                grid->endCallbackRun();
        }
    } answerEnd{this};

    const QSet<QString> keep(orderSysIds.begin(), orderSysIds.end());
    QStringList gone;
    for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
        const QString id = cellText(row, OrderSysId);
        if (!keep.contains(id))
            gone.append(id);
    }
    if (gone.isEmpty())
        return;
    const SortingPause pause(m_tableWidget);
    for (const QString& id : qAsConst(gone)) {
        qDebug() << "查询结果中该订单已不在挂单中，移除:" << id;
        removeOrderRow(id);
    }
}

void pendingOrderGrid::refreshFallbackRows()
{
    const SortingPause pause(m_tableWidget);
    OrderCells::refreshFallbackRows(m_tableWidget, columns(), m_config, {Contract, Name, Price});
}

void pendingOrderGrid::sortNewestFirst()
{
    QHeaderView* header = m_tableWidget->horizontalHeader();
    // Read before sorting, as sortItems may touch the indicator itself. The two cases need telling
    // apart because setSortIndicator emits nothing when column and order stay the same, and the
    // selection would then not be restored.
    const bool indicatorMoves =
        header->sortIndicatorSection() != InsertTime || header->sortIndicatorOrder() != Qt::DescendingOrder;
    m_tableWidget->sortItems(InsertTime, Qt::DescendingOrder);
    m_needInitialSort = false;
    // The header's indicator must agree with the rows, or the next switch of
    // sorting re-sorts by another column. A moved indicator restores the
    // selection through onSortIndicatorChanged.
    if (indicatorMoves)
        header->setSortIndicator(InsertTime, Qt::DescendingOrder);
    else
        restoreSelectionAfterSort();
}

void pendingOrderGrid::removeOrderRow(const QString& orderSysId)
{
    qDebug() << "尝试移除订单:" << orderSysId;
    const int row = findRowByOrderSysId(orderSysId);
    if (row < 0) {
        qDebug() << "未找到订单:" << orderSysId;
        return;
    }
    qDebug() << "找到订单在行:" << row << "正在移除";
    removeRowAt(row);
    qDebug() << "成功移除订单:" << orderSysId;

    if (orderSysId != m_selectedOrderSysId)
        return;
    // The picked order has left: nothing is picked until the trader clicks a
    // row again. Handing the pick to the row that moved up would let the next
    // 撤单 cancel an order the trader never chose.
    qDebug() << "选中的订单已离开未成交单，清除选中状态:" << orderSysId;
    clearSelectionMemory();
    clearVisibleSelection();
}

void pendingOrderGrid::clearVisibleSelection()
{
    m_tableWidget->clearSelection();
    // The current row would otherwise pass to a neighbour, which a key press could select.
    m_tableWidget->setCurrentIndex(QModelIndex());
}

// Number and contract are set together or cleared together. A row out of range, or one lacking
// either text, clears them and emits nothing. The row is not highlighted here; a caller that needs
// this calls selectRow itself.
void pendingOrderGrid::updateSelection(int row)
{
    const QString id = row >= 0 && row < m_tableWidget->rowCount() ? cellText(row, OrderSysId) : QString();
    const QString contract = row >= 0 && row < m_tableWidget->rowCount() ? cellText(row, Contract) : QString();
    if (id.isEmpty() || contract.isEmpty()) {
        clearSelectionMemory();
        return;
    }
    m_selectedOrderSysId = id;
    m_selectedInstrumentId = contract;
    emit selectedOrderChanged(id, contract);
    qDebug() << "选中订单 - 报单编号:" << id << "合约:" << contract << "行号:" << row;
}

// The contract has to match as well as the number, so a row that merely carries the same number
// does not take over the selection. No selectedOrderChanged is emitted, as the order is still the
// same one.
void pendingOrderGrid::restoreSelectionAfterSort()
{
    if (m_selectedOrderSysId.isEmpty())
        return;
    const int row = findRowByOrderSysId(m_selectedOrderSysId);
    if (row >= 0 && cellText(row, Contract) == m_selectedInstrumentId) {
        m_tableWidget->selectRow(row);
        qDebug() << "排序后刷新选中状态 - 报单编号:" << m_selectedOrderSysId << "新行号:" << row;
        return;
    }
    qDebug() << "排序后找不到原订单，清除选中状态";
    clearSelectionMemory();
}

// The gate before a single cancel. True means that the remembered number is in the table with the
// remembered contract and that its row is now highlighted. A missing row or a different contract
// clears the memory, so the next attempt already ends at the first test.
bool pendingOrderGrid::validateSelection()
{
    if (m_selectedOrderSysId.isEmpty() || m_selectedInstrumentId.isEmpty()) {
        qDebug() << "选中的订单ID为空";
        return false;
    }
    const int row = findRowByOrderSysId(m_selectedOrderSysId);
    if (row < 0) {
        qDebug() << "选中的订单已不存在:" << m_selectedOrderSysId;
        clearSelectionMemory();
        return false;
    }
    const QTableWidgetItem* contractItem = m_tableWidget->item(row, Contract);
    // The word "null" only feeds the debug line; the missing item is tested on its own below.
    const QString listed = contractItem ? contractItem->text() : QStringLiteral("null");
    if (!contractItem || listed != m_selectedInstrumentId) {
        qDebug() << "合约不匹配，预期:" << m_selectedInstrumentId << "实际:" << listed;
        clearSelectionMemory();
        return false;
    }
    m_tableWidget->selectRow(row);
    return true;
}

void pendingOrderGrid::clearSelectionMemory()
{
    m_selectedOrderSysId.clear();
    m_selectedInstrumentId.clear();
}

// Warns without stopping anything: the caller goes on once the box is closed. The limit itself
// already counts, so with a limit of 100 a count of 99 passes silently and 100 brings the box. The
// count is only read here.
void pendingOrderGrid::warnWhenOverCancelThreshold()
{
    const int limit = m_config->cancelCountLimit();
    if (m_config->cancelCount() >= limit) {
        MessageBoxSeam::warning(this, QStringLiteral("撤单笔数超过阈值"),
                                QStringLiteral("撤单笔数已超过阈值") + QString::number(limit));
    }
}

void pendingOrderGrid::setCancelChecks(CancelCheck cancel, CancelAllCheck cancelAll)
{
    m_cancelCheck = std::move(cancel);
    m_cancelAllCheck = std::move(cancelAll);
}

void pendingOrderGrid::onCancelClicked()
{
    if (!validateSelection()) {
        qDebug() << "没有选中的有效订单";
        return;
    }
    // Taken before the modal warning: callbacks may change the grid while it is open.
    const QString id = m_selectedOrderSysId;
    const QString contract = m_selectedInstrumentId;
    sendCancel(id, contract);
}

bool pendingOrderGrid::sendCancel(const QString& id, const QString& contract)
{
    const QString exchange = m_config->exchangeOf(contract);
    if (!m_cancelCheck)
        warnWhenOverCancelThreshold();
    else if (!m_cancelCheck(exchange, contract, id))
        return false;
    emit cancelOrder(exchange, contract, id);
    qDebug() << "撤单 - 编号:" << id << "合约:" << contract << "交易所:" << exchange;
    return true;
}

void pendingOrderGrid::onCancelAllClicked()
{
    if (m_tableWidget->rowCount() == 0) {
        qDebug() << "没有未成交单需要撤销";
        return;
    }
    // The orders are listed before the first warning box: while a modal box is
    // open, callbacks may remove rows, and walking live row indices would then
    // skip or repeat orders.
    QList<std::pair<QString, QString>> orders;
    for (int row = m_tableWidget->rowCount() - 1; row >= 0; --row) {
        const QString id = cellText(row, OrderSysId);
        const QString contract = cellText(row, Contract);
        if (!id.isEmpty() && !contract.isEmpty())
            orders.append({id, contract});
    }
    if (m_cancelAllCheck && !m_cancelAllCheck(orders.size()))
        return;
    int sent = 0;
    for (const auto& order : qAsConst(orders)) {
        const QString exchange = m_config->exchangeOf(order.second);
        if (!m_cancelCheck)
            warnWhenOverCancelThreshold();
        else if (!m_cancelCheck(exchange, order.second, order.first))
            continue;
        emit cancelOrder(exchange, order.second, order.first);
        qDebug() << "全撤 - 编号:" << order.first << "合约:" << order.second;
        ++sent;
    }
    if (sent > 0)
        qDebug() << "全撤完成，共撤销订单:" << sent;
    emit cancelAllOrders();
}

// The column plays no part: a click on any cell chooses the whole order.
void pendingOrderGrid::onCellClicked(int row, int column)
{
    Q_UNUSED(column);
    updateSelection(row);
}

void pendingOrderGrid::onCellDoubleClicked(int row, int column)
{
    Q_UNUSED(column);
    // The row under the hand becomes the selection; the cancel is the button's.
    updateSelection(row);
    // Acts on the memory just set. Had the row lacked a number or contract, the memory would be
    // empty and validateSelection would stop the cancel.
    onCancelClicked();
}

void pendingOrderGrid::addGridMenuEntries(QMenu* menu, QTableWidget* table, int row)
{
    Q_UNUSED(table);
    // A right-click on a row selects it as a click does; both entries are the buttons' own slots.
    if (row >= 0)
        updateSelection(row);
    QAction* cancel = menu->addAction(QStringLiteral("撤单"));
    // Both tests are needed: a click beside the rows gives a negative row while an earlier
    // selection may still be remembered, and a row without a number or contract leaves the memory
    // empty.
    cancel->setEnabled(row >= 0 && !m_selectedOrderSysId.isEmpty());
    connect(cancel, &QAction::triggered, this, &pendingOrderGrid::onCancelClicked);
    QAction* cancelAll = menu->addAction(QStringLiteral("全撤"));
    // Depends on there being rows, not on where the click fell.
    cancelAll->setEnabled(m_tableWidget->rowCount() > 0);
    connect(cancelAll, &QAction::triggered, this, &pendingOrderGrid::onCancelAllClicked);
}

// Runs after a header click and also when sortNewestFirst moves the indicator. Column and order
// are not needed, because the row is looked up by order number.
void pendingOrderGrid::onSortIndicatorChanged(int logicalIndex, Qt::SortOrder order)
{
    Q_UNUSED(logicalIndex);
    Q_UNUSED(order);
    restoreSelectionAfterSort();
}
