// The market worker against the test market-data library: connection states,
// subscriptions, reconnection, the poll and its drain, and missing exports.

#include "FakeMarketData.h"
#include "TestTicks.h"

#include "base/AppPaths.h"
#include "base/Clock.h"
#include "base/PanelSettings.h"
#include "catalogue/InstrumentConfig.h"
#include "market/MarketWorker.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using Record = QMap<QString, QString>;
using RecordList = QList<Record>;

namespace {
QStringList debugLines;
QtMessageHandler previousHandler = nullptr;

void captureMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    debugLines << message;
    if (previousHandler)
        previousHandler(type, context, message);
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}
} // namespace

class WorkerTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startWalksTheStatesAndPassesTheToken();
    void failedConnectIsReportedToo();
    void libraryMissingLeavesWorkerIdle();
    void withoutSubscribeExportRequestsKeepWaiting();
    void requestsBeforeReadyGoOutOnceReady();
    void repeatWhileReadyReachesLibraryOnce();
    void emptyContractIsNotSubscribed();
    void reconnectEmptiesSubscribedContracts();
    void listAfterReconnectKeepsEveryContract();
    void reconnectClearsTheVolumeCache();
    void stoppedWorkerDoesNotReconnect();
    void missingTickAndListExportsNeverCrash();
    void tickBecomesRecordAndSignals();
    void pollDrainsUpToTheBound();
    void droppedTickDoesNotEndTheDrain();

private:
    // A ready worker on the test's own thread with the given library.
    std::unique_ptr<MarketWorker> startedWorker(FakeMarketData::Variant variant = FakeMarketData::Variant::Full);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeMarketData> m_fake;
    QList<int> m_sleeps;
    QList<int> m_statesAtSleep;
    MarketWorker* m_observed = nullptr;
};

void WorkerTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_fake = std::make_unique<FakeMarketData>();
    m_sleeps.clear();
    m_statesAtSleep.clear();
    m_observed = nullptr;
    Clock::setSleepFunction([this](int ms) {
        m_sleeps << ms;
        m_statesAtSleep << (m_observed ? m_observed->state() : -1);
    });
    InstrumentConfig::instance()->resetForTesting();
}

void WorkerTest::cleanup()
{
    m_observed = nullptr;
    Clock::reset();
    AppPaths::setProgramFolder(QString());
    PanelSettings::reload();
    InstrumentConfig::instance()->resetForTesting();
    m_fake.reset();
    m_dir.reset();
}

std::unique_ptr<MarketWorker> WorkerTest::startedWorker(FakeMarketData::Variant variant)
{
    const QString error = m_fake->install(m_dir->path(), variant);
    if (!error.isEmpty())
        qFatal("%s", qPrintable(error));
    auto worker = std::make_unique<MarketWorker>();
    m_observed = worker.get();
    worker->startWork();
    return worker;
}

void WorkerTest::startWalksTheStatesAndPassesTheToken()
{
    QVERIFY(m_fake->install(m_dir->path()).isEmpty());
    MarketWorker worker;
    m_observed = &worker;
    QCOMPARE(worker.state(), 0);
    QSignalSpy status(&worker, &MarketWorker::connectionStatusChanged);

    debugLines.clear();
    previousHandler = qInstallMessageHandler(captureMessages);
    worker.startWork();
    worker.onSubscribeContract(QStringLiteral("rb2510"));
    qInstallMessageHandler(previousHandler);

    QCOMPARE(m_fake->calls("connect:"), QStringList{"SHFE"});
    QCOMPARE(m_fake->lastToken(), FakeMarketData::token());
    // Connecting (4) during the 1000 ms wait, ready (3) during the 300 ms one.
    QCOMPARE(m_sleeps, (QList<int>{1000, 300}));
    QCOMPARE(m_statesAtSleep, (QList<int>{4, 3}));
    QCOMPARE(worker.state(), 3);
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.at(0).at(0).toBool(), true);

    QMap<int, bool> timers;
    for (QTimer* timer : worker.findChildren<QTimer*>())
        timers.insert(timer->interval(), timer->isActive());
    QCOMPARE(timers, (QMap<int, bool>{{5, true}, {1000, true}}));

    // The access token is a secret: it reaches the library, never the log.
    QVERIFY(!debugLines.isEmpty());
    for (const QString& line : qAsConst(debugLines))
        QVERIFY2(!line.contains(FakeMarketData::token()), qPrintable(line));
}

