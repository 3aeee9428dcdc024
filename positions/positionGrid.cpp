#include "positions/positionGrid.h"

#include "base/TradeWords.h"
#include "catalogue/InstrumentConfig.h"
#include "positions/AmountFormat.h"
#include "positions/ClosePreset.h"
#include "positions/GridRowIndex.h"
#include "positions/PositionCells.h"
#include "positions/SortedBatch.h"
#include "widgets/GridKit.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

enum Column {
    ContractColumn,
    NameColumn,
    DirectionColumn,
    TotalColumn,
    OldColumn,
    TodayColumn,
    NetColumn,
    ClosableColumn,
    AvgOpenColumn,
    FloatProfitColumn,
    AvgPositionColumn,
    PositionProfitColumn,
    MarginColumn,
    HedgeColumn,
    ExchangeColumn,
    RatioColumn,
    ColumnCount
};

const GridColumn kColumns[ColumnCount] = {
    {"合约", 80, false},     {"名称", 140, false},    {"买卖", 65, false},     {"总持仓", 80, true},
    {"昨仓", 65, true},      {"今仓", 65, true},      {"净持仓", 80, true},    {"可平量", 80, true},
    {"开仓均价", 100, true}, {"逐笔浮盈", 100, true}, {"持仓均价", 100, true}, {"盯市浮盈", 100, true},
    {"保证金", 110, true},   {"投保", 65, false},     {"交易所", 80, false},   {"浮盈比例", 100, true},
};

} // namespace

positionGrid::positionGrid(QWidget* parent)
    : baseWidget(parent), m_config(InstrumentConfig::instance()), m_book(m_config),
      m_tableWidget(new QTableWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableWidget);
    setMinimumWidth(300);

    GridKit::setupGridTable(m_tableWidget, kColumns, ColumnCount, QAbstractItemView::ExtendedSelection);
    m_tableWidget->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tableWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    applyTableStyle(m_tableWidget);
    installSelectionClearing(m_tableWidget);
    enableHeaderSort(m_tableWidget);
    installGridMenu(m_tableWidget, QStringLiteral("持仓"));
    connect(m_tableWidget, &QTableWidget::cellClicked, this, &positionGrid::onCellClicked);
    m_tableWidget->sortByColumn(ContractColumn, Qt::AscendingOrder);
    m_rows = new GridRowIndex(m_tableWidget, {ContractColumn, DirectionColumn}, this);
}

