// The front going away and coming back: the state it keeps, the libraries'
// own reconnection, and the roll to a new trading day.

#include "DatagramInbox.h"
#include "MdApi.h"
#include "SimFrontProcess.h"
#include "SimLibraryFolder.h"
#include "TradeApi.h"

#include <QFile>
#include <QTcpSocket>
#include <QtTest>

#include <cstring>

namespace {
const QString kDetail = QStringLiteral("OnRspQryInvestorPositionDetail");
const QString kOrder = QStringLiteral("OnRtnOrder");
const QString kTrade = QStringLiteral("OnRtnTrade");
} // namespace

// The two loaded libraries, the inbox and the state file are shared by the tests, while each test
// starts fronts of its own. Qt Test runs the slots in the order declared, so a test finds the
// state its predecessors left unless it removes the file. Separate user names keep their orders
// and positions apart.
class SimRestartTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void stateSurvivesAKilledFront();
    void eventsMissedWhileAwayArriveOnceAfterReconnecting();
    void newTradingDayTurnsTodaysLotsIntoYesterdays();
    void stopsCleanlyWhileConnected();

private:
    bool startFront(SimFrontProcess& front, const QStringList& arguments = {}, quint16 tradePort = 0,
                    quint16 mdPort = 0);
    void connectBoth(const QString& user, const SimFrontProcess& front);
    void setPrice(SimFrontProcess& front, const QString& contract, double price, int levelVolume = 100);
    QList<QStringList> queryDetails();

    // Declared first and so destroyed last: the folder outlives the objects that loaded libraries
    // from it.
    SimLibraryFolder m_folder;
    TradeApi m_trade;
    MdApi m_md;
    DatagramInbox m_inbox;
    QString m_token = SimLibraryFolder::defaultToken();
    QString m_state;
};

void SimRestartTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // A slow reconnection, so that the test can act while the libraries are away.
    QVERIFY(m_folder.writeIni({{QStringLiteral("library/reconnectMs"), QStringLiteral("700")}}));
    QVERIFY(m_folder.writeContracts(SimLibraryFolder::smallContractList()));
    m_state = m_folder.filePath(QStringLiteral("state.json"));
    QVERIFY(m_trade.load(m_folder.filePath(QStringLiteral("libkorvel.so"))));
    QVERIFY(m_md.load(m_folder.filePath(QStringLiteral("libkorvelmd.so"))));
}

void SimRestartTest::cleanupTestCase()
{
    // utf16() points into m_token itself, so the pointer is good only while the string is neither
    // changed nor destroyed.
    m_trade.releaseCTP(reinterpret_cast<const korvel_char16*>(m_token.utf16()));
}

bool SimRestartTest::startFront(SimFrontProcess& front, const QStringList& arguments, quint16 tradePort, quint16 mdPort)
{
    return front.start(m_folder.filePath(QStringLiteral("allContracts.csv")), m_state, arguments, tradePort, mdPort);
}

// The front has to be running already, because its ports go into the configuration, and the
// configuration has to be written before either library connects. A QVERIFY that fails here leaves
// only this helper; the calling test carries on.
void SimRestartTest::connectBoth(const QString& user, const SimFrontProcess& front)
{
    QVERIFY(m_folder.writeConfig(user, front.tradePort(), front.marketDataPort(), m_inbox.port()));
    m_inbox.clear();
    m_trade.connect(m_token);
    QVERIFY(m_trade.waitLoggedIn());
    m_md.connect(m_token);
    QVERIFY(m_md.waitConnected(true));
}

void SimRestartTest::setPrice(SimFrontProcess& front, const QString& contract, double price, int levelVolume)
{
    QVERIFY(
        front
            .request(
                {{"op", "control.setPrice"}, {"instrument", contract}, {"price", price}, {"levelVolume", levelVolume}})
            .value(QStringLiteral("ok"))
            .toBool());
}

