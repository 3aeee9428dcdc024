#include "positions/positionGrid.h"

#include "base/TradeWords.h"
#include "catalogue/InstrumentConfig.h"
#include "positions/AmountFormat.h"
#include "positions/ClosePreset.h"
#include "widgets/GridKit.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

using GridKit::setCell;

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
}

void positionGrid::onPositionDetailUpdated(QMap<QString, QString> positionData)
{
    const QString key = m_book.storeDetail(positionData);
    if (key.isEmpty())
        return;
    recomputeSummary(key);
    refreshSummary(key);
}

void positionGrid::onPositionDetailRemoved(QString contract, QString direction, QString tradeID)
{
    if (!m_book.removeDetail(contract, direction, tradeID))
        return;
    const QString key = PositionSummaryBook::summaryKeyOf(contract, direction);
    recomputeSummary(key);
    // Also when the summary went while others remain: the one-side margin of its
    // product and the account totals must not keep counting it.
    refreshSummary(key);
}

void positionGrid::recomputeSummary(const QString& key)
{
    m_book.recomputeSummary(key);
    m_config->setPositionSnapshot(m_book.summaries());
}

void positionGrid::refreshSummary(const QString& key)
{
    const QStringList marginChanged = applyLargeSideMargin();
    runWithSortingSuspended(m_tableWidget, [&] {
        // Rows of the same product whose margin the pass moved show it at once.
        QStringList otherContracts;
        for (const QString& other : marginChanged) {
            if (other == key || !m_book.hasSummary(other))
                continue;
            fillSummaryRow(other);
            const QString contract = PositionSummaryBook::contractOfKey(other);
            if (!otherContracts.contains(contract))
                otherContracts.append(contract);
        }
        for (const QString& contract : qAsConst(otherContracts))
            updateNetPosition(contract);
        if (m_book.hasSummary(key)) {
            updateSummaryRow(key);
            return;
        }
        const int row = rowOfKey(key);
        if (row >= 0)
            m_tableWidget->removeRow(row);
        updateNetPosition(PositionSummaryBook::contractOfKey(key));
        emitTotals();
    });
}

QStringList positionGrid::applyLargeSideMargin()
{
    return m_book.applyLargeSideMargin();
}

int positionGrid::rowOfKey(const QString& key) const
{
    for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
        const QTableWidgetItem* contract = m_tableWidget->item(row, ContractColumn);
        const QTableWidgetItem* direction = m_tableWidget->item(row, DirectionColumn);
        if (contract && direction && contract->text() + QLatin1Char('_') + direction->text() == key)
            return row;
    }
    return -1;
}

void positionGrid::fillSummaryRow(const QString& key)
{
    const QString contract = PositionSummaryBook::contractOfKey(key);
    const QString direction = PositionSummaryBook::directionOfKey(key);
    const PositionSummary summary = m_book.summary(key);
    int row = rowOfKey(key);
    if (row < 0) {
        row = m_tableWidget->rowCount();
        m_tableWidget->insertRow(row);
    }
    const int priceDecimals = m_config->priceDecimals(contract) + 1;
    const double ratio = summary.margin != 0.0 ? summary.floatProfit / summary.margin * 100.0 : 0.0;
    const int signedLots = direction == TradeWords::buy() ? summary.totalVolume : -summary.totalVolume;

    setCell(m_tableWidget, row, ContractColumn, contract, false);
    setCell(m_tableWidget, row, NameColumn, m_config->displayName(contract), false);
    setCell(m_tableWidget, row, DirectionColumn, direction, false)->setForeground(GridKit::directionColour(direction));
    setCell(m_tableWidget, row, TotalColumn, QString::number(summary.totalVolume), true);
    setCell(m_tableWidget, row, OldColumn, QString::number(summary.oldVolume), true);
    setCell(m_tableWidget, row, TodayColumn, QString::number(summary.todayVolume), true);
    setCell(m_tableWidget, row, NetColumn, QString::number(signedLots), true);
    setCell(m_tableWidget, row, ClosableColumn, QString::number(summary.totalVolume), true);
    setCell(m_tableWidget, row, AvgOpenColumn, plainFixedText(summary.avgOpenPrice, priceDecimals), true);
    QTableWidgetItem* floatItem =
        setCell(m_tableWidget, row, FloatProfitColumn, amountText(summary.floatProfit, 0), true);
    floatItem->setForeground(GridKit::signColour(shownSign(summary.floatProfit, 0)));
    QFont bold = floatItem->font();
    bold.setBold(true);
    floatItem->setFont(bold);
    setCell(m_tableWidget, row, AvgPositionColumn, plainFixedText(summary.avgPositionPrice, priceDecimals), true);
    setCell(m_tableWidget, row, PositionProfitColumn, amountText(summary.positionProfit, 0), true)
        ->setForeground(GridKit::signColour(shownSign(summary.positionProfit, 0)));
    setCell(m_tableWidget, row, MarginColumn, amountText(summary.margin, 2), true);
    setCell(m_tableWidget, row, HedgeColumn, summary.hedgeFlag, false);
    setCell(m_tableWidget, row, ExchangeColumn, m_config->exchangeDisplayName(contract), false);
    setCell(m_tableWidget, row, RatioColumn, plainFixedText(ratio, 2) + QLatin1Char('%'), true)
        ->setForeground(GridKit::signColour(shownSign(ratio, 2)));
}

void positionGrid::updateSummaryRow(const QString& key)
{
    runWithSortingSuspended(m_tableWidget, [&] { fillSummaryRow(key); });
    updateNetPosition(PositionSummaryBook::contractOfKey(key));
    emitTotals();
}

void positionGrid::updateNetPosition(const QString& contract)
{
    const QString net = QString::number(m_book.netPosition(contract));
    runWithSortingSuspended(m_tableWidget, [&] {
        for (const QString& direction : {TradeWords::buy(), TradeWords::sell()}) {
            const int row = rowOfKey(contract + QLatin1Char('_') + direction);
            if (row >= 0)
                setCell(m_tableWidget, row, NetColumn, net, true);
        }
    });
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
    const int rowLots = lotsItem->text().toInt();

    const PositionSummary summary = m_book.summary(contract + QLatin1Char('_') + direction);
    const ClosePreset preset =
        ClosePreset::forExchange(m_config->exchangeOf(contract), summary.todayVolume, summary.oldVolume, rowLots);
    const QString buySell = buySellOf(direction);
    emit positionClickedWithOffsetInfo(contract, preset.volume, buySell, preset.offsetMode, preset.closeTodayEnabled,
                                       preset.closeEnabled, summary.todayVolume, summary.oldVolume);
    emit positionClicked(contract, 0, buySell);
}
