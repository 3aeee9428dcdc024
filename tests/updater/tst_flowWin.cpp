// The updater's whole run on Windows from a data folder whose path has
// Chinese characters and a blank (as under a Chinese account name): its
// settings, lock, log, download, checksum, unpack, copies and the kept
// configuration all live below that path. The HTTPS server (a test CA in
// Wine's root store) is started by scripts/build-windows.sh, which names it
// in KORVEL_WINHTTP_FLOW and its served folder in KORVEL_WINHTTP_FLOW_ROOT.
#include "tests/updater/TestZip.h"
#include "tests/updater/UpdaterTestFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QByteArray userConfig = "{\"account\": \"8800123\", \"名称\": \"用户自己的\"}\n";

const auto writeFile = &UpdaterTestFolder::writeFile;
const auto readFile = &UpdaterTestFolder::readFile;
} // namespace

class FlowWinTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void wholeRun_data();
    void wholeRun();

private:
    QString m_server;
};

void FlowWinTest::initTestCase()
{
    m_server = qEnvironmentVariable("KORVEL_WINHTTP_FLOW");
    const QString root = qEnvironmentVariable("KORVEL_WINHTTP_FLOW_ROOT");
    if (m_server.isEmpty() || root.isEmpty())
        QSKIP("no HTTPS server named (scripts/build-windows.sh starts one)");
    const QString package = root + QStringLiteral("/korvelUpgrade.zip");
    QString error;
    QVERIFY2(TestZip::write(
                 package,
                 {TestZip::file(QStringLiteral("korvelUpgrade/MQL5/Experts/panel.ex5"), QStringLiteral("v2")),
                  TestZip::file(QStringLiteral("korvelUpgrade/MQL5/Libraries/说明.txt"), QStringLiteral("新版本")),
                  TestZip::file(QStringLiteral("korvelUpgrade/MQL5/Libraries/korvel.json"),
                                QStringLiteral("{\"account\": \"\"}"))},
                 &error),
             qPrintable(error));
    QVERIFY(UpdaterTestFolder::publishChecksum(package));
}

void FlowWinTest::wholeRun_data()
{
    QTest::addColumn<bool>("serverUp");
    QTest::newRow("package installed, configuration kept") << true;
    QTest::newRow("no server: the failure reaches the log, nothing changes") << false;
}

void FlowWinTest::wholeRun()
{
    QFETCH(bool, serverUp);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("交易/MT5 数据/"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("korvelDownload")));
    QVERIFY(writeFile(folder + QStringLiteral("MQL5/Libraries/korvel.json"), userConfig));
    const QString bin = qEnvironmentVariable("KORVEL_BIN_DIR") + QLatin1Char('/');
    for (const char* name : {"korvelUpgrade.exe", "libwinpthread-1.dll"})
        QVERIFY(QFile::copy(bin + QLatin1String(name), folder + QLatin1String(name)));
    const QString host = serverUp ? m_server : QStringLiteral("127.0.0.1:1");
    QVERIFY(writeFile(folder + QStringLiteral("korvelUpgrade.ini"),
                      "ctpHost=" + host.toUtf8() +
                          "\ntalvexHost=127.0.0.1:1\nuser=korvel\npassword=secret\ncaBundle=\n"
                          "downloadDeadlineSeconds=30\nrequireChecksum=1\nlockWaitSeconds=5\n"));

    QProcess updater;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString log = folder + QStringLiteral("升级日志.txt");
    environment.insert(QStringLiteral("KORVEL_UPGRADE_LOG"), QDir::toNativeSeparators(log));
    updater.setProcessEnvironment(environment);
    updater.setWorkingDirectory(dir.path());
    updater.start(folder + QStringLiteral("korvelUpgrade.exe"), {QStringLiteral("-ctp")});
    QVERIFY2(updater.waitForFinished(60000), "the updater did not end within 60 s");
    QCOMPARE(updater.exitStatus(), QProcess::NormalExit);
    // A failed download still reinstalls nothing new and says so in its status.
    QCOMPARE(updater.exitCode(), serverUp ? 0 : 5);

    // The user's configuration survives either way.
    QCOMPARE(readFile(folder + QStringLiteral("MQL5/Libraries/korvel.json")), userConfig);
    QVERIFY(!QFile::exists(folder + QStringLiteral("MQL5/Libraries/korvel.json.bak")));
    if (serverUp) {
        QCOMPARE(readFile(folder + QStringLiteral("MQL5/Experts/panel.ex5")), QByteArray("v2"));
        QCOMPARE(QString::fromUtf8(readFile(folder + QStringLiteral("MQL5/Libraries/说明.txt"))),
                 QStringLiteral("新版本"));
        QVERIFY(QFile::exists(folder + QStringLiteral("korvelDownload/korvelUpgrade.zip")));
        // Nothing went wrong: the only line says the package carries no signature to check.
        const QByteArray lines = readFile(log).trimmed();
        QVERIFY2(lines.startsWith("korvel.upgrade.Package ") && lines.endsWith("not signed: no publicKey is set") &&
                     !lines.contains('\n'),
                 lines.constData());
    } else {
        QVERIFY(!QFile::exists(folder + QStringLiteral("MQL5/Experts/panel.ex5")));
        const QByteArray lines = readFile(log);
        QVERIFY2(lines.startsWith("korvel.upgrade.WinHttp"), lines.constData());
    }
}

QTEST_GUILESS_MAIN(FlowWinTest)
#include "tst_flowWin.moc"
