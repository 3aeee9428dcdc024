// The stand-in market-data library through its C interface.

#include "MdApi.h"
#include "SimFrontProcess.h"
#include "SimLibraryFolder.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextCodec>
#include <QtTest>

#include <cstring>

namespace {
// Copies the bytes instead of casting the pointer, since fields may lie unaligned: the double at
// 172 is not on a multiple of 8. T must have the field's exact type and size.
template <typename T> T at(const MarketTick& tick, int offset)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const char*>(&tick) + offset, sizeof value);
    return value;
}

QByteArray textAt(const MarketTick& tick, int offset, int width)
{
    const char* p = reinterpret_cast<const char*>(&tick) + offset;
    // The width bounds the search for the ending NUL, so a field filled to its last byte does not
    // run on into the next one.
    return QByteArray(p, static_cast<int>(strnlen(p, width)));
}
} // namespace

// Qt runs the slots in the order declared here, and they share one front and one loaded library.
// The wrong token must be tried before connects(), and the two slots that point the configuration
// at other fronts stand last.
class MarketDataTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void refusesAWrongAccessToken();
    void connects();
    void tickFillsTheRecordAtItsOffsets();
    void noTickLeavesTheRecordZeroed();
    void setSubscribedSymbolReplacesTheList();
    void subscriptionsWithAWrongTokenAreIgnored();
    void theMarketMovesByItselfWhenTicking();
    void linesOfTheFrontThatAreNoJsonAreLoggedAndSkipped();

private:
    void setPrice(const QString& contract, double price, int levelVolume = 10);

    SimLibraryFolder m_folder;
    SimFrontProcess m_front;
    MdApi m_api;
    QString m_token = SimLibraryFolder::defaultToken();
};

// The order matters: the front needs the contract file to start, and its ports, written into the
// configuration, are known only once it runs.
void MarketDataTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(m_folder.writeContracts(SimLibraryFolder::smallContractList()));
    QVERIFY2(m_front.start(m_folder.filePath(QStringLiteral("allContracts.csv")),
                           m_folder.filePath(QStringLiteral("state.json"))),
             qPrintable(m_front.output()));
    QVERIFY(m_folder.writeConfig(QStringLiteral("md001"), m_front.tradePort(), m_front.marketDataPort(), 0));
    QVERIFY2(m_api.load(m_folder.filePath(SimFrontProcess::libraryFile(QStringLiteral("korvelmd")))),
             qPrintable(m_api.errorString()));
}

void MarketDataTest::cleanupTestCase()
{
    m_front.terminate();
}

void MarketDataTest::setPrice(const QString& contract, double price, int levelVolume)
{
    const QJsonObject reply = m_front.request(
        {{"op", "control.setPrice"}, {"instrument", contract}, {"price", price}, {"levelVolume", levelVolume}});
    // A failing QVERIFY leaves only this helper. The calling test is marked failed but goes on to
    // its next line.
    QVERIFY(reply.value(QStringLiteral("ok")).toBool());
}

void MarketDataTest::refusesAWrongAccessToken()
{
    m_api.connect(QStringLiteral("WrongToken0000000000"));
    // A refusal gives no signal to wait for, so the test waits a fixed time and then looks whether
    // a connection was made.
    QTest::qWait(200);
    QCOMPARE(int(m_api.getIsConnectMarketDataCTP()), 0);
}

void MarketDataTest::connects()
{
    m_api.connect(m_token);
    QVERIFY(m_api.waitConnected(true));
}

