// The package download against a real HTTPS server on 127.0.0.1 that checks
// Basic credentials, with certificates made for this test.

#include "tests/updater/HttpsTestServer.h"
#include "updater/PackageDownloader.h"
#include "updater/UpgradeLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <curl/curl.h>

#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The credentials the test servers are started with. Tests that expect a refusal send a different
// password.
const char* const user = "korvelTester";
const char* const password = "S3cret-Pass";

// Does not create folders: the parent has to exist, otherwise the result is false.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The marker "<absent>" stands for a file that cannot be opened. A row of download_data() expects
// this very text where no output file may appear.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

// A port of 127.0.0.1 that nobody listens on: bound by the system, then let go.
quint16 closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // All fields start at zero, and port 0 in bind() asks the system to choose a free port.
    // getsockname() then reads back which one it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        // On failure the port is 0, which urlFor() refuses, so the row that expects a refused
        // connection fails visibly.
        return 0;
    }
    ::close(fd);
    // The port is stored in network byte order and has to be converted before it is printed into a
    // host string.
    return ntohs(address.sin_port);
}

// Sets an environment variable for one test function and puts back what was there.
class ScopedEnv {
public:
    // The old state is recorded before the change. m_had is needed beside m_old to tell a variable
    // set to nothing from one that was not set. A null QByteArray removes the variable, while an
    // empty one that is not null sets it to empty text.
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    // A copy would restore the variable a second time, possibly over a newer value.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name has to outlive the object. The uses below pass string
    // literals.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

// initTestCase() prepares certificates, served files and one HTTPS server, which the download
// tests share; cleanupTestCase() stops it. deadline() starts a server of its own because it needs
// a limited speed. The tests build a DownloadRequest, collect the log lines in a list and compare
// both the log and the output file, since some failures are silent. A skip in initTestCase() skips
// all the tests.
class tst_upgradeDownload : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void download_data();
    void download();
    void chunksAndRequest();
    void deadline_data();
    void deadline();
    void throughProxy_data();
    void throughProxy();
    void urlFor_data();
    void urlFor();

private:
    // Holds the certificates and the served folder. It is declared before the server, so it is
    // destroyed after it.
    QTemporaryDir m_work;
    std::unique_ptr<HttpsTestServer> m_server;
    // The bytes of the served package, kept to compare with what arrives.
    QByteArray m_package;
};

// Runs once before the tests. The order matters: certificates and files must exist before the
// server starts with them.
void tst_upgradeDownload::initTestCase()
{
    const QString missing = HttpsTestServer::missingTools();
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("needs ") + missing));
    QVERIFY(m_work.isValid());
    // libcurl's global set-up comes before any transfer and is undone in cleanupTestCase().
    QVERIFY(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK);
    // The server is on 127.0.0.1; a proxy of the environment must not get in between.
    qputenv("NO_PROXY", "127.0.0.1");
    qputenv("no_proxy", "127.0.0.1");

    QString error;
    QVERIFY2(HttpsTestServer::makeCertificate(m_work.filePath(QStringLiteral("server")), &error), qPrintable(error));
    // No server uses this second certificate. One row trusts it instead of the right one, so the
    // check of the server must fail.
    QVERIFY2(HttpsTestServer::makeCertificate(m_work.filePath(QStringLiteral("stranger")), &error), qPrintable(error));

    const QString root = m_work.filePath(QStringLiteral("served"));
    QVERIFY(QDir().mkpath(root));
    // 307217 bytes, deliberately not a round number of kilobytes, so the transfer ends with a
    // partly filled chunk.
    m_package.resize(300 * 1024 + 17);
    // The fixed seed gives the same bytes on every run. They cover all values from 0 to 255, so
    // handling the body as text would damage it.
    QRandomGenerator generator(20240616);
    for (char& byte : m_package)
        byte = char(generator.bounded(256));
    QVERIFY(writeFile(root + QStringLiteral("/korvelUpgrade.zip"), m_package));
    QVERIFY(writeFile(root + QStringLiteral("/empty.zip"), QByteArray()));

    m_server = std::make_unique<HttpsTestServer>();
    QVERIFY2(m_server->start(root, m_work.filePath(QStringLiteral("server")), QString::fromLatin1(user),
                             QString::fromLatin1(password), m_work.path(), &error),
             qPrintable(error));
}

