/*
 * Runs a Python child process as an HTTPS server and reads back the requests it recorded.
 * makeCertificate() comes first, because start() takes the same base path and derives the
 * certificate and key names from it. start() then learns the port from the first line the child
 * prints, and requests() parses the record file afresh on each call.
 */
#include "tests/updater/HttpsTestServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>

QString HttpsTestServer::missingTools()
{
    QStringList missing;
    for (const char* tool : {"python3", "openssl"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    }
    return missing.join(QStringLiteral(", "));
}

bool HttpsTestServer::makeCertificate(const QString& base, QString* error)
{
    QProcess openssl;
    // With stderr merged into stdout, readAll() below also carries what openssl complains about.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                   base + QStringLiteral(".key"), QStringLiteral("-out"), base + QStringLiteral(".pem")});
    // The wait also returns false when openssl cannot be started. The exit code means something
    // only after a normal exit, so the status is tested first.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(openssl.readAll());
        return false;
    }
    return true;
}

HttpsTestServer::~HttpsTestServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool HttpsTestServer::start(const QString& root, const QString& certificateBase, const QString& user,
                            const QString& password, const QString& workFolder, QString* error, int bytesPerSecond)
{
    m_requestFile = workFolder + QStringLiteral("/requests.jsonl");
    m_process.start(QStringLiteral("python3"),
                    {QStringLiteral(KORVEL_UPDATER_TEST_SCRIPTS "/httpsServer.py"), QStringLiteral("--cert"),
                     certificateBase + QStringLiteral(".pem"), QStringLiteral("--key"),
                     certificateBase + QStringLiteral(".key"), QStringLiteral("--root"), root, QStringLiteral("--user"),
                     user, QStringLiteral("--password"), password, QStringLiteral("--requests"), m_requestFile,
                     QStringLiteral("--rate"), QString::number(bytesPerSecond)});
    if (!m_process.waitForStarted(10000)) {
        *error = QStringLiteral("python3 did not start");
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    // Wait for a whole line, not just some bytes: if "54" came before "321\n", reading early would
    // give port 54. A one-second wait without output only loops again; the loop ends early once
    // the child has exited.
    while (!m_process.canReadLine() && clock.elapsed() < 20000) {
        if (!m_process.waitForReadyRead(1000) && m_process.state() == QProcess::NotRunning)
            break;
    }
    bool ok = false;
    m_port = static_cast<quint16>(m_process.readLine().trimmed().toUInt(&ok));
    if (!ok || m_port == 0) {
        *error = QStringLiteral("the server gave no port: ") + QString::fromLocal8Bit(m_process.readAllStandardError());
        return false;
    }
    return true;
}

QList<QJsonObject> HttpsTestServer::requests() const
{
    QList<QJsonObject> list;
    QFile file(m_requestFile);
    // A record file that cannot be opened, such as one not yet created, counts as no requests.
    if (!file.open(QIODevice::ReadOnly))
        return list;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Text ending in a newline splits into a last empty piece: "a\nb\n" gives "a", "b" and "",
        // which must not become an empty request.
        if (!line.trimmed().isEmpty())
            list << QJsonDocument::fromJson(line).object();
    }
    return list;
}
