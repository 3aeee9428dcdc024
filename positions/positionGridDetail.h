#pragma once

#include "base/GridColumn.h"
#include "positions/PositionDetailBook.h"
#include "widgets/baseWidget.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <memory>

class GridRowIndex;
class InstrumentConfig;
class QTableWidget;
class SortedBatch;
class SortedRun;

// The position detail book: one row per opening trade (TradeID), with the two
// floating profits recomputed from live prices. Every change of a record is
// passed on to the position summary as positionDetailUpdated /
// positionDetailRemoved; the profits a price batch marks go as numbers, in one
// detailProfitsMarked per batch. The changes of one price batch, of one
// complete answer and of one catalogue refresh come between
// detailBatchStarted and detailBatchFinished, so the summary can fold them at once. Records handed over together come
// between detailRunStarted and detailRunFinished: both grids then sort once, at the end, into the order that sorting
// after every record would give.
class positionGridDetail : public baseWidget {
    Q_OBJECT
public:
    // The grid's columns, in their order.
    enum Column {
        TradeIdColumn,
        ContractColumn,
        NameColumn,
        DirectionColumn,
        VolumeColumn,
        OpenPriceColumn,
        FloatProfitColumn,
        BasisColumn,
        PositionProfitColumn,
        PositionTypeColumn,
        HedgeColumn,
        OpenTimeColumn,
        ExchangeColumn,
        ColumnCount
    };
    static const QVector<GridColumn>& columns();

    explicit positionGridDetail(QWidget* parent = nullptr);
    ~positionGridDetail() override;

    // Around records handed over together (called by the callback dispatch); may nest.
    void beginDetailRun();
    void endDetailRun();

    // One record of a position-detail answer (called by the callback dispatch).
    void updatePositionDetail(QMap<QString, QString> positionData);
    // A position-detail answer ended (its end marker arrived): the details it
    // did not name are removed (called by the callback dispatch).
    void completePositionDetailAnswer();
    // Latest prices from the market-data worker: the contracts that moved since
    // the previous batch, or every contract; merged into the prices held.
    void updateLatestPrices(QMap<QString, double> prices);

    QTableWidget* table() const { return m_tableWidget; }
    const QMap<QString, PositionRecord>& positionDetails() const { return m_book.details(); }

public slots:
    // A new catalogue: rows that showed the code as name, no exchange or two
    // fallback decimals are filled again, and their details marked with the
    // contract's multiplier.
    void onCataloguePublished();

signals:
    // The grid's menu: 平仓 of the row's contract, 反手 of the row's side, 清仓 of every position.
    void closePositionRequested(const QString& contract);
    void reversePositionRequested(const QString& contract, bool longSide);
    void closeAllPositionsRequested();
    void positionDetailUpdated(QMap<QString, QString> positionData);
    void positionDetailUpdatedProfit(QMap<QString, QString> positionData);
    void positionDetailRemoved(QString contract, QString direction, QString tradeID);
    // The details whose profits a price batch (or a catalogue refresh) changed.
    void detailProfitsMarked(const QVector<MarkedDetail>& marked);
    // A row click: the row's contract and lots, "买入" for a "买" row, "卖出" otherwise.
    void positionClicked(QString symbol, int volume, QString direction);
    void closeProfitByTradeUpdated(double closeProfitByTrade);
    void detailBatchStarted();
    void detailBatchFinished();
    void detailRunStarted();
    void detailRunFinished();

private slots:
    void onCellClicked(int row, int column);

protected:
    void addGridMenuEntries(QMenu* menu, QTableWidget* table, int row) override;

private:
    // Inside a run: opens its sorted runs on the grids, once.
    void startRunOnChange();
    void fillNewRow(SortedBatch& batch, int row, const DetailUpdate& update);
    void fillCatalogueCells(SortedBatch& batch, int row, const PositionRecord& record);
    void setProfitCells(SortedBatch& batch, int row, double floatProfit, double positionProfit);
    // Sets the cell's number (a new row gets its cell). True when the cell now
    // looks different and the table is still to be told (tellTable); a cell of
    // the sort column is told through the batch.
    bool setProfitCell(SortedBatch& batch, int row, int column, double profit);
    // The cells of the rows in the column changed their look: repainted.
    void tellTable(int firstRow, int lastRow, int column);
    // Rows and signals for details the book re-marked, as one batch.
    void showRepriced(const QVector<MarkedDetail>& changed);
    // Notes whether the rows of the contract took any fallback from the catalogue.
    void noteCatalogueFallback(const QString& contract);

    InstrumentConfig* m_config;
    PositionDetailBook m_book;
    QTableWidget* m_tableWidget;
    GridRowIndex* m_rows;
    // Contracts whose rows show a fallback name, exchange or decimals.
    QSet<QString> m_fallbackContracts;
    int m_runDepth = 0;
    std::unique_ptr<SortedRun> m_run;
};
