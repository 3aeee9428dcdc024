#pragma once
// HttpsTestServer: the Python HTTPS server of httpsServer.py on 127.0.0.1, with
// a certificate made by openssl for this test only.

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

class HttpsTestServer {
public:
    // Empty when python3 and openssl are both there, else what is missing.
    static QString missingTools();

    // A self-signed certificate for 127.0.0.1 and its key, "<base>.pem" and
    // "<base>.key". False (with the reason) on failure.
    static bool makeCertificate(const QString& base, QString* error);

    HttpsTestServer() = default;
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    // Serves `root`; `workFolder` receives the request record. With
    // `bytesPerSecond` every body goes out that slowly. False on failure.
    bool start(const QString& root, const QString& certificateBase, const QString& user, const QString& password,
               const QString& workFolder, QString* error, int bytesPerSecond = 0);

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    quint16 port() const { return m_port; }

    // Every request so far: {"path", "userAgent", "authorised"}.
    QList<QJsonObject> requests() const;

private:
    QProcess m_process;
    quint16 m_port = 0;
    QString m_requestFile;
};
