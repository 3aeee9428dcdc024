// A market-data library for the tests: the exports of korvelMdApi.h over an
// in-memory tick queue, plus control functions through which a test pushes
// ticks, sets the connection state and reads the calls it received.
// Variants leave exports out (FAKEMD_WITHOUT_* definitions).

#include "base/capi/korvelMdApi.h"

#include <QString>
#include <QStringList>

#include <cstring>
#include <deque>
#include <mutex>

// Exported beside the library's own functions (a DLL exports only what is marked).
#ifdef _WIN32
#define FAKEMD_CONTROL extern "C" __declspec(dllexport)
#else
#define FAKEMD_CONTROL extern "C" __attribute__((visibility("default")))
#endif

namespace {
struct State {
    std::mutex mutex;
    std::deque<MarketTick> ticks;
    bool connected = false;
    bool connectResult = true;
    // Polls of the connection after a connect call that still find none (a slow front).
    int connectDelayPolls = 0;
    int pollsUntilConnected = 0;
    int connectionPolls = 0;
    QStringList calls;
    QString lastToken;
    // Counts polls, also those that found the queue empty.
    int getTickCalls = 0;
};

State& state()
{
    static State s;
    return s;
}

QString text(const char16_t* value)
{
    return value ? QString::fromUtf16(value) : QStringLiteral("<null>");
}

// Takes the mutex itself and releases it on return. Callers must not hold it already: std::mutex
// is not recursive, so a nested lock would hang.
void record(const QString& call, const char16_t* token)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls << call;
    s.lastToken = text(token);
}

// Copies at most size - 1 bytes and a NUL, but returns the full length, so a caller can tell that
// its buffer was short. Ten bytes into a buffer of 4 give three bytes, a NUL and the result 10. A
// null buffer only asks for the length.
int copyOut(const QByteArray& bytes, char* buffer, int size)
{
    if (buffer && size > 0) {
        const int n = std::min(size - 1, static_cast<int>(bytes.size()));
        std::memcpy(buffer, bytes.constData(), static_cast<size_t>(n));
        buffer[n] = '\0';
    }
    return bytes.size();
}
} // namespace

extern "C" {

void connectMarketDataCTP(const char16_t* exchangeTag, const char16_t* accessToken)
{
    record(QStringLiteral("connect:") + text(exchangeTag), accessToken);
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.pollsUntilConnected = s.connectDelayPolls;
    s.connected = s.connectResult && s.pollsUntilConnected == 0;
}

unsigned char getIsConnectMarketDataCTP(void)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.connectionPolls;
    if (s.pollsUntilConnected > 0) {
        if (--s.pollsUntilConnected == 0)
            s.connected = s.connectResult;
        return 0;
    }
    return s.connected ? 1 : 0;
}

#ifndef FAKEMD_WITHOUT_GETTICK
void getTickCTP(MarketTick* tick)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.getTickCalls;
    if (s.ticks.empty())
        return;
    *tick = s.ticks.front();
    s.ticks.pop_front();
}
#endif

#ifndef FAKEMD_WITHOUT_SUBSCRIBE
void subscribeCTP(const char16_t* contract, const char16_t* accessToken)
{
    record(QStringLiteral("subscribe:") + text(contract), accessToken);
}
#endif

#ifndef FAKEMD_WITHOUT_SETSUBSCRIBED
void setSubscribedSymbol(const char16_t* contractsCsv, const char16_t* accessToken)
{
    record(QStringLiteral("setSubscribed:") + text(contractsCsv), accessToken);
}
#endif

} // extern "C"

FAKEMD_CONTROL void fakeMd_pushTick(const MarketTick* tick)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The tick is copied into the queue, so the caller may reuse its record at once.
    s.ticks.push_back(*tick);
}

FAKEMD_CONTROL int fakeMd_waitingTicks(void)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<int>(s.ticks.size());
}

FAKEMD_CONTROL int fakeMd_getTickCalls(void)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.getTickCalls;
}

// What the next connect yields, and the state seen right now.
FAKEMD_CONTROL void fakeMd_setConnectResult(int connected)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.connectResult = connected != 0;
}

// How many polls after each connect call still find no connection; the poll after them finds the result.
FAKEMD_CONTROL void fakeMd_setConnectDelayPolls(int polls)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.connectDelayPolls = polls;
}

FAKEMD_CONTROL int fakeMd_connectionPolls(void)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.connectionPolls;
}

// Changes the current state only; the next connect overwrites it with connectResult.
FAKEMD_CONTROL void fakeMd_setConnected(int connected)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.connected = connected != 0;
}

// The calls received, one a line, as UTF-8; returns the full length.
FAKEMD_CONTROL int fakeMd_calls(char* buffer, int size)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return copyOut(s.calls.join(QLatin1Char('\n')).toUtf8(), buffer, size);
}

FAKEMD_CONTROL int fakeMd_lastToken(char* buffer, int size)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return copyOut(s.lastToken.toUtf8(), buffer, size);
}

FAKEMD_CONTROL void fakeMd_clearCalls(void)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The last token and the poll count are kept.
    s.calls.clear();
}
