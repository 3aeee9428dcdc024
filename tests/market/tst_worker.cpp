// The market worker against the test market-data library: connection states,
// subscriptions, reconnection, the poll and its drain, and missing exports.

#include "FakeMarketData.h"
#include "TestCatalogue.h"
#include "TestTicks.h"

#include "base/AppPaths.h"
#include "base/Clock.h"
#include "base/PanelSettings.h"
#include "catalogue/InstrumentConfig.h"
#include "market/MarketWorker.h"

#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>

using Record = QMap<QString, QString>;
using RecordList = QList<Record>;
using PriceMap = QMap<QString, double>;

namespace {
// A batch of the worker as the records its quotes read as.
RecordList recordsOf(const MarketQuoteBatch& quotes)
{
    RecordList records;
    for (const MarketQuotePtr& quote : quotes)
        records << quote->toRecord();
    return records;
}

RecordList recordsOf(const QVariant& signalArgument)
{
    return recordsOf(signalArgument.value<MarketQuoteBatch>());
}
QStringList debugLines;
QtMessageHandler previousHandler = nullptr;

void captureMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    debugLines << message;
    if (previousHandler)
        previousHandler(type, context, message);
}

QList<int> repeated(int count, int value)
{
    QList<int> list;
    for (int i = 0; i < count; ++i)
        list << value;
    return list;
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
    void latestTickPerContractPerBatch();
    void batchesAreSpacedAndIdleGoesAtOnce_data();
    void batchesAreSpacedAndIdleGoesAtOnce();
    void subscriptionsGoOutInBatchesWhileTicksFlow();
    void pauseEndsOnceTheBatchHasTicked();
    void connectWaitEndsWithTheFront_data();
    void connectWaitEndsWithTheFront();
    void pollDrainsUpToTheBound();
    void droppedTickDoesNotEndTheDrain();
    void lateCatalogueRebuildsFallbackRecords();
    void busyInterfaceHoldsOneBatchAtMost();

private:
    // One poll after the batch interval has passed.
    void poll(MarketWorker& worker);

    // A ready worker on the test's own thread with the given library.
    std::unique_ptr<MarketWorker> startedWorker(FakeMarketData::Variant variant = FakeMarketData::Variant::Full);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeMarketData> m_fake;
    QList<int> m_sleeps;
    QList<int> m_statesAtSleep;
    MarketWorker* m_observed = nullptr;
    qint64 m_nowMs = 0;
};

