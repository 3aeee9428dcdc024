#pragma once

// Plain records of the simulated broker. The broker, its state file and the
// wire protocol all speak in these; none of them holds a pointer or a lock.

#include <QString>
#include <QtGlobal>

// One tradable contract of the contract list.
struct SimContract {
    QString code;
    QString exchange;
    QString name;
    QString product;
    int multiplier = 10;
    double tick = 0.01;
    // Optional columns of the list; 0 when absent, then the broker's own figures hold.
    int maxMarketVolume = 0;
    int maxLimitVolume = 0;
    double referencePrice = 0;
};

// Margin and commission rates of one product, as a broker quotes them:
// by money (a share of the turnover) and by volume (yuan per lot).
struct SimRates {
    double longMarginByMoney = 0.1;
    double longMarginByVolume = 0;
    double shortMarginByMoney = 0.1;
    double shortMarginByVolume = 0;
    double openByMoney = 0.0001;
    double openByVolume = 0;
    double closeByMoney = 0.0001;
    double closeByVolume = 0;
    double closeTodayByMoney = 0.0001;
    double closeTodayByVolume = 0;
};

// What the broker knows of a product beyond the contract list.
struct SimProductTerms {
    double referencePrice = 0; // a plausible price level for the market's start
    double limitRatio = 0.08;  // daily limit as a share of the pre-settlement price
    SimRates rates;
};

enum class SimPriceType { Limit, Market };
enum class SimTimeInForce { Day, FillAndKill, FillOrKill };

// Which lots a closing order may take.
enum class SimCloseBucket { None, Today, Yesterday, Any };

struct SimOrder {
    qint64 orderSysId = 0;
    QString userId;
    QString orderRef;
    QString instrument;
    QString exchange;
    char direction = '0'; // '0' buy, '1' sell
    char offset = '0';    // '0' open, '1' close, '3' close today, '4' close yesterday
    char hedge = '1';     // '0' hedging, '1' speculation
    SimPriceType priceType = SimPriceType::Limit;
    SimTimeInForce timeInForce = SimTimeInForce::Day;
    SimCloseBucket closeBucket = SimCloseBucket::None;
    double limitPrice = 0;
    int volume = 0;
    int volumeTraded = 0;
    char status = 'a';
    QString statusMsg;
    QString tradingDay;
    QString insertDate;
    QString insertTime;
    QString updateTime;
    QString cancelTime;
    int frontId = 0;
    int sessionId = 0;
    double frozenMargin = 0;
    double frozenCommission = 0;

    bool isActive() const { return status == 'a' || status == '3' || status == '1'; }
    int remaining() const { return volume - volumeTraded; }
};

struct SimTrade {
    qint64 tradeId = 0;
    qint64 orderSysId = 0;
    QString userId;
    QString orderRef;
    QString instrument;
    QString exchange;
    char direction = '0';
    char offset = '0';
    char hedge = '1';
    double price = 0;
    int volume = 0;
    QString tradeDate;
    QString tradeTime;
    QString tradingDay;
    // Both sides were the account's own orders: the exchange's self-trade.
    bool selfTrade = false;
};

// One opening trade and what is left of it.
struct SimPositionDetail {
    qint64 tradeId = 0;
    QString instrument;
    QString exchange;
    char direction = '0'; // '0' long, '1' short
    char hedge = '1';
    QString openDate;    // trading day of the opening trade
    int volume = 0;      // lots still open
    int closeVolume = 0; // lots closed this trading day
    double openPrice = 0;
    double lastSettlement = 0; // cost basis of a yesterday lot
    double closeProfitByDate = 0;
    double closeProfitByTrade = 0;
    double closeAmount = 0;
    double margin = 0;
};

struct SimAccount {
    QString userId;
    double preBalance = 0;  // static equity of the trading day
    double closeProfit = 0; // marked to market
    double commission = 0;
};
