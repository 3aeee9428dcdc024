// scripts/run-demo.sh around a stand-in panel: the front it starts, the
// configuration it writes, the launch arguments, and no front left behind.

#include "SimFrontProcess.h"
#include "SimLibraryFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {
// Records its arguments and whether the trade front answers, then behaves as
// PANEL_MODE says: exit with a status, or wait to be ended.
const char kFakePanel[] = R"SH(#!/usr/bin/env bash
here="$(cd "$(dirname "$0")" && pwd)"
printf '%s\n' "$@" > "$here/panel-args.txt"
echo $$ > "$here/panel.pid"
port="$(sed -n 's/.*"tradeServer": "tcp:\/\/127.0.0.1:\([0-9]*\)".*/\1/p' "$here/korvel.json")"
if exec 3<>"/dev/tcp/127.0.0.1/$port"; then
  printf '{"op":"control.stats","id":1}\n' >&3
  echo "front-up $port" > "$here/panel-saw.txt"
  exec 3>&-
fi
case "${PANEL_MODE:-exit0}" in
  exit3) exit 3 ;;
  wait) sleep 30 ;;
esac
exit 0
)SH";

QString repoRoot()
{
    return QStringLiteral(KORVEL_SOURCE_DIR);
}

// Replaces whatever the file held. A file that can't be opened and a short write both give false,
// so callers can wrap the call in QVERIFY.
bool writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    // Flushes the buffered bytes, so the content is on disk before anyone starts or reads the
    // file.
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
}

// Blocks for at most half a second and needs no event loop. Loopback refuses a port nobody listens
// on, so false normally comes back at once.
bool portAnswers(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(500);
}
} // namespace

class RunDemoTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void startsTheFrontWritesTheConfigurationAndLaunchesThePanel();
    void panelStatusIsPassedOnAndTheFrontStopped();
    void endingTheScriptEndsPanelAndFront();
    void simulationServerIsAddedWhenMissing();

private:
    QProcess* startScript(const QString& mode);
    quint16 frontPortSeenByPanel() const;

    // Held by pointer so that init() can swap in a new directory for each test; destroying the old
    // one deletes its files.
    std::unique_ptr<QTemporaryDir> m_build;
    QString m_bin;
};

void RunDemoTest::init()
{
    m_build = std::make_unique<QTemporaryDir>();
    QVERIFY(m_build->isValid());
    m_bin = m_build->filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(m_bin));
    // QFile::copy refuses to overwrite, so these copies depend on the directory being new for each
    // test.
    QVERIFY(QFile::copy(SimFrontProcess::binPath(QStringLiteral("korvelSimFront")), m_bin + "/korvelSimFront"));
    QVERIFY(QFile::copy(SimFrontProcess::binPath(QStringLiteral("libkorvel.so")), m_bin + "/libkorvel.so"));
    QVERIFY(QFile::copy(SimFrontProcess::binPath(QStringLiteral("libkorvelmd.so")), m_bin + "/libkorvelmd.so"));
    QVERIFY(writeFile(m_bin + "/allContracts.csv", SimLibraryFolder::smallContractList().toUtf8()));
    QVERIFY(writeFile(m_bin + "/korvelApp", kFakePanel, true));
    QVERIFY(writeFile(m_bin + "/korvelApp.ini",
                      "[panel]\nlaunchToken=TEST-LAUNCH-4711\nlibraryAccessToken=K0cq8vHqjFfkpws6095H\n"
                      "simulationServer=180.168.146.187\nwebsiteUrl=https://www.korvel.example/\n"));
}

// Returns while the script is still running; each caller waits for its end. The process belongs to
// the test object and is freed with it, not at the end of a test function.
QProcess* RunDemoTest::startScript(const QString& mode)
{
    auto* process = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVEL_BUILD_DIR"), m_build->path());
    // No fixed port is set, so the tests learn the real one from the file the panel leaves.
    env.insert(QStringLiteral("KORVEL_DEMO_TRADE_PORT"), QStringLiteral("0"));
    env.insert(QStringLiteral("KORVEL_DEMO_MD_PORT"), QStringLiteral("0"));
    env.insert(QStringLiteral("PANEL_MODE"), mode);
    process->setProcessEnvironment(env);
    process->start(QStringLiteral("bash"), {repoRoot() + QStringLiteral("/scripts/run-demo.sh")});
    return process;
}