void WorkerTest::poll(MarketWorker& worker)
{
    m_nowMs += MarketWorker::batchIntervalMs;
    worker.getTick();
}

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
    m_nowMs = QDateTime(QDate(2026, 12, 21), QTime(9, 30)).toMSecsSinceEpoch();
    Clock::setNowFunction([this] { return QDateTime::fromMSecsSinceEpoch(m_nowMs); });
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
    QCOMPARE(m_fake->install(m_dir->path()), QString());
    // A front that answers on the third poll after the connect call.
    m_fake->setConnectDelayPolls(2);
    MarketWorker worker;
    m_observed = &worker;
    QCOMPARE(worker.state(), 0);
    QSignalSpy status(&worker, &MarketWorker::connectionStatusChanged);

    debugLines.clear();
    previousHandler = qInstallMessageHandler(captureMessages);
    worker.startWork();
    worker.onSubscribeContract(QStringLiteral("rb2510"));
    QCoreApplication::processEvents();
    qInstallMessageHandler(previousHandler);

    QCOMPARE(m_fake->calls("connect:"), QStringList{"SHFE"});
    QCOMPARE(m_fake->calls("subscribe:"), QStringList{"rb2510"});
    QCOMPARE(m_fake->lastToken(), FakeMarketData::token());
    // Connecting (4) during the waits of the poll, which ends with the
    // connection; a subscription no longer blocks the thread.
    QCOMPARE(m_sleeps, (QList<int>{50, 50}));
    QCOMPARE(m_statesAtSleep, (QList<int>{4, 4}));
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
    QCOMPARE(m_fake->install(m_dir->path()), QString());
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
    QCOMPARE(m_fake->install(m_dir->path()), QString());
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
    // One batch: the whole list handed over once.
    QCOMPARE(m_fake->calls("setSubscribed:"), QStringList{"au2512,rb2510"});
    QVERIFY(worker.pendingContractSet().isEmpty());
    QCOMPARE(worker.subscribedContractSet(), (QSet<QString>{"rb2510", "au2512"}));
    // The front answered the connect call at once: no wait at all.
    QVERIFY(m_sleeps.isEmpty());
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
    QCoreApplication::processEvents();
    QCOMPARE(m_fake->calls("subscribe:"), (QStringList{"rb2510", "IF2509"}));
    QCOMPARE(m_fake->calls("setSubscribed:"), (QStringList{"IF2509,rb2510"}));
    // Asked for again after the pause, still once.
    m_nowMs += MarketWorker::subscribePauseMs;
    worker->onSubscribeContract(QStringLiteral("rb2510"));
    QCoreApplication::processEvents();
    worker->getTick();
    QCOMPARE(m_fake->calls("subscribe:"), (QStringList{"rb2510", "IF2509"}));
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
    QCoreApplication::processEvents();
    worker->checkConnection(); // sees the connection for the first time
    QCOMPARE(m_fake->calls("connect:").size(), 1);

    m_fake->setConnected(false);
    m_fake->setConnectDelayPolls(1);
    m_statesAtSleep.clear();
    worker->checkConnection(); // loss seen: a new attempt
    QCOMPARE(m_fake->calls("connect:").size(), 2);
    QCOMPARE(m_statesAtSleep, QList<int>{4});
    QCOMPARE(worker->state(), 3);
    QVERIFY(worker->subscribedContractSet().isEmpty());
    QCOMPARE(status.count(), 1);

    // Asked for again, the contract reaches the library again.
    worker->onSubscribeContract(QStringLiteral("rb2510"));
    QCoreApplication::processEvents();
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
    QCoreApplication::processEvents();
    worker->checkConnection();
    m_fake->setConnected(false);
    worker->checkConnection(); // loss seen: a new attempt empties subscribedContracts
    QVERIFY(worker->subscribedContractSet().isEmpty());

    // The list replaces the library's whole list: it must not shrink to one.
    worker->onSubscribeContract(QStringLiteral("IF2509"));
    QCoreApplication::processEvents();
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
        poll(*worker);
        if (data.count() != before + 1)
            return QStringLiteral("<no record>");
        return recordsOf(data.last().at(0)).first().value("nowVolume");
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
    QCoreApplication::processEvents();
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

    // One batch, the contracts in the order they first ticked.
    QCOMPARE(data.count(), 1);
    const RecordList batch = recordsOf(data.at(0).at(0));
    QCOMPARE(batch.size(), 2);
    QCOMPARE(batch.at(0).value("contract"), QStringLiteral("zz2601"));
    QCOMPARE(batch.at(0).value("change"), QStringLiteral("20.00"));
    QCOMPARE(batch.at(1).value("contract"), QStringLiteral("zz2602"));
    QCOMPARE(InstrumentConfig::instance()->latestTick("zz2601"), batch.at(0));
    QCOMPARE(prices.count(), 1);
    const PriceMap both{{"zz2601", 3500.0}, {"zz2602", 4100.5}};
    QCOMPARE(prices.at(0).at(0).value<PriceMap>(), both);
    QCOMPARE(settlement.count(), 2);
    QCOMPARE(settlement.at(0).at(0).toString(), QStringLiteral("zz2601"));
    QCOMPARE(settlement.at(0).at(1).toDouble(), 3480.0);

    // Next batch: zz2601 ticks at the same price, zz2602 moves. Only the
    // moved price is sent; the process-wide map still holds both.
    m_fake->pushTick(TestTicks::make("zz2601", 3500, 120));
    m_fake->pushTick(TestTicks::make("zz2602", 4101, 120));
    poll(*worker);
    QCOMPARE(data.count(), 2);
    QCOMPARE(recordsOf(data.at(1).at(0)).size(), 2);
    QCOMPARE(prices.count(), 2);
    const PriceMap moved{{"zz2602", 4101.0}};
    QCOMPARE(prices.at(1).at(0).value<PriceMap>(), moved);
    QCOMPARE(MarketWorker::latestPrices().value("zz2601"), 3500.0);
    QCOMPARE(MarketWorker::latestPrices().value("zz2602"), 4101.0);

    // No price moved: no price map at all.
    m_fake->pushTick(TestTicks::make("zz2601", 3500, 130));
    poll(*worker);
    QCOMPARE(data.count(), 3);
    QCOMPARE(prices.count(), 2);
}

