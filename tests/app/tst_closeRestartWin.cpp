// The panel closed as a user closes it (WM_CLOSE to its window) ends at once,
// and a start right after shows its window again: the account's guard went
// with the process. Windows only (run under Wine on a virtual display); the
// panel's folder has Chinese characters and a blank in its path.
#include "PanelWindowWin.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <QtTest>

#include <windows.h>

namespace {
const QString kToken = QStringLiteral("tok-close-restart");

bool copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}
} // namespace

class CloseRestartTest : public QObject {
    Q_OBJECT
private slots:
    void closeThenStartAgain_data();
    void closeThenStartAgain();

private:
    bool preparePanelFolder(const QString& folder, const QString& userId);
    void startPanel(QProcess& panel, const QString& folder);
};

bool CloseRestartTest::preparePanelFolder(const QString& folder, const QString& userId)
{
    const QString bin = qEnvironmentVariable("KORVEL_BIN_DIR");
    if (!QDir().mkpath(folder))
        return false;
    // As installed: the panel, the two libraries, Qt's DLLs and plugins in one folder.
    QStringList files{QStringLiteral("korvelApp.exe"), QStringLiteral("korvelSim.ini"),
                      QStringLiteral("allContracts.csv")};
    files += QDir(bin).entryList({QStringLiteral("*.dll")}, QDir::Files);
    for (const char* plugins : {"platforms", "styles", "imageformats"}) {
        const QString sub = QLatin1String(plugins);
        if (!QDir().mkpath(folder + QLatin1Char('/') + sub))
            return false;
        for (const QString& name : QDir(bin + QLatin1Char('/') + sub).entryList({QStringLiteral("*.dll")}, QDir::Files))
            files << sub + QLatin1Char('/') + name;
    }
    for (const QString& name : files) {
        if (!copyFile(bin + QLatin1Char('/') + name, folder + QLatin1Char('/') + name))
            return false;
    }
    QFile ini(folder + QStringLiteral("/korvelApp.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write("[panel]\nlaunchToken=" + kToken.toUtf8() +
              "\nlibraryAccessToken=K0rv3lLibAccess2026X\nsimulationServer=127.0.0.1\n");
    ini.close();
    // A trade server where nothing listens: the stand-in libraries load and
    // their threads run (connecting again and again) when the close comes.
    QUdpSocket callbacks;
    callbacks.bind(QHostAddress(QHostAddress::LocalHost), 0);
    QFile json(folder + QStringLiteral("/korvel.json"));
    if (!json.open(QIODevice::WriteOnly))
        return false;
    json.write("{\"userId\":\"" + userId.toUtf8() +
               "\",\"tradeServer\":\"tcp://127.0.0.1:9\",\"marketDataServer\":\"tcp://127.0.0.1:9\","
               "\"tdCallbackQt\":\"" +
               QByteArray::number(callbacks.localPort()) + "\"}");
    return true;
}

void CloseRestartTest::startPanel(QProcess& panel, const QString& folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A real window: the close comes as a window message.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("windows"));
    env.remove(QStringLiteral("QT_PLUGIN_PATH"));
    panel.setProcessEnvironment(env);
    panel.setWorkingDirectory(folder);
    panel.setProcessChannelMode(QProcess::MergedChannels);
    panel.start(folder + QStringLiteral("/korvelApp.exe"), {QStringLiteral("a"), QStringLiteral("b"), kToken});
}

void CloseRestartTest::closeThenStartAgain_data()
{
    QTest::addColumn<QString>("subfolder");
    QTest::newRow("Chinese and a blank in the path") << QStringLiteral("交易/MT5 数据");
    QTest::newRow("plain ASCII path") << QStringLiteral("panel");
}

void CloseRestartTest::closeThenStartAgain()
{
    QFETCH(QString, subfolder);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(subfolder);
    const QString userId = QStringLiteral("close-restart-%1-%2")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QDateTime::currentMSecsSinceEpoch());
    QVERIFY2(preparePanelFolder(folder, userId), qPrintable(folder));

    for (int round = 1; round <= 2; ++round) {
        QProcess panel;
        startPanel(panel, folder);
        QVERIFY2(panel.waitForStarted(10000), qPrintable(panel.errorString()));
        HWND window = PanelWindowWin::waitFor(panel, 60000);
        // Wine on a busy machine now and then fails a new process's system
        // DLLs before any of the panel's code runs (STATUS_DLL_INIT_FAILED);
        // that start is tried once more. A refusal by the guard is status 0.
        constexpr int dllInitFailed = static_cast<int>(0xC0000142u);
        if (!window && panel.state() == QProcess::NotRunning && panel.exitCode() == dllInitFailed) {
            qWarning("start %d: the system DLLs failed to initialise; trying once more", round);
            startPanel(panel, folder);
            QVERIFY2(panel.waitForStarted(10000), qPrintable(panel.errorString()));
            window = PanelWindowWin::waitFor(panel, 60000);
        }
        if (!window) {
            panel.kill();
            panel.waitForFinished(5000);
            QFAIL(qPrintable(QStringLiteral("start %1 showed no window (exit %2, %3):\n%4")
                                 .arg(round)
                                 .arg(panel.exitCode())
                                 .arg(panel.errorString(), QString::fromUtf8(panel.readAll()))));
        }
        // Let both stand-in libraries' threads get going before the close.
        QThread::msleep(1500);
        QElapsedTimer closing;
        closing.start();
        QVERIFY(PanelWindowWin::close(window));
        const bool ended = panel.waitForFinished(10000);
        if (!ended) {
            panel.kill();
            panel.waitForFinished(5000);
        }
        QVERIFY2(ended, qPrintable(QStringLiteral("start %1 still runs 10 s after its window was closed").arg(round)));
        qInfo("start %d ended %lld ms after the close", round, static_cast<long long>(closing.elapsed()));
        QCOMPARE(panel.exitStatus(), QProcess::NormalExit);
        QCOMPARE(panel.exitCode(), 0);
        // The close saved the quote board's list before it ended.
        QVERIFY(QFile::exists(folder + QStringLiteral("/korvelAppSymbol.json")));
    }
}

QTEST_GUILESS_MAIN(CloseRestartTest)
#include "tst_closeRestartWin.moc"
