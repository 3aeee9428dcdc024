#pragma once

#include "widgets/baseWidget.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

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

public slots:
    void onMarketDataReady(const QList<QMap<QString, QString>>& data);
    // Puts contracts on the board at once, without consulting the ignore list.
    void addRowQuick(const QList<QMap<QString, QString>>& data);
    void subscribeContract(const QString& contract);
    void onCellClicked(int row, int column);

signals:
    void subscribeContractRequest(const QString& contract);
    void contractSelected(const QString& contract, const QString& upperLimit, const QString& lowerLimit,
                          const QString& lastPrice, const QString& buy1Price, const QString& buy1Volume,
                          const QString& sell1Price, const QString& sell1Volume);

private:
    void setupTable();
    // Appends a row filled from the record, columns 1 to 23 centred.
    int appendRow(const QMap<QString, QString>& record);
    // One record: a new row, or fresh cells for the contract's row.
    void showRecord(const QMap<QString, QString>& record);
    void refreshRow(int row, const QMap<QString, QString>& record);
    // Whether any record would add a row (a contract neither shown nor ignored).
    bool addsRows(const QList<QMap<QString, QString>>& data) const;
    void alignFiguresRight(int row);
    QString cellText(int row, int column) const;

    QTableWidget* m_tableWidget = nullptr;
    QSet<QString> ignoredContracts;
    // Asked for through subscribeContract, in order; a row may not exist yet.
    QStringList m_requestedContracts;
    // Contract -> its row's contract cell, so a tick finds its row without a scan.
    std::shared_ptr<QHash<QString, QTableWidgetItem*>> m_contractCells =
        std::make_shared<QHash<QString, QTableWidgetItem*>>();
    InstrumentConfig* m_config = nullptr;
    QIcon m_deleteIcon;
};