// Stops the server before libcurl is shut down. reset() does nothing if no server was created.
void tst_upgradeDownload::cleanupTestCase()
{
    m_server.reset();
    curl_global_cleanup();
}

// "server" and "closed" in the host column are replaced in download(), because the ports are known
// only at run time. The log column lists every expected line. The numbers in the send, receive and
// read errors are libcurl result codes, for example 7 for a refused connection.
void tst_upgradeDownload::download_data()
{
    QTest::addColumn<QString>("host"); // "server": the test server
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("secret"); // password sent
    QTest::addColumn<QString>("ca");     // "server", "stranger", "" (system store) or a missing file
    QTest::addColumn<bool>("folder");    // the download folder exists
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QByteArray>("file"); // what the output file holds afterwards
    QTest::addColumn<bool>("complete");

    const QString good = QString::fromLatin1(password);
    const QByteArray old("old package");
    const QString server = QStringLiteral("server");
    const QString package = QStringLiteral("korvelUpgrade.zip");
    // A failed TLS check logs two lines with the same code: 60 if the certificate cannot be
    // verified, 77 if the CA file cannot be read.
    auto secure = [](int code) {
        return QStringList{QStringLiteral("korvel.upgrade.WinHttp SECURE_FAILURE %1").arg(code),
                           QStringLiteral("korvel.upgrade.WinHttpSendRequest error %1").arg(code)};
    };

    // "<package>" stands for m_package and is replaced when comparing, which keeps 300 kB out of
    // the row.
    QTest::newRow("good package") << server << package << good << server << true << QStringList()
                                  << QByteArray("<package>") << true;
    // An empty body is a full success: the old content goes and an empty file is left.
    QTest::newRow("empty body replaces the old file")
        << server << "empty.zip" << good << server << true << QStringList() << QByteArray() << true;
    // A status such as 401 or 404 writes no log line and leaves the old file alone. The caller
    // learns of it only from the result.
    QTest::newRow("wrong password: 401, silent")
        << server << package << "wrong" << server << true << QStringList() << old << false;
    QTest::newRow("no such package: 404, silent")
        << server << "talvex.zip" << good << server << true << QStringList() << old << false;
    QTest::newRow("certificate of someone else")
        << server << package << good << "stranger" << true << secure(60) << old << false;
    // An empty ca leaves the request's bundle unset, so the system's store decides, and that does
    // not know the test certificate.
    QTest::newRow("not in the system store") << server << package << good << "" << true << secure(60) << old << false;
    QTest::newRow("CA bundle file missing")
        << server << package << good << "missing.pem" << true << secure(77) << old << false;
    QTest::newRow("download folder missing")
        << server << package << good << server << false
        << QStringList{QStringLiteral("korvel.upgrade.Failed to open output file")} << QByteArray("<absent>") << false;
    QTest::newRow("no host") << "" << package << good << server << true
                             << QStringList{QStringLiteral("korvel.upgrade.WinHttpConnect error 3")} << old << false;
    // Pasted unchecked into a URL, this host would push the package name into the query and ask
    // for "/other". It is refused before connecting, with the same line as an empty host.
    QTest::newRow("host with a path") << "server/other?x=" << package << good << server << true
                                      << QStringList{QStringLiteral("korvel.upgrade.WinHttpConnect error 3")} << old
                                      << false;
    QTest::newRow("nobody listening") << "closed" << package << good << server << true
                                      << QStringList{QStringLiteral("korvel.upgrade.WinHttpSendRequest error 7")} << old
                                      << false;
    // No file of this name is served; the server closes the connection without an answer (libcurl
    // code 52). The old file stays because no response has arrived by then.
    QTest::newRow("server hangs up") << server << "hangup.zip" << good << server << true
                                     << QStringList{QStringLiteral("korvel.upgrade.WinHttpReceiveResponse error 52")}
                                     << old << false;
    // The response had begun, so the old package is already replaced by the 1000 bytes that came.
    // Only complete == false tells that the file is not usable.
    QTest::newRow("body cut short: the part stays")
        << server << "truncated.zip" << good << server << true
        << QStringList{QStringLiteral("korvel.upgrade.WinHttpReadData error 18")} << QByteArray(1000, 'x') << false;
}

