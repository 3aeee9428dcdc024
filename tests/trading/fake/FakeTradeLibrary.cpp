// A trading library whose answers the test sets. Built in three editions from
// this one source: the whole contract, one lacking the optional exports
// (FAKE_LEAN) and one lacking a required export (FAKE_NO_REQUIRED).

#include "tests/trading/fake/FakeTradeLibrary.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Everything the control functions set and the contract functions record, kept in one struct so
// that fake_reset can restore the defaults by a single assignment. Access it only with g_mutex
// held.
struct State {
    std::vector<int> scripts[FakeScriptCount];
    // Index of the next value in each script; it stops at the script's size.
    std::size_t positions[FakeScriptCount] = {};
    bool nullPath = false;
    std::u16string path = u"/nonexistent/";
    std::vector<std::string> calls;
    std::map<std::string, int> counts;
    std::map<std::string, std::string> lastCalls;
    // Access tokens are kept by export name, apart from lastCalls, so they do not show up in the
    // argument text.
    std::map<std::string, std::string> tokens;
    std::string logLines;
};

std::mutex g_mutex;
State g_state;

// The copy handed out by the text functions, valid until the next such call (under g_mutex). Not
// thread_local: the library is unloaded by the tests, and LeakSanitizer then crashes on its stale TLS.
std::string t_text;

// Converts NUL-terminated UTF-16 to UTF-8. A null pointer becomes "(null)", which lets a test tell
// a null argument from an empty one.
std::string utf8(const char16_t* text)
{
    std::string out;
    if (!text)
        return "(null)";
    for (; *text; ++text) {
        unsigned int c = *text;
        // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. Looking at text[1] stays within the string, because at the last unit it is the
        // terminator, which fails the range check.
        if (c >= 0xD800 && c <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<unsigned int>(text[1]) - 0xDC00);
            ++text;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: 0x90E8 becomes E9 83 A8.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string utf16(const char* text)
{
    // Enough for the ASCII and BMP folders the tests use.
    std::u16string out;
    // Bytes are read as unsigned; with a signed char, lead bytes would turn negative and the
    // comparisons below would fail.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        unsigned int c = *p++;
        // Both following bytes must be non-zero before they are consumed, so a text cut off in the
        // middle of a character cannot carry p past the terminator. E9 83 A8 gives back 0x90E8.
        if (c >= 0xE0 && p[0] && p[1]) {
            c = ((c & 0x0F) << 12) | ((p[0] & 0x3F) << 6) | (p[1] & 0x3F);
            p += 2;
        } else if (c >= 0xC0 && p[0]) {
            c = ((c & 0x1F) << 6) | (p[0] & 0x3F);
            p += 1;
        }
        out += static_cast<char16_t>(c);
    }
    return out;
}

[[maybe_unused]] std::string number(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// Records a call under the lock; the caller holds g_mutex.
void record(const std::string& name, const std::string& detail)
{
    g_state.calls.push_back(name);
    ++g_state.counts[name];
    // Only the latest call of each name is kept, while calls and counts accumulate. Without detail
    // the text is the bare name, with no trailing bar.
    g_state.lastCalls[name] = detail.empty() ? name : name + "|" + detail;
}

// Takes the next scripted answer; the caller holds g_mutex. A script that was never set, or was
// set empty, answers 0. The script {0, 0, 1} gives 0, 0, 1, 1, 1 and so on.
int next(FakeScript script)
{
    const std::vector<int>& values = g_state.scripts[script];
    if (values.empty())
        return 0;
    std::size_t& position = g_state.positions[script];
    // Once position equals the size, the last element is chosen; with three values, position 3
    // reads index 2.
    const int value = values[position < values.size() ? position : values.size() - 1];
    if (position < values.size())
        ++position;
    return value;
}

// Builds a predictable order from its index. Index 0 gives reference "1", system ID "  9000",
// direction '0', price 3500 and volume 1; index 1 gives "2", "  9001", '1', 3501 and 2.
[[maybe_unused]] void fillOrder(mt5RtnOrder* order, int index)
{
    // Clears the caller's memory first, so fields not set below read as zero or as empty text.
    std::memset(order, 0, sizeof *order);
    std::snprintf(order->OrderRef, sizeof order->OrderRef, "%d", index + 1);
    // The two leading blanks are part of the data, so a reader that wants the bare number has to
    // trim it.
    std::snprintf(order->OrderSysID, sizeof order->OrderSysID, "  %d", 9000 + index);
    std::snprintf(order->InstrumentID, sizeof order->InstrumentID, "rb2510");
    std::snprintf(order->ExchangeID, sizeof order->ExchangeID, "SHFE");
    order->Direction = index % 2 ? '1' : '0';
    order->CombOffsetFlag[0] = '0';
    order->LimitPrice = 3500 + index;
    order->VolumeTotalOriginal = index + 1;
    order->OrderStatus = '3';
}

// Shared by the six send functions, which therefore draw from one script in the order they are
// called. It takes g_mutex itself; a caller already holding that non-recursive mutex would
// deadlock.
[[maybe_unused]] int sendOrder(const char* name, const std::string& detail)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    record(name, detail);
    return next(FakeOrderResults);
}

[[maybe_unused]] std::string orderDetail(const char16_t* instrumentId, char buySell, char openClose,
                                         const std::string& price, int volume, const char16_t* orderRef, char hedge)
{
    // Starting from a std::string makes each + append the char as a character rather than add its
    // numeric value.
    std::string detail = utf8(instrumentId) + "|" + buySell + "|" + openClose + "|";
    // Market orders pass an empty price and the field is dropped entirely, so later fields move
    // up: "rb2510|0|0|3500.5|2|7|1" for a limit order, "rb2510|0|0|2|7|1" for a market order.
    if (!price.empty())
        detail += price + "|";
    return detail + std::to_string(volume) + "|" + utf8(orderRef) + "|" + hedge;
}

} // namespace

