#pragma once

#include "base/capi/MarketTick.h"
#include "sim/core/FrontLink.h"
#include "sim/core/LibraryLog.h"
#include "sim/core/LibrarySettings.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

// The stand-in market-data library behind the C exports: a connection to the
// simulated market-data front that comes back by itself after the front
// does, and then subscribes again the last list it was given; the ticks wait
// in a queue for getTickCTP. Every entry point may be called from any thread.
class MarketDataLibrary {
public:
    static MarketDataLibrary& instance();
    ~MarketDataLibrary();

    void connect(const QString& exchangeTag, const QString& token);
    bool isConnected() const;
    void takeTick(MarketTick* tick);
    void subscribe(const QString& contract, const QString& token);
    void setSubscribed(const QString& contractsCsv, const QString& token);

    // Ticks kept while nobody reads them; the oldest go first.
    static constexpr std::size_t kQueueLimit = 20000;

private:
    MarketDataLibrary();
    bool tokenAccepted(const QString& token);
    bool handshake(FrontLink& link);
    void onEvent(const QJsonObject& event);
    void queueTick(const MarketTick& tick);
    void sendSubscriptions(const QString& op, const QStringList& contracts);

    QString m_folder;
    LibraryLog m_log;

    std::mutex m_connectMutex;
    mutable std::mutex m_mutex; // everything below
    LibrarySettings m_settings;
    std::shared_ptr<FrontLink> m_link;
    QStringList m_wanted;  // the last list the panel gave, in its order
    bool m_synced = false; // the front has m_wanted; changes go straight out
    std::atomic<bool> m_loggedIn{false};
    std::deque<MarketTick> m_ticks;
    std::size_t m_dropped = 0;
    std::atomic<std::size_t> m_malformed{0}; // lines of the front that were no JSON object
};
