/*
 * Parses one JSON line in a single pass, without building a document, and fills a MarketTick if
 * the line is a tick event. read walks the outer object with a Cursor and hands the value under
 * "tick" to readTickObject, which stores the known fields; other values are skipped but still
 * checked for grammar. A failed step declines the whole line and leaves the caller's record
 * untouched. That covers broken JSON and also valid JSON this reader does not handle, such as
 * escapes or repeated keys. A known field of the wrong type does not decline the line: it reads as
 * 0 or empty.
 */
#include "sim/core/TickEventReader.h"

#include "sim/core/TickRecordFill.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {
// Bounds the recursion of skipValue, so a line of endless opening brackets cannot exhaust the
// stack.
constexpr int kMaxDepth = 32;

// The keys of one object that the reader does not look at: each may come
// once too, as a key repeated is where JSON readers part ways.
class OtherKeys {
public:
    // False for a repeated key and also for a 17th distinct one; both decline the line. The views
    // point into the line itself, so the line must outlive this object.
    bool addOnce(const char* key, std::size_t length)
    {
        const std::string_view name(key, length);
        for (int i = 0; i < m_count; ++i) {
            if (m_keys[i] == name)
                return false;
        }
        if (m_count == kMax)
            return false;
        m_keys[m_count++] = name;
        return true;
    }

private:
    static constexpr int kMax = 16;
    std::string_view m_keys[kMax];
    int m_count = 0;
};

