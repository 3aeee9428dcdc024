#pragma once

#include <QDateTime>
#include <QString>

// Notices that the broker has moved to a new trading day while the panel stays
// logged in, from every sign the panel has: the trading day that position
// details, fills and the trading library's notice carry, and the clock entering
// a session's opening auction (night 20:55, day 08:55, Monday to Friday) after
// the market's pause. Plain: it reads no clock and owns no timer; the window
// feeds it and runs the full requery on each sign.
class TradingDayWatch {
public:
    // day as yyyyMMdd. True when it is later than every day seen before; the
    // first day is only remembered, and an earlier day (a late datagram of the
    // old day) or a text that is not a day changes nothing.
    bool noteTradingDay(const QString& day);
    // True when the clock has passed the start of an opening auction since the
    // previous call. The first call only remembers the time; a clock set back
    // starts again from there.
    bool noteTime(const QDateTime& now);

    QString tradingDay() const { return m_tradingDay; }
    static bool isTradingDayText(const QString& text);

private:
    QString m_tradingDay;
    QDateTime m_lastTime;
};
