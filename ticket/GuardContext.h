#pragma once

#include "base/capi/mt5RtnOrder.h"
#include "catalogue/MarketQuote.h"
#include "ticket/AbnormalTradingCounts.h"
#include "ticket/GuardOptions.h"
#include "ticket/OrderGate.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>
#include <vector>

class InstrumentConfig;

// What the gate decides on, kept up to date from the broker's answers: the
// trader's working orders (fed where the working-orders grid is fed), the
// counts against the exchanges' lines (every order record and fill), the
// available money, the guard's options; the rest (positions, ticks, rates,
// the session's totals) is read from the catalogue when an order is decided.
// User-interface thread only.
class GuardContext : public QObject {
    Q_OBJECT
public:
    using Record = QMap<QString, QString>;

    explicit GuardContext(InstrumentConfig* config, QObject* parent = nullptr);

    // An order record the working-orders grid was given (a callback, or an
    // order the history lists as working after a query): working or gone.
    void onWorkingOrderRecord(const Record& order);
    // After a query: orders not listed are no longer working.
    void retainWorkingOrders(const QStringList& orderSysIds);
    // Every order callback (time condition from its field 12) and every fill, for the counts.
    void countOrder(const Record& order);
    // The same, the time condition given apart from a record that lacks it.
    void countOrder(const Record& order, const QString& timeCondition);
    void countTrade(const Record& trade);
    // The day's orders of an order query.
    void countQueriedOrders(const std::vector<mt5RtnOrder>& orders);
    // A new trading day reads that day's limit hits back from the journal.
    void setTradingDay(const QString& tradingDay);
    // The market worker's batches: the first quote of the day at a price
    // limit of a contract whose exchange draws a limit-hit cancel line marks
    // the moment (and writes it into the journal).
    void onMarketData(const MarketQuoteBatch& quotes);
    void setAvailable(std::optional<double> available);
    // A complete position-detail answer arrived (the closable check needs one).
    void setPositionsKnown(bool known) { m_positionsKnown = known; }
    void setOptions(const GuardOptions& options);

    const GuardOptions& options() const { return m_options; }
    AbnormalTradingCounts::Counts countsOf(const QString& contract) const { return m_counts.of(contract); }
    const AbnormalTradingCounts& counts() const { return m_counts; }
    const QVector<GateWorkingOrder>& workingOrders() const;
    std::optional<GateWorkingOrder> workingOrder(const QString& orderSysId) const;

    GateState stateFor(const QString& contract) const;

    // The query record with the time condition of the 852-byte record.
    static Record queriedOrderRecord(const mt5RtnOrder& order);

signals:
    // The counts of a contract moved (the ticket's 撤单 n/m follows).
    void countsChanged(const QString& contract);
    void optionsChanged();

private:
    InstrumentConfig* m_config;
    GuardOptions m_options;
    AbnormalTradingCounts m_counts;
    QHash<QString, GateWorkingOrder> m_working;
    mutable QVector<GateWorkingOrder> m_workingList;
    mutable bool m_workingListStale = false;
    std::optional<double> m_available;
    bool m_positionsKnown = false;
};
