// The status bar pieces: address parsing, the reachability probe against
// loopback sockets, the indicator rules and the status message.

#include "app/status/ConnectionProbe.h"
#include "app/status/ProbeLog.h"
#include "app/status/ServerAddress.h"
#include "app/status/StatusIndicators.h"
#include "widgets/logGrid.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace StatusIndicators;

namespace {
// A socket that never gets an answer: it stays in the state it is given.
class SilentSocket : public QTcpSocket {
public:
    // The state is only stored here and takes effect when the probe calls connectToHost, so the
    // socket looks unconnected until then.
    SilentSocket(QAbstractSocket::SocketState state, QObject* parent) : QTcpSocket(parent), m_state(state) {}
    // Both virtual overloads are replaced, so no network access happens whether the caller passes
    // a host name or an address. Setting the state emits no signal, which leaves the probe with
    // nothing but its own timeout.
    void connectToHost(const QString&, quint16, OpenMode, NetworkLayerProtocol) override { setSocketState(m_state); }
    void connectToHost(const QHostAddress&, quint16, OpenMode) override { setSocketState(m_state); }
    // The answer that comes late.
    void answer()
    {
        // The state changes before the signal goes out, so a slot that reads state() already sees
        // ConnectedState.
        setSocketState(ConnectedState);
        emit connected();
    }
    void fail()
    {
        // The error is stored first so that a slot calling error() gets the refusal. The socket
        // state is left as it was.
        setSocketError(ConnectionRefusedError);
        emit errorOccurred(ConnectionRefusedError);
    }

private:
    SocketState m_state;
};

// The window's rule for the trade indicator, as the window applies it.
struct TradeIndicatorHarness {
    // The label starts with the neutral text, which differs from both results, so a test can tell
    // "no result yet" from connected or disconnected.
    QLabel label{initialTradeText()};
    bool tradeConnected = true;
    bool userLoggedIn = true;

    // Call this before check(), since a probe may report from inside that call. The lambdas hold a
    // pointer to this harness, so it must stay where it is; the label is the context object, and
    // the connections end with it.
    void wire(ConnectionProbe& probe)
    {
        // The two flags are read when the signal arrives, not when it is wired, so a test may
        // change them at any time before the probe answers.
        QObject::connect(&probe, &ConnectionProbe::reachable, &label, [this] {
            applyTradeIndicator(&label, tradeIndicatorConnected(true, tradeConnected, userLoggedIn));
        });
        // A failed probe shows disconnected without consulting the flags.
        QObject::connect(&probe, &ConnectionProbe::unreachable, &label, [this] { applyTradeIndicator(&label, false); });
    }
};
} // namespace

namespace {
// A Qt message handler is a plain function and cannot capture, so the lines it collects have to
// live outside the test object.
QStringList g_lines;
// The message type is ignored: lines of every level are kept, so a warning would break an
// expectation of silence just as a debug line would.
void keepLine(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_lines << message;
}
} // namespace

// Exercises the status bar from the address setting to the label texts: a setting is parsed, a
// probe tries the address, and its signals pass through the indicator rule to a label. Real
// loopback sockets cover the accepting and refusing cases, while a socket factory supplies silent
// sockets for the timeouts. The probe category's debug output is enabled for the whole run,
// because several tests expect exact diagnostic lines; a test that turns it off has to turn it on
// again.
class ConnectionStatusTest : public QObject {
    Q_OBJECT
private slots:
    // The probes' tests read their every line, the quiet ones too.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("korvel.status.probe.debug=true")); }
    void cleanupTestCase() { QLoggingCategory::setFilterRules(QString()); }

