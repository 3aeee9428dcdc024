/*
 * Keeps a table with one row per contract and direction in step with a book of position details.
 * The detail slots change the book first, then hand the touched summary keys to refreshKeys, which
 * folds them, publishes a snapshot, runs the margin pass, writes the rows and sends the totals, in
 * that order. Two depth counters change the timing: an open batch gathers keys in m_batchKeys,
 * while an open run lets refreshKeys go on but puts off full rows, snapshot and totals until
 * endDetailRun. A begin call needs its matching end call, or the postponed work stays pending.
 * Clicks and menu choices leave as signals.
 */
#include "positions/positionGrid.h"

#include "base/TradeWords.h"
#include "catalogue/InstrumentConfig.h"
#include "positions/AmountFormat.h"
#include "positions/ClosePreset.h"
#include "positions/PositionCells.h"
#include "positions/PositionMenuEntries.h"
#include "widgets/GridKit.h"
#include "widgets/GridRowIndex.h"
#include "widgets/SortedBatch.h"
#include "widgets/SortedRun.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

double ratioOf(const PositionSummary& summary)
{
    // A margin of 0 is a normal value here, since the one-side pass can set it, so the ratio is
    // then 0 instead of a division by zero. A profit of 500 on a margin of 10000 gives 5.0, in
    // percent.
    return summary.margin != 0.0 ? summary.floatProfit / summary.margin * 100.0 : 0.0;
}

} // namespace

const QVector<GridColumn>& positionGrid::columns()
{
    using K = GridColumn::Kind;
    // Built at the first call and shared afterwards. fillSummaryRow and writeSortCell index it by
    // Column value, so its entries must stay in the order of the enum.
    static const QVector<GridColumn> table = gridColumnTable(
        {
            {ContractColumn, QStringLiteral("合约"), 80, K::Text},
            {NameColumn, QStringLiteral("名称"), 140, K::Text},
            {DirectionColumn, QStringLiteral("买卖"), 65, K::Text},
            {TotalColumn, QStringLiteral("总持仓"), 80, K::Number},
            {OldColumn, QStringLiteral("昨仓"), 65, K::Number},
            {TodayColumn, QStringLiteral("今仓"), 65, K::Number},
            {NetColumn, QStringLiteral("净持仓"), 80, K::Number},
            {ClosableColumn, QStringLiteral("可平量"), 80, K::Number},
            {AvgOpenColumn, QStringLiteral("开仓均价"), 100, K::Number},
            {FloatProfitColumn, QStringLiteral("逐笔浮盈"), 100, K::Number},
            {AvgPositionColumn, QStringLiteral("持仓均价"), 100, K::Number},
            {PositionProfitColumn, QStringLiteral("盯市浮盈"), 100, K::Number},
            {MarginColumn, QStringLiteral("保证金"), 110, K::Number},
            {HedgeColumn, QStringLiteral("投保"), 65, K::Text},
            {ExchangeColumn, QStringLiteral("交易所"), 80, K::Text},
            {RatioColumn, QStringLiteral("浮盈比例"), 100, K::Number},
        },
        ColumnCount);
    return table;
}

positionGrid::positionGrid(QWidget* parent)
    : baseWidget(parent), m_config(InstrumentConfig::instance()), m_book(m_config),
      m_tableWidget(new QTableWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableWidget);
    setMinimumWidth(300);

    GridKit::setupGridTable(m_tableWidget, columns(), QAbstractItemView::ExtendedSelection);
    m_tableWidget->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tableWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    applyTableStyle(m_tableWidget);
    installSelectionClearing(m_tableWidget);
    enableHeaderSort(m_tableWidget);
    installGridMenu(m_tableWidget, QStringLiteral("持仓"));
    connect(m_tableWidget, &QTableWidget::cellClicked, this, &positionGrid::onCellClicked);
    m_tableWidget->sortByColumn(ContractColumn, Qt::AscendingOrder);
    // m_rows has no value before this line, so nothing above may look up a row. The two columns
    // named here identify a row, which is why summaryRow writes both before it notes a new one.
    m_rows = new GridRowIndex(m_tableWidget, {ContractColumn, DirectionColumn}, this);
}

