/*
 * Binds the trade library at run time and gives tests QString and std::vector forms of its C
 * calls. load has to succeed first, as the later methods call through the pointers it fills. After
 * connect, waitLoggedIn and waitConnected poll the status flags, while orders takes a snapshot of
 * the returned orders without waiting.
 */
#include "TradeApi.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <functional>
#include <type_traits>

namespace {
const korvel_char16* u16(const QString& text)
{
    return reinterpret_cast<const korvel_char16*>(text.utf16());
}

// Tests done() first, so a condition that already holds succeeds even with a timeout of 0.
bool pollUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(5);
    }
    return true;
}
} // namespace

bool TradeApi::load(const QString& libraryPath)
{
    m_library.setFileName(libraryPath);
    if (!m_library.load())
        return false;
    auto resolve = [this](auto& slot, const char* name) {
        // decltype(slot) is a reference type here; stripping it leaves the function pointer type
        // the cast needs, so one lambda serves all signatures.
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(m_library.resolve(name));
        return slot != nullptr;
    };
    return resolve(getMT5FilePath, "getMT5FilePath") && resolve(connectCTP, "connectCTP") &&
           resolve(getIsConnectCTP, "getIsConnectCTP") && resolve(getIsLoginCTP, "getIsLoginCTP") &&
           resolve(releaseCTP, "releaseCTP") && resolve(getAccountCTP, "getAccountCTP") &&
           resolve(getPositionDetailCTP, "getPositionDetailCTP") &&
           resolve(getReturnOrdersCountCTP, "getReturnOrdersCountCTP") &&
           resolve(getReturnOrdersCTP, "getReturnOrdersCTP") && resolve(sendOrderLimit, "sendOrderLimit") &&
           resolve(sendOrderLimitFAK, "sendOrderLimitFAK") && resolve(sendOrderLimitFOK, "sendOrderLimitFOK") &&
           resolve(sendOrderMarket, "sendOrderMarket") && resolve(sendOrderMarketFAK, "sendOrderMarketFAK") &&
           resolve(sendOrderMarketFOK, "sendOrderMarketFOK") && resolve(cancelOrderCTP, "cancelOrderCTP") &&
           resolve(logInfo, "logInfo") && resolve(logError, "logError");
}

void TradeApi::connect(const QString& token)
{
    const QString tag = QStringLiteral("Qt");
    connectCTP(u16(token), u16(tag));
}

// fn is the limit call to use, such as sendOrderLimit or sendOrderLimitFAK; its int result goes
// back unchanged.
int TradeApi::limit(korvel_sendOrderLimit_fn fn, const QString& contract, char buySell, char openClose, double price,
                    int volume)
{
    const QString ref;
    return fn(u16(contract), buySell, openClose, price, volume, u16(ref), '1');
}

int TradeApi::market(korvel_sendOrderMarket_fn fn, const QString& contract, char buySell, char openClose, int volume)
{
    const QString ref;
    return fn(u16(contract), buySell, openClose, volume, u16(ref), '1');
}

void TradeApi::cancel(const QString& exchange, const QString& contract, const QString& orderSysId)
{
    cancelOrderCTP(u16(exchange), u16(contract), u16(orderSysId));
}

std::vector<mt5RtnOrder> TradeApi::orders()
{
    const int count = getReturnOrdersCountCTP();
    // A negative count would turn into a huge size_t, so it is clamped to 0.
    std::vector<mt5RtnOrder> records(static_cast<std::size_t>(std::max(0, count)));
    // The fetch may give fewer than were counted: with 3 counted and 2 copied, the vector shrinks
    // to 2.
    if (count > 0)
        records.resize(static_cast<std::size_t>(getReturnOrdersCTP(records.data(), count)));
    return records;
}

bool TradeApi::waitLoggedIn(bool wanted, int timeoutMs)
{
    // Both flags must be 1 to count as logged in, so with wanted false a connection without login
    // already ends the wait.
    return pollUntil([&] { return (getIsConnectCTP() == 1 && getIsLoginCTP() == 1) == wanted; }, timeoutMs);
}

bool TradeApi::waitConnected(bool wanted, int timeoutMs)
{
    return pollUntil([&] { return (getIsConnectCTP() == 1) == wanted; }, timeoutMs);
}
