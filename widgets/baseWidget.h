#pragma once

#include <QHash>
#include <QMap>
#include <QSet>
#include <QWidget>

class QMenu;
class QPoint;
class QTableView;
class QTableWidget;

// Base of every table panel: one shared look, selection that clears when the
// table loses focus or empty space is clicked, and header-click sorting with
// the arrow in the header text. Panels create their tables and register them.
class baseWidget : public QWidget {
    Q_OBJECT
public:
    explicit baseWidget(QWidget* parent = nullptr);
    ~baseWidget() override;

    void applyTableStyle(QTableView* table);
    void installSelectionClearing(QTableView* table);
    void enableHeaderSort(QTableView* table);

    static QString tableStyleSheet();
    // Height of a grid row: the shared font with a little air, so that a
    // panel of the default window shows more rows than the style's default.
    static int rowHeight();

    // A grid's desk features: a right-click menu that copies the selected rows
    // (tab-separated, with headers; also Ctrl+C) and exports the whole grid to a
    // CSV file, followed by the window's own actions; columns that the user can
    // drag into another order. The title names the exported file.
    void installGridMenu(QTableView* table, const QString& title);
    // The menu of a right-click at pos (viewport coordinates); owned by the table.
    QMenu* gridMenu(QTableView* table, const QPoint& pos);
    // The header's menu (a right-click on the header): every named column in
    // its shown order, checked while shown; unchecking hides it. The last
    // shown column cannot be hidden. Owned by the table.
    QMenu* columnMenu(QTableView* table);
    // Shows or hides a column as the trader's choice (the menu, a saved layout).
    void setColumnShown(QTableView* table, int column, bool shown);
    // Whether the trader (or a saved layout) chose the shown columns; a grid
    // then no longer hides its columns by itself.
    bool columnsChosen(QTableView* table) const { return m_columnsChosen.contains(table); }
    // The choice is forgotten (the default layout): the grid's own rule holds again.
    void forgetColumnChoice(QTableView* table);
    // Draws the column's stamps as their time only, the date in the tooltip.
    void showTimeOnly(QTableView* table, int column);

    // Shown columns in their shown order (hidden and unnamed ones left out),
    // headers without the sort arrow; cells as the rows hold them.
    QStringList shownHeaders(QTableView* table) const;
    QList<QStringList> shownRows(QTableView* table, const QList<int>& rows) const;
    static QList<int> selectedRows(QTableView* table);
    void copyRows(QTableView* table, const QList<int>& rows) const;
    // Asks for a file (FileDialogSeam) and writes the whole grid there as CSV;
    // false when the user cancelled or the file could not be written (a warning says so).
    bool exportGrid(QTableView* table);
    // The day in an export's proposed file name: the current trading day.
    static QString exportDay();

    // The sort that the last header click chose, if the user chose one.
    bool clickedSort(QTableView* table, int* column, Qt::SortOrder* order) const;
    // asClicked: sorts as a header click would, with the arrow in the header.
    // Otherwise the headers go back to their plain texts, the click memory is
    // forgotten, and the rows are sorted by the given built-in order (none for
    // a column of -1).
    void restoreSort(QTableView* table, int column, Qt::SortOrder order, bool asClicked);

public slots:
    void onHeaderSortClicked(int logicalIndex);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Entries a grid puts at the top of its right-click menu; row is the row
    // under the mouse, -1 when there is none.
    virtual void addGridMenuEntries(QMenu* menu, QTableWidget* table, int row);
    // After forgetColumnChoice: a grid that hides columns by itself does so again.
    virtual void columnChoiceForgotten(QTableView* table);

    QSet<QTableView*> selectionClearTables;
    QSet<QTableView*> sortTables;
    QMap<QTableView*, QMap<int, QString>> headerTexts;
    QMap<QTableView*, int> lastSortColumn;
    QMap<QTableView*, int> lastSortOrder;

private:
    void forgetTable(QObject* table);
    QString plainHeaderText(QTableView* table, int column) const;
    QList<int> shownColumns(QTableView* table) const;

    // Table and viewport -> their table; looked up without touching the table,
    // which may be half-destroyed when its last events arrive.
    QHash<QObject*, QTableView*> m_filteredObjects;
    QHash<QTableView*, QString> m_gridTitles;
    QSet<QTableView*> m_columnsChosen;
};