// Runs one row and checks log, file and result together.
void tst_upgradeDownload::download()
{
    QFETCH(QString, host);
    QFETCH(QString, object);
    QFETCH(QString, secret);
    QFETCH(QString, ca);
    QFETCH(bool, folder);
    QFETCH(QStringList, log);
    QFETCH(QByteArray, file);
    QFETCH(bool, complete);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString downloadFolder = dir.filePath(QStringLiteral("korvelDownload"));
    const QString output = downloadFolder + QLatin1Char('/') + object;
    // The old content makes it visible whether a failed download touched the file.
    if (folder) {
        QVERIFY(QDir().mkpath(downloadFolder));
        QVERIFY(writeFile(output, "old package"));
    }

    DownloadRequest request;
    // host is this run's own copy, so replace() may change it. closedPort() is an argument and is
    // therefore called for every row, even where the text "closed" does not occur.
    request.host = host.replace(QStringLiteral("server"), m_server->host())
                       .replace(QStringLiteral("closed"), QStringLiteral("127.0.0.1:%1").arg(closedPort()))
                       .toStdString();
    request.objectName = object.toStdString();
    request.user = user;
    request.password = secret.toStdString();
    // "missing.pem" is used as it is and names no file. The other names get ".pem" to reach the
    // certificates made in initTestCase().
    if (!ca.isEmpty())
        request.caBundle =
            m_work.filePath(ca == QLatin1String("missing.pem") ? ca : ca + QStringLiteral(".pem")).toStdString();
    request.outputPath = output.toStdString();

    QStringList lines;
    // The sink refers to lines, which therefore has to outlive the log.
    const UpgradeLog upgradeLog([&lines](const std::string& line) { lines << QString::fromStdString(line); });
    const DownloadResult result = PackageDownloader::download(request, upgradeLog);

    QCOMPARE(lines, log);
    QCOMPARE(readFile(output), file == "<package>" ? m_package : file);
    QCOMPARE(result.complete, complete);
    // Whatever went wrong, the password may not appear in the log.
    QVERIFY(!lines.join(QLatin1Char('\n')).contains(QString::fromLatin1(password)));
    if (!folder)
        QVERIFY(!QFileInfo::exists(downloadFolder));
}

void tst_upgradeDownload::chunksAndRequest()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DownloadRequest request;
    request.host = m_server->host().toStdString();
    request.objectName = "korvelUpgrade.zip";
    request.user = user;
    request.password = password;
    request.caBundle = m_work.filePath(QStringLiteral("server.pem")).toStdString();
    request.outputPath = dir.filePath(QStringLiteral("korvelUpgrade.zip")).toStdString();

    // The server is shared, so earlier tests have left requests in its list. Only the difference
    // counts.
    const int before = m_server->requests().size();
    QStringList lines;
    const DownloadResult result = PackageDownloader::download(
        request, UpgradeLog([&lines](const std::string& line) { lines << QString::fromStdString(line); }));
    QCOMPARE(lines, QStringList());
    QCOMPARE(result.status, 200L);
    QCOMPARE(result.bytes, size_t(m_package.size()));
    QVERIFY(result.largestChunk <= PackageDownloader::chunkSize);
    // The smallest number of pieces when none is larger than chunkSize. If chunkSize were 1000,
    // 307217 bytes would need 307 full pieces and one more. Smaller pieces are allowed and only
    // raise the count.
    QVERIFY(result.chunks >= size_t(m_package.size()) / PackageDownloader::chunkSize + 1);

    const QList<QJsonObject> requests = m_server->requests();
    // Exactly one request, and it is authorised: the credentials go out at once, without a first
    // try that is answered with 401.
    QCOMPARE(requests.size(), before + 1);
    QCOMPARE(requests.last().value(QStringLiteral("path")).toString(), QStringLiteral("/korvelUpgrade.zip"));
    QCOMPARE(requests.last().value(QStringLiteral("userAgent")).toString(), QStringLiteral("WinHTTP Example/1.0"));
    QVERIFY(requests.last().value(QStringLiteral("authorised")).toBool());
}

