#pragma once

// Control functions of the fake trading library. The test resolves them from
// the same copy of the library that the trade worker loads, so both see one
// state. Scripted answers: each call takes the next value of its script and
// the last value repeats once the script is used up.

#include "base/capi/korvelTradeApi.h"

#ifdef __cplusplus
extern "C" {
#endif

enum FakeScript {
    FakeConnectPolls = 0, // getIsConnectCTP
    FakeLoginPolls,       // getIsLoginCTP
    FakeAccountResults,   // getAccountCTP
    FakePositionResults,  // getPositionDetailCTP
    FakeOrderCounts,      // getReturnOrdersCountCTP
    FakeOrderResults,     // the six send functions
    FakeScriptCount
};

KORVEL_API void fake_reset(void);
KORVEL_API void fake_setScript(int script, const int* values, int count);
// The folder getMT5FilePath reports (UTF-8); null makes it return null.
KORVEL_API void fake_setFilePath(const char* utf8Folder);
// Calls so far, comma-separated names, oldest first.
KORVEL_API const char* fake_calls(void);
KORVEL_API int fake_callCount(const char* exportName);
// The last call of that export with its arguments, "name|arg|arg...", UTF-8.
KORVEL_API const char* fake_lastCall(const char* exportName);
// logInfo/logError lines, "I:text" / "E:text", newline-separated.
KORVEL_API const char* fake_logLines(void);
// The access token of the last connectCTP, releaseCTP or log call.
KORVEL_API const char* fake_lastToken(const char* exportName);

#ifdef __cplusplus
}
#endif

typedef void (*fake_reset_fn)(void);
typedef void (*fake_setScript_fn)(int, const int*, int);
typedef void (*fake_setFilePath_fn)(const char*);
typedef const char* (*fake_text_fn)(void);
typedef int (*fake_callCount_fn)(const char*);
typedef const char* (*fake_textOf_fn)(const char*);