// A cursor over one line. Every read either succeeds or makes the whole line
// declined (returns false), so a half-read line never fills a record.
class Cursor {
public:
    Cursor(const char* begin, const char* end) : m_p(begin), m_end(end) {}

    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }
    bool atEnd() const { return m_p >= m_end; }
    // Skips white space, then consumes c if it comes next. On a mismatch nothing but white space
    // is consumed, so callers can use it to try for an optional character such as a comma.
    bool take(char c)
    {
        skipSpace();
        if (m_p < m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }
    // The next significant character, left in place; '\0' at the end, which matches no value and
    // so makes the caller fail.
    char peek()
    {
        skipSpace();
        return m_p < m_end ? *m_p : '\0';
    }

    // A text of printable ASCII without escapes; its bytes between the quotes.
    bool string(const char** text, std::size_t* length)
    {
        if (!take('"'))
            return false;
        const char* start = m_p;
        while (m_p < m_end) {
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                *text = start;
                *length = static_cast<std::size_t>(m_p - start);
                ++m_p;
                return true;
            }
            // Control characters, bytes outside ASCII and backslashes decline the line, so the
            // bytes between the quotes are the text itself and need no decoding.
            if (c < 0x20 || c >= 0x80 || c == '\\')
                return false;
            ++m_p;
        }
        return false;
    }

    // Past the run of decimal digits that starts at p.
    const char* digitsEnd(const char* p) const
    {
        while (p < m_end && *p >= '0' && *p <= '9')
            ++p;
        return p;
    }

    // A number in JSON's grammar, valued as QJsonValue::toDouble values it:
    // an integer literal that fits 64 bits through that integer, any other
    // through the nearest double. Declines what overflows or underflows.
    bool number(double* value, bool* integral, long long* integer)
    {
        skipSpace();
        // The literal is scanned by hand first, because from_chars alone is looser than JSON: it
        // would take "inf" or "nan".
        const char* start = m_p;
        const char* p = m_p;
        if (p < m_end && *p == '-')
            ++p;
        if (p >= m_end)
            return false;
        // A leading zero stands alone. In "012" the number ends after the 0, and the caller then
        // finds a 1 where it needs a comma or a bracket.
        if (*p == '0') {
            ++p;
        } else if (*p >= '1' && *p <= '9') {
            p = digitsEnd(p);
        } else {
            return false;
        }
        bool isInt = true;
        if (p < m_end && *p == '.') {
            isInt = false;
            const char* digits = p + 1;
            p = digitsEnd(digits);
            // JSON wants at least one digit after the point, so "5." is declined; the exponent
            // below follows the same rule.
            if (p == digits)
                return false;
        }
        if (p < m_end && (*p == 'e' || *p == 'E')) {
            isInt = false;
            ++p;
            if (p < m_end && (*p == '+' || *p == '-'))
                ++p;
            const char* digits = p;
            p = digitsEnd(digits);
            if (p == digits)
                return false;
        }
        // The cursor moves before the conversion; there is no need to move it back on failure,
        // since the whole line is then declined.
        m_p = p;
        if (isInt) {
            long long n = 0;
            const auto done = std::from_chars(start, p, n);
            // An integer too large for 64 bits, such as 9223372036854775808, fails here and falls
            // through to the double below.
            if (done.ec == std::errc() && done.ptr == p) {
                *value = static_cast<double>(n);
                *integral = true;
                *integer = n;
                return true;
            }
        }
        double d = 0;
        const auto done = std::from_chars(start, p, d);
        if (done.ec != std::errc() || done.ptr != p || !std::isfinite(d))
            return false;
        // Covers zero and subnormal values. "0.00" and "0e5" pass, "-0.0" is declined for its
        // sign, and "1e-310" for the nonzero digit before its exponent.
        if (d == 0 || std::fabs(d) < DBL_MIN) {
            // Readers differ on negative zero and on what underflows; zero
            // is read alike only when it is written as a plain zero.
            if (std::signbit(d))
                return false;
            for (const char* q = start; q < p && *q != 'e' && *q != 'E'; ++q) {
                if (*q >= '1' && *q <= '9')
                    return false;
            }
        }
        *value = d;
        *integral = false;
        *integer = 0;
        return true;
    }

    // Matches the word's bytes without looking at what follows; "truex" fails at the caller's next
    // take.
    bool literal(const char* word)
    {
        skipSpace();
        const std::size_t length = std::strlen(word);
        if (static_cast<std::size_t>(m_end - m_p) < length || std::memcmp(m_p, word, length) != 0)
            return false;
        m_p += length;
        return true;
    }

    // Moves past one value of whatever type, checking it as strictly as a value that is kept.
    // Nested objects may not repeat a key either. depth counts the containers around the value,
    // and exceeding kMaxDepth declines the line.
    bool skipValue(int depth)
    {
        if (depth > kMaxDepth)
            return false;
        switch (peek()) {
        case '"': {
            const char* text;
            std::size_t length;
            return string(&text, &length);
        }
        case '{':
            take('{');
            // The empty object is handled first because the loop requires a key. For the same
            // reason a trailing comma is declined: after it, string finds a bracket instead of a
            // quote.
            if (take('}'))
                return true;
            {
                OtherKeys keys;
                do {
                    const char* key;
                    std::size_t length;
                    if (!string(&key, &length) || !keys.addOnce(key, length) || !take(':') || !skipValue(depth + 1))
                        return false;
                } while (take(','));
            }
            return take('}');
        case '[':
            take('[');
            if (take(']'))
                return true;
            do {
                if (!skipValue(depth + 1))
                    return false;
            } while (take(','));
            return take(']');
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default: {
            double d;
            bool integral;
            long long n;
            return number(&d, &integral, &n);
        }
        }
    }

    // A value read as QJsonValue::toDouble reads it: 0 for what is no number.
    bool toDouble(double* value)
    {
        // Just a minus sign or a digit can start a JSON number; other values are skipped and count
        // as 0.
        const char c = peek();
        if (c == '-' || (c >= '0' && c <= '9')) {
            bool integral;
            long long n;
            return number(value, &integral, &n);
        }
        *value = 0;
        return skipValue(1);
    }

    // As QJsonValue::toInt(): only a number that is exactly an int, else 0.
    bool toInt(std::int32_t* value)
    {
        *value = 0;
        const char c = peek();
        if (!(c == '-' || (c >= '0' && c <= '9')))
            return skipValue(1);
        double d;
        bool integral;
        long long n;
        if (!number(&d, &integral, &n))
            return false;
        if (integral) {
            // Outside the int range the value stays 0: 3000000000 reads as 0, not as a wrapped
            // number.
            if (n >= INT_MIN && n <= INT_MAX)
                *value = static_cast<std::int32_t>(n);
        } else if (d >= INT_MIN && d <= INT_MAX && d == std::trunc(d)) {
            *value = static_cast<std::int32_t>(d);
        }
        return true;
    }

    // As GbkText::copyTo of QJsonValue::toString(): an ASCII text is its own
    // GBK, cut to the field; what is no text leaves the field empty.
    bool toText(char* field, std::size_t width)
    {
        if (peek() != '"')
            return skipValue(1);
        const char* text;
        std::size_t length;
        if (!string(&text, &length))
            return false;
        // Copies at most width - 1 bytes and writes no terminator; the ending zero comes from the
        // record, which read clears beforehand.
        std::memcpy(field, text, length < width - 1 ? length : width - 1);
        return true;
    }

    // One side of the book: [[price, volume], ...], five levels read.
    bool toLevels(MarketDepthLevel* levels, bool bids)
    {
        if (peek() != '[')
            return skipValue(1);
        take('[');
        if (take(']'))
            return true;
        int k = 0;
        do {
            // Levels past the fifth, and entries that are not arrays, are checked and dropped.
            // Such an entry still uses up its position, so [5, [10, 2]] fills the second level and
            // leaves the first as it was.
            if (k >= 5 || peek() != '[') {
                if (!skipValue(2))
                    return false;
            } else {
                take('[');
                if (!take(']')) {
                    int index = 0;
                    do {
                        double value = 0;
                        // Position 0 is the price and 1 the volume; further elements are skipped.
                        // With [[3500, 12, 7]] as bids, the first level gets bidPrice 3500 and
                        // bidVolume 12, and the 7 is dropped.
                        if (index < 2) {
                            if (!toDouble(&value))
                                return false;
                            double& slot = bids ? (index == 0 ? levels[k].bidPrice : levels[k].bidVolume)
                                                : (index == 0 ? levels[k].askPrice : levels[k].askVolume);
                            slot = value;
                        } else if (!skipValue(3)) {
                            return false;
                        }
                        ++index;
                    } while (take(','));
                    if (!take(']'))
                        return false;
                }
            }
            ++k;
        } while (take(','));
        return take(']');
    }

