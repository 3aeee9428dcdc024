// The korvelUpgrade program itself, copied into a data folder of this test and
// run as a process. It ends every "terminal64.exe" and "korvelApp" it can see,
// so the test re-runs itself in a PID namespace of its own (with its own /proc),
// where the only such processes are the ones it started; where no namespace can
// be made it skips.

#include "tests/updater/HttpsTestServer.h"
#include "tests/updater/SleepingProcess.h"
#include "tests/updater/TestZip.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const QString user = QStringLiteral("korvelTester");
const QString password = QStringLiteral("Program-Secret-3");
const QByteArray userConfig = "{\"account\": \"8800123\", \"password\": \"not ours to lose\"}\n";

// Creates missing parent folders first, so callers can name a deep path in an empty folder.
// Returns false when the file cannot be opened or not all bytes are accepted.
bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The marker keeps a missing file apart from an empty one, so comparing with the expected content
// fails with a readable value.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

// Set by the re-run inside the namespace, so a failed entry never loops.
constexpr const char* namespaceMark = "KORVEL_UPDATER_PID_NAMESPACE";

// Re-runs this test as the first process of a new PID namespace with its own
// /proc; returns only when that is not possible, with the reason. Inside the
// namespace (this process is its init) it returns an empty reason.
QString enterOwnPidNamespace(int argc, char** argv)
{
    // Process id 1 alone proves little, as a container may start the test that way; the mark shows
    // that this function launched the run.
    if (::getpid() == 1 && qEnvironmentVariableIsSet(namespaceMark))
        return {};
    if (qEnvironmentVariableIsSet(namespaceMark))
        return QStringLiteral("started in a PID namespace but is not its first process");

    // Probe first: a failed exec of the real run could not be told from a failed test.
    const pid_t probe = ::fork();
    // The child only tries out unshare on "true", with its output hidden. It must leave through
    // _exit when exec fails, or a second copy of the test would carry on from here.
    if (probe == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::execlp("unshare", "unshare", "--pid", "--fork", "--mount-proc", "true", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    // Exit status 0 is the one good outcome: it means the namespace and its /proc were made and
    // "true" ran in them. A missing unshare shows up as the child's 127.
    if (probe < 0 || ::waitpid(probe, &status, 0) != probe || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("needs a PID namespace of its own to end processes by their real names, and "
                              "\"unshare --pid --fork --mount-proc\" failed here (it needs root)");

    char self[4096];
    // readlink adds no terminator, so one byte of the buffer is held back for the '\0' written
    // below.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return QStringLiteral("cannot find its own program to re-run in a PID namespace");
    self[length] = '\0';
    // With --fork the test becomes the first process of the namespace, and --kill-child ends it if
    // unshare itself dies. The path in `self` takes the place of argv[0].
    std::vector<char*> arguments{const_cast<char*>("unshare"),      const_cast<char*>("--pid"),
                                 const_cast<char*>("--fork"),       const_cast<char*>("--mount-proc"),
                                 const_cast<char*>("--kill-child"), self};
    // Test names and options given on the command line are handed on, so a run of selected tests
    // stays selected inside the namespace.
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    ::setenv(namespaceMark, "1", 1);
    ::execvp("unshare", arguments.data());
    ::unsetenv(namespaceMark);
    // A successful execvp never returns, so this is reached on failure only; the mark has been
    // taken back and the reason becomes the skip message.
    return QStringLiteral("cannot run unshare");
}

} // namespace

class tst_upgradeProgram : public QObject {
    Q_OBJECT

public:
    explicit tst_upgradeProgram(QString skipReason) : m_skipReason(std::move(skipReason)) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void endsTerminalAndPanelButNotItself_data();
    void endsTerminalAndPanelButNotItself();
    void installsPackage();
    void logsToTheNamedFile();

private:
    // The defaults describe a failure, so an outcome that was never filled in cannot pass for a
    // good run.
    struct Outcome {
        bool finished = false;
        QProcess::ExitStatus exitStatus = QProcess::CrashExit;
        int exitCode = -1;
        QByteArray console;
        QByteArray log;
    };

    bool placeUpdater(const QString& name, const QString& host);
    Outcome run(const QString& name, const QStringList& arguments);

    // Empty when the tests may run; otherwise initTestCase() skips them all with this text.
    QString m_skipReason;
    QString m_binary;
    QTemporaryDir m_certificates;
    // Lives for one test: made by init(), deleted with all its content by cleanup().
    std::unique_ptr<QTemporaryDir> m_dir;
    // Ends in '/', so file names are appended to it directly.
    QString m_folder;
};

void tst_upgradeProgram::initTestCase()
{
    // Must come before anything is started: outside a namespace of its own, the updater would end
    // real programs of the same names. A skip here skips every test.
    if (!m_skipReason.isEmpty())
        QSKIP(qPrintable(m_skipReason));
    QCOMPARE(::getpid(), pid_t(1)); // the first process of its own namespace: nothing else is in sight
    const QString missing = HttpsTestServer::missingTools();
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("needs ") + missing));
    // If the variable is unset the path becomes "/korvelUpgrade", and the check below fails with
    // that path as its message.
    m_binary = qEnvironmentVariable("KORVEL_BIN_DIR") + QStringLiteral("/korvelUpgrade");
    QVERIFY2(QFileInfo(m_binary).isExecutable(), qPrintable(m_binary));
    QVERIFY(m_certificates.isValid());
    QString error;
    // The path is a stem without extension. The servers are started with the same stem, and
    // placeUpdater() names "server.pem" under it as the updater's CA bundle.
    QVERIFY2(HttpsTestServer::makeCertificate(m_certificates.filePath(QStringLiteral("server")), &error),
             qPrintable(error));
}

