#pragma once

#include "base/capi/MarketTick.h"

#include <QLibrary>
#include <QString>
#include <QStringList>

// The test market-data library, installed as libkorvelmd.so in a test's own
// folder (with a korvelApp.ini carrying the access token), AppPaths pointed
// there. Every install is a fresh copy, so its queue and call log start empty.
class FakeMarketData {
public:
    enum class Variant {
        Full,
        WithoutTickAndList, // no getTickCTP, no setSubscribedSymbol
        WithoutSubscribe,   // no subscribeCTP
    };

    static QString token() { return QStringLiteral("TestAccessToken12345"); }

    // Empty text on success, otherwise what went wrong.
    QString install(const QString& folder, Variant variant = Variant::Full);

    void pushTick(const MarketTick& tick);
    int waitingTicks();
    int getTickCalls();
    void setConnectResult(bool connected);
    void setConnected(bool connected);
    // A slow front: after each connect call this many polls of the connection
    // still find none, the one after them finds the connect result.
    void setConnectDelayPolls(int polls);
    // Polls of the connection state since the install.
    int connectionPolls();
    QStringList calls();
    // Calls beginning with prefix, e.g. "subscribe:".
    QStringList calls(const QString& prefix);
    QString lastToken();
    void clearCalls();

private:
    QLibrary m_library;
    void (*m_pushTick)(const MarketTick*) = nullptr;
    int (*m_waitingTicks)() = nullptr;
    int (*m_getTickCalls)() = nullptr;
    void (*m_setConnectResult)(int) = nullptr;
    void (*m_setConnected)(int) = nullptr;
    void (*m_setConnectDelayPolls)(int) = nullptr;
    int (*m_connectionPolls)() = nullptr;
    int (*m_calls)(char*, int) = nullptr;
    int (*m_lastToken)(char*, int) = nullptr;
    void (*m_clearCalls)() = nullptr;
};
