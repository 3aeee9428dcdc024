#include "widgets/logGrid.h"

#include "widgets/ArrivalOrderItem.h"
#include "widgets/ThemeColours.h"

#include "base/PanelSettings.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// "yyyyMMdd hh:mm:ss" is 17 characters: two stamps agreeing there share a second.
constexpr int kSecondPrefix = 17;

uint keyOf(const QString& second, const QString& text)
{
    return qHash(text, qHash(second));
}
} // namespace

logGrid::logGrid(QWidget* parent) : baseWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_tableWidget = new QTableWidget(0, 2, this);
    m_tableWidget->setHorizontalHeaderLabels({QStringLiteral("时间"), QStringLiteral("交易所返回")});
    m_tableWidget->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignCenter);
    m_tableWidget->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_tableWidget->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    m_tableWidget->setColumnWidth(0, 190);
    m_tableWidget->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_tableWidget->setAlternatingRowColors(true);
    m_tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableWidget->verticalHeader()->setVisible(false);
    layout->addWidget(m_tableWidget);

    applyTableStyle(m_tableWidget);
    installSelectionClearing(m_tableWidget);
    enableHeaderSort(m_tableWidget);
    installGridMenu(m_tableWidget, QStringLiteral("日志"));
    showTimeOnly(m_tableWidget, 0);
    m_rowLimit = PanelSettings::logGridRowLimit();
}

void logGrid::setRowLimit(int rows)
{
    m_rowLimit = qMax(0, rows);
    dropOldestRows();
}

bool logGrid::hasRow(const QString& second, const QString& text) const
{
    for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
        const QTableWidgetItem* timeItem = m_tableWidget->item(row, 0);
        const QTableWidgetItem* textItem = m_tableWidget->item(row, 1);
        if (timeItem && textItem && timeItem->text().left(kSecondPrefix) == second && textItem->text() == text)
            return true;
    }
    return false;
}

int logGrid::sortedPlace(const QTableWidgetItem* timeItem, const QTableWidgetItem* textItem) const
{
    const int rows = m_tableWidget->rowCount();
    const QHeaderView* header = m_tableWidget->horizontalHeader();
    const int column = header->sortIndicatorSection();
    if (!m_tableWidget->isSortingEnabled() || column < 0 || column > 1)
        return rows;
    const QTableWidgetItem* mine = column == 0 ? timeItem : textItem;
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
        const QTableWidgetItem* textItem = m_tableWidget->item(row, 1);
        const uint key = keyOf(oldest->text().left(kSecondPrefix), textItem ? textItem->text() : QString());
        const auto count = m_rowsOfKey.find(key);
        if (count != m_rowsOfKey.end() && --count.value() <= 0)
            m_rowsOfKey.erase(count);
        m_tableWidget->removeRow(row);
    }
}

void logGrid::appendLogRow(const QString& time, const QString& text, bool isError)
{
    const QString second = time.left(kSecondPrefix);
    const uint key = keyOf(second, text);
    if (m_rowsOfKey.contains(key) && hasRow(second, text))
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
    m_tableWidget->setItem(row, 0, timeItem);
    m_tableWidget->setItem(row, 1, textItem);
    m_arrivals.push_back(timeItem);
    ++m_rowsOfKey[key];
    dropOldestRows();
}
