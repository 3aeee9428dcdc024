#pragma once

#include "base/GridColumn.h"
#include "positions/PositionDetailBook.h"
#include "positions/PositionSummaryBook.h"
#include "widgets/baseWidget.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class GridRowIndex;
class InstrumentConfig;
class QTableWidget;
class SortedBatch;
class SortedRun;

// The position summary: one row per contract and direction, folded from the
// detail book. Publishes the summaries to the catalogue for the ticket, sends
// the account totals, and turns a row click into a closing preset. Between
// beginDetailBatch and endDetailBatch the detail changes are only collected;
// the batch's end folds them, fills the affected rows, sorts at most once and
// sends the totals once. Between beginDetailRun and endDetailRun (records
// handed over together) every change is filled as it comes, but the grid sorts
// once at the end, into the order that sorting after every change would give,
// and the snapshot and the totals follow once.
class positionGrid : public baseWidget {
    Q_OBJECT
public:
    // The grid's columns, in their order.
    enum Column {
        ContractColumn,
        NameColumn,
        DirectionColumn,
        TotalColumn,
        OldColumn,
        TodayColumn,
        NetColumn,
        ClosableColumn,
        AvgOpenColumn,
        FloatProfitColumn,
        AvgPositionColumn,
        PositionProfitColumn,
        MarginColumn,
        HedgeColumn,
        ExchangeColumn,
        RatioColumn,
        ColumnCount
    };
    static const QVector<GridColumn>& columns();

    explicit positionGrid(QWidget* parent = nullptr);
    ~positionGrid() override;

    QTableWidget* table() const { return m_tableWidget; }
    const PositionSummaryMap& summaries() const { return m_book.summaries(); }

    void recomputeSummary(const QString& key);
    // Returns the summaries whose shown margin the pass changed.
    QStringList applyLargeSideMargin();
    void emitTotals();

signals:
    // The grid's menu: 平仓 of the row's contract, 反手 of the row's side, 清仓 of every position.
    void closePositionRequested(const QString& contract);
    void reversePositionRequested(const QString& contract, bool longSide);
    void closeAllPositionsRequested();
    void positionClicked(QString symbol, int volume, QString direction);
    void totalPositionDataUpdated(double totalFloatProfit, double totalPositionProfit, double totalMargin);
    void positionClickedWithOffsetInfo(QString contract, int volume, QString buySell, int offsetMode,
                                       bool closeTodayEnabled, bool closeEnabled, int todayVolume, int oldVolume);

public slots:
    void onPositionDetailUpdated(QMap<QString, QString> positionData);
    void onPositionDetailRemoved(QString contract, QString direction, QString tradeID);
    // The details a price batch marked anew, with their profits.
    void onDetailProfitsMarked(const QVector<MarkedDetail>& marked);
    void beginDetailBatch();
    void endDetailBatch();
    void beginDetailRun();
    void endDetailRun();
    // A new catalogue: rows that showed a fallback name, exchange or decimals are
    // filled again, and the one-side margin follows the exchanges now known.
    void onCataloguePublished();

private slots:
    void onCellClicked(int row, int column);

protected:
    void addGridMenuEntries(QMenu* menu, QTableWidget* table, int row) override;

private:
    // Folds the keys again (unless already folded), runs the margin pass, fills
    // or removes their rows and those whose margin moved, then sends the totals.
    void refreshKeys(const QSet<QString>& keys, bool recompute = true);
    QString cellText(const QString& key, const PositionSummary& summary, int column) const;
    // The summary's row; a missing one is appended with its key cells.
    int summaryRow(SortedBatch& batch, const QString& key);
    // Fills the summary's row (appending it when missing), without the partner row's net or totals.
    void fillSummaryRow(SortedBatch& batch, const QString& key);
    // Only the cell that places the row, during a run.
    void writeSortCell(SortedBatch& batch, const QString& key);
    void writeNetPosition(SortedBatch& batch, const QString& contract);
    // Both wait for the end of a run.
    void publishSnapshot();
    void sendTotals();

    InstrumentConfig* m_config;
    PositionSummaryBook m_book;
    QTableWidget* m_tableWidget;
    GridRowIndex* m_rows;
    int m_batchDepth = 0;
    QSet<QString> m_batchKeys;
    int m_runDepth = 0;
    std::unique_ptr<SortedRun> m_run;
    // Rows and nets to fill when the run ends.
    QSet<QString> m_runKeys;
    QSet<QString> m_runContracts;
    bool m_snapshotDue = false;
    // The keys whose margin the last change's one-side pass changed, during a run.
    QStringList m_lastPassChanged;
    bool m_totalsDue = false;
    // Summaries whose rows show a fallback name, exchange or decimals.
    QSet<QString> m_fallbackKeys;
};
