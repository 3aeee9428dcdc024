/*
 * Moves a date on to the next weekday from 18:00 or at a weekend: Tuesday 17:59 stays Tuesday,
 * 18:00 gives Wednesday.
 */
#include "sim/core/TradingDay.h"

namespace {
QDate nextWorkingDay(QDate date)
{
    do {
        date = date.addDays(1);
    } while (date.dayOfWeek() >= 6);
    return date;
}
} // namespace

QString TradingDay::of(const QDateTime& moment)
{
    QDate date = moment.date();
    if (moment.time() >= QTime(18, 0))
        date = nextWorkingDay(date);
    else if (date.dayOfWeek() >= 6)
        date = nextWorkingDay(date);
    return date.toString(QStringLiteral("yyyyMMdd"));
}