private:
    const char* m_p;
    const char* m_end;
};

// key is not null-terminated, so it is compared by length and bytes.
bool is(const char* key, std::size_t length, std::string_view name)
{
    return std::string_view(key, length) == name;
}

// The tick object's known keys, in one table: each may come once.
enum Field : unsigned {
    Instrument,
    Exchange,
    TradingDay,
    Last,
    PreSettlement,
    PreClose,
    PreOpenInterest,
    Open,
    High,
    Low,
    Volume,
    Turnover,
    OpenInterest,
    UpperLimit,
    LowerLimit,
    UpdateTime,
    UpdateMillisec,
    Bids,
    Asks,
    FieldCount
};

// Indexed by Field, so names and enumerators must keep the same order; fieldOf turns a position in
// this table straight into a Field.
constexpr std::string_view kFieldNames[FieldCount] = {
    "instrument", "exchange",        "tradingDay",   "last",       "preSettlement",
    "preClose",   "preOpenInterest", "open",         "high",       "low",
    "volume",     "turnover",        "openInterest", "upperLimit", "lowerLimit",
    "updateTime", "updateMillisec",  "bids",         "asks"};

// The matching Field, or -1 for a key the tick does not use.
int fieldOf(const char* key, std::size_t length)
{
    for (unsigned f = 0; f < FieldCount; ++f) {
        if (is(key, length, kFieldNames[f]))
            return static_cast<int>(f);
    }
    return -1;
}

