// The trade worker against a fake trading library copied into each test's own
// folder: binding and its failures, the connection attempt and its waits, the
// hourly release and reconnect, orders, cancels and queries.

#include "TestContracts.h"
#include "tests/trading/FakeTradeControl.h"

#include "base/AppPaths.h"
#include "base/Clock.h"
#include "base/PanelSettings.h"
#include "base/logging.h"
#include "catalogue/InstrumentConfig.h"
#include "trading/RtnOrderRecord.h"
#include "trading/TradeMetaTypes.h"
#include "trading/TradeWorker.h"

#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {
const QString kToken = QStringLiteral("TestAccessToken12345");
const QDateTime kWeekdayMorning(QDate(2025, 6, 10), QTime(10, 0, 0)); // a Tuesday
const QString kContractCsv = TestContracts::csv({QStringLiteral("rb9999"), QStringLiteral("rb2510")});

// Reads a script such as "0,0,1" into {0, 0, 1}. Empty parts are skipped; a part that is no number
// becomes 0, because toInt gives 0 on failure.
QList<int> ints(const QString& text)
{
    QList<int> values;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        values << part.trimmed().toInt();
    return values;
}

// Lets a list of waits be compared as one text: {50, 50, 200} gives "50,50,200", and no waits give
// an empty text, which compares equal to QString().
QString joined(const QList<int>& values)
{
    QStringList parts;
    for (int v : values)
        parts << QString::number(v);
    return parts.join(QLatin1Char(','));
}

// Writes the first argument of each recorded signal as 1 or 0, oldest first, so "0,0,1" checks the
// number, the order and the values of the signals together.
QString boolsOf(const QSignalSpy& spy)
{
    QStringList parts;
    for (const QList<QVariant>& args : spy)
        parts << (args.at(0).toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    return parts.join(QLatin1Char(','));
}

// The values index the name table in exportOf(), so the two orders must stay the same.
enum OrderKind { Limit, LimitFAK, LimitFOK, Market, MarketFAK, MarketFOK };

// Gives the library's name for an order kind. The index is not checked, so kind must be one of the
// six OrderKind values.
const char* exportOf(int kind)
{
    static const char* const names[] = {"sendOrderLimit",  "sendOrderLimitFAK",  "sendOrderLimitFOK",
                                        "sendOrderMarket", "sendOrderMarketFAK", "sendOrderMarketFOK"};
    return names[kind];
}

// Sends one order through the worker's method for that kind, so that one test body can cover all
// six. The three market kinds have no price parameter, and price is dropped for them.
int placeOrder(TradeWorker& worker, int kind, const QString& contract, char buySell, char openClose, double price,
               int volume, const QString& orderRef, char hedge)
{
    switch (kind) {
    case Limit:
        return worker.sendOrderLimit(contract, buySell, openClose, price, volume, orderRef, hedge);
    case LimitFAK:
        return worker.sendOrderLimitFAK(contract, buySell, openClose, price, volume, orderRef, hedge);
    case LimitFOK:
        return worker.sendOrderLimitFOK(contract, buySell, openClose, price, volume, orderRef, hedge);
    case Market:
        return worker.sendOrderMarket(contract, buySell, openClose, volume, orderRef, hedge);
    case MarketFAK:
        return worker.sendOrderMarketFAK(contract, buySell, openClose, volume, orderRef, hedge);
    case MarketFOK:
        return worker.sendOrderMarketFOK(contract, buySell, openClose, volume, orderRef, hedge);
    }
    // Reached only for a kind outside the enum; the tests here expect no order result of 999, so
    // such a mistake shows as a failed comparison.
    return 999;
}

void addOrderKindRows()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("limit") << int(Limit);
    QTest::newRow("limit FAK") << int(LimitFAK);
    QTest::newRow("limit FOK") << int(LimitFOK);
    QTest::newRow("market") << int(Market);
    QTest::newRow("market FAK") << int(MarketFAK);
    QTest::newRow("market FOK") << int(MarketFOK);
}

// "text,text,..." n times, for scripts and waits written out in full.
QString times(int n, const QString& text)
{
    QStringList parts;
    for (int i = 0; i < n; ++i)
        parts << text;
    return parts.join(QLatin1Char(','));
}

// A wait of a second polled in steps of 50 ms that ran out: 21 polls, 20 waits.
const int kPollsOfAFullWait = 21;
const QString kFullWaitInSteps = times(20, QStringLiteral("50"));

// The worker keeps its check timer as a child object, so it can be found from outside. Null means
// that startWork() has not created one, as when the binding failed.
QTimer* checkTimerOf(TradeWorker& worker)
{
    return worker.findChild<QTimer*>();
}
} // namespace

// Each test gets its own folder, settings, fixed clock and recorded sleeps from init(). The usual
// course is to install a fake, script its answers, run the worker on the test's thread and then
// compare calls, waits, signals and log lines. Without a running event loop the worker's timer
// does not fire, so tests call checkConnection() themselves. Scripts that startWork() consumes
// have to be set before it.
class TradeWorkerTest : public QObject {
    Q_OBJECT

private:
    // Holds the settings file and the library copy, so it is released last in cleanup().
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeTradeControl> m_fake;
    // Guards m_waits, because the sleep function runs on the worker's own thread in the test that
    // uses one.
    QMutex m_waitMutex;
    QList<int> m_waits;

    // Has to run before startWork(), since the worker looks for the library in the folder of this
    // test. The folder is reported with a trailing slash here; tests about the contract list set
    // another one afterwards.
    bool installFake(FakeTradeControl::Edition edition)
    {
        m_fake = std::make_unique<FakeTradeControl>();
        if (!m_fake->install(edition, m_dir->path()))
            return false;
        m_fake->setFilePath(m_dir->path() + QLatin1Char('/'));
        return true;
    }

    QString waits()
    {
        QMutexLocker lock(&m_waitMutex);
        return joined(m_waits);
    }

    void clearWaits()
    {
        QMutexLocker lock(&m_waitMutex);
        m_waits.clear();
    }

    static void setNow(const QDateTime& now)
    {
        // The time is captured by value, so the clock stands still until setNow() is called again.
        Clock::setNowFunction([now] { return now; });
    }

    // A bound worker whose first attempt found no connection: no queries ran.
    void startDisconnected(TradeWorker& worker)
    {
        // The single 0 repeats, so the connect wait and the polls after it run out. The waits of
        // that attempt are cleared, and a test then sees only the waits of its own requests.
        m_fake->setScript(FakeConnectPolls, {0});
        worker.startWork();
        clearWaits();
    }

    // A bound worker with an active session.
    void startSession(TradeWorker& worker)
    {
        // Connection and login answer 1 at the first poll, the two requests are accepted at once
        // and one order is reported, so nothing is retried. Afterwards connectCTP and each of the
        // three queries have been called once, which later call counts build on.
        m_fake->setScript(FakeConnectPolls, {1});
        m_fake->setScript(FakeLoginPolls, {1});
        m_fake->setScript(FakeAccountResults, {0});
        m_fake->setScript(FakePositionResults, {0});
        m_fake->setScript(FakeOrderCounts, {1});
        worker.startWork();
        clearWaits();
    }

    // Tells whether the trading-hours rules are at work, by asking on a Sunday at noon with a
    // trade server that is subject to them. The trade server is put back, but the clock is left at
    // the weekday morning, so a caller sets its own time after this.
    static bool tradingHoursRulesPresent()
    {
        InstrumentConfig* config = InstrumentConfig::instance();
        const QString server = config->tradeServer();
        config->setTradeServer(QStringLiteral("tcp://10.20.30.40:41205"));
        setNow(QDateTime(QDate(2025, 6, 15), QTime(12, 0))); // a Sunday
        const bool present = !config->isTradingTime();
        config->setTradeServer(server);
        setNow(kWeekdayMorning);
        return present;
    }