void tst_upgradeDownload::deadline_data()
{
    QTest::addColumn<int>("bytesPerSecond"); // 0: as fast as it goes
    QTest::addColumn<int>("deadlineMs");
    QTest::addColumn<QStringList>("log");
    // At 1000 bytes per second about 700 bytes fit before the deadline. Two lines follow: the read
    // error with libcurl's time-out code 28, then the line that names the deadline.
    QTest::newRow("1 kB/s, cut at the deadline")
        << 1000 << 700
        << QStringList{QStringLiteral("korvel.upgrade.WinHttpReadData error 28"),
                       QStringLiteral("korvel.upgrade.Download deadline of 700 ms passed")};
    QTest::newRow("fast server within the deadline") << 0 << 30000 << QStringList();
}

// Checks that the deadline bounds the whole transfer even while data keeps arriving, and that it
// does not disturb a fast one.
void tst_upgradeDownload::deadline()
{
    QFETCH(int, bytesPerSecond);
    QFETCH(int, deadlineMs);
    QFETCH(QStringList, log);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    HttpsTestServer server;
    QString error;
    // Uses the files and certificate of the shared server, but adds the speed limit and its own
    // temporary folder.
    QVERIFY2(server.start(m_work.filePath(QStringLiteral("served")), m_work.filePath(QStringLiteral("server")),
                          QString::fromLatin1(user), QString::fromLatin1(password), dir.path(), &error, bytesPerSecond),
             qPrintable(error));
    DownloadRequest request;
    request.host = server.host().toStdString();
    request.objectName = "korvelUpgrade.zip";
    request.user = user;
    request.password = password;
    request.caBundle = m_work.filePath(QStringLiteral("server.pem")).toStdString();
    request.outputPath = dir.filePath(QStringLiteral("korvelUpgrade.zip")).toStdString();
    request.deadline = std::chrono::milliseconds(deadlineMs);

    QStringList lines;
    QElapsedTimer clock;
    clock.start();
    const DownloadResult result = PackageDownloader::download(
        request, UpgradeLog([&lines](const std::string& line) { lines << QString::fromStdString(line); }));
    // Read directly after the call, so the comparisons below do not count.
    const qint64 took = clock.elapsed();

    QCOMPARE(lines, log);
    QCOMPARE(result.complete, log.isEmpty());
    // 300 kB at 1 kB/s would take five minutes.
    QVERIFY2(took < deadlineMs + 3000, qPrintable(QString::number(took)));
    if (!log.isEmpty())
        QVERIFY(result.bytes < size_t(m_package.size()));
}

void tst_upgradeDownload::throughProxy_data()
{
    QTest::addColumn<QString>("secret");
    QTest::addColumn<bool>("complete");

    QTest::newRow("good package through the proxy") << QString::fromLatin1(password) << true;
    // The proxy's own "200 Connection established" is not the server's answer.
    QTest::newRow("wrong password through the proxy: 401, silent") << QStringLiteral("wrong") << false;
}

// Sends the download through a small CONNECT proxy run as a separate process. The proxy records
// the hosts it is asked for, which is the proof that it was used.
void tst_upgradeDownload::throughProxy()
{
    QFETCH(QString, secret);
    QFETCH(bool, complete);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString connects = dir.filePath(QStringLiteral("connects.txt"));
    QProcess proxy;
    proxy.start(QStringLiteral("python3"), {QStringLiteral(KORVEL_UPDATER_TEST_SCRIPTS "/connectProxy.py"),
                                            QStringLiteral("--requests"), connects});
    QVERIFY(proxy.waitForStarted(10000));
    // A failed QVERIFY returns from the function at once, and the guard stops the proxy on that
    // path too. It is declared after the process, so it runs before the QProcess is destroyed.
    auto stopProxy = qScopeGuard([&proxy] {
        proxy.kill();
        proxy.waitForFinished(5000);
    });
    // The proxy's first output line is its port. The wait also ends when the process dies, so a
    // broken script fails straight away below with its error output.
    QTRY_VERIFY_WITH_TIMEOUT(proxy.canReadLine() || proxy.state() == QProcess::NotRunning, 20000);
    const uint proxyPort = proxy.readLine().trimmed().toUInt();
    QVERIFY2(proxyPort > 0, proxy.readAllStandardError().constData());

    // The proxy comes from the environment, as it does on a user's machine.
    const QByteArray proxyUrl = "http://127.0.0.1:" + QByteArray::number(proxyPort);
    const ScopedEnv noProxy("NO_PROXY", QByteArray());
    const ScopedEnv noProxyLower("no_proxy", QByteArray());
    const ScopedEnv httpsProxy("https_proxy", proxyUrl);
    const ScopedEnv httpsProxyUpper("HTTPS_PROXY", proxyUrl);

    const QString output = dir.filePath(QStringLiteral("korvelUpgrade.zip"));
    QVERIFY(writeFile(output, "old package"));
    DownloadRequest request;
    request.host = m_server->host().toStdString();
    request.objectName = "korvelUpgrade.zip";
    request.user = user;
    request.password = secret.toStdString();
    request.caBundle = m_work.filePath(QStringLiteral("server.pem")).toStdString();
    request.outputPath = output.toStdString();

    QStringList lines;
    const DownloadResult result = PackageDownloader::download(
        request, UpgradeLog([&lines](const std::string& line) { lines << QString::fromStdString(line); }));

    QCOMPARE(lines, QStringList());
    // One line with the server's host and port: the proxy was asked for a single tunnel, to the
    // right place.
    QCOMPARE(readFile(connects).trimmed(), m_server->host().toLatin1());
    // The tunnel itself is answered with 200, so a status taken from the first answer would hide
    // the 401 of the server.
    QCOMPARE(result.status, complete ? 200L : 401L);
    QCOMPARE(result.complete, complete);
    QCOMPARE(readFile(output), complete ? m_package : QByteArray("old package"));
}

