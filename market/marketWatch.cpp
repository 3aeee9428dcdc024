#include "market/marketWatch.h"

#include "catalogue/InstrumentConfig.h"
#include "market/BoardTrace.h"
#include "market/MarketMetaTypes.h"
#include "market/QuoteColumns.h"
#include "widgets/NumericTableWidgetItem.h"
#include "widgets/ToneColour.h"

#include <QDebug>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
using Record = QMap<QString, QString>;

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
    const QString& contract() const { return m_contract; }

    // The row was filled while the catalogue lacked the contract: its name is
    // the code, its exchange empty, its prices have two decimals.
    bool fallback = false;

private:
    const QString m_contract;
    const std::shared_ptr<QHash<QString, QTableWidgetItem*>> m_index;
};

const QString& contractKey()
{
    static const QString key = QStringLiteral("contract");
    return key;
}

const int rightAligned = Qt::AlignRight | Qt::AlignVCenter;
} // namespace

marketWatch::marketWatch(QWidget* parent)
    : baseWidget(parent), m_config(InstrumentConfig::instance()), m_deleteIcon(QStringLiteral(":/korvelApp/delete.png"))
{
    registerMarketMetaTypes();
    setupTable();
    // Emitted on the thread that loads the catalogue.
    connect(m_config, &InstrumentConfig::cataloguePublished, this, &marketWatch::onCataloguePublished,
            Qt::QueuedConnection);
}

void marketWatch::setupTable()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    const QVector<QuoteColumns::Column>& columns = QuoteColumns::columns();
    m_tableWidget = new QTableWidget(0, columns.size(), this);
    QStringList headers;
    for (const QuoteColumns::Column& column : columns)
        headers << column.header;
    m_tableWidget->setHorizontalHeaderLabels(headers);
    // The style's minimum would widen the 25-pixel delete column.
    m_tableWidget->horizontalHeader()->setMinimumSectionSize(columns.at(QuoteColumns::deleteColumn).width);
    for (int c = 0; c < columns.size(); ++c)
        m_tableWidget->setColumnWidth(c, columns.at(c).width);

    m_tableWidget->setIconSize(QSize(16, 32));
    m_tableWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tableWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QHeaderView* header = m_tableWidget->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    m_tableWidget->setAlternatingRowColors(true);
    m_tableWidget->setContentsMargins(0, 0, 0, 0);
    m_tableWidget->verticalHeader()->setVisible(false);
    m_tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);

    applyTableStyle(m_tableWidget);
    installSelectionClearing(m_tableWidget);
    header->setSortIndicator(QuoteColumns::contractColumn, Qt::AscendingOrder);
    enableHeaderSort(m_tableWidget);

    layout->addWidget(m_tableWidget);
    connect(m_tableWidget, &QTableWidget::cellClicked, this, &marketWatch::onCellClicked);

    // Anything that moves rows other than the board's own appending: header
    // clicks, removed rows, a cleared table.
    QAbstractItemModel* model = m_tableWidget->model();
    auto moved = [this] {
        if (!m_inOwnSort)
            m_rowsMayHaveMoved = true;
    };
    connect(model, &QAbstractItemModel::layoutChanged, this, moved);
    connect(model, &QAbstractItemModel::rowsRemoved, this, moved);
    connect(model, &QAbstractItemModel::modelReset, this, moved);
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int, int last) {
        if (last != m_tableWidget->rowCount() - 1)
            m_rowsMayHaveMoved = true;
    });
    BoardTrace::watch(m_tableWidget);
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

void marketWatch::runPass(bool mayReorder, const std::function<void()>& work)
{
    const bool sorting = m_tableWidget->isSortingEnabled();
    const bool suspend = sorting && (mayReorder || m_rowsMayHaveMoved);
    if (suspend)
        m_tableWidget->setSortingEnabled(false);
    if (!m_tableWidget->isSortingEnabled())
        refreshMovedRows();
    work();
    if (suspend) {
        // The one sort of the pass.
        m_inOwnSort = true;
        m_tableWidget->setSortingEnabled(true);
        m_inOwnSort = false;
        m_rowsMayHaveMoved = rowsMoved();
    }
}

bool marketWatch::rowsMoved() const
{
    const int rows = m_tableWidget->rowCount();
    if (m_rowCells.size() != rows)
        return true;
    for (int row = 0; row < rows; ++row) {
        if (m_tableWidget->item(row, QuoteColumns::contractColumn) != m_rowCells.at(row))
            return true;
    }
    return false;
}

