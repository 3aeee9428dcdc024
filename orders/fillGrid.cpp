/*
 * Turns fill records, maps of text under TradeKey names, into table rows, one per trade number.
 * updateFillRecord finds or inserts the row, fills it, trims the grid to its limit and ends with a
 * sort. Between beginCallbackRun and endCallbackRun one pause, held in m_run, spans many fills so
 * that they share a sort; m_runOpen says that a batch is open, m_run that its pause has begun. The
 * pauses around fills end in endPause, which leaves the newest trade on top.
 */
#include "orders/fillGrid.h"

#include "base/Clock.h"
#include "base/TradeRecordKeys.h"
#include "base/TradeWords.h"
#include "catalogue/DisplayNames.h"
#include "catalogue/InstrumentConfig.h"
#include "orders/OrderCells.h"
#include "widgets/GridKit.h"
#include "widgets/GridRowIndex.h"
#include "widgets/SortingPause.h"

#include <QDebug>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

// Built on the first call and shared by all fill grids. Entries without a TradeKey are those
// fillRow sets to a fixed text or, for the name, takes from the catalogue.
const QVector<GridColumn>& fillGrid::columns()
{
    using K = GridColumn::Kind;
    static const QVector<GridColumn> table = gridColumnTable(
        {
            {TradeId, QStringLiteral("成交编号"), 160, K::Number, TradeKey::TradeID},
            {Contract, QStringLiteral("合约"), 70, K::Text, TradeKey::InstrumentID},
            {Name, QStringLiteral("名称"), 140, K::Text},
            {Direction, QStringLiteral("买卖"), 65, K::Text, TradeKey::Direction},
            {Offset, QStringLiteral("开平"), 65, K::Text, TradeKey::Offset},
            {Price, QStringLiteral("成交价格"), 100, K::Number, TradeKey::Price},
            {Volume, QStringLiteral("成交手数"), 100, K::Number, TradeKey::Volume},
            {Fee, QStringLiteral("手续费"), 80, K::Number, QString(), QString(), true},
            {CloseProfit, QStringLiteral("盯市平仓盈亏"), 120, K::Number, QString(), QString(), true},
            {TradeProfit, QStringLiteral("逐笔盈亏"), 100, K::Number, QString(), QString(), true},
            {Hedge, QStringLiteral("投保"), 65, K::Text},
            // Without a trade time the insert time stands in; both sort as the moment they are.
            {TradeTime, QStringLiteral("成交时间"), 100, K::Time, TradeKey::TradeTime},
            {TradeKind, QStringLiteral("成交类型"), 100, K::Text},
            {Exchange, QStringLiteral("交易所"), 100, K::Text, TradeKey::ExchangeID},
            {OrderSysId, QStringLiteral("报单编号"), 140, K::Number, TradeKey::OrderSysID, QString(), true},
        },
        ColumnCount);
    return table;
}

fillGrid::fillGrid(QWidget* parent) : baseWidget(parent), m_config(InstrumentConfig::instance())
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
    installGridMenu(m_tableWidget, QStringLiteral("成交"));
    m_rows = new GridRowIndex(m_tableWidget, {TradeId}, this);
}

// Defined here, where SortingPause is a complete type: the header only declares it, and m_run
// needs the full type to delete it.
fillGrid::~fillGrid() = default;

// A trade number already shown has its row rewritten in place, so a repeated record adds nothing.
// A record without a number is dropped, because rows are found by it.
void fillGrid::updateFillRecord(const QMap<QString, QString>& tradeRecord)
{
    if (tradeRecord.isEmpty())
        return;
    const QString tradeId = tradeRecord.value(TradeKey::TradeID);
    if (tradeId.isEmpty()) {
        qDebug() << "fillGrid::updateFillRecord - TradeID为空，跳过";
        return;
    }

    int row = m_rows->rowOf(tradeId);
    if (m_run && row >= 0 && movesRow(row, tradeRecord)) {
        // A row whose time changes would have moved before the fills after
        // it came: the run sorts now and goes on from this fill.
        const std::unique_ptr<SortingPause> run = std::move(m_run);
        // m_run is empty since the move, so this fill gets a pause and a sort of its own below,
        // and a new run starts at the end if the batch is still open.
        endPause(*run);
        // The sort may have moved the row, so the number found before it no longer holds.
        row = m_rows->rowOf(tradeId);
    }
    // Within a run the run's pause holds the rows; the run sorts once at its end.
    SortingPause pause(m_tableWidget, !m_run);
    if (row < 0) {
        m_tableWidget->insertRow(0);
        row = 0;
    }
    fillRow(row, tradeRecord);
    m_rows->noteRow(tradeId, row);
    // By trade time, not by where the rows stand: the user may have sorted by another column.
    while (m_tableWidget->rowCount() > m_rowLimit)
        m_tableWidget->removeRow(oldestRow());
    endPause(pause);
    // The pause starts only after the first fill has been sorted. Five fills that change no shown
    // trade time thus sort at two points: after the first, and in endCallbackRun.
    if (m_runOpen && !m_run)
        m_run = std::make_unique<SortingPause>(m_tableWidget);
}