QList<QStringList> SimRestartTest::queryDetails()
{
    // An end marker left from an earlier query would otherwise end the wait below at once.
    m_inbox.clear();
    // A refused query sends no answer, so there is nothing to wait for; the caller sees an empty
    // list.
    if (m_trade.getPositionDetailCTP() != 0)
        return {};
    // Field 30 is "true" on the last row only. If that row never comes, the caller gets the rows
    // that did arrive.
    m_inbox.waitFor([this] {
        const QList<QStringList> details = m_inbox.ofType(kDetail);
        return !details.isEmpty() && details.last().value(30) == QLatin1String("true");
    });
    return m_inbox.ofType(kDetail);
}

void SimRestartTest::stateSurvivesAKilledFront()
{
    SimFrontProcess front;
    QVERIFY(startFront(front));
    connectBoth(QStringLiteral("keep001"), front);
    setPrice(front, QStringLiteral("rb2705"), 3100);
    // With the price at 3100 the lowest ask is 3101, so this buy trades at once, while the sell at
    // 3150 on the next line rests.
    QCOMPARE(m_trade.limit(m_trade.sendOrderLimit, QStringLiteral("rb2705"), '0', '0', 3101, 2), 0);
    QCOMPARE(m_trade.limit(m_trade.sendOrderLimit, QStringLiteral("rb2705"), '1', '0', 3150, 1), 0);
    // Both orders must have settled before their records are copied below; a late status message
    // would make the comparison after the restart fail.
    m_inbox.waitForType(kOrder, 5);
    m_md.setSubscribed(QStringLiteral("rb2705,m2709"), m_token);
    MarketTick tick;
    QVERIFY(m_md.nextTickOf(QStringLiteral("m2709"), &tick));
    const QList<QStringList> before = queryDetails();
    // One row, since the resting sell has opened nothing yet.
    QCOMPARE(before.size(), 1);
    const std::vector<mt5RtnOrder> ordersBefore = m_trade.orders();
    QCOMPARE(ordersBefore.size(), std::size_t(2));

    // Killed, nothing written at exit: what the state file held stands.
    const quint16 tradePort = front.tradePort();
    // Both ports are noted before the front dies. The configuration isn't rewritten, so the
    // libraries will look for the new front at the old addresses.
    const quint16 mdPort = front.marketDataPort();
    front.kill();
    // Both libraries have to notice the loss first, or the waits after the restart could be met by
    // the old connection.
    QVERIFY(m_trade.waitConnected(false));
    QVERIFY(m_md.waitConnected(false));
    QCOMPARE(int(m_trade.getIsLoginCTP()), 0);

    SimFrontProcess again;
    QVERIFY2(startFront(again, {}, tradePort, mdPort), qPrintable(again.output()));
    // At 700 ms between attempts, 8 seconds leaves room for about eleven of them.
    QVERIFY(m_trade.waitLoggedIn(true, 8000));
    QVERIFY(m_md.waitConnected(true, 8000));
    // Drops ticks from before the restart, which would otherwise satisfy the check for a new m2709
    // tick.
    m_md.drain();
    // The library gave the front its list again without being asked.
    again.request({{"op", "control.setPrice"}, {"instrument", "m2709"}, {"price", 2950}});
    QVERIFY(m_md.nextTickOf(QStringLiteral("m2709"), &tick));

    const QList<QStringList> after = queryDetails();
    QCOMPARE(after.size(), 1);
    // Side, opening date, opening trade number, lots, opening price and contract: what identifies
    // the lot.
    for (int field : {4, 5, 6, 7, 8, 28})
        QCOMPARE(after.first().value(field), before.first().value(field));
    const std::vector<mt5RtnOrder> ordersAfter = m_trade.orders();
    QCOMPARE(ordersAfter.size(), std::size_t(2));
    // Compares whole records byte for byte, so times and numbers have to come back unchanged as
    // well as prices. The size check above keeps the comparison within the two records.
    QCOMPARE(std::memcmp(ordersAfter.data(), ordersBefore.data(), sizeof(mt5RtnOrder) * 2), 0);
    // Asks the front directly, so this checks its own book and not just the library's copy.
    const QJsonObject account = again.request({{"op", "control.account"}, {"userId", "keep001"}});
    QCOMPARE(account.value(QStringLiteral("orders")).toArray().size(), 2);

    // The resting order is still the front's to cancel.
    m_inbox.clear();
    // The sell was placed second, hence index 1. Its number sits padded in a fixed-width field,
    // and the padding has to go before it's sent back.
    m_trade.cancel(QStringLiteral("SHFE"), QStringLiteral("rb2705"),
                   QString::fromLatin1(ordersBefore[1].OrderSysID).trimmed());
    QCOMPARE(m_inbox.waitForType(kOrder).value(0).value(35), QStringLiteral("5"));
    again.terminate();
    // The library is still loaded for the next test, whose login wait must not be met by this
    // session.
    QVERIFY(m_trade.waitConnected(false));
}