// An empty url means that the input is refused. Accepted hosts get their port written out, with
// 443 when none is given.
void tst_upgradeDownload::urlFor_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("url");

    QTest::newRow("host name") << "update.korvel.example"
                               << "korvelUpgrade.zip"
                               << "https://update.korvel.example:443/korvelUpgrade.zip";
    QTest::newRow("private port") << "10.0.0.5:8443"
                                  << "talvex.zip"
                                  << "https://10.0.0.5:8443/talvex.zip";
    QTest::newRow("IPv6 with port") << "[::1]:9443"
                                    << "talvex.zip"
                                    << "https://[::1]:9443/talvex.zip";
    QTest::newRow("IPv6") << "[fe80::1]"
                          << "talvex.zip"
                          << "https://[fe80::1]:443/talvex.zip";
    // Unescaped, "#" would start a fragment and cut the object name to "a b".
    QTest::newRow("object escaped") << "h"
                                    << "a b#.zip"
                                    << "https://h:443/a%20b%23.zip";
    QTest::newRow("path in host") << "h/evil"
                                  << "x.zip"
                                  << "";
    // In a URL the text before "@" is a user name, so the part after it would become the real
    // host.
    QTest::newRow("user in host") << "me@h"
                                  << "x.zip"
                                  << "";
    QTest::newRow("query in host") << "h?x"
                                   << "x.zip"
                                   << "";
    QTest::newRow("colon, no port") << "h:"
                                    << "x.zip"
                                    << "";
    QTest::newRow("port 0") << "h:0"
                            << "x.zip"
                            << "";
    // One more than 65535, the highest port number.
    QTest::newRow("port too big") << "h:65536"
                                  << "x.zip"
                                  << "";
    QTest::newRow("port not a number") << "h:80x"
                                       << "x.zip"
                                       << "";
    QTest::newRow("blank in host") << "h x"
                                   << "x.zip"
                                   << "";
    QTest::newRow("open bracket") << "[::1"
                                  << "x.zip"
                                  << "";
    QTest::newRow("not an address") << "[zz]"
                                    << "x.zip"
                                    << "";
    // Without brackets the colons of the address cannot be told from the one before a port.
    QTest::newRow("bare IPv6") << "::1"
                               << "x.zip"
                               << "";
    QTest::newRow("no host") << ""
                             << "x.zip"
                             << "";
    QTest::newRow("no object") << "h"
                               << ""
                               << "";
}

// Compares text only; no connection is made, so the hosts in the table need not exist.
void tst_upgradeDownload::urlFor()
{
    QFETCH(QString, host);
    QFETCH(QString, object);
    QFETCH(QString, url);
    QCOMPARE(QString::fromStdString(PackageDownloader::urlFor(host.toStdString(), object.toStdString())), url);
}

QTEST_GUILESS_MAIN(tst_upgradeDownload)
#include "tst_upgradeDownload.moc"
