// The Windows installer as a user runs it, silently: it lays out a MetaTrader 5
// data folder the updater can maintain, a reinstall keeps the user's settings,
// the panel starts from where it was installed and closes, and the uninstaller
// removes the program but keeps korvel.json. (Under Wine the Start-menu link
// is written only once the test's processes have ended, so it is not checked.) The installer is named by
// KORVEL_SETUP (scripts/build-windows.sh); Windows only, on a virtual display.
#include "PanelWindowWin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

namespace {
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

// NSIS reads /D= raw (no quotes, even with blanks) and only as the last argument.
int runSilently(const QString& program, const QString& rawArguments)
{
    QProcess process;
    process.setProgram(program);
    process.setNativeArguments(rawArguments);
    process.start();
    if (!process.waitForStarted(10000) || !process.waitForFinished(120000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

class InstallerTest : public QObject {
    Q_OBJECT
private slots:
    void installStartUninstall();
};

void InstallerTest::installStartUninstall()
{
    const QString setup = QDir(qEnvironmentVariable("KORVEL_SETUP")).absolutePath();
    QVERIFY2(QFile::exists(setup), qPrintable(setup));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("交易/MT5 数据"));
    const QString raw = QStringLiteral("/S /D=") + QDir::toNativeSeparators(data);
    QCOMPARE(runSilently(setup, raw), 0);

    // Where the updater and the panel expect each file.
    const QString panel = data + QStringLiteral("/MQL5/Libraries/");
    for (const QString& file :
         {data + QStringLiteral("/korvelUpgrade.exe"), data + QStringLiteral("/korvelUpgrade.ini"),
          data + QStringLiteral("/korvel-uninstall.exe"), panel + QStringLiteral("korvelApp.exe"),
          panel + QStringLiteral("korvel.dll"), panel + QStringLiteral("korvelmd.dll"),
          panel + QStringLiteral("korvelApp.ini"), panel + QStringLiteral("allContracts.csv"),
          panel + QStringLiteral("Qt5Widgets.dll"), panel + QStringLiteral("platforms/qwindows.dll"),
          panel + QStringLiteral("imageformats/qjpeg.dll")})
        QVERIFY2(QFile::exists(file), qPrintable(file));
    QVERIFY(QFileInfo(data + QStringLiteral("/korvelDownload")).isDir());

    // The user's account and an edited setting survive a reinstall.
    QUdpSocket callbacks;
    callbacks.bind(QHostAddress(QHostAddress::LocalHost), 0);
    const QByteArray userConfig = "{\"userId\":\"installer-" + QByteArray::number(QCoreApplication::applicationPid()) +
                                  "\",\"tradeServer\":\"tcp://127.0.0.1:9\",\"tdCallbackQt\":\"" +
                                  QByteArray::number(callbacks.localPort()) + "\"}";
    QVERIFY(writeFile(panel + QStringLiteral("korvel.json"), userConfig));
    const QByteArray editedSettings = readFile(data + QStringLiteral("/korvelUpgrade.ini")) + "; edited by the user\n";
    QVERIFY(writeFile(data + QStringLiteral("/korvelUpgrade.ini"), editedSettings));
    QCOMPARE(runSilently(setup, raw), 0);
    QCOMPARE(readFile(panel + QStringLiteral("korvel.json")), userConfig);
    QCOMPARE(readFile(data + QStringLiteral("/korvelUpgrade.ini")), editedSettings);

    // Started as the Start-menu entry starts it, then closed.
    const QString token =
        QSettings(panel + QStringLiteral("korvelApp.ini"), QSettings::IniFormat).value("panel/launchToken").toString();
    QVERIFY(!token.isEmpty());
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("windows"));
    env.remove(QStringLiteral("QT_PLUGIN_PATH"));
    app.setProcessEnvironment(env);
    app.setWorkingDirectory(panel);
    app.start(panel + QStringLiteral("korvelApp.exe"),
              {QStringLiteral("korvel"), QStringLiteral("desktop"), token, QStringLiteral("0")});
    QVERIFY(app.waitForStarted(10000));
    const HWND window = PanelWindowWin::waitFor(app, 60000);
    if (!window) {
        app.kill();
        app.waitForFinished(5000);
        QFAIL(qPrintable(QStringLiteral("the installed panel showed no window (exit %1)").arg(app.exitCode())));
    }
    QVERIFY(PanelWindowWin::close(window));
    QVERIFY(app.waitForFinished(10000));
    QCOMPARE(app.exitCode(), 0);

    // In place (_?=), so that the test waits for it.
    QCOMPARE(runSilently(data + QStringLiteral("/korvel-uninstall.exe"),
                         QStringLiteral("/S _?=") + QDir::toNativeSeparators(data)),
             0);
    QCOMPARE(readFile(panel + QStringLiteral("korvel.json")), userConfig);
    QVERIFY(QFile::exists(panel + QStringLiteral("korvelAppSymbol.json")));
    for (const QString& file : {data + QStringLiteral("/korvelUpgrade.exe"), panel + QStringLiteral("korvelApp.exe"),
                                panel + QStringLiteral("korvel.dll"), panel + QStringLiteral("Qt5Core.dll"),
                                panel + QStringLiteral("platforms"), data + QStringLiteral("/korvelDownload")})
        QVERIFY2(!QFile::exists(file), qPrintable(file));
}

QTEST_GUILESS_MAIN(InstallerTest)
#include "tst_installerWin.moc"
