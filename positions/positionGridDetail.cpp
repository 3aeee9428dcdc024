/*
 * Shows one row per trade ID, fed by position records and by latest prices. updatePositionDetail
 * lets the book judge a record, writes the row and then announces the change; updateLatestPrices
 * has the book mark its details anew and passes those that changed to showRepriced. Rows are
 * written inside a SortedBatch that closes before the change is announced, so receivers find the
 * table settled. Batch and run signals bracket groups of changes, letting a receiver postpone its
 * own work to the end of the group. Contracts shown with fallback catalogue data are remembered
 * and filled again when a catalogue arrives.
 */
#include "positions/positionGridDetail.h"

#include "base/PositionDetailKeys.h"
#include "catalogue/InstrumentConfig.h"
#include "positions/AmountFormat.h"
#include "positions/PositionCells.h"
#include "positions/PositionMenuEntries.h"
#include "positions/ProfitCell.h"
#include "widgets/GridKit.h"
#include "widgets/GridRowIndex.h"
#include "widgets/SortedBatch.h"
#include "widgets/SortedRun.h"

#include <QDebug>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <utility>

const QVector<GridColumn>& positionGridDetail::columns()
{
    using K = GridColumn::Kind;
    // Columns that show a field of the record also name its key. Name, direction, volume and
    // exchange have none, because their texts come from the catalogue or from the book's update.
    static const QVector<GridColumn> table = gridColumnTable(
        {
            {TradeIdColumn, QStringLiteral("成交编号"), 180, K::Number, DetailKey::TradeID},
            {ContractColumn, QStringLiteral("合约"), 70, K::Text, DetailKey::InstrumentID},
            {NameColumn, QStringLiteral("名称"), 140, K::Text},
            {DirectionColumn, QStringLiteral("买卖"), 65, K::Text},
            {VolumeColumn, QStringLiteral("手数"), 65, K::Number},
            {OpenPriceColumn, QStringLiteral("开仓价"), 80, K::Number, DetailKey::OpenPrice},
            {FloatProfitColumn, QStringLiteral("逐笔浮盈"), 100, K::Number, DetailKey::floatProfit},
            {BasisColumn, QStringLiteral("持仓价"), 80, K::Number, DetailKey::settlementPrice},
            {PositionProfitColumn, QStringLiteral("盯市浮盈"), 100, K::Number, DetailKey::positionProfit},
            {PositionTypeColumn, QStringLiteral("持仓类型"), 100, K::Text, DetailKey::PositionType},
            {HedgeColumn, QStringLiteral("投保"), 65, K::Text, DetailKey::HedgeFlag},
            {OpenTimeColumn, QStringLiteral("开仓时间"), 100, K::Text, DetailKey::OpenTime},
            {ExchangeColumn, QStringLiteral("交易所"), 80, K::Text},
        },
        ColumnCount);
    return table;
}

positionGridDetail::positionGridDetail(QWidget* parent)
    : baseWidget(parent), m_config(InstrumentConfig::instance()), m_book(m_config),
      m_tableWidget(new QTableWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableWidget);

    GridKit::setupGridTable(m_tableWidget, columns(), QAbstractItemView::ExtendedSelection);

    applyTableStyle(m_tableWidget);
    installSelectionClearing(m_tableWidget);
    enableHeaderSort(m_tableWidget);
    installGridMenu(m_tableWidget, QStringLiteral("持仓明细"));
    m_tableWidget->sortByColumn(ContractColumn, Qt::AscendingOrder);
    // The trade ID alone identifies a row here, so two details of the same contract and direction
    // keep separate rows.
    m_rows = new GridRowIndex(m_tableWidget, {TradeIdColumn}, this);
    connect(m_tableWidget, &QTableWidget::cellClicked, this, &positionGridDetail::onCellClicked);
}

positionGridDetail::~positionGridDetail() = default;

// Only counts. The table's run and the started signal wait for startRunOnChange, so an answer
// without changes costs neither.
void positionGridDetail::beginDetailRun()
{
    ++m_runDepth;
}