    // Runs three successful probes with the logging rules at their default and expects no message
    // at all, so a periodic check does not fill the log.
    void reachableServerIsQuietByDefault()
    {
        // Drops the rule set in initTestCase, which leaves the category at its own default level.
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(!probeDiagnostics().isDebugEnabled());
        QTcpServer server;
        // Port 0 lets the system pick a free port, so the test cannot collide with another
        // listener; the probe then takes the number from serverPort().
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        ConnectionProbe probe(ConnectionProbe::Trade);
        probe.setAddress({QStringLiteral("127.0.0.1"), int(server.serverPort())});
        QSignalSpy reachable(&probe, &ConnectionProbe::reachable);
        g_lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepLine);
        for (int i = 0; i < 3; ++i) {
            probe.check();
            // Waits for each answer before the next check, since a check made during a running
            // probe starts no new one and the count would fall short.
            QTRY_COMPARE(reachable.count(), i + 1);
        }
        // The handler goes back before the comparisons, so that a failure is reported through the
        // normal output and not swallowed into g_lines.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QStringLiteral("korvel.status.probe.debug=true"));
        QCOMPARE(g_lines, QStringList());
        QVERIFY(probeDiagnostics().isDebugEnabled());
    }

    void parseServerAddress_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");

        QTest::newRow("with tcp://") << "tcp://127.0.0.1:40001"
                                     << "127.0.0.1" << 40001;
        QTest::newRow("without tcp://") << "127.0.0.1:40001"
                                        << "127.0.0.1" << 40001;
        QTest::newRow("host name") << "tcp://front.example.cn:41205"
                                   << "front.example.cn" << 41205;
        // Without a colon there is no host and port pair, so the host comes back empty as well,
        // unlike the rows below where only the port is bad.
        QTest::newRow("no colon") << "tcp://127.0.0.1"
                                  << "" << 0;
        QTest::newRow("empty") << ""
                               << "" << 0;
        // An unreadable port becomes 0 while the host is kept; port 0 alone makes the address
        // unprobeable.
        QTest::newRow("port not a number") << "tcp://127.0.0.1:abc"
                                           << "127.0.0.1" << 0;
        QTest::newRow("empty port") << "127.0.0.1:"
                                    << "127.0.0.1" << 0;
        QTest::newRow("empty host") << ":40001"
                                    << "" << 40001;
        QTest::newRow("more parts: the first two count") << "tcp://10.0.0.1:40001:9"
                                                         << "10.0.0.1" << 40001;
        QTest::newRow("upper-case scheme is not removed") << "TCP://10.0.0.1:40001"
                                                          << "TCP" << 0;
        // The value is rejected, not cut to 16 bits, which would have turned 70000 into the
        // valid-looking port 4464.
        QTest::newRow("port beyond 65535") << "10.0.0.1:70000"
                                           << "10.0.0.1" << 0;
        QTest::newRow("negative port") << "10.0.0.1:-5"
                                       << "10.0.0.1" << 0;
    }

    void parseServerAddress()
    {
        QFETCH(QString, setting);
        QFETCH(QString, host);
        QFETCH(int, port);
        // The leading :: is needed because this test slot has the same name and hides the free
        // function inside the class.
        const ServerAddress address = ::parseServerAddress(setting);
        QCOMPARE(address.host, host);
        QCOMPARE(address.port, port);
        QCOMPARE(address.isProbeable(), !host.isEmpty() && port > 0);
    }

    void unprobeableAddressStartsNoProbe_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("no colon") << "tcp://127.0.0.1";
        QTest::newRow("port not a number") << "127.0.0.1:x";
        QTest::newRow("empty host") << ":40001";
    }
    void unprobeableAddressStartsNoProbe()
    {
        QFETCH(QString, setting);
        ConnectionProbe probe(ConnectionProbe::Trade);
        int made = 0;
        // Counting the factory's calls shows that check() gave up before it made a socket, not
        // merely that no connection came about.
        probe.setSocketFactory([&made](QObject* parent) {
            ++made;
            return new QTcpSocket(parent);
        });
        probe.setAddress(::parseServerAddress(setting));
        TradeIndicatorHarness indicator;
        indicator.wire(probe);
        probe.check();
        QCOMPARE(made, 0);
        QVERIFY(!probe.isInProgress());
        // Still the initial text: an address that cannot be probed reports neither success nor
        // failure, so the indicator is not turned to disconnected.
        QCOMPARE(indicator.label.text(), QStringLiteral("🔵交易"));
    }

    void probeToAListeningPortIsReachable_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("with tcp://") << "tcp://";
        QTest::newRow("without tcp://") << "";
    }
    void probeToAListeningPortIsReachable()
    {
        QFETCH(QString, scheme);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        ConnectionProbe probe(ConnectionProbe::Trade);
        QCOMPARE(probe.timeoutMs(), 3000);
        probe.setAddress(
            ::parseServerAddress(scheme + QStringLiteral("127.0.0.1:") + QString::number(server.serverPort())));
        QVERIFY(probe.address().isProbeable());
        QSignalSpy reachable(&probe, &ConnectionProbe::reachable);
        QSignalSpy unreachable(&probe, &ConnectionProbe::unreachable);
        TradeIndicatorHarness indicator;
        indicator.wire(probe);

        // A loopback connect may complete inside check() already.
        QTest::ignoreMessage(QtDebugMsg, "trade可连接");
        probe.check();
        // Runs the event loop until the count is reached or the macro's time is up, so it works
        // both for an answer inside check() and for a later one.
        QTRY_COMPARE(reachable.count(), 1);
        QCOMPARE(unreachable.count(), 0);
        QVERIFY(!probe.isInProgress());
        QCOMPARE(indicator.label.text(), QStringLiteral("🔵交易已连接"));
        QVERIFY(indicator.label.styleSheet().contains(QLatin1String("color: green")));
        // The system may complete the connect before the server object has noticed it, hence the
        // wait of up to a second. The pending check comes first because the wait would otherwise
        // look for a further connection.
        QVERIFY(server.hasPendingConnections() || server.waitForNewConnection(1000));
        QVERIFY(server.nextPendingConnection());
        // One check opens exactly one connection; the one taken above was the only one.
        QVERIFY(!server.hasPendingConnections());

        // The next tick starts a new probe.
        QTest::ignoreMessage(QtDebugMsg, "trade可连接");
        probe.check();
        QTRY_COMPARE(reachable.count(), 2);
    }

    void probeToARefusingPortIsUnreachable()
    {
        // Bound but not listening: the port is ours and refuses.
        QTcpSocket holder;
        QVERIFY(holder.bind(QHostAddress(QHostAddress::LocalHost), quint16(0)));
        ConnectionProbe probe(ConnectionProbe::Market);
        // The holder socket stays alive for the whole test, which keeps another program from
        // taking the port and listening on it.
        probe.setAddress({QStringLiteral("127.0.0.1"), int(holder.localPort())});
        QSignalSpy reachable(&probe, &ConnectionProbe::reachable);
        QSignalSpy unreachable(&probe, &ConnectionProbe::unreachable);
        QLabel market(initialMarketText());
        connect(&probe, &ConnectionProbe::unreachable, &market, [&market] { applyMarketIndicator(&market, false); });

        // The reason after the colon depends on the platform, so only its presence is matched. A
        // message announced this way that never arrives fails the test.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^market不可连接: .+")));
        probe.check();
        QTRY_COMPARE(unreachable.count(), 1);
        // The signal's first argument carries the reason for the failure and must not be empty.
        QVERIFY(!unreachable.at(0).at(0).toString().isEmpty());
        QCOMPARE(reachable.count(), 0);
        QVERIFY(!probe.isInProgress());
        QCOMPARE(market.text(), QStringLiteral("⛔行情已断开"));
        QVERIFY(market.styleSheet().contains(QLatin1String("color: red")));
    }

    void successfulProbeWhileNotLoggedInShowsDisconnected()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        ConnectionProbe probe(ConnectionProbe::Trade);
        probe.setAddress({QStringLiteral("127.0.0.1"), int(server.serverPort())});
        TradeIndicatorHarness indicator;
        indicator.userLoggedIn = false; // the worker's last userLoginStatus
        indicator.wire(probe);
        QSignalSpy reachable(&probe, &ConnectionProbe::reachable);

        QTest::ignoreMessage(QtDebugMsg, "trade可连接");
        probe.check();
        QTRY_COMPARE(reachable.count(), 1);
        // The server did answer, but the rule gets (true, true, false) and gives false, so a
        // reachable front alone never shows as connected.
        QCOMPARE(indicator.label.text(), QStringLiteral("⛔交易已断开"));
        QVERIFY(indicator.label.styleSheet().contains(QLatin1String("color: red")));
    }

    void timeoutWhileConnectingAborts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("diagnostic");
        // State 2 is QAbstractSocket::ConnectingState. The "3s" is fixed wording: it appears
        // although this test sets the timeout to 20 ms.
        QTest::newRow("trade") << int(ConnectionProbe::Trade) << "[trade connCheck] 3s timeout, state=2";
        QTest::newRow("market") << int(ConnectionProbe::Market) << "[connCheck] 3s timeout, state=2";
    }
    void timeoutWhileConnectingAborts()
    {
        QFETCH(int, kind);
        QFETCH(QString, diagnostic);
        ConnectionProbe probe(static_cast<ConnectionProbe::Kind>(kind));
        int made = 0;
        // QPointer turns null when the socket is destroyed, which lets the test watch the deletion
        // without touching a dangling pointer.
        QPointer<SilentSocket> socket;
        probe.setSocketFactory([&](QObject* parent) {
            ++made;
            socket = new SilentSocket(QAbstractSocket::ConnectingState, parent);
            return socket.data();
        });
        probe.setTimeoutMs(20);
        probe.setAddress({QStringLiteral("127.0.0.1"), 40001});
        QSignalSpy unreachable(&probe, &ConnectionProbe::unreachable);

        QTest::ignoreMessage(QtDebugMsg, qPrintable(diagnostic));
        probe.check();
        // The second check comes while the first probe is still waiting and must be ignored, so
        // the factory has run once.
        probe.check();
        QCOMPARE(made, 1);
        // The silent socket reports nothing by itself, so this signal can only stem from the
        // timeout. The timer needs the event loop, so it cannot have fired before the wait starts.
        QVERIFY(unreachable.wait(2000));
        QCOMPARE(unreachable.count(), 1);
        QVERIFY(!probe.isInProgress());
        QTRY_VERIFY(socket.isNull()); // scheduled for deletion
        // A late answer of the aborted socket changes nothing.
        QTest::qWait(50);
        QCOMPARE(unreachable.count(), 1);
    }

    // A timeout during the host lookup is only logged: the probe stays in progress and neither
    // signal is emitted, in contrast to the connecting state, where it aborts and reports
    // unreachable.
    void timeoutWhileLookingUpLeavesTheProbeToItsSocket()
    {
        ConnectionProbe probe(ConnectionProbe::Trade);
        int made = 0;
        QPointer<SilentSocket> socket;
        probe.setSocketFactory([&](QObject* parent) {
            ++made;
            socket = new SilentSocket(QAbstractSocket::HostLookupState, parent);
            return socket.data();
        });
        probe.setTimeoutMs(20);
        probe.setAddress({QStringLiteral("front.example.cn"), 40001});
        QSignalSpy reachable(&probe, &ConnectionProbe::reachable);
        QSignalSpy unreachable(&probe, &ConnectionProbe::unreachable);

        // State 1 is QAbstractSocket::HostLookupState, the state the factory's socket takes on
        // when asked to connect.
        QTest::ignoreMessage(QtDebugMsg, "[trade connCheck] 3s timeout, state=1");
        probe.check();
        // Five times the 20 ms timeout, so the timer has had ample time to fire before the probe
        // is found still running.
        QTest::qWait(100);
        QCOMPARE(unreachable.count(), 0);
        QVERIFY(probe.isInProgress());
        probe.check();
        QCOMPARE(made, 1);

        // The socket's own answer ends the probe, once.
        QTest::ignoreMessage(QtDebugMsg, "trade可连接");
        // The signal is delivered directly, so the count can be compared at once without running
        // the event loop.
        socket->answer();
        QCOMPARE(reachable.count(), 1);
        QVERIFY(!probe.isInProgress());
        // No event loop has run since the answer, so a socket scheduled for deletion would still
        // exist here. Its late failure must not add a second result to a finished probe.
        socket->fail();
        QCOMPARE(unreachable.count(), 0);
        QCOMPARE(reachable.count(), 1);
    }

    void tradeIndicatorRule_data()
    {
        QTest::addColumn<bool>("probeOk");
        QTest::addColumn<bool>("tradeConnected");
        QTest::addColumn<bool>("userLoggedIn");
        QTest::addColumn<bool>("expected");
        // All three inputs must be true for a connected indicator; each of the rows below switches
        // off just one of them to show that it suffices to give false.
        QTest::newRow("probe ok, worker connected and logged in") << true << true << true << true;
        QTest::newRow("probe ok, not logged in") << true << true << false << false;
        QTest::newRow("probe ok, worker disconnected") << true << false << true << false;
        QTest::newRow("probe failed, worker fine") << false << true << true << false;
    }
    void tradeIndicatorRule()
    {
        QFETCH(bool, probeOk);
        QFETCH(bool, tradeConnected);
        QFETCH(bool, userLoggedIn);
        QFETCH(bool, expected);
        QCOMPARE(tradeIndicatorConnected(probeOk, tradeConnected, userLoggedIn), expected);
    }

    void indicatorTexts_data()
    {
        QTest::addColumn<bool>("trade");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("style");
        // Styles are compared as whole strings, so a change in the order or spacing of the
        // properties fails the test as well.
        const QString green = QStringLiteral("color: green; font-weight: bold; font-size: 14px;");
        const QString red = QStringLiteral("color: red; font-weight: bold; font-size: 14px;");
        QTest::newRow("trade connected") << true << true << QStringLiteral("🔵交易已连接") << green;
        QTest::newRow("trade disconnected") << true << false << QStringLiteral("⛔交易已断开") << red;
        QTest::newRow("market connected") << false << true << QStringLiteral("🔵行情已连接") << green;
        QTest::newRow("market disconnected") << false << false << QStringLiteral("⛔行情已断开") << red;
    }
    void indicatorTexts()
    {
        QFETCH(bool, trade);
        QFETCH(bool, connected);
        QFETCH(QString, text);
        QFETCH(QString, style);
        // A fresh label has neither text nor style, so whatever is found afterwards was set by the
        // one call below.
        QLabel label;
        if (trade)
            applyTradeIndicator(&label, connected);
        else
            applyMarketIndicator(&label, connected);
        QCOMPARE(label.text(), text);
        QCOMPARE(label.styleSheet(), style);
    }

    void statusBarLayout_data()
    {
        QTest::addColumn<bool>("website");
        QTest::newRow("with the website switch") << true;
        // The website label exists in both cases, so the order check further down can use the same
        // six labels for either row.
        QTest::newRow("without it the first item is an empty label") << false;
    }
    void statusBarLayout()
    {
        QFETCH(bool, website);
        QMainWindow window;
        const StatusBarLabels labels =
            buildStatusBar(window.statusBar(), website, QStringLiteral("https://www.korvel.example/"));
        window.resize(1400, 900);
        window.show();
        // Geometry is only meaningful once the window has been shown and laid out, so the
        // positions are read after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(labels.message->text(), QStringLiteral("就绪"));
        QCOMPARE(labels.message->styleSheet(), QStringLiteral("color: black; font-size: 14px;font-weight: bold;"));
        QCOMPARE(labels.spacer->text(), QString(11, QLatin1Char(' ')));
        QCOMPARE(labels.trade->text(), QStringLiteral("🔵交易"));
        QCOMPARE(labels.market->text(), QStringLiteral("🔵行情"));
        QVERIFY(labels.trade->styleSheet().contains(QLatin1String("#000000")));
        QCOMPARE(labels.separator->text(), QStringLiteral(" | "));
        QVERIFY(labels.separator->styleSheet().contains(QLatin1String("#666666")));
        QVERIFY(window.statusBar()->styleSheet().contains(QLatin1String("#F0F0F0")));
        if (website) {
            QVERIFY(labels.website->text().contains(QLatin1String("href=\"https://www.korvel.example/\"")));
            QVERIFY(labels.website->text().contains(QStringLiteral(">官网</a>")));
            QVERIFY(labels.website->text().contains(QLatin1String("#0060C0")));
            QVERIFY(labels.website->openExternalLinks());
            QVERIFY(labels.website->textInteractionFlags() & Qt::LinksAccessibleByKeyboard);
            QVERIFY(labels.website->textInteractionFlags() & Qt::TextSelectableByMouse);
        } else {
            QCOMPARE(labels.website->text(), QString());
        }
        // Left to right: message, then link, spacer, trade, separator, market.
        const QList<QLabel*> order{labels.message, labels.website,   labels.spacer,
                                   labels.trade,   labels.separator, labels.market};
        // Compares each label with its left neighbour; i = 2, for example, checks the spacer
        // against the website label. On failure the index is printed and names the pair.
        for (int i = 1; i < order.size(); ++i)
            QVERIFY2(order.at(i - 1)->geometry().right() <= order.at(i)->geometry().left(),
                     qPrintable(QString::number(i)));
    }

    void statusMessages()
    {
        QLabel label(initialMessageText());
        logGrid grid;
        // A fixed time with milliseconds makes the prefix predictable: 21:05:09 and 123 ms must
        // appear as "20250610 21:05:09.123".
        const QDateTime first(QDate(2025, 6, 10), QTime(21, 5, 9, 123));

        // Before the first order query: nothing shown, no row.
        QVERIFY(!presentStatusMessage(&label, &grid, QString(), QStringLiteral("报单已提交"), false, first));
        QCOMPARE(label.text(), QStringLiteral("就绪"));
        QCOMPARE(grid.table()->rowCount(), 0);

        // The only input changed from the refused call above is the third argument, now filled in,
        // so that value decides whether a message is presented.
        QVERIFY(presentStatusMessage(&label, &grid, QStringLiteral("20250610210000"), QStringLiteral("报单已提交"),
                                     false, first));
        QCOMPARE(label.text(), QStringLiteral("20250610 21:05:09.123 | 报单已提交"));
        QCOMPARE(label.styleSheet(), QStringLiteral("color: black; font-size: 14px;font-weight: bold;"));

        // A second message in the same second: the label shows it, the grid has both.
        QVERIFY(presentStatusMessage(&label, &grid, QStringLiteral("20250610210000"), QStringLiteral("资金不足"), true,
                                     first.addMSecs(400)));
        QCOMPARE(label.text(), QStringLiteral("20250610 21:05:09.523 | 资金不足"));
        QCOMPARE(label.styleSheet(), QStringLiteral("color: red; font-size: 14px;font-weight: bold;"));
        QStringList rows;
        for (int row = 0; row < grid.table()->rowCount(); ++row)
            rows << grid.table()->item(row, logGrid::TimeColumn)->text() + QStringLiteral(" / ") +
                        grid.table()->item(row, logGrid::TextColumn)->text();
        // Sorting makes the check independent of whether the grid puts new rows at the top or the
        // bottom; the leading timestamps bring them into time order.
        rows.sort();
        QCOMPARE(rows, (QStringList{QStringLiteral("20250610 21:05:09.123 / 报单已提交"),
                                    QStringLiteral("20250610 21:05:09.523 / 资金不足")}));
    }
};

// The tests create widgets and a main window, so they need the full QApplication that this macro
// sets up.
QTEST_MAIN(ConnectionStatusTest)
#include "tst_connectionStatus.moc"