extern "C" {

// ------------------------------------------------------------ control

KORVEL_API void fake_reset(void)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Drops scripts, positions, recorded calls, tokens and log lines, and brings back the default
    // path.
    g_state = State();
}

KORVEL_API void fake_setScript(int script, const int* values, int count)
{
    // Checked before the value is used as an array index; FakeScriptCount itself is rejected too.
    if (script < 0 || script >= FakeScriptCount)
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    // A count of zero or less empties the script, so its calls answer 0 again.
    g_state.scripts[script].assign(values, values + (count > 0 ? count : 0));
    // Rewinds, so a replacement script starts at its first value even if the old one was used up.
    g_state.positions[script] = 0;
}

KORVEL_API void fake_setFilePath(const char* utf8Folder)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // The flag keeps null distinct from an empty folder; a later call with a folder clears it
    // again.
    g_state.nullPath = utf8Folder == nullptr;
    g_state.path = utf8Folder ? utf16(utf8Folder) : std::u16string();
}

KORVEL_API const char* fake_calls(void)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    t_text.clear();
    for (const std::string& call : g_state.calls) {
        if (!t_text.empty())
            t_text += ",";
        t_text += call;
    }
    return t_text.c_str();
}

KORVEL_API int fake_callCount(const char* exportName)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Uses find rather than operator[], so asking about a call that never happened adds no entry.
    const auto it = g_state.counts.find(exportName);
    return it == g_state.counts.end() ? 0 : it->second;
}

KORVEL_API const char* fake_lastCall(const char* exportName)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_state.lastCalls.find(exportName);
    t_text = it == g_state.lastCalls.end() ? std::string() : it->second;
    return t_text.c_str();
}

KORVEL_API const char* fake_logLines(void)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Hands out a copy because later log calls append to logLines and may move its characters
    // while the test is still reading.
    t_text = g_state.logLines;
    return t_text.c_str();
}

KORVEL_API const char* fake_lastToken(const char* exportName)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_state.tokens.find(exportName);
    // An export with no stored token gives "", whereas one that was passed a null token gives
    // "(null)".
    t_text = it == g_state.tokens.end() ? std::string() : it->second;
    return t_text.c_str();
}

// ------------------------------------------------------------ the contract

KORVEL_API const korvel_char16* getMT5FilePath(void)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    record("getMT5FilePath", "");
    // Points into g_state.path rather than a copy, so the pointer holds only until the path is
    // next set or the state is reset.
    return g_state.nullPath ? nullptr : g_state.path.c_str();
}

#ifndef FAKE_NO_REQUIRED
KORVEL_API void connectCTP(const korvel_char16* accessToken, const korvel_char16* clientTag)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    record("connectCTP", utf8(clientTag));
    g_state.tokens["connectCTP"] = utf8(accessToken);
}
#endif

KORVEL_API unsigned char getIsConnectCTP(void)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    record("getIsConnectCTP", "");
    // Narrowing to a byte keeps the low eight bits: a scripted 256 would be returned as 0.
    return static_cast<unsigned char>(next(FakeConnectPolls));
}