void positionGridDetail::startRunOnChange()
{
    // Opened by the first record that changes something: a run reads every
    // row of both grids as it opens, and most records of an answer repeat
    // what is shown.
    if (m_runDepth == 0 || m_run)
        return;
    // Must happen before the first row is touched, which is why updatePositionDetail calls this
    // ahead of its removal and its fill. Later changes in the same run find m_run set and return
    // above.
    m_run = std::make_unique<SortedRun>(m_tableWidget);
    emit detailRunStarted();
}

void positionGridDetail::endDetailRun()
{
    // The depth falls before m_run is looked at, so a run in which nothing changed still ends
    // properly. It then sends no finished signal, matching the started signal that was never sent.
    if (m_runDepth == 0 || --m_runDepth > 0 || !m_run)
        return;
    m_run.reset();
    emit detailRunFinished();
}

void positionGridDetail::setProfitCells(SortedBatch& batch, int row, double floatProfit, double positionProfit)
{
    for (const auto& [column, profit] :
         {std::pair{int(FloatProfitColumn), floatProfit}, std::pair{int(PositionProfitColumn), positionProfit}}) {
        // True means the cell looks different but the table hasn't been told yet, so that is done
        // here for the single row.
        if (setProfitCell(batch, row, column, profit))
            tellTable(row, row, column);
    }
}

// Returns true only when the caller still has to announce the new look through tellTable. False
// covers a cell that looks the same as well as those already handled by the batch or by setItem.
bool positionGridDetail::setProfitCell(SortedBatch& batch, int row, int column, double profit)
{
    // A fresh row has no item here yet and falls through to the branch that makes one.
    QTableWidgetItem* item = m_tableWidget->item(row, column);
    ProfitCell* cell = ProfitCell::of(item);
    if (item && !cell) {
        // Not made here: set as any cell, through the batch.
        batch.setCell(row, column, amountText(profit, 0), true)
            ->setForeground(GridKit::signColour(shownSign(profit, 0)));
        return false;
    }
    if (!cell) {
        // A new row: the batch stopped the table sorting when it appended it.
        cell = new ProfitCell(profit, column == FloatProfitColumn);
        // The table takes ownership of the cell. It did not pass through batch.setCell, so in the
        // sort column an open run has to be told of it separately.
        m_tableWidget->setItem(row, column, cell);
        if (column == batch.sortColumn()) {
            if (SortedRun* run = SortedRun::of(m_tableWidget))
                run->noteSortCell(cell);
        }
        return false;
    }
    if (ProfitCell::showSame(cell->profit(), profit)) {
        // The new number is kept although the text stays the same, so the next comparison starts
        // from the latest profit and not from an older one.
        cell->setProfit(profit);
        return false;
    }
    if (column == batch.sortColumn()) {
        // The rows it places move: the batch learns of the new text and sorts once.
        batch.setCell(row, column, amountText(profit, 0), true);
        cell->setProfit(profit);
        return false;
    }
    // Nothing is emitted here, so showRepriced can merge the notices of many rows into one per
    // column.
    cell->setProfit(profit);
    return true;
}

void positionGridDetail::tellTable(int firstRow, int lastRow, int column)
{
    // Outside the sort column (which the batch handles), so the table only repaints.
    QAbstractItemModel* model = m_tableWidget->model();
    // The range covers all rows from first to last, including unchanged ones between them.
    emit model->dataChanged(model->index(firstRow, column), model->index(lastRow, column));
}

void positionGridDetail::fillCatalogueCells(SortedBatch& batch, int row, const PositionRecord& record)
{
    const QString contract = record.value(DetailKey::InstrumentID);
    const int decimals = m_config->priceDecimals(contract);
    batch.setCell(row, NameColumn, m_config->displayName(contract), false);
    batch.setCell(row, OpenPriceColumn, plainFixedText(record.value(DetailKey::OpenPrice).toDouble(), decimals), true);
    batch.setCell(row, BasisColumn, plainFixedText(record.value(DetailKey::settlementPrice).toDouble(), decimals),
                  true);
    batch.setCell(row, ExchangeColumn, m_config->exchangeDisplayName(contract), false);
}

