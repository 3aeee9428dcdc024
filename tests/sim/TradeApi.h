/*
 * Gives tests a typed handle on the trading library: function pointers for its exports, with a few
 * QString and std::vector helpers beside them. The pointers start out null, so load() has to
 * succeed before a pointer or an order helper is used. limit() and market() take the pointer as an
 * argument, which lets one helper serve the plain, FAK and FOK exports that share a signature.
 */
#pragma once

#include "base/capi/korvelTradeApi.h"

#include <QLibrary>
#include <QString>

#include <vector>

// The trading library as the panel binds it: loaded by absolute path with
// QLibrary, every export resolved by name.
class TradeApi {
public:
    bool load(const QString& libraryPath);
    QString errorString() const { return m_library.errorString(); }

    korvel_getMT5FilePath_fn getMT5FilePath = nullptr;
    korvel_connectCTP_fn connectCTP = nullptr;
    korvel_getByte_fn getIsConnectCTP = nullptr;
    korvel_getByte_fn getIsLoginCTP = nullptr;
    korvel_releaseCTP_fn releaseCTP = nullptr;
    korvel_getInt_fn getAccountCTP = nullptr;
    korvel_getInt_fn getPositionDetailCTP = nullptr;
    korvel_getInt_fn getReturnOrdersCountCTP = nullptr;
    korvel_getReturnOrders_fn getReturnOrdersCTP = nullptr;
    korvel_sendOrderLimit_fn sendOrderLimit = nullptr;
    korvel_sendOrderLimit_fn sendOrderLimitFAK = nullptr;
    korvel_sendOrderLimit_fn sendOrderLimitFOK = nullptr;
    korvel_sendOrderMarket_fn sendOrderMarket = nullptr;
    korvel_sendOrderMarket_fn sendOrderMarketFAK = nullptr;
    korvel_sendOrderMarket_fn sendOrderMarketFOK = nullptr;
    korvel_cancelOrderCTP_fn cancelOrderCTP = nullptr;
    korvel_log_fn logInfo = nullptr;
    korvel_log_fn logError = nullptr;

    // Convenience wrappers with QString arguments.
    void connect(const QString& token);
    // fn is a bound member such as sendOrderLimitFAK. Its value is read when the call is made, so
    // take it only after load().
    int limit(korvel_sendOrderLimit_fn fn, const QString& contract, char buySell, char openClose, double price,
              int volume);
    int market(korvel_sendOrderMarket_fn fn, const QString& contract, char buySell, char openClose, int volume);
    void cancel(const QString& exchange, const QString& contract, const QString& orderSysId);
    std::vector<mt5RtnOrder> orders();
    // Polls until the library reports connected and logged in (or not).
    bool waitLoggedIn(bool wanted = true, int timeoutMs = 5000);
    bool waitConnected(bool wanted, int timeoutMs = 5000);

private:
    // Destroying a QLibrary does not unload it, so the library stays in the process unless
    // unload() is called.
    QLibrary m_library;
};
