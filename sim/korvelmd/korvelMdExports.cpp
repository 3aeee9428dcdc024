// The C exports of the stand-in market-data library. No exception crosses
// the C interface.

#include "base/capi/korvelMdApi.h"

#include "sim/core/GbkText.h"
#include "sim/korvelmd/MarketDataLibrary.h"

#include <cstring>

extern "C" {

// The tag comes first and the token second, the reverse of connectCTP. Like that call it reports
// nothing; getIsConnectMarketDataCTP tells whether it worked.
void connectMarketDataCTP(const char16_t* exchangeTag, const char16_t* accessToken)
{
    try {
        MarketDataLibrary::instance().connect(GbkText::fromUtf16(exchangeTag), GbkText::fromUtf16(accessToken));
    } catch (...) {
    }
}

unsigned char getIsConnectMarketDataCTP(void)
{
    try {
        return MarketDataLibrary::instance().isConnected() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// Gives out one tick per call, the oldest one waiting. After an exception the record is cleared
// here, since getting the instance may have failed before takeTick could do so, and the caller
// would otherwise read its own old data.
void getTickCTP(MarketTick* tick)
{
    try {
        MarketDataLibrary::instance().takeTick(tick);
    } catch (...) {
        if (tick)
            std::memset(tick, 0, sizeof *tick);
    }
}

void subscribeCTP(const char16_t* contract, const char16_t* accessToken)
{
    try {
        MarketDataLibrary::instance().subscribe(GbkText::fromUtf16(contract), GbkText::fromUtf16(accessToken));
    } catch (...) {
    }
}

void setSubscribedSymbol(const char16_t* contractsCsv, const char16_t* accessToken)
{
    try {
        MarketDataLibrary::instance().setSubscribed(GbkText::fromUtf16(contractsCsv), GbkText::fromUtf16(accessToken));
    } catch (...) {
    }
}

} // extern "C"
