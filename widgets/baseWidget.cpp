#include "widgets/baseWidget.h"

#include "base/AtomicFile.h"
#include "base/Clock.h"
#include "base/CsvText.h"
#include "widgets/DisplayStyle.h"
#include "widgets/FileDialogSeam.h"
#include "widgets/GridKit.h"
#include "widgets/MessageBoxSeam.h"
#include "widgets/ThemeColours.h"
#include "widgets/TimeOnlyDelegate.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>

namespace {
// Where the last export went: the next one proposes the same folder.
QString& lastExportFolder()
{
    // One value for all panels of the process, not kept across restarts.
    static QString folder;
    return folder;
}

// Falls back from the last export's folder to the documents folder, then to the home folder.
QString proposedExportFolder()
{
    if (!lastExportFolder().isEmpty())
        return lastExportFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}
} // namespace

namespace {

// A header's own text: a grid of items without an item there has none (its
// model answers the column's number instead).
QString headerText(const QTableView* table, int column)
{
    const QVariant value = table->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole);
    return value.type() == QVariant::String ? value.toString() : QString();
}

void setHeaderText(QTableView* table, int column, const QString& text)
{
    if (table->model()->setHeaderData(column, Qt::Horizontal, text, Qt::DisplayRole))
        return;
    // A grid of items takes a text only on an item of its own.
    if (auto* items = qobject_cast<QTableWidget*>(table))
        items->setHorizontalHeaderItem(column, new QTableWidgetItem(text));
}

bool hasHeader(const QTableView* table, int column)
{
    return table->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).type() == QVariant::String;
}

int columnCount(const QTableView* table)
{
    return table->model()->columnCount();
}

int rowCount(const QTableView* table)
{
    return table->model()->rowCount();
}

} // namespace

baseWidget::baseWidget(QWidget* parent) : QWidget(parent) {}

baseWidget::~baseWidget()
{
    // The tables are children: QWidget deletes them after this body, when the
    // members below are gone. Their last events and destroyed signals must not
    // reach this object then.
    for (auto it = m_filteredObjects.constBegin(); it != m_filteredObjects.constEnd(); ++it)
        it.key()->removeEventFilter(this);
    for (QTableView* table : qAsConst(selectionClearTables))
        disconnect(table, nullptr, this, nullptr);
    for (QTableView* table : qAsConst(sortTables))
        disconnect(table, nullptr, this, nullptr);
    // A grid with a menu only (no selection clearing, no header sort) is watched too.
    for (auto it = m_gridTitles.constBegin(); it != m_gridTitles.constEnd(); ++it)
        disconnect(it.key(), nullptr, this, nullptr);
    for (QTableView* table : qAsConst(m_columnsChosen))
        disconnect(table, nullptr, this, nullptr);
}

QString baseWidget::tableStyleSheet()
{
    // Written in the light theme at the default size; DisplayStyle puts it in the trader's.
    return DisplayStyle::themed(
        QStringLiteral("QTableView { gridline-color: %1; selection-background-color: %2; "
                       "selection-color: %3; font-size: 16px; background-color: %6; "
                       "alternate-background-color: %7; color: %5; }"
                       "QTableView::item:selected { background-color: %2; color: %3; }"
                       "QHeaderView::section { background-color: %4; color: %5; padding: 4px; border: 1px solid %1; "
                       "font-weight: bold; font-size: 16px; }"
                       "QHeaderView::section:checked { background-color: %4; color: %3; }"
                       "QHeaderView::up-arrow, QHeaderView::down-arrow { image: none; }"
                       "QTableView::item { padding: 4px; }")
            .arg(ThemeColours::colour(ThemeColour::GridLine, Theme::Light).name(),
                 ThemeColours::colour(ThemeColour::Selection, Theme::Light).name(),
                 ThemeColours::colour(ThemeColour::SelectionText, Theme::Light).name(),
                 ThemeColours::colour(ThemeColour::HeaderBase, Theme::Light).name(),
                 ThemeColours::colour(ThemeColour::Text, Theme::Light).name(),
                 ThemeColours::colour(ThemeColour::GridBase, Theme::Light).name(),
                 ThemeColours::colour(ThemeColour::GridAlternate, Theme::Light).name()));
}

