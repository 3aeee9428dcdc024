#pragma once

#include "positions/PositionSummaryBook.h"
#include "widgets/baseWidget.h"

#include <QMap>
#include <QString>
#include <QStringList>

class InstrumentConfig;
class QTableWidget;

// The position summary: one row per contract and direction, folded from the
// detail book. Publishes the summaries to the catalogue for the ticket, sends
// the account totals, and turns a row click into a closing preset.
class positionGrid : public baseWidget {
    Q_OBJECT
public:
    explicit positionGrid(QWidget* parent = nullptr);

    QTableWidget* table() const { return m_tableWidget; }
    const PositionSummaryMap& summaries() const { return m_book.summaries(); }

    void recomputeSummary(const QString& key);
    void refreshSummary(const QString& key);
    // Returns the summaries whose shown margin the pass changed.
    QStringList applyLargeSideMargin();
    void updateSummaryRow(const QString& key);
    void updateNetPosition(const QString& contract);
    void emitTotals();

signals:
    void positionClicked(QString symbol, int volume, QString direction);
    void totalPositionDataUpdated(double totalFloatProfit, double totalPositionProfit, double totalMargin);
    void positionClickedWithOffsetInfo(QString contract, int volume, QString buySell, int offsetMode,
                                       bool closeTodayEnabled, bool closeEnabled, int todayVolume, int oldVolume);

public slots:
    void onPositionDetailUpdated(QMap<QString, QString> positionData);
    void onPositionDetailRemoved(QString contract, QString direction, QString tradeID);

private slots:
    void onCellClicked(int row, int column);

private:
    int rowOfKey(const QString& key) const;
    // Fills the summary's row (appending it when missing) without the net column's partner or totals.
    void fillSummaryRow(const QString& key);

    InstrumentConfig* m_config;
    PositionSummaryBook m_book;
    QTableWidget* m_tableWidget;
};