void marketWatch::refreshMovedRows()
{
    const int rows = m_tableWidget->rowCount();
    if (!m_rowsMayHaveMoved && m_rowCells.size() == rows)
        return;
    // Taking a cell out and putting it back records its current place.
    const bool hadCells = !m_rowCells.isEmpty();
    m_rowCells.resize(rows);
    const int columns = m_tableWidget->columnCount();
    for (int row = 0; row < rows; ++row) {
        QTableWidgetItem* cell = m_tableWidget->item(row, QuoteColumns::contractColumn);
        if (hadCells && cell == m_rowCells.at(row) && cell)
            continue;
        for (int c = 0; c < columns; ++c) {
            if (QTableWidgetItem* item = m_tableWidget->takeItem(row, c))
                m_tableWidget->setItem(row, c, item);
        }
        m_rowCells[row] = cell;
    }
    m_rowsMayHaveMoved = false;
}

void marketWatch::setFigure(QTableWidgetItem* item, const QString& text, PriceTone tone)
{
    if (item->text() != text)
        item->setText(text);
    const QColor colour = toneColour(tone);
    if (item->foreground().color() != colour)
        item->setForeground(colour);
}

void marketWatch::fillRow(int row, const Record& record, NewRows kind)
{
    const QString contract = record.value(contractKey());
    const QVector<QuoteColumns::Column>& columns = QuoteColumns::columns();
    for (int c = 0; c < columns.size(); ++c) {
        QTableWidgetItem* item = nullptr;
        const QuoteColumns::Column& spec = columns.at(c);
        switch (spec.content) {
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
            if (c == QuoteColumns::contractColumn && !contract.isEmpty()) {
                auto* cell = new ContractCell(contract, m_contractCells);
                cell->fallback = !m_config->contractTick(contract).has_value();
                item = cell;
            } else if (spec.cell == QuoteColumns::Cell::Numeric) {
                item = new NumericTableWidgetItem(record.value(spec.key));
            } else {
                item = new QTableWidgetItem(record.value(spec.key));
            }
            break;
        }
        const PriceTone tone = QuoteColumns::cellTone(c, record, m_stale);
        if (tone != PriceTone::Normal)
            item->setForeground(toneColour(tone));
        if (c >= QuoteColumns::contractColumn)
            item->setTextAlignment(Qt::AlignCenter);
        m_tableWidget->setItem(row, c, item);
    }
    if (kind == NewRows::FromTicks)
        alignFiguresRight(row);
}

void marketWatch::appendRows(const QList<Record>& records, NewRows kind)
{
    if (records.isEmpty())
        return;
    const int first = m_tableWidget->rowCount();
    const bool inStep = !m_rowsMayHaveMoved && m_rowCells.size() == first;
    m_tableWidget->setRowCount(first + records.size());
    for (int i = 0; i < records.size(); ++i) {
        fillRow(first + i, records.at(i), kind);
        if (inStep)
            m_rowCells.append(m_tableWidget->item(first + i, QuoteColumns::contractColumn));
    }
    if (!inStep)
        m_rowsMayHaveMoved = true;
}

void marketWatch::alignFiguresRight(int row)
{
    for (int c = QuoteColumns::firstNumericColumn; c <= QuoteColumns::lastNumericColumn; ++c) {
        if (QTableWidgetItem* item = m_tableWidget->item(row, c))
            item->setTextAlignment(rightAligned);
    }
}

void marketWatch::updateRow(const Record& record)
{
    onMarketDataReady({record});
}

void marketWatch::refreshRow(int row, const Record& record)
{
    const QVector<QuoteColumns::Column>& columns = QuoteColumns::columns();
    for (int c = QuoteColumns::firstNumericColumn; c <= QuoteColumns::lastNumericColumn; ++c) {
        const QString text = record.value(columns.at(c).key);
        const PriceTone tone = QuoteColumns::cellTone(c, record, m_stale);
        QTableWidgetItem* item = m_tableWidget->item(row, c);
        if (!item) {
            item = new NumericTableWidgetItem(text);
            item->setForeground(toneColour(tone));
            item->setTextAlignment(rightAligned);
            m_tableWidget->setItem(row, c, item);
            continue;
        }
        setFigure(item, text, tone);
        if (item->textAlignment() != rightAligned)
            item->setTextAlignment(rightAligned);
    }
    const QString time = record.value(columns.at(QuoteColumns::tradeTimeColumn).key);
    const PriceTone timeTone = QuoteColumns::cellTone(QuoteColumns::tradeTimeColumn, record, m_stale);
    if (QTableWidgetItem* timeCell = m_tableWidget->item(row, QuoteColumns::tradeTimeColumn)) {
        setFigure(timeCell, time, timeTone);
    } else {
        timeCell = new QTableWidgetItem(time);
        timeCell->setTextAlignment(Qt::AlignCenter);
        m_tableWidget->setItem(row, QuoteColumns::tradeTimeColumn, timeCell);
    }
    refreshFallbackRow(row);
}