void SimRestartTest::eventsMissedWhileAwayArriveOnceAfterReconnecting()
{
    SimFrontProcess front;
    QVERIFY(startFront(front));
    connectBoth(QStringLiteral("away001"), front);
    setPrice(front, QStringLiteral("m2709"), 2900);
    // The asks start at 2901, so a buy at 2890 rests.
    QCOMPARE(m_trade.limit(m_trade.sendOrderLimit, QStringLiteral("m2709"), '0', '0', 2890, 3), 0);
    // The first message is the acceptance, the second reports the order as queued, status "3".
    QCOMPARE(m_inbox.waitForType(kOrder, 2).value(1).value(35), QStringLiteral("3"));
    const quint16 tradePort = front.tradePort();
    const quint16 mdPort = front.marketDataPort();
    front.terminate();
    QVERIFY(m_trade.waitConnected(false));
    m_inbox.clear();

    // Back before the library is: the resting order trades meanwhile.
    SimFrontProcess again;
    QVERIFY(startFront(again, {}, tradePort, mdPort));
    // The lowest ask falls to 2886, below the limit of 2890, so the order fills with nobody
    // connected.
    setPrice(again, QStringLiteral("m2709"), 2885);
    // Shows that the trade really happened while the library was away. It relies on the 700 ms
    // reconnection delay set in initTestCase().
    QCOMPARE(int(m_trade.getIsConnectCTP()), 0);
    QVERIFY(m_trade.waitLoggedIn(true, 8000));
    const QList<QStringList> trades = m_inbox.waitForType(kTrade);
    QCOMPARE(trades.size(), 1);
    // A resting order trades at its own limit, not at the better ask of 2886.
    QCOMPARE(trades.first().value(16), QStringLiteral("2890"));
    // Gives a repeated message time to arrive before the counts are taken.
    m_inbox.settle(150);
    // Only what was missed, once: the filled order and its trade.
    QCOMPARE(m_inbox.ofType(kOrder).size(), 1);
    QCOMPARE(m_inbox.ofType(kOrder).first().value(35), QStringLiteral("0"));
    QCOMPARE(m_inbox.ofType(kTrade).size(), 1);
    QCOMPARE(m_trade.getReturnOrdersCountCTP(), 1);
    QCOMPARE(m_trade.orders().front().OrderStatus, '0');
    again.terminate();
    QVERIFY(m_trade.waitConnected(false));
}

