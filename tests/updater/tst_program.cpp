// The korvelUpgrade program itself, copied into a data folder of this test and
// run as a process. It ends every "terminal64.exe" and "korvelApp" it can see,
// so the test re-runs itself in a PID namespace of its own (with its own /proc),
// where the only such processes are the ones it started; where no namespace can
// be made it skips.

#include "tests/updater/HttpsTestServer.h"
#include "tests/updater/PidNamespace.h"
#include "tests/updater/SleepingProcess.h"
#include "tests/updater/TestSigner.h"
#include "tests/updater/TestZip.h"
#include "tests/updater/UpdaterTestFolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const QString user = QStringLiteral("korvelTester");
const QString password = QStringLiteral("Program-Secret-3");
const QByteArray userConfig = "{\"account\": \"8800123\", \"password\": \"not ours to lose\"}\n";

const auto writeFile = &UpdaterTestFolder::writeFile;
const auto readFile = &UpdaterTestFolder::readFile;
const auto publishChecksum = &UpdaterTestFolder::publishChecksum;

} // namespace

class ProgramTest : public QObject {
    Q_OBJECT

public:
    explicit ProgramTest(QString skipReason) : m_skipReason(std::move(skipReason)) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void endsTerminalAndPanelButNotItself_data();
    void endsTerminalAndPanelButNotItself();
    void installsPackage();
    void logsToTheNamedFile();
    void twoRunsAtOnce_data();
    void twoRunsAtOnce();
    void slowServerEndsAtDeadline();

private:
    struct Outcome {
        bool finished = false;
        QProcess::ExitStatus exitStatus = QProcess::CrashExit;
        int exitCode = -1;
        QByteArray console;
        QByteArray log;
    };

    bool placeUpdater(const QString& name, const QString& host);
    Outcome run(const QString& name, const QStringList& arguments);
    void start(QProcess& process, const QString& name, const QStringList& arguments);
    bool addSettings(const QByteArray& lines);
    bool serve(const QVariantList& entries, HttpsTestServer& server, int bytesPerSecond = 0);

    QString m_skipReason;
    TestSigner m_signer;
    QString m_binary;
    QTemporaryDir m_certificates;
    std::unique_ptr<UpdaterTestFolder> m_dir;
    QString m_folder;
};

void ProgramTest::initTestCase()
{
    if (!m_skipReason.isEmpty())
        QSKIP(qPrintable(m_skipReason));
    QCOMPARE(::getpid(), pid_t(1)); // the first process of its own namespace: nothing else is in sight
    QString missing = HttpsTestServer::missingTools();
    if (missing.isEmpty())
        missing = TestSigner::missingTool();
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("needs ") + missing));
    m_binary = qEnvironmentVariable("KORVEL_BIN_DIR") + QStringLiteral("/korvelUpgrade");
    QVERIFY2(QFileInfo(m_binary).isExecutable(), qPrintable(m_binary));
    QVERIFY(m_certificates.isValid());
    QString error;
    QVERIFY2(HttpsTestServer::makeCertificate(m_certificates.filePath(QStringLiteral("server")), &error),
             qPrintable(error));
    QVERIFY2(m_signer.makeKey(m_certificates.filePath(QStringLiteral("key")), &error), qPrintable(error));
}

void ProgramTest::init()
{
    m_dir = std::make_unique<UpdaterTestFolder>();
    QVERIFY(m_dir->isValid());
    m_folder = m_dir->dataFolder();
    QVERIFY(writeFile(m_folder + QStringLiteral("MQL5/Libraries/korvel.json"), userConfig));
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("korvelDownload")));
}

void ProgramTest::cleanup()
{
    m_dir.reset();
}

bool ProgramTest::placeUpdater(const QString& name, const QString& host)
{
    const QString copy = m_folder + name;
    const QByteArray settings = UpdaterTestFolder::settingsLines(
        host, user, password, m_certificates.filePath(QStringLiteral("server.pem")), m_signer.publicKeyLine());
    return QFile::copy(m_binary, copy) && QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner) &&
           writeFile(m_folder + QStringLiteral("korvelUpgrade.ini"), settings);
}

