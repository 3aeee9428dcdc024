#include "app/WindowLayout.h"

#include "widgets/baseWidget.h"

#include <QDebug>
#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>

void WindowLayout::addSplitter(const QString& name, QSplitter* splitter)
{
    m_splitters.append({name, splitter});
}

void WindowLayout::addGrid(const QString& name, baseWidget* panel, QTableView* table)
{
    m_grids.append({name, panel, table, GridLayout(), 0, true});
}

void WindowLayout::keepBuiltInGrids()
{
    for (Grid& grid : m_grids) {
        grid.builtIn = captureGrid(grid);
        const QHeaderView* header = grid.table->horizontalHeader();
        // Read from the header's indicator, because captureGrid records a sort only when
        // clickedSort reports one.
        grid.builtInSortColumn = header->sortIndicatorSection();
        grid.builtInAscending = header->sortIndicatorOrder() == Qt::AscendingOrder;
    }
}

GridLayout WindowLayout::captureGrid(const Grid& grid)
{
    GridLayout layout;
    const QHeaderView* header = grid.table->horizontalHeader();
    for (int column = 0; column < grid.table->model()->columnCount(); ++column)
        layout.widths.append(grid.table->columnWidth(column));
    for (int visual = 0; visual < header->count(); ++visual)
        layout.order.append(header->logicalIndex(visual));
    // Saved only once the trader chose: until then the grid's own rule decides.
    layout.hasHidden = grid.panel->columnsChosen(grid.table);
    for (int c = 0; c < grid.table->model()->columnCount(); ++c) {
        if (header->isSectionHidden(c))
            layout.hidden.append(c);
    }
    int column = -1;
    Qt::SortOrder order = Qt::AscendingOrder;
    if (grid.panel->clickedSort(grid.table, &column, &order)) {
        layout.sortColumn = column;
        layout.sortAscending = order == Qt::AscendingOrder;
    }
    return layout;
}

void WindowLayout::applyGrid(const Grid& grid, const GridLayout& layout, bool asClicked)
{
    QTableView* table = grid.table;
    QHeaderView* header = table->horizontalHeader();
    if (asClicked && layout.hasHidden) {
        // The trader's choice; columns the file does not know (added at the
        // end since) keep how the grid shows them.
        for (int column = 0; column < layout.widths.size(); ++column)
            grid.panel->setColumnShown(table, column, !layout.hidden.contains(column));
    } else if (!asClicked && grid.panel->columnsChosen(table)) {
        // Back to the columns as built, and to the grid's own rule.
        for (int column = 0; column < layout.widths.size(); ++column)
            table->setColumnHidden(column, layout.hidden.contains(column));
        grid.panel->forgetColumnChoice(table);
    }
    for (int column = 0; column < layout.widths.size(); ++column) {
        // A hidden column reads as 0 wide: it keeps the width it has.
        if (layout.widths.at(column) > 0 && !header->isSectionHidden(column))
            table->setColumnWidth(column, layout.widths.at(column));
    }
    for (int visual = 0; visual < layout.order.size(); ++visual)
        header->moveSection(header->visualIndex(layout.order.at(visual)), visual);
    if (layout.sortColumn >= 0 || !asClicked)
        grid.panel->restoreSort(table, layout.sortColumn,
                                layout.sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder, asClicked);
}

PanelLayout WindowLayout::capture(const QWidget* window) const
{
    PanelLayout layout;
    layout.windowGeometry = window->saveGeometry();
    for (const Splitter& s : m_splitters)
        layout.splitters.insert(s.name, s.splitter->sizes());
    for (const Grid& grid : m_grids)
        layout.grids.insert(grid.name, captureGrid(grid));
    return layout;
}