void WorkerTest::failedConnectIsReportedToo()
{
    QVERIFY(m_fake->install(m_dir->path()).isEmpty());
    m_fake->setConnectResult(false);
    MarketWorker worker;
    QSignalSpy status(&worker, &MarketWorker::connectionStatusChanged);
    worker.startWork();
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.at(0).at(0).toBool(), false);
    // Subscriptions still go to the library, which connects on its own.
    QCOMPARE(worker.state(), 3);
}

void WorkerTest::libraryMissingLeavesWorkerIdle()
{
    AppPaths::setProgramFolder(m_dir->path()); // nothing installed there
    MarketWorker worker;
    QSignalSpy status(&worker, &MarketWorker::connectionStatusChanged);
    QSignalSpy data(&worker, &MarketWorker::marketDataReady);
    worker.startWork();
    worker.getTick();
    worker.checkConnection();
    worker.onSubscribeContract(QStringLiteral("rb2510"));
    QCOMPARE(worker.state(), 0);
    QVERIFY(worker.findChildren<QTimer*>().isEmpty());
    QCOMPARE(status.count(), 0);
    QCOMPARE(data.count(), 0);
    QCOMPARE(worker.pendingContractSet(), QSet<QString>{"rb2510"});
    QVERIFY(m_sleeps.isEmpty());
}

void WorkerTest::withoutSubscribeExportRequestsKeepWaiting()
{
    auto worker = startedWorker(FakeMarketData::Variant::WithoutSubscribe);
    QSignalSpy status(worker.get(), &MarketWorker::connectionStatusChanged);
    QCOMPARE(worker->state(), 2);
    worker->onSubscribeContract(QStringLiteral("rb2510"));
    QCOMPARE(worker->pendingContractSet(), QSet<QString>{"rb2510"});
    QVERIFY(worker->subscribedContractSet().isEmpty());
    QVERIFY(m_fake->calls("setSubscribed:").isEmpty());
    QCOMPARE(status.count(), 0);
}

void WorkerTest::requestsBeforeReadyGoOutOnceReady()
{
    QVERIFY(m_fake->install(m_dir->path()).isEmpty());
    MarketWorker worker;
    m_observed = &worker;
    QSignalSpy commission(&worker, &MarketWorker::requestCommissionRate);
    worker.onSubscribeContract(QStringLiteral("rb2510"));
    worker.onSubscribeContract(QStringLiteral("au2512"));
    worker.onSubscribeContract(QStringLiteral("rb2510"));
    QCOMPARE(worker.pendingContractSet(), (QSet<QString>{"rb2510", "au2512"}));
    QVERIFY(m_fake->calls().isEmpty());

    worker.startWork();
    QCOMPARE(sorted(m_fake->calls("subscribe:")), (QStringList{"au2512", "rb2510"}));
    QCOMPARE(m_fake->calls("setSubscribed:").last(), QStringLiteral("au2512,rb2510"));
    QVERIFY(worker.pendingContractSet().isEmpty());
    QCOMPARE(worker.subscribedContractSet(), (QSet<QString>{"rb2510", "au2512"}));
    QCOMPARE(m_sleeps, (QList<int>{1000, 300, 300}));
    QCOMPARE(commission.count(), 2);
    // The subscriptions go out before the attempt reports its end.
    const QStringList calls = m_fake->calls();
    QCOMPARE(calls.first(), QStringLiteral("connect:SHFE"));
}

void WorkerTest::repeatWhileReadyReachesLibraryOnce()
{
    auto worker = startedWorker();
    QSignalSpy commission(worker.get(), &MarketWorker::requestCommissionRate);
    worker->onSubscribeContract(QStringLiteral("rb2510"));
    worker->onSubscribeContract(QStringLiteral("rb2510"));
    worker->onSubscribeContract(QStringLiteral("IF2509"));
    QCOMPARE(m_fake->calls("subscribe:"), (QStringList{"rb2510", "IF2509"}));
    QCOMPARE(m_fake->calls("setSubscribed:"), (QStringList{"rb2510", "IF2509,rb2510"}));
    QCOMPARE(commission.count(), 2);
    QCOMPARE(commission.at(0).at(0).toString(), QStringLiteral("rb2510"));
    QCOMPARE(m_fake->lastToken(), FakeMarketData::token());
}

void WorkerTest::emptyContractIsNotSubscribed()
{
    auto worker = startedWorker();
    worker->onSubscribeContract(QString());
    QVERIFY(m_fake->calls("subscribe:").isEmpty());
    QVERIFY(worker->subscribedContractSet().isEmpty());
    QVERIFY(worker->pendingContractSet().isEmpty());
}