void WorkerTest::latestTickPerContractPerBatch()
{
    auto worker = startedWorker();
    QSignalSpy data(worker.get(), &MarketWorker::marketDataReady);
    m_fake->pushTick(TestTicks::make("rb2510", 3500, 100));
    poll(*worker);
    QCOMPARE(data.count(), 1);

    // Three ticks of rb2510 and two of au2512 within one batch.
    MarketTick last = TestTicks::make("rb2510", 3503, 170);
    last.levels[4] = {3490, 41, 3510, 42};
    TestTicks::setText(last.updateTime, sizeof last.updateTime, "09:30:02");
    last.updateMillisec = 500;
    m_fake->pushTick(TestTicks::make("rb2510", 3501, 130));
    m_fake->pushTick(TestTicks::make("au2512", 780, 10));
    m_fake->pushTick(TestTicks::make("rb2510", 3502, 150));
    m_fake->pushTick(TestTicks::make("au2512", 781, 12));
    m_fake->pushTick(last);
    poll(*worker);
    QCOMPARE(data.count(), 2);
    const RecordList batch = recordsOf(data.at(1).at(0));
    QCOMPARE(batch.size(), 2);
    const Record rb = batch.at(0);
    // The latest record whole: its price, depth and time, and the volume of
    // its own tick against the one it replaced.
    QCOMPARE(rb.value("contract"), QStringLiteral("rb2510"));
    QCOMPARE(rb.value("lastPrice"), QStringLiteral("3503.00"));
    QCOMPARE(rb.value("nowVolume"), QStringLiteral("20"));
    QCOMPARE(rb.value("volume"), QStringLiteral("170"));
    QCOMPARE(rb.value("bidPrice5"), QStringLiteral("3490.00"));
    QCOMPARE(rb.value("askVolume5"), QStringLiteral("42"));
    QCOMPARE(rb.value("tradeTime"), QStringLiteral("09:30:02.500"));
    QCOMPARE(batch.at(1).value("lastPrice"), QStringLiteral("781.00"));
    QCOMPARE(batch.at(1).value("nowVolume"), QStringLiteral("2"));
    QCOMPARE(InstrumentConfig::instance()->latestTick("rb2510"), rb);
}

void WorkerTest::batchesAreSpacedAndIdleGoesAtOnce_data()
{
    // Milliseconds after the previous batch at which a tick is polled, the
    // contract it is of, and whether it leaves in that same poll.
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<QString>("contract");
    QTest::addColumn<bool>("atOnce");
    const QString same = QStringLiteral("rb2510");
    const QString other = QStringLiteral("au2512");
    QTest::newRow("right after a batch: waits") << 5 << same << false;
    QTest::newRow("just inside the interval: waits") << MarketWorker::batchIntervalMs - 1 << same << false;
    QTest::newRow("interval over: goes") << MarketWorker::batchIntervalMs << same << true;
    QTest::newRow("idle for seconds: goes at once") << 5000 << same << true;
    QTest::newRow("clock set back: goes") << -60000 << same << true;
    // The interval is per contract: the rest of a burst does not wait for its first ticks.
    QTest::newRow("another contract right after a batch: goes") << 5 << other << true;
    QTest::newRow("another contract at once: goes") << 0 << other << true;
}

void WorkerTest::batchesAreSpacedAndIdleGoesAtOnce()
{
    QFETCH(int, afterMs);
    QFETCH(QString, contract);
    QFETCH(bool, atOnce);
    auto worker = startedWorker();
    QSignalSpy data(worker.get(), &MarketWorker::marketDataReady);
    m_fake->pushTick(TestTicks::make("rb2510", 3500, 100));
    worker->getTick(); // the first batch of the session goes at once
    QCOMPARE(data.count(), 1);

    m_nowMs += afterMs;
    m_fake->pushTick(TestTicks::make(contract.toLatin1(), 3501, 110));
    worker->getTick();
    QCOMPARE(data.count(), atOnce ? 2 : 1);
    if (!atOnce) {
        // Held, not lost: it leaves once the interval is over.
        m_nowMs += MarketWorker::batchIntervalMs;
        worker->getTick();
        QCOMPARE(data.count(), 2);
    }
    const RecordList last = recordsOf(data.last().at(0));
    QCOMPARE(last.size(), 1);
    QCOMPARE(last.first().value("contract"), contract);
    QCOMPARE(last.first().value("lastPrice"), QStringLiteral("3501.00"));
}