KORVEL_API void releaseCTP(const korvel_char16* accessToken)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    record("releaseCTP", "");
    g_state.tokens["releaseCTP"] = utf8(accessToken);
}

#ifndef FAKE_LEAN
KORVEL_API unsigned char getIsLoginCTP(void)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    record("getIsLoginCTP", "");
    return static_cast<unsigned char>(next(FakeLoginPolls));
}

KORVEL_API int getAccountCTP(void)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    record("getAccountCTP", "");
    return next(FakeAccountResults);
}

KORVEL_API int getPositionDetailCTP(void)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    record("getPositionDetailCTP", "");
    return next(FakePositionResults);
}

KORVEL_API int getReturnOrdersCountCTP(void)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    record("getReturnOrdersCountCTP", "");
    // This scripted count does not limit getReturnOrdersCTP, which fills as many records as its
    // caller asks for.
    return next(FakeOrderCounts);
}
#endif

#ifndef FAKE_NO_REQUIRED
KORVEL_API int getReturnOrdersCTP(mt5RtnOrder* buffer, int count)
{
    {
        // The lock covers only the recording; the loop below writes to the caller's buffer and
        // touches no shared state. That buffer must have room for count records. With a count of
        // zero or less nothing is written and the value is returned as it came.
        std::lock_guard<std::mutex> lock(g_mutex);
        record("getReturnOrdersCTP", std::to_string(count));
    }
    for (int i = 0; i < count; ++i)
        fillOrder(buffer + i, i);
    return count;
}
#endif

#ifndef FAKE_LEAN
KORVEL_API int sendOrderLimit(const korvel_char16* instrumentId, char buySell, char openClose, double price, int volume,
                              const korvel_char16* orderRef, char hedge)
{
    return sendOrder("sendOrderLimit",
                     orderDetail(instrumentId, buySell, openClose, number(price), volume, orderRef, hedge));
}

KORVEL_API int sendOrderLimitFAK(const korvel_char16* instrumentId, char buySell, char openClose, double price,
                                 int volume, const korvel_char16* orderRef, char hedge)
{
    return sendOrder("sendOrderLimitFAK",
                     orderDetail(instrumentId, buySell, openClose, number(price), volume, orderRef, hedge));
}

KORVEL_API int sendOrderLimitFOK(const korvel_char16* instrumentId, char buySell, char openClose, double price,
                                 int volume, const korvel_char16* orderRef, char hedge)
{
    return sendOrder("sendOrderLimitFOK",
                     orderDetail(instrumentId, buySell, openClose, number(price), volume, orderRef, hedge));
}

KORVEL_API int sendOrderMarket(const korvel_char16* instrumentId, char buySell, char openClose, int volume,
                               const korvel_char16* orderRef, char hedge)
{
    return sendOrder("sendOrderMarket", orderDetail(instrumentId, buySell, openClose, "", volume, orderRef, hedge));
}

KORVEL_API int sendOrderMarketFAK(const korvel_char16* instrumentId, char buySell, char openClose, int volume,
                                  const korvel_char16* orderRef, char hedge)
{
    return sendOrder("sendOrderMarketFAK", orderDetail(instrumentId, buySell, openClose, "", volume, orderRef, hedge));
}

KORVEL_API int sendOrderMarketFOK(const korvel_char16* instrumentId, char buySell, char openClose, int volume,
                                  const korvel_char16* orderRef, char hedge)
{
    return sendOrder("sendOrderMarketFOK", orderDetail(instrumentId, buySell, openClose, "", volume, orderRef, hedge));
}

KORVEL_API void cancelOrderCTP(const korvel_char16* exchange, const korvel_char16* instrumentId,
                               const korvel_char16* orderSysId)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    record("cancelOrderCTP", utf8(exchange) + "|" + utf8(instrumentId) + "|" + utf8(orderSysId));
}

KORVEL_API void logInfo(const korvel_char16* message, const korvel_char16* accessToken)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Log calls bypass record(), so they appear in neither fake_calls nor fake_callCount. Each
    // entry ends with a newline, which leaves an empty last part that the reading side has to
    // skip.
    g_state.logLines += "I:" + utf8(message) + "\n";
    g_state.tokens["logInfo"] = utf8(accessToken);
}

KORVEL_API void logError(const korvel_char16* message, const korvel_char16* accessToken)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_state.logLines += "E:" + utf8(message) + "\n";
    g_state.tokens["logError"] = utf8(accessToken);
}
#endif

} // extern "C"