// Leaves out volume and profits, which updatePositionDetail writes for new and listed rows alike.
void positionGridDetail::fillNewRow(SortedBatch& batch, int row, const DetailUpdate& update)
{
    const PositionRecord& record = update.stored;
    batch.setCell(row, TradeIdColumn, update.tradeId, true);
    batch.setCell(row, ContractColumn, update.contract, false);
    batch.setCell(row, DirectionColumn, update.direction, false)
        ->setForeground(GridKit::directionColour(update.direction));
    fillCatalogueCells(batch, row, record);
    batch.setCell(row, PositionTypeColumn, record.value(DetailKey::PositionType), false);
    batch.setCell(row, HedgeColumn, record.value(DetailKey::HedgeFlag), false);
    batch.setCell(row, OpenTimeColumn, record.value(DetailKey::OpenTime), false);
    noteCatalogueFallback(update.contract);
}

void positionGridDetail::noteCatalogueFallback(const QString& contract)
{
    // Kept per contract, not per trade, so many details of one unknown contract make a single
    // entry; onCataloguePublished finds their rows through the book.
    if (PositionCells::showsCatalogueFallback(m_config, contract))
        m_fallbackContracts.insert(contract);
}

void positionGridDetail::updatePositionDetail(QMap<QString, QString> positionData)
{
    // Sent before the book has judged the record, so receivers also get records that are then
    // ignored or change nothing.
    emit positionDetailUpdatedProfit(positionData);

    const DetailUpdate update = m_book.apply(positionData);
    switch (update.kind) {
    case DetailUpdate::Kind::Ignored:
        qWarning().noquote() << update.diagnostic;
        return;
    case DetailUpdate::Kind::Unchanged:
        // A repeated record still reports the close profits while the detail has lots, but opens
        // no run and touches no row.
        if (update.volume > 0)
            emit closeProfitByTradeUpdated(update.closeProfitByTrade);
        return;
    case DetailUpdate::Kind::Removed: {
        // The run reads the rows as it opens, so it has to open while this row is still in the
        // table.
        startRunOnChange();
        const int row = m_rows->rowOf(update.tradeId);
        // The temporary batch ends with this statement, so the row is gone and the table settled
        // before the signal below.
        if (row >= 0)
            SortedBatch(m_tableWidget).removeRow(row);
        emit positionDetailRemoved(update.contract, update.direction, update.tradeId);
        return;
    }
    case DetailUpdate::Kind::Stored:
        startRunOnChange();
        break;
    }

    emit closeProfitByTradeUpdated(update.closeProfitByTrade);

    {
        SortedBatch batch(m_tableWidget);
        int row = m_rows->rowOf(update.tradeId);
        if (row < 0) {
            row = batch.appendRow();
            fillNewRow(batch, row, update);
            // Noted once the trade ID cell is filled, since the index is built on that column.
            m_rows->noteRow(update.tradeId, row);
        } else if (update.stored.value(DetailKey::PositionType) == QStringLiteral("昨仓")) {
            // A trading-day roll turns a listed detail into yesterday's, and every
            // further roll brings a new settlement basis: the row must show the
            // type and the basis its marked profit now comes from.
            batch.setCell(row, BasisColumn, plainFixedText(update.costBasis, m_config->priceDecimals(update.contract)),
                          true);
            batch.setCell(row, PositionTypeColumn, update.stored.value(DetailKey::PositionType), false);
        }
        // For a listed row that isn't yesterday's, the volume and the two profits are all that is
        // written; its other cells stay as first filled.
        batch.setCell(row, VolumeColumn, QString::number(update.volume), true);
        setProfitCells(batch, row, update.floatProfit, update.positionProfit);
    }

    // The removal must go first: old and new detail share the trade ID, so in the opposite order a
    // receiver would drop the detail it had just stored.
    if (update.replaced)
        emit positionDetailRemoved(update.contract, update.direction, update.tradeId);
    // Passes on the record as the book now holds it, not the one that came in.
    emit positionDetailUpdated(update.stored);
}

