#pragma once

#include "base/capi/korvelTradeApi.h"

#include <QLibrary>
#include <QString>
#include <mutex>

#include <atomic>

// The trading library as loaded by the panel: the QLibrary and the address of
// every export, resolved by name. load() runs on the trade thread while the
// order functions may already be called on the user-interface thread, so the
// loaded flag and each address are atomics: a reader sees either nothing or a
// complete, usable address. Loading and resolving again share one mutex.
class TradeLibrary {
public:
    enum Export {
        GetMT5FilePath,
        ConnectCTP,
        GetIsConnectCTP,
        GetIsLoginCTP,
        ReleaseCTP,
        GetAccountCTP,
        GetPositionDetailCTP,
        GetReturnOrdersCountCTP,
        GetReturnOrdersCTP,
        SendOrderLimit,
        SendOrderLimitFAK,
        SendOrderLimitFOK,
        SendOrderMarket,
        SendOrderMarketFAK,
        SendOrderMarketFOK,
        CancelOrderCTP,
        LogInfo,
        LogError,
        ExportCount
    };

    TradeLibrary() = default;
    TradeLibrary(const TradeLibrary&) = delete;
    TradeLibrary& operator=(const TradeLibrary&) = delete;

    // The library's file name on this platform ("libkorvel.so", "korvel.dll").
    static QString fileName();
    static const char* exportName(Export which);

    // Loads the library from this absolute path and resolves every export.
    // On failure returns false and gives the loader's reason in *error.
    bool load(const QString& absolutePath, QString* error = nullptr);
    bool isLoaded() const { return m_loaded.load(std::memory_order_acquire); }

    // The resolved address, or null when the library is not loaded or lacks it.
    void* address(Export which) const;
    // Looks the export up again (it was missing at load time); thread-safe.
    void* resolveAgain(Export which);
    // address(), else resolveAgain(): what a call through a possibly missing export needs.
    void* addressOrResolve(Export which);

    template <typename Fn> Fn function(Export which) const { return reinterpret_cast<Fn>(address(which)); }
    template <typename Fn> Fn functionOrResolve(Export which) { return reinterpret_cast<Fn>(addressOrResolve(which)); }

    // Forgets every address first, then unloads.
    void unload();

private:
    mutable std::mutex m_mutex; // guards m_library
    QLibrary m_library;
    std::atomic<bool> m_loaded{false};
    std::atomic<void*> m_addresses[ExportCount] = {};
};
