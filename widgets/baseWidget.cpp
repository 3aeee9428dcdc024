#include "widgets/baseWidget.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableWidget>

baseWidget::baseWidget(QWidget* parent) : QWidget(parent) {}

QString baseWidget::tableStyleSheet()
{
    return QStringLiteral("QTableWidget { gridline-color: #d0d0d0; selection-background-color: #b0d4f1; "
                          "selection-color: black; font-size: 16px; }"
                          "QTableWidget::item:selected { background-color: #b0d4f1; color: black; }"
                          "QHeaderView::section { background-color: #f0f0f0; padding: 4px; border: 1px solid #d0d0d0; "
                          "font-weight: bold; font-size: 16px; }"
                          "QHeaderView::section:checked { background-color: #f0f0f0; color: black; }"
                          "QHeaderView::up-arrow, QHeaderView::down-arrow { image: none; }"
                          "QTableWidget::item { padding: 4px; }");
}

void baseWidget::applyTableStyle(QTableWidget* table)
{
    if (!table)
        return;
    table->setStyleSheet(tableStyleSheet());
    QFont headerFont = table->horizontalHeader()->font();
    headerFont.setWeight(50);
    table->horizontalHeader()->setFont(headerFont);
    table->horizontalHeader()->setHighlightSections(false);
}

void baseWidget::installSelectionClearing(QTableWidget* table)
{
    if (!table || selectionClearTables.contains(table))
        return;
    selectionClearTables.insert(table);
    table->installEventFilter(this);
    table->viewport()->installEventFilter(this);
}

void baseWidget::enableHeaderSort(QTableWidget* table)
{
    if (!table || sortTables.contains(table))
        return;
    sortTables.insert(table);
    table->setSortingEnabled(true);
    connect(table->horizontalHeader(), &QHeaderView::sectionClicked, this, &baseWidget::onHeaderSortClicked);
}

void baseWidget::runWithSortingSuspended(QTableWidget* table, const std::function<void()>& work)
{
    if (table && table->isSortingEnabled()) {
        table->setSortingEnabled(false);
        work();
        table->setSortingEnabled(true);
        return;
    }
    work();
}

void baseWidget::onHeaderSortClicked(int logicalIndex)
{
    QTableWidget* table = nullptr;
    for (QTableWidget* candidate : qAsConst(sortTables)) {
        if (candidate->horizontalHeader() == sender()) {
            table = candidate;
            break;
        }
    }
    if (!table)
        return;

    const int column = lastSortColumn.value(table, 0);
    const int order = lastSortOrder.value(table, 0);
    QMap<int, QString>& saved = headerTexts[table];
    int newOrder = 0;
    if (logicalIndex == column) {
        newOrder = order == 0 ? 1 : 0;
    } else if (column != -1 && saved.contains(column)) {
        if (QTableWidgetItem* item = table->horizontalHeaderItem(column))
            item->setText(saved.value(column));
    }
    if (!saved.contains(logicalIndex)) {
        QTableWidgetItem* item = table->horizontalHeaderItem(logicalIndex);
        saved.insert(logicalIndex, item ? item->text() : QString());
    }
    const QString arrow = newOrder == 0 ? QStringLiteral(" ▲") : QStringLiteral(" ▼");
    QTableWidgetItem* header = table->horizontalHeaderItem(logicalIndex);
    if (!header) {
        header = new QTableWidgetItem;
        table->setHorizontalHeaderItem(logicalIndex, header);
    }
    header->setText(saved.value(logicalIndex) + arrow);
    const Qt::SortOrder qtOrder = newOrder == 0 ? Qt::AscendingOrder : Qt::DescendingOrder;
    table->sortItems(logicalIndex, qtOrder);
    // The header's own sort indicator must agree, or Qt re-sorts on its own terms.
    table->horizontalHeader()->setSortIndicator(logicalIndex, qtOrder);
    lastSortColumn[table] = logicalIndex;
    lastSortOrder[table] = newOrder;
}

QTableWidget* baseWidget::tableOf(QObject* watched) const
{
    for (QTableWidget* table : selectionClearTables) {
        if (watched == table || watched == table->viewport())
            return table;
    }
    return nullptr;
}

bool baseWidget::eventFilter(QObject* watched, QEvent* event)
{
    QTableWidget* table = tableOf(watched);
    if (table) {
        if (event->type() == QEvent::FocusOut) {
            table->clearSelection();
            table->setCurrentIndex(QModelIndex());
        } else if (event->type() == QEvent::MouseButtonPress && watched == table->viewport()) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (!table->indexAt(mouse->pos()).isValid()) {
                table->clearSelection();
                table->setCurrentIndex(QModelIndex());
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