void marketWatch::refreshFallbackRow(int row)
{
    auto* cell = dynamic_cast<ContractCell*>(m_tableWidget->item(row, QuoteColumns::contractColumn));
    if (!cell || !cell->fallback || !m_config->contractTick(cell->contract()))
        return;
    cell->fallback = false;
    if (QTableWidgetItem* name = m_tableWidget->item(row, QuoteColumns::nameColumn))
        name->setText(m_config->displayName(cell->contract()));
    if (QTableWidgetItem* exchange = m_tableWidget->item(row, QuoteColumns::exchangeColumn))
        exchange->setText(m_config->exchangeDisplayName(cell->contract()));
}

marketWatch::Record marketWatch::rowRecord(int row) const
{
    Record record;
    const QVector<QuoteColumns::Column>& columns = QuoteColumns::columns();
    for (int c = QuoteColumns::firstNumericColumn; c <= QuoteColumns::lastNumericColumn; ++c)
        record.insert(columns.at(c).key, cellText(row, c));
    return record;
}

void marketWatch::recolourAll()
{
    for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
        const Record record = rowRecord(row);
        for (int c = QuoteColumns::firstNumericColumn; c <= QuoteColumns::tradeTimeColumn; ++c) {
            if (!QuoteColumns::isFigure(c))
                continue;
            if (QTableWidgetItem* item = m_tableWidget->item(row, c))
                setFigure(item, item->text(), QuoteColumns::cellTone(c, record, m_stale));
        }
    }
}

void marketWatch::onMarketDataReady(const QList<Record>& data)
{
    if (data.isEmpty())
        return;
    // Rows to add: contracts neither shown nor ignored, each once, with its
    // first record; the rest of the batch updates rows in place.
    QList<Record> added;
    QSet<QString> addedContracts;
    QVector<bool> usedForAdding(data.size(), false);
    bool namesMayChange = false;
    const bool completeIndex = m_contractCells->size() == m_tableWidget->rowCount();
    for (int i = 0; i < data.size(); ++i) {
        const QString contract = data.at(i).value(contractKey());
        if (ignoredContracts.contains(contract) || addedContracts.contains(contract))
            continue;
        QTableWidgetItem* cell = m_contractCells->value(contract);
        if (cell && cell->text() == contract) {
            namesMayChange = namesMayChange || static_cast<ContractCell*>(cell)->fallback;
            continue;
        }
        // A row the index does not know exists only when cells were changed
        // behind the board's back; only then is the table searched.
        const bool known = cell || !completeIndex || contract.isEmpty();
        if (known && findRow(contract) >= 0)
            continue;
        addedContracts.insert(contract);
        usedForAdding[i] = true;
        added << data.at(i);
    }

    const int sortColumn = m_tableWidget->horizontalHeader()->sortIndicatorSection();
    const bool namesSorted = sortColumn == QuoteColumns::nameColumn || sortColumn == QuoteColumns::exchangeColumn;
    const bool mayReorder = !added.isEmpty() || QuoteColumns::isFigure(sortColumn) || (namesMayChange && namesSorted);
    const bool wasStale = m_stale;
    m_stale = false;
    runPass(mayReorder, [&] {
        appendRows(added, NewRows::FromTicks);
        for (int i = 0; i < data.size(); ++i) {
            if (usedForAdding.at(i))
                continue;
            const Record& record = data.at(i);
            const QString contract = record.value(contractKey());
            if (ignoredContracts.contains(contract))
                continue;
            const int row = findRow(contract);
            if (row >= 0)
                refreshRow(row, record);
        }
        if (wasStale)
            recolourAll();
    });
    BoardTrace::rowsChanged(data);
    if (wasStale)
        emit quotesStaleChanged(false);
}

void marketWatch::onConnectionStatusChanged(bool isConnected)
{
    BoardTrace::note(isConnected ? "md-connected" : "md-disconnected");
    if (isConnected || m_stale)
        return;
    m_stale = true;
    runPass(false, [this] { recolourAll(); });
    emit quotesStaleChanged(true);
}

void marketWatch::onCataloguePublished()
{
    const int sortColumn = m_tableWidget->horizontalHeader()->sortIndicatorSection();
    const bool namesSorted = sortColumn == QuoteColumns::nameColumn || sortColumn == QuoteColumns::exchangeColumn;
    runPass(namesSorted, [this] {
        for (int row = 0; row < m_tableWidget->rowCount(); ++row)
            refreshFallbackRow(row);
    });
}

void marketWatch::addRowQuick(const QList<Record>& data)
{
    QList<Record> added;
    QSet<QString> addedContracts;
    for (const Record& record : data) {
        const QString contract = record.value(contractKey());
        if (contract.isEmpty())
            break;
        if (addedContracts.contains(contract) || findRow(contract) >= 0)
            continue;
        addedContracts.insert(contract);
        added << record;
    }
    runPass(!added.isEmpty(), [&] { appendRows(added, NewRows::Quick); });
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
