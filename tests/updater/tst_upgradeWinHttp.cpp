// The updater's WinHTTP download under Wine against HTTPS servers on
// 127.0.0.1 that scripts/build-windows.sh starts: KORVEL_WINHTTP_TRUSTED
// ("127.0.0.1:port") has a certificate from a CA in the Wine prefix's root
// store, KORVEL_WINHTTP_STRANGER one from a CA the store does not hold. Both
// want the user "korvel" with the password "secret" and serve
// korvelUpgrade.zip. Without the variables the test is skipped.

#include "updater/PackageDownloader.h"
#include "updater/UpgradeLog.h"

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

private:
    QString m_trusted;
    QString m_stranger;
};

void tst_upgradeWinHttp::initTestCase()
{
    m_trusted = qEnvironmentVariable("KORVEL_WINHTTP_TRUSTED");
    m_stranger = qEnvironmentVariable("KORVEL_WINHTTP_STRANGER");
    if (m_trusted.isEmpty() || m_stranger.isEmpty())
        QSKIP("KORVEL_WINHTTP_TRUSTED and KORVEL_WINHTTP_STRANGER name no servers");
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

QTEST_GUILESS_MAIN(tst_upgradeWinHttp)
#include "tst_upgradeWinHttp.moc"