int baseWidget::rowHeight()
{
    return DisplayStyle::scaled(22);
}

void baseWidget::applyTableStyle(QTableView* table)
{
    if (!table)
        return;
    table->setStyleSheet(tableStyleSheet());
    table->verticalHeader()->setMinimumSectionSize(rowHeight());
    table->verticalHeader()->setDefaultSectionSize(rowHeight());
    QFont headerFont = table->horizontalHeader()->font();
    headerFont.setWeight(50);
    table->horizontalHeader()->setFont(headerFont);
    table->horizontalHeader()->setHighlightSections(false);
}

void baseWidget::installSelectionClearing(QTableView* table)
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

void baseWidget::enableHeaderSort(QTableView* table)
{
    if (!table || sortTables.contains(table))
        return;
    sortTables.insert(table);
    if (!selectionClearTables.contains(table))
        connect(table, &QObject::destroyed, this, &baseWidget::forgetTable, Qt::UniqueConnection);
    table->setSortingEnabled(true);
    connect(table->horizontalHeader(), &QHeaderView::sectionClicked, this, &baseWidget::onHeaderSortClicked);
}

void baseWidget::onHeaderSortClicked(int logicalIndex)
{
    QTableView* table = nullptr;
    for (QTableView* candidate : qAsConst(sortTables)) {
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
    } else if (column != -1 && saved.contains(column) && hasHeader(table, column)) {
        setHeaderText(table, column, saved.value(column));
    }
    if (!saved.contains(logicalIndex))
        saved.insert(logicalIndex, headerText(table, logicalIndex));
    const QString arrow = newOrder == 0 ? QStringLiteral(" ▲") : QStringLiteral(" ▼");
    setHeaderText(table, logicalIndex, saved.value(logicalIndex) + arrow);
    const Qt::SortOrder qtOrder = newOrder == 0 ? Qt::AscendingOrder : Qt::DescendingOrder;
    table->model()->sort(logicalIndex, qtOrder);
    // The header's own sort indicator must agree, or Qt re-sorts on its own terms.
    table->horizontalHeader()->setSortIndicator(logicalIndex, qtOrder);
    lastSortColumn[table] = logicalIndex;
    lastSortOrder[table] = newOrder;
}

void baseWidget::forgetTable(QObject* table)
{
    // Only the address is used: the table is gone, so no cast that looks at the object (a downcast of a
    // QObject that is no longer a QTableView is undefined).
    auto* key = static_cast<QTableView*>(static_cast<void*>(table));
    selectionClearTables.remove(key);
    sortTables.remove(key);
    m_gridTitles.remove(key);
    m_columnsChosen.remove(key);
    for (auto it = m_filteredObjects.begin(); it != m_filteredObjects.end();) {
        if (it.value() == key)
            it = m_filteredObjects.erase(it);
        else
            ++it;
    }
}

bool baseWidget::eventFilter(QObject* watched, QEvent* event)
{
    QTableView* table = m_filteredObjects.value(watched, nullptr);
    // A table being destroyed is no longer a QTableView: leave it alone.
    if (table && qobject_cast<QTableView*>(static_cast<QObject*>(table))) {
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

// The default adds nothing, and gridMenu then leaves out the separator too.
void baseWidget::addGridMenuEntries(QMenu* menu, QTableWidget* table, int row)
{
    Q_UNUSED(menu);
    Q_UNUSED(table);
    Q_UNUSED(row);
}

void baseWidget::columnChoiceForgotten(QTableView* table)
{
    Q_UNUSED(table);
}

void baseWidget::installGridMenu(QTableView* table, const QString& title)
{
    if (!table || m_gridTitles.contains(table))
        return;
    m_gridTitles.insert(table, title);
    connect(table, &QObject::destroyed, this, &baseWidget::forgetTable, Qt::UniqueConnection);
    QHeaderView* header = table->horizontalHeader();
    header->setSectionsMovable(true);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this, table](const QPoint& pos) {
        QMenu* menu = columnMenu(table);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(table->horizontalHeader()->mapToGlobal(pos));
    });
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this, [this, table](const QPoint& pos) {
        QMenu* menu = gridMenu(table, pos);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(table->viewport()->mapToGlobal(pos));
    });
    auto* copy = new QAction(table);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, [this, table] { copyRows(table, selectedRows(table)); });
    table->addAction(copy);
}