    // Tries the contract list loader on a small file of its own and checks that rb2510 belongs to
    // SHFE. The catalogue is reset afterwards, so the contracts of the probe cannot satisfy the
    // test that asked.
    bool catalogueLoaderPresent()
    {
        const QString path = m_dir->filePath(QStringLiteral("probe.csv"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(kContractCsv.toUtf8());
        file.close();
        InstrumentConfig* config = InstrumentConfig::instance();
        // Read before the reset and written back after it, so the probe leaves the trade server as
        // it was.
        const QString server = config->tradeServer();
        const bool present = config->loadFromCsv(path) && config->exchangeOf(QStringLiteral("rb2510")) == "SHFE";
        config->resetForTesting();
        config->setTradeServer(server);
        return present;
    }

private slots:
    // The spies and the queued delivery carry std::vector<mt5RtnOrder>, whose type must be
    // registered before the first test uses it.
    void initTestCase() { registerTradeMetaTypes(); }

    // Builds the surroundings in the order of their dependence: first the folder, then the
    // settings file in it, then the reload that reads the access token, and last the catalogue,
    // the clock and the sleep function.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        AppPaths::setProgramFolder(m_dir->path());
        QFile ini(m_dir->filePath(QStringLiteral("korvelApp.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[panel]\nlibraryAccessToken=" + kToken.toUtf8() + "\n");
        // Closing writes the buffered text to disk; the reload after it would otherwise read an
        // empty file.
        ini.close();
        PanelSettings::reload();

        InstrumentConfig::instance()->resetForTesting();
        // With this server the worker does not release the session outside the trading hours, so
        // tests may move the clock freely. Tests about the release set another server.
        InstrumentConfig::instance()->setTradeServer(QStringLiteral("tcp://127.0.0.1:40001"));
        setNow(kWeekdayMorning);
        clearWaits();
        // Records each wait and returns at once, so waits that add up to many seconds cost no
        // time. It captures this object, and cleanup() takes it out again through Clock::reset().
        Clock::setSleepFunction([this](int ms) {
            QMutexLocker lock(&m_waitMutex);
            m_waits << ms;
        });
    }

    void cleanup()
    {
        // The log sinks can point into this test's library copy, so they are unbound before the
        // fake and the folder go.
        setLogSinks(nullptr, nullptr);
        Clock::reset();
        m_fake.reset();
        AppPaths::setProgramFolder(QString());
        PanelSettings::reload();
        InstrumentConfig::instance()->resetForTesting();
        m_dir.reset();
    }

    // ------------------------------------------------------------ binding

    void missingLibraryEndsWorkerAndRefusesOrders_data() { addOrderKindRows(); }
    // No fake is installed, so the folder holds only the settings file. startWork() must then
    // finish once, report no connection state and create no timer, and each kind of order must be
    // refused with -1.
    void missingLibraryEndsWorkerAndRefusesOrders()
    {
        QFETCH(int, kind);
        TradeWorker worker;
        QSignalSpy finished(&worker, &TradeWorker::finished);
        QSignalSpy connection(&worker, &TradeWorker::connectionStatusChanged);
        QSignalSpy results(&worker, &TradeWorker::orderResult);

        // ignoreMessage also works as a check: QtTest fails the test if the message does not come.
        // It has to stand before the call that prints it.
        QTest::ignoreMessage(QtDebugMsg, "加载 korvel.dll 失败");
        worker.startWork();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(connection.count(), 0);
        QVERIFY(!checkTimerOf(worker));
        QVERIFY(!worker.isLibraryLoaded());

        QTest::ignoreMessage(QtDebugMsg, "DLL未加载");
        // The refusal comes twice, as the return value and as one orderResult signal with the same
        // code.
        QCOMPARE(placeOrder(worker, kind, QStringLiteral("rb2510"), '0', '0', 3500, 1, QStringLiteral("1"), '1'), -1);
        QCOMPARE(results.count(), 1);
        QCOMPARE(results.at(0).at(0).toInt(), -1);
        QCOMPARE(results.at(0).at(1).toString(), QStringLiteral("DLL未加载"));

        // Requests without a library end quietly.
        worker.cancelOrder(QStringLiteral("SHFE"), QStringLiteral("rb2510"), QStringLiteral("1"));
        worker.queryAccount();
        worker.queryPositionDetail();
        worker.queryOrders();
        QCOMPARE(waits(), QString());
    }

    // One absent required export ends the worker before it calls anything: the library's list of
    // calls stays empty. Only the log functions are in use by then.
    void missingRequiredExportEndsWorker()
    {
        QVERIFY(installFake(FakeTradeControl::NoRequired));
        TradeWorker worker;
        QSignalSpy finished(&worker, &TradeWorker::finished);
        QSignalSpy connection(&worker, &TradeWorker::connectionStatusChanged);

        QTest::ignoreMessage(QtDebugMsg, "获取DLL函数指针失败");
        worker.startWork();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(connection.count(), 0);
        QVERIFY(!checkTimerOf(worker));
        QCOMPARE(m_fake->calls(), QStringList());
        // Its log functions were there: they carry the panel's log even so.
        QVERIFY(logSinksBound());
        // Sent after the worker has finished, and still arrives in the library's log.
        logInfoMessage(QStringLiteral("after the end"));
        QCOMPARE(m_fake->logLines(), QStringList{QStringLiteral("I:after the end")});
    }

    void missingLogAndLoginExportsLeaveTheAttempt()
    {
        QVERIFY(installFake(FakeTradeControl::Lean));
        m_fake->setScript(FakeConnectPolls, {1});
        TradeWorker worker;
        QSignalSpy finished(&worker, &TradeWorker::finished);
        QSignalSpy connection(&worker, &TradeWorker::connectionStatusChanged);

        QTest::ignoreMessage(QtDebugMsg, "获取日志函数指针失败");
        worker.startWork();
        QVERIFY(!logSinksBound());
        QCOMPARE(finished.count(), 0);
        QCOMPARE(boolsOf(connection), QStringLiteral("1"));
        // Without getIsLoginCTP the login wait and the queries are left out; the
        // connection answered the first poll of the connect wait.
        QCOMPARE(m_fake->calls(), (QStringList{"getMT5FilePath", "connectCTP", "getIsConnectCTP", "getIsConnectCTP"}));
        // The first poll finds the connection, so the connect wait adds nothing. The one wait left
        // is taken as a whole second and not in steps of 50, as there is no login to poll.
        QCOMPARE(waits(), QStringLiteral("1000"));
        // A connection alone is not a session here: the signal says connected, yet the attempt
        // counts as failed and the running timer is there to try again.
        QVERIFY(!worker.isSessionActive());
        QCOMPARE(worker.connectAttempts(), 1);
        QVERIFY(checkTimerOf(worker) && checkTimerOf(worker)->isActive());
    }

    void missingOrderExportGivesMinusTwo_data() { addOrderKindRows(); }
    // This edition has none of the six send functions, so each kind must give -2 and name its own
    // export in the message. Unlike -1, this comes from a worker whose library is bound.
    void missingOrderExportGivesMinusTwo()
    {
        QFETCH(int, kind);
        QVERIFY(installFake(FakeTradeControl::Lean));
        TradeWorker worker;
        startDisconnected(worker);
        QSignalSpy results(&worker, &TradeWorker::orderResult);

        QTest::ignoreMessage(QtDebugMsg, QByteArray("获取下单函数指针失败: ") + exportOf(kind));
        QCOMPARE(placeOrder(worker, kind, QStringLiteral("rb2510"), '0', '0', 3500, 1, QStringLiteral("1"), '1'), -2);
        QCOMPARE(results.count(), 1);
        QCOMPARE(results.at(0).at(0).toInt(), -2);
        QCOMPARE(results.at(0).at(1).toString(), QStringLiteral("获取下单函数失败"));
    }

    void missingQueryExportsEndTheRequest()
    {
        QVERIFY(installFake(FakeTradeControl::Lean));
        TradeWorker worker;
        startDisconnected(worker);
        QSignalSpy orders(&worker, &TradeWorker::rtnOrdersReady);
        // Compared with the list after the requests, so the calls made while starting do not
        // count.
        const QStringList before = m_fake->calls();

        QTest::ignoreMessage(QtDebugMsg, "获取 cancelOrderCTP 函数指针失败");
        worker.cancelOrder(QStringLiteral("SHFE"), QStringLiteral("rb2510"), QStringLiteral("1"));
        worker.queryAccount();
        worker.queryPositionDetail();
        worker.queryOrders();
        QCOMPARE(m_fake->calls(), before);
        QCOMPARE(orders.count(), 0);
        // An absent export is not treated as a refusal: no retry waits are taken.
        QCOMPARE(waits(), QString());
    }

    void missingOrderFetchEndsTheQuery()
    {
        // This edition has the count but not getReturnOrdersCTP.
        QVERIFY(installFake(FakeTradeControl::NoRequired));
        TradeWorker worker;
        // Binding ends the worker for this edition, but the library stays loaded, so queryOrders()
        // can still be called directly.
        worker.startWork();
        QVERIFY(worker.isLibraryLoaded());
        // A count above zero is needed to get past the counting to the fetch that this edition
        // lacks.
        m_fake->setScript(FakeOrderCounts, {3});
        QSignalSpy orders(&worker, &TradeWorker::rtnOrdersReady);

        QTest::ignoreMessage(QtDebugMsg, "获取 getReturnOrdersCTP 函数指针失败，本次查询结束");
        worker.queryOrders();
        QCOMPARE(orders.count(), 0);
        QCOMPARE(m_fake->callCount("getReturnOrdersCountCTP"), 1);
    }

    // ------------------------------------------------------------ the attempt

    void attempt_data()
    {
        QTest::addColumn<QString>("connectPolls");
        QTest::addColumn<QString>("loginPolls");
        QTest::addColumn<QString>("expectedWaits");
        QTest::addColumn<int>("expectedConnectPolls");
        QTest::addColumn<int>("expectedLoginPolls");
        QTest::addColumn<bool>("expectedConnected");
        QTest::addColumn<QString>("expectedLoginSignals");
        QTest::addColumn<QString>("expectedLoginLog");
        QTest::addColumn<QString>("expectedRefusal"); // what is said to the trader: connect, login or nothing

        // Waits: up to 1000 in steps of 50 after connectCTP (the connection
        // polled at each step), the polls, up to 1000 in steps of 50 after them
        // (the login polled at each step), the login polls, then the two query
        // pacings (the order count answers at once). A poll that finds what its
        // wait is for ends the wait, and the polls after it start at once.
        QTest::newRow("connected and logged in at once: no wait at all") << "1"
                                                                         << "1"
                                                                         << "200,200" << 2 << 2 << true << "1"
                                                                         << "I:getIsLoginCTP,true"
                                                                         << "";
        // The connect wait looks for exactly 1, so the answer 2 lets it run out: 21 polls and 20
        // waits of 50. The poll after it takes any answer but 0 as connected, at the price of one
        // wait of 2000, which makes 22 polls.
        QTest::newRow("poll result 2 ends after one wait and counts as connected")
            << "2"
            << "1" << kFullWaitInSteps + ",2000,200,200" << kPollsOfAFullWait + 1 << 2 << true << "1"
            << "I:getIsLoginCTP,true"
            << "";
        // Polls one and two answer 0 and are each followed by 50 ms; the third ends the wait. The
        // separate poll after the wait is the fourth, answered by the repeated last value.
        QTest::newRow("connected on the third poll, 100 ms after the connect call")
            << "0,0,1"
            << "1"
            << "50,50,200,200" << 4 << 2 << true << "1"
            << "I:getIsLoginCTP,true"
            << "";
        // Twenty zeros and then a 1 put the success on the 21st poll, the last one that the wait
        // makes. No 2000 follows, since the 22nd poll finds the connection at once.
        QTest::newRow("a slow front: connected on the last poll of the connect wait")
            << times(kPollsOfAFullWait - 1, QStringLiteral("0")) + ",1"
            << "1" << kFullWaitInSteps + ",200,200" << kPollsOfAFullWait + 1 << 2 << true << "1"
            << "I:getIsLoginCTP,true"
            << "";
        // 24 zeros use up the 21 polls of the wait and three of the four after it, each followed
        // by 2000. The 25th poll is the last chance and finds the connection.
        QTest::newRow("a slower front: connected on the fourth and last poll after the wait")
            << times(kPollsOfAFullWait + 3, QStringLiteral("0")) + ",1"
            << "1" << kFullWaitInSteps + ",2000,2000,2000,200,200" << kPollsOfAFullWait + 4 << 2 << true << "1"
            << "I:getIsLoginCTP,true"
            << "";
        // 21 + 4 = 25 polls without success. The login is then not asked at all, no query runs,
        // and the trader is told about the connection.
        QTest::newRow("never connected: the wait, four polls and the second's wait")
            << "0"
            << "1" << kFullWaitInSteps + ",2000,2000,2000,1000" << kPollsOfAFullWait + 4 << 0 << false << ""
            << ""
            << "connect";
        // Three login polls inside the wait, with 50 ms after each of the first two, and one more
        // in the phase after it make four. Only that last one sends a login signal.
        QTest::newRow("logged in 100 ms after the connection poll") << "1"
                                                                    << "0,0,1"
                                                                    << "50,50,200,200" << 2 << 4 << true << "1"
                                                                    << "I:getIsLoginCTP,true"
                                                                    << "";
        // 23 zeros cover the 21 polls of the login wait and the first two after it. Those two each
        // log a try, send a login signal of 0 and wait 1000; the 24th poll succeeds.
        QTest::newRow("a slow login: the wait runs out, logged in on the third login poll")
            << "1" << times(kPollsOfAFullWait + 2, QStringLiteral("0")) + ",1"
            << kFullWaitInSteps + ",1000,1000,200,200" << 2 << kPollsOfAFullWait + 3 << true << "0,0,1"
            << "I:getIsLoginCTP,try 1|I:getIsLoginCTP,try 2|I:getIsLoginCTP,true"
            << "";
        // 21 + 5 = 26 login polls. The timeout is logged and told to the trader, yet the queries
        // still run and the session counts as active.
        QTest::newRow("login timeout after five polls, the attempt goes on")
            << "1"
            << "0" << kFullWaitInSteps + ",1000,1000,1000,1000,1000,200,200" << 2 << kPollsOfAFullWait + 5 << true
            << "0,0,0,0,0"
            << "I:getIsLoginCTP,try 1|I:getIsLoginCTP,try 2|I:getIsLoginCTP,try 3|I:getIsLoginCTP,try 4|"
               "I:getIsLoginCTP,try 5|E:getIsLoginCTP timeout"
            << "login";
        // The answer 2 does not end the stepped wait, but the first poll after it stops the login
        // phase: one try is logged, one wait of 1000 taken, and no timeout is written.
        QTest::newRow("a login result other than 0 or 1 ends the wait")
            << "1"
            << "2" << kFullWaitInSteps + ",1000,200,200" << 2 << kPollsOfAFullWait + 1 << true << "0"
            << "I:getIsLoginCTP,try 1"
            << "login";
    }

    // Runs one whole first attempt for the scripted answers and checks it from all sides: waits,
    // number of polls, signals, log lines, queries and the state left behind.
    void attempt()
    {
        QFETCH(QString, connectPolls);
        QFETCH(QString, loginPolls);
        QFETCH(QString, expectedWaits);
        QFETCH(int, expectedConnectPolls);
        QFETCH(int, expectedLoginPolls);
        QFETCH(bool, expectedConnected);
        QFETCH(QString, expectedLoginSignals);
        QFETCH(QString, expectedLoginLog);
        QFETCH(QString, expectedRefusal);

        QVERIFY(installFake(FakeTradeControl::Full));
        m_fake->setScript(FakeConnectPolls, ints(connectPolls));
        m_fake->setScript(FakeLoginPolls, ints(loginPolls));
        m_fake->setScript(FakeAccountResults, {0});
        m_fake->setScript(FakePositionResults, {0});
        m_fake->setScript(FakeOrderCounts, {1});
        // A leftover time from before the attempt. A failed attempt must leave it empty, and a
        // successful one replaces it with the clock's time, 20250610100000.
        InstrumentConfig::instance()->setLastOrderQueryTime(QStringLiteral("stale"));

        TradeWorker worker;
        QVERIFY(!worker.isSessionActive());
        QSignalSpy connection(&worker, &TradeWorker::connectionStatusChanged);
        QSignalSpy login(&worker, &TradeWorker::userLoginStatus);
        QSignalSpy orders(&worker, &TradeWorker::rtnOrdersReady);
        QSignalSpy refusals(&worker, &TradeWorker::sessionRefused);
        worker.startWork();

        QCOMPARE(waits(), expectedWaits);
        QCOMPARE(refusals.count(), expectedRefusal.isEmpty() ? 0 : 1);
        // Only a characteristic word of the text is checked: 登录 for a login that failed and 访问口令
        // for a connection that never came.
        if (!expectedRefusal.isEmpty())
            QVERIFY2(refusals.at(0).at(0).toString().contains(expectedRefusal == QLatin1String("login")
                                                                  ? QStringLiteral("登录")
                                                                  : QStringLiteral("访问口令")),
                     qPrintable(refusals.at(0).at(0).toString()));
        QCOMPARE(m_fake->callCount("connectCTP"), 1);
        QCOMPARE(m_fake->callCount("getIsConnectCTP"), expectedConnectPolls);
        QCOMPARE(m_fake->callCount("getIsLoginCTP"), expectedLoginPolls);
        // An attempt sends one connection signal at its end, not one for each poll.
        QCOMPARE(boolsOf(connection), QString(expectedConnected ? "1" : "0"));
        QCOMPARE(boolsOf(login), expectedLoginSignals);

        QStringList loginLog;
        // Keeps only the login lines, so other lines in the log do not disturb the comparison.
        for (const QString& line : m_fake->logLines())
            if (line.contains(QLatin1String("getIsLoginCTP")))
                loginLog << line;
        QCOMPARE(loginLog.join(QLatin1Char('|')), expectedLoginLog);
        QVERIFY(m_fake->logLines().contains(expectedConnected ? "I:isConnected:true" : "I:isConnected:false"));

        // The queries run once the login phase is over, however it ended.
        QCOMPARE(m_fake->callCount("getAccountCTP"), expectedConnected ? 1 : 0);
        QCOMPARE(m_fake->callCount("getPositionDetailCTP"), expectedConnected ? 1 : 0);
        QCOMPARE(orders.count(), expectedConnected ? 1 : 0);
        // Depends on the connection and not on the login: after a login timeout the session is
        // active too, and the failed-attempt counter is back at 0.
        QCOMPARE(worker.isSessionActive(), expectedConnected);
        QCOMPARE(worker.connectAttempts(), expectedConnected ? 0 : 1);
        QCOMPARE(InstrumentConfig::instance()->lastOrderQueryTime(),
                 expectedConnected ? QStringLiteral("20250610100000") : QString());
        // The timer runs after a failed attempt as well, because the retry comes from its checks.
        QVERIFY(checkTimerOf(worker) && checkTimerOf(worker)->isActive());
        QCOMPARE(checkTimerOf(worker)->interval(), 1000);
    }

    void attemptTalksToTheLibraryInOrder()
    {
        QVERIFY(installFake(FakeTradeControl::Full));
        m_fake->setScript(FakeConnectPolls, {1});
        m_fake->setScript(FakeLoginPolls, {1});
        m_fake->setScript(FakeOrderCounts, {2});
        TradeWorker worker;
        QSignalSpy orders(&worker, &TradeWorker::rtnOrdersReady);
        worker.startWork();

        // Each poll function appears twice because the stepped wait and the polls after it are
        // separate phases, and each asks at least once. The fetch of the orders comes last, after
        // the count that tells how many there are.
        QCOMPARE(m_fake->calls(),
                 (QStringList{"getMT5FilePath", "connectCTP", "getIsConnectCTP", "getIsConnectCTP", "getIsLoginCTP",
                              "getIsLoginCTP", "getAccountCTP", "getPositionDetailCTP", "getReturnOrdersCountCTP",
                              "getReturnOrdersCTP"}));
        QCOMPARE(m_fake->lastCall("connectCTP"), QStringLiteral("connectCTP|Qt"));
        QCOMPARE(m_fake->lastToken("connectCTP"), kToken);

        // The library's log functions became the panel's log sinks.
        QVERIFY(logSinksBound());
        // In this order; the contract list loader may add lines of its own between them.
        const QStringList expectedLog{"I:pannel connectCTP", "I:isConnected:true", "I:getIsLoginCTP,true",
                                      "I:getPositionDetailCTP"};
        QStringList workerLog;
        // Filtering keeps the order and any repeats of the expected lines, so a line logged twice
        // or too early still fails.
        for (const QString& line : m_fake->logLines())
            if (expectedLog.contains(line))
                workerLog << line;
        QCOMPARE(workerLog, expectedLog);
        // Base 16 gives the form of the thread id in the log mark. The worker runs on this thread
        // here, so both ids must be equal.
        const QString threadId = QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()), 16);
        QCOMPARE(m_fake->rawLogLines().first(), QStringLiteral("I:[Thread: %1] pannel connectCTP").arg(threadId));
        QCOMPARE(m_fake->lastToken("logInfo"), kToken);

        QCOMPARE(orders.count(), 1);
        // The signal argument sits in the spy as a QVariant; taking the vector out of it gives the
        // two records that the count script announced.
        const auto records = orders.at(0).at(0).value<std::vector<mt5RtnOrder>>();
        QCOMPARE(int(records.size()), 2);
    }

    void catalogueLoadedFromTheLibraryFolder_data()
    {
        QTest::addColumn<QString>("connectPolls");
        QTest::addColumn<bool>("checkAfterStart");
        QTest::newRow("first attempt connects") << "1" << false;
        // A first attempt that failed leaves the contract list to the retry.
        QTest::newRow("first attempt fails, the retry of the check loads it")
            << times(kPollsOfAFullWait + 5, QStringLiteral("0")) + ",1" << true;
    }
    void catalogueLoadedFromTheLibraryFolder()
    {
        QFETCH(QString, connectPolls);
        QFETCH(bool, checkAfterStart);
        // The probe resets the catalogue and writes into the folder, so it runs before this test
        // puts its own file and fake in place.
        if (!catalogueLoaderPresent())
            QSKIP("the contract list loader is not in this build yet");

        const QString folder = m_dir->filePath(QStringLiteral("MQL5/Files"));
        QVERIFY(QDir().mkpath(folder));
        QFile csv(folder + QStringLiteral("/allContracts.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write(kContractCsv.toUtf8());
        csv.close();

        QVERIFY(installFake(FakeTradeControl::Full));
        m_fake->setFilePath(folder); // no trailing separator: the worker adds one
        // For the retry row, 26 zeros cover the 25 polls of the failed first attempt and the
        // check's own read; the retry's first poll then gets the 1.
        m_fake->setScript(FakeConnectPolls, ints(connectPolls));
        m_fake->setScript(FakeLoginPolls, {1});
        m_fake->setScript(FakeOrderCounts, {1});
        TradeWorker worker;
        worker.startWork();
        if (checkAfterStart) {
            // An empty exchange shows that the failed attempt has loaded no contract list, so what
            // is found later comes from the retry.
            QCOMPARE(InstrumentConfig::instance()->exchangeOf(QStringLiteral("rb2510")), QString());
            worker.checkConnection();
        }
        QVERIFY(worker.isSessionActive());
        QCOMPARE(InstrumentConfig::instance()->exchangeOf(QStringLiteral("rb2510")), QStringLiteral("SHFE"));
        // value_or(0) makes an unknown multiplier fail as 0 against 10 instead of reading an empty
        // optional.
        QCOMPARE(InstrumentConfig::instance()->contractMultiplier(QStringLiteral("rb2510")).value_or(0), 10);
    }

    void nullLibraryFolderLoadsNoContractList()
    {
        QVERIFY(installFake(FakeTradeControl::Full));
        // Replaces the folder that installFake() has set. The contract list is then left out with
        // a message, and the rest of the attempt goes on to an active session.
        m_fake->setNullFilePath();
        m_fake->setScript(FakeConnectPolls, {1});
        m_fake->setScript(FakeLoginPolls, {1});
        TradeWorker worker;
        QSignalSpy connection(&worker, &TradeWorker::connectionStatusChanged);
        QTest::ignoreMessage(QtDebugMsg, "getMT5FilePath 未给出合约列表所在目录，不加载合约列表");
        worker.startWork();
        QCOMPARE(boolsOf(connection), QStringLiteral("1"));
        QVERIFY(worker.isSessionActive());
    }

    // ------------------------------------------------------------ the check

    void failedFirstAttemptIsRetriedByTheCheck()
    {
        QVERIFY(installFake(FakeTradeControl::Full));
        // The polls of the first attempt's connect wait and its four failing polls,
        // the check's read, then the retry's first poll.
        m_fake->setScript(FakeConnectPolls, ints(times(kPollsOfAFullWait + 5, QStringLiteral("0")) + ",1"));
        m_fake->setScript(FakeLoginPolls, {1});
        m_fake->setScript(FakeOrderCounts, {1});
        TradeWorker worker;
        QSignalSpy connection(&worker, &TradeWorker::connectionStatusChanged);
        worker.startWork();
        QVERIFY(!worker.isSessionActive());
        QCOMPARE(waits(), kFullWaitInSteps + ",2000,2000,2000,1000");

        InstrumentConfig* config = InstrumentConfig::instance();
        // Two callbacks with the same id count as one order. These counts are set up only to show
        // that the new connection clears them.
        config->countOrderCallback(QStringLiteral("101"), QStringLiteral("3"));
        config->countOrderCallback(QStringLiteral("101"), QStringLiteral("5"));
        QCOMPARE(config->orderCount(), 1);
        clearWaits();

        worker.checkConnection();
        QCOMPARE(m_fake->callCount("connectCTP"), 2);
        // The first 0 comes from the failed attempt, the second from the check that reads the
        // connection, and the 1 from the retry that follows in the same call.
        QCOMPARE(boolsOf(connection), QStringLiteral("0,0,1"));
        QVERIFY(worker.isSessionActive());
        QCOMPARE(worker.connectAttempts(), 0);
        QCOMPARE(config->orderCount(), 0);
        QCOMPARE(config->cancelCount(), 0);
        QVERIFY(!config->isOrderCounted(QStringLiteral("101")));
        // Connection and login answer at their first polls, so the retry takes only the two pauses
        // between the queries.
        QCOMPARE(waits(), QStringLiteral("200,200"));
        QVERIFY(m_fake->logLines().contains(QStringLiteral("I:检测到CTP断开，开始重连...")));
        QCOMPARE(config->lastOrderQueryTime(), QStringLiteral("20250610100000"));

        // Active and connected: the check only reports.
        worker.checkConnection();
        // No second reconnect: the check has added just one more connection signal.
        QCOMPARE(m_fake->callCount("connectCTP"), 2);
        QCOMPARE(boolsOf(connection), QStringLiteral("0,0,1,1"));
    }

    void connectionRestoredByTheLibraryAfterAFailedAttemptGetsItsSession()
    {
        QVERIFY(installFake(FakeTradeControl::Full));
        // The first attempt gives up; the library gets through before the next check.
        m_fake->setScript(FakeConnectPolls, ints(times(kPollsOfAFullWait + 4, QStringLiteral("0")) + ",1"));
        m_fake->setScript(FakeLoginPolls, {1});
        m_fake->setScript(FakeOrderCounts, {1});
        TradeWorker worker;
        QSignalSpy orders(&worker, &TradeWorker::rtnOrdersReady);
        worker.startWork();
        QVERIFY(!worker.isSessionActive());

        worker.checkConnection();
        // The check finds the connection up, yet calls connectCTP a second time, because no
        // session was started. Looking at the connection alone would leave the panel without its
        // queries.
        QCOMPARE(m_fake->callCount("connectCTP"), 2);
        QVERIFY(worker.isSessionActive());
        QCOMPARE(m_fake->callCount("getAccountCTP"), 1);
        QCOMPARE(orders.count(), 1);
    }

    // While a session is active, a lost connection is left to the library: the check sends 0 but
    // does not connect again, clears no counts and keeps the session active.
    void lostConnectionOfAnActiveSessionIsOnlyReported()
    {
        QVERIFY(installFake(FakeTradeControl::Full));
        TradeWorker worker;
        startSession(worker);
        m_fake->setScript(FakeConnectPolls, {0});
        InstrumentConfig::instance()->countOrderCallback(QStringLiteral("7"), QStringLiteral("3"));
        QSignalSpy connection(&worker, &TradeWorker::connectionStatusChanged);

        worker.checkConnection();
        QCOMPARE(boolsOf(connection), QStringLiteral("0"));
        QCOMPARE(m_fake->callCount("connectCTP"), 1);
        QCOMPARE(InstrumentConfig::instance()->orderCount(), 1);
        QVERIFY(worker.isSessionActive());
    }

    // The expected text gives the extra calls for account, position details and order count. Only
    // a session that is logged in at that moment may ask.
    void fullRequeryAsksOnlyWhileLoggedIn_data()
    {
        QTest::addColumn<QString>("session");
        // Calls of getAccountCTP, getPositionDetailCTP, getReturnOrdersCountCTP that the requery made.
        QTest::addColumn<QString>("queries");
        QTest::newRow("logged in: account, details and orders, as after a login") << "logged in"
                                                                                  << "1,1,1";
        QTest::newRow("login lost: the login that follows queries") << "login lost"
                                                                    << "0,0,0";
        QTest::newRow("released outside the trading hours") << "released"
                                                            << "0,0,0";
        QTest::newRow("never got through an attempt") << "never connected"
                                                      << "0,0,0";
    }

    void fullRequeryAsksOnlyWhileLoggedIn()
    {
        QFETCH(QString, session);
        QFETCH(QString, queries);
        QVERIFY(installFake(FakeTradeControl::Full));
        TradeWorker worker;
        if (session == QLatin1String("never connected"))
            startDisconnected(worker);
        else
            startSession(worker);
        if (session == QLatin1String("login lost")) {
            // The session stays active here and just the login poll changes to 0, so requeryAll()
            // has to ask the library and cannot rely on the active session.
            m_fake->setScript(FakeLoginPolls, {0});
        } else if (session == QLatin1String("released")) {
            // This server is subject to the trading hours, so the check on a Sunday releases the
            // session before the requery.
            InstrumentConfig::instance()->setTradeServer(QStringLiteral("tcp://10.20.30.40:41205"));
            setNow(QDateTime(QDate(2025, 6, 15), QTime(12, 0))); // a Sunday
            worker.checkConnection();
            QVERIFY(!worker.isSessionActive());
        }
        // Taken before and after requeryAll(), so the queries made by startSession() drop out of
        // the difference.
        const auto counts = [this] {
            return QList<int>{m_fake->callCount("getAccountCTP"), m_fake->callCount("getPositionDetailCTP"),
                              m_fake->callCount("getReturnOrdersCountCTP")};
        };
        const QList<int> before = counts();
        worker.requeryAll();
        const QList<int> after = counts();
        QCOMPARE(QStringLiteral("%1,%2,%3")
                     .arg(after.at(0) - before.at(0))
                     .arg(after.at(1) - before.at(1))
                     .arg(after.at(2) - before.at(2)),
                 queries);
    }

    void everyLoginOfAnActiveSessionRefreshesEverything()
    {
        // The library restores a lost session by itself: each login that
        // follows a loss brings the account, position and order queries again.
        QVERIFY(installFake(FakeTradeControl::Full));
        TradeWorker worker;
        startSession(worker);
        InstrumentConfig* config = InstrumentConfig::instance();
        config->countOrderCallback(QStringLiteral("7"), QStringLiteral("3"));
        QSignalSpy login(&worker, &TradeWorker::userLoginStatus);
        QSignalSpy orders(&worker, &TradeWorker::rtnOrdersReady);
        const auto queries = [this] {
            return QStringLiteral("%1,%2,%3")
                .arg(m_fake->callCount("getAccountCTP"))
                .arg(m_fake->callCount("getPositionDetailCTP"))
                .arg(m_fake->callCount("getReturnOrdersCountCTP"));
        };
        // The login inside startSession() has already made one query of each kind; every further
        // login must add one of each.
        QCOMPARE(queries(), QStringLiteral("1,1,1"));

        for (int round = 1; round <= 2; ++round) {
            // The front goes away: the panel waits for the library, silent until the next order query.
            m_fake->setScript(FakeConnectPolls, {0});
            m_fake->setScript(FakeLoginPolls, {0});
            worker.checkConnection();
            // The stored time of the last order query is emptied by the loss and set again by the
            // query that follows the login.
            QCOMPARE(config->lastOrderQueryTime(), QString());
            // Connected again, not yet logged in.
            m_fake->setScript(FakeConnectPolls, {1});
            worker.checkConnection();
            QCOMPARE(queries(), QStringLiteral("%1,%1,%1").arg(round));
            // Logged in again.
            m_fake->setScript(FakeLoginPolls, {1});
            // The clock moves one minute per round, to 10:01 and then 10:02, so the stored time
            // proves that a new query ran and is not left from the round before.
            setNow(kWeekdayMorning.addSecs(60 * round));
            worker.checkConnection();
            QCOMPARE(queries(), QStringLiteral("%1,%1,%1").arg(round + 1));
            QCOMPARE(config->lastOrderQueryTime(), kWeekdayMorning.addSecs(60 * round).toString("yyyyMMddhhmmss"));
            // Still logged in: nothing more.
            worker.checkConnection();
            QCOMPARE(queries(), QStringLiteral("%1,%1,%1").arg(round + 1));
        }
        // Four checks per round but two login signals: only a change of the login state is
        // reported. Being connected without a login repeats the 0 and sends nothing.
        QCOMPARE(boolsOf(login), QStringLiteral("0,1,0,1"));
        // The spy was created after startSession(), so it holds just the answers of the two
        // rounds.
        QCOMPARE(orders.count(), 2);
        QCOMPARE(m_fake->callCount("connectCTP"), 1);
        // The library resumes its session: the counts go on.
        QCOMPARE(config->orderCount(), 1);
        QVERIFY(worker.isSessionActive());
    }

    void orderQueryReportsWhereTheCallbacksStood()
    {
        QVERIFY(installFake(FakeTradeControl::Full));
        TradeWorker worker;
        startDisconnected(worker);
        auto sequence = std::make_shared<OrderEventSequence>();
        // The worker shares the counter with the test, which advances it in place of order
        // callbacks. Each query reports the value at its start: 2 after two advances and 3 after
        // the next one.
        worker.setOrderEventSequence(sequence);
        sequence->advance();
        sequence->advance();
        m_fake->setScript(FakeOrderCounts, {2});
        QStringList signalsSeen;
        connect(&worker, &TradeWorker::orderQueryStarted, this,
                [&](quint64 marker) { signalsSeen << QStringLiteral("started:%1").arg(marker); });
        connect(&worker, &TradeWorker::rtnOrdersReady, this, [&](const std::vector<mt5RtnOrder>& records) {
            signalsSeen << QStringLiteral("answer:%1").arg(records.size());
        });
        worker.queryOrders();
        sequence->advance();
        worker.queryOrders();
        // The marker comes before the records of the same query, so a receiver knows which
        // callbacks are older than the answer it is about to get.
        QCOMPARE(signalsSeen, (QStringList{"started:2", "answer:2", "started:3", "answer:2"}));
    }

    void stopWorkEndsTheChecks()
    {
        QVERIFY(installFake(FakeTradeControl::Full));
        TradeWorker worker;
        startSession(worker);
        QVERIFY(worker.isRunning());
        worker.stopWork();
        QVERIFY(!worker.isRunning());
        QVERIFY(!checkTimerOf(worker)->isActive());

        QSignalSpy connection(&worker, &TradeWorker::connectionStatusChanged);
        const int polls = m_fake->callCount("getIsConnectCTP");
        // A check called after the stop, as by a late timer event, must return without asking the
        // library or sending a signal.
        worker.checkConnection();
        QCOMPARE(m_fake->callCount("getIsConnectCTP"), polls);
        QCOMPARE(connection.count(), 0);
    }

    void releaseAtTheEndOfTheTradingHoursAndReconnectAtTheOpening()
    {
        // Has to run before the server and the time are set below, because the probe changes the
        // clock.
        if (!tradingHoursRulesPresent())
            QSKIP("the catalogue's trading-hours rules are not in this build yet");
        InstrumentConfig* config = InstrumentConfig::instance();
        config->setTradeServer(QStringLiteral("tcp://10.20.30.40:41205"));
        setNow(QDateTime(QDate(2025, 6, 14), QTime(1, 0))); // Saturday night session
        QVERIFY(installFake(FakeTradeControl::Full));
        TradeWorker worker;
        startSession(worker);
        QVERIFY(worker.isSessionActive());
        config->countOrderCallback(QStringLiteral("7"), QStringLiteral("3"));
        config->countOrderCallback(QStringLiteral("7"), QStringLiteral("5"));
        QSignalSpy connection(&worker, &TradeWorker::connectionStatusChanged);
        QSignalSpy resetProfit(&worker, &TradeWorker::resetAccountCloseProfitByTrade);

        // The limit belongs to the trading time: at 02:33:00.000 the session is kept, and one
        // millisecond later it is released.
        setNow(QDateTime(QDate(2025, 6, 14), QTime(2, 33, 0, 0)));
        worker.checkConnection();
        QCOMPARE(m_fake->callCount("releaseCTP"), 0);
        QCOMPARE(boolsOf(connection), QStringLiteral("1"));
        QVERIFY(worker.isSessionActive());

        setNow(QDateTime(QDate(2025, 6, 14), QTime(2, 33, 0, 1)));
        worker.checkConnection();
        QCOMPARE(m_fake->callCount("releaseCTP"), 1);
        QCOMPARE(m_fake->lastToken("releaseCTP"), kToken);
        QVERIFY(!worker.isSessionActive());
        QCOMPARE(boolsOf(connection), QStringLiteral("1,0"));
        // The release also ends the trading day for the panel: one signal resets the profit and
        // the order and cancel counts go back to 0.
        QCOMPARE(resetProfit.count(), 1);
        QCOMPARE(config->orderCount(), 0);
        QCOMPARE(config->cancelCount(), 0);
        QVERIFY(m_fake->logLines().contains(QStringLiteral("I:release CTP")));

        // Released and outside: later checks do nothing.
        setNow(QDateTime(QDate(2025, 6, 15), QTime(12, 0)));
        worker.checkConnection();
        QCOMPARE(m_fake->callCount("releaseCTP"), 1);
        // Still the two signals from before: a released worker outside the trading hours does not
        // even report the connection.
        QCOMPARE(connection.count(), 2);

        // Monday's opening: the released session is connected again.
        m_fake->setScript(FakeConnectPolls, {0, 1});
        // The check's own read takes the 0 of the new script and the retry's first poll takes the
        // 1, which gives the last two signals, 0 and then 1.
        setNow(QDateTime(QDate(2025, 6, 16), QTime(8, 45, 0)));
        worker.checkConnection();
        QCOMPARE(m_fake->callCount("connectCTP"), 2);
        QVERIFY(worker.isSessionActive());
        QCOMPARE(boolsOf(connection), QStringLiteral("1,0,0,1"));
    }

    void tradeServerWith40001IsNeverReleased()
    {
        InstrumentConfig::instance()->setTradeServer(QStringLiteral("tcp://127.0.0.1:40001"));
        // The same Sunday noon at which other servers are released; only the server address makes
        // the difference.
        setNow(QDateTime(QDate(2025, 6, 15), QTime(12, 0))); // Sunday
        QVERIFY(installFake(FakeTradeControl::Full));
        TradeWorker worker;
        startSession(worker);
        QSignalSpy connection(&worker, &TradeWorker::connectionStatusChanged);
        worker.checkConnection();
        worker.checkConnection();
        QCOMPARE(m_fake->callCount("releaseCTP"), 0);
        QVERIFY(worker.isSessionActive());
        // Each check reports the connection as usual, so the worker neither releases nor falls
        // silent.
        QCOMPARE(boolsOf(connection), QStringLiteral("1,1"));
    }

    // ------------------------------------------------------------ orders

    void orders_data()
    {
        // The three letters of codes are buySell, openClose and hedge: "131" sends '1', '3' and
        // '1'. The expected call lists the arguments as the library received them, joined by bars.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("codes"); // buySell, openClose, hedge
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("volume");
        QTest::addColumn<int>("libraryCode");
        QTest::addColumn<QString>("expectedMessage");
        QTest::addColumn<QString>("expectedCall");

        QTest::newRow("accepted limit at a whole price")
            << int(Limit) << "001" << 3500.0 << 2 << 0 << QStringLiteral("订单已提交: rb2510 2手@3500")
            << "sendOrderLimit|rb2510|0|0|3500|2|R7|1";
        QTest::newRow("accepted limit at a half point")
            << int(Limit) << "001" << 3500.5 << 2 << 0 << QStringLiteral("订单已提交: rb2510 2手@3500.5")
            << "sendOrderLimit|rb2510|0|0|3500.5|2|R7|1";
        QTest::newRow("accepted limit FAK, sell to close today")
            << int(LimitFAK) << "131" << 3512.0 << 1 << 0 << QStringLiteral("订单已提交: rb2510 1手@3512")
            << "sendOrderLimitFAK|rb2510|1|3|3512|1|R7|1";
        QTest::newRow("accepted limit FOK, hedging")
            << int(LimitFOK) << "100" << 3499.0 << 3 << 0 << QStringLiteral("订单已提交: rb2510 3手@3499")
            << "sendOrderLimitFOK|rb2510|1|0|3499|3|R7|0";
        // The market kinds take no price: the 0.0 is not sent, the expected call has no field for
        // it, and the message says 市价 where a limit order shows its price.
        QTest::newRow("accepted market") << int(Market) << "001" << 0.0 << 2 << 0
                                         << QStringLiteral("订单已提交: rb2510 2手@市价")
                                         << "sendOrderMarket|rb2510|0|0|2|R7|1";
        QTest::newRow("accepted market FAK, close yesterday")
            << int(MarketFAK) << "141" << 0.0 << 4 << 0 << QStringLiteral("订单已提交: rb2510 4手@市价")
            << "sendOrderMarketFAK|rb2510|1|4|4|R7|1";
        QTest::newRow("accepted market FOK")
            << int(MarketFOK) << "011" << 0.0 << 1 << 0 << QStringLiteral("订单已提交: rb2510 1手@市价")
            << "sendOrderMarketFOK|rb2510|0|1|1|R7|1";
        QTest::newRow("limit refused with -3")
            << int(Limit) << "001" << 3500.0 << 2 << -3 << QStringLiteral("下单失败，错误码: -3")
            << "sendOrderLimit|rb2510|0|0|3500|2|R7|1";
        // The message carries only the code; its reason is added later by OrderRefusal.
        QTest::newRow("market refused with the library's code -101")
            << int(Market) << "001" << 0.0 << 900 << -101 << QStringLiteral("下单失败，错误码: -101")
            << "sendOrderMarket|rb2510|0|0|900|R7|1";
    }

    void orders()
    {
        QFETCH(int, kind);
        QFETCH(QString, codes);
        QFETCH(double, price);
        QFETCH(int, volume);
        QFETCH(int, libraryCode);
        QFETCH(QString, expectedMessage);
        QFETCH(QString, expectedCall);

        QVERIFY(installFake(FakeTradeControl::Full));
        TradeWorker worker;
        // Orders are passed on without an active session. The worker does not judge the connection
        // itself but hands back the library's own code.
        startDisconnected(worker);
        m_fake->setScript(FakeOrderResults, {libraryCode});
        QSignalSpy results(&worker, &TradeWorker::orderResult);

        const char buySell = codes.at(0).toLatin1();
        const char openClose = codes.at(1).toLatin1();
        const char hedge = codes.at(2).toLatin1();
        const int result = placeOrder(worker, kind, QStringLiteral("rb2510"), buySell, openClose, price, volume,
                                      QStringLiteral("R7"), hedge);
        QCOMPARE(result, libraryCode);
        QCOMPARE(results.count(), 1);
        QCOMPARE(results.at(0).at(0).toInt(), libraryCode);
        QCOMPARE(results.at(0).at(1).toString(), expectedMessage);
        // Exactly one call, so a refused order is not sent a second time.
        QCOMPARE(m_fake->callCount(exportOf(kind)), 1);
        QCOMPARE(m_fake->lastCall(exportOf(kind)), expectedCall);
    }

    void messageKeepsPlaceholderTextOfTheContract()
    {
        QVERIFY(installFake(FakeTradeControl::Full));
        TradeWorker worker;
        startDisconnected(worker);
        m_fake->setScript(FakeOrderResults, {0, 0});
        QSignalSpy results(&worker, &TradeWorker::orderResult);
        // Typed text reaches the message as it is, even when it looks like a placeholder.
        placeOrder(worker, Limit, QStringLiteral("x%2y%3"), '0', '0', 3500.0, 2, QStringLiteral("R7"), '1');
        placeOrder(worker, Market, QStringLiteral("x%2"), '0', '0', 0.0, 4, QStringLiteral("R7"), '1');
        QCOMPARE(results.count(), 2);
        QCOMPARE(results.at(0).at(1).toString(), QStringLiteral("订单已提交: x%2y%3 2手@3500"));
        QCOMPARE(results.at(1).at(1).toString(), QStringLiteral("订单已提交: x%2 4手@市价"));
    }

    // The one test with a real second thread: orders are sent from this thread while startWork()
    // runs on the other, and the answers come back through the event loop.
    void ordersFromTheUserInterfaceThreadWhileTheWorkerBinds()
    {
        QVERIFY(installFake(FakeTradeControl::Full));
        m_fake->setScript(FakeConnectPolls, {1});
        m_fake->setScript(FakeLoginPolls, {1});
        m_fake->setScript(FakeOrderCounts, {3});

        auto* thread = new QThread;
        // A QPointer turns null when the worker is destroyed, which is how the end of this test
        // sees that the deletion has happened. The worker has no parent, as moveToThread()
        // requires.
        QPointer<TradeWorker> worker = new TradeWorker;
        worker->moveToThread(thread);
        connect(thread, &QThread::started, worker, &TradeWorker::startWork);
        // The deletion is tied to the end of the thread, so the worker is destroyed on its own
        // side and not while it may still be running.
        connect(thread, &QThread::finished, worker, &QObject::deleteLater);

        std::vector<mt5RtnOrder> received;
        int deliveries = 0;
        // The context object lives on this thread, so the records arrive as a queued call and may
        // be stored without a lock.
        connect(worker, &TradeWorker::rtnOrdersReady, this, [&](std::vector<mt5RtnOrder> orders) {
            QCOMPARE(QThread::currentThread(), this->thread());
            received = orders;
            ++deliveries;
        });

        // The thread has not started and nothing is bound yet, so the first order must be refused
        // with -1.
        QCOMPARE(worker->sendOrderLimit(QStringLiteral("rb2510"), '0', '0', 3500, 1, QStringLiteral("1"), '1'), -1);
        thread->start();
        // Until the library is bound an order is refused with -1; once bound, accepted.
        int accepted = -1;
        // Sends orders until one is accepted, with a bound so that a binding that never comes ends
        // as a failure. Any result but -1 or 0 would mean that a half-bound library was used.
        for (int i = 0; i < 200000 && accepted != 0; ++i) {
            accepted = worker->sendOrderLimit(QStringLiteral("rb2510"), '0', '0', 3500, 1, QStringLiteral("1"), '1');
            QVERIFY2(accepted == -1 || accepted == 0, qPrintable(QString::number(accepted)));
        }
        QCOMPARE(accepted, 0);

        // The order query's records cross to this thread as a queued copy.
        QTRY_COMPARE(deliveries, 1);
        QCOMPARE(int(received.size()), 3);
        // The fake numbers its records from 1, so the one at index 2 has the reference 3. It shows
        // that the content has crossed the threads and not just the size.
        QCOMPARE(orderRecordFromRtnOrder(received.at(2)).value(QStringLiteral("OrderRef")), QStringLiteral("3"));

        thread->quit();
        // The thread object may be deleted only after the thread has ended, and the worker must be
        // gone before that as well.
        QVERIFY(thread->wait(5000));
        QTRY_VERIFY(worker.isNull());
        delete thread;
    }

    // ------------------------------------------------------------ cancels and queries

    void cancelThenAccountRequest()
    {
        QVERIFY(installFake(FakeTradeControl::Full));
        TradeWorker worker;
        startDisconnected(worker);
        m_fake->setScript(FakeAccountResults, {0});
        const int before = m_fake->calls().size();

        worker.cancelOrder(QStringLiteral("SHFE"), QStringLiteral("rb2510"), QStringLiteral("  9001"));
        // The cancel is followed by an account query after one pause of the query pacing, 200 ms
        // by default.
        QCOMPARE(m_fake->calls().mid(before), (QStringList{"cancelOrderCTP", "getAccountCTP"}));
        // The order number keeps its leading blanks on the way to the library. The worker must not
        // trim it.
        QCOMPARE(m_fake->lastCall("cancelOrderCTP"), QStringLiteral("cancelOrderCTP|SHFE|rb2510|  9001"));
        QCOMPARE(waits(), QStringLiteral("200"));

        clearWaits();
        worker.setQueryPacingMs(50);
        worker.cancelOrder(QStringLiteral("DCE"), QStringLiteral("m2509"), QStringLiteral("77"));
        QCOMPARE(waits(), QStringLiteral("50"));
        // One account query for each cancel; the disconnected start has made none.
        QCOMPARE(m_fake->callCount("getAccountCTP"), 2);
    }

    // The pause after the n-th refusal is n times 1000 ms. With six tries there are five pauses,
    // 1000 to 5000, and none after the last. Any result but 0 counts as a refusal, positive or
    // negative.
    void requestRetries_data()
    {
        QTest::addColumn<bool>("positionDetail");
        QTest::addColumn<QString>("results");
        QTest::addColumn<int>("expectedCalls");
        QTest::addColumn<QString>("expectedWaits");
        QTest::addColumn<bool>("givesUp");

        QTest::newRow("account accepted at once") << false << "0" << 1 << "" << false;
        QTest::newRow("account accepted after two refusals") << false << "3,-1,0" << 3 << "1000,2000" << false;
        QTest::newRow("account refused for good") << false << "1" << 6 << "1000,2000,3000,4000,5000" << true;
        QTest::newRow("position detail accepted after one refusal") << true << "2,0" << 2 << "1000" << false;
        QTest::newRow("position detail refused for good") << true << "-7" << 6 << "1000,2000,3000,4000,5000" << true;
    }

    void requestRetries()
    {
        QFETCH(bool, positionDetail);
        QFETCH(QString, results);
        QFETCH(int, expectedCalls);
        QFETCH(QString, expectedWaits);
        QFETCH(bool, givesUp);

        QVERIFY(installFake(FakeTradeControl::Full));
        TradeWorker worker;
        startDisconnected(worker);
        // Only the request under test is scripted, and its last value repeats: "1" alone refuses
        // for as long as the worker asks.
        m_fake->setScript(positionDetail ? FakePositionResults : FakeAccountResults, ints(results));
        const char* name = positionDetail ? "getPositionDetailCTP" : "getAccountCTP";

        if (positionDetail)
            worker.queryPositionDetail();
        else
            worker.queryAccount();
        QCOMPARE(m_fake->callCount(name), expectedCalls);
        QCOMPARE(waits(), expectedWaits);

        QStringList errors;
        // Refusals on the way are not errors: only giving up writes an error line, and just one.
        for (const QString& line : m_fake->logLines())
            if (line.startsWith(QLatin1String("E:")))
                errors << line;
        if (givesUp) {
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors.first().startsWith(QStringLiteral("E:%1 连续6次被拒绝").arg(QLatin1String(name))),
                     qPrintable(errors.first()));
        } else {
            QCOMPARE(errors, QStringList());
        }
        // The position request writes a line of its own to the log, the account request does not.
        QCOMPARE(m_fake->logLines().contains(QStringLiteral("I:getPositionDetailCTP")), positionDetail);
    }

    // A count of 0 is asked again, up to six times, with pauses of 1000, 1500 and so on up to
    // 3000. A negative count ends the query at once, and 200000 is not believed. In these error
    // cases no signal is sent, so the orders on display stay.
    void queryOrders_data()
    {
        QTest::addColumn<QString>("counts");
        QTest::addColumn<QString>("expectedWaits");
        QTest::addColumn<int>("expectedCountCalls");
        QTest::addColumn<int>("expectedRecords");   // -1: no signal
        QTest::addColumn<QString>("expectedError"); // the error line in the library's log, if any

        QTest::newRow("three orders on the first call, no wait") << "3"
                                                                 << "" << 1 << 3 << "";
        QTest::newRow("orders on the third call") << "0,0,2"
                                                  << "1000,1500" << 3 << 2 << "";
        // After the sixth 0 the answer is taken as true and sent as an empty list, which is why it
        // expects 0 records and not -1.
        QTest::newRow("six zero counts give an empty answer") << "0"
                                                              << "1000,1500,2000,2500,3000" << 6 << 0 << "";
        QTest::newRow("a negative count is a library error, not an empty answer")
            << "-1"
            << "" << 1 << -1
            << QStringLiteral("E:getReturnOrdersCountCTP 返回错误 -1，本次报单查询放弃，保留当前报单显示");
        QTest::newRow("an error ends the query: the count is not asked again")
            << "-2,1"
            << "" << 1 << -1
            << QStringLiteral("E:getReturnOrdersCountCTP 返回错误 -2，本次报单查询放弃，保留当前报单显示");
        QTest::newRow("zero counts, then an error: no empty answer")
            << "0,0,-5"
            << "1000,1500" << 3 << -1
            << QStringLiteral("E:getReturnOrdersCountCTP 返回错误 -5，本次报单查询放弃，保留当前报单显示");
        QTest::newRow("an implausible count gives no signal")
            << "200000"
            << "" << 1 << -1
            << QStringLiteral(
                   "E:getReturnOrdersCountCTP 返回的报单数量不可信: 200000，本次报单查询放弃，保留当前报单显示");
    }

    void queryOrders()
    {
        QFETCH(QString, counts);
        QFETCH(QString, expectedWaits);
        QFETCH(int, expectedCountCalls);
        QFETCH(int, expectedRecords);
        QFETCH(QString, expectedError);

        QVERIFY(installFake(FakeTradeControl::Full));
        TradeWorker worker;
        startDisconnected(worker);
        m_fake->setScript(FakeOrderCounts, ints(counts));
        QSignalSpy orders(&worker, &TradeWorker::rtnOrdersReady);
        // Set after the start, so the stored query time can only come from the query below.
        setNow(QDateTime(QDate(2025, 6, 10), QTime(21, 5, 9)));

        worker.queryOrders();
        QCOMPARE(InstrumentConfig::instance()->lastOrderQueryTime(), QStringLiteral("20250610210509"));
        QCOMPARE(m_fake->callCount("getReturnOrdersCountCTP"), expectedCountCalls);
        QCOMPARE(waits(), expectedWaits);
        QStringList errors;
        for (const QString& line : m_fake->logLines())
            if (line.startsWith(QLatin1String("E:")))
                errors << line;
        QCOMPARE(errors, expectedError.isEmpty() ? QStringList() : QStringList{expectedError});
        // After an error the records must not be fetched either; the return skips the checks that
        // need a signal.
        if (expectedRecords < 0) {
            QCOMPARE(orders.count(), 0);
            QCOMPARE(m_fake->callCount("getReturnOrdersCTP"), 0);
            return;
        }
        QCOMPARE(orders.count(), 1);
        if (expectedRecords == 0) {
            // Nothing to fetch: the empty answer still empties the order views.
            QCOMPARE(m_fake->callCount("getReturnOrdersCTP"), 0);
            QVERIFY(orders.at(0).at(0).value<std::vector<mt5RtnOrder>>().empty());
            return;
        }
        // The fetch asks for exactly as many records as the last count named.
        QCOMPARE(m_fake->lastCall("getReturnOrdersCTP"), QStringLiteral("getReturnOrdersCTP|%1").arg(expectedRecords));
        const auto records = orders.at(0).at(0).value<std::vector<mt5RtnOrder>>();
        QCOMPARE(int(records.size()), expectedRecords);
        for (int i = 0; i < expectedRecords; ++i) {
            const auto record = orderRecordFromRtnOrder(records.at(std::size_t(i)));
            // The fake fills record i with the reference i + 1 and the number 9000 + i, so a
            // shifted or repeated record shows up here.
            QCOMPARE(record.value(QStringLiteral("OrderRef")), QString::number(i + 1));
            QCOMPARE(record.value(QStringLiteral("OrderSysID")), QString::number(9000 + i));
        }
    }

    // Both rate requests are accepted and do nothing: no library call and no wait.
    void rateRequestsTakeNoAction()
    {
        QVERIFY(installFake(FakeTradeControl::Full));
        TradeWorker worker;
        startDisconnected(worker);
        const QStringList before = m_fake->calls();
        worker.queryCommissionRate(QStringLiteral("rb2510"));
        worker.queryMarginRate(QStringLiteral("rb2510"));
        QCOMPARE(m_fake->calls(), before);
        QCOMPARE(waits(), QString());
    }

    void metaTypeIsRegisteredUnderItsName()
    {
        // A queued signal finds its argument type by the name written in its declaration, so the
        // registered name must match this text and lead to the same id as the type itself.
        const int id = QMetaType::type("std::vector<mt5RtnOrder>");
        QVERIFY(id != QMetaType::UnknownType);
        QCOMPARE(id, qMetaTypeId<std::vector<mt5RtnOrder>>());
    }
};

// Runs the tests with a core application and no display; the event loop that the timer and the
// queued signals need is there all the same.
QTEST_GUILESS_MAIN(TradeWorkerTest)
#include "tst_tradeWorker.moc"