ProgramTest::Outcome ProgramTest::run(const QString& name, const QStringList& arguments)
{
    Outcome outcome;
    const QString logFile = m_dir->filePath(QStringLiteral("upgrade.log"));
    QProcess process;
    start(process, name, arguments);
    outcome.finished = process.waitForFinished(30000);
    outcome.exitStatus = process.exitStatus();
    outcome.exitCode = process.exitCode();
    outcome.console = process.readAllStandardOutput() + process.readAllStandardError();
    outcome.log = QFile::exists(logFile) ? readFile(logFile) : QByteArray();
    return outcome;
}

void ProgramTest::start(QProcess& process, const QString& name, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVEL_UPGRADE_LOG"), m_dir->filePath(QStringLiteral("upgrade.log")));
    environment.insert(QStringLiteral("NO_PROXY"), QStringLiteral("127.0.0.1"));
    environment.insert(QStringLiteral("no_proxy"), QStringLiteral("127.0.0.1"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_dir->path());
    process.start(m_folder + name, arguments);
}

bool ProgramTest::addSettings(const QByteArray& lines)
{
    QFile file(m_folder + QStringLiteral("korvelUpgrade.ini"));
    return file.open(QIODevice::Append) && file.write(lines) == lines.size();
}

bool ProgramTest::serve(const QVariantList& entries, HttpsTestServer& server, int bytesPerSecond)
{
    const QString served = m_dir->filePath(QStringLiteral("served"));
    QString error;
    if (!QDir().mkpath(served) || !TestZip::write(served + QStringLiteral("/korvelUpgrade.zip"), entries, &error) ||
        !publishChecksum(served + QStringLiteral("/korvelUpgrade.zip")) ||
        !m_signer.sign(served + QStringLiteral("/korvelUpgrade.zip"), QStringLiteral("served"), &error) ||
        !server.start(served, m_certificates.filePath(QStringLiteral("server")), user, password, m_dir->path(), &error,
                      bytesPerSecond)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    return true;
}

void ProgramTest::endsTerminalAndPanelButNotItself_data()
{
    QTest::addColumn<QString>("updaterName");
    QTest::newRow("named korvelUpgrade") << "korvelUpgrade";
    QTest::newRow("named like the terminal") << "terminal64.exe";
    QTest::newRow("named like the panel") << "korvelApp";
    QTest::newRow("named like the panel on Windows") << "KorvelApp.EXE";
}

void ProgramTest::endsTerminalAndPanelButNotItself()
{
    QFETCH(QString, updaterName);
    const QString programs = m_dir->filePath(QStringLiteral("programs"));
    QVERIFY(QDir().mkpath(programs));
    QVERIFY(placeUpdater(updaterName, QStringLiteral("127.0.0.1:1")));

    SleepingProcess terminal, panel, windowsPanel, bystander;
    QString error;
    QVERIFY2(terminal.start(programs, QStringLiteral("terminal64.exe"), &error), qPrintable(error));
    QVERIFY2(panel.start(programs, QStringLiteral("korvelApp"), &error), qPrintable(error));
    QVERIFY2(windowsPanel.start(programs, QStringLiteral("korvelapp.exe"), &error), qPrintable(error));
    QVERIFY2(bystander.start(programs, QStringLiteral("korvelAppX"), &error), qPrintable(error));

    // An unknown argument installs nothing but still ends the terminal and the panel.
    const Outcome outcome = run(updaterName, {QStringLiteral("-none")});

    QVERIFY(outcome.finished);
    QCOMPARE(outcome.exitStatus, QProcess::NormalExit);
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.console, QByteArray());
    QCOMPARE(outcome.log, QByteArray("korvel.upgrade.WinHttpConnect error 3\n"));
    QVERIFY(terminal.endedBySignal(5000));
    QVERIFY(panel.endedBySignal(5000));
    QVERIFY(windowsPanel.endedBySignal(5000));
    QVERIFY(bystander.isRunning());
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Libraries/korvel.json")), userConfig);
}

void ProgramTest::installsPackage()
{
    const QString served = m_dir->filePath(QStringLiteral("served"));
    QString error;
    QVERIFY(QDir().mkpath(served));
    QVERIFY2(
        TestZip::write(served + QStringLiteral("/korvelUpgrade.zip"),
                       {TestZip::file(QStringLiteral("korvelUpgrade/MQL5/Experts/panel.ex5"), QStringLiteral("v2")),
                        TestZip::file(QStringLiteral("korvelUpgrade/MQL5/Libraries/korvel.json"),
                                      QStringLiteral("{\"account\": \"\"}"))},
                       &error),
        qPrintable(error));
    QVERIFY(publishChecksum(served + QStringLiteral("/korvelUpgrade.zip")));
    QVERIFY2(m_signer.sign(served + QStringLiteral("/korvelUpgrade.zip"), QStringLiteral("v2"), &error),
             qPrintable(error));
    HttpsTestServer server;
    QVERIFY2(
        server.start(served, m_certificates.filePath(QStringLiteral("server")), user, password, m_dir->path(), &error),
        qPrintable(error));
    QVERIFY(placeUpdater(QStringLiteral("korvelUpgrade"), server.host()));

    const Outcome outcome = run(QStringLiteral("korvelUpgrade"), {QStringLiteral("-ctp")});

    QVERIFY(outcome.finished);
    QCOMPARE(outcome.exitStatus, QProcess::NormalExit);
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.console, QByteArray());
    QCOMPARE(outcome.log, QByteArray());
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Experts/panel.ex5")), QByteArray("v2"));
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Libraries/korvel.json")), userConfig);
    QVERIFY(!QFile::exists(m_folder + QStringLiteral("MQL5/Libraries/korvel.json.bak")));
    QCOMPARE(server.requests().size(), 3); // the package, its checksum and its signature

    // On request the program puts back what the update changed: panel.ex5 was new, so it goes.
    const Outcome back = run(QStringLiteral("korvelUpgrade"), {QStringLiteral("-rollback"), QStringLiteral("-ctp")});
    QCOMPARE(back.exitCode, 0);
    QCOMPARE(back.log, QByteArray("korvel.upgrade.Rolled back to the previous installation\n"));
    QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("MQL5/Experts/panel.ex5")));
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Libraries/korvel.json")), userConfig);
    QCOMPARE(server.requests().size(), 3); // a roll back downloads nothing

    // Nothing kept for the other product: refused, with its own status.
    const Outcome refused =
        run(QStringLiteral("korvelUpgrade"), {QStringLiteral("-rollback"), QStringLiteral("-talvex0616")});
    QCOMPARE(refused.exitCode, 4);
    QVERIFY2(refused.log.endsWith("dravonDownload/previous to roll back to\n"), refused.log.constData());
}

