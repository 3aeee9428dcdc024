#include "widgets/logGrid.h"

#include "widgets/ArrivalOrderItem.h"
#include "widgets/GridKit.h"
#include "widgets/ThemeColours.h"

#include "base/PanelSettings.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// "yyyyMMdd hh:mm:ss" is 17 characters: two stamps agreeing there share a second.
constexpr int kSecondPrefix = 17;

} // namespace

const QVector<GridColumn>& logGrid::columns()
{
    using K = GridColumn::Kind;
    static const QVector<GridColumn> table = gridColumnTable(
        {
            // Stamps with milliseconds; rows of the same millisecond sort by arrival.
            {TimeColumn, QStringLiteral("时间"), 190, K::Time},
            {TextColumn, QStringLiteral("交易所返回"), 100, K::Text},
        },
        ColumnCount);
    return table;
}

logGrid::logGrid(QWidget* parent) : baseWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_tableWidget = new QTableWidget(this);
    GridKit::setupGridTable(m_tableWidget, columns(), QAbstractItemView::ExtendedSelection);
    m_tableWidget->horizontalHeaderItem(TimeColumn)->setTextAlignment(Qt::AlignCenter);
    m_tableWidget->horizontalHeaderItem(TextColumn)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The message takes the rest of the width.
    m_tableWidget->horizontalHeader()->setSectionResizeMode(TextColumn, QHeaderView::Stretch);
    // Newest first until the user sorts otherwise.
    m_tableWidget->horizontalHeader()->setSortIndicator(TimeColumn, Qt::DescendingOrder);
    layout->addWidget(m_tableWidget);

    applyTableStyle(m_tableWidget);
    installSelectionClearing(m_tableWidget);
    enableHeaderSort(m_tableWidget);
    installGridMenu(m_tableWidget, QStringLiteral("日志"));
    showTimeOnly(m_tableWidget, TimeColumn);
    m_rowLimit = PanelSettings::logGridRowLimit();
    // Rows that go other than as the oldest beyond the limit: the counts are made again.
    QAbstractItemModel* model = m_tableWidget->model();
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { recountRows(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { recountRows(); });
}

logGrid::~logGrid()
{
    // The table goes with the base's children, after the counts: its model's last signals must not reach them.
    disconnect(m_tableWidget->model(), nullptr, this, nullptr);
}

void logGrid::setRowLimit(int rows)
{
    m_rowLimit = qMax(0, rows);
    dropOldestRows();
}

logGrid::RowKey logGrid::keyOfRow(int row) const
{
    const QTableWidgetItem* timeItem = m_tableWidget->item(row, TimeColumn);
    const QTableWidgetItem* textItem = m_tableWidget->item(row, TextColumn);
    return {timeItem ? timeItem->text().left(kSecondPrefix) : QString(), textItem ? textItem->text() : QString()};
}

void logGrid::recountRows()
{
    if (m_dropping)
        return;
    m_rowsOfKey.clear();
    for (int row = 0; row < m_tableWidget->rowCount(); ++row)
        ++m_rowsOfKey[keyOfRow(row)];
}

int logGrid::sortedPlace(const QTableWidgetItem* timeItem, const QTableWidgetItem* textItem) const
{
    const int rows = m_tableWidget->rowCount();
    const QHeaderView* header = m_tableWidget->horizontalHeader();
    const int column = header->sortIndicatorSection();
    if (!m_tableWidget->isSortingEnabled() || column < 0 || column >= ColumnCount)
        return rows;
    const QTableWidgetItem* mine = column == TimeColumn ? timeItem : textItem;
    const bool ascending = header->sortIndicatorOrder() == Qt::AscendingOrder;
    int first = 0;
    int last = rows;
    while (first < last) {
        const int middle = first + (last - first) / 2;
        const QTableWidgetItem* other = m_tableWidget->item(middle, column);
        const bool ahead = other && (ascending ? *other < *mine : *mine < *other);
        if (ahead)
            first = middle + 1;
        else
            last = middle;
    }
    return first;
}

void logGrid::dropOldestRows()
{
    while (m_rowLimit > 0 && m_tableWidget->rowCount() > m_rowLimit && !m_arrivals.empty()) {
        QTableWidgetItem* oldest = m_arrivals.front();
        m_arrivals.pop_front();
        const int row = oldest->row();
        if (row < 0)
            continue;
        const auto count = m_rowsOfKey.find(keyOfRow(row));
        if (count != m_rowsOfKey.end() && --count.value() <= 0)
            m_rowsOfKey.erase(count);
        m_dropping = true;
        m_tableWidget->removeRow(row);
        m_dropping = false;
    }
}

void logGrid::appendLogRow(const QString& time, const QString& text, bool isError)
{
    const QString second = time.left(kSecondPrefix);
    const RowKey key{second, text};
    if (m_rowsOfKey.contains(key))
        return;
    // Stamps have milliseconds: rows of the same millisecond sort by arrival.
    const quint64 arrival = m_nextArrival++;
    auto* timeItem = new ArrivalOrderItem(time, arrival);
    auto* textItem = new ArrivalOrderItem(text, arrival);
    textItem->setForeground(ThemeColours::colour(isError ? ThemeColour::Error : ThemeColour::Text));
    // Arrival breaks every tie, so a sorted grid has exactly one place for the
    // row: it goes there at once instead of the whole grid sorting again.
    const int row = sortedPlace(timeItem, textItem);
    m_tableWidget->insertRow(row);
    m_tableWidget->setItem(row, TimeColumn, timeItem);
    m_tableWidget->setItem(row, TextColumn, textItem);
    m_arrivals.push_back(timeItem);
    ++m_rowsOfKey[key];
    dropOldestRows();
}
