#pragma once

#include "ticket/LadderMarks.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QWidget>

class QLabel;

// The ticket's ladder column: the contract line, the limit-up row, 卖5..卖1, the
// last price, 买1..买5 and the limit-down row. Prices take the colour of their
// side of the previous settlement; everything turns grey while the market data
// is down, until the contract's next live record. A click on a price offers it.
class DepthLadder : public QWidget {
    Q_OBJECT
public:
    explicit DepthLadder(QWidget* parent = nullptr);

    // The levels, limits and previous settlement of a market record;
    // moveLast: only a live record moves the last-price row.
    void showRecord(const QMap<QString, QString>& record, bool moveLast);
    // The best levels and limits of a quote-board click.
    void showBest(const QString& upperLimit, const QString& lowerLimit, const QString& buy1Price,
                  const QString& buy1Volume, const QString& sell1Price, const QString& sell1Volume);
    void setContractInfo(const QString& text);
    // Empties every row and the contract line.
    void clear();

    // A live record arrived for the contract.
    void noteLive(const QString& contract);
    void setFeedConnected(bool connected);
    // The ladder's numbers for the contract are from before a drop of the market data.
    bool staleFor(const QString& contract) const;
    // Colours every row for the contract the ladder shows.
    void updateTones(const QString& contract);

    QString bestBidText() const;
    QString bestAskText() const;
    QString upperLimitText() const;
    QString lowerLimitText() const;
    QString lastPriceText() const;
    // The lots of the trader's own working orders, beside the prices they work at.
    void showOwnMarks(const LadderMarks& marks);

signals:
    // A click on a ladder price that reads as a price above 0.
    void priceClicked(double price);
    // A double-click on a level's price (the limit rows are no levels): bidSide for 买1..买5.
    void levelDoubleClicked(bool bidSide, double price);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Dynamic properties of the price labels.
    static constexpr const char* kPriceTypeProperty = "priceType";
    static constexpr const char* kLevelProperty = "level";

    void buildRows();
    // The own-order mark beside a price label; none for the last-price row.
    QLabel* ownMarkLabel(QLabel* priceLabel);
    void refreshOwnMarks();

    QLabel* m_contractInfoLabel = nullptr;
    QLabel* m_lastPriceLabel = nullptr;
    QList<QLabel*> m_sellPriceLabels; // 0 limit-up, 1..5 = 卖5..卖1
    QList<QLabel*> m_sellVolumeLabels;
    QList<QLabel*> m_buyPriceLabels; // 0..4 = 买1..买5, 5 limit-down
    QList<QLabel*> m_buyVolumeLabels;

    double m_preSettle = 0.0;       // reference of the price colours
    bool m_hadFeedDrop = false;     // the market-data connection has been down
    QSet<QString> m_freshSinceDrop; // contracts with a live record since the drop
    LadderMarks m_ownMarks;
    QHash<QLabel*, QLabel*> m_ownMarkLabels; // price label -> its mark
};
