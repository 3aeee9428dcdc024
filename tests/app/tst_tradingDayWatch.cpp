// The signs of a new trading day (TradingDayWatch) and the once-a-second rule
// of the full requery (RequeryThrottle): plain classes, fed sequences of days,
// clock readings and requests.
#include "app/RequeryThrottle.h"
#include "app/TradingDayWatch.h"

#include <QtTest>

namespace {
// The readings are in local time, the default of a QDateTime built from a date and a time, so
// at(16, 20, 55) is 20:55:00 on Wednesday the 16th.
QDateTime at(int day, int hour, int minute, int second = 0)
{
    // December 2026: the 14th is a Monday, the 19th a Saturday.
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second));
}
} // namespace

// Each slot runs once per row of its _data twin and builds its own watch or throttle, so what one
// row remembers never reaches the next. The letters or answers collected along the row are
// compared as a whole, which shows the full sequence when a row fails.
class TradingDayWatchTest : public QObject {
    Q_OBJECT
private slots:
    void tradingDaysSeenInTurn_data();
    void tradingDaysSeenInTurn();
    void clockPassingAnOpen_data();
    void clockPassingAnOpen();
    void requeriesAtMostOnceASecond_data();
    void requeriesAtMostOnceASecond();
};

void TradingDayWatchTest::tradingDaysSeenInTurn_data()
{
    QTest::addColumn<QStringList>("days");
    // One letter per day seen: "n" a new day (requery), "-" nothing.
    QTest::addColumn<QString>("signs");
    QTest::addColumn<QString>("known");

    QTest::newRow("the first day is only remembered") << QStringList{"20261216"} << "-"
                                                      << "20261216";
    QTest::newRow("the same day again and again") << QStringList{"20261216", "20261216", "20261216"} << "---"
                                                  << "20261216";
    QTest::newRow("the next day once, whatever repeats it") << QStringList{"20261216", "20261217", "20261217"} << "-n-"
                                                            << "20261217";
    QTest::newRow("over a weekend") << QStringList{"20261218", "20261221"} << "-n"
                                    << "20261221";
    // The 17th is new once. The 16th after it is older and gives nothing, and the second 17th
    // gives nothing either, because the known day never went back to the 16th.
    QTest::newRow("a late datagram of the old day does not step back")
        << QStringList{"20261216", "20261217", "20261216", "20261217"} << "-n--"
        << "20261217";
    // Eight inputs, eight dashes: 20261216 is the one real day and, being the first, is only
    // remembered. The others have seven or nine digits, dashes, letters, nothing at all, or a
    // month 13.
    QTest::newRow("empty fields and junk are no day")
        << QStringList{"", "20261216", "", "2026121", "2026-12-17", "20261340", "abcdefgh", "202612170"} << "--------"
        << "20261216";
    // Junk does not count as the first day, so the 16th is still remembered silently and the 17th
    // is the first sign.
    QTest::newRow("junk before the first day") << QStringList{"x", "20261216", "20261217"} << "--n"
                                               << "20261217";
}

void TradingDayWatchTest::tradingDaysSeenInTurn()
{
    QFETCH(QStringList, days);
    QFETCH(QString, signs);
    QFETCH(QString, known);
    TradingDayWatch watch;
    QString seen;
    for (const QString& day : days)
        seen += watch.noteTradingDay(day) ? QLatin1Char('n') : QLatin1Char('-');
    QCOMPARE(seen, signs);
    // The signs alone would not show a day taken over silently, so the day the watch ends with is
    // compared too.
    QCOMPARE(watch.tradingDay(), known);
}

