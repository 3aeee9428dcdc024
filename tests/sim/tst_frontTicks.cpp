// The market-data front's step, in process: which connection gets which
// ticks, what they carry, and that a step's ticks share its instant.

#include "TestContracts.h"
#include "sim/front/SimFront.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// A raw market-data client: the lines it has received, as JSON objects.
class Client {
public:
    // Connecting only starts here. Lines are read when the event loop delivers readyRead, so a
    // test sees messages only through waits that process events, such as QTRY_COMPARE. The lambda
    // holds this, so a client must stay where it was built.
    explicit Client(quint16 port)
    {
        // Returns before the connection stands. Requests written meanwhile wait in the socket's
        // buffer, which lets the tests call request() at once.
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { read(); });
    }
    void request(const QJsonObject& request)
    {
        // Compact JSON holds no line break of its own, so the added one marks the end of exactly
        // one request.
        m_socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    }
    // Hands over the ticks in order of arrival and empties the whole list, replies included. Look
    // up reply() and replies() first; afterwards messages() counts from zero again.
    QList<QJsonObject> takeTicks()
    {
        QList<QJsonObject> ticks;
        for (const QJsonObject& message : qAsConst(m_messages)) {
            if (message.value(QStringLiteral("event")).toString() == QLatin1String("tick"))
                ticks.append(message.value(QStringLiteral("tick")).toObject());
        }
        m_messages.clear();
        return ticks;
    }
    int replies() const
    {
        // A message counts as a reply by having an id, whatever its result; the events the tests
        // expect carry none.
        int count = 0;
        for (const QJsonObject& message : m_messages)
            count += message.contains(QStringLiteral("id")) ? 1 : 0;
        return count;
    }
    // The reply to the request with this id, or an empty object.
    QJsonObject reply(int id) const
    {
        for (const QJsonObject& message : m_messages) {
            // The default of -1 keeps a message without an id from matching; with the usual
            // default of 0, a tick would pass for the reply to request 0.
            if (message.value(QStringLiteral("id")).toInt(-1) == id)
                return message;
        }
        return QJsonObject();
    }
    // Replies and ticks together since the last takeTicks(), which is why the tests write the
    // expected number as a sum of the two.
    int messages() const { return m_messages.size(); }
    int malformed = 0;

private:
    // TCP keeps no line boundaries: one read may bring half a line or several. Whole lines are
    // taken off the front and a partial one waits for the next read; after {"id":1} and a line
    // break followed by {"ev, one message is stored and {"ev stays.
    void read()
    {
        m_buffer += m_socket.readAll();
        for (int newline = m_buffer.indexOf('\n'); newline >= 0; newline = m_buffer.indexOf('\n')) {
            const QJsonDocument document = QJsonDocument::fromJson(m_buffer.left(newline));
            // The line break goes too. Left in place, it would be found again at index 0 and the
            // loop would not end.
            m_buffer.remove(0, newline + 1);
            if (document.isObject())
                m_messages.append(document.object());
            else
                ++malformed;
        }
    }
    QTcpSocket m_socket;
    QByteArray m_buffer;
    QList<QJsonObject> m_messages;
};

// Keeps the array's order, so a comparison checks the order as well. A missing member gives an
// empty list.
QStringList textsOf(const QJsonValue& array)
{
    QStringList texts;
    for (const QJsonValue& v : array.toArray())
        texts << v.toString();
    return texts;
}

QStringList codesOf(const QList<QJsonObject>& ticks)
{
    QStringList codes;
    for (const QJsonObject& tick : ticks)
        codes << tick.value(QStringLiteral("instrument")).toString();
    // Ticks of one step may be compared without regard to their order. Sorting is by character
    // code, capitals first, hence IF2703 before m2709. Duplicates stay, so a contract sent twice
    // makes the comparison fail.
    codes.sort();
    return codes;
}
} // namespace

