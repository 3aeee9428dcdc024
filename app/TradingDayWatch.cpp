#include "app/TradingDayWatch.h"

#include <QDate>
#include <QTime>

namespace {
// Past this the clock has certainly crossed an opening (a machine that slept).
constexpr qint64 kLongGapMs = 3LL * 24 * 60 * 60 * 1000;

bool isWeekday(const QDate& date)
{
    return date.dayOfWeek() >= Qt::Monday && date.dayOfWeek() <= Qt::Friday;
}
} // namespace

bool TradingDayWatch::isTradingDayText(const QString& text)
{
    if (text.size() != 8)
        return false;
    int digits[8];
    for (int i = 0; i < 8; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        digits[i] = c.unicode() - '0';
    }
    // By hand: every datagram carries its day, and Qt's parser asks the
    // system's time zone on every call.
    const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    return QDate(year, digits[4] * 10 + digits[5], digits[6] * 10 + digits[7]).isValid();
}

bool TradingDayWatch::noteTradingDay(const QString& day)
{
    if (day == m_tradingDay)
        return false;
    if (!isTradingDayText(day))
        return false;
    if (m_tradingDay.isEmpty()) {
        m_tradingDay = day;
        return false;
    }
    // yyyyMMdd texts sort as their days do.
    if (day <= m_tradingDay)
        return false;
    m_tradingDay = day;
    return true;
}

bool TradingDayWatch::noteTime(const QDateTime& now)
{
    if (!now.isValid())
        return false;
    const QDateTime previous = m_lastTime;
    m_lastTime = now;
    if (!previous.isValid() || now <= previous)
        return false;
    if (previous.msecsTo(now) > kLongGapMs)
        return true;
    static const QTime opens[] = {QTime(8, 55), QTime(20, 55)};
    for (QDate date = previous.date(); date <= now.date(); date = date.addDays(1)) {
        if (!isWeekday(date))
            continue;
        for (const QTime& open : opens) {
            const QDateTime moment(date, open, now.timeSpec());
            if (previous < moment && moment <= now)
                return true;
        }
    }
    return false;
}