// Reads the object under "tick" into a record that the caller has cleared; keys that are absent
// keep their zeros, and an empty object is accepted. On failure the record may be half filled,
// which is why read passes its own local one.
bool readTickObject(Cursor& in, MarketTick* tick)
{
    if (!in.take('{'))
        return false;
    if (in.take('}'))
        return true;
    // One bit per Field, set when its key is met. The 19 fields fit an unsigned of 32 bits; a list
    // grown beyond that needs a wider type here.
    unsigned seen = 0;
    OtherKeys others;
    do {
        const char* key;
        std::size_t length;
        if (!in.string(&key, &length) || !in.take(':'))
            return false;
        const int field = fieldOf(key, length);
        if (field < 0) {
            if (!others.addOnce(key, length) || !in.skipValue(2))
                return false;
            continue;
        }
        // Which of two equal keys a reader keeps is its own affair.
        if (seen & (1u << field))
            return false;
        seen |= 1u << field;
        bool ok = true;
        switch (static_cast<Field>(field)) {
        case Instrument:
            ok = in.toText(tick->instrumentId, sizeof tick->instrumentId);
            break;
        case Exchange:
            ok = in.toText(tick->exchangeId, sizeof tick->exchangeId);
            break;
        case TradingDay:
            // The trading day goes into reserved0, limited to 8 characters and the terminating
            // zero.
            ok = in.toText(tick->reserved0, 9);
            break;
        case UpdateTime:
            ok = in.toText(tick->updateTime, sizeof tick->updateTime);
            break;
        case UpdateMillisec: {
            std::int32_t ms;
            ok = in.toInt(&ms);
            tick->updateMillisec = ms;
            break;
        }
        case Volume: {
            double volume;
            ok = in.toDouble(&volume);
            tick->volume = TickRecordFill::volumeOf(volume);
            break;
        }
        case Bids:
        case Asks: {
            MarketDepthLevel levels[5];
            // Each level holds both the bid and the ask, so the present levels are copied out
            // first and the new side is laid over them. Starting from an empty array would wipe
            // the side read earlier.
            std::memcpy(levels, tick->levels, sizeof levels);
            ok = in.toLevels(levels, field == Bids);
            std::memcpy(tick->levels, levels, sizeof levels);
            break;
        }
        default: {
            double value;
            // The remaining fields are plain doubles, so they share one read and the inner switch
            // picks the target.
            ok = in.toDouble(&value);
            switch (static_cast<Field>(field)) {
            case Last:
                tick->lastPrice = value;
                break;
            case PreSettlement:
                tick->preSettlementPrice = value;
                break;
            case PreClose:
                tick->preClosePrice = value;
                break;
            case PreOpenInterest:
                tick->preOpenInterest = value;
                break;
            case Open:
                tick->openPrice = value;
                break;
            case High:
                tick->highestPrice = value;
                break;
            case Low:
                tick->lowestPrice = value;
                break;
            case Turnover:
                tick->turnover = value;
                break;
            case OpenInterest:
                tick->openInterest = value;
                break;
            case UpperLimit:
                tick->upperLimitPrice = value;
                break;
            case LowerLimit:
                tick->lowerLimitPrice = value;
                break;
            default:
                break;
            }
        }
        }
        if (!ok)
            return false;
    } while (in.take(','));
    return in.take('}');
}
} // namespace

// The line is taken when it is one object with an "event" equal to "tick" and a "tick" object, and
// has no "id". The keys may come in either order, so both conditions are tested at the end. False
// means declined, not necessarily invalid JSON.
bool TickEventReader::read(const char* line, std::size_t size, MarketTick* tick)
{
    MarketTick record;
    // Clearing the record gives absent fields a value of 0 and ends the texts that toText copies
    // in.
    std::memset(&record, 0, sizeof record);
    Cursor in(line, line + size);
    if (!in.take('{'))
        return false;
    bool isTick = false;
    bool hasTick = false;
    bool hasEvent = false;
    OtherKeys others;
    if (!in.take('}')) {
        do {
            const char* key;
            std::size_t length;
            if (!in.string(&key, &length) || !in.take(':'))
                return false;
            if (is(key, length, "event")) {
                const char* name;
                std::size_t nameLength;
                // An event name that is not a string, or a second "event", declines the line.
                if (hasEvent || !in.string(&name, &nameLength))
                    return false;
                hasEvent = true;
                isTick = is(name, nameLength, "tick");
            } else if (is(key, length, "tick")) {
                if (hasTick || !readTickObject(in, &record))
                    return false;
                hasTick = true;
            } else if (is(key, length, "id")) {
                return false; // a reply, or a line that looks like one
            } else if (!others.addOnce(key, length) || !in.skipValue(1)) {
                return false;
            }
        } while (in.take(','));
        if (!in.take('}'))
            return false;
    }
    in.skipSpace();
    // White space such as a line end may follow the object; a second value or stray text declines
    // the line.
    if (!in.atEnd() || !isTick || !hasTick)
        return false;
    // The caller's record is written here and nowhere else, after the last check has passed.
    std::memcpy(tick, &record, sizeof record);
    return true;
}
