#pragma once

#include "base/PriceTone.h"
#include "catalogue/MarketQuote.h"
#include "market/QuoteColumns.h"
#include "market/QuoteTable.h"
#include "widgets/baseWidget.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class GridRowIndex;
class InstrumentConfig;
class QTableWidget;
class QTableWidgetItem;

// The quote board: one row per contract with the latest market-data record.
// Asks the market worker for subscriptions, lets the user drop a contract
// (it stays off the board until asked for again) and tells the ticket which
// contract was clicked.
class marketWatch : public baseWidget {
    Q_OBJECT
public:
    explicit marketWatch(QWidget* parent = nullptr);
    ~marketWatch() override;

    QTableWidget* table() const { return m_tableWidget; }

    // The saved list: non-empty contract codes of all rows, in row order, then
    // the contracts asked for that have no row yet (no tick has come, say the
    // front is down) and were not dropped, in the order they were asked for.
    QStringList contractList() const;
    // subscribeContract for each code, in order (the saved list at start).
    void loadContracts(const QStringList& contracts);
    bool isIgnored(const QString& contract) const;

    // First row whose contract column reads `contract`, or -1.
    int findRow(const QString& contract) const;
    // Shows one record: a new row for a new contract, fresh figures otherwise.
    // Records of ignored contracts change nothing.
    void updateRow(const QMap<QString, QString>& record);

    // Whether the board shows its numbers as old (the market-data connection
    // went down and no tick has come since).
    bool isStale() const { return m_stale; }

    // Off: every change of the sorted column's cells goes through the model
    // (the reference the tests compare the quiet changes with).
    void setQuietSortedCells(bool quiet) { m_quietSortedCells = quiet; }

    // The most quotes a shown board takes in one pass: half of what one poll
    // of the worker may hand over, some 2-4 ms of the interface thread at
    // 3,000 rows, so that a pass with the batch's other receivers stays well
    // inside a frame on a busy machine.
    static constexpr int quotesPerPass = 256;
    // Quotes handed over but not shown yet (a shown board takes a large batch in passes).
    int pendingQuotes() const { return m_pending.size() - m_pendingHead; }

public slots:
    // One batch of quotes: texts set on the rows' cells, new rows appended,
    // the board sorted once at the end of each pass. A shown board takes at
    // most quotesPerPass quotes at once and the rest in passes posted behind
    // whatever the event loop holds, so that painting and the trader's clicks
    // are not held up by a large batch; a newer quote of a contract still
    // waiting takes the older one's place.
    void onMarketDataReady(const MarketQuoteBatch& quotes);
    // A lost connection greys every figure; the first fresh tick undoes it.
    void onConnectionStatusChanged(bool isConnected);
    // Rows that took the fallback (code as name, no exchange) take their
    // name and exchange from the new catalogue.
    void onCataloguePublished();
    // Puts contracts on the board at once, without consulting the ignore list.
    void addRowQuick(const QList<QMap<QString, QString>>& data);
    void subscribeContract(const QString& contract);
    void onCellClicked(int row, int column);

signals:
    void subscribeContractRequest(const QString& contract);
    // The board's numbers became old (true) or fresh again (false).
    void quotesStaleChanged(bool stale);
    void contractSelected(const QString& contract, const QString& upperLimit, const QString& lowerLimit,
                          const QString& lastPrice, const QString& buy1Price, const QString& buy1Volume,
                          const QString& sell1Price, const QString& sell1Volume);

private:
    using Record = QMap<QString, QString>;
    using Figures = QuoteColumns::RowFigures;
    enum class NewRows { FromTicks, Quick };

    // A batch's rows, whichever way they came (quotes, records).
    void showRows(const QVector<Figures>& rows);
    // Quotes join the waiting ones; the next pass shows the first of them.
    void queueQuotes(const MarketQuoteBatch& quotes);
    // Shows the next waiting quotes (all of them unless the board is shown) and
    // posts the pass after it while some wait.
    void showPass(bool all);
    void showWaitingQuotes() { showPass(true); }
    // The tone a cell shows now: stale figures while the quotes are old.
    PriceTone toneOf(const Figures& figures, int column) const;

