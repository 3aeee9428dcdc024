#pragma once

#include "sim/core/ContractList.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QVector>

#include <random>

struct SimBookLevel {
    double price = 0; // 0: no order at this level (beyond a limit)
    int volume = 0;
};

struct SimQuote {
    QString instrument;
    QString exchange;
    double last = 0;
    double preSettlement = 0;
    double preClose = 0;
    double preOpenInterest = 0;
    double open = 0;
    double high = 0;
    double low = 0;
    qint64 volume = 0;
    double turnover = 0;
    double openInterest = 0;
    double upperLimit = 0;
    double lowerLimit = 0;
    SimBookLevel bids[5];
    SimBookLevel asks[5];
    QString updateTime;
    int updateMillisec = 0;
};

// The moving market of the simulated broker: one random walk per contract
// around a plausible price, five levels a side, limits from the
// pre-settlement price. Each contract draws from its own generator, seeded
// from the market's seed and the contract code, so a seeded market repeats
// itself whatever order the contracts are stepped in. Not thread-safe: the
// front owns it on its one thread.
class SimMarket {
public:
    SimMarket(const ContractList* contracts, quint64 seed, int maxLevelVolume = 60);

    // The contract's quote, created at its starting price on first use;
    // nullptr for a contract that is not listed.
    const SimQuote* quote(const QString& instrument);
    bool isKnown(const QString& instrument) const { return m_contracts->find(instrument) != nullptr; }

    // One new snapshot of the random walk.
    bool step(const QString& instrument, const QDateTime& now);
    // Moves the contract to a price (rounded to its tick, kept inside its
    // limits) with the same volume on every level.
    bool setPrice(const QString& instrument, double last, int levelVolume, const QDateTime& now);

    // Levels a buyer (the asks) or a seller (the bids) can trade with, best
    // first; limitPrice 0 means any price.
    QVector<SimBookLevel> crossingLevels(const QString& instrument, bool buy, double limitPrice);
    // Takes traded volume off the level at price.
    void consume(const QString& instrument, bool buy, double price, int volume);
    // Records a trade of ours in the day's volume and turnover.
    void recordTrade(const QString& instrument, double price, int volume, const QDateTime& now);

    // Settlement: every quote starts a new day from its last price.
    void newDay(const QDateTime& now);

    QJsonObject tickJson(const QString& instrument, const QString& tradingDay);
    // The tick event's record as an object (TickEventWriter writes the same
    // fields as text).
    static QJsonObject tickJsonOf(const SimQuote& quote, const QString& tradingDay);
    QJsonObject toJson() const;
    void restore(const QJsonObject& saved);

private:
    struct Walk {
        SimQuote quote;
        std::mt19937_64 rng;
        double tick = 0.01;
        int multiplier = 10;
        double limitRatio = 0.08;
    };
    Walk* walk(const QString& instrument);
    void applyLimits(Walk& walk);
    void fillBook(Walk& walk, int fixedVolume);
    void stamp(Walk& walk, const QDateTime& now);

    const ContractList* m_contracts;
    quint64 m_seed;
    int m_maxLevelVolume;
    QHash<QString, Walk> m_walks;
};
