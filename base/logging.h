#pragma once

#include <QString>

// Panel-wide lasting log lines. Callable from any thread. Until the trade
// worker binds the trading library's log exports, lines go to the debug
// output as "[INFO] ..." / "[ERROR] ...".

using LogSinkFunction = void (*)(const char16_t* message, const char16_t* accessToken);

void logInfoMessage(const QString& message);
void logErrorMessage(const QString& message);

// Publishes both sinks in one step; set once by the trade worker. Passing two
// null pointers goes back to the debug output (tests only).
void setLogSinks(LogSinkFunction info, LogSinkFunction error);
bool logSinksBound();
