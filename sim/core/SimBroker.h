#pragma once

#include "sim/core/ContractList.h"
#include "sim/core/SimMarket.h"
#include "sim/core/SimRecords.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QVector>

struct SimOrderRequest {
    QString userId;
    QString instrument;
    char direction = '0';
    char offset = '0';
    char hedge = '1';
    double price = 0; // ignored for market orders
    int volume = 0;
    QString orderRef; // empty: the broker numbers it
    SimPriceType priceType = SimPriceType::Limit;
    SimTimeInForce timeInForce = SimTimeInForce::Day;
    int frontId = 0;
    int sessionId = 0;
};

struct SimInsertResult {
    int code = 0;
    QString error;
    qint64 orderSysId = 0;
    QString orderRef;
};

struct SimCancelResult {
    bool ok = false;
    QString error;
    bool found = false;
    SimOrder order;
};

// Something the account's sessions are told, already numbered in the
// account's private flow (body["seq"]) unless it is a day marker.
struct SimEvent {
    QString userId;
    QJsonObject body;
};

struct SimAccountFigures {
    double preBalance = 0;
    double closeProfit = 0;
    double positionProfit = 0;
    double commission = 0;
    double currMargin = 0;
    double frozenMargin = 0;
    double frozenCommission = 0;
    double balance = 0;
    double available = 0;
};

// The paper-trading broker: accounts, their orders, trades and positions,
// matched against the simulated market. Everything happens on the caller's
// thread; the front is single-threaded.
class SimBroker {
public:
    enum Code {
        Accepted = 0,
        PriceOffTick = -100,
        VolumeOverLimit = -101,
        NoSuchContract = -102,
        NotLoggedIn = -103,
        FrontTimeout = -104,
        PositionShort = -105,
        MoneyShort = -106,
        PriceOutsideLimits = -107,
        InvalidOrder = -108,
    };

    SimBroker(const ContractList* contracts, SimMarket* market, double startingBalance);

    QString tradingDay() const { return m_tradingDay; }
    // Moves the broker to the trading day of now: on a new day the day's
    // resting orders expire, the accounts are settled at the last prices and
    // today's lots become yesterday's. Returns true when it rolled.
    bool rollTo(const QString& tradingDay, const QDateTime& now);

    void ensureAccount(const QString& userId);
    bool hasAccount(const QString& userId) const { return m_books.contains(userId); }

    SimInsertResult insertOrder(const SimOrderRequest& request, const QDateTime& now);
    SimCancelResult cancelOrder(const QString& userId, const QString& exchange, const QString& instrument,
                                const QString& orderSysId, const QDateTime& now);
    // The market of the contract moved: resting orders that it reaches trade.
    void onMarketMoved(const QString& instrument, const QDateTime& now);
    QStringList instrumentsWithRestingOrders() const;

    SimAccountFigures figures(const QString& userId);
    QJsonObject accountJson(const QString& userId);
    QJsonArray positionDetailsJson(const QString& userId);
    QVector<SimPositionDetail> positionDetails(const QString& userId) const;
    QVector<SimOrder> orders(const QString& userId) const;
    QVector<SimTrade> trades(const QString& userId) const;
    QJsonArray eventsSince(const QString& userId, int seq) const;
    int lastSeq(const QString& userId) const;
    int maxOrderRef(const QString& userId) const;

    SimRates ratesOf(const QString& instrument) const;
    QJsonObject ratesJson(const QString& instrument) const;

    // Events produced since the last call, in order.
    QVector<SimEvent> takeEvents();

    QJsonObject toJson() const;
    bool restore(const QJsonObject& saved, QString* error);

    // Money of a fill, from the product's rates (public so that tests and
    // the account figures use one formula).
    static double marginOf(const SimRates& rates, const SimContract& contract, char positionDirection, double price,
                           int volume);
    static double commissionOf(double byMoney, double byVolume, const SimContract& contract, double price, int volume);

private:
    struct Book {
        SimAccount account;
        QVector<SimPositionDetail> details;
        QVector<SimOrder> orders;
        QVector<SimTrade> trades;
        QVector<QJsonObject> events;
    };
    struct Fill {
        double price;
        int volume;
        // A fill against the account's own resting order (its index in the book): a self-trade.
        int restingIndex = -1;
    };

    SimInsertResult refuse(int code, const QString& error) const;
    int closableLots(const Book& book, const QString& instrument, char positionDirection, SimCloseBucket bucket) const;
    double markLoss(const SimContract& contract, char direction, double fillPrice, int volume);
    void setFrozen(SimOrder& order, const SimContract& contract) const;
    // tradeId 0: the next number. A self-trade passes the number both sides share.
    void executeFill(Book& book, SimOrder& order, const SimContract& contract, double price, int volume,
                     const QDateTime& now, qint64 tradeId = 0, bool selfTrade = false);
    QVector<Fill> ownCrossingFills(const Book& book, const SimOrder& order) const;
    void matchResting(SimOrder& order, const QDateTime& now);
    void emitOrder(Book& book, const SimOrder& order);
    void emitTrade(Book& book, const SimTrade& trade);
    void emitEvent(Book& book, QJsonObject body);
    double lastPrice(const QString& instrument);

    const ContractList* m_contracts;
    SimMarket* m_market;
    double m_startingBalance;
    QString m_tradingDay;
    qint64 m_nextOrderSysId = 1;
    qint64 m_nextTradeId = 1;
    QMap<QString, Book> m_books;
    QVector<SimEvent> m_pending;
};
