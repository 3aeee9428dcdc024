// The C exports of the stand-in trading library. No exception crosses the
// C interface: a failure inside reads as a refusal.

#include "base/capi/korvelTradeApi.h"

#include "sim/core/GbkText.h"
#include "sim/korvel/TradeLibrary.h"

namespace {
// Turns a UTF-16 argument into a QString. It is called inside the callers' try blocks, so a
// conversion that throws ends there and not in the calling program.
QString text(const korvel_char16* value)
{
    return GbkText::fromUtf16(value);
}

// The one path for the six order exports, which differ only in price type and time in force.
// Because noexcept turns an escaping exception into std::terminate, the argument conversions also
// sit inside the try; if one of them fails, the result is -1 and sendOrder has not been called.
int order(const korvel_char16* instrumentId, char buySell, char openClose, double price, int volume,
          const korvel_char16* orderRef, char hedge, SimPriceType type, SimTimeInForce tif) noexcept
{
    try {
        return TradeLibrary::instance().sendOrder(text(instrumentId), buySell, openClose, price, volume, text(orderRef),
                                                  hedge, type, tif);
    } catch (...) {
        return -1;
    }
}
} // namespace

extern "C" {

// The pointer leads into a string that the library instance owns, so the caller must neither free
// it nor write to it. On failure it leads to a static array, which outlives the call, so the
// result is never null.
const korvel_char16* getMT5FilePath(void)
{
    try {
        return TradeLibrary::instance().mt5FilePath();
    } catch (...) {
        static const char16_t empty[] = u"";
        return empty;
    }
}

// Returns nothing, even when the attempt fails: the caller learns the outcome by asking
// getIsConnectCTP and getIsLoginCTP.
void connectCTP(const korvel_char16* accessToken, const korvel_char16* clientTag)
{
    try {
        TradeLibrary::instance().connect(text(accessToken), text(clientTag));
    } catch (...) {
    }
}

unsigned char getIsConnectCTP(void)
{
    try {
        return TradeLibrary::instance().isConnected() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

unsigned char getIsLoginCTP(void)
{
    try {
        return TradeLibrary::instance().isLoggedIn() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

void releaseCTP(const korvel_char16* accessToken)
{
    try {
        TradeLibrary::instance().release(text(accessToken));
    } catch (...) {
    }
}

// The library's own codes, -103 (NotLoggedIn) and -104 (NoAnswer), stay apart from the -1 that an
// exception gives.
int getAccountCTP(void)
{
    try {
        return TradeLibrary::instance().queryAccount();
    } catch (...) {
        return -1;
    }
}

int getPositionDetailCTP(void)
{
    try {
        return TradeLibrary::instance().queryPositionDetail();
    } catch (...) {
        return -1;
    }
}

// 0 stands for a failure as well as for a day without orders.
int getReturnOrdersCountCTP(void)
{
    try {
        return TradeLibrary::instance().orderCount();
    } catch (...) {
        return 0;
    }
}

// The count and the copy are separate calls and orders may arrive between them, so buffer must
// have room for count records, whatever getReturnOrdersCountCTP would say by now.
int getReturnOrdersCTP(mt5RtnOrder* buffer, int count)
{
    try {
        return TradeLibrary::instance().copyOrders(buffer, count);
    } catch (...) {
        return 0;
    }
}

int sendOrderLimit(const korvel_char16* instrumentId, char buySell, char openClose, double price, int volume,
                   const korvel_char16* orderRef, char hedge)
{
    return order(instrumentId, buySell, openClose, price, volume, orderRef, hedge, SimPriceType::Limit,
                 SimTimeInForce::Day);
}

int sendOrderLimitFAK(const korvel_char16* instrumentId, char buySell, char openClose, double price, int volume,
                      const korvel_char16* orderRef, char hedge)
{
    return order(instrumentId, buySell, openClose, price, volume, orderRef, hedge, SimPriceType::Limit,
                 SimTimeInForce::FillAndKill);
}

int sendOrderLimitFOK(const korvel_char16* instrumentId, char buySell, char openClose, double price, int volume,
                      const korvel_char16* orderRef, char hedge)
{
    return order(instrumentId, buySell, openClose, price, volume, orderRef, hedge, SimPriceType::Limit,
                 SimTimeInForce::FillOrKill);
}

// There is no price argument, so 0 is passed with the Market type. A plain market order is
// fill-and-kill, the same call as sendOrderMarketFAK, whereas a plain limit order is good for the
// day.
int sendOrderMarket(const korvel_char16* instrumentId, char buySell, char openClose, int volume,
                    const korvel_char16* orderRef, char hedge)
{
    return order(instrumentId, buySell, openClose, 0, volume, orderRef, hedge, SimPriceType::Market,
                 SimTimeInForce::FillAndKill);
}

int sendOrderMarketFAK(const korvel_char16* instrumentId, char buySell, char openClose, int volume,
                       const korvel_char16* orderRef, char hedge)
{
    return order(instrumentId, buySell, openClose, 0, volume, orderRef, hedge, SimPriceType::Market,
                 SimTimeInForce::FillAndKill);
}

int sendOrderMarketFOK(const korvel_char16* instrumentId, char buySell, char openClose, int volume,
                       const korvel_char16* orderRef, char hedge)
{
    return order(instrumentId, buySell, openClose, 0, volume, orderRef, hedge, SimPriceType::Market,
                 SimTimeInForce::FillOrKill);
}

void cancelOrderCTP(const korvel_char16* exchange, const korvel_char16* instrumentId, const korvel_char16* orderSysId)
{
    try {
        TradeLibrary::instance().cancel(text(exchange), text(instrumentId), text(orderSysId));
    } catch (...) {
    }
}

void logInfo(const korvel_char16* message, const korvel_char16* accessToken)
{
    try {
        TradeLibrary::instance().log(false, text(message), text(accessToken));
    } catch (...) {
    }
}

void logError(const korvel_char16* message, const korvel_char16* accessToken)
{
    try {
        TradeLibrary::instance().log(true, text(message), text(accessToken));
    } catch (...) {
    }
}

} // extern "C"
