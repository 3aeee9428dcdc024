/*
 * Declares the trading calls as exported functions and again as the pointer types a caller casts
 * looked-up addresses to. C linkage keeps the exported names unmangled, so a lookup by plain name
 * finds them. Neither the compiler nor the lookup compares an address with its pointer type, so a
 * signature and its type must change together.
 */
#pragma once

// C interface of the trading library (korvel.dll on Windows, libkorvel.so here).
// Shared by the panel, which resolves these names at run time, and by our
// stand-in library, which exports them. Texts are NUL-terminated UTF-16;
// single-character codes are one byte.

#include "base/capi/mt5RtnOrder.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define KORVEL_API __declspec(dllexport)
#else
// Keeps the names exported even when the library is built with hidden visibility as the default.
#define KORVEL_API __attribute__((visibility("default")))
#endif

// 16 bits wide on both platforms, unlike wchar_t, which is 32 bits on Linux.
typedef char16_t korvel_char16;

KORVEL_API const korvel_char16* getMT5FilePath(void);
KORVEL_API void connectCTP(const korvel_char16* accessToken, const korvel_char16* clientTag);
KORVEL_API unsigned char getIsConnectCTP(void);
KORVEL_API unsigned char getIsLoginCTP(void);
KORVEL_API void releaseCTP(const korvel_char16* accessToken);
KORVEL_API int getAccountCTP(void);
KORVEL_API int getPositionDetailCTP(void);
KORVEL_API int getReturnOrdersCountCTP(void);
// Records lie 852 bytes apart, so the third starts at byte 1704; a different record size on either
// side would garble every record after the first.
KORVEL_API int getReturnOrdersCTP(mt5RtnOrder* buffer, int count);
// The codes are characters, not numbers: '0' is the byte 48. buySell and openClose share a type,
// so swapping them still compiles.
KORVEL_API int sendOrderLimit(const korvel_char16* instrumentId, char buySell, char openClose, double price, int volume,
                              const korvel_char16* orderRef, char hedge);
KORVEL_API int sendOrderLimitFAK(const korvel_char16* instrumentId, char buySell, char openClose, double price,
                                 int volume, const korvel_char16* orderRef, char hedge);
KORVEL_API int sendOrderLimitFOK(const korvel_char16* instrumentId, char buySell, char openClose, double price,
                                 int volume, const korvel_char16* orderRef, char hedge);
KORVEL_API int sendOrderMarket(const korvel_char16* instrumentId, char buySell, char openClose, int volume,
                               const korvel_char16* orderRef, char hedge);
KORVEL_API int sendOrderMarketFAK(const korvel_char16* instrumentId, char buySell, char openClose, int volume,
                                  const korvel_char16* orderRef, char hedge);
KORVEL_API int sendOrderMarketFOK(const korvel_char16* instrumentId, char buySell, char openClose, int volume,
                                  const korvel_char16* orderRef, char hedge);
// Exchange comes first here, while the send calls start with the instrument; three texts of one
// type let a wrong order compile.
KORVEL_API void cancelOrderCTP(const korvel_char16* exchange, const korvel_char16* instrumentId,
                               const korvel_char16* orderSysId);
// The token comes second, unlike in connectCTP.
KORVEL_API void logInfo(const korvel_char16* message, const korvel_char16* accessToken);
KORVEL_API void logError(const korvel_char16* message, const korvel_char16* accessToken);

#ifdef __cplusplus
}
#endif

// Pointer types of the exports, for run-time resolution by name.
typedef const korvel_char16* (*korvel_getMT5FilePath_fn)(void);
typedef void (*korvel_connectCTP_fn)(const korvel_char16*, const korvel_char16*);
// The one-byte return type matters: read as int, the result could carry stray upper bytes and look
// true when it is 0.
typedef unsigned char (*korvel_getByte_fn)(void);
typedef void (*korvel_releaseCTP_fn)(const korvel_char16*);
typedef int (*korvel_getInt_fn)(void);
typedef int (*korvel_getReturnOrders_fn)(mt5RtnOrder*, int);
typedef int (*korvel_sendOrderLimit_fn)(const korvel_char16*, char, char, double, int, const korvel_char16*, char);
// Market orders take no price, so their addresses must not be called through the limit type.
typedef int (*korvel_sendOrderMarket_fn)(const korvel_char16*, char, char, int, const korvel_char16*, char);
typedef void (*korvel_cancelOrderCTP_fn)(const korvel_char16*, const korvel_char16*, const korvel_char16*);
// The same type as LogSinkFunction in base/logging.h, so both log exports can go to setLogSinks
// without a further cast.
typedef void (*korvel_log_fn)(const korvel_char16*, const korvel_char16*);
