// The updater's WinHTTP download under Wine against HTTPS servers on
// 127.0.0.1 that scripts/build-windows.sh starts: KORVEL_WINHTTP_TRUSTED
// ("127.0.0.1:port") has a certificate from a CA in the Wine prefix's root
// store, KORVEL_WINHTTP_STRANGER one from a CA the store does not hold. Both
// want the user "korvel" with the password "secret" and serve
// korvelUpgrade.zip. KORVEL_WINHTTP_SLOW is the trusted kind again, sending
// every body at 5 kB/s, with a 50 kB slow.zip. Without the variables the test
// is skipped.

#include "updater/PackageDownloader.h"
#include "updater/UpgradeLog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const char* const packageBytes = "korvel package bytes\n";
}

class tst_upgradeWinHttp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void download_data();
    void download();
    void deadlineCutsASlowDownload();

private:
    QString m_trusted;
    QString m_stranger;
    QString m_slow;
};

void tst_upgradeWinHttp::initTestCase()
{
    m_trusted = qEnvironmentVariable("KORVEL_WINHTTP_TRUSTED");
    m_stranger = qEnvironmentVariable("KORVEL_WINHTTP_STRANGER");
    m_slow = qEnvironmentVariable("KORVEL_WINHTTP_SLOW");
    if (m_trusted.isEmpty() || m_stranger.isEmpty() || m_slow.isEmpty())
        QSKIP("KORVEL_WINHTTP_TRUSTED, KORVEL_WINHTTP_STRANGER and KORVEL_WINHTTP_SLOW name no servers");
}

void tst_upgradeWinHttp::download_data()
{
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<QString>("password");
    QTest::addColumn<long>("status");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("secureFailure"); // false: no line at all

    QTest::newRow("200 writes the package") << true << "secret" << 200L << true << false;
    QTest::newRow("401 ends silently") << true << "wrong" << 401L << false << false;
    QTest::newRow("untrusted certificate") << false << "secret" << 0L << false << true;
}

void tst_upgradeWinHttp::download()
{
    QFETCH(bool, trusted);
    QFETCH(QString, password);
    QFETCH(long, status);
    QFETCH(bool, written);
    QFETCH(bool, secureFailure);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString output = dir.filePath(QStringLiteral("korvelUpgrade.zip"));
    // An old package that a failed download must leave alone.
    {
        QFile old(output);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }

    DownloadRequest request;
    request.host = (trusted ? m_trusted : m_stranger).toStdString();
    request.objectName = "korvelUpgrade.zip";
    request.user = "korvel";
    request.password = password.toStdString();
    request.outputPath = QDir::toNativeSeparators(output).toStdString();

    QStringList lines;
    const DownloadResult result = PackageDownloader::download(
        request, UpgradeLog([&lines](const std::string& line) { lines << QString::fromStdString(line); }));

    QCOMPARE(result.status, status);
    QCOMPARE(result.complete, written);
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), written ? QByteArray(packageBytes) : QByteArray("old"));
    const QString all = lines.join(QLatin1Char('\n'));
    if (!secureFailure) {
        QVERIFY2(lines.isEmpty(), qPrintable(all));
        return;
    }
    // The send fails with the secure-channel error: ERROR_WINHTTP_SECURE_FAILURE
    // on Windows, ERROR_WINHTTP_SECURE_CHANNEL_ERROR under Wine 8.
    QVERIFY2(!lines.isEmpty(), "no line for an untrusted certificate");
    QVERIFY2(lines.last() == QLatin1String("korvel.upgrade.WinHttpSendRequest error 12175") ||
                 lines.last() == QLatin1String("korvel.upgrade.WinHttpSendRequest error 12157"),
             qPrintable(all));
    // Windows reports the reason first through the status callback (flags of
    // the failure, an unknown CA among them). Wine 8 sends no such
    // notification, so there the send error stands alone.
    QVERIFY2(lines.size() <= 2, qPrintable(all));
    if (lines.size() == 2) {
        QVERIFY2(lines.first().startsWith(QLatin1String("korvel.upgrade.WinHttp SECURE_FAILURE ")), qPrintable(all));
        const uint flags = lines.first().section(QLatin1Char(' '), -1).toUInt();
        QVERIFY2(flags & 0x10u, qPrintable(all)); // WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA
    }
}

void tst_upgradeWinHttp::deadlineCutsASlowDownload()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DownloadRequest request;
    request.host = m_slow.toStdString();
    request.objectName = "slow.zip";
    request.user = "korvel";
    request.password = "secret";
    request.outputPath = QDir::toNativeSeparators(dir.filePath(QStringLiteral("slow.zip"))).toStdString();
    request.deadline = std::chrono::milliseconds(1500);

    QStringList lines;
    QElapsedTimer clock;
    clock.start();
    const DownloadResult result = PackageDownloader::download(
        request, UpgradeLog([&lines](const std::string& line) { lines << QString::fromStdString(line); }));
    const qint64 took = clock.elapsed();

    // Ten seconds of body at that rate: the deadline ends it after 1.5 s.
    QCOMPARE(result.status, 200L);
    QVERIFY(!result.complete);
    QVERIFY2(result.bytes > 0 && result.bytes < 50000, qPrintable(QString::number(result.bytes)));
    QVERIFY2(took >= 1400 && took < 5000, qPrintable(QString::number(took)));
    QVERIFY2(!lines.isEmpty() && lines.last() == QLatin1String("korvel.upgrade.Download deadline of 1500 ms passed"),
             qPrintable(lines.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(tst_upgradeWinHttp)
#include "tst_upgradeWinHttp.moc"