QMenu* baseWidget::gridMenu(QTableView* table, const QPoint& pos)
{
    auto* menu = new QMenu(table);
    const int row = table->rowAt(pos.y());
    // The grids with entries of their own are grids of items.
    if (auto* items = qobject_cast<QTableWidget*>(table))
        addGridMenuEntries(menu, items, row);
    if (!menu->isEmpty())
        menu->addSeparator();
    // Taken now: the open menu takes the focus, and losing it clears the selection.
    const QList<int> rows = selectedRows(table);
    QAction* copy = menu->addAction(QStringLiteral("复制选中行"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(!rows.isEmpty());
    connect(copy, &QAction::triggered, this, [this, table, rows] { copyRows(table, rows); });
    QAction* exportAll = menu->addAction(QStringLiteral("导出CSV..."));
    connect(exportAll, &QAction::triggered, this, [this, table] { exportGrid(table); });
    const QList<QAction*> windowActions = table->window()->actions();
    if (!windowActions.isEmpty()) {
        menu->addSeparator();
        menu->addActions(windowActions);
    }
    return menu;
}

QMenu* baseWidget::columnMenu(QTableView* table)
{
    auto* menu = new QMenu(table);
    const QHeaderView* header = table->horizontalHeader();
    int shown = 0;
    for (int column = 0; column < header->count(); ++column)
        shown += header->isSectionHidden(column) || plainHeaderText(table, column).isEmpty() ? 0 : 1;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        const QString text = plainHeaderText(table, column);
        if (text.isEmpty())
            continue;
        QAction* action = menu->addAction(text);
        action->setCheckable(true);
        const bool isShown = !header->isSectionHidden(column);
        action->setChecked(isShown);
        // A grid with no column left would have no header to bring one back.
        action->setEnabled(!isShown || shown > 1);
        connect(action, &QAction::toggled, this,
                [this, table, column](bool checked) { setColumnShown(table, column, checked); });
    }
    return menu;
}

void baseWidget::setColumnShown(QTableView* table, int column, bool shown)
{
    if (!table || column < 0 || column >= columnCount(table))
        return;
    if (m_gridTitles.contains(table) && !m_columnsChosen.contains(table)) {
        m_columnsChosen.insert(table);
        connect(table, &QObject::destroyed, this, &baseWidget::forgetTable, Qt::UniqueConnection);
    }
    table->setColumnHidden(column, !shown);
}

void baseWidget::forgetColumnChoice(QTableView* table)
{
    if (m_columnsChosen.remove(table))
        columnChoiceForgotten(table);
}

void baseWidget::showTimeOnly(QTableView* table, int column)
{
    if (!table)
        return;
    table->setItemDelegateForColumn(column, new TimeOnlyDelegate(table));
}

QString baseWidget::plainHeaderText(QTableView* table, int column) const
{
    const auto saved = headerTexts.constFind(table);
    if (saved != headerTexts.constEnd() && saved->contains(column))
        return saved->value(column);
    return headerText(table, column);
}

QList<int> baseWidget::shownColumns(QTableView* table) const
{
    QList<int> columns;
    const QHeaderView* header = table->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column) && !plainHeaderText(table, column).isEmpty())
            columns << column;
    }
    return columns;
}

QStringList baseWidget::shownHeaders(QTableView* table) const
{
    QStringList headers;
    for (int column : shownColumns(table))
        headers << plainHeaderText(table, column);
    return headers;
}

