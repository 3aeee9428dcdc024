// Which status texts a change of the trade connection replaces, without a window.
#include "app/status/ConnectionNotice.h"

#include <QtTest>

// Each row is a script of steps replayed against a fresh ConnectionNotice, with the test itself
// playing the label that holds the shown text. Only the up and down steps add an entry to the
// result, so the number of bars is the number of state steps less one.
class ConnectionNoticeTest : public QObject {
    Q_OBJECT
private slots:
    void replacement_data();
    void replacement();
};

void ConnectionNoticeTest::replacement_data()
{
    // Steps: "up"/"down" a connection state, "note" a connection text shown,
    // "other" another text shown. The replacement each state step gave, joined by "|".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("replacements");
    QTest::newRow("a connection text goes when the front is back")
        << QStringList{"down", "note", "up"} << "|交易前置已连接";
    QTest::newRow("the first state counts as a change") << QStringList{"note", "up"} << "交易前置已连接";
    QTest::newRow("the same state again changes nothing") << QStringList{"down", "note", "down"} << "|";
    // The last text shown was never passed to noteShown, so it differs from the noted one and "up"
    // yields an empty replacement.
    QTest::newRow("another text shown since stays") << QStringList{"down", "note", "other", "up"} << "|";
    QTest::newRow("nothing noted, nothing replaced") << QStringList{"down", "up"} << "|";
    QTest::newRow("replaced once, unless the replacement is noted")
        << QStringList{"down", "note", "up", "down"} << "|交易前置已连接|";
    // The first "up" has nothing noted and gives an empty entry; each later change then replaces
    // the note made just before it.
    QTest::newRow("the replacement noted goes in turn")
        << QStringList{"up", "note", "down", "note", "up"} << "|交易前置已断开|交易前置已连接";
}

void ConnectionNoticeTest::replacement()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, replacements);
    ConnectionNotice notice;
    QString shown = QStringLiteral("就绪");
    QStringList given;
    int n = 0;
    for (const QString& step : steps) {
        if (step == QLatin1String("note")) {
            // The counter makes every note a different text, so a match with an earlier note
            // cannot pass for a match with the latest.
            shown = QStringLiteral("20261216 10:00:00.%1 | 下单失败，错误码: -103").arg(++n);
            notice.noteShown(shown);
        } else if (step == QLatin1String("other")) {
            shown = QStringLiteral("rb2610 买入 开仓 1手");
        } else {
            const QString replacement = notice.connectionChanged(step == QLatin1String("up"), shown);
            if (!replacement.isEmpty())
                shown = replacement;
            given << replacement;
        }
    }
    QCOMPARE(given.join(QLatin1Char('|')), replacements);
}

QTEST_GUILESS_MAIN(ConnectionNoticeTest)
#include "tst_connectionNotice.moc"