// Defined here because the header only forward-declares SortedRun, and destroying the unique_ptr
// m_run needs the complete type.
positionGrid::~positionGrid() = default;

void positionGrid::onPositionDetailUpdated(QMap<QString, QString> positionData)
{
    const QString key = m_book.storeDetail(positionData);
    // An empty key means there is no summary to refresh, so neither the batch nor the grid hears
    // of the record.
    if (key.isEmpty())
        return;
    // The book already holds the change; only the refresh waits. The set keeps a key once, however
    // many of its details change during the batch.
    if (m_batchDepth > 0) {
        m_batchKeys.insert(key);
        return;
    }
    refreshKeys({key});
}

void positionGrid::onPositionDetailRemoved(QString contract, QString direction, QString tradeID)
{
    if (!m_book.removeDetail(contract, direction, tradeID))
        return;
    const QString key = PositionSummaryBook::summaryKeyOf(contract, direction);
    if (m_batchDepth > 0) {
        m_batchKeys.insert(key);
        return;
    }
    // Also when the summary went while others remain: the one-side margin of its
    // product and the account totals must not keep counting it.
    refreshKeys({key});
}

void positionGrid::onDetailProfitsMarked(const QVector<MarkedDetail>& marked)
{
    QSet<QString> keys;
    for (const MarkedDetail& detail : marked) {
        // Details for which the book reports false add no key, so a price batch that moves nothing
        // here ends without a refresh or totals.
        if (m_book.setDetailProfits(detail.summaryKey, detail.tradeId, detail.floatProfit, detail.positionProfit))
            keys.insert(detail.summaryKey);
    }
    if (keys.isEmpty())
        return;
    if (m_batchDepth > 0) {
        m_batchKeys.unite(keys);
        return;
    }
    refreshKeys(keys);
}

void positionGrid::beginDetailBatch()
{
    ++m_batchDepth;
}

void positionGrid::endDetailBatch()
{
    // An end without a begin is ignored, and the check for 0 comes first so the depth can't turn
    // negative. With two batches open, the first end takes the depth from 2 to 1 and returns; the
    // second reaches 0 and refreshes.
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return;
    // The keys are taken out and the member emptied before the refresh, because that refresh can
    // emit the totals, and a batch begun by a receiver must start with an empty set.
    const QSet<QString> keys = std::move(m_batchKeys);
    m_batchKeys.clear();
    if (!keys.isEmpty())
        refreshKeys(keys);
}

void positionGrid::beginDetailRun()
{
    // Only the outermost begin opens the SortedRun; nested ones just raise the depth and share it.
    if (m_runDepth++ == 0)
        m_run = std::make_unique<SortedRun>(m_tableWidget);
}

void positionGrid::endDetailRun()
{
    // Counts down as endDetailBatch does. From here the depth is 0, but m_run still stands until
    // the postponed cells are written and the snapshot is published.
    if (m_runDepth == 0 || --m_runDepth > 0)
        return;
    if (!m_runKeys.isEmpty() || !m_runContracts.isEmpty()) {
        // The run's last step: its sort cells already hold these texts, so no row moves.
        SortedBatch batch(m_tableWidget);
        QStringList keys = m_runKeys.values();
        std::sort(keys.begin(), keys.end());
        for (const QString& key : qAsConst(keys)) {
            // fillSummaryRow appends a row when it finds none, so a key without a summary must be
            // skipped or it would come back as an empty position.
            if (m_book.hasSummary(key))
                fillSummaryRow(batch, key);
        }
        for (const QString& contract : qAsConst(m_runContracts))
            writeNetPosition(batch, contract);
        m_runKeys.clear();
        m_runContracts.clear();
    }
    if (m_snapshotDue) {
        m_snapshotDue = false;
        // Published at once, the last change's snapshot came before its margin
        // pass: the margins that pass turned (between 0 and the folded sum) turn back.
        PositionSummaryMap snapshot = m_book.summaries();
        for (const QString& key : qAsConst(m_lastPassChanged)) {
            const auto it = snapshot.find(key);
            // Works on the copy, so the book keeps its margins. With a folded sum of 5000, a
            // margin now at 0 is published as 5000, and one now at 5000 as 0.
            if (it != snapshot.end())
                it->margin = it->margin == 0.0 ? m_book.summedMargin(key) : 0.0;
        }
        m_lastPassChanged.clear();
        m_config->setPositionSnapshot(snapshot);
    }
    // The run closes before the totals go out, so receivers of that signal don't meet a table
    // still in its run.
    m_run.reset();
    if (m_totalsDue) {
        m_totalsDue = false;
        emitTotals();
    }
}

