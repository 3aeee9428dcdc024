// The whole panel against the simulated broker: the real window, the stand-in
// libraries loaded from this test's own folder, a front on free ports. An
// order placed through the trade worker comes back as callbacks and ends up
// in the grids, the positions and the account panel. Another panel's library
// sending to the same port is refused and said; lost callbacks are said and
// bring a full requery.
#include "app/ProcessExit.h"
#include "app/callbacks/CallbackLossRepair.h"
#include "app/callbacks/CallbackReceiver.h"
#include "app/korvelApp.h"
#include "base/AppPaths.h"
#include "base/Clock.h"
#include "base/PanelSettings.h"
#include "catalogue/InstrumentConfig.h"
#include "market/MarketMetaTypes.h"
#include "market/marketWatch.h"
#include "orders/fillGrid.h"
#include "orders/orderGrid.h"
#include "orders/orderTab.h"
#include "positions/positionGridDetail.h"
#include "trading/TradeMetaTypes.h"
#include "trading/TradeWorker.h"
#include "widgets/SoundSeam.h"
#include "widgets/logGrid.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

namespace {
// Read during static initialisation, so the variable must be in the environment before the test
// program starts.
const QString kBin = qEnvironmentVariable("KORVEL_BIN_DIR");

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
} // namespace

class EndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void orderFillsAndReachesEveryView();
    void anotherPanelsLibraryOnOurPortIsRefused();

private:
    QTemporaryDir m_dir;
    // Declared after m_dir, hence destroyed before it: the front has ended before the folder with
    // its state file is deleted.
    QProcess m_front;
    quint16 m_tradePort = 0;
    quint16 m_mdPort = 0;
};

void EndToEndTest::initTestCase()
{
    registerTradeMetaTypes();
    registerMarketMetaTypes();
    QVERIFY(m_dir.isValid());
    for (const char* name : {"libkorvel.so", "libkorvelmd.so", "korvelSim.ini", "allContracts.csv"})
        QVERIFY2(QFile::copy(kBin + QLatin1Char('/') + QLatin1String(name), m_dir.filePath(QLatin1String(name))), name);

    m_front.setProcessChannelMode(QProcess::SeparateChannels);
    m_front.start(kBin + QStringLiteral("/korvelSimFront"),
                  {"--trade-port", "0", "--md-port", "0", "--contracts", m_dir.filePath("allContracts.csv"), "--state",
                   m_dir.filePath("state.json"), "--seed", "11", "--tick-ms", "50"});
    QVERIFY(m_front.waitForStarted(5000));
    const QRegularExpression ports(QStringLiteral("trade=127\\.0\\.0\\.1:(\\d+) md=127\\.0\\.0\\.1:(\\d+)"));
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000 && !ports.match(QString::fromUtf8(out)).hasMatch()) {
        m_front.waitForReadyRead(100);
        out += m_front.readAllStandardOutput();
    }
    const QRegularExpressionMatch m = ports.match(QString::fromUtf8(out));
    QVERIFY2(m.hasMatch(), out.constData());
    m_tradePort = static_cast<quint16>(m.captured(1).toUInt());
    m_mdPort = static_cast<quint16>(m.captured(2).toUInt());

    QUdpSocket probe;
    QVERIFY(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const quint16 callbackPort = probe.localPort();
    probe.close();
    const QString user = QStringLiteral("e2e-%1").arg(QCoreApplication::applicationPid());
    QVERIFY(writeFile(m_dir.filePath("korvel.json"),
                      QStringLiteral("{\"userId\":\"%1\",\"tradeServer\":\"tcp://127.0.0.1:%2\","
                                     "\"marketDataServer\":\"tcp://127.0.0.1:%3\",\"tdCallbackQt\":\"%4\","
                                     "\"sendOrderAlert\":\"500\",\"cancelOrderAlert\":\"500\"}")
                          .arg(user)
                          .arg(m_tradePort)
                          .arg(m_mdPort)
                          .arg(callbackPort)
                          .toUtf8()));
    QVERIFY(writeFile(m_dir.filePath("korvelApp.ini"),
                      "[panel]\nlaunchToken=t\nlibraryAccessToken=K0rv3lLibAccess2026X\n"
                      "simulationServer=127.0.0.1\n"));
    AppPaths::setProgramFolder(m_dir.path());
    PanelSettings::reload();
    InstrumentConfig::instance()->resetForTesting();

    // A Wednesday morning inside the trading hours, moving on with real time;
    // the workers' pauses shortened so the attempt and queries take a moment.
    const QDateTime base(QDate(2026, 12, 16), QTime(10, 0));
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    Clock::setNowFunction([base, elapsed] { return base.addMSecs(elapsed->elapsed()); });
    Clock::setSleepFunction([](int ms) { QThread::msleep(static_cast<unsigned long>(qMax(ms / 5, 1))); });
    ProcessExit::setHandler([](int) {});
    SoundSeam::setHandler([](const QString&) {});
}

