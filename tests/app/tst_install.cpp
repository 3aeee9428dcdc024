// `cmake --install` into a temporary prefix: the layout the panel expects beside itself, settings
// readable by their owner only and kept on a reinstall, the desktop entry, and the installed
// panel started through its launcher against the simulated broker.
#include "../sim/SimFrontProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

namespace {
// Relative to the install prefix; path() turns it into an absolute path.
const QString kProgramFolder = QStringLiteral("lib/korvel");

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A missing or unreadable file gives an empty array, so the content checks of the callers fail on
// it without a separate error path.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// All slots share one prefix, filled once by initTestCase() and installed over again for each
// settings row. The last slot adds a korvel.json to the installed program folder, so it changes
// what the earlier slots looked at.
class InstallTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void layoutBesideThePanel_data();
    void layoutBesideThePanel();
    void settingsAreOwnerOnlyAndKept_data();
    void settingsAreOwnerOnlyAndKept();
    void desktopEntryNamesThePrefix();
    void installedPanelReachesTheBroker();

private:
    bool install(QString* output = nullptr);
    QString path(const QString& relative) const { return m_prefix.filePath(relative); }

    QTemporaryDir m_prefix;
};

bool InstallTest::install(QString* output)
{
    QProcess cmake;
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    // The two KORVEL_ macros are string literals supplied by the build. The prefix given here
    // takes the place of the configured one, so nothing is installed outside the temporary folder.
    cmake.start(QStringLiteral(KORVEL_CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(KORVEL_BUILD_DIR),
                                                       QStringLiteral("--prefix"), m_prefix.path()});
    // False if cmake could not be started or has not ended within 60 seconds. The output text then
    // stays as the caller passed it.
    if (!cmake.waitForFinished(60000))
        return false;
    if (output)
        *output = QString::fromUtf8(cmake.readAll());
    // An exit code means something only after a normal exit, so the exit status is tested first.
    return cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0;
}

void InstallTest::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    QString output;
    QVERIFY2(install(&output), qPrintable(output));
}

void InstallTest::layoutBesideThePanel_data()
{
    QTest::addColumn<QString>("file");
    // True demands the execute bit; false leaves the permission unchecked, it does not forbid the
    // bit.
    QTest::addColumn<bool>("executable");
    QTest::newRow("panel") << kProgramFolder + "/korvelApp" << true;
    QTest::newRow("updater") << kProgramFolder + "/korvelUpgrade" << true;
    QTest::newRow("trading library") << kProgramFolder + "/libkorvel.so" << false;
    QTest::newRow("market-data library") << kProgramFolder + "/libkorvelmd.so" << false;
    QTest::newRow("contract list") << kProgramFolder + "/allContracts.csv" << false;
    QTest::newRow("launcher on the path") << QStringLiteral("bin/korvel") << true;
    QTest::newRow("icon") << QStringLiteral("share/icons/hicolor/256x256/apps/korvel.png") << false;
}

void InstallTest::layoutBesideThePanel()
{
    QFETCH(QString, file);
    QFETCH(bool, executable);
    const QFileInfo info(path(file));
    QVERIFY2(info.isFile(), qPrintable(info.filePath()));
    // An empty file would satisfy isFile(), so the size is tested too.
    QVERIFY(info.size() > 0);
    if (executable)
        QVERIFY(info.permissions() & QFileDevice::ExeOwner);
}

void InstallTest::settingsAreOwnerOnlyAndKept_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("panel settings: launch and library tokens") << QStringLiteral("korvelApp.ini");
    QTest::newRow("updater settings: server credentials") << QStringLiteral("korvelUpgrade.ini");
    QTest::newRow("library settings: access token") << QStringLiteral("korvelSim.ini");
}

void InstallTest::settingsAreOwnerOnlyAndKept()
{
    QFETCH(QString, file);
    const QString installed = path(kProgramFolder + "/" + file);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QVERIFY(QFileInfo(installed).isFile());
    // The mask holds the six group and other bits, and none may be set: mode 0600 passes, while
    // 0640 leaves ReadGroup and fails.
    QCOMPARE(QFileInfo(installed).permissions() & others, QFileDevice::Permissions());
    // A file without any permission would also pass the mask above, so the owner's right to read
    // is checked on its own.
    QVERIFY(QFileInfo(installed).permissions() & QFileDevice::ReadOwner);

    // The user's own values survive a reinstall.
    const QByteArray edited = readFile(installed) + "\n; edited by the user\n";
    // The added line starts with a semicolon, an ini comment, so the settings keep their values
    // while the bytes differ from the installed file. Comparing the whole content afterwards shows
    // a file that was replaced or merged.
    QVERIFY(writeFile(installed, edited));
    QString output;
    QVERIFY2(install(&output), qPrintable(output));
    QCOMPARE(readFile(installed), edited);
}