void WorkerTest::subscriptionsGoOutInBatchesWhileTicksFlow()
{
    auto worker = startedWorker();
    QSignalSpy data(worker.get(), &MarketWorker::marketDataReady);
    QStringList saved;
    for (int i = 0; i < 300; ++i)
        saved << QStringLiteral("zz%1").arg(1000 + i);
    for (const QString& contract : saved)
        worker->onSubscribeContract(contract);
    QCoreApplication::processEvents();
    // A saved list of 300: one batch, one list handed over, no blocking wait.
    QCOMPARE(m_fake->calls("subscribe:"), saved);
    QCOMPARE(m_fake->calls("setSubscribed:").size(), 1);
    QCOMPARE(m_fake->calls("setSubscribed:").first().split(','), saved);
    QVERIFY(m_sleeps.isEmpty());

    // Within the pause after it, later requests wait while ticks still come.
    m_fake->clearCalls();
    worker->onSubscribeContract(QStringLiteral("rb2510"));
    worker->onSubscribeContract(QStringLiteral("au2512"));
    QCoreApplication::processEvents();
    m_nowMs += MarketWorker::subscribePauseMs - 1;
    m_fake->pushTick(TestTicks::make("zz1000", 100));
    worker->getTick();
    QVERIFY(m_fake->calls("subscribe:").isEmpty());
    QCOMPARE(data.count(), 1);

    // Pause over: both go out together on the next poll.
    m_nowMs += 1;
    worker->getTick();
    QCOMPARE(m_fake->calls("subscribe:"), (QStringList{"rb2510", "au2512"}));
    QCOMPARE(m_fake->calls("setSubscribed:").size(), 1);
    QCOMPARE(m_fake->calls("setSubscribed:").first().split(',').size(), 302);
    QVERIFY(m_sleeps.isEmpty());
}

void WorkerTest::pauseEndsOnceTheBatchHasTicked()
{
    auto worker = startedWorker();
    worker->onSubscribeContract(QStringLiteral("rb2510"));
    worker->onSubscribeContract(QStringLiteral("au2512"));
    QCoreApplication::processEvents();
    QCOMPARE(m_fake->calls("subscribe:"), (QStringList{"rb2510", "au2512"}));

    m_fake->clearCalls();
    worker->onSubscribeContract(QStringLiteral("IF2509"));
    QCoreApplication::processEvents();
    // One contract of the batch answered: the next batch still waits.
    m_nowMs += 10;
    m_fake->pushTick(TestTicks::make("rb2510", 3500));
    worker->getTick();
    worker->getTick();
    QVERIFY(m_fake->calls("subscribe:").isEmpty());

    // The other answers with a snapshot without a price (no trade yet): the
    // whole batch is answered, the next one goes at the poll after it.
    m_nowMs += 10;
    m_fake->pushTick(TestTicks::make("au2512", 0, 0));
    worker->getTick();
    QVERIFY(m_fake->calls("subscribe:").isEmpty());
    worker->getTick();
    QCOMPARE(m_fake->calls("subscribe:"), QStringList{"IF2509"});
    QCOMPARE(m_fake->calls("setSubscribed:"), QStringList{"IF2509,au2512,rb2510"});

    // Ticks of the contracts before it do not answer the new batch: a
    // contract the front never quotes keeps the whole pause.
    m_fake->clearCalls();
    worker->onSubscribeContract(QStringLiteral("T2512"));
    QCoreApplication::processEvents();
    m_fake->pushTick(TestTicks::make("rb2510", 3501));
    m_nowMs += MarketWorker::subscribePauseMs - 1;
    worker->getTick();
    worker->getTick();
    QVERIFY(m_fake->calls("subscribe:").isEmpty());
    m_nowMs += 1;
    worker->getTick();
    QCOMPARE(m_fake->calls("subscribe:"), QStringList{"T2512"});
}