void TradingDayWatchTest::clockPassingAnOpen_data()
{
    QTest::addColumn<QList<QDateTime>>("times");
    // One letter per reading: "o" an opening passed since the reading before, "-" nothing.
    QTest::addColumn<QString>("signs");

    QTest::newRow("the first reading only remembers, even inside the auction")
        << QList<QDateTime>{at(16, 20, 57)} << "-";
    // The last reading is one second before the edge that the next row steps over.
    QTest::newRow("a second at a time through the afternoon pause")
        << QList<QDateTime>{at(16, 15, 30), at(16, 18, 0), at(16, 20, 54, 59)} << "---";
    // The edge belongs to the opening: 20:55:00 itself already gives the sign.
    QTest::newRow("into the night auction") << QList<QDateTime>{at(16, 20, 54, 59), at(16, 20, 55, 0)} << "-o";
    QTest::newRow("once for the auction, not for every second in it")
        << QList<QDateTime>{at(16, 20, 54, 59), at(16, 20, 55, 0), at(16, 20, 56, 0), at(16, 21, 0, 0),
                            at(16, 21, 30, 0)}
        << "-o---";
    QTest::newRow("into the day auction after the night") << QList<QDateTime>{at(17, 2, 30), at(17, 8, 55, 30)} << "-o";
    QTest::newRow("a jump over the auction (a machine that slept)")
        << QList<QDateTime>{at(16, 15, 0), at(16, 22, 0)} << "-o";
    // noteTime answers yes or no for one reading, so a jump from 08:00 to 21:00 gives one sign for
    // the morning and the evening opening together.
    QTest::newRow("both auctions in one jump count once") << QList<QDateTime>{at(16, 8, 0), at(16, 21, 0)} << "-o";
    QTest::newRow("inside the sessions nothing")
        << QList<QDateTime>{at(16, 9, 30), at(16, 11, 0), at(16, 14, 59)} << "---";
    // Going back to 20:50 gives no sign but becomes the reading to compare with, so 20:55:01
    // passes the opening again although 21:00 had been seen before.
    QTest::newRow("a clock set back starts again from there")
        << QList<QDateTime>{at(16, 21, 0), at(16, 20, 50), at(16, 20, 55, 1)} << "--o";
    QTest::newRow("Saturday morning and Sunday evening have no session")
        << QList<QDateTime>{at(19, 3, 0), at(19, 9, 0), at(20, 20, 0), at(20, 21, 0)} << "----";
    QTest::newRow("Monday's day session after the weekend") << QList<QDateTime>{at(20, 21, 0), at(21, 8, 56)} << "-o";
    // Monday 10:00 to Friday 10:00 has the same time of day at both ends, so comparing times
    // without their dates would miss the openings between.
    QTest::newRow("days away") << QList<QDateTime>{at(14, 10, 0), at(18, 10, 0)} << "-o";
}

void TradingDayWatchTest::clockPassingAnOpen()
{
    QFETCH(QList<QDateTime>, times);
    QFETCH(QString, signs);
    TradingDayWatch watch;
    QString seen;
    for (const QDateTime& time : times)
        seen += watch.noteTime(time) ? QLatin1Char('o') : QLatin1Char('-');
    QCOMPARE(seen, signs);
}

void TradingDayWatchTest::requeriesAtMostOnceASecond_data()
{
    // Each step: a request at the time ("r@ms") or the waiting requery firing ("f@ms").
    QTest::addColumn<QStringList>("steps");
    // What each request answered: "now", "wait <ms>" or "due"; a fire gives "fired".
    QTest::addColumn<QStringList>("answers");

    QTest::newRow("the first request runs at once") << QStringList{"r@5000"} << QStringList{"now"};
    QTest::newRow("a second apart, both at once") << QStringList{"r@5000", "r@6000"} << QStringList{"now", "now"};
    // The run at 5000 holds the next one back until 6000, so 5300 waits 700. The fire at 6000
    // counts as a run itself, so 6100 waits 900, until 7000.
    QTest::newRow("within the second: run when it is over")
        << QStringList{"r@5000", "r@5300", "f@6000", "r@6100"} << QStringList{"now", "wait 700", "fired", "wait 900"};
    // The request at 5100 starts the wait and those at 5200 and 5999 join it without a wait of
    // their own. At 7000 exactly 1000 ms have passed since the fire, which is enough.
    QTest::newRow("many requests within the second make one")
        << QStringList{"r@5000", "r@5100", "r@5200", "r@5999", "f@6000", "r@7000"}
        << QStringList{"now", "wait 900", "due", "due", "fired", "now"};
    // Counted from the later reading, the wait would be 8996000 ms, about two and a half hours.
    QTest::newRow("a clock set back does not wait for hours")
        << QStringList{"r@9000000", "r@5000"} << QStringList{"now", "now"};
}

void TradingDayWatchTest::requeriesAtMostOnceASecond()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, answers);
    RequeryThrottle throttle;
    QStringList seen;
    for (const QString& step : steps) {
        // The first two characters are the step's letter and the @ sign; the rest is the clock
        // reading in milliseconds.
        const qint64 ms = step.mid(2).toLongLong();
        if (step.startsWith(QLatin1Char('f'))) {
            // A fire step is valid only while a request is waiting, so a row that fires with
            // nothing due fails here.
            QVERIFY(throttle.isDue());
            throttle.fire(ms);
            seen << QStringLiteral("fired");
            continue;
        }
        const qint64 answer = throttle.request(ms);
        // Zero means run now and kAlreadyDue means that a requery is already waiting. Both are
        // sorted out first, because what is left is taken as the milliseconds to wait.
        if (answer == 0)
            seen << QStringLiteral("now");
        else if (answer == RequeryThrottle::kAlreadyDue)
            seen << QStringLiteral("due");
        else
            seen << QStringLiteral("wait %1").arg(answer);
    }
    QCOMPARE(seen, answers);
}

QTEST_MAIN(TradingDayWatchTest)
#include "tst_tradingDayWatch.moc"
