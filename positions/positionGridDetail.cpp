#include "positions/positionGridDetail.h"

#include "catalogue/InstrumentConfig.h"
#include "positions/AmountFormat.h"
#include "widgets/GridKit.h"

#include <QDebug>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

using GridKit::setCell;

namespace {

enum Column {
    TradeIdColumn,
    ContractColumn,
    NameColumn,
    DirectionColumn,
    VolumeColumn,
    OpenPriceColumn,
    FloatProfitColumn,
    BasisColumn,
    PositionProfitColumn,
    PositionTypeColumn,
    HedgeColumn,
    OpenTimeColumn,
    ExchangeColumn,
    ColumnCount
};

const GridColumn kColumns[ColumnCount] = {
    {"成交编号", 180, true}, {"合约", 70, false},      {"名称", 140, false},    {"买卖", 65, false},
    {"手数", 65, true},      {"开仓价", 80, true},     {"逐笔浮盈", 100, true}, {"持仓价", 80, true},
    {"盯市浮盈", 100, true}, {"持仓类型", 100, false}, {"投保", 65, false},     {"开仓时间", 100, false},
    {"交易所", 80, false},
};

} // namespace

positionGridDetail::positionGridDetail(QWidget* parent)
    : baseWidget(parent), m_config(InstrumentConfig::instance()), m_book(m_config),
      m_tableWidget(new QTableWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableWidget);

    GridKit::setupGridTable(m_tableWidget, kColumns, ColumnCount, QAbstractItemView::ExtendedSelection);

    applyTableStyle(m_tableWidget);
    installSelectionClearing(m_tableWidget);
    enableHeaderSort(m_tableWidget);
    installGridMenu(m_tableWidget, QStringLiteral("持仓明细"));
    m_tableWidget->sortByColumn(ContractColumn, Qt::AscendingOrder);
    connect(m_tableWidget, &QTableWidget::cellClicked, this, &positionGridDetail::onCellClicked);
}

void positionGridDetail::setProfitCells(int row, double floatProfit, double positionProfit)
{
    QTableWidgetItem* floatItem = setCell(m_tableWidget, row, FloatProfitColumn, amountText(floatProfit, 0), true);
    floatItem->setForeground(GridKit::signColour(shownSign(floatProfit, 0)));
    QFont bold = floatItem->font();
    bold.setBold(true);
    floatItem->setFont(bold);
    QTableWidgetItem* positionItem =
        setCell(m_tableWidget, row, PositionProfitColumn, amountText(positionProfit, 0), true);
    positionItem->setForeground(GridKit::signColour(shownSign(positionProfit, 0)));
}

void positionGridDetail::fillNewRow(int row, const DetailUpdate& update)
{
    const PositionRecord& record = update.stored;
    const int decimals = m_config->priceDecimals(update.contract);
    setCell(m_tableWidget, row, TradeIdColumn, update.tradeId, true);
    setCell(m_tableWidget, row, ContractColumn, update.contract, false);
    setCell(m_tableWidget, row, NameColumn, m_config->displayName(update.contract), false);
    setCell(m_tableWidget, row, DirectionColumn, update.direction, false)
        ->setForeground(GridKit::directionColour(update.direction));
    setCell(m_tableWidget, row, OpenPriceColumn, plainFixedText(update.openPrice, decimals), true);
    setCell(m_tableWidget, row, BasisColumn, plainFixedText(update.costBasis, decimals), true);
    setCell(m_tableWidget, row, PositionTypeColumn, record.value(QStringLiteral("PositionType")), false);
    setCell(m_tableWidget, row, HedgeColumn, record.value(QStringLiteral("HedgeFlag")), false);
    setCell(m_tableWidget, row, OpenTimeColumn, record.value(QStringLiteral("OpenTime")), false);
    setCell(m_tableWidget, row, ExchangeColumn, m_config->exchangeDisplayName(update.contract), false);
}

void positionGridDetail::updatePositionDetail(QMap<QString, QString> positionData)
{
    emit positionDetailUpdatedProfit(positionData);

    runWithSortingSuspended(m_tableWidget, [&] {
        const DetailUpdate update = m_book.apply(positionData);
        switch (update.kind) {
        case DetailUpdate::Kind::Ignored:
            qWarning().noquote() << update.diagnostic;
            return;
        case DetailUpdate::Kind::Removed: {
            const int row = GridKit::findRow(m_tableWidget, TradeIdColumn, update.tradeId);
            if (row >= 0)
                m_tableWidget->removeRow(row);
            emit positionDetailRemoved(update.contract, update.direction, update.tradeId);
            return;
        }
        case DetailUpdate::Kind::Stored:
            break;
        }

        emit closeProfitByTradeUpdated(update.closeProfitByTrade);

        int row = GridKit::findRow(m_tableWidget, TradeIdColumn, update.tradeId);
        if (row < 0) {
            row = m_tableWidget->rowCount();
            m_tableWidget->insertRow(row);
            fillNewRow(row, update);
        } else if (update.stored.value(QStringLiteral("PositionType")) == QStringLiteral("昨仓")) {
            // A trading-day roll turns a listed detail into yesterday's, and every
            // further roll brings a new settlement basis: the row must show the
            // type and the basis its marked profit now comes from.
            setCell(m_tableWidget, row, BasisColumn,
                    plainFixedText(update.costBasis, m_config->priceDecimals(update.contract)), true);
            setCell(m_tableWidget, row, PositionTypeColumn, update.stored.value(QStringLiteral("PositionType")), false);
        }
        setCell(m_tableWidget, row, VolumeColumn, QString::number(update.volume), true);
        setProfitCells(row, update.floatProfit, update.positionProfit);

        if (update.replaced)
            emit positionDetailRemoved(update.contract, update.direction, update.tradeId);
        emit positionDetailUpdated(update.stored);
    });
}

void positionGridDetail::updateLatestPrices(QMap<QString, double> prices)
{
    const QList<PositionRecord> changed = m_book.applyPrices(prices);
    if (changed.isEmpty())
        return;
    runWithSortingSuspended(m_tableWidget, [&] {
        for (const PositionRecord& record : changed) {
            const int row = GridKit::findRow(m_tableWidget, TradeIdColumn, record.value(QStringLiteral("TradeID")));
            if (row >= 0)
                setProfitCells(row, record.value(QStringLiteral("floatProfit")).toDouble(),
                               record.value(QStringLiteral("positionProfit")).toDouble());
            emit positionDetailUpdated(record);
        }
    });
}

void positionGridDetail::onCellClicked(int row, int /*column*/)
{
    const QTableWidgetItem* contract = m_tableWidget->item(row, ContractColumn);
    const QTableWidgetItem* direction = m_tableWidget->item(row, DirectionColumn);
    const QTableWidgetItem* volume = m_tableWidget->item(row, VolumeColumn);
    if (!contract || !direction || !volume)
        return;
    emit positionClicked(contract->text(), volume->text().toInt(), buySellOf(direction->text()));
}