void positionGridDetail::completePositionDetailAnswer()
{
    const QList<RemovedDetail> removed = m_book.completeAnswer();
    // Without removals no batch is announced, which spares receivers an empty start and finish.
    if (removed.isEmpty())
        return;
    // The bracket lets a receiver gather all removals: 20 details gone can mean one refresh
    // instead of 20.
    emit detailBatchStarted();
    for (const RemovedDetail& gone : removed) {
        const int row = m_rows->rowOf(gone.tradeId);
        if (row >= 0)
            SortedBatch(m_tableWidget).removeRow(row);
        emit positionDetailRemoved(gone.contract, gone.direction, gone.tradeId);
    }
    emit detailBatchFinished();
}

void positionGridDetail::updateLatestPrices(QMap<QString, double> prices)
{
    showRepriced(m_book.applyPrices(prices));
}

void positionGridDetail::showRepriced(const QVector<MarkedDetail>& changed)
{
    if (changed.isEmpty())
        return;
    emit detailBatchStarted();
    {
        SortedBatch batch(m_tableWidget);
        // The rows whose look changed, per profit column: the table hears of them once.
        int first[2] = {INT_MAX, INT_MAX};
        int last[2] = {-1, -1};
        const int columns[2] = {FloatProfitColumn, PositionProfitColumn};
        for (const MarkedDetail& detail : changed) {
            const int row = m_rows->rowOf(detail.tradeId);
            // A detail without a row is only skipped in the table; it still goes out with
            // detailProfitsMarked below.
            if (row < 0)
                continue;
            const double profits[2] = {detail.floatProfit, detail.positionProfit};
            for (int i = 0; i < 2; ++i) {
                if (setProfitCell(batch, row, columns[i], profits[i])) {
                    first[i] = std::min(first[i], row);
                    last[i] = std::max(last[i], row);
                }
            }
        }
        // Done while the batch is still open, because sorting at its close may move rows and the
        // collected numbers would then point at others.
        for (int i = 0; i < 2; ++i) {
            if (last[i] >= 0)
                tellTable(first[i], last[i], columns[i]);
        }
    }
    // Sent inside the bracket, so a receiver that collects changes folds all marked details at the
    // closing signal.
    emit detailProfitsMarked(changed);
    emit detailBatchFinished();
}

void positionGridDetail::onCataloguePublished()
{
    QStringList refreshed;
    {
        SortedBatch batch(m_tableWidget);
        for (auto it = m_fallbackContracts.begin(); it != m_fallbackContracts.end();) {
            // A copy, because the erase below destroys the set's entry while the contract is still
            // in use until then.
            const QString contract = *it;
            for (const QString& tradeId : m_book.tradeIdsOf(contract)) {
                const int row = m_rows->rowOf(tradeId);
                if (row >= 0)
                    fillCatalogueCells(batch, row, m_book.details().value(tradeId));
            }
            refreshed.append(contract);
            // Refreshed once: a contract the catalogue now knows is done with; one
            // it still lacks waits for the next catalogue.
            if (PositionCells::showsCatalogueFallback(m_config, contract))
                ++it;
            else
                it = m_fallbackContracts.erase(it);
        }
    }
    // Their multipliers may be new as well: mark them at the prices held.
    showRepriced(m_book.repriceContracts(refreshed));
}

void positionGridDetail::onCellClicked(int row, int /*column*/)
{
    const QTableWidgetItem* contract = m_tableWidget->item(row, ContractColumn);
    const QTableWidgetItem* direction = m_tableWidget->item(row, DirectionColumn);
    const QTableWidgetItem* volume = m_tableWidget->item(row, VolumeColumn);
    // A cell without an item makes the click do nothing, as there would be no text to read.
    if (!contract || !direction || !volume)
        return;
    // Offers the lots of this one detail, limited to what the signal's int can hold, and not those
    // of the whole position.
    emit positionClicked(contract->text(), lotsForTicket(lotsOf(volume->text())), buySellOf(direction->text()));
}

void positionGridDetail::addGridMenuEntries(QMenu* menu, QTableWidget* table, int row)
{
    // The same three entries as in positionGrid, sent as this grid's own signals, so a receiver
    // has to connect to both grids.
    PositionMenuEntries::add(
        menu, table, row,
        {[this](const QString& contract) { emit closePositionRequested(contract); },
         [this](const QString& contract, bool longSide) { emit reversePositionRequested(contract, longSide); },
         [this] { emit closeAllPositionsRequested(); }});
}