void WorkerTest::reconnectEmptiesSubscribedContracts()
{
    auto worker = startedWorker();
    QSignalSpy status(worker.get(), &MarketWorker::connectionStatusChanged);
    worker->onSubscribeContract(QStringLiteral("rb2510"));
    worker->checkConnection(); // sees the connection for the first time
    QCOMPARE(m_fake->calls("connect:").size(), 1);

    m_fake->setConnected(false);
    m_statesAtSleep.clear();
    worker->checkConnection(); // loss seen: a new attempt
    QCOMPARE(m_fake->calls("connect:").size(), 2);
    QCOMPARE(m_statesAtSleep.first(), 4);
    QCOMPARE(worker->state(), 3);
    QVERIFY(worker->subscribedContractSet().isEmpty());
    QCOMPARE(status.count(), 1);

    // Asked for again, the contract reaches the library again.
    worker->onSubscribeContract(QStringLiteral("rb2510"));
    QCOMPARE(m_fake->calls("subscribe:"), (QStringList{"rb2510", "rb2510"}));

    // No change, no attempt.
    worker->checkConnection();
    worker->checkConnection();
    QCOMPARE(m_fake->calls("connect:").size(), 2);
}

void WorkerTest::listAfterReconnectKeepsEveryContract()
{
    auto worker = startedWorker();
    worker->onSubscribeContract(QStringLiteral("rb2510"));
    worker->onSubscribeContract(QStringLiteral("au2512"));
    worker->checkConnection();
    m_fake->setConnected(false);
    worker->checkConnection(); // loss seen: a new attempt empties subscribedContracts
    QVERIFY(worker->subscribedContractSet().isEmpty());

    // The list replaces the library's whole list: it must not shrink to one.
    worker->onSubscribeContract(QStringLiteral("IF2509"));
    QCOMPARE(m_fake->calls("setSubscribed:").last(), QStringLiteral("IF2509,au2512,rb2510"));
    QCOMPARE(m_fake->calls("subscribe:"), (QStringList{"rb2510", "au2512", "IF2509"}));
}

void WorkerTest::reconnectClearsTheVolumeCache()
{
    auto worker = startedWorker();
    QSignalSpy data(worker.get(), &MarketWorker::marketDataReady);
    auto nowVolume = [&](int volume) {
        m_fake->pushTick(TestTicks::make("rb2510", 3500, volume));
        const int before = data.count();
        worker->getTick();
        if (data.count() != before + 1)
            return QStringLiteral("<no record>");
        return data.last().at(0).value<RecordList>().first().value("nowVolume");
    };
    worker->checkConnection();
    QCOMPARE(nowVolume(100), QStringLiteral("0"));
    QCOMPARE(nowVolume(150), QStringLiteral("50"));

    m_fake->setConnected(false);
    worker->checkConnection(); // reconnects; the fake connects at once
    QCOMPARE(nowVolume(160), QStringLiteral("10"));
    worker->checkConnection(); // connection seen again: the cache is emptied
    QCOMPARE(nowVolume(170), QStringLiteral("0"));
    QCOMPARE(nowVolume(180), QStringLiteral("10"));
}

void WorkerTest::stoppedWorkerDoesNotReconnect()
{
    auto worker = startedWorker();
    worker->checkConnection();
    worker->stopWork();
    QVERIFY(!worker->isRunning());
    m_fake->setConnected(false);
    worker->checkConnection();
    QCOMPARE(m_fake->calls("connect:").size(), 1);
    // The poll goes on: stopping only ends the connection checks.
    m_fake->pushTick(TestTicks::make("rb2510", 3500));
    QSignalSpy data(worker.get(), &MarketWorker::marketDataReady);
    worker->getTick();
    QCOMPARE(data.count(), 1);
}

void WorkerTest::missingTickAndListExportsNeverCrash()
{
    auto worker = startedWorker(FakeMarketData::Variant::WithoutTickAndList);
    QSignalSpy status(worker.get(), &MarketWorker::connectionStatusChanged);
    QSignalSpy commission(worker.get(), &MarketWorker::requestCommissionRate);
    QSignalSpy data(worker.get(), &MarketWorker::marketDataReady);
    QCOMPARE(worker->state(), 3); // the attempt goes on without setSubscribedSymbol

    worker->onSubscribeContract(QStringLiteral("rb2510"));
    QCOMPARE(m_fake->calls("subscribe:"), QStringList{"rb2510"});
    QCOMPARE(commission.count(), 1);

    m_fake->pushTick(TestTicks::make("rb2510", 3500));
    worker->getTick();
    worker->getTick();
    QCOMPARE(data.count(), 0);
    QCOMPARE(m_fake->waitingTicks(), 1);
    QCOMPARE(status.count(), 0); // reported by startWork already, before the spy
}