// "front-up 40123" splits in two and gives 40123. A missing, empty or differently worded file
// gives 0, so this can be polled before the panel has written anything.
quint16 RunDemoTest::frontPortSeenByPanel() const
{
    QFile saw(m_bin + "/panel-saw.txt");
    if (!saw.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = saw.readAll().trimmed().split(' ');
    return parts.size() == 2 && parts.at(0) == "front-up" ? static_cast<quint16>(parts.at(1).toUInt()) : 0;
}

void RunDemoTest::startsTheFrontWritesTheConfigurationAndLaunchesThePanel()
{
    QProcess* script = startScript(QStringLiteral("exit0"));
    QVERIFY(script->waitForFinished(20000));
    QCOMPARE(script->exitCode(), 0);
    QVERIFY2(!script->readAllStandardError().contains("TEST-LAUNCH-4711"), "the launch token is never printed");

    QFile args(m_bin + "/panel-args.txt");
    QVERIFY(args.open(QIODevice::ReadOnly));
    // The panel wrote one argument a line, so the comparison covers count and order. The third is
    // the launchToken that init() put in the ini file.
    QCOMPARE(QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{"a", "b", "TEST-LAUNCH-4711", "c", "isWebsite=true"}));

    // The panel writes its file only after its connection to the port went through, so a nonzero
    // value shows that the front was listening by then.
    const quint16 port = frontPortSeenByPanel();
    QVERIFY2(port != 0, "the front answered while the panel ran");
    QFile configFile(m_bin + "/korvel.json");
    QVERIFY(configFile.open(QIODevice::ReadOnly));
    const QJsonObject config = QJsonDocument::fromJson(configFile.readAll()).object();
    QCOMPARE(config.value(QStringLiteral("userId")).toString(), QStringLiteral("demo001"));
    QCOMPARE(config.value(QStringLiteral("tradeServer")).toString(), QStringLiteral("tcp://127.0.0.1:%1").arg(port));
    QVERIFY(config.value(QStringLiteral("marketDataServer")).toString().startsWith(QStringLiteral("tcp://127.0.0.1:")));
    bool digits = false;
    // toInt returns 0 for text that is no number, and it fills digits before digits is read
    // because && evaluates left to right.
    QVERIFY(config.value(QStringLiteral("tdCallbackQt")).toString().toInt(&digits) > 0 && digits);
    QCOMPARE(config.value(QStringLiteral("sendOrderAlert")).toString(), QStringLiteral("500"));
    QCOMPARE(config.value(QStringLiteral("cancelOrderAlert")).toString(), QStringLiteral("500"));

    QSettings ini(m_bin + "/korvelApp.ini", QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("panel/simulationServer")).toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(ini.value(QStringLiteral("panel/launchToken")).toString(), QStringLiteral("TEST-LAUNCH-4711"));
    QCOMPARE(ini.value(QStringLiteral("panel/websiteUrl")).toString(), QStringLiteral("https://www.korvel.example/"));
    QCOMPARE(ini.childGroups(), QStringList{QStringLiteral("panel")});
    // The count also covers libraryAccessToken, the one key not compared by value: four written,
    // four read back.
    QCOMPARE(ini.allKeys().size(), 4);

    QVERIFY2(!portAnswers(port), "the front is gone with the panel");
    QVERIFY(QFile::exists(m_bin + "/korvelSimState.json"));
}

void RunDemoTest::panelStatusIsPassedOnAndTheFrontStopped()
{
    QProcess* script = startScript(QStringLiteral("exit3"));
    QVERIFY(script->waitForFinished(20000));
    QCOMPARE(script->exitCode(), 3);
    const quint16 port = frontPortSeenByPanel();
    QVERIFY(port != 0);
    QVERIFY(!portAnswers(port));
}

void RunDemoTest::endingTheScriptEndsPanelAndFront()
{
    QProcess* script = startScript(QStringLiteral("wait"));
    // The panel writes panel.pid before it connects, so once the port can be read the pid can be
    // too.
    QTRY_VERIFY_WITH_TIMEOUT(frontPortSeenByPanel() != 0, 20000);
    QFile pidFile(m_bin + "/panel.pid");
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const pid_t panel = static_cast<pid_t>(pidFile.readAll().trimmed().toInt());
    // kill() takes 0 or a negative number as a process group, so a failed parse has to stop here.
    QVERIFY(panel > 0);
    const quint16 port = frontPortSeenByPanel();
    // Without this, the refusal checked after the script's end would prove nothing.
    QVERIFY(portAnswers(port));

    script->terminate();
    QVERIFY(script->waitForFinished(10000));
    QVERIFY(script->exitCode() != 0);
    QVERIFY(!portAnswers(port));
    // Signal 0 delivers nothing and only checks that the process exists. The panel is no direct
    // child of this test, so another process has to collect it first, hence the polling.
    QTRY_VERIFY_WITH_TIMEOUT(::kill(panel, 0) != 0, 5000);
}

void RunDemoTest::simulationServerIsAddedWhenMissing()
{
    // The same key name stands in a second group: an edit that looked for the key without its
    // group would find it there and leave [panel] without one.
    QVERIFY(writeFile(m_bin + "/korvelApp.ini",
                      "[panel]\nlaunchToken=TEST-LAUNCH-4711\n\n[other]\nsimulationServer=keep\n"));
    QProcess* script = startScript(QStringLiteral("exit0"));
    QVERIFY(script->waitForFinished(20000));
    QCOMPARE(script->exitCode(), 0);
    QSettings ini(m_bin + "/korvelApp.ini", QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("panel/simulationServer")).toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(ini.value(QStringLiteral("other/simulationServer")).toString(), QStringLiteral("keep"));
    QCOMPARE(ini.value(QStringLiteral("panel/launchToken")).toString(), QStringLiteral("TEST-LAUNCH-4711"));
}

QTEST_GUILESS_MAIN(RunDemoTest)
#include "tst_runDemo.moc"
