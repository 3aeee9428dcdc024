// The library's datagram sender: a fill does not wait behind the answer of a
// query asked before it, and an answer that has not begun gives way to a newer one.

#include "DatagramInbox.h"
#include "sim/core/DatagramSender.h"

#include <QElapsedTimer>
#include <QtTest>

#include <vector>

namespace {

std::vector<QByteArray> answer(const QString& name, int count)
{
    std::vector<QByteArray> datagrams;
    for (int i = 0; i < count; ++i)
        datagrams.push_back(QStringLiteral("%1,%2").arg(name).arg(i).toLatin1());
    return datagrams;
}

// The order in which datagrams arrived, as "name index".
QStringList arrived(const DatagramInbox& inbox)
{
    QStringList names;
    for (const QStringList& fields : inbox.all())
        names << fields.join(QLatin1Char(' '));
    return names;
}

QStringList namesOf(const QString& name, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("%1 %2").arg(name).arg(i);
    return names;
}

} // namespace

class DatagramLanesTest : public QObject {
    Q_OBJECT
private slots:
    void eventsOvertakeAWaitingAnswer();
    void anAnswerNotBegunGivesWayToANewerOne();
    void ratesWaitBehindAnswers();
    void anEventDoesNotWaitOutAnAnswersPause();
    void eventsAfterAQuietMomentStartANewBurst();
};

void DatagramLanesTest::eventsOvertakeAWaitingAnswer()
{
    DatagramInbox inbox;
    DatagramSender sender;
    sender.setPacing(1, 20);
    sender.sendAnswer(answer(QStringLiteral("A"), 10), inbox.port());
    sender.send("E,0", inbox.port());
    QVERIFY(sender.waitIdle(5000));
    QVERIFY(inbox.waitFor([&] { return inbox.all().size() >= 11; }));

    QStringList order = arrived(inbox);
    const int event = order.indexOf(QStringLiteral("E 0"));
    QVERIFY2(event >= 0 && event < 3, qPrintable(order.join(QLatin1Char(','))));
    order.removeAt(event);
    QCOMPARE(order, namesOf(QStringLiteral("A"), 10)); // the answer whole and in order
}

void DatagramLanesTest::anAnswerNotBegunGivesWayToANewerOne()
{
    DatagramInbox inbox;
    DatagramSender sender;
    sender.setPacing(1, 20);
    sender.sendAnswer(answer(QStringLiteral("A"), 5), inbox.port());
    sender.sendAnswer(answer(QStringLiteral("B"), 5), inbox.port());
    sender.sendAnswer(answer(QStringLiteral("C"), 5), inbox.port());
    QVERIFY(sender.waitIdle(5000));
    inbox.settle(100);

    // An answer that had begun before the next one came goes out whole (on a slow machine B may
    // begin before C comes too); one that had not never goes; the newest always goes, last.
    const QStringList order = arrived(inbox);
    const QStringList a = namesOf(QStringLiteral("A"), 5);
    const QStringList b = namesOf(QStringLiteral("B"), 5);
    const QStringList c = namesOf(QStringLiteral("C"), 5);
    QVERIFY2(order == c || order == a + c || order == b + c || order == a + b + c,
             qPrintable(order.join(QLatin1Char(','))));
}

void DatagramLanesTest::ratesWaitBehindAnswers()
{
    DatagramInbox inbox;
    DatagramSender sender;
    sender.setPacing(1, 20);
    sender.send("R,0", inbox.port(), DatagramSender::Lane::Bulk);
    sender.send("R,1", inbox.port(), DatagramSender::Lane::Bulk);
    sender.sendAnswer(answer(QStringLiteral("A"), 3), inbox.port());
    QVERIFY(sender.waitIdle(5000));
    QVERIFY(inbox.waitFor([&] { return inbox.all().size() >= 5; }));

    QStringList order = arrived(inbox);
    // The first rate may have gone before the answer came.
    if (order.value(0) == QLatin1String("R 0"))
        order.removeFirst();
    else
        QVERIFY(order.removeOne(QStringLiteral("R 0")));
    QCOMPARE(order.mid(0, 3), namesOf(QStringLiteral("A"), 3));
    QCOMPARE(order.last(), QStringLiteral("R 1"));
}

void DatagramLanesTest::anEventDoesNotWaitOutAnAnswersPause()
{
    DatagramInbox inbox;
    DatagramSender sender;
    // One datagram per burst, then a long pause: the answer's second datagram
    // is due only after it.
    sender.setPacing(1, 500);
    sender.sendAnswer(answer(QStringLiteral("A"), 2), inbox.port());
    QVERIFY(inbox.waitFor([&] { return !inbox.all().isEmpty(); }));
    sender.send("E,0", inbox.port());
    QVERIFY(sender.waitIdle(5000));
    QVERIFY(inbox.waitFor([&] { return inbox.all().size() >= 3; }));
    QCOMPARE(arrived(inbox), (QStringList{QStringLiteral("A 0"), QStringLiteral("E 0"), QStringLiteral("A 1")}));
}

void DatagramLanesTest::eventsAfterAQuietMomentStartANewBurst()
{
    DatagramInbox inbox;
    DatagramSender sender;
    // Two datagrams per burst, then a pause: one event, a quiet moment longer
    // than the pause, then a fill's two datagrams, which go out together.
    sender.setPacing(2, 600);
    sender.send("E,0", inbox.port());
    QVERIFY(inbox.waitFor([&] { return inbox.all().size() == 1; }));
    QTest::qWait(700);
    QElapsedTimer sent;
    sent.start();
    sender.send("E,1", inbox.port());
    sender.send("E,2", inbox.port());
    QVERIFY(inbox.waitFor([&] { return inbox.all().size() == 3; }));
    // Counted on from the first event, the second of them would have waited out a pause.
    QVERIFY2(sent.elapsed() < 400, qPrintable(QString::number(sent.elapsed())));
}

QTEST_GUILESS_MAIN(DatagramLanesTest)
#include "tst_datagramLanes.moc"