void positionGrid::onPositionDetailUpdated(QMap<QString, QString> positionData)
{
    const QString key = m_book.storeDetail(positionData);
    if (key.isEmpty())
        return;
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

void positionGrid::beginDetailBatch()
{
    ++m_batchDepth;
}

void positionGrid::endDetailBatch()
{
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return;
    const QSet<QString> keys = std::move(m_batchKeys);
    m_batchKeys.clear();
    if (!keys.isEmpty())
        refreshKeys(keys);
}

void positionGrid::onCataloguePublished()
{
    QSet<QString> keys;
    for (auto it = m_fallbackKeys.begin(); it != m_fallbackKeys.end();) {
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

void positionGrid::recomputeSummary(const QString& key)
{
    m_book.recomputeSummary(key);
    m_config->setPositionSnapshot(m_book.summaries());
}

void positionGrid::refreshSummary(const QString& key)
{
    refreshKeys({key}, false);
}

void positionGrid::refreshKeys(const QSet<QString>& keys, bool recompute)
{
    if (recompute) {
        for (const QString& key : keys)
            m_book.recomputeSummary(key);
        m_config->setPositionSnapshot(m_book.summaries());
    }
    // Rows of the same product whose margin the pass moved show it at once. Only
    // the products of these keys can have moved (the catalogue may have named
    // their exchanges, which is why a catalogue refresh passes its keys here too).
    QSet<QString> products;
    for (const QString& key : keys)
        products.insert(PositionSummaryBook::productOf(key));
    const QStringList marginChanged = m_book.applyLargeSideMargin(products);
    QSet<QString> rowsToFill = keys;
    for (const QString& key : marginChanged)
        rowsToFill.insert(key);
    // In key order, so rows that are added together always land in the same order.
    QStringList ordered = rowsToFill.values();
    std::sort(ordered.begin(), ordered.end());
    QSet<QString> contracts;
    {
        SortedBatch batch(m_tableWidget);
        for (const QString& key : qAsConst(ordered)) {
            contracts.insert(PositionSummaryBook::contractOfKey(key));
            if (m_book.hasSummary(key)) {
                fillSummaryRow(batch, key);
                continue;
            }
            m_fallbackKeys.remove(key);
            const int row = m_rows->rowOf(key);
            if (row >= 0)
                batch.removeRow(row);
        }
        for (const QString& contract : qAsConst(contracts))
            writeNetPosition(batch, contract);
    }
    emitTotals();
}

QStringList positionGrid::applyLargeSideMargin()
{
    return m_book.applyLargeSideMargin();
}

void positionGrid::fillSummaryRow(SortedBatch& batch, const QString& key)
{
    const QString contract = PositionSummaryBook::contractOfKey(key);
    const QString direction = PositionSummaryBook::directionOfKey(key);
    const PositionSummary summary = m_book.summary(key);
    int row = m_rows->rowOf(key);
    const bool added = row < 0;
    if (added)
        row = batch.appendRow();
    const int priceDecimals = m_config->priceDecimals(contract) + 1;
    const double ratio = summary.margin != 0.0 ? summary.floatProfit / summary.margin * 100.0 : 0.0;

    batch.setCell(row, ContractColumn, contract, false);
    batch.setCell(row, NameColumn, m_config->displayName(contract), false);
    batch.setCell(row, DirectionColumn, direction, false)->setForeground(GridKit::directionColour(direction));
    if (added)
        m_rows->noteRow(key, row);
    batch.setCell(row, TotalColumn, QString::number(summary.totalVolume), true);
    batch.setCell(row, OldColumn, QString::number(summary.oldVolume), true);
    batch.setCell(row, TodayColumn, QString::number(summary.todayVolume), true);
    // The net of both directions, which writeNetPosition keeps on the partner row too.
    batch.setCell(row, NetColumn, QString::number(m_book.netPosition(contract)), true);
    batch.setCell(row, ClosableColumn, QString::number(summary.totalVolume), true);
    batch.setCell(row, AvgOpenColumn, plainFixedText(summary.avgOpenPrice, priceDecimals), true);
    QTableWidgetItem* floatItem = batch.setCell(row, FloatProfitColumn, amountText(summary.floatProfit, 0), true);
    floatItem->setForeground(GridKit::signColour(shownSign(summary.floatProfit, 0)));
    QFont bold = floatItem->font();
    bold.setBold(true);
    floatItem->setFont(bold);
    batch.setCell(row, AvgPositionColumn, plainFixedText(summary.avgPositionPrice, priceDecimals), true);
    batch.setCell(row, PositionProfitColumn, amountText(summary.positionProfit, 0), true)
        ->setForeground(GridKit::signColour(shownSign(summary.positionProfit, 0)));
    batch.setCell(row, MarginColumn, amountText(summary.margin, 2), true);
    batch.setCell(row, HedgeColumn, summary.hedgeFlag, false);
    batch.setCell(row, ExchangeColumn, m_config->exchangeDisplayName(contract), false);
    batch.setCell(row, RatioColumn, plainFixedText(ratio, 2) + QLatin1Char('%'), true)
        ->setForeground(GridKit::signColour(shownSign(ratio, 2)));
    if (PositionCells::showsCatalogueFallback(m_config, contract))
        m_fallbackKeys.insert(key);
}

void positionGrid::updateSummaryRow(const QString& key)
{
    {
        SortedBatch batch(m_tableWidget);
        fillSummaryRow(batch, key);
        writeNetPosition(batch, PositionSummaryBook::contractOfKey(key));
    }
    emitTotals();
}

void positionGrid::updateNetPosition(const QString& contract)
{
    SortedBatch batch(m_tableWidget);
    writeNetPosition(batch, contract);
}

void positionGrid::writeNetPosition(SortedBatch& batch, const QString& contract)
{
    const QString net = QString::number(m_book.netPosition(contract));
    for (const QString& direction : {TradeWords::buy(), TradeWords::sell()}) {
        const int row = m_rows->rowOf(contract + QLatin1Char('_') + direction);
        if (row >= 0)
            batch.setCell(row, NetColumn, net, true);
    }
}

void positionGrid::emitTotals()
{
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

    const PositionSummary summary = m_book.summary(contract + QLatin1Char('_') + direction);
    const int today = lotsForTicket(summary.todayVolume);
    const int old = lotsForTicket(summary.oldVolume);
    const ClosePreset preset = ClosePreset::forExchange(m_config->exchangeOf(contract), today, old, rowLots);
    const QString buySell = buySellOf(direction);
    emit positionClickedWithOffsetInfo(contract, preset.volume, buySell, preset.offsetMode, preset.closeTodayEnabled,
                                       preset.closeEnabled, today, old);
    emit positionClicked(contract, 0, buySell);
}
