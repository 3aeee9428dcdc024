// When lost callbacks are said and repaired: at once for the first loss, then
// at most once a second, with every loss counted into the next repair.

#include "app/callbacks/CallbackLossRepair.h"

#include <QtTest>

class LossRepairTest : public QObject {
    Q_OBJECT
private slots:
    void repairsAtMostOnceASecond_data();
    void repairsAtMostOnceASecond();
    void lineSaysTheCount();
};

void LossRepairTest::repairsAtMostOnceASecond_data()
{
    // Events at times (ms): a loss of n ("L n"), or the timer's wake ("W");
    // per event the wait asked (losses) or the count repaired (wakes).
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QList<qint64>>("results");
    QTest::newRow("the first loss: repaired at once") << QStringList{"0 L 5", "0 W"} << QList<qint64>{0, 5};
    QTest::newRow("a second loss within the second waits for the rest of it")
        << QStringList{"0 L 5", "0 W", "300 L 2", "300 W", "1000 W"} << QList<qint64>{0, 5, 700, 0, 2};
    QTest::newRow("losses meanwhile are summed into one repair")
        << QStringList{"0 L 1", "0 W", "100 L 2", "200 L 3", "1000 W", "1001 W"} << QList<qint64>{0, 1, 900, 800, 5, 0};
    QTest::newRow("a loss a second later: at once again")
        << QStringList{"0 L 1", "0 W", "1500 L 4", "1500 W"} << QList<qint64>{0, 1, 0, 4};
    QTest::newRow("a clock set back does not hold repairs for ever")
        << QStringList{"5000 L 1", "5000 W", "100 L 2", "100 W"} << QList<qint64>{0, 1, 0, 2};
}

void LossRepairTest::repairsAtMostOnceASecond()
{
    QFETCH(QStringList, events);
    QFETCH(QList<qint64>, results);
    CallbackLossRepair repair;
    QList<qint64> got;
    for (const QString& event : events) {
        const QStringList parts = event.split(QLatin1Char(' '));
        const qint64 at = parts.at(0).toLongLong();
        if (parts.at(1) == QLatin1String("L"))
            got << repair.noteLoss(parts.at(2).toULongLong(), at);
        else
            got << static_cast<qint64>(repair.takeDue(at));
    }
    QCOMPARE(got, results);
}

void LossRepairTest::lineSaysTheCount()
{
    QVERIFY(CallbackLossRepair::lossText(14).contains(QStringLiteral("14")));
    QVERIFY(CallbackLossRepair::lossText(14) != CallbackLossRepair::lossText(15));
}

QTEST_GUILESS_MAIN(LossRepairTest)
#include "tst_lossRepair.moc"
