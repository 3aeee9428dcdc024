#include "base/DecimalText.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

namespace {
constexpr int kMaxDecimals = 9;
constexpr double kScales[kMaxDecimals + 1] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
constexpr quint64 kIntegerScales[kMaxDecimals + 1] = {1ull,      10ull,      100ull,      1000ull,      10000ull,
                                                      100000ull, 1000000ull, 10000000ull, 100000000ull, 1000000000ull};
// Below 2^50: the fraction of the scaled value is exact, the integer fits.
constexpr double kScaledLimit = 1e15;
// Sign, 15 digits, 4 group separators or a point and 9 decimals.
constexpr int kBufferSize = 32;

const QLocale& chineseLocale()
{
    static const QLocale locale(QLocale::Chinese, QLocale::China);
    return locale;
}

// value * 10^decimals rounded to the nearest integer, in magnitude, when that
// is certainly what the exact decimal expansion of `value` rounds to.
bool roundedScaled(double value, int decimals, quint64& rounded)
{
    if (decimals < 0 || decimals > kMaxDecimals)
        return false;
    const double scaled = std::fabs(value * kScales[decimals]);
    if (!(scaled < kScaledLimit)) // also NaN and the infinities
        return false;
    // Truncation is the floor here, and both it and the fraction are exact.
    const auto whole = static_cast<quint64>(scaled);
    const double fraction = scaled - static_cast<double>(whole);
    // The product is off the exact one by at most half a unit in its last
    // place (at most scaled * 2^-53), so it can only pass a half by landing on
    // it. Anything within twice that of a half, exact ties included, is Qt's.
    if (std::fabs(fraction - 0.5) <= scaled * 0x1p-52)
        return false;
    rounded = whole + (fraction > 0.5 ? 1 : 0);
    return rounded != 0 || !std::signbit(value);
}

// Writes the decimal digits of `n` backwards, ending before `end`, at least
// `minDigits` of them; returns where they start.
char16_t* digitsBefore(char16_t* end, quint64 n, int minDigits = 1)
{
    static constexpr char pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                    "8081828384858687888990919293949596979899";
    char16_t* p = end;
    while (n >= 100) {
        const auto pair = static_cast<unsigned>(n % 100) * 2;
        n /= 100;
        *--p = static_cast<char16_t>(pairs[pair + 1]);
        *--p = static_cast<char16_t>(pairs[pair]);
    }
    if (n >= 10) {
        *--p = static_cast<char16_t>(u'0' + n % 10);
        n /= 10;
    }
    *--p = static_cast<char16_t>(u'0' + n);
    while (end - p < minDigits)
        *--p = u'0';
    return p;
}

// The fast text before `end`: returns its start, or nullptr where Qt decides.
char16_t* fixedBefore(char16_t* end, double value, int decimals)
{
    quint64 rounded = 0;
    if (!roundedScaled(value, decimals, rounded))
        return nullptr;
    const quint64 scale = kIntegerScales[decimals];
    char16_t* p = end;
    if (decimals > 0) {
        p = digitsBefore(p, rounded % scale, decimals);
        *--p = u'.';
    }
    p = digitsBefore(p, rounded / scale);
    if (value < 0)
        *--p = u'-';
    return p;
}

QString qtFixed(double value, int decimals)
{
    // The library's mark for a price it does not have: Qt writes all 309
    // digits, which costs tens of microseconds each time.
    if (value == DBL_MAX && decimals >= 0 && decimals <= kMaxDecimals) {
        static const std::array<QString, kMaxDecimals + 1> texts = [] {
            std::array<QString, kMaxDecimals + 1> t;
            for (int d = 0; d <= kMaxDecimals; ++d)
                t[static_cast<size_t>(d)] = QString::number(DBL_MAX, 'f', d);
            return t;
        }();
        return texts[static_cast<size_t>(decimals)];
    }
    return QString::number(value, 'f', decimals);
}

QString fromBuffer(const char16_t* begin, const char16_t* end)
{
    return QString(reinterpret_cast<const QChar*>(begin), static_cast<int>(end - begin));
}
} // namespace

QString DecimalText::fixed(double value, int decimals)
{
    char16_t buffer[kBufferSize];
    char16_t* const end = buffer + kBufferSize;
    if (const char16_t* begin = fixedBefore(end, value, decimals))
        return fromBuffer(begin, end);
    return qtFixed(value, decimals);
}

QString DecimalText::fixed(double value, int decimals, QLatin1String prefix, QLatin1String suffix)
{
    char16_t buffer[kBufferSize];
    char16_t* const end = buffer + kBufferSize;
    const char16_t* begin = fixedBefore(end, value, decimals);
    if (!begin)
        return prefix + qtFixed(value, decimals) + suffix;
    const int length = static_cast<int>(end - begin);
    QString text(prefix.size() + length + suffix.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : prefix)
        *out++ = QLatin1Char(c);
    std::copy(begin, static_cast<const char16_t*>(end), reinterpret_cast<char16_t*>(out));
    out += length;
    for (const char c : suffix)
        *out++ = QLatin1Char(c);
    return text;
}

QString DecimalText::grouped(double value)
{
    quint64 rounded = 0;
    if (!roundedScaled(value, 0, rounded))
        return chineseLocale().toString(value, 'f', 0);
    char16_t buffer[kBufferSize];
    char16_t* const end = buffer + kBufferSize;
    char16_t* p = end;
    for (;;) {
        if (rounded < 1000) {
            p = digitsBefore(p, rounded);
            break;
        }
        p = digitsBefore(p, rounded % 1000, 3);
        *--p = u',';
        rounded /= 1000;
    }
    if (value < 0)
        *--p = u'-';
    return fromBuffer(p, end);
}

QString DecimalText::integer(qint64 value)
{
    // Depth volumes and volume steps are mostly small: their texts are made
    // once and shared.
    constexpr int sharedCount = 1000;
    if (value >= 0 && value < sharedCount) {
        static const std::array<QString, sharedCount> small = [] {
            std::array<QString, sharedCount> t;
            for (int n = 0; n < sharedCount; ++n)
                t[static_cast<size_t>(n)] = QString::number(n);
            return t;
        }();
        return small[static_cast<size_t>(value)];
    }
    char16_t buffer[kBufferSize];
    char16_t* const end = buffer + kBufferSize;
    // Negated as unsigned, so that the lowest value has its magnitude too.
    const quint64 magnitude = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    char16_t* p = digitsBefore(end, magnitude);
    if (value < 0)
        *--p = u'-';
    return fromBuffer(p, end);
}