void ProgramTest::logsToTheNamedFile()
{
    // No download folder and no server: every line goes to the file, none to
    // the console, and the password never appears.
    QVERIFY(QDir(m_folder + QStringLiteral("korvelDownload")).removeRecursively());
    QVERIFY(placeUpdater(QStringLiteral("korvelUpgrade"), QStringLiteral("127.0.0.1:1")));

    const Outcome outcome = run(QStringLiteral("korvelUpgrade"), {QStringLiteral("-ctp"), QStringLiteral("ignored")});

    QVERIFY(outcome.finished);
    QCOMPARE(outcome.exitCode, 5); // no package could be downloaded
    QCOMPARE(outcome.console, QByteArray());
    QCOMPARE(outcome.log, "korvel.upgrade.WinHttpSendRequest error 7\nkorvel.upgrade.No package at " +
                              m_folder.toUtf8() + "korvelDownload/korvelUpgrade.zip; nothing installed\n");
    QVERIFY(!outcome.log.contains(password.toUtf8()));
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Libraries/korvel.json")), userConfig);
    QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("korvelDownload")));
}

void ProgramTest::twoRunsAtOnce_data()
{
    QTest::addColumn<QByteArray>("lockWait");
    QTest::addColumn<QList<int>>("statuses"); // sorted
    QTest::newRow("the second waits its turn") << QByteArray("30") << QList<int>{0, 0};
    QTest::newRow("the second gives up at once") << QByteArray("0") << QList<int>{0, 3};
}