void MarketDataTest::tickFillsTheRecordAtItsOffsets()
{
    // The price is set before the subscription, so that the first quote already carries 3100 and a
    // volume of 7 at each level.
    setPrice(QStringLiteral("rb2705"), 3100, 7);
    m_api.subscribe(QStringLiteral("rb2705"), m_token);
    MarketTick tick;
    QVERIFY2(m_api.nextTickOf(QStringLiteral("rb2705"), &tick), "a new subscription brings the current quote");
    QCOMPARE(textAt(tick, 397, 81), QByteArray("rb2705"));
    QCOMPARE(textAt(tick, 40, 9), QByteArray("SHFE"));
    QCOMPARE(at<double>(tick, 80), 3100.0);
    const double preSettlement = at<double>(tick, 88);
    QVERIFY(preSettlement > 0);
    QVERIFY(at<double>(tick, 96) > 0);
    QVERIFY(at<double>(tick, 104) > 0);
    // Limits from the pre-settlement price, on the tick.
    const double upper = at<double>(tick, 172);
    const double lower = at<double>(tick, 180);
    QVERIFY(upper > preSettlement && lower < preSettlement);
    QCOMPARE(upper, std::floor(upper));
    // The upper limit is 7% above the pre-settlement price, rounded down: from 3080 it would be
    // 3295.6, so 3295.
    QCOMPARE(upper, std::floor(preSettlement * 1.07));
    // The last price lies within the day's range, so the high at 120 cannot be below it nor the
    // low at 128 above it.
    QVERIFY(at<double>(tick, 120) >= 3100 && at<double>(tick, 128) <= 3100);
    QVERIFY(at<qint32>(tick, 136) >= 0);
    QVERIFY(at<double>(tick, 148) > 0);
    QCOMPARE(textAt(tick, 204, 9).size(), 8); // hh:mm:ss
    const qint32 ms = at<qint32>(tick, 216);
    QVERIFY(ms >= 0 && ms < 1000);
    // Each level takes 32 bytes: bid price, bid volume, ask price, ask volume, as doubles. Level 3
    // has its bid price at 284, which is 3098, and its ask price at 300, which is 3103. The first
    // bid equals the last price.
    for (int k = 1; k <= 5; ++k) {
        QCOMPARE(at<double>(tick, 220 + 32 * (k - 1)), 3100.0 - (k - 1));
        QCOMPARE(at<double>(tick, 228 + 32 * (k - 1)), 7.0);
        QCOMPARE(at<double>(tick, 236 + 32 * (k - 1)), 3100.0 + k);
        QCOMPARE(at<double>(tick, 244 + 32 * (k - 1)), 7.0);
    }

    // A second price, read through the struct's named members this time, shows that they lie where
    // the offsets above say.
    setPrice(QStringLiteral("rb2705"), 3104, 3);
    QVERIFY(m_api.nextTickOf(QStringLiteral("rb2705"), &tick));
    QCOMPARE(double(tick.lastPrice), 3104.0); // packed: compare copies
    QCOMPARE(double(tick.levels[0].askPrice), 3105.0);
    QCOMPARE(double(tick.levels[0].bidVolume), 3.0);
}

void MarketDataTest::noTickLeavesTheRecordZeroed()
{
    // Quotes left from the tests before would otherwise be handed out, and the record would
    // rightly not be zero.
    m_api.drain();
    MarketTick tick;
    // The pattern makes the check mean something: every byte must be overwritten by the library
    // for the comparison with zero to hold.
    std::memset(&tick, 0x5a, sizeof tick);
    m_api.getTickCTP(&tick);
    const MarketTick zero{};
    QCOMPARE(std::memcmp(&tick, &zero, sizeof tick), 0);
}

void MarketDataTest::setSubscribedSymbolReplacesTheList()
{
    // The space, the empty entry and the repeated code are there on purpose; the list must come
    // out as m2709 and IF2703.
    m_api.setSubscribed(QStringLiteral("m2709, IF2703,,m2709"), m_token);
    MarketTick tick;
    QVERIFY(m_api.nextTickOf(QStringLiteral("m2709"), &tick));
    m_api.drain();
    setPrice(QStringLiteral("rb2705"), 3090);
    setPrice(QStringLiteral("IF2703"), 3900.2);
    // IF2703's first tick after the subscription may come only after the drain on a busy machine:
    // the tick of the new price comes after it.
    bool newPrice = false;
    // At most five ticks are looked at, so a price that never comes ends in the comparison below
    // and not in an endless loop.
    for (int i = 0; i < 5 && !newPrice; ++i) {
        QVERIFY(m_api.nextTickOf(QStringLiteral("IF2703"), &tick));
        newPrice = qFuzzyCompare(double(tick.lastPrice), 3900.2);
    }
    QCOMPARE(double(tick.lastPrice), 3900.2);
    // Empties the queue again, so that an rb2705 tick found after this could come only from a
    // subscription still in force.
    m_api.drain();
    setPrice(QStringLiteral("rb2705"), 3091);
    QTest::qWait(100);
    QVERIFY2(!m_api.nextTickOf(QStringLiteral("rb2705"), &tick, 100), "rb2705 left the list");
}

void MarketDataTest::subscriptionsWithAWrongTokenAreIgnored()
{
    m_api.subscribe(QStringLiteral("SR705"), QStringLiteral("WrongToken0000000000"));
    setPrice(QStringLiteral("SR705"), 5800);
    MarketTick tick;
    QVERIFY(!m_api.nextTickOf(QStringLiteral("SR705"), &tick, 200));
    // The same contract with the right token brings its quote, which shows that the silence before
    // was due to the token.
    m_api.subscribe(QStringLiteral("SR705"), m_token);
    QVERIFY(m_api.nextTickOf(QStringLiteral("SR705"), &tick));
}