    void setupTable();
    // Appends rows for the records in one step and fills them.
    void appendRows(const QVector<const Figures*>& rows, NewRows kind);
    void fillRow(int row, const Figures& figures, NewRows kind);
    // Fresh figures of the contract's row, each cell's text set in place.
    void refreshRow(int row, const Figures& figures);
    // Puts in a cell that is missing; false when the cell is there.
    bool putMissingCell(int row, int column, const QString& text, PriceTone tone);
    // Sets a cell's text and colour where they differ. A board cell outside
    // the sorted column changes quietly and true says it needs repainting; so
    // does a sorted one whose row stays, or while a pass sorts at its end.
    // Any other cell is taken out, changed and put back, so that the model
    // hears of it (and moves the row when it is the sorted column): Qt finds
    // a changed cell's row from the place it was put at and searches the
    // whole table once rows have moved, while a cell put back is at its place
    // by construction.
    bool setCell(int row, int column, const QString& text, PriceTone tone);
    // Whether the model would leave the row where it is if the sorted
    // column's cell took `value` (a cell with the new text).
    bool staysInPlace(int row, int column, const QTableWidgetItem& value) const;
    int firstRowWithoutCell(int column) const;
    // The row the model moves a sorted cell's row to when the cell takes `value`.
    int lowerBoundRow(int row, int column, const QTableWidgetItem& value) const;
    // A move of the pass; known: the row is where lowerBoundRow said.
    void noteMove(int from, int to, bool known);
    // Where the row that stood at `row` when the pass began stands now; -1 when a move is not known.
    int movedRow(int row) const;
    // a before b in the header's sort order.
    bool sortsBefore(const QTableWidgetItem& a, const QTableWidgetItem& b) const;
    // Whether a stable sort of the column would leave every row where it is.
    bool columnInOrder(int column) const;
    // Repaints the cells of a row whose column bits are set, if the row is in view.
    void repaintCells(int row, quint32 columns);
    void paintCellRuns(int row, quint32 columns);
    // How each place in view looks (cell texts, colours, alignment, selection),
    // taken before and after a pass that may move rows: only the places whose
    // look differs are repainted, whichever rows moved through them.
    struct CellLook {
        QString text;
        QVariant foreground;
        int alignment = 0;
        bool present = false;
        bool operator==(const CellLook& other) const
        {
            return present == other.present && alignment == other.alignment && text == other.text &&
                   foreground == other.foreground;
        }
    };
    struct ViewLook {
        int first = 0;
        int last = -1;
        QVector<CellLook> cells;  // (place - first) * columns + column
        QVector<quint8> rowState; // selected, current
    };
    ViewLook viewLook() const;
    void repaintChangedPlaces(const ViewLook& before, const ViewLook& after);
    // The column the table keeps sorted now, or -1 while sorting is off.
    int activeSortColumn() const;
    // Name and exchange from the catalogue once it knows a fallback row's
    // contract; true when the name cell changed quietly.
    bool refreshFallbackRow(int row);
    void recolourAll();
    Record rowRecord(int row) const;
    // How many cells of the sorted column the batch changes (shownRows: the row of each record, -1 for none).
    int changedSortCells(const QVector<Figures>& rows, const QVector<int>& shownRows, int sortColumn) const;
    // Row of a contract through the grid's keyed row index; -1 when none.
    int rowOf(const QString& contract) const;
    void alignFiguresRight(int row);
    QString cellText(int row, int column) const;

    QuoteTable* m_tableWidget = nullptr;
    // While set, quietly changed cells are repainted from the looks of the places in view.
    bool m_repaintByLook = false;
    // While a pass writes a board sorted by a figure: the rows from the top
    // that all hold a cell of the sorted column. Such a row's sorted cell
    // changes quietly where the model would not move it; 0 otherwise.
    int m_sortedCellsBefore = 0;
    bool m_quietSortedCells = true;
    // While a pass writes many cells of the sorted figure quietly, to sort once at its end.
    bool m_sortCellsQuietly = false;
    // The rows the pass moved through the model, in order, while each is known.
    QVector<QPair<int, int>> m_passMoves;
    bool m_passMovesKnown = true;
    QSet<QString> ignoredContracts;
    // Asked for through subscribeContract, in order; a row may not exist yet.
    QStringList m_requestedContracts;
    InstrumentConfig* m_config = nullptr;
    QIcon m_deleteIcon;
    // Contract column text -> row; out of date from a sort until the next look-up.
    GridRowIndex* m_rows = nullptr;
    bool m_stale = false;
    // Quotes waiting for a pass, from m_pendingHead on; the place of each waiting contract's quote.
    MarketQuoteBatch m_pending;
    int m_pendingHead = 0;
    QHash<QString, int> m_pendingAt;
    bool m_passPosted = false;
};