void tst_upgradeProgram::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The space and the non-ASCII letters run through every path the updater handles in its data
    // folder, so quoting or encoding mistakes show up in all tests.
    m_folder = m_dir->filePath(QStringLiteral("终端 数据")) + QLatin1Char('/');
    // Stands for the user's own settings; the tests compare it byte for byte after each run.
    QVERIFY(writeFile(m_folder + QStringLiteral("MQL5/Libraries/korvel.json"), userConfig));
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("korvelDownload")));
}

void tst_upgradeProgram::cleanup()
{
    m_dir.reset();
}

bool tst_upgradeProgram::placeUpdater(const QString& name, const QString& host)
{
    const QString copy = m_folder + name;
    // %1 occurs twice, so both hosts point to the same server. The four values go in by one arg()
    // call, which does not look for place markers inside values already inserted.
    const QString settings = QStringLiteral("ctpHost=%1\ntalvexHost=%1\nuser=%2\npassword=%3\ncaBundle=%4\n")
                                 .arg(host, user, password, m_certificates.filePath(QStringLiteral("server.pem")));
    // The copy is made readable and executable for its owner, and the settings are written beside
    // it. The settings file is replaced as a whole, so addSettings() has to come after this call.
    return QFile::copy(m_binary, copy) && QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner) &&
           writeFile(m_folder + QStringLiteral("korvelUpgrade.ini"), settings.toUtf8());
}

tst_upgradeProgram::Outcome tst_upgradeProgram::run(const QString& name, const QStringList& arguments)
{
    Outcome outcome;
    const QString logFile = m_dir->filePath(QStringLiteral("upgrade.log"));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVEL_UPGRADE_LOG"), logFile);
    environment.insert(QStringLiteral("NO_PROXY"), QStringLiteral("127.0.0.1"));
    environment.insert(QStringLiteral("no_proxy"), QStringLiteral("127.0.0.1"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_dir->path());
    process.start(m_folder + name, arguments);
    outcome.finished = process.waitForFinished(30000);
    outcome.exitStatus = process.exitStatus();
    outcome.exitCode = process.exitCode();
    outcome.console = process.readAllStandardOutput() + process.readAllStandardError();
    outcome.log = QFile::exists(logFile) ? readFile(logFile) : QByteArray();
    return outcome;
}

void tst_upgradeProgram::endsTerminalAndPanelButNotItself_data()
{
    QTest::addColumn<QString>("updaterName");
    QTest::newRow("named korvelUpgrade") << "korvelUpgrade";
    // From this row on, the updater's own file name is one of the names it ends, in the last row
    // with other letter case and ".EXE", so it has to spare itself.
    QTest::newRow("named like the terminal") << "terminal64.exe";
    QTest::newRow("named like the panel") << "korvelApp";
    QTest::newRow("named like the panel on Windows") << "KorvelApp.EXE";
}

void tst_upgradeProgram::endsTerminalAndPanelButNotItself()
{
    QFETCH(QString, updaterName);
    const QString programs = m_dir->filePath(QStringLiteral("programs"));
    QVERIFY(QDir().mkpath(programs));
    QVERIFY(placeUpdater(updaterName, QStringLiteral("127.0.0.1:1")));

    SleepingProcess terminal, panel, windowsPanel, bystander;
    QString error;
    QVERIFY2(terminal.start(programs, QStringLiteral("terminal64.exe"), &error), qPrintable(error));
    QVERIFY2(panel.start(programs, QStringLiteral("korvelApp"), &error), qPrintable(error));
    // Differs from "korvelApp" in case and extension and must still be ended, while "korvelAppX"
    // below merely begins with the name and must survive.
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

void tst_upgradeProgram::installsPackage()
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
    QCOMPARE(server.requests().size(), 1);
}

void tst_upgradeProgram::logsToTheNamedFile()
{
    // No download folder and no server: every line goes to the file, none to
    // the console, and the password never appears.
    QVERIFY(QDir(m_folder + QStringLiteral("korvelDownload")).removeRecursively());
    QVERIFY(placeUpdater(QStringLiteral("korvelUpgrade"), QStringLiteral("127.0.0.1:1")));

    const Outcome outcome = run(QStringLiteral("korvelUpgrade"), {QStringLiteral("-ctp"), QStringLiteral("ignored")});

    QVERIFY(outcome.finished);
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.console, QByteArray());
    QCOMPARE(outcome.log, QByteArray("korvel.upgrade.WinHttpSendRequest error 7\n"
                                     "korvel.upgrade.Copy failed\n"));
    QVERIFY(!outcome.log.contains(password.toUtf8()));
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Libraries/korvel.json")), userConfig);
    QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("korvelDownload")));
}

int main(int argc, char** argv)
{
    // Runs before QCoreApplication exists, since it forks and may replace the whole process. When
    // the re-run succeeds, main() starts anew inside the namespace and gets an empty reason here;
    // otherwise the reason is passed on and the tests are skipped.
    const QString skipReason = enterOwnPidNamespace(argc, argv);
    QCoreApplication app(argc, argv);
    tst_upgradeProgram test(skipReason);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_upgradeProgram.moc"