void SimRestartTest::newTradingDayTurnsTodaysLotsIntoYesterdays()
{
    // Starts from an empty book, without the accounts and orders of the earlier tests.
    QFile::remove(m_state);
    SimFrontProcess front;
    QVERIFY(startFront(front, {"--now", "2027-03-01T10:00:00"}));
    connectBoth(QStringLiteral("roll001"), front);
    setPrice(front, QStringLiteral("rb2705"), 3100);
    QCOMPARE(m_trade.limit(m_trade.sendOrderLimit, QStringLiteral("rb2705"), '0', '0', 3101, 2), 0);
    QCOMPARE(m_trade.limit(m_trade.sendOrderLimit, QStringLiteral("rb2705"), '0', '0', 3000, 1), 0); // rests
    m_inbox.waitForType(kTrade);
    QList<QStringList> details = queryDetails();
    QCOMPARE(details.size(), 1);
    // Field 5 is the day the lot was opened and field 9 the current trading day. Equal values mean
    // a lot of today.
    QCOMPARE(details.first().value(5), QStringLiteral("20270301"));
    QCOMPARE(details.first().value(9), QStringLiteral("20270301"));
    m_inbox.clear();
    QCOMPARE(m_trade.getAccountCTP(), 0);
    const double balance = m_inbox.waitForType(QStringLiteral("OnRspQryTradingAccount")).value(0).value(20).toDouble();
    QVERIFY(balance > 0);
    QCOMPARE(m_trade.getReturnOrdersCountCTP(), 2);

    // After this, the first order message to arrive is the one caused by the change of day.
    m_inbox.clear();
    // The evening session already counts as the next trading day, so 21:00 on 1 March belongs to 2
    // March.
    QCOMPARE(front.request({{"op", "control.setClock"}, {"now", "2027-03-01T21:00:00"}})
                 .value(QStringLiteral("tradingDay"))
                 .toString(),
             QStringLiteral("20270302"));
    // The resting day order expires with the old day.
    QCOMPARE(m_inbox.waitForType(kOrder).value(0).value(35), QStringLiteral("5"));
    QTRY_COMPARE(m_trade.getReturnOrdersCountCTP(), 0);

    details = queryDetails();
    QCOMPARE(details.size(), 1);
    QCOMPARE(details.first().value(5), QStringLiteral("20270301"));
    QCOMPARE(details.first().value(9), QStringLiteral("20270302")); // a yesterday lot now
    QCOMPARE(details.first().value(7), QStringLiteral("2"));
    QCOMPARE(details.first().value(21), QStringLiteral("3100")); // settled at the last price
    m_inbox.clear();
    QCOMPARE(m_trade.getAccountCTP(), 0);
    const QStringList account = m_inbox.waitForType(QStringLiteral("OnRspQryTradingAccount")).value(0);
    // The closing balance, field 20 before the roll, becomes the new day's opening balance in
    // field 6. Fees in field 17 start again from zero.
    QCOMPARE(account.value(6).toDouble(), balance);
    QCOMPARE(account.value(17).toDouble(), 0.0);

    // SHFE: the lots are closed as yesterday's now, not as today's.
    QCOMPARE(m_trade.limit(m_trade.sendOrderLimit, QStringLiteral("rb2705"), '1', '3', 3100, 1), -105);
    QCOMPARE(m_trade.limit(m_trade.sendOrderLimit, QStringLiteral("rb2705"), '1', '1', 3100, 2), 0);
    front.terminate();
}

void SimRestartTest::stopsCleanlyWhileConnected()
{
    SimFrontProcess front;
    QVERIFY(startFront(front, {}));
    // A panel's two connections, one logged in, stay open while the front is stopped.
    QTcpSocket trade;
    QTcpSocket marketData;
    trade.connectToHost(QHostAddress::LocalHost, front.tradePort());
    marketData.connectToHost(QHostAddress::LocalHost, front.marketDataPort());
    QVERIFY(trade.waitForConnected(5000));
    QVERIFY(marketData.waitForConnected(5000));
    // Requests are one JSON object a line, so the newline is needed. Waiting for the reply means
    // the front has handled the login before it is stopped.
    trade.write("{\"id\":1,\"op\":\"login\",\"userId\":\"stopper\",\"password\":\"x\"}\n");
    QVERIFY(trade.waitForBytesWritten(5000));
    QVERIFY(trade.waitForReadyRead(5000));

    front.terminate();
    // Checked before the exit code, which means something only if the process ended by itself and
    // wasn't killed by a signal.
    QCOMPARE(front.exitStatus(), QProcess::NormalExit);
    QCOMPARE(front.exitCode(), 0);
    // The state was saved on the way out.
    QVERIFY(QFile::exists(m_state));
}

QTEST_GUILESS_MAIN(SimRestartTest)
#include "tst_simRestart.moc"