void positionGrid::publishSnapshot()
{
    if (m_runDepth > 0)
        m_snapshotDue = true;
    else
        m_config->setPositionSnapshot(m_book.summaries());
}

void positionGrid::sendTotals()
{
    if (m_runDepth > 0)
        m_totalsDue = true;
    else
        emitTotals();
}

void positionGrid::onCataloguePublished()
{
    QSet<QString> keys;
    for (auto it = m_fallbackKeys.begin(); it != m_fallbackKeys.end();) {
        // The key is copied before the erase below can invalidate the iterator. The refresh waits
        // until after the loop, because fillSummaryRow inserts into this same set.
        keys.insert(*it);
        // Refreshed once: a contract the catalogue now knows is done with.
        if (PositionCells::showsCatalogueFallback(m_config, PositionSummaryBook::contractOfKey(*it)))
            ++it;
        else
            it = m_fallbackKeys.erase(it);
    }
    // The exchanges may be new as well, and with them the one-side margin rule.
    if (!keys.isEmpty())
        refreshKeys(keys);
}

// Folds one summary and publishes at once, even during a run. It touches no row, margin pass or
// totals; a caller that needs those must ask for them.
void positionGrid::recomputeSummary(const QString& key)
{
    m_book.recomputeSummary(key);
    m_config->setPositionSnapshot(m_book.summaries());
}

void positionGrid::refreshKeys(const QSet<QString>& keys, bool recompute)
{
    if (recompute) {
        for (const QString& key : keys)
            m_book.recomputeSummary(key);
        // Published after all keys are folded but before the margin pass below. endDetailRun
        // relies on this order when it turns the last pass back.
        publishSnapshot();
    }
    // Rows of the same product whose margin the pass moved show it at once. Only
    // the products of these keys can have moved (the catalogue may have named
    // their exchanges, which is why a catalogue refresh passes its keys here too).
    QSet<QString> products;
    for (const QString& key : keys)
        products.insert(PositionSummaryBook::productOf(key));
    const QStringList marginChanged = m_book.applyLargeSideMargin(products);
    // Overwritten by each change, because the snapshot at the run's end has to match the last
    // change alone.
    if (recompute && m_runDepth > 0)
        m_lastPassChanged = marginChanged;
    QSet<QString> rowsToFill = keys;
    for (const QString& key : marginChanged)
        rowsToFill.insert(key);
    // In key order, so rows that are added together always land in the same order.
    QStringList ordered = rowsToFill.values();
    std::sort(ordered.begin(), ordered.end());
    // During a run a row gets only what places it (its keys and the sort
    // column) as it goes; the rest of its cells are filled once, at the end.
    const bool deferred = m_runDepth > 0;
    QSet<QString> contracts;
    {
        // The inner block closes the batch before sendTotals, so the rows are settled when the
        // signal goes out.
        SortedBatch batch(m_tableWidget);
        for (const QString& key : qAsConst(ordered)) {
            // Noted even when the summary is gone: if the sell side of a contract disappears, the
            // remaining buy row still has to show a new net.
            contracts.insert(PositionSummaryBook::contractOfKey(key));
            if (m_book.hasSummary(key)) {
                if (deferred) {
                    writeSortCell(batch, key);
                    m_runKeys.insert(key);
                } else {
                    fillSummaryRow(batch, key);
                }
                continue;
            }
            // A removed summary must leave both sets, or a later catalogue or the run's end would
            // still work on a key that has no row.
            m_fallbackKeys.remove(key);
            m_runKeys.remove(key);
            const int row = m_rows->rowOf(key);
            if (row >= 0)
                batch.removeRow(row);
        }
        for (const QString& contract : qAsConst(contracts)) {
            if (deferred)
                m_runContracts.insert(contract);
            // During a run the net matters at once only if the table is sorted by it, since it
            // then also places the partner row. Otherwise m_runContracts brings it up to date at
            // the end.
            if (!deferred || batch.sortColumn() == NetColumn)
                writeNetPosition(batch, contract);
        }
    }
    sendTotals();
}

