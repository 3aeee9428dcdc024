#include "widgets/baseWidget.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableWidget>

baseWidget::baseWidget(QWidget* parent) : QWidget(parent) {}

baseWidget::~baseWidget()
{
    // The tables are children: QWidget deletes them after this body, when the
    // members below are gone. Their last events and destroyed signals must not
    // reach this object then.
    for (auto it = m_filteredObjects.constBegin(); it != m_filteredObjects.constEnd(); ++it)
        it.key()->removeEventFilter(this);
    for (QTableWidget* table : qAsConst(selectionClearTables))
        disconnect(table, nullptr, this, nullptr);
    for (QTableWidget* table : qAsConst(sortTables))
        disconnect(table, nullptr, this, nullptr);
}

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
    m_filteredObjects.insert(table, table);
    m_filteredObjects.insert(table->viewport(), table);
    table->installEventFilter(this);
    table->viewport()->installEventFilter(this);
    connect(table, &QObject::destroyed, this, &baseWidget::forgetTable, Qt::UniqueConnection);
}

void baseWidget::enableHeaderSort(QTableWidget* table)
{
    if (!table || sortTables.contains(table))
        return;
    sortTables.insert(table);
    if (!selectionClearTables.contains(table))
        connect(table, &QObject::destroyed, this, &baseWidget::forgetTable, Qt::UniqueConnection);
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

void baseWidget::forgetTable(QObject* table)
{
    // Only the address is used: the table is gone, so no cast that looks at the object (a downcast of a
    // QObject that is no longer a QTableWidget is undefined).
    auto* key = static_cast<QTableWidget*>(static_cast<void*>(table));
    selectionClearTables.remove(key);
    sortTables.remove(key);
    for (auto it = m_filteredObjects.begin(); it != m_filteredObjects.end();) {
        if (it.value() == key)
            it = m_filteredObjects.erase(it);
        else
            ++it;
    }
}

bool baseWidget::eventFilter(QObject* watched, QEvent* event)
{
    QTableWidget* table = m_filteredObjects.value(watched, nullptr);
    // A table being destroyed is no longer a QTableWidget: leave it alone.
    if (table && qobject_cast<QTableWidget*>(static_cast<QObject*>(table))) {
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