class FrontTicksTest : public QObject {
    Q_OBJECT
private slots:
    void aStepReachesEachConnectionWithItsOwnContracts();
    void aSubscriptionIsAnsweredWithItsOwnContracts();

private:
    // A front on ports of the system's choosing over the four test contracts, no steps of its own;
    // none when it could not start (the reason is warned).
    std::unique_ptr<SimFront> startFront(const QTemporaryDir& dir);
};

// A null result carries the failure to the caller's QVERIFY, as that macro returns without a value
// and cannot be used here. The folder must outlive the front, whose state path lies in it.
std::unique_ptr<SimFront> FrontTicksTest::startFront(const QTemporaryDir& dir)
{
    const QString csvPath = dir.filePath(QStringLiteral("allContracts.csv"));
    QFile csv(csvPath);
    if (!csv.open(QIODevice::WriteOnly))
        return nullptr;
    csv.write(TestContracts::csv({QStringLiteral("rb2705"), QStringLiteral("m2709"), QStringLiteral("IF2703"),
                                  QStringLiteral("SR705")})
                  .toUtf8());
    // Closing writes out what is still buffered, before the front is given the path.
    csv.close();
    SimFrontOptions options;
    options.tradePort = 0;
    options.marketDataPort = 0;
    options.contractsPath = csvPath;
    options.statePath = dir.filePath(QStringLiteral("state.json"));
    options.tickMs = 0;
    auto front = std::make_unique<SimFront>(options);
    QString error;
    if (!front->start(&error)) {
        qWarning().noquote() << error;
        return nullptr;
    }
    return front;
}

void FrontTicksTest::aSubscriptionIsAnsweredWithItsOwnContracts()
{
    // Declared before the front and the client, so it is destroyed last, when nothing uses its
    // files any more.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::unique_ptr<SimFront> front = startFront(dir);
    QVERIFY(front && front->marketDataPort() != 0);

    // A saved list subscribed one request at a time, as the stand-in library
    // does: each reply names the request's own contracts, not the list so far.
    Client client(front->marketDataPort());
    client.request({{"op", "login"}, {"id", 1}});
    client.request({{"op", "subscribe"}, {"id", 2}, {"instruments", QJsonArray{"rb2705"}}});
    client.request({{"op", "subscribe"}, {"id", 3}, {"instruments", QJsonArray{"m2709", "xx0000"}}});
    client.request({{"op", "subscribe"}, {"id", 4}, {"instruments", QJsonArray{"rb2705", "IF2703"}}});
    QTRY_COMPARE(client.replies(), 4);
    QCOMPARE(textsOf(client.reply(2).value(QStringLiteral("instruments"))), QStringList{"rb2705"});
    QCOMPARE(textsOf(client.reply(3).value(QStringLiteral("instruments"))), QStringList{"m2709"});
    // A code the front does not know is named apart, and the known m2709 in the same request is
    // still subscribed.
    QCOMPARE(textsOf(client.reply(3).value(QStringLiteral("unknown"))), QStringList{"xx0000"});
    QCOMPARE(textsOf(client.reply(4).value(QStringLiteral("instruments"))), (QStringList{"rb2705", "IF2703"}));
    // The current quote of each contract once, right after the reply that added it.
    QTRY_COMPARE(client.messages(), 4 + 3);
    // Four known codes were asked for but rb2705 twice, so three quotes come: the second request
    // for it brings no other. The clearing also resets the count for the next step.
    QCOMPARE(codesOf(client.takeTicks()), (QStringList{"IF2703", "m2709", "rb2705"}));

    // The whole list replaces the connection's: its reply is that list.
    client.request({{"op", "setSubscriptions"}, {"id", 5}, {"instruments", QJsonArray{"SR705", "m2709"}}});
    // One reply and one quote: m2709 was subscribed already, so only SR705 is new.
    QTRY_COMPARE(client.messages(), 1 + 1);
    QCOMPARE(textsOf(client.reply(5).value(QStringLiteral("instruments"))), (QStringList{"SR705", "m2709"}));
    QCOMPARE(codesOf(client.takeTicks()), QStringList{"SR705"});
    QCOMPARE(client.malformed, 0);
}

