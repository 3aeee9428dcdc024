#pragma once

#include "base/GridColumn.h"
#include "widgets/baseWidget.h"

#include <QMap>
#include <QString>

#include <memory>

class GridRowIndex;
class InstrumentConfig;
class QTableWidget;
class SortingPause;

// The "成交" tab: the session's latest fills, one row per trade number,
// newest trade first, at most 100 rows (the oldest trade goes). Fed by the
// callback dispatch. Trade times sort as the moments they are, so a night
// session's fills after midnight come after the evening's.
class fillGrid : public baseWidget {
    Q_OBJECT
public:
    // The grid's columns, in their order.
    enum Column {
        TradeId,
        Contract,
        Name,
        Direction,
        Offset,
        Price,
        Volume,
        Fee,
        CloseProfit,
        TradeProfit,
        Hedge,
        TradeTime,
        TradeKind,
        Exchange,
        // Added after the first layouts were saved: at the end, hidden until shown.
        OrderSysId,
        ColumnCount
    };
    static const QVector<GridColumn>& columns();

    explicit fillGrid(QWidget* parent = nullptr);
    ~fillGrid() override;

    void updateFillRecord(const QMap<QString, QString>& tradeRecord);
    // Around the fills of a hand-over: the grid sorts once at the end, into
    // the order that sorting after every fill would give (new rows go on top,
    // and the sort is stable).
    void beginCallbackRun();
    void endCallbackRun();

    QTableWidget* table() const { return m_tableWidget; }
    int rowLimit() const { return m_rowLimit; }

public slots:
    // Rows shown before the catalogue knew their contract get its names and decimals.
    void refreshFallbackRows();

private:
    int oldestRow() const;
    // Ends a pause of the grid's sorting: sorted by its header, or by trade time when it shows them newest first.
    void endPause(SortingPause& pause);
    // The record would give its row another trade time.
    bool movesRow(int row, const QMap<QString, QString>& tradeRecord) const;
    void fillRow(int row, const QMap<QString, QString>& tradeRecord);

    QTableWidget* m_tableWidget = nullptr;
    int m_rowLimit = 100;
    InstrumentConfig* m_config = nullptr;
    GridRowIndex* m_rows = nullptr;
    // A hand-over's fills: open from beginCallbackRun, the pause from its
    // first fill on (that fill sorts as one alone, so the rows are in trade
    // time order when it begins).
    bool m_runOpen = false;
    std::unique_ptr<SortingPause> m_run;
};
