#pragma once

#include <QHash>
#include <QMap>
#include <QString>

#include <functional>

// The trader's counts against the exchanges' abnormal-trading lines, per
// contract and trading day, counted as the exchanges count them:
// - a cancel is an order of the day that ended cancelled ("5"), except the
//   remainder of an immediate order (FAK, FOK and market orders: time
//   condition "1"), which the exchange cancels itself, and an order expired at
//   the day's end, whose cancel is stamped after the day session's close and
//   before the night session's auction (no trader's cancel reaches an
//   exchange then);
// - a large cancel is such a cancel of an order of the exchange's large size
//   (ExchangeRules::largeOrderLots) or more;
// - a self-trade is a trade whose number the trader holds on both sides;
// - a limit-hit cancel is such a cancel stamped at or after the moment the
//   contract's last price first stood at its upper or lower limit that day
//   (told by setLimitHit: the moment is the quote's, not the broker's, so
//   the panel keeps it in the day's journal for a restart).
// Built from the broker's answers only (each order record, from an order query
// or a callback, and each fill), so a restart of the panel that is given the
// day's orders again counts the same. Records are keyed by order and trade
// number: the same record seen twice counts once. User-interface thread only.
class AbnormalTradingCounts {
public:
    using Record = QMap<QString, QString>;

    struct Counts {
        int cancels = 0;
        int largeCancels = 0;
        int selfTrades = 0;
        int limitHitCancels = 0;
        bool limitHit = false; // the contract hit its price limit today
    };

    // A new trading day empties the counts; the same day keeps them, and so
    // does the first day told (what was counted before it is that day's).
    void setTradingDay(const QString& tradingDay);
    QString tradingDay() const { return m_tradingDay; }

    // An order record (keys of the order query and the order callback); a
    // later record of the same order replaces what the earlier one counted.
    // True when a contract's counts changed.
    bool addOrder(const Record& order);
    // The same for a record whose time condition comes apart from it.
    bool addOrder(const Record& order, const QString& timeCondition);
    // A fill ("TradeID", "Direction", "InstrumentID"); true when it made a self-trade.
    bool addTrade(const Record& trade);

    Counts of(const QString& contract) const;

    // The contract's last price first stood at a price limit at `time`
    // ("hh:mm:ss", the exchange's clock); the earliest moment told is kept and
    // the day's cancels already counted are counted again against it. False
    // for an empty contract or a time that is not one.
    bool setLimitHit(const QString& contract, const QString& time);
    // "hh:mm:ss", or empty when the contract has not hit a limit today.
    QString limitHitTime(const QString& contract) const;

    // The rules, for the tests and the journal.
    static bool countsAsCancel(const Record& order);
    static bool isDayEndExpiry(const Record& order);
    static bool isLargeCancel(const Record& order, int largeOrderLots);
    // The last price stands at the upper or the lower limit, each rounded to
    // the tick; never with a tick or a limit that is not a positive price.
    static bool atPriceLimit(double lastPrice, double upperLimit, double lowerLimit, double tickSize);
    // "hh:mm:ss" of a trading day, ordered as the day runs: the night session
    // (from the evening on, past midnight) before the day session. Empty when
    // the text is not such a time.
    static QString sessionOrderKey(const QString& time);

    // The exchange of a contract, for its large-order size; the record's own
    // "ExchangeId"/"ExchangeID" is used when it has one.
    void setExchangeOf(std::function<QString(const QString&)> exchangeOf);

private:
    struct OrderMark {
        QString contract;
        bool cancel = false;
        bool large = false;
        bool afterLimitHit = false;
        QString cancelKey; // sessionOrderKey of the cancel time
    };
    void apply(const OrderMark& mark, int sign);

    // The contract's own key in m_counts, so that a day of orders shares one text per contract.
    QString contractKey(const QString& contract);

    QString m_tradingDay;
    QHash<QString, OrderMark> m_orders; // by order number
    // contract -> trade number -> the directions seen (bit 0 buy, bit 1 sell,
    // bit 2 any other): a fill's trace is a hash node, not a set of texts.
    QHash<QString, QHash<QString, quint8>> m_tradeSides;
    QHash<QString, Counts> m_counts;        // by contract
    QHash<QString, QString> m_limitHitKeys; // by contract: sessionOrderKey of the hit
    std::function<QString(const QString&)> m_exchangeOf;
};
