#include "market/marketWatch.h"

#include "catalogue/InstrumentConfig.h"
#include "market/MarketMetaTypes.h"
#include "market/QuoteColumns.h"
#include "widgets/GridKit.h"
#include "widgets/ToneColour.h"

#include <QDebug>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
using Record = QMap<QString, QString>;

QColor colourOf(QuoteColumns::SignColour colour)
{
    switch (colour) {
    case QuoteColumns::SignColour::Red:
        return toneColour(PriceTone::Up);
    case QuoteColumns::SignColour::Green:
        return toneColour(PriceTone::Down);
    case QuoteColumns::SignColour::Black:
        break;
    }
    return toneColour(PriceTone::Normal);
}

// The contract cell of a row. It keeps the board's contract index true by
// construction: whatever deletes the cell (a removed row, a cleared table)
// takes its entry out, so the index never holds a dangling cell. The cells
// share the index, so it lives as long as the last of them.
class ContractCell : public QTableWidgetItem {
public:
    ContractCell(const QString& contract, std::shared_ptr<QHash<QString, QTableWidgetItem*>> index)
        : QTableWidgetItem(contract), m_contract(contract), m_index(std::move(index))
    {
        m_index->insert(contract, this);
    }
    ~ContractCell() override
    {
        const auto it = m_index->find(m_contract);
        if (it != m_index->end() && it.value() == this)
            m_index->erase(it);
    }

private:
    const QString m_contract;
    const std::shared_ptr<QHash<QString, QTableWidgetItem*>> m_index;
};

QTableWidgetItem* figureItem(int column, const Record& record)
{
    const QuoteColumns::Column& spec = QuoteColumns::columns().at(column);
    const QString text = record.value(spec.key);
    QTableWidgetItem* item = GridKit::newItem(text, spec.numeric);
    if (column == QuoteColumns::changeColumn)
        item->setForeground(colourOf(QuoteColumns::changeColour(text)));
    else if (column == QuoteColumns::changePercentColumn)
        item->setForeground(colourOf(QuoteColumns::percentColour(text)));
    return item;
}
} // namespace

marketWatch::marketWatch(QWidget* parent)
    : baseWidget(parent), m_config(InstrumentConfig::instance()), m_deleteIcon(QStringLiteral(":/korvelApp/delete.png"))
{
    registerMarketMetaTypes();
    setupTable();
}

void marketWatch::setupTable()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    const QVector<QuoteColumns::Column>& columns = QuoteColumns::columns();
    m_tableWidget = new QTableWidget(0, columns.size(), this);
    // The style's minimum would widen the 25-pixel delete column.
    m_tableWidget->horizontalHeader()->setMinimumSectionSize(columns.at(QuoteColumns::deleteColumn).width);
    GridKit::setupGridTable(m_tableWidget, QVector<GridColumn>(columns.begin(), columns.end()),
                            QAbstractItemView::SingleSelection);

    m_tableWidget->setIconSize(QSize(16, 32));
    m_tableWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tableWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QHeaderView* header = m_tableWidget->horizontalHeader();
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    m_tableWidget->setContentsMargins(0, 0, 0, 0);

    applyTableStyle(m_tableWidget);
    installSelectionClearing(m_tableWidget);
    header->setSortIndicator(QuoteColumns::contractColumn, Qt::AscendingOrder);
    enableHeaderSort(m_tableWidget);
    installGridMenu(m_tableWidget, QStringLiteral("行情"));

    layout->addWidget(m_tableWidget);
    connect(m_tableWidget, &QTableWidget::cellClicked, this, &marketWatch::onCellClicked);
}

QString marketWatch::cellText(int row, int column) const
{
    const QTableWidgetItem* item = m_tableWidget->item(row, column);
    return item ? item->text() : QString();
}

QStringList marketWatch::contractList() const
{
    QStringList contracts;
    for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
        const QString contract = cellText(row, QuoteColumns::contractColumn);
        if (!contract.isEmpty())
            contracts << contract;
    }
    // Closing before the first tick must not empty the user's saved list.
    for (const QString& contract : m_requestedContracts) {
        if (!ignoredContracts.contains(contract) && findRow(contract) < 0)
            contracts << contract;
    }
    return contracts;
}

void marketWatch::loadContracts(const QStringList& contracts)
{
    for (const QString& contract : contracts)
        subscribeContract(contract);
}

bool marketWatch::isIgnored(const QString& contract) const
{
    return ignoredContracts.contains(contract);
}

int marketWatch::findRow(const QString& contract) const
{
    // Cells in the index are alive (ContractCell); their text is checked in
    // case it was changed behind the board's back.
    if (QTableWidgetItem* cell = m_contractCells->value(contract)) {
        const int row = m_tableWidget->row(cell);
        if (row >= 0 && cell->text() == contract)
            return row;
    }
    for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
        const QTableWidgetItem* item = m_tableWidget->item(row, QuoteColumns::contractColumn);
        if (item && item->text() == contract)
            return row;
    }
    return -1;
}