void FrontTicksTest::aStepReachesEachConnectionWithItsOwnContracts()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::unique_ptr<SimFront> started = startFront(dir);
    QVERIFY(started);
    SimFront& front = *started;

    Client a(front.marketDataPort());
    Client b(front.marketDataPort());
    Client idle(front.marketDataPort());
    // Pointers, because a client owns a socket and cannot be copied into the list.
    for (Client* client : {&a, &b, &idle})
        client->request({{"op", "login"}, {"id", 1}});
    // One connection sets its whole list and the other adds to an empty one; the steps below must
    // serve both alike.
    a.request({{"op", "setSubscriptions"}, {"id", 2}, {"instruments", QJsonArray{"rb2705", "m2709", "IF2703"}}});
    b.request({{"op", "subscribe"}, {"id", 2}, {"instruments", QJsonArray{"m2709", "SR705", "xx0000"}}});
    // Replies, then the current quote of each new contract.
    QTRY_COMPARE(a.messages(), 2 + 3);
    QTRY_COMPARE(b.messages(), 2 + 2);
    QTRY_COMPARE(idle.messages(), 1);
    QCOMPARE(codesOf(a.takeTicks()), (QStringList{"IF2703", "m2709", "rb2705"}));
    QCOMPARE(codesOf(b.takeTicks()), (QStringList{"SR705", "m2709"}));
    // Drops the login reply, so that a count of zero at the end means the steps sent this
    // connection nothing.
    idle.takeTicks();

    for (int step = 0; step < 3; ++step) {
        front.stepMarket();
        QTRY_COMPARE(a.messages(), 3);
        QTRY_COMPARE(b.messages(), 2);
        const QList<QJsonObject> ticksA = a.takeTicks();
        const QList<QJsonObject> ticksB = b.takeTicks();
        QCOMPARE(codesOf(ticksA), (QStringList{"IF2703", "m2709", "rb2705"}));
        QCOMPARE(codesOf(ticksB), (QStringList{"SR705", "m2709"}));
        // The step's one instant on every tick, and one tick per contract
        // whoever subscribed it.
        const QJsonObject first = ticksA.first();
        // Both connections' ticks are held against the first tick of a, so the instant must agree
        // across connections and not just within one.
        for (const QJsonObject& tick : ticksA + ticksB) {
            QCOMPARE(tick.value(QStringLiteral("updateTime")), first.value(QStringLiteral("updateTime")));
            QCOMPARE(tick.value(QStringLiteral("updateMillisec")), first.value(QStringLiteral("updateMillisec")));
            QVERIFY(tick.value(QStringLiteral("last")).toDouble() > 0);
            QCOMPARE(tick.value(QStringLiteral("bids")).toArray().size(), 5);
            QCOMPARE(tick.value(QStringLiteral("tradingDay")).toString().size(), 8);
        }
        auto m2709 = [](const QList<QJsonObject>& ticks) {
            for (const QJsonObject& tick : ticks) {
                if (tick.value(QStringLiteral("instrument")).toString() == QLatin1String("m2709"))
                    return tick;
            }
            return QJsonObject();
        };
        // Compares the whole objects. The code lists checked above make sure that m2709 is in
        // both, so two empty objects cannot pass as equal here.
        QCOMPARE(m2709(ticksA), m2709(ticksB));
    }
    // Gives a stray tick time to arrive; a check for zero made at once would pass before it could.
    QTest::qWait(20);
    QCOMPARE(idle.messages(), 0);
    QCOMPARE(a.malformed + b.malformed + idle.malformed, 0);
}

QTEST_GUILESS_MAIN(FrontTicksTest)
#include "tst_frontTicks.moc"