void WorkerTest::connectWaitEndsWithTheFront_data()
{
    QTest::addColumn<int>("delayPolls");
    QTest::addColumn<bool>("connectResult");
    QTest::addColumn<QList<int>>("expectedSleeps");
    QTest::addColumn<bool>("expectedConnected");

    const QList<int> wholeSecond =
        repeated(MarketWorker::connectWaitMs / MarketWorker::connectPollMs, MarketWorker::connectPollMs);
    QTest::newRow("a fast front: connected at the first poll, no wait") << 0 << true << QList<int>{} << true;
    QTest::newRow("connected on the second poll, 50 ms after the call") << 1 << true << QList<int>{50} << true;
    QTest::newRow("a slow front: connected on the last poll of the second") << 20 << true << wholeSecond << true;
    QTest::newRow("a slower front gets the whole second, then goes on unconnected")
        << 25 << true << wholeSecond << false;
    QTest::newRow("no connection at all: the whole second") << 0 << false << wholeSecond << false;
}

void WorkerTest::connectWaitEndsWithTheFront()
{
    QFETCH(int, delayPolls);
    QFETCH(bool, connectResult);
    QFETCH(QList<int>, expectedSleeps);
    QFETCH(bool, expectedConnected);

    QCOMPARE(m_fake->install(m_dir->path()), QString());
    m_fake->setConnectResult(connectResult);
    m_fake->setConnectDelayPolls(delayPolls);
    MarketWorker worker;
    m_observed = &worker;
    QSignalSpy status(&worker, &MarketWorker::connectionStatusChanged);
    worker.onSubscribeContract(QStringLiteral("rb2510"));
    worker.startWork();

    QCOMPARE(m_sleeps, expectedSleeps);
    QCOMPARE(m_statesAtSleep, repeated(expectedSleeps.size(), 4));
    // One poll after each wait, and the one before them; then the result.
    QCOMPARE(m_fake->connectionPolls(), expectedSleeps.size() + 2);
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.at(0).at(0).toBool(), expectedConnected);
    // Whatever the front did, the waiting request went out with the attempt's end.
    QCOMPARE(worker.state(), 3);
    QCOMPARE(m_fake->calls("subscribe:"), QStringList{"rb2510"});
}

