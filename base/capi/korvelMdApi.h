#pragma once

// C interface of the market-data library (korvelmd.dll on Windows,
// libkorvelmd.so here), shared by the panel and our stand-in library.
// Texts are NUL-terminated UTF-16.

#include "base/capi/MarketTick.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define KORVELMD_API __declspec(dllexport)
#else
#define KORVELMD_API __attribute__((visibility("default")))
#endif

KORVELMD_API void connectMarketDataCTP(const char16_t* exchangeTag, const char16_t* accessToken);
KORVELMD_API unsigned char getIsConnectMarketDataCTP(void);
// Fills the caller's zeroed record with the next tick, or leaves it zeroed.
KORVELMD_API void getTickCTP(MarketTick* tick);
KORVELMD_API void subscribeCTP(const char16_t* contract, const char16_t* accessToken);
// The whole list of wanted contracts joined with ",", replacing the previous list.
KORVELMD_API void setSubscribedSymbol(const char16_t* contractsCsv, const char16_t* accessToken);

#ifdef __cplusplus
}
#endif

typedef void (*korvelmd_connect_fn)(const char16_t*, const char16_t*);
typedef unsigned char (*korvelmd_isConnected_fn)(void);
typedef void (*korvelmd_getTick_fn)(MarketTick*);
typedef void (*korvelmd_subscribe_fn)(const char16_t*, const char16_t*);
typedef void (*korvelmd_setSubscribed_fn)(const char16_t*, const char16_t*);