WindowLayout::Applied WindowLayout::apply(QWidget* window, const PanelLayout& layout) const
{
    Applied applied;
    if (!layout.windowGeometry.isEmpty()) {
        applied.geometry = window->restoreGeometry(layout.windowGeometry);
        if (!applied.geometry)
            qWarning().noquote() << "布局文件的窗口位置无效，已忽略";
    }
    int splitters = 0;
    for (const Splitter& s : m_splitters) {
        const auto it = layout.splitters.constFind(s.name);
        if (it == layout.splitters.constEnd())
            continue;
        if (it->size() != s.splitter->count()) {
            qWarning().noquote() << "布局文件的分隔条" << s.name << "不符，保持默认";
            continue;
        }
        s.splitter->setSizes(*it);
        ++splitters;
    }
    applied.splitters = splitters == m_splitters.size();
    for (const Grid& grid : m_grids) {
        const auto it = layout.grids.constFind(grid.name);
        if (it == layout.grids.constEnd())
            continue;
        // Columns are only ever added at the end: a file with fewer lays out those it names.
        if (it->widths.size() > grid.table->model()->columnCount()) {
            qWarning().noquote() << "布局文件的表格" << grid.name << "列数不符，保持默认";
            continue;
        }
        applyGrid(grid, *it, true);
    }
    return applied;
}

void WindowLayout::applyBuiltInGrids() const
{
    for (const Grid& grid : m_grids) {
        GridLayout builtIn = grid.builtIn;
        builtIn.sortColumn = grid.builtInSortColumn;
        builtIn.sortAscending = grid.builtInAscending;
        applyGrid(grid, builtIn, false);
    }
}

namespace {
// A grid's height for some rows: frame, header, rows and the horizontal scroll bar.
int heightForRows(const QTableWidget* table, int rows)
{
    return 2 * table->frameWidth() + table->horizontalHeader()->sizeHint().height() +
           rows * table->verticalHeader()->defaultSectionSize() + table->horizontalScrollBar()->sizeHint().height();
}

int positionsHeightForRows(const QList<const QTableWidget*>& positions, int rows)
{
    int height = 0;
    for (const QTableWidget* table : positions)
        height = qMax(height, heightForRows(table, rows));
    return height;
}
} // namespace

WindowLayout::DeskHeights WindowLayout::deskHeights(int free, int ticketNeed, int boardLeast, int positionsLeast,
                                                    int positionsMost)
{
    DeskHeights h;
    free = qMax(0, free);
    // The board first, then the positions' few rows: what a trader watches.
    h.board = qMin(boardLeast, free);
    h.positions = qMin(positionsLeast, free - h.board);
    // The ticket what it needs of the rest; less and it scrolls.
    h.ticket = qBound(0, free - h.board - h.positions, ticketNeed);
    int spare = free - h.board - h.positions - h.ticket;
    const int morePositions = qBound(0, positionsMost - h.positions, spare);
    h.positions += morePositions;
    spare -= morePositions;
    h.board += spare;
    return h;
}

void WindowLayout::applyDefaultSplitters(const Splitters& s, const QWidget* ticket,
                                         const QList<const QTableWidget*>& positions, const QTableWidget* board)
{
    const int s1Total = s.s1->height() - s.s1->handleWidth();
    // A few pixels more for the ticket: its rows grow by a pixel or two once a contract's texts fill them.
    const int ticketNeed = ticket->minimumSizeHint().height() + 4;
    const DeskHeights h = deskHeights(
        s1Total - s.s2->handleWidth(), ticketNeed, qMax(kBoardLeastHeight, heightForRows(board, kBoardLeastRows)),
        positionsHeightForRows(positions, kPositionLeastRows), positionsHeightForRows(positions, kPositionMostRows));
    s.s1->setSizes({h.board, s1Total - h.board});
    s.s2->setSizes({h.ticket, h.positions});

    // The ticket its width, and the scroll bar's beside it when it scrolls.
    const int s3Total = s.s3->width() - s.s3->handleWidth();
    int ticketWidth = ticket->minimumSizeHint().width();
    if (h.ticket < ticketNeed)
        ticketWidth += ticket->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ticket);
    ticketWidth = qMin(ticketWidth, s3Total);
    s.s3->setSizes({ticketWidth, s3Total - ticketWidth});

    const int s4Total = s.s4->width() - s.s4->handleWidth();
    s.s4->setSizes({s4Total / 2, s4Total - s4Total / 2});
}