void ProgramTest::twoRunsAtOnce()
{
    QFETCH(QByteArray, lockWait);
    QFETCH(QList<int>, statuses);

    HttpsTestServer server;
    QVERIFY(serve({TestZip::file(QStringLiteral("korvelUpgrade/MQL5/Experts/panel.ex5"), QStringLiteral("v2")),
                   TestZip::file(QStringLiteral("korvelUpgrade/MQL5/Libraries/korvel.json"),
                                 QStringLiteral("{\"account\": \"\"}"))},
                  server));
    QVERIFY(placeUpdater(QStringLiteral("korvelUpgrade"), server.host()));
    QVERIFY(addSettings("lockWaitSeconds=" + lockWait + "\n"));
    // A terminal that ignores SIGTERM holds the first run for the whole grace time.
    const QString programs = m_dir->filePath(QStringLiteral("programs"));
    QVERIFY(QDir().mkpath(programs));
    SleepingProcess terminal, panel;
    QString error;
    QVERIFY2(terminal.start(programs, QStringLiteral("terminal64.exe"), &error, true), qPrintable(error));
    QVERIFY2(panel.start(programs, QStringLiteral("korvelApp"), &error), qPrintable(error));

    QProcess first, second;
    start(first, QStringLiteral("korvelUpgrade"), {QStringLiteral("-ctp")});
    start(second, QStringLiteral("korvelUpgrade"), {QStringLiteral("-ctp")});
    QVERIFY(first.waitForFinished(60000));
    QVERIFY(second.waitForFinished(60000));

    QList<int> codes{first.exitCode(), second.exitCode()};
    std::sort(codes.begin(), codes.end());
    QCOMPARE(codes, statuses);
    QVERIFY(terminal.endedBySignal(5000));
    QVERIFY(panel.endedBySignal(5000));
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Libraries/korvel.json")), userConfig);
    QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("MQL5/Libraries/korvel.json.bak")));
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Experts/panel.ex5")), QByteArray("v2"));
    const QByteArray log = readFile(m_dir->filePath(QStringLiteral("upgrade.log")));
    if (statuses.last() == 3)
        QCOMPARE(log, "korvel.upgrade.Another korvelUpgrade holds " + m_folder.toUtf8() +
                          "korvelUpgrade.lock; gave up after 0 ms\n");
    else // both runs went well, one after the other: the second found the package in place
        QCOMPARE(log, "korvel.upgrade.The installation already holds every file of " + m_folder.toUtf8() +
                          "korvelDownload/korvelUpgrade.zip; nothing to do\n");
}

void ProgramTest::slowServerEndsAtDeadline()
{
    // 40 kB at 1 kB/s would take 40 s; the deadline is 1 s.
    HttpsTestServer server;
    QVERIFY(serve({TestZip::file(QStringLiteral("korvelUpgrade/MQL5/Experts/panel.ex5"),
                                 QString(40000, QLatin1Char('v')), QStringLiteral("stored"))},
                  server, 1000));
    QVERIFY(placeUpdater(QStringLiteral("korvelUpgrade"), server.host()));
    QVERIFY(addSettings("downloadDeadlineSeconds=1\n"));
    const QString package = m_folder + QStringLiteral("korvelDownload/korvelUpgrade.zip");
    QString error;
    QVERIFY2(TestZip::write(
                 package, {TestZip::file(QStringLiteral("korvelUpgrade/MQL5/Experts/panel.ex5"), QStringLiteral("v1"))},
                 &error),
             qPrintable(error));
    QVERIFY2(m_signer.sign(package, QStringLiteral("v1"), &error), qPrintable(error));
    const QByteArray previous = readFile(package);

    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = run(QStringLiteral("korvelUpgrade"), {QStringLiteral("-ctp")});

    QVERIFY(outcome.finished);
    QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(outcome.exitCode, 5); // installed, but not what the server has
    QCOMPARE(outcome.log, "korvel.upgrade.WinHttpReadData error 28\n"
                          "korvel.upgrade.Download deadline of 1 s passed\n"
                          "korvel.upgrade.Package " +
                              package.toUtf8() + " not verified: no SHA-256 is published beside it\n");
    // The previous package is untouched, nothing half-downloaded is left, and
    // it is what was installed.
    QCOMPARE(readFile(package), previous);
    QCOMPARE(QDir(m_folder + QStringLiteral("korvelDownload")).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("korvelUpgrade.zip"), QStringLiteral("korvelUpgrade.zip.minisig")}));
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Experts/panel.ex5")), QByteArray("v1"));
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Libraries/korvel.json")), userConfig);
}

int main(int argc, char** argv)
{
    const QString skipReason = PidNamespace::enter(argc, argv);
    QCoreApplication app(argc, argv);
    ProgramTest test(skipReason);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_program.moc"
