// Launch arguments, window title and the single-instance guard.
#include "app/InstanceGuard.h"
#include "app/LaunchDecision.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <csignal>

namespace {
// Written into the test panel's settings and passed as the launch argument, so both sides agree.
const QString kToken = QStringLiteral("tok-123");

// Process id and current milliseconds keep the account names of parallel or earlier runs apart. A
// guard left by one of them cannot disturb this run.
QString uniqueUserId(const char* tag)
{
    return QStringLiteral("korvel-test-%1-%2-%3")
        .arg(QLatin1String(tag))
        .arg(QCoreApplication::applicationPid())
        .arg(QDateTime::currentMSecsSinceEpoch());
}
} // namespace

// The first slots call the decision, title and guard code directly. The last one runs the built
// panel as real processes, because only those show what a killed holder leaves behind.
class LaunchTest : public QObject {
    Q_OBJECT
private slots:
    void decision_data();
    void decision();
    void title_data();
    void title();
    void guardRefusesWhileHeldAndFreesOnRelease();
    void realPanelProcesses();

private:
    // A panel folder of its own: the program, its settings and a korvel.json.
    bool preparePanelFolder(const QTemporaryDir& dir, const QString& userId);
    // Set by preparePanelFolder() and used for every panel start, so that method has to succeed
    // first.
    QString m_panelProgram;
};

void LaunchTest::decision_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("start");
    QTest::addColumn<bool>("website");

    // The program name is entry 0, as in a real argument list. The token is therefore expected at
    // entry 3 and the website switch at entry 5.
    const QString p = QStringLiteral("korvelApp");
    QTest::newRow("three entries") << QStringList{p, "a", "b"} << kToken << false << false;
    QTest::newRow("four entries, no token entry") << QStringList{p, "a", "b", "c"} << kToken << false << false;
    QTest::newRow("exactly four with token") << QStringList{p, "a", "b", kToken} << kToken << true << false;
    // The count and the switch are right, so the refusal can only come from the token.
    QTest::newRow("wrong token") << QStringList{p, "a", "b", "tok-124", "x", "isWebsite=true"} << kToken << false
                                 << false;
    // The token is compared exactly, without trimming.
    QTest::newRow("token with trailing blank") << QStringList{p, "a", "b", kToken + " "} << kToken << false << false;
    QTest::newRow("website switch exact")
        << QStringList{p, "a", "b", kToken, "x", "isWebsite=true"} << kToken << true << true;
    QTest::newRow("website switch other case")
        << QStringList{p, "a", "b", kToken, "x", "isWebsite=True"} << kToken << true << false;
    // The switch counts only at entry 5. Found one place earlier it is ignored, and the panel
    // still starts.
    QTest::newRow("website switch as entry 4")
        << QStringList{p, "a", "b", kToken, "isWebsite=true"} << kToken << true << false;
    // An empty entry equals an empty setting, so a plain comparison would start a panel that has
    // no token configured. The decision has to refuse this case explicitly.
    QTest::newRow("empty token setting refuses empty entry")
        << QStringList{p, "a", "b", QString()} << QString() << false << false;
}

void LaunchTest::decision()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, token);
    QFETCH(bool, start);
    QFETCH(bool, website);
    const LaunchDecision d = decideLaunch(arguments, token);
    QCOMPARE(d.start, start);
    // For a refused start the website flag carries no meaning, so it is not compared.
    if (start)
        QCOMPARE(d.isWebsite, website);
}

void LaunchTest::title_data()
{
    QTest::addColumn<bool>("simulation");
    QTest::addColumn<QString>("title");
    QTest::newRow("simulation") << true << QStringLiteral("Ostrel期货面板 模拟账号 8800123");
    QTest::newRow("real account") << false << QStringLiteral("Ostrel期货面板 账号 8800123");
}

void LaunchTest::title()
{
    QFETCH(bool, simulation);
    QFETCH(QString, title);
    QCOMPARE(windowTitle(QStringLiteral("8800123"), simulation), title);
}

void LaunchTest::guardRefusesWhileHeldAndFreesOnRelease()
{
    const QString id = uniqueUserId("guard");
    InstanceGuard first;
    QVERIFY(first.acquire(id));
    InstanceGuard second;
    QVERIFY(!second.acquire(id));
    InstanceGuard other;
    // The guard is held per account: another id is free while the first is taken.
    QVERIFY(other.acquire(id + QStringLiteral("-other")));
    other.release();
    first.release();
    // The object that was refused before succeeds now, so a failed acquire() leaves nothing behind
    // that blocks a retry.
    QVERIFY(second.acquire(id));
    second.release();
    InstanceGuard empty;
    QVERIFY(!empty.acquire(QString()));
}

