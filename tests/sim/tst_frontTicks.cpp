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
    // Starts connecting and returns at once. Nothing arrives until the caller's event loop runs,
    // as it does inside QTRY_COMPARE and qWait. The lambda holds this, so the object has to stay
    // where it was built.
    explicit Client(quint16 port)
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { read(); });
    }
    void request(const QJsonObject& request)
    {
        // Compact JSON contains no line break of its own, so the one added here marks the end of
        // the message. A request may be written before the connection stands: the socket keeps it
        // and sends it once connected.
        m_socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    }
    // Empties the whole store, replies included, so the next messages() count starts from zero.
    // The step loop relies on that when it expects exactly 3 and 2 messages.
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
        int count = 0;
        for (const QJsonObject& message : m_messages)
            count += message.contains(QStringLiteral("id")) ? 1 : 0;
        return count;
    }
    int messages() const { return m_messages.size(); }
    int malformed = 0;

private:
    void read()
    {
        // TCP keeps no message borders: one read may bring half a line or several. With "A\nB" in
        // the buffer, A is parsed and B waits for the rest of its line.
        m_buffer += m_socket.readAll();
        for (int newline = m_buffer.indexOf('\n'); newline >= 0; newline = m_buffer.indexOf('\n')) {
            const QJsonDocument document = QJsonDocument::fromJson(m_buffer.left(newline));
            m_buffer.remove(0, newline + 1);
            // Text that does not parse and JSON that is an array both fail this check and raise
            // the counter, which the test wants at zero in the end.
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

QStringList codesOf(const QList<QJsonObject>& ticks)
{
    QStringList codes;
    for (const QJsonObject& tick : ticks)
        codes << tick.value(QStringLiteral("instrument")).toString();
    // Sorting makes the result independent of the order of arrival. Capitals sort before small
    // letters, hence IF2703, m2709, rb2705 in the expected lists. A contract that came twice stays
    // in twice and fails the comparison.
    codes.sort();
    return codes;
}
} // namespace

class FrontTicksTest : public QObject {
    Q_OBJECT
private slots:
    void aStepReachesEachConnectionWithItsOwnContracts();
};

void FrontTicksTest::aStepReachesEachConnectionWithItsOwnContracts()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString csvPath = dir.filePath(QStringLiteral("allContracts.csv"));
    QFile csv(csvPath);
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write(TestContracts::csv({QStringLiteral("rb2705"), QStringLiteral("m2709"), QStringLiteral("IF2703"),
                                  QStringLiteral("SR705")})
                  .toUtf8());
    // Closing flushes the file; the front is given its path and has to find the whole list there.
    csv.close();
    SimFrontOptions options;
    // Port 0 asks for a free port, so the clients take the real number from the front after
    // start().
    options.tradePort = 0;
    options.marketDataPort = 0;
    options.contractsPath = csvPath;
    options.statePath = dir.filePath(QStringLiteral("state.json"));
    // The exact counts below need a market that moves through stepMarket() alone.
    options.tickMs = 0;
    SimFront front(options);
    QString error;
    QVERIFY2(front.start(&error), qPrintable(error));

    Client a(front.marketDataPort());
    Client b(front.marketDataPort());
    Client idle(front.marketDataPort());
    for (Client* client : {&a, &b, &idle})
        client->request({{"op", "login"}, {"id", 1}});
    a.request({{"op", "setSubscriptions"}, {"id", 2}, {"instruments", QJsonArray{"rb2705", "m2709", "IF2703"}}});
    // m2709 is also in the other client's list, and xx0000 is not among the contracts written
    // above, so this client expects two quotes, not three.
    b.request({{"op", "subscribe"}, {"id", 2}, {"instruments", QJsonArray{"m2709", "SR705", "xx0000"}}});
    // Replies, then the current quote of each new contract.
    QTRY_COMPARE(a.messages(), 2 + 3);
    QTRY_COMPARE(b.messages(), 2 + 2);
    // This client logged in but subscribed nothing: one reply and no quote.
    QTRY_COMPARE(idle.messages(), 1);
    QCOMPARE(codesOf(a.takeTicks()), (QStringList{"IF2703", "m2709", "rb2705"}));
    QCOMPARE(codesOf(b.takeTicks()), (QStringList{"SR705", "m2709"}));
    // Throws away the login reply, so that the count of 0 at the end means no tick reached this
    // connection.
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
        // Five ticks in all, three and two. The code lists compared above guarantee that ticksA
        // has a first element.
        for (const QJsonObject& tick : ticksA + ticksB) {
            QCOMPARE(tick.value(QStringLiteral("updateTime")), first.value(QStringLiteral("updateTime")));
            QCOMPARE(tick.value(QStringLiteral("updateMillisec")), first.value(QStringLiteral("updateMillisec")));
            QVERIFY(tick.value(QStringLiteral("last")).toDouble() > 0);
            QCOMPARE(tick.value(QStringLiteral("bids")).toArray().size(), 5);
            QCOMPARE(tick.value(QStringLiteral("tradingDay")).toString().size(), 8);
        }
        // The empty object for a missing contract cannot make the comparison pass by accident, as
        // both lists were already found to contain m2709.
        auto m2709 = [](const QList<QJsonObject>& ticks) {
            for (const QJsonObject& tick : ticks) {
                if (tick.value(QStringLiteral("instrument")).toString() == QLatin1String("m2709"))
                    return tick;
            }
            return QJsonObject();
        };
        // Compares the complete objects, so both connections must have got the same values in
        // every field.
        QCOMPARE(m2709(ticksA), m2709(ticksB));
    }
    // An absence cannot be polled for; the short wait gives a stray tick time to arrive before the
    // count.
    QTest::qWait(20);
    QCOMPARE(idle.messages(), 0);
    QCOMPARE(a.malformed + b.malformed + idle.malformed, 0);
}

QTEST_GUILESS_MAIN(FrontTicksTest)
#include "tst_frontTicks.moc"
