#pragma once

#include <QHash>
#include <QMap>
#include <QSet>
#include <QWidget>

#include <functional>

class QTableWidget;

// Base of every table panel: one shared look, selection that clears when the
// table loses focus or empty space is clicked, and header-click sorting with
// the arrow in the header text. Panels create their tables and register them.
class baseWidget : public QWidget {
    Q_OBJECT
public:
    explicit baseWidget(QWidget* parent = nullptr);
    ~baseWidget() override;

    void applyTableStyle(QTableWidget* table);
    void installSelectionClearing(QTableWidget* table);
    void enableHeaderSort(QTableWidget* table);
    // Rows do not move while a bulk update fills them.
    static void runWithSortingSuspended(QTableWidget* table, const std::function<void()>& work);

    static QString tableStyleSheet();

public slots:
    void onHeaderSortClicked(int logicalIndex);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    QSet<QTableWidget*> selectionClearTables;
    QSet<QTableWidget*> sortTables;
    QMap<QTableWidget*, QMap<int, QString>> headerTexts;
    QMap<QTableWidget*, int> lastSortColumn;
    QMap<QTableWidget*, int> lastSortOrder;

private:
    void forgetTable(QObject* table);

    // Table and viewport -> their table; looked up without touching the table,
    // which may be half-destroyed when its last events arrive.
    QHash<QObject*, QTableWidget*> m_filteredObjects;
};