// Leaves the rows by trade time whatever column the header named, so an order the user picked
// lasts until the next fill or run ends its pause. A pause that holds nothing, as for a fill
// within a run, is left alone.
void fillGrid::endPause(SortingPause& pause)
{
    if (!pause.paused())
        return;
    QHeaderView* header = m_tableWidget->horizontalHeader();
    const bool byTradeTime =
        header->sortIndicatorSection() == TradeTime && header->sortIndicatorOrder() == Qt::DescendingOrder;
    // The pause ends with a sort by the indicator; sorted by trade time
    // already, a second stable sort would change nothing.
    pause.resume();
    if (!byTradeTime) {
        m_tableWidget->sortItems(TradeTime, Qt::DescendingOrder);
        // The header must name the order the rows now have, since the next pause ends with a sort
        // by it.
        header->setSortIndicator(TradeTime, Qt::DescendingOrder);
    }
}

// Compares the key in the row with the one the record would give. The key is built as in fillRow,
// with the insert time standing in and no date; if the two differed, a run would misjudge which
// rows move.
bool fillGrid::movesRow(int row, const QMap<QString, QString>& tradeRecord) const
{
    QString tradeTime = tradeRecord.value(TradeKey::TradeTime);
    if (tradeTime.isEmpty())
        tradeTime = tradeRecord.value(TradeKey::InsertTime);
    return OrderCells::timeSortKeyOf(m_tableWidget, row, TradeTime) !=
           OrderCells::timeSortKey(QString(), tradeTime, Clock::now());
}

// Only marks the batch as open. The pause waits for the first fill, so a batch without fills sorts
// nothing.
void fillGrid::beginCallbackRun()
{
    m_runOpen = true;
}

void fillGrid::endCallbackRun()
{
    m_runOpen = false;
    if (!m_run)
        return;
    const std::unique_ptr<SortingPause> run = std::move(m_run);
    endPause(*run);
}

// Writes all cells of the row from this one record. A field the record lacks reads as an empty
// text; the row's earlier value is not kept.
void fillGrid::fillRow(int row, const QMap<QString, QString>& r)
{
    const QString contract = r.value(TradeKey::InstrumentID);
    const QString direction = TradeWords::directionOfCode(r.value(TradeKey::Direction));
    const QString offset = TradeWords::offsetOfCode(r.value(TradeKey::Offset));
    const double price = OrderCells::priceNumber(r.value(TradeKey::Price));
    QString tradeTime = r.value(TradeKey::TradeTime);
    if (tradeTime.isEmpty())
        tradeTime = r.value(TradeKey::InsertTime);

    const auto& cols = columns();
    GridKit::putCell(m_tableWidget, row, TradeId, cols, r.value(TradeKey::TradeID));
    GridKit::putCell(m_tableWidget, row, Contract, cols, contract);
    GridKit::putCell(m_tableWidget, row, Name, cols, m_config->displayName(contract));
    // The mark remembers that the catalogue did not know the contract, so that refreshFallbackRows
    // can find the row later.
    OrderCells::setFallbackMark(m_tableWidget, row, Name, OrderCells::usesFallback(m_config, contract));
    GridKit::putCell(m_tableWidget, row, Direction, cols, direction, GridKit::directionColour(direction));
    GridKit::putCell(m_tableWidget, row, Offset, cols, offset, GridKit::offsetColour(offset));
    OrderCells::setPriceCell(m_tableWidget, row, Price, cols, price, m_config->priceDecimals(contract));
    GridKit::putCell(m_tableWidget, row, Volume, cols, r.value(TradeKey::Volume));
    GridKit::putCell(m_tableWidget, row, Fee, cols, QStringLiteral("0.00"));
    GridKit::putCell(m_tableWidget, row, CloseProfit, cols, QStringLiteral("0"));
    GridKit::putCell(m_tableWidget, row, TradeProfit, cols, QStringLiteral("0.00"));
    GridKit::putCell(m_tableWidget, row, Hedge, cols, QStringLiteral("投机"));
    OrderCells::setTimeCell(m_tableWidget, row, TradeTime, tradeTime,
                            OrderCells::timeSortKey(QString(), tradeTime, Clock::now()));
    GridKit::putCell(m_tableWidget, row, TradeKind, cols, QStringLiteral("普通成交"));
    GridKit::putCell(m_tableWidget, row, Exchange, cols, exchangeNameOfCode(r.value(TradeKey::ExchangeID)));
    GridKit::putCell(m_tableWidget, row, OrderSysId, cols, r.value(TradeKey::OrderSysID));
}

// Of rows with equal times the uppermost is taken, as only a smaller key replaces the choice: keys
// 50, 30, 30 give row 1. A new fill older than all the others is itself the one to go.
int fillGrid::oldestRow() const
{
    int oldest = 0;
    for (int row = 1; row < m_tableWidget->rowCount(); ++row) {
        if (OrderCells::timeSortKeyOf(m_tableWidget, row, TradeTime) <
            OrderCells::timeSortKeyOf(m_tableWidget, oldest, TradeTime))
            oldest = row;
    }
    return oldest;
}

// With sorting on, a rewritten cell in the sorted column would move its row at once; the pause
// keeps the rows still until all are done.
void fillGrid::refreshFallbackRows()
{
    const SortingPause pause(m_tableWidget);
    OrderCells::refreshFallbackRows(m_tableWidget, columns(), m_config, {Contract, Name, Price});
}
