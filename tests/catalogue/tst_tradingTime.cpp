// The trading-hours test of the catalogue, driven through the clock seam.
#include "base/Clock.h"
#include "catalogue/InstrumentConfig.h"

#include <QtTest>

// The rows pin down these hours: Monday to Friday from 08:45:00.000 to 17:00:00.000, and from
// 20:30:00.000 to 02:33:00.000 of the next day, both ends included.
class TradingTimeTest : public QObject {
    Q_OBJECT
private slots:
    void init() { InstrumentConfig::instance()->resetForTesting(); }
    void cleanup()
    {
        // The replaced clock outlives the test that set it; without this reset the fixed moment
        // would reach later tests.
        Clock::reset();
        InstrumentConfig::instance()->resetForTesting();
    }

    void hours_data()
    {
        QTest::addColumn<QString>("when"); // local time, yyyy-MM-dd hh:mm:ss.zzz
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("trading");
        const QString live = QStringLiteral("180.168.146.187:10130");
        // 2026-12-21 is a Monday, 2026-12-26 a Saturday, 2026-12-27 a Sunday.
        QTest::newRow("Saturday 00:00:00.000") << "2026-12-26 00:00:00.000" << live << true;
        QTest::newRow("Saturday 02:33:00.000") << "2026-12-26 02:33:00.000" << live << true;
        // One millisecond past the inclusive end. The early hours of Saturday still count because
        // they belong to Friday's night session.
        QTest::newRow("Saturday 02:33:00.001") << "2026-12-26 02:33:00.001" << live << false;
        QTest::newRow("Saturday 10:00") << "2026-12-26 10:00:00.000" << live << false;
        QTest::newRow("Saturday 21:00") << "2026-12-26 21:00:00.000" << live << false;
        // Night sessions start on weekdays only, so the first hours of Sunday and Monday are
        // closed while those of Tuesday to Saturday are open.
        QTest::newRow("Sunday 00:30") << "2026-12-27 00:30:00.000" << live << false;
        QTest::newRow("Sunday 10:00") << "2026-12-27 10:00:00.000" << live << false;
        QTest::newRow("Sunday 21:00") << "2026-12-27 21:00:00.000" << live << false;
        QTest::newRow("Monday 00:30 (no night before)") << "2026-12-21 00:30:00.000" << live << false;
        QTest::newRow("Monday 08:44:59.999") << "2026-12-21 08:44:59.999" << live << false;
        QTest::newRow("Monday 08:45:00.000") << "2026-12-21 08:45:00.000" << live << true;
        QTest::newRow("Monday 17:00:00.000") << "2026-12-21 17:00:00.000" << live << true;
        QTest::newRow("Monday 17:00:00.001") << "2026-12-21 17:00:00.001" << live << false;
        QTest::newRow("Monday 20:29:59.999") << "2026-12-21 20:29:59.999" << live << false;
        QTest::newRow("Monday 20:30:00.000") << "2026-12-21 20:30:00.000" << live << true;
        QTest::newRow("Monday 23:59:59.999") << "2026-12-21 23:59:59.999" << live << true;
        QTest::newRow("Tuesday 00:00:00.000") << "2026-12-22 00:00:00.000" << live << true;
        QTest::newRow("Tuesday 02:33:00.000") << "2026-12-22 02:33:00.000" << live << true;
        QTest::newRow("Tuesday 02:33:00.001") << "2026-12-22 02:33:00.001" << live << false;
        QTest::newRow("Wednesday 05:00") << "2026-12-23 05:00:00.000" << live << false;
        QTest::newRow("Wednesday 12:00") << "2026-12-23 12:00:00.000" << live << true;
        QTest::newRow("Wednesday 18:00") << "2026-12-23 18:00:00.000" << live << false;
        QTest::newRow("Friday 01:00") << "2026-12-25 01:00:00.000" << live << true;
        QTest::newRow("Friday 22:00") << "2026-12-25 22:00:00.000" << live << true;
        // In these rows a server text containing 40001 is open even at the weekend. The match is
        // on the substring, so 400010 counts too and 4000 does not.
        QTest::newRow("40001 on a Sunday") << "2026-12-27 10:00:00.000"
                                           << "127.0.0.1:40001" << true;
        QTest::newRow("40001 Saturday afternoon") << "2026-12-26 15:00:00.000"
                                                  << "tcp://127.0.0.1:40001" << true;
        QTest::newRow("40001 anywhere in the text") << "2026-12-27 10:00:00.000"
                                                    << "10.0.0.1:400010" << true;
        QTest::newRow("4000 is not 40001") << "2026-12-27 10:00:00.000"
                                           << "127.0.0.1:4000" << false;
        // An empty server text contains no 40001, so the ordinary hours decide, and noon is within
        // them.
        QTest::newRow("no server set, Monday noon") << "2026-12-21 12:00:00.000"
                                                    << "" << true;
    }
    void hours()
    {
        QFETCH(QString, when);
        QFETCH(QString, server);
        QFETCH(bool, trading);
        const QDateTime now = QDateTime::fromString(when, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
        // A mistyped row would give an invalid time, and rows that expect false would then pass
        // for the wrong reason.
        QVERIFY(now.isValid());
        // Captured by value because the function stays installed after hours() returns, until
        // cleanup() resets the clock.
        Clock::setNowFunction([now] { return now; });
        InstrumentConfig::instance()->setTradeServer(server);
        QCOMPARE(InstrumentConfig::instance()->isTradingTime(), trading);
    }

    void invalidClockIsOutsideTheHours()
    {
        InstrumentConfig::instance()->setTradeServer(QStringLiteral("180.168.146.187:10130"));
        // A default-constructed QDateTime is invalid. The server set above has no 40001 in it, so
        // that exception cannot decide the answer.
        Clock::setNowFunction([] { return QDateTime(); });
        QVERIFY(!InstrumentConfig::instance()->isTradingTime());
    }
};

QTEST_GUILESS_MAIN(TradingTimeTest)
#include "tst_tradingTime.moc"