void MarketDataTest::theMarketMovesByItselfWhenTicking()
{
    // A second front whose market steps every 20 ms.
    SimFrontProcess ticking;
    QVERIFY(ticking.start(m_folder.filePath(QStringLiteral("allContracts.csv")),
                          m_folder.filePath(QStringLiteral("ticking.json")), {"--tick-ms", "20", "--seed", "5"}));
    // The library is sent to another front by rewriting its configuration and connecting again.
    QVERIFY(m_folder.writeConfig(QStringLiteral("md001"), ticking.tradePort(), ticking.marketDataPort(), 0));
    m_api.connect(m_token);
    QVERIFY(m_api.waitConnected(true));
    m_api.setSubscribed(QStringLiteral("m2709"), m_token);
    m_api.drain();
    QSet<double> prices;
    int ticks = 0;
    MarketTick tick;
    QElapsedTimer timer;
    timer.start();
    while (ticks < 40 && timer.elapsed() < 5000) {
        // A wait without a tick goes back to the loop's condition, so the time limit still ends
        // the test. Forty steps of 20 ms need about 0.8 of the 5 seconds.
        if (!m_api.nextTickOf(QStringLiteral("m2709"), &tick, 1000))
            continue;
        ++ticks;
        prices.insert(double(tick.lastPrice));
        QVERIFY(tick.lastPrice <= tick.upperLimitPrice && tick.lastPrice >= tick.lowerLimitPrice);
        QCOMPARE(double(tick.levels[0].bidPrice), double(tick.lastPrice));
        QVERIFY(tick.levels[0].bidVolume >= 1);
    }
    QCOMPARE(ticks, 40);
    // More than two different prices among forty ticks: the market moves and does not just repeat
    // its quote.
    QVERIFY(prices.size() > 2);
    ticking.terminate();
}

void MarketDataTest::linesOfTheFrontThatAreNoJsonAreLoggedAndSkipped()
{
    // A front of the test's own, answering the handshake, then sending
    // several events in one write with a broken line among them.
    QTcpServer fake;
    QVERIFY(fake.listen(QHostAddress::LocalHost, 0));
    // Only the market-data port changes to the test's own server; the trade port stays that of the
    // running front.
    QVERIFY(m_folder.writeConfig(QStringLiteral("md001"), m_front.tradePort(), fake.serverPort(), 0));
    m_api.connect(m_token);
    QTRY_VERIFY(fake.hasPendingConnections());
    QTcpSocket* front = fake.nextPendingConnection();
    QByteArray received;
    int answered = 0;
    // Answers whatever requests have come in so far and never blocks. QTRY_VERIFY calls it again
    // and again, handling events in between, so partial lines and the count live outside it. Being
    // called once more after success does no harm.
    auto answer = [&] {
        received += front->readAll();
        for (int newline = received.indexOf('\n'); newline >= 0; newline = received.indexOf('\n')) {
            const QJsonObject request = QJsonDocument::fromJson(received.left(newline)).object();
            received.remove(0, newline + 1);
            // The id must be the request's own, as that is what ties a reply to its request.
            QJsonObject reply{{"id", request.value(QStringLiteral("id"))}, {"ok", true}, {"tradingDay", "20270302"}};
            front->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
            front->flush();
            ++answered;
        }
        return answered >= 2; // login, setSubscriptions
    };
    QTRY_VERIFY(answer());
    QVERIFY(m_api.waitConnected(true));
    m_api.drain();
    // The middle line breaks off inside its object. The line ends are separate ordinary literals,
    // because in a raw string the two characters of \n would be sent as they stand.
    front->write(R"({"event":"tick","tick":{"instrument":"rb2705","exchange":"SHFE","last":3100,"volume":12}})"
                 "\n"
                 "{\"event\":\"tick\",\"tick\":{\"instrument\":\n"
                 R"({"event":"tick","tick":{"instrument":"m2709","exchange":"大商所","last":2800.5}})"
                 "\n");
    QVERIFY(front->waitForBytesWritten(2000));
    MarketTick tick;
    QVERIFY(m_api.nextTickOf(QStringLiteral("rb2705"), &tick));
    QCOMPARE(double(tick.lastPrice), 3100.0);
    QCOMPARE(at<qint32>(tick, 136), 12);
    QVERIFY2(m_api.nextTickOf(QStringLiteral("m2709"), &tick), "the line after the broken one still counts");
    QCOMPARE(double(tick.lastPrice), 2800.5);
    // The exchange arrives as UTF-8 in the JSON but must stand in the record as GBK: three
    // characters, six bytes, within the nine of the field.
    QCOMPARE(textAt(tick, 40, 9), QTextCodec::codecForName("GBK")->fromUnicode(QStringLiteral("大商所")));
    // Read only after the m2709 tick has come; that line follows the broken one, so the broken one
    // has been dealt with by then.
    QFile log(m_folder.filePath(QStringLiteral("korvelmd.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY2(text.contains("ERROR") && text.contains("no JSON object"), text.right(400).constData());
    // The socket is a child of the server, which would delete it too when a check fails earlier.
    // Deleting it here first is allowed and takes it off the server's list of children.
    delete front;
}

QTEST_GUILESS_MAIN(MarketDataTest)
#include "tst_marketData.moc"