QList<QStringList> baseWidget::shownRows(QTableView* table, const QList<int>& rows) const
{
    const QList<int> columns = shownColumns(table);
    QList<QStringList> out;
    for (int row : rows) {
        QStringList cells;
        for (int column : columns)
            cells << table->model()->index(row, column).data(Qt::DisplayRole).toString();
        out << cells;
    }
    return out;
}

QList<int> baseWidget::selectedRows(QTableView* table)
{
    QList<int> rows;
    if (!table->selectionModel())
        return rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void baseWidget::copyRows(QTableView* table, const QList<int>& rows) const
{
    if (rows.isEmpty())
        return;
    QApplication::clipboard()->setText(CsvText::tabText(shownHeaders(table), shownRows(table, rows)));
}

QString baseWidget::exportDay()
{
    // The trading day, as the broker counts it (a night session's is the next
    // working day); the calendar date until the panel has learnt it.
    const QString day = TimeOnlyDelegate::currentTradingDay();
    return day.isEmpty() ? Clock::now().toString(QStringLiteral("yyyyMMdd")) : day;
}

bool baseWidget::exportGrid(QTableView* table)
{
    const QString title = m_gridTitles.value(table, QStringLiteral("表格"));
    const QString proposed =
        QDir(proposedExportFolder()).filePath(title + QLatin1Char('_') + exportDay() + QStringLiteral(".csv"));
    const QString path =
        FileDialogSeam::saveFileName(this, QStringLiteral("导出CSV"), proposed, QStringLiteral("CSV 文件 (*.csv)"));
    if (path.isEmpty())
        return false;
    QList<int> rows;
    for (int row = 0; row < rowCount(table); ++row) {
        if (!table->isRowHidden(row))
            rows << row;
    }
    QString error;
    // Numeric columns are the ones whose cells sort by value.
    QList<bool> numeric;
    for (int column : shownColumns(table)) {
        bool isNumeric = false;
        for (int row = 0; row < rowCount(table) && !isNumeric; ++row)
            isNumeric = table->model()->index(row, column).data(GridKit::kNumericRole).toBool();
        numeric << isNumeric;
    }
    if (!AtomicFile::write(path, CsvText::csvDocument(shownHeaders(table), shownRows(table, rows), numeric), &error)) {
        qWarning().noquote() << "导出失败:" << path << error;
        MessageBoxSeam::warning(this, QStringLiteral("导出失败"),
                                QStringLiteral("无法写入 %1：%2").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    lastExportFolder() = QFileInfo(path).absolutePath();
    qDebug().noquote() << "已导出" << rows.size() << "行到" << path;
    return true;
}

bool baseWidget::clickedSort(QTableView* table, int* column, Qt::SortOrder* order) const
{
    if (!lastSortColumn.contains(table))
        return false;
    *column = lastSortColumn.value(table);
    *order = lastSortOrder.value(table) == 0 ? Qt::AscendingOrder : Qt::DescendingOrder;
    return true;
}

void baseWidget::restoreSort(QTableView* table, int column, Qt::SortOrder order, bool asClicked)
{
    if (!table)
        return;
    const bool sorts = column >= 0 && column < columnCount(table);
    if (asClicked && !sorts)
        return;
    QMap<int, QString>& saved = headerTexts[table];
    for (auto it = saved.constBegin(); it != saved.constEnd(); ++it) {
        if (hasHeader(table, it.key()))
            setHeaderText(table, it.key(), it.value());
    }
    if (asClicked) {
        if (!saved.contains(column))
            saved.insert(column, headerText(table, column));
        setHeaderText(table, column,
                      saved.value(column) +
                          (order == Qt::AscendingOrder ? QStringLiteral(" ▲") : QStringLiteral(" ▼")));
        lastSortColumn[table] = column;
        lastSortOrder[table] = order == Qt::AscendingOrder ? 0 : 1;
    } else {
        lastSortColumn.remove(table);
        lastSortOrder.remove(table);
    }
    if (!sorts)
        return;
    table->model()->sort(column, order);
    table->horizontalHeader()->setSortIndicator(column, order);
}
