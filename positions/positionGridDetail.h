#pragma once

#include "positions/PositionDetailBook.h"
#include "widgets/baseWidget.h"

#include <QMap>
#include <QString>

class InstrumentConfig;
class QTableWidget;

// The position detail book: one row per opening trade (TradeID), with the two
// floating profits recomputed from live prices. Every change is passed on to
// the position summary as positionDetailUpdated / positionDetailRemoved.
class positionGridDetail : public baseWidget {
    Q_OBJECT
public:
    explicit positionGridDetail(QWidget* parent = nullptr);

    // One record of a position-detail answer (called by the callback dispatch).
    void updatePositionDetail(QMap<QString, QString> positionData);
    // The latest-price map of the market-data worker.
    void updateLatestPrices(QMap<QString, double> prices);

    QTableWidget* table() const { return m_tableWidget; }
    const QMap<QString, PositionRecord>& positionDetails() const { return m_book.details(); }

signals:
    void positionDetailUpdated(QMap<QString, QString> positionData);
    void positionDetailUpdatedProfit(QMap<QString, QString> positionData);
    void positionDetailRemoved(QString contract, QString direction, QString tradeID);
    // A row click: the row's contract and lots, "买入" for a "买" row, "卖出" otherwise.
    void positionClicked(QString symbol, int volume, QString direction);
    void closeProfitByTradeUpdated(double closeProfitByTrade);

private slots:
    void onCellClicked(int row, int column);

private:
    void fillNewRow(int row, const DetailUpdate& update);
    void setProfitCells(int row, double floatProfit, double positionProfit);

    InstrumentConfig* m_config;
    PositionDetailBook m_book;
    QTableWidget* m_tableWidget;
};
