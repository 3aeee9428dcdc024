/*
 * Shows log lines in a two-column table, time and text, with the sorting, copying and export of
 * baseWidget. The constructor builds the table and then registers it for those features. Each call
 * of appendLogRow either drops a line already shown or adds one row, which lands where the current
 * sort puts it.
 */
#include "widgets/logGrid.h"

#include "widgets/ArrivalOrderItem.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// "yyyyMMdd hh:mm:ss" is 17 characters: two stamps agreeing there share a second.
constexpr int kSecondPrefix = 17;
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
    // The user can resize the time column; the text column takes the remaining width.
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
}

void logGrid::appendLogRow(const QString& time, const QString& text, bool isError)
{
    // "yyyyMMdd 09:30:01.250" and "yyyyMMdd 09:30:01.900" give the same prefix, so the same text
    // at both times is shown once. The next second counts as new.
    const QString second = time.left(kSecondPrefix);
    // Looks at every row because the user's sorting can put an equal line anywhere. The row found
    // stays as it is, colour included, and no arrival number is used up.
    for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
        const QTableWidgetItem* timeItem = m_tableWidget->item(row, 0);
        const QTableWidgetItem* textItem = m_tableWidget->item(row, 1);
        if (timeItem && textItem && timeItem->text().left(kSecondPrefix) == second && textItem->text() == text)
            return;
    }
    // The row number must stay valid until both cells are set; with sorting on, the first could
    // already move the row.
    runWithSortingSuspended(m_tableWidget, [&] {
        const int row = m_tableWidget->rowCount();
        m_tableWidget->insertRow(row);
        // Stamps have milliseconds: rows of the same millisecond sort by arrival.
        const quint64 arrival = m_nextArrival++;
        m_tableWidget->setItem(row, 0, new ArrivalOrderItem(time, arrival));
        auto* textItem = new ArrivalOrderItem(text, arrival);
        textItem->setForeground(isError ? QColor(Qt::red) : QColor(Qt::black));
        m_tableWidget->setItem(row, 1, textItem);
    });
}
