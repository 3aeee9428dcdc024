#pragma once

#include "base/capi/korvelMdApi.h"

#include <QLibrary>
#include <QString>

// The market-data library as the panel binds it.
class MdApi {
public:
    bool load(const QString& libraryPath);
    QString errorString() const { return m_library.errorString(); }

    korvelmd_connect_fn connectMarketDataCTP = nullptr;
    korvelmd_isConnected_fn getIsConnectMarketDataCTP = nullptr;
    korvelmd_getTick_fn getTickCTP = nullptr;
    korvelmd_subscribe_fn subscribeCTP = nullptr;
    korvelmd_setSubscribed_fn setSubscribedSymbol = nullptr;

    void connect(const QString& token);
    void subscribe(const QString& contract, const QString& token);
    void setSubscribed(const QString& csv, const QString& token);
    bool waitConnected(bool wanted, int timeoutMs = 5000);
    // Polls getTickCTP until a tick of the contract comes; false on timeout.
    bool nextTickOf(const QString& contract, MarketTick* tick, int timeoutMs = 5000);
    // Empties the library's queue.
    int drain();

private:
    QLibrary m_library;
};
