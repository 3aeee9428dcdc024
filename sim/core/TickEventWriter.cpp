/*
 * Appends one quote as a line of JSON text to a byte array the caller owns, so several ticks can
 * be gathered in one buffer. append writes the keys as fixed literals and hands each value to a
 * helper: texts are quoted and turned from UTF-16 into UTF-8, numbers go through std::to_chars,
 * which ignores the locale. No state is kept between calls, and what the array already holds is
 * left as it is.
 */
#include "sim/core/TickEventWriter.h"

#include <charconv>
#include <cmath>

namespace {
void appendInteger(QByteArray& out, long long value)
{
    // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out of
    // room and its error code is not looked at.
    char digits[24];
    const auto done = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, static_cast<int>(done.ptr - digits));
}

// The size of c decides between one and four bytes: U+4E2D takes three, e4 b8 ad. Surrogates are
// not refused here, so appendString has to pair or replace them first.
void appendUtf8(QByteArray& out, char32_t c)
{
    if (c < 0x80) {
        out.append(static_cast<char>(c));
    } else if (c < 0x800) {
        out.append(static_cast<char>(0xc0 | (c >> 6)));
        out.append(static_cast<char>(0x80 | (c & 0x3f)));
    } else if (c < 0x10000) {
        out.append(static_cast<char>(0xe0 | (c >> 12)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
        out.append(static_cast<char>(0x80 | (c & 0x3f)));
    } else {
        out.append(static_cast<char>(0xf0 | (c >> 18)));
        out.append(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
        out.append(static_cast<char>(0x80 | (c & 0x3f)));
    }
}

// Writes five [price,volume] pairs whatever they hold, because TickRecordFill finds a level by its
// position in the array.
void appendLevels(QByteArray& out, const SimBookLevel* side)
{
    out.append('[');
    for (int k = 0; k < 5; ++k) {
        if (k > 0)
            out.append(',');
        out.append('[');
        TickEventWriter::appendDouble(out, side[k].price);
        out.append(',');
        appendInteger(out, side[k].volume);
        out.append(']');
    }
    out.append(']');
}
} // namespace

void TickEventWriter::appendDouble(QByteArray& out, double value)
{
    if (!std::isfinite(value)) {
        out.append("null");
        return;
    }
    // The shortest form of a double needs at most 24 characters, as in -2.2250738585072014e-308.
    char digits[32];
    const auto done = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, static_cast<int>(done.ptr - digits));
}

void TickEventWriter::appendString(QByteArray& out, const QString& text)
{
    out.append('"');
    const int size = text.size();
    const QChar* chars = text.constData();
    for (int i = 0; i < size; ++i) {
        const char16_t c = chars[i].unicode();
        if (c == '"' || c == '\\') {
            out.append('\\');
            out.append(static_cast<char>(c));
        } else if (c < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out.append("\\u00");
            out.append(hex[c >> 4]);
            out.append(hex[c & 0xf]);
        } else if (c >= 0xd800 && c < 0xdc00 && i + 1 < size && chars[i + 1].unicode() >= 0xdc00 &&
                   chars[i + 1].unicode() < 0xe000) {
            // The pair d83d de00 gives 0x10000 + (0x3d << 10) + 0x200 = 0x1f600. The low half is
            // used up here, so i steps over it.
            appendUtf8(out, 0x10000 + ((char32_t(c) - 0xd800) << 10) + (chars[i + 1].unicode() - 0xdc00));
            ++i;
        } else if (c >= 0xd800 && c < 0xe000) {
            appendUtf8(out, 0xfffd); // half a pair is no character
        } else {
            appendUtf8(out, c);
        }
    }
    out.append('"');
}

void TickEventWriter::append(QByteArray& out, const SimQuote& q, const QString& tradingDay)
{
    out.append("{\"event\":\"tick\",\"tick\":{\"instrument\":");
    appendString(out, q.instrument);
    out.append(",\"exchange\":");
    appendString(out, q.exchange);
    out.append(",\"tradingDay\":");
    appendString(out, tradingDay);
    out.append(",\"last\":");
    appendDouble(out, q.last);
    out.append(",\"preSettlement\":");
    appendDouble(out, q.preSettlement);
    out.append(",\"preClose\":");
    appendDouble(out, q.preClose);
    out.append(",\"preOpenInterest\":");
    appendDouble(out, q.preOpenInterest);
    out.append(",\"open\":");
    appendDouble(out, q.open);
    out.append(",\"high\":");
    appendDouble(out, q.high);
    out.append(",\"low\":");
    appendDouble(out, q.low);
    out.append(",\"volume\":");
    appendInteger(out, q.volume);
    out.append(",\"turnover\":");
    appendDouble(out, q.turnover);
    out.append(",\"openInterest\":");
    appendDouble(out, q.openInterest);
    out.append(",\"upperLimit\":");
    appendDouble(out, q.upperLimit);
    out.append(",\"lowerLimit\":");
    appendDouble(out, q.lowerLimit);
    out.append(",\"updateTime\":");
    appendString(out, q.updateTime);
    out.append(",\"updateMillisec\":");
    appendInteger(out, q.updateMillisec);
    out.append(",\"bids\":");
    appendLevels(out, q.bids);
    out.append(",\"asks\":");
    appendLevels(out, q.asks);
    out.append("}}\n");
}