void InstallTest::desktopEntryNamesThePrefix()
{
    const QString entry = QString::fromUtf8(readFile(path(QStringLiteral("share/applications/korvel.desktop"))));
    QVERIFY(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    // The line breaks on both sides pin the complete line: an argument after the launcher's path
    // would fail the check.
    QVERIFY(entry.contains(QStringLiteral("\nExec=") + path(QStringLiteral("bin/korvel")) + "\n"));
    QVERIFY(entry.contains(QStringLiteral("\nIcon=") +
                           path(QStringLiteral("share/icons/hicolor/256x256/apps/korvel.png")) + "\n"));
    // CMake templates mark their variables as @NAME@, so an @ left in the entry would be a
    // placeholder that was not filled in.
    QVERIFY(!entry.contains(QLatin1Char('@')));
    // The launch token stays in the owner-only settings, never in a world-readable entry.
    QVERIFY(!entry.contains(QStringLiteral("launchToken")));
    QVERIFY(QFileInfo(path(QStringLiteral("share/icons/hicolor/256x256/apps/korvel.png"))).size() > 100);
    // A PNG file begins with the byte 0x89 and the letters PNG. The P is not a hexadecimal digit,
    // so the escape ends where it should.
    QVERIFY(readFile(path(QStringLiteral("share/icons/hicolor/256x256/apps/korvel.png"))).startsWith("\x89PNG"));
}

void InstallTest::installedPanelReachesTheBroker()
{
    // Holds the broker's state file and serves as the panel's working directory, apart from the
    // installed tree.
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString folder = path(kProgramFolder);
    SimFrontProcess front;
    QVERIFY2(front.start(folder + "/allContracts.csv", work.filePath(QStringLiteral("state.json"))),
             qPrintable(front.output()));

    // The port is picked by the system, read and released before the panel starts, because the
    // panel must be able to bind it.
    QUdpSocket probe;
    QVERIFY(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const quint16 callbackPort = probe.localPort();
    probe.close();
    const QString user = QStringLiteral("install-%1").arg(QCoreApplication::applicationPid());
    // This file is not part of the install and has to exist before the launch. It carries the
    // ports that the front reports, so the front must be started first.
    QVERIFY(
        writeFile(folder + "/korvel.json", QStringLiteral("{\"userId\":\"%1\",\"tradeServer\":\"tcp://127.0.0.1:%2\","
                                                          "\"marketDataServer\":\"tcp://127.0.0.1:%3\","
                                                          "\"tdCallbackQt\":\"%4\"}")
                                               .arg(user)
                                               .arg(front.tradePort())
                                               .arg(front.marketDataPort())
                                               .arg(callbackPort)
                                               .toUtf8()));

    QProcess panel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the panel build its windows on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    panel.setProcessEnvironment(env);
    panel.setProcessChannelMode(QProcess::MergedChannels);
    // Differs from the program folder, so files that the panel looked up relative to the current
    // directory would not be found.
    panel.setWorkingDirectory(work.path());
    // Started without arguments: whatever the panel needs on its command line must come from the
    // launcher.
    panel.start(path(QStringLiteral("bin/korvel")), QStringList());
    QVERIFY(panel.waitForStarted(5000));

    // The market-data side connects at any hour: the installed panel found and loaded the
    // installed library beside itself, read its settings and reached the broker.
    auto marketDataConnections = [&front] {
        // A reply without the counter converts to 0, so the wait below simply goes on asking.
        return front.request({{QStringLiteral("op"), QStringLiteral("control.stats")}, {QStringLiteral("id"), 1}}, 2000)
            .value(QStringLiteral("marketDataConnections"))
            .toInt();
    };
    // The second condition ends the wait as soon as the panel exits. An early failure is then
    // reported at once with the panel's output and not after 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(marketDataConnections() >= 1 || panel.state() == QProcess::NotRunning, 30000);
    QVERIFY2(panel.state() == QProcess::Running, panel.readAll().constData());
    // Needed again because the wait above can also end through the panel's exit.
    QVERIFY(marketDataConnections() >= 1);
    // The launcher hands the token on and never prints it.
    QVERIFY(!panel.readAll().contains("KV-LAUNCH-7F3A9C2E"));

    panel.kill();
    // The panel must be gone before the front stops and the temporary folders are deleted.
    QVERIFY(panel.waitForFinished(5000));
    front.terminate();
}

// The panel runs as a process of its own, so the test itself needs no GUI application.
QTEST_GUILESS_MAIN(InstallTest)
#include "tst_install.moc"