void EndToEndTest::cleanupTestCase()
{
    m_front.terminate();
    m_front.waitForFinished(5000);
    // The hooks and the program folder are process-wide, so they are put back here. The folder
    // comes before reload(), as in the setup.
    Clock::reset();
    AppPaths::setProgramFolder(QString());
    PanelSettings::reload();
}

void EndToEndTest::orderFillsAndReachesEveryView()
{
    // Drops log output while the panel runs; the null handler at the end restores Qt's default.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    auto window = std::make_unique<korvelApp>();
    InstrumentConfig* config = InstrumentConfig::instance();

    // Connected, logged in, catalogue loaded, first order query done.
    QTRY_VERIFY_WITH_TIMEOUT(!config->lastOrderQueryTime().isEmpty(), 30000);
    QVERIFY(config->contractMultiplier(QStringLiteral("rb2701")).has_value());
    QTRY_COMPARE_WITH_TIMEOUT(window->tradeStatusLabel()->text(), QStringLiteral("🔵交易已连接"), 10000);

    window->quoteBoard()->subscribeContract(QStringLiteral("rb2701"));
    QTRY_VERIFY_WITH_TIMEOUT(window->quoteBoard()->findRow(QStringLiteral("rb2701")) >= 0, 15000);
    // latestTick() has no price until the first tick arrives. Without this wait the conversion
    // below would read an empty value as 0.
    QTRY_VERIFY_WITH_TIMEOUT(!config->latestTick(QStringLiteral("rb2701")).value("askPrice").isEmpty(), 5000);
    const double ask = config->latestTick(QStringLiteral("rb2701")).value("askPrice").toDouble();
    QVERIFY(ask > 0);

    // A buy at a price well above the ask trades at once.
    const int result = window->tradeWorker()->sendOrderLimit(QStringLiteral("rb2701"), '0', '0', ask + 20, 2,
                                                             QStringLiteral("7"), '1');
    // Zero covers only the sending of the order. The trade arrives later through callbacks, so the
    // grids are polled instead of checked at once.
    QCOMPARE(result, 0);

    QTRY_COMPARE_WITH_TIMEOUT(window->orderTabs()->fills()->table()->rowCount(), 1, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(window->orderTabs()->orderHistory()->table()->rowCount() >= 1, 5000);
    QVERIFY(window->messageLabel()->text().contains(QStringLiteral("rb2701")));
    // The follow-up position-detail query brings the new position in.
    QTRY_VERIFY_WITH_TIMEOUT(window->positionDetails()->table()->rowCount() >= 1, 15000);
    qInstallMessageHandler(nullptr);
}

void EndToEndTest::anotherPanelsLibraryOnOurPortIsRefused()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // The first case's query time would make the wait below pass before this panel's login.
    InstrumentConfig::instance()->resetForTesting();
    auto window = std::make_unique<korvelApp>();
    InstrumentConfig* config = InstrumentConfig::instance();
    // This panel's own stand-in library, loaded here, is believed: its login queries come through.
    QTRY_VERIFY_WITH_TIMEOUT(!config->lastOrderQueryTime().isEmpty(), 30000);
    const CallbackSocketReader* reader = window->callbackReceiver()->reader();
    QVERIFY(reader);
    QTRY_VERIFY_WITH_TIMEOUT(reader->receivedCount() > 0, 10000);
    QCOMPARE(reader->otherProcessDroppedCount(), std::uint64_t(0));

    // A second panel of another account with a copied korvel.json: its library, in its own
    // process, sends to this panel's port (its own panel could not bind it).
    QTemporaryDir other;
    QVERIFY(other.isValid());
    for (const char* name : {"libkorvel.so", "korvelSim.ini", "allContracts.csv"})
        QVERIFY2(QFile::copy(m_dir.filePath(QLatin1String(name)), other.filePath(QLatin1String(name))), name);
    QVERIFY(writeFile(other.filePath("korvel.json"),
                      QStringLiteral("{\"userId\":\"e2e-other-%1\",\"tradeServer\":\"tcp://127.0.0.1:%2\","
                                     "\"marketDataServer\":\"tcp://127.0.0.1:%3\",\"tdCallbackQt\":\"%4\"}")
                          .arg(QCoreApplication::applicationPid())
                          .arg(m_tradePort)
                          .arg(m_mdPort)
                          .arg(config->tdCallbackQt())
                          .toUtf8()));
    QProcess otherPanel;
    otherPanel.start(QCoreApplication::applicationDirPath() + QStringLiteral("/korvelUdpSender"),
                     {"library", other.filePath("libkorvel.so"), "K0rv3lLibAccess2026X"});
    QVERIFY2(otherPanel.waitForStarted(5000), qPrintable(otherPanel.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(otherPanel.canReadLine(), 20000);
    const QByteArray ready = otherPanel.readLine().trimmed();
    QVERIFY2(ready.startsWith("ready "), ready.constData());
    const QString pid = QString::fromLatin1(ready.mid(6));

    // Its answers are dropped and said in red in the status bar and the log grid, naming the process.
    QTRY_VERIFY_WITH_TIMEOUT(reader->otherProcessDroppedCount() > 0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(window->messageLabel()->text().contains(pid), 5000);
    QVERIFY(window->messageLabel()->text().contains(QStringLiteral("korvelUdpSender")));
    QVERIFY(window->messageLabel()->styleSheet().contains(QStringLiteral("red")));
    QTableWidget* log = window->orderTabs()->logPanel()->table();
    int refusals = 0;
    for (int row = 0; row < log->rowCount(); ++row)
        refusals += log->item(row, logGrid::TextColumn)->text().contains(pid) ? 1 : 0;
    QCOMPARE(refusals, 1);

    // A flood while this (the user-interface) thread takes nothing: the receiver's queue holds
    // 200,000 at most, the rest is lost in the queue or the system's buffer. Every loss is said
    // with its count, and the orders, positions and account are asked again.
    // Counted on this thread: a spy would be appended to on the worker's thread while this one
    // reads it. The counter's context goes with this case, and with it what is still queued for it.
    int orderQueries = 0;
    QObject counter;
    connect(
        window->tradeWorker(), &TradeWorker::orderQueryStarted, &counter, [&orderQueries] { ++orderQueries; },
        Qt::QueuedConnection);
    QUdpSocket flood;
    constexpr int kFlood = 250000;
    const auto lost = [reader] { return reader->kernelDroppedCount() + reader->overflowDroppedCount(); };
    const std::uint64_t receivedBefore = reader->receivedCount();
    const std::uint64_t kernelDroppedBefore = reader->kernelDroppedCount();
    const std::uint64_t lostBefore = lost();
    // A send the system refuses (its buffer for this socket is full) never reached the panel and
    // is not the panel's loss: it is sent again, so the whole flood arrives or is counted lost.
    for (int sent = 0; sent < kFlood;) {
        if (flood.writeDatagram("flood", 5, QHostAddress::LocalHost, static_cast<quint16>(config->tdCallbackQt())) == 5)
            ++sent;
        else
            QThread::usleep(50);
    }
    // Still taking nothing until the reader has read or seen dropped the whole flood: on a busy
    // machine part of it still waits in the socket, and what the event loop took meanwhile would
    // leave room in the queue.
    const auto readOrDropped = [&] {
        return (reader->receivedCount() - receivedBefore) + (reader->kernelDroppedCount() - kernelDroppedBefore);
    };
    // Under the sanitizers on a busy machine the reader takes tens of seconds for the flood.
    QDeadlineTimer drained(90000);
    while (readOrDropped() < static_cast<std::uint64_t>(kFlood) && !drained.hasExpired())
        QThread::msleep(5);
    QVERIFY2(readOrDropped() >= static_cast<std::uint64_t>(kFlood),
             qPrintable(QStringLiteral("read or dropped %1 of %2").arg(readOrDropped()).arg(kFlood)));
    // More than the queue holds, sent while this thread took (almost) nothing: some of it is lost,
    // in the system's buffer or the full queue.
    QTRY_VERIFY2(lost() > lostBefore, qPrintable(QStringLiteral("lost %1 (system %2, queue %3)")
                                                     .arg(lost())
                                                     .arg(reader->kernelDroppedCount())
                                                     .arg(reader->overflowDroppedCount())));
    QTRY_VERIFY_WITH_TIMEOUT(orderQueries >= 1, 10000);
    // Said in lines of at most one a second; together they count every datagram lost.
    const QRegularExpression lossLine(QStringLiteral("^") +
                                      QRegularExpression::escape(CallbackLossRepair::lossText(12345))
                                          .replace(QStringLiteral("12345"), QStringLiteral("(\\d+)")) +
                                      QStringLiteral("$"));
    const auto saidLost = [&] {
        std::uint64_t said = 0;
        for (int row = 0; row < log->rowCount(); ++row) {
            const QRegularExpressionMatch m = lossLine.match(log->item(row, logGrid::TextColumn)->text());
            if (m.hasMatch())
                said += m.captured(1).toULongLong();
        }
        return said;
    };
    QTRY_COMPARE_WITH_TIMEOUT(saidLost(), lost(), 10000);
    QVERIFY(window->orderTabs()->logPanel()->table()->rowCount() >= 2);

    otherPanel.closeWriteChannel();
    QVERIFY(otherPanel.waitForFinished(10000));
    qInstallMessageHandler(nullptr);
}

// The window is made of widgets, so this test needs a main that creates a full QApplication.
QTEST_MAIN(EndToEndTest)
#include "tst_endToEnd.moc"