int marketWatch::appendRow(const Record& record)
{
    const QString contract = record.value(QStringLiteral("contract"));
    const int row = m_tableWidget->rowCount();
    m_tableWidget->insertRow(row);

    const QVector<QuoteColumns::Column>& columns = QuoteColumns::columns();
    for (int c = 0; c < columns.size(); ++c) {
        QTableWidgetItem* item = nullptr;
        switch (columns.at(c).content) {
        case QuoteColumns::Content::DeleteMark:
            item = new QTableWidgetItem;
            item->setIcon(m_deleteIcon);
            item->setForeground(QColor(255, 0, 0));
            item->setTextAlignment(Qt::AlignCenter);
            break;
        case QuoteColumns::Content::ExchangeName:
            item = new QTableWidgetItem(m_config->exchangeDisplayName(contract));
            break;
        case QuoteColumns::Content::RecordKey:
            if (c == QuoteColumns::contractColumn && !contract.isEmpty())
                item = new ContractCell(contract, m_contractCells);
            else
                item = figureItem(c, record);
            break;
        }
        if (c >= QuoteColumns::contractColumn)
            item->setTextAlignment(Qt::AlignCenter);
        m_tableWidget->setItem(row, c, item);
    }
    return row;
}

void marketWatch::alignFiguresRight(int row)
{
    for (int c = QuoteColumns::firstNumericColumn; c <= QuoteColumns::lastNumericColumn; ++c) {
        if (QTableWidgetItem* item = m_tableWidget->item(row, c))
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

void marketWatch::updateRow(const Record& record)
{
    onMarketDataReady({record});
}

bool marketWatch::addsRows(const QList<Record>& data) const
{
    for (const Record& record : data) {
        const QString contract = record.value(QStringLiteral("contract"));
        if (!ignoredContracts.contains(contract) && findRow(contract) < 0)
            return true;
    }
    return false;
}

void marketWatch::refreshRow(int row, const Record& record)
{
    // The cell of the column the board is sorted by goes in last: a sorted
    // table moves the row to its place as that cell arrives, and no other
    // cell is written by row number after that.
    const int sortColumn = m_tableWidget->horizontalHeader()->sortIndicatorSection();
    QTableWidgetItem* sortCell = nullptr;
    for (int c = QuoteColumns::firstNumericColumn; c <= QuoteColumns::lastNumericColumn; ++c) {
        QTableWidgetItem* item = figureItem(c, record);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (c == sortColumn)
            sortCell = item;
        else
            m_tableWidget->setItem(row, c, item);
    }
    const QString time = record.value(QStringLiteral("tradeTime"));
    QTableWidgetItem* timeCell = m_tableWidget->item(row, QuoteColumns::tradeTimeColumn);
    if (timeCell && sortColumn != QuoteColumns::tradeTimeColumn)
        timeCell->setText(time);
    if (sortCell)
        m_tableWidget->setItem(row, sortColumn, sortCell);
    if (!timeCell) {
        timeCell = new QTableWidgetItem(time);
        timeCell->setTextAlignment(Qt::AlignCenter);
        m_tableWidget->setItem(row, QuoteColumns::tradeTimeColumn, timeCell);
    } else if (sortColumn == QuoteColumns::tradeTimeColumn) {
        timeCell->setText(time);
    }
}

void marketWatch::showRecord(const Record& record)
{
    const QString contract = record.value(QStringLiteral("contract"));
    if (ignoredContracts.contains(contract))
        return;
    const int row = findRow(contract);
    if (row < 0) {
        const int added = appendRow(record);
        alignFiguresRight(added);
    } else {
        refreshRow(row, record);
    }
}

void marketWatch::onMarketDataReady(const QList<Record>& data)
{
    // A new row is placed by re-sorting the board after the pass, with
    // sorting off while it fills. Rows already there take their fresh cells
    // with sorting on (see refreshRow): re-sorting a thousand rows for every
    // tick would cost milliseconds a tick, and the board would fall behind.
    if (addsRows(data)) {
        runWithSortingSuspended(m_tableWidget, [&] {
            for (const Record& record : data)
                showRecord(record);
        });
        return;
    }
    for (const Record& record : data)
        showRecord(record);
}

void marketWatch::addRowQuick(const QList<Record>& data)
{
    runWithSortingSuspended(m_tableWidget, [&] {
        for (const Record& record : data) {
            const QString contract = record.value(QStringLiteral("contract"));
            if (contract.isEmpty())
                return;
            if (findRow(contract) >= 0)
                continue;
            appendRow(record);
        }
    });
}

void marketWatch::subscribeContract(const QString& contract)
{
    ignoredContracts.remove(contract);
    if (!contract.isEmpty() && !m_requestedContracts.contains(contract))
        m_requestedContracts << contract;
    qDebug() << "[marketWatch] request subscribe:" << contract;
    emit subscribeContractRequest(contract);
}

void marketWatch::onCellClicked(int row, int column)
{
    if (column == QuoteColumns::deleteColumn) {
        const QTableWidgetItem* item = m_tableWidget->item(row, QuoteColumns::contractColumn);
        if (!item)
            return;
        const QString contract = item->text();
        ignoredContracts.insert(contract);
        m_tableWidget->removeRow(row);
        qDebug() << "[marketWatch] 用户删除合约:" << contract << "已加入忽略列表";
        qDebug() << "[marketWatch] 删除合约:" << contract;
        return;
    }
    const int required[] = {QuoteColumns::contractColumn, QuoteColumns::upperLimitColumn,
                            QuoteColumns::lowerLimitColumn, QuoteColumns::lastPriceColumn};
    for (int c : required) {
        if (!m_tableWidget->item(row, c))
            return;
    }
    emit contractSelected(cellText(row, QuoteColumns::contractColumn), cellText(row, QuoteColumns::upperLimitColumn),
                          cellText(row, QuoteColumns::lowerLimitColumn), cellText(row, QuoteColumns::lastPriceColumn),
                          cellText(row, QuoteColumns::bidPriceColumn), cellText(row, QuoteColumns::bidVolumeColumn),
                          cellText(row, QuoteColumns::askPriceColumn), cellText(row, QuoteColumns::askVolumeColumn));
}
