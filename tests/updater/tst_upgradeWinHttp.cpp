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
    QTest::addColumn<QString>("logPrefix"); // empty: no line at all

    QTest::newRow("200 writes the package") << true << "secret" << 200L << true << "";
    QTest::newRow("401 ends silently") << true << "wrong" << 401L << false << "";
    QTest::newRow("untrusted certificate")
        << false << "secret" << 0L << false << "korvel.upgrade.WinHttp SECURE_FAILURE ";
}

void tst_upgradeWinHttp::download()
{
    QFETCH(bool, trusted);
    QFETCH(QString, password);
    QFETCH(long, status);
    QFETCH(bool, written);
    QFETCH(QString, logPrefix);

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
    if (logPrefix.isEmpty()) {
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
    } else {
        QVERIFY2(!lines.isEmpty() && lines.first().startsWith(logPrefix), qPrintable(lines.join(QLatin1Char('\n'))));
        // The failed send follows the secure-channel line.
        QVERIFY2(lines.last().startsWith(QStringLiteral("korvel.upgrade.WinHttpSendRequest error ")),
                 qPrintable(lines.join(QLatin1Char('\n'))));
    }
}

QTEST_GUILESS_MAIN(tst_upgradeWinHttp)
#include "tst_upgradeWinHttp.moc"