bool LaunchTest::preparePanelFolder(const QTemporaryDir& dir, const QString& userId)
{
    const QString binDir = qEnvironmentVariable("KORVEL_BIN_DIR");
    const QString source = binDir + QStringLiteral("/korvelApp");
    if (!QFile::exists(source))
        return false;
    m_panelProgram = dir.filePath(QStringLiteral("korvelApp"));
    // QFile::copy() also copies the permissions, so the new file stays executable.
    if (!QFile::copy(source, m_panelProgram))
        return false;
    QFile ini(dir.filePath(QStringLiteral("korvelApp.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write("[panel]\nlaunchToken=" + kToken.toUtf8() +
              "\nlibraryAccessToken=K0cq8vHqjFfkpws6095H\n"
              "simulationServer=127.0.0.1\n");
    ini.close();
    QFile json(dir.filePath(QStringLiteral("korvel.json")));
    if (!json.open(QIODevice::WriteOnly))
        return false;
    // No servers: the panel runs without probing. A callback port of its own: port 0 would be told in a box.
    QUdpSocket probe;
    // The socket stays bound until this method returns, which is before any panel is started, so
    // the port is free again by then.
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    json.write("{\"userId\":\"" + userId.toUtf8() + "\",\"tdCallbackQt\":\"" + QByteArray::number(probe.localPort()) +
               "\"}");
    return true;
}

void LaunchTest::realPanelProcesses()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString id = uniqueUserId("proc");
    if (!preparePanelFolder(dir, id))
        QFAIL("the built korvelApp was not found beside KORVEL_BIN_DIR");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // QProcess puts the program name in front of this list: the token moves from index 2 to entry
    // 3, and the switch from index 4 to entry 5.
    const QStringList goodArgs{"a", "b", kToken, "c", "isWebsite=true"};

    auto startPanel = [&](QProcess& p, const QStringList& args) {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(m_panelProgram, args);
        return p.waitForStarted(5000);
    };
    // A panel that took the guard writes its thread lines once the window is built.
    auto waitUntilRunning = [](QProcess& p) {
        // Output is collected because the awaited line contains multi-byte characters and may
        // arrive in parts; a single read could miss it.
        QByteArray seen;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000) {
            p.waitForReadyRead(200);
            seen += p.readAll();
            if (seen.contains(QStringLiteral("交易工作线程已启动").toUtf8()))
                return true;
            // Tested after the output, so a panel that wrote the line and then ended still counts.
            // One that ended without it stops the wait early.
            if (p.state() != QProcess::Running)
                return false;
        }
        return false;
    };

    // Refused starts end at once with status 0.
    for (const QStringList& bad : {QStringList{"a", "b"}, QStringList{"a", "b", kToken + " "}}) {
        QProcess refused;
        QVERIFY(startPanel(refused, bad));
        QVERIFY(refused.waitForFinished(10000));
        // The exit code is only meaningful after a normal exit, so a crash is ruled out first.
        QCOMPARE(refused.exitStatus(), QProcess::NormalExit);
        QCOMPARE(refused.exitCode(), 0);
    }

    QProcess first;
    QVERIFY(startPanel(first, goodArgs));
    QVERIFY(waitUntilRunning(first));

    // Same account while the first runs: refused before it builds a window.
    QProcess second;
    QVERIFY(startPanel(second, goodArgs));
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    // A refusal also exits with 0, so the status alone proves little. The missing thread line
    // shows that the second panel never reached its workers.
    QVERIFY(!second.readAll().contains(QStringLiteral("交易工作线程已启动").toUtf8()));
    QCOMPARE(first.state(), QProcess::Running);

    // A panel killed outright leaves its segment behind; the next start must not be locked out.
    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    // Waits until the killed process has been collected, so the third start meets a holder that is
    // really gone and not one still ending.
    QVERIFY(first.waitForFinished(5000));
    QProcess third;
    QVERIFY(startPanel(third, goodArgs));
    QVERIFY(waitUntilRunning(third));
    ::kill(static_cast<pid_t>(third.processId()), SIGKILL);
    // The program file lies in the temporary folder, so its process has to end before the folder
    // is deleted.
    QVERIFY(third.waitForFinished(5000));
}

QTEST_GUILESS_MAIN(LaunchTest)
#include "tst_launch.moc"