void WorkerTest::pollDrainsUpToTheBound()
{
    auto worker = startedWorker();
    QSignalSpy data(worker.get(), &MarketWorker::marketDataReady);
    // 1000 ticks waiting: 200 contracts, five rounds each.
    const int total = 1000;
    for (int round = 0; round < 5; ++round) {
        for (int c = 0; c < 200; ++c)
            m_fake->pushTick(TestTicks::make("zz" + QByteArray::number(1000 + c), 1000 + c + round, 10 + round));
    }

    worker->getTick();
    QCOMPARE(m_fake->waitingTicks(), total - MarketWorker::maxTicksPerPoll);
    QCOMPARE(m_fake->getTickCalls(), MarketWorker::maxTicksPerPoll);
    int polls = 1;
    while (m_fake->waitingTicks() > 0 && polls < 100) {
        poll(*worker);
        ++polls;
    }
    QCOMPARE(polls, (total + MarketWorker::maxTicksPerPoll - 1) / MarketWorker::maxTicksPerPoll);
    QCOMPARE(data.count(), polls);

    // Each batch names a contract once; what is shown last is each contract's last tick.
    QMap<QString, Record> latest;
    for (const QList<QVariant>& signal : qAsConst(data)) {
        QSet<QString> inBatch;
        for (const Record& record : recordsOf(signal.at(0))) {
            QVERIFY(!inBatch.contains(record.value("contract")));
            inBatch.insert(record.value("contract"));
            latest.insert(record.value("contract"), record);
        }
    }
    QCOMPARE(latest.size(), 200);
    for (int c = 0; c < 200; ++c) {
        const Record record = latest.value(QStringLiteral("zz%1").arg(1000 + c));
        QCOMPARE(record.value("lastPrice"), QStringLiteral("%1.00").arg(1000 + c + 4));
        QCOMPARE(record.value("nowVolume"), QStringLiteral("1"));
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
    QCOMPARE(data.count(), 1);
    const RecordList batch = recordsOf(data.at(0).at(0));
    QCOMPARE(batch.size(), 2);
    QCOMPARE(batch.at(0).value("lastPrice"), QStringLiteral("3500.00"));
    QCOMPARE(batch.at(1).value("contract"), QStringLiteral("au2512"));
}

void WorkerTest::lateCatalogueRebuildsFallbackRecords()
{
    auto worker = startedWorker();
    QSignalSpy data(worker.get(), &MarketWorker::marketDataReady);
    MarketTick tick = TestTicks::make("rb2510", 3500, 100);
    m_fake->pushTick(tick);
    m_fake->pushTick(TestTicks::make("zz2601", 12.5, 100));
    worker->getTick();
    const RecordList before = recordsOf(data.at(0).at(0));
    QCOMPARE(before.at(0).value("contractName"), QStringLiteral("rb2510"));
    QCOMPARE(before.at(0).value("lastPrice"), QStringLiteral("3500.00"));

    // The catalogue arrives (rb2510: tick 1, a name); zz2601 stays unknown.
    QVERIFY(TestCatalogue::load(m_dir->path(), marketContracts()));
    QCoreApplication::processEvents(); // the queued notice reaches the worker
    poll(*worker);
    QCOMPARE(data.count(), 2);
    const RecordList after = recordsOf(data.at(1).at(0));
    QCOMPARE(after.size(), 1);
    Record expected = before.at(0);
    expected.insert("contractName", QStringLiteral("螺纹钢2510"));
    for (const char* key :
         {"lastPrice", "bidPrice", "askPrice", "openPrice", "preClose", "preSettle", "highPrice", "lowPrice"})
        expected.insert(QString::fromLatin1(key), expected.value(QString::fromLatin1(key)).section('.', 0, 0));
    for (const char* key : {"change", "upperLimit", "lowerLimit", "bidPrice2", "askPrice2", "bidPrice3", "askPrice3",
                            "bidPrice4", "askPrice4", "bidPrice5", "askPrice5"})
        expected.insert(QString::fromLatin1(key),
                        QString::number(expected.value(QString::fromLatin1(key)).toDouble(), 'f', 0));
    QCOMPARE(after.at(0), expected);

    // Once only: a second publication changes nothing for it.
    QVERIFY(TestCatalogue::load(m_dir->path(), marketContracts()));
    QCoreApplication::processEvents();
    poll(*worker);
    QCOMPARE(data.count(), 2);
}

void WorkerTest::busyInterfaceHoldsOneBatchAtMost()
{
    QCOMPARE(m_fake->install(m_dir->path()), QString());
    Clock::setNowFunction(nullptr); // real time: the worker's thread polls on its own
    QThread thread;
    auto* worker = new MarketWorker;
    worker->moveToThread(&thread);
    connect(&thread, &QThread::started, worker, &MarketWorker::startWork);
    connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    QObject receiver; // on this thread, as the board is
    int batches = 0;
    QMap<QString, QString> shown;
    connect(worker, &MarketWorker::marketDataReady, &receiver, [&](const MarketQuoteBatch& quotes) {
        ++batches;
        for (const Record& record : recordsOf(quotes))
            shown.insert(record.value("contract"), record.value("lastPrice"));
    });
    QList<bool> statuses;
    connect(worker, &MarketWorker::connectionStatusChanged, &receiver, [&](bool ok) { statuses << ok; });
    thread.start();
    QTRY_COMPARE(statuses, QList<bool>{true});

    // The interface thread is busy (handles no events) while 5,000 ticks
    // of 50 contracts arrive over about half a second.
    for (int round = 0; round < 100; ++round) {
        for (int c = 0; c < 50; ++c)
            m_fake->pushTick(TestTicks::make("zz" + QByteArray::number(1000 + c), 1000 + round, 10 + round));
        QThread::msleep(5);
    }
    for (int waited = 0; m_fake->waitingTicks() > 0 && waited < 5000; waited += 10)
        QThread::msleep(10);
    QCOMPARE(m_fake->waitingTicks(), 0);
    QThread::msleep(4 * MarketWorker::batchIntervalMs);

    // What waits here is one batch; the rest waits on the worker's side, one tick per contract.
    QCoreApplication::processEvents();
    QCOMPARE(batches, 1);
    QTRY_COMPARE(shown.value("zz1049"), QStringLiteral("1099.00"));
    for (int c = 0; c < 50; ++c)
        QCOMPARE(shown.value(QStringLiteral("zz%1").arg(1000 + c)), QStringLiteral("1099.00"));
    QVERIFY2(batches <= 3, qPrintable(QString::number(batches)));

    thread.quit();
    QVERIFY(thread.wait(5000));
}

QTEST_GUILESS_MAIN(WorkerTest)
#include "tst_worker.moc"