void WorkerTest::tickBecomesRecordAndSignals()
{
    auto worker = startedWorker();
    QSignalSpy data(worker.get(), &MarketWorker::marketDataReady);
    QSignalSpy prices(worker.get(), &MarketWorker::latestPricesReady);
    QSignalSpy settlement(worker.get(), &MarketWorker::settlementPriceReady);

    MarketTick tick = TestTicks::make("zz2601", 3500);
    tick.preSettlementPrice = 3480;
    m_fake->pushTick(tick);
    m_fake->pushTick(TestTicks::make("zz2602", 4100.5));
    worker->getTick();

    QCOMPARE(data.count(), 2);
    const RecordList first = data.at(0).at(0).value<RecordList>();
    QCOMPARE(first.size(), 1);
    QCOMPARE(first.first().value("contract"), QStringLiteral("zz2601"));
    QCOMPARE(first.first().value("change"), QStringLiteral("20.00"));
    QCOMPARE(InstrumentConfig::instance()->latestTick("zz2601"), first.first());

    QCOMPARE(prices.count(), 2);
    const auto firstMap = prices.at(0).at(0).value<QMap<QString, double>>();
    const auto secondMap = prices.at(1).at(0).value<QMap<QString, double>>();
    QCOMPARE(firstMap.value("zz2601"), 3500.0);
    QVERIFY(!firstMap.contains("zz2602"));
    QCOMPARE(secondMap.value("zz2601"), 3500.0); // the whole map, every time
    QCOMPARE(secondMap.value("zz2602"), 4100.5);
    QCOMPARE(MarketWorker::latestPrices().value("zz2602"), 4100.5);

    QCOMPARE(settlement.count(), 2);
    QCOMPARE(settlement.at(0).at(0).toString(), QStringLiteral("zz2601"));
    QCOMPARE(settlement.at(0).at(1).toDouble(), 3480.0);
}

void WorkerTest::pollDrainsUpToTheBound()
{
    auto worker = startedWorker();
    QSignalSpy data(worker.get(), &MarketWorker::marketDataReady);
    for (int i = 0; i < 1000; ++i)
        m_fake->pushTick(TestTicks::make("rb2510", 3000 + i, 100 + i));

    worker->getTick();
    QCOMPARE(data.count(), MarketWorker::maxTicksPerPoll);
    QCOMPARE(m_fake->waitingTicks(), 1000 - MarketWorker::maxTicksPerPoll);
    QCOMPARE(m_fake->getTickCalls(), MarketWorker::maxTicksPerPoll);

    int polls = 1;
    while (m_fake->waitingTicks() > 0 && polls < 100) {
        worker->getTick();
        ++polls;
    }
    QCOMPARE(polls, (1000 + MarketWorker::maxTicksPerPoll - 1) / MarketWorker::maxTicksPerPoll);
    QCOMPARE(data.count(), 1000);
    for (int i = 0; i < 1000; ++i) {
        const Record record = data.at(i).at(0).value<RecordList>().first();
        QCOMPARE(record.value("lastPrice"), QString::number(3000 + i) + QStringLiteral(".00"));
    }

    // An empty queue costs one call per poll.
    const int calls = m_fake->getTickCalls();
    worker->getTick();
    QCOMPARE(m_fake->getTickCalls(), calls + 1);
}

void WorkerTest::droppedTickDoesNotEndTheDrain()
{
    auto worker = startedWorker();
    QSignalSpy data(worker.get(), &MarketWorker::marketDataReady);
    m_fake->pushTick(TestTicks::make("rb2510", 3500));
    m_fake->pushTick(TestTicks::make("rb2510", 0, 0)); // a tick, but an empty one
    m_fake->pushTick(TestTicks::make("au2512", 780));
    worker->getTick();
    QCOMPARE(data.count(), 2);
    QCOMPARE(data.at(1).at(0).value<RecordList>().first().value("contract"), QStringLiteral("au2512"));
}

QTEST_GUILESS_MAIN(WorkerTest)
#include "tst_worker.moc"
