#pragma once

#include <QMetaObject>
#include <QTableWidget>
#include <QVector>

// The quote board's table. When rows move, the model announces a new layout
// and the view answers with a repaint of its whole viewport; sorted by a
// moving figure that is every batch. The board knows which places in view
// look different after such a batch and repaints only those, so around its
// row moves it asks this table to take the layout without the whole repaint.
// Anything else that changes the model's structure in between (rows added or
// removed, a reset, a sort by a header click) gets the usual repaint.
class QuoteTable : public QTableWidget {
    Q_OBJECT
public:
    QuoteTable(int rows, int columns, QWidget* parent = nullptr);
    ~QuoteTable() override;

    // Between these two, rows the model moves are repainted by the caller.
    void beginCallerRepaintedMoves();
    void endCallerRepaintedMoves();
    // Whether the next layout skips the whole repaint (for tests).
    bool nextLayoutQuiet() const { return m_quietLayout; }

protected:
    void doItemsLayout() override;
    bool viewportEvent(QEvent* event) override;

private:
    void onLayoutChanged();
    void onStructureChanged() { m_quietLayout = false; }

    bool m_inCallerMoves = false;
    bool m_movedInCallerMoves = false;
    bool m_quietLayout = false;
    QVector<QMetaObject::Connection> m_connections;
};
