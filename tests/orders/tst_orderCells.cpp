// The time keys of the order and fill grids: the real moment of a local date
// and time, read without Qt's format parser and with the zone's offset kept
// per hour, must equal what Qt's own conversion gives, also on the days the
// clocks change.

#include "orders/OrderCells.h"

#include <QDateTime>
#include <QtTest>

class OrderCellsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A zone with summer time, so that the hours in which the offset changes are among the cases.
        qputenv("TZ", "Europe/Berlin");
    }

    void timeKeyIsTheLocalMoment_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");

        QTest::newRow("a winter morning") << "20240102"
                                          << "09:30:01";
        QTest::newRow("the same hour again, from the kept offset") << "20240102"
                                                                   << "09:59:59";
        QTest::newRow("midnight") << "20240102"
                                  << "00:00:00";
        QTest::newRow("last second of a day") << "20241231"
                                              << "23:59:59";
        QTest::newRow("a summer night session") << "20240715"
                                                << "21:00:05";
        QTest::newRow("before the clocks go forward") << "20240331"
                                                      << "01:59:59";
        QTest::newRow("after the clocks went forward") << "20240331"
                                                       << "03:00:00";
        QTest::newRow("the hour before the clocks go back") << "20241027"
                                                            << "01:30:00";
        QTest::newRow("inside the hour that comes twice") << "20241027"
                                                          << "02:30:00";
        QTest::newRow("after the clocks went back") << "20241027"
                                                    << "03:00:01";
        QTest::newRow("leap day") << "20240229"
                                  << "10:15:00";
        QTest::newRow("blanks around both") << " 20240102 "
                                            << " 09:30:01 ";
        QTest::newRow("a date alone counts from midnight") << "20240102"
                                                           << "";
    }

    void timeKeyIsTheLocalMoment()
    {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QTime clock = QTime::fromString(time.trimmed(), QStringLiteral("hh:mm:ss"));
        if (!clock.isValid())
            clock = QTime(0, 0);
        const QDateTime expected(QDate::fromString(date.trimmed(), QStringLiteral("yyyyMMdd")), clock);
        QVERIFY(expected.isValid());
        // Twice: the second reads the offset kept by the first.
        QCOMPARE(OrderCells::timeSortKey(date, time, QDateTime()), expected.toMSecsSinceEpoch());
        QCOMPARE(OrderCells::timeSortKey(date, time), expected.toMSecsSinceEpoch());
    }

    void unreadableTextsGiveNoKey_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");

        QTest::newRow("nothing") << ""
                                 << "";
        QTest::newRow("month 13") << "20241301"
                                  << "";
        QTest::newRow("day 32") << "20240132"
                                << "";
        QTest::newRow("letters for a date") << "2024O102"
                                            << "";
        QTest::newRow("hour 25 and no date") << ""
                                             << "25:00:00";
    }

    void unreadableTextsGiveNoKey()
    {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QCOMPARE(OrderCells::timeSortKey(date, time, QDateTime::currentDateTime()), qint64(0));
    }

    void timeWithoutDateIsTheLatestSuchMoment()
    {
        // A fill's time of day alone: today's, unless that is more than an hour ahead.
        const QDateTime now(QDate(2024, 7, 15), QTime(0, 30, 0));
        QCOMPARE(OrderCells::timeSortKey(QString(), QStringLiteral("00:10:00"), now),
                 QDateTime(QDate(2024, 7, 15), QTime(0, 10, 0)).toMSecsSinceEpoch());
        QCOMPARE(OrderCells::timeSortKey(QString(), QStringLiteral("23:59:58"), now),
                 QDateTime(QDate(2024, 7, 14), QTime(23, 59, 58)).toMSecsSinceEpoch());
        QCOMPARE(OrderCells::timeSortKey(QString(), QStringLiteral("01:20:00"), now),
                 QDateTime(QDate(2024, 7, 15), QTime(1, 20, 0)).toMSecsSinceEpoch());
    }
};

QTEST_GUILESS_MAIN(OrderCellsTest)
#include "tst_orderCells.moc"