// Runs the pass over the whole book, not just some products, and leaves the rows as they are; the
// returned keys tell the caller which ones to refill.
QStringList positionGrid::applyLargeSideMargin()
{
    return m_book.applyLargeSideMargin();
}

QString positionGrid::cellText(const QString& key, const PositionSummary& summary, int column) const
{
    const QString contract = PositionSummaryBook::contractOfKey(key);
    switch (column) {
    case ContractColumn:
        return contract;
    case NameColumn:
        return m_config->displayName(contract);
    case DirectionColumn:
        return PositionSummaryBook::directionOfKey(key);
    case TotalColumn:
    case ClosableColumn:
        return QString::number(summary.totalVolume);
    case OldColumn:
        return QString::number(summary.oldVolume);
    case TodayColumn:
        return QString::number(summary.todayVolume);
    case NetColumn:
        // The net of both directions, which writeNetPosition keeps on the partner row too.
        return QString::number(m_book.netPosition(contract));
    case AvgOpenColumn:
        // One digit more than the price has, because an average can fall between two prices: one
        // lot at 3500 and one at 3501 average 3500.5, which a price with 0 decimals couldn't show.
        return plainFixedText(summary.avgOpenPrice, m_config->priceDecimals(contract) + 1);
    case FloatProfitColumn:
        return amountText(summary.floatProfit, 0);
    case AvgPositionColumn:
        return plainFixedText(summary.avgPositionPrice, m_config->priceDecimals(contract) + 1);
    case PositionProfitColumn:
        return amountText(summary.positionProfit, 0);
    case MarginColumn:
        return amountText(summary.margin, 2);
    case HedgeColumn:
        return summary.hedgeFlag;
    case ExchangeColumn:
        return m_config->exchangeDisplayName(contract);
    case RatioColumn:
        return plainFixedText(ratioOf(summary), 2) + QLatin1Char('%');
    default:
        return QString();
    }
}

// The returned row number holds only while the table isn't sorted or changed, so use it within the
// same batch.
int positionGrid::summaryRow(SortedBatch& batch, const QString& key)
{
    int row = m_rows->rowOf(key);
    if (row >= 0)
        return row;
    row = batch.appendRow();
    batch.setCell(row, ContractColumn, PositionSummaryBook::contractOfKey(key), false);
    batch.setCell(row, DirectionColumn, PositionSummaryBook::directionOfKey(key), false);
    // Noted after the key cells are in place, so that a later lookup in the same batch, such as
    // the one in writeNetPosition, finds this row instead of missing it.
    m_rows->noteRow(key, row);
    return row;
}

void positionGrid::fillSummaryRow(SortedBatch& batch, const QString& key)
{
    const PositionSummary summary = m_book.summary(key);
    const int row = summaryRow(batch, key);
    QTableWidgetItem* items[ColumnCount];
    for (int column = 0; column < ColumnCount; ++column)
        items[column] = batch.setCell(row, column, cellText(key, summary, column), columns().at(column).numeric());
    items[DirectionColumn]->setForeground(GridKit::directionColour(PositionSummaryBook::directionOfKey(key)));
    // The sign is taken with the same number of decimals as the cell's text, so that colour and
    // shown figure agree; the ratio below uses 2 for the same reason.
    items[FloatProfitColumn]->setForeground(GridKit::signColour(shownSign(summary.floatProfit, 0)));
    QFont bold = items[FloatProfitColumn]->font();
    bold.setBold(true);
    items[FloatProfitColumn]->setFont(bold);
    items[PositionProfitColumn]->setForeground(GridKit::signColour(shownSign(summary.positionProfit, 0)));
    items[RatioColumn]->setForeground(GridKit::signColour(shownSign(ratioOf(summary), 2)));
    // This only adds keys. They leave the set in onCataloguePublished once the contract is known,
    // or in refreshKeys when the summary goes.
    if (PositionCells::showsCatalogueFallback(m_config, PositionSummaryBook::contractOfKey(key)))
        m_fallbackKeys.insert(key);
}

void positionGrid::writeSortCell(SortedBatch& batch, const QString& key)
{
    const int row = summaryRow(batch, key);
    const int column = batch.sortColumn();
    // A sort column outside the table's range places nothing, so the row then gets just its key
    // cells until the run ends.
    if (column >= 0 && column < ColumnCount)
        batch.setCell(row, column, cellText(key, m_book.summary(key), column), columns().at(column).numeric());
}

void positionGrid::writeNetPosition(SortedBatch& batch, const QString& contract)
{
    const QString net = QString::number(m_book.netPosition(contract));
    for (const QString& direction : {TradeWords::buy(), TradeWords::sell()}) {
        // Rebuilds the summary key, contract, underscore, direction, for both sides. A side
        // without a row is skipped and not appended.
        const int row = m_rows->rowOf(contract + QLatin1Char('_') + direction);
        if (row >= 0)
            batch.setCell(row, NetColumn, net, true);
    }
}

void positionGrid::emitTotals()
{
    // Sends at once, even during a run; callers that should wait for its end go through
    // sendTotals.
    const PositionTotals totals = m_book.totals();
    emit totalPositionDataUpdated(totals.floatProfit, totals.positionProfit, totals.margin);
}

void positionGrid::onCellClicked(int row, int /*column*/)
{
    const QTableWidgetItem* contractItem = m_tableWidget->item(row, ContractColumn);
    const QTableWidgetItem* directionItem = m_tableWidget->item(row, DirectionColumn);
    const QTableWidgetItem* lotsItem = m_tableWidget->item(row, TotalColumn);
    if (!contractItem || !directionItem || !lotsItem)
        return;
    const QString contract = contractItem->text();
    const QString direction = directionItem->text();
    // The ticket's interface is int-sized: lots beyond its range are offered as its largest value.
    const int rowLots = lotsForTicket(lotsOf(lotsItem->text()));

    // The split into today's and yesterday's lots comes from the book, while the row's own lots
    // were read from the cell text.
    const PositionSummary summary = m_book.summary(contract + QLatin1Char('_') + direction);
    const int today = lotsForTicket(summary.todayVolume);
    const int old = lotsForTicket(summary.oldVolume);
    const ClosePreset preset = ClosePreset::forExchange(m_config->exchangeOf(contract), today, old, rowLots);
    const QString buySell = buySellOf(direction);
    emit positionClickedWithOffsetInfo(contract, preset.volume, buySell, preset.offsetMode, preset.closeTodayEnabled,
                                       preset.closeEnabled, today, old);
    // Follows the detailed signal and carries 0 lots, so a receiver of both gets the preset volume
    // first and must not take this 0 for it.
    emit positionClicked(contract, 0, buySell);
}

void positionGrid::addGridMenuEntries(QMenu* menu, QTableWidget* table, int row)
{
    // The menu entries only emit signals; closing or reversing is left to the receivers. The
    // lambdas capture this and must not outlive the grid.
    PositionMenuEntries::add(
        menu, table, row,
        {[this](const QString& contract) { emit closePositionRequested(contract); },
         [this](const QString& contract, bool longSide) { emit reversePositionRequested(contract, longSide); },
         [this] { emit closeAllPositionsRequested(); }});
}
