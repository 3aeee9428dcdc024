// Whole update runs in this process against a real HTTPS server: the steps in
// their order, the configuration kept, what happens when a step fails. The
// processes it may end carry names private to this test.

#include "tests/updater/ForkedRun.h"
#include "tests/updater/HttpsTestServer.h"
#include "tests/updater/SleepingProcess.h"
#include "tests/updater/TestSigner.h"
#include "tests/updater/TestZip.h"
#include "tests/updater/UpdaterTestFolder.h"
#include "updater/PackageDownloader.h"
#include "updater/PathCopier.h"
#include "updater/UpgradeProgram.h"
#include "updater/Upgrader.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <curl/curl.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// startServer gives this pair to the server and writeSettings puts it in the settings file, so
// they agree unless a test passes another password.
const QString user = QStringLiteral("korvelTester");
const QString password = QStringLiteral("Flow-Secret-9");
// Differs from the configuration in the packages, which has an empty account. A replaced, merged
// or reformatted file would therefore fail the comparison.
const QByteArray userConfig = "{\n  \"account\": \"8800123\",\n  \"tradeFront\": \"tcp://10.1.1.1:40001\"\n}\n";

const auto writeFile = &UpdaterTestFolder::writeFile;
const auto readFile = &UpdaterTestFolder::readFile;

// `files` (of filesBelow) with the updater's lock file, which stays once made.
QStringList withLockFile(QStringList files)
{
    // The lock file is empty, hence nothing after "=". The list is sorted again because filesBelow
    // returns sorted lists and the comparison depends on the order.
    files << QStringLiteral("korvelUpgrade.lock=");
    files.sort();
    return files;
}

// Every file below `root` as "relative/path=content", sorted.
QStringList filesBelow(const QString& root)
{
    // Hidden files are listed too, because the updater's temporary names begin with a dot. Linked
    // folders are not entered, so what lies outside `root` does not show up.
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files << QDir(root).relativeFilePath(path) + QLatin1Char('=') + QString::fromUtf8(readFile(path));
    }
    files.sort();
    return files;
}

// The process id keeps two test runs on one machine from ending each other's processes. It has to
// be called in the test's own process: a forked child has another id and would make another name.
QString privateName(const char* stem)
{
    return QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(QCoreApplication::applicationPid());
}

// The names one product goes by, relative to the data folder or bare. The makers below fill them
// by position, and as they all have the same type the compiler would not notice two of them
// swapped.
struct Product {
    QString argument, downloadFolder, packageName, productFolder, configName;
};

Product panelProduct()
{
    return {QStringLiteral("-ctp"), QStringLiteral("korvelDownload"), QStringLiteral("korvelUpgrade.zip"),
            QStringLiteral("korvelUpgrade"), QStringLiteral("korvel.json")};
}

// The argument, the download folder and the package do not share one name here, unlike in the
// first product, so code that derives one from another fails for this one.
Product secondProduct()
{
    return {QStringLiteral("-talvex0616"), QStringLiteral("dravonDownload"), QStringLiteral("talvex.zip"),
            QStringLiteral("talvex"), QStringLiteral("talvex.json")};
}

// `version` becomes part of the file contents, so reading an installed file tells which package it
// came from. The order matters: packageChecks_data replaces entry 1, the expert, by index. The
// last entry is a configuration with an empty account, which must not take the place of the
// user's.
QVariantList packageEntries(const Product& product, const QString& version)
{
    const QString tree = product.productFolder + QStringLiteral("/MQL5/");
    return {
        TestZip::folder(product.productFolder + QLatin1Char('/')),
        TestZip::file(tree + QStringLiteral("Experts/panel.ex5"), QStringLiteral("expert ") + version),
        TestZip::file(tree + QStringLiteral("Libraries/korvel.dll"), QStringLiteral("library ") + version),
        TestZip::file(tree + QStringLiteral("Libraries/") + product.configName, QStringLiteral("{\"account\": \"\"}"))};
}

} // namespace

// A test runs init, then startServer and writeSettings, perhaps startSleepers, and then run or
// runInChild; afterwards it reads the log, the exit status and the files. The m_copier, m_clock
// and m_adjustUpgrader members are the way in for faults: a test sets them before the run and
// run() hands them to the Upgrader. init clears them again.
class FlowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void installsPackage_data();
    void installsPackage();
    void wrongCredentialsInstallOldPackage();
    void untrustedServerDownloadsNothing();
    void otherArguments_data();
    void otherArguments();
    void missingDownloadFolder();
    void failedRestoreKeepsBackup();
    void earlierBackup_data();
    void earlierBackup();
    void missingSettings();
    void packageChecks_data();
    void packageChecks();
    void faults_data();
    void faults();
    void plantedLinksNotFollowed();
    void linksInTheInstallation_data();
    void linksInTheInstallation();
    void linkedConfigurationStaysLinked();
    void initialisationFailures_data();
    void initialisationFailures();

private:
    // What one run showed to the outside: the exit status, the log lines as the sink got them with
    // their prefix, and the text for the console, which is kept apart. The -1 stands until the
    // program has returned.
    struct Outcome {
        int status = -1;
        QStringList log;
        QString console;
    };

    // Runs the program with `arguments` as if it were `folder`/korvelUpgrade.
    Outcome run(const QStringList& arguments, const std::function<void(UpgradeProgram&)>& adjust = {});
    // With the test's public key unless `withKey` is false.
    bool writeSettings(const QString& ca = QStringLiteral("server"), const QString& secret = password,
                       bool withKey = true);
    // `beforeServing` may change the served files (package, checksum) once written,
    // before the package is signed with the test's key unless `sign` is false;
    // `afterSigning` may then change them again.
    bool startServer(const QVariantList& package, const Product& product, bool publishChecksum = true,
                     const std::function<bool(const QString& packagePath)>& beforeServing = {}, bool sign = true,
                     const std::function<bool(const QString& packagePath)>& afterSigning = {});
    // Runs the program in a child process (so a fault can end it or limit it)
    // with m_adjustUpgrader applied; returns its exit status, or minus the
    // signal that ended it, and its log lines.
    int runInChild(const QStringList& arguments, QStringList* log);
    bool startSleepers();
    // The package of `product` served at v2, and the settings to fetch it.
    bool serveUpdate(const Product& product)
    {
        // The server comes first, because writeSettings takes the host with its port from it.
        return startServer(packageEntries(product, QStringLiteral("v2")), product) && writeSettings();
    }
    // An earlier package (v1, signed) lying at `path`.
    bool placeOldPackage(const Product& product, const QString& path);
    QString noPackage(const Product& product) const
    {
        // m_folder ends with a separator, so none is added before the download folder. The whole
        // line is built, as tests compare the log exactly.
        return QStringLiteral("korvel.upgrade.No package at ") + m_folder + product.downloadFolder + QLatin1Char('/') +
               product.packageName + QStringLiteral("; nothing installed");
    }

    // Certificates and keys are made once in initTestCase and used by every test, so they lie
    // outside the folder that init makes anew.
    QTemporaryDir m_certificates;
    // The public half of this key goes into the settings, so its signatures are the ones the
    // updater accepts.
    TestSigner m_signer;
    // Makes signatures that are right in themselves but belong to a key the settings do not name.
    TestSigner m_stranger;
    // A pointer, so that init can put a new folder in its place for each test and each data row.
    std::unique_ptr<UpdaterTestFolder> m_dir;
    QString m_folder; // the data folder with its trailing separator
    std::unique_ptr<HttpsTestServer> m_server;
    std::unique_ptr<SleepingProcess> m_terminal;
    std::unique_ptr<SleepingProcess> m_panel;
    // Empty means that run() leaves the Upgrader's own copy function in place; the clock works in
    // the same way.
    std::function<bool(const std::string&, const std::string&)> m_copier;
    Upgrader::Clock m_clock;
    std::function<void(Upgrader&)> m_adjustUpgrader;
    // Named in the test's own process: a forked run has another process id.
    std::vector<std::vector<std::string>> m_processGroups;
};

void FlowTest::initTestCase()
{
    // Both functions name what is missing. The pattern "." keeps texts of at least one character,
    // so empty answers drop out and the joined list is empty when everything is there.
    const QString missing = (QStringList{HttpsTestServer::missingTools(), TestSigner::missingTool()}.filter(
                                 QRegularExpression(QStringLiteral("."))))
                                .join(QStringLiteral(", "));
    // A skip in initTestCase skips the whole class, so a machine without the tools reports no
    // failures.
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("needs ") + missing));
    QVERIFY(m_certificates.isValid());
    // These must match the names startSleepers uses, with ".exe" for the terminal and without it
    // for the panel. The terminal and the panel are two groups of one name each.
    m_processGroups = {{privateName("kvTerm").toStdString() + ".exe"}, {privateName("kvPanel").toStdString()}};
    // Set up once for the whole program and paired with the cleanup in cleanupTestCase. run()
    // therefore replaces the program's own release step with one that does nothing.
    QVERIFY(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK);
    // libcurl follows proxy settings in the environment. Both spellings are set so that requests
    // to the local test server go to it directly.
    qputenv("NO_PROXY", "127.0.0.1");
    qputenv("no_proxy", "127.0.0.1");
    QString error;
    // "server" is the certificate the test server shows and the one the settings trust by default.
    // "stranger" is trusted in its place when a test wants the check to fail.
    QVERIFY2(HttpsTestServer::makeCertificate(m_certificates.filePath(QStringLiteral("server")), &error),
             qPrintable(error));
    QVERIFY2(HttpsTestServer::makeCertificate(m_certificates.filePath(QStringLiteral("stranger")), &error),
             qPrintable(error));
    QVERIFY2(m_signer.makeKey(m_certificates.filePath(QStringLiteral("ourKey")), &error), qPrintable(error));
    QVERIFY2(m_stranger.makeKey(m_certificates.filePath(QStringLiteral("theirKey")), &error), qPrintable(error));
}

void FlowTest::cleanupTestCase()
{
    curl_global_cleanup();
}

void FlowTest::init()
{
    // Without an argument the data folder gets its name with Chinese characters and a blank, so
    // each run in this file goes through such paths.
    m_dir = std::make_unique<UpdaterTestFolder>();
    QVERIFY(m_dir->isValid());
    m_folder = m_dir->dataFolder();
    // Both products' configurations are there, so an update of one can be checked to leave the
    // other's alone.
    QVERIFY(writeFile(m_folder + QStringLiteral("MQL5/Libraries/korvel.json"), userConfig));
    QVERIFY(writeFile(m_folder + QStringLiteral("MQL5/Libraries/talvex.json"), "{\"talvex\": \"mine\"}"));
    // The contents tell the story of a run: v0 was installed before, v1 is an old package lying
    // ready, v2 is what the server offers.
    QVERIFY(writeFile(m_folder + QStringLiteral("MQL5/Experts/panel.ex5"), "expert v0"));
    // No package has a file of this name, so it must outlast an update.
    QVERIFY(writeFile(m_folder + QStringLiteral("MQL5/Experts/own.ex5"), "the user's own expert"));
    // The updater does not make its download folders; missingDownloadFolder shows what happens
    // without them.
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("korvelDownload")));
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("dravonDownload")));
    // A failed check leaves its test at once, without clearing these. Some of the functions refer
    // to local variables of the test that set them, so none may reach the next one.
    m_copier = nullptr;
    m_clock = nullptr;
    m_adjustUpgrader = nullptr;
}

void FlowTest::cleanup()
{
    // Runs after a failed test too. The server and the two processes go before the folder, since
    // the served files and the copied programs lie in it.
    m_server.reset();
    m_terminal.reset();
    m_panel.reset();
    m_dir.reset();
}

// Builds a program with the test's replacements, turns the arguments into a C argument list and
// runs it in this process. The replacements are set in three layers, where the later ones win: the
// defaults here, the members through `prepare`, and `adjust` for the program itself.
FlowTest::Outcome FlowTest::run(const QStringList& arguments, const std::function<void(UpgradeProgram&)>& adjust)
{
    Outcome outcome;
    std::ostringstream console;
    UpgradeProgram program;
    // The updater takes its data folder from this path. No file has to exist there, as the path is
    // only handed over as text.
    const std::string self = (m_folder + QStringLiteral("korvelUpgrade")).toStdString();
    program.ownExecutable = [self] { return std::optional<std::string>(self); };
    program.releaseHttp = [] {}; // the test keeps the library set up for the next run
    program.console = &console;
    // The sink writes into the local `outcome`, which outlives the run; the log is used no longer
    // than that.
    program.log = UpgradeLog([&outcome](const std::string& line) { outcome.log << QString::fromStdString(line); });
    // Copies of the members, so that the function below carries the values themselves and not a
    // pointer to this object.
    const auto copier = m_copier;
    const auto clock = m_clock;
    const auto adjustUpgrader = m_adjustUpgrader;
    const auto groups = m_processGroups;
    program.prepare = [copier, clock, adjustUpgrader, groups](Upgrader& upgrader) {
        // Set on each run, so the updater looks for the test's private process names.
        upgrader.setProcessGroups(groups);
        if (copier)
            upgrader.setCopier(copier);
        if (clock)
            upgrader.setClock(clock);
        // Last, so that a test's own adjustment can replace the copier set above, as faults does.
        if (adjustUpgrader)
            adjustUpgrader(upgrader);
    };
    // After the defaults, so it may replace one of them: runInChild changes the log, and
    // initialisationFailures the two HTTP steps and the own path.
    if (adjust)
        adjust(program);

    // The list starts with the program's name, as argv does; the product's argument is then at
    // index 1.
    std::vector<std::string> storage{"korvelUpgrade"};
    for (const QString& argument : arguments)
        storage.push_back(argument.toStdString());
    // The pointers are taken once `storage` is complete. Growing a vector moves its strings, and
    // pointers taken earlier would no longer be valid.
    std::vector<const char*> argv;
    for (const std::string& text : storage)
        argv.push_back(text.c_str());
    // The closing null is not counted: for "-ctp" the program gets argc 2 and a list of three
    // pointers.
    argv.push_back(nullptr);
    outcome.status = program.run(int(storage.size()), argv.data());
    outcome.console = QString::fromStdString(console.str());
    return outcome;
}

// Points the updater at the test's server. `ca` picks which certificate it trusts: "stranger"
// makes it refuse the server. Each part has a default, so a test names just what it wants to be
// wrong.
bool FlowTest::writeSettings(const QString& ca, const QString& secret, bool withKey)
{
    // The real port is known once the server runs, so startServer comes first. Without a server
    // the host is port 1 of this machine.
    const QString host = m_server ? m_server->host() : QStringLiteral("127.0.0.1:1");
    return writeFile(m_folder + QStringLiteral("korvelUpgrade.ini"),
                     UpdaterTestFolder::settingsLines(host, user, secret,
                                                      m_certificates.filePath(ca + QStringLiteral(".pem")),
                                                      withKey ? m_signer.publicKeyLine() : QString()));
}

// The order of the steps is what gives the hooks their meaning. Package and checksum are written,
// `beforeServing` may change them, the result is signed, and `afterSigning` may spoil what was
// signed. A false from any step ends the function and the calling test fails.
bool FlowTest::startServer(const QVariantList& package, const Product& product, bool publishChecksum,
                           const std::function<bool(const QString& packagePath)>& beforeServing, bool sign,
                           const std::function<bool(const QString& packagePath)>& afterSigning)
{
    // Beside the data folder, so that lists of the files below m_folder do not contain the served
    // ones.
    const QString root = m_dir->filePath(QStringLiteral("served"));
    const QString path = root + QLatin1Char('/') + product.packageName;
    QString error;
    m_server = std::make_unique<HttpsTestServer>();
    if (!QDir().mkpath(root) || !TestZip::write(path, package, &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    // The digest is of the package as written here. A hook that changes the package must write a
    // new checksum as well, unless the mismatch is what it wants.
    if (publishChecksum && !UpdaterTestFolder::publishChecksum(path))
        return false;
    if (beforeServing && !beforeServing(path))
        return false;
    // Signs whatever lies at the path by now, so a package spoilt by `beforeServing` still has a
    // valid signature and must be caught by another check.
    if (sign && !m_signer.sign(path, QStringLiteral("timestamp:1767225600\tfile:") + product.packageName, &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    if (afterSigning && !afterSigning(path))
        return false;
    // Started last, so the files are complete before the first request can come in.
    if (!m_server->start(root, m_certificates.filePath(QStringLiteral("server")), user, password, m_dir->path(),
                         &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    return true;
}

int FlowTest::runInChild(const QStringList& arguments, QStringList* log)
{
    // The child is a fork with its own copy of memory. What the run changes in members or process
    // limits stays there; files and the status are what the parent sees.
    return ForkedRun::run(
        [this, &arguments](const ForkedRun::LineWriter& writeLine) {
            // Replaces the log that run() set, because lines gathered in the child's `outcome`
            // would be lost with it. Passed on one by one, they can reach the parent even when the
            // child is killed later.
            return run(arguments, [writeLine](UpgradeProgram& program) { program.log = UpgradeLog(writeLine); }).status;
        },
        log);
}

// Starts the two processes the updater is meant to end. Tests look at them afterwards to learn
// whether the run got as far as ending processes.
bool FlowTest::startSleepers()
{
    const QString folder = m_dir->filePath(QStringLiteral("programs"));
    QString error;
    m_terminal = std::make_unique<SleepingProcess>();
    m_panel = std::make_unique<SleepingProcess>();
    // Each name is made of the same parts as in initTestCase, where the updater's groups were set;
    // a difference would leave the processes running.
    if (!QDir().mkpath(folder) || !m_terminal->start(folder, privateName("kvTerm") + QStringLiteral(".exe"), &error) ||
        !m_panel->start(folder, privateName("kvPanel"), &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    return true;
}

// Signed with the accepted key but without a checksum beside it. A run that falls back to it can
// install it, and logs that no SHA-256 was there.
bool FlowTest::placeOldPackage(const Product& product, const QString& path)
{
    QString error;
    if (!TestZip::write(path, packageEntries(product, QStringLiteral("v1")), &error) ||
        !m_signer.sign(path, QStringLiteral("v1"), &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    return true;
}

void FlowTest::installsPackage_data()
{
    // An index in place of the Product itself, which is not a type Qt's test tables know.
    QTest::addColumn<int>("which");
    QTest::newRow("panel product, -ctp") << 0;
    QTest::newRow("second product, -talvex0616") << 1;
}

void FlowTest::installsPackage()
{
    QFETCH(int, which);
    const Product product = which == 0 ? panelProduct() : secondProduct();
    QVERIFY(serveUpdate(product));
    QVERIFY(startSleepers());
    // Read before the run; the other product's file must have the same bytes afterwards.
    const QByteArray otherConfig =
        readFile(m_folder + QStringLiteral("MQL5/Libraries/") +
                 (which == 0 ? QStringLiteral("talvex.json") : QStringLiteral("korvel.json")));

    const Outcome outcome = run({product.argument});

    // A run in which nothing needs attention logs nothing, so an empty log is part of success.
    QCOMPARE(outcome.log, QStringList());
    QCOMPARE(outcome.status, 0);
    QCOMPARE(outcome.console, QString());
    // The processes may take a moment to go, so up to 5 seconds are allowed for each.
    QVERIFY(m_terminal->endedBySignal(5000));
    QVERIFY(m_panel->endedBySignal(5000));

    const QString libraries = m_folder + QStringLiteral("MQL5/Libraries/");
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Experts/panel.ex5")), QByteArray("expert v2"));
    QCOMPARE(readFile(libraries + QStringLiteral("korvel.dll")), QByteArray("library v2"));
    // The package is laid over the installation: files it does not name stay where they are.
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Experts/own.ex5")), QByteArray("the user's own expert"));
    // The user's configuration is byte for byte what it was, the backup is gone.
    QCOMPARE(readFile(libraries + product.configName), which == 0 ? userConfig : QByteArray("{\"talvex\": \"mine\"}"));
    // Once the configuration is back in place the backup is removed. A remaining one would count
    // as an earlier backup in the next run.
    QVERIFY(!QFile::exists(libraries + product.configName + QStringLiteral(".bak")));
    QCOMPARE(readFile(libraries + (which == 0 ? QStringLiteral("talvex.json") : QStringLiteral("korvel.json"))),
             otherConfig);
    // The package and its unpacked tree stay in the download folder.
    const QString download = m_folder + product.downloadFolder + QLatin1Char('/');
    // The whole package is compared with the served file, so a cut or changed download would show.
    QCOMPARE(readFile(download + product.packageName),
             readFile(m_dir->filePath(QStringLiteral("served/")) + product.packageName));
    QCOMPARE(readFile(download + product.productFolder + QStringLiteral("/MQL5/Experts/panel.ex5")),
             QByteArray("expert v2"));
    // The files it replaced are kept, and no journal is left.
    QCOMPARE(readFile(download + QStringLiteral("previous/MQL5/Experts/panel.ex5")), QByteArray("expert v0"));
    // Just the files that were replaced are set aside. A file that the package does not touch has
    // no copy there.
    QVERIFY(!QFileInfo::exists(download + QStringLiteral("previous/MQL5/Experts/own.ex5")));
    QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("korvelUpgrade.journal")));

    // The package, then its published checksum and signature, kept beside it.
    const QList<QJsonObject> requests = m_server->requests();
    // Three requests in all, so there was no first try without credentials and no repeated one.
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests.first().value(QStringLiteral("path")).toString(), QLatin1Char('/') + product.packageName);
    QCOMPARE(requests.first().value(QStringLiteral("userAgent")).toString(), QStringLiteral("WinHTTP Example/1.0"));
    // The credentials went along with the very first request and were not held back until the
    // server asked for them.
    QVERIFY(requests.first().value(QStringLiteral("authorised")).toBool());
    QCOMPARE(requests.at(1).value(QStringLiteral("path")).toString(),
             QLatin1Char('/') + product.packageName + QStringLiteral(".sha256"));
    QCOMPARE(requests.at(2).value(QStringLiteral("path")).toString(),
             QLatin1Char('/') + product.packageName + QStringLiteral(".minisig"));
    QCOMPARE(readFile(download + product.packageName + QStringLiteral(".minisig")),
             readFile(m_dir->filePath(QStringLiteral("served/")) + product.packageName + QStringLiteral(".minisig")));
    QCOMPARE(readFile(download + product.packageName + QStringLiteral(".sha256")),
             readFile(m_dir->filePath(QStringLiteral("served/")) + product.packageName + QStringLiteral(".sha256")));
}

void FlowTest::wrongCredentialsInstallOldPackage()
{
    const Product product = panelProduct();
    QVERIFY(startServer(packageEntries(product, QStringLiteral("v2")), product));
    // The certificate is the right one, so the connection succeeds and it is the login that fails.
    QVERIFY(writeSettings(QStringLiteral("server"), QStringLiteral("not-the-password")));
    const QString oldPackage = m_folder + QStringLiteral("korvelDownload/korvelUpgrade.zip");
    // Lies where the download would go. A failed download must leave it whole, and the run then
    // installs it.
    QVERIFY(placeOldPackage(product, oldPackage));
    const QByteArray oldBytes = readFile(oldPackage);

    const Outcome outcome = run({product.argument});

    // The 401 stays silent but for the status; the old package has no checksum,
    // and says so.
    QCOMPARE(outcome.log, QStringList{QStringLiteral("korvel.upgrade.Package ") + oldPackage +
                                      QStringLiteral(" not verified: no SHA-256 is published beside it")});
    // The status speaks of the download even though the install that followed went well, so a
    // caller can tell that the installed package is not a new one.
    QCOMPARE(outcome.status, UpgradeProgram::downloadFailedStatus);
    QCOMPARE(readFile(oldPackage), oldBytes);
    // v1 over v0: the old package really went in, it was not just left lying.
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Experts/panel.ex5")), QByteArray("expert v1"));
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Libraries/korvel.json")), userConfig);
    QVERIFY(!QFile::exists(m_folder + QStringLiteral("MQL5/Libraries/korvel.json.bak")));
    // After the refused package neither the checksum nor the signature is asked for, and the
    // package is not tried again.
    QCOMPARE(m_server->requests().size(), 1);
    QVERIFY(!m_server->requests().first().value(QStringLiteral("authorised")).toBool());
}

void FlowTest::untrustedServerDownloadsNothing()
{
    const Product product = panelProduct();
    QVERIFY(startServer(packageEntries(product, QStringLiteral("v2")), product));
    // The settings trust a certificate that did not sign the server's, so the check of the server
    // fails.
    QVERIFY(writeSettings(QStringLiteral("stranger")));
    const QStringList before = filesBelow(m_folder);

    const Outcome outcome = run({product.argument});

    QCOMPARE(outcome.log,
             (QStringList{QStringLiteral("korvel.upgrade.WinHttp SECURE_FAILURE 60"),
                          QStringLiteral("korvel.upgrade.WinHttpSendRequest error 60"), noPackage(product)}));
    QCOMPARE(outcome.status, UpgradeProgram::downloadFailedStatus);
    // The lock file is the one thing added: no empty package and no temporary file.
    QCOMPARE(filesBelow(m_folder), withLockFile(before));
    // The connection broke off during the TLS handshake, before an HTTP request, so the login did
    // not leave the machine.
    QVERIFY(m_server->requests().isEmpty());
}

void FlowTest::otherArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no argument") << QStringList();
    QTest::newRow("wrong case") << QStringList{QStringLiteral("-CTP")};
    QTest::newRow("unknown product") << QStringList{QStringLiteral("-talvex")};
    // Just the first argument picks the product; a valid one behind it does not count.
    QTest::newRow("product in the second place") << QStringList{QStringLiteral("-x"), QStringLiteral("-ctp")};
}

void FlowTest::otherArguments()
{
    QFETCH(QStringList, arguments);
    // Packages of both products lie ready, unpacked too: none may be installed.
    QString error;
    const Product panel = panelProduct();
    const Product second = secondProduct();
    // Versions v7 and v8 appear nowhere else, so a wrongly installed file would show where it came
    // from.
    QVERIFY(TestZip::write(m_folder + QStringLiteral("korvelDownload/korvelUpgrade.zip"),
                           packageEntries(panel, QStringLiteral("v7")), &error));
    QVERIFY(TestZip::write(m_folder + QStringLiteral("dravonDownload/talvex.zip"),
                           packageEntries(second, QStringLiteral("v8")), &error));
    // An argument without a product still has dravonDownload as its download folder, so a tree
    // lying there unpacked is the likeliest one to be taken by mistake.
    QVERIFY(writeFile(m_folder + QStringLiteral("dravonDownload/talvex/MQL5/Experts/panel.ex5"), "expert v8"));
    QVERIFY(startServer(packageEntries(panel, QStringLiteral("v2")), panel));
    QVERIFY(writeSettings());
    QVERIFY(startSleepers());
    // Only the installation is compared, since the updater may add files of its own beside it.
    const QStringList mql5 = filesBelow(m_folder + QStringLiteral("MQL5"));

    const Outcome outcome = run(arguments);

    // Without a product there is no host, so the connection fails before any server is asked, and
    // this is the one line logged.
    QCOMPARE(outcome.log, QStringList{QStringLiteral("korvel.upgrade.WinHttpConnect error 3")});
    // The failed connection does not change the status here, unlike for a known product, where
    // missingSettings expects the download status.
    QCOMPARE(outcome.status, 0);
    QCOMPARE(filesBelow(m_folder + QStringLiteral("MQL5")), mql5);
    QVERIFY(m_server->requests().isEmpty());
    // The terminal and the panel are ended all the same.
    QVERIFY(m_terminal->endedBySignal(5000));
    QVERIFY(m_panel->endedBySignal(5000));
}

void FlowTest::missingDownloadFolder()
{
    const Product product = panelProduct();
    QVERIFY(serveUpdate(product));
    // init made the folder; it is taken away again after the server is ready.
    QVERIFY(QDir(m_folder + QStringLiteral("korvelDownload")).removeRecursively());
    const QStringList before = filesBelow(m_folder);

    const Outcome outcome = run({product.argument});

    QCOMPARE(outcome.log,
             (QStringList{QStringLiteral("korvel.upgrade.Failed to open output file"), noPackage(product)}));
    // The failed download does not create the folder, not even an empty one.
    QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("korvelDownload")));
    QCOMPARE(filesBelow(m_folder), withLockFile(before));
}

void FlowTest::failedRestoreKeepsBackup()
{
    const Product product = panelProduct();
    QVERIFY(serveUpdate(product));
    const QString config = m_folder + QStringLiteral("MQL5/Libraries/korvel.json");
    const std::string backup = (config + QStringLiteral(".bak")).toStdString();
    QStringList copies;
    // Fails each copy that starts from the backup and passes on the others, so the configuration
    // is saved but cannot be put back. It also notes each request. `copies` is held by reference,
    // which is why the copier is taken out again before the second run.
    m_copier = [&copies, backup](const std::string& from, const std::string& to) {
        // Temporary names vary; only their target matters here.
        QString target = QString::fromStdString(to);
        // ".korvelTemp-korvel.json.bak-4711-0" becomes "korvel.json.bak". The group takes as much
        // as it can and the pattern ends at the two numbers, so dashes inside the file's name
        // would stay.
        target.replace(QRegularExpression(QStringLiteral("\\.korvelTemp-(.*)-\\d+-\\d+$")), QStringLiteral("\\1"));
        copies << QString::fromStdString(from) + QStringLiteral(" -> ") + target;
        // For the backup the real copy is not even started, so no half-written file can come from
        // this function.
        return from != backup && PathCopier::copy(from, to);
    };

    const Outcome outcome = run({product.argument});

    QCOMPARE(outcome.log,
             (QStringList{QStringLiteral("korvel.upgrade.Copy failed"),
                          QStringLiteral("korvel.upgrade.Restore of ") + config +
                              QStringLiteral(" is not whole; the backup ") + config + QStringLiteral(".bak is kept")}));
    // A status of its own, apart from a failed install: the new files are in, but the user's
    // configuration needs a look.
    QCOMPARE(outcome.status, UpgradeProgram::configAtRiskStatus);
    // The tree goes in through the journal; only the configuration is copied.
    QCOMPARE(copies, (QStringList{config + QStringLiteral(" -> ") + config + QStringLiteral(".bak"),
                                  config + QStringLiteral(".bak -> ") + config}));
    // The package's own korvel.json never replaced the user's; the backup stays
    // and no half-written file is left beside them.
    QCOMPARE(readFile(config), userConfig);
    // The backup may go only after a restore that succeeded; here it is kept.
    QCOMPARE(readFile(config + QStringLiteral(".bak")), userConfig);
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Experts/panel.ex5")), QByteArray("expert v2"));
    // Hidden files are listed so that a leftover temporary file would make a fifth name. entryList
    // sorts by name, which gives the order below.
    QCOMPARE(QDir(m_folder + QStringLiteral("MQL5/Libraries")).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("korvel.dll"), QStringLiteral("korvel.json"),
                          QStringLiteral("korvel.json.bak"), QStringLiteral("talvex.json")}));

    // The next run finds a backup beside a configuration that is not empty:
    // the backup may be older than the file, so both are kept. (A changed file
    // gives that run something to install.)
    QVERIFY(writeFile(m_folder + QStringLiteral("MQL5/Experts/panel.ex5"), "expert changed"));
    // The real copy function again, as the second run has to succeed.
    m_copier = {};
    // A fixed time, so that the date in the name of the kept backup is known in advance.
    m_clock = [] { return std::chrono::system_clock::from_time_t(1750000000); };
    // Made from the same second as the clock above and written in local time, so the expected name
    // holds in whichever time zone the test runs.
    const QString dated = config + QStringLiteral(".bak.") +
                          QDateTime::fromSecsSinceEpoch(1750000000).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const Outcome again = run({product.argument});
    // Two lines tell the user which of the two files is in use and where the other one went.
    QCOMPARE(again.log,
             (QStringList{QStringLiteral("korvel.upgrade.Earlier backup kept as ") + dated,
                          QStringLiteral("korvel.upgrade.Current configuration ") + config + QStringLiteral(" kept")}));
    QCOMPARE(again.status, 0);
    QCOMPARE(readFile(config), userConfig);
    QCOMPARE(readFile(dated), userConfig);
    // The earlier backup was given its dated name. If the plain name stayed, each further run
    // would find it again.
    QVERIFY(!QFile::exists(config + QStringLiteral(".bak")));
}

void FlowTest::earlierBackup_data()
{
    // The text "<absent>" is also what readFile returns for a missing file. Here it tells the test
    // to remove the file.
    QTest::addColumn<QByteArray>("current"); // "<absent>": no file
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("datedCopy");

    const QByteArray older = "{\"account\": \"older\"}";
    QTest::newRow("configuration missing: the backup is the only copy") << QByteArray("<absent>") << older << false;
    // An empty file holds no settings worth keeping, so it is treated like a missing one.
    QTest::newRow("configuration empty: the backup is the only copy") << QByteArray("") << older << false;
    // The file in use wins because it has contents; the row sets no file times. The older text
    // survives under the dated name.
    QTest::newRow("configuration newer: kept, backup dated") << userConfig << userConfig << true;
}

void FlowTest::earlierBackup()
{
    QFETCH(QByteArray, current);
    QFETCH(QByteArray, expected);
    QFETCH(bool, datedCopy);
    const Product product = panelProduct();
    QVERIFY(serveUpdate(product));
    const QString config = m_folder + QStringLiteral("MQL5/Libraries/korvel.json");
    // The same text as in the data function, where it is the expected result of the first two
    // rows; the two must be kept alike.
    const QByteArray older = "{\"account\": \"older\"}";
    // Stands for the backup of an earlier run that did not finish.
    QVERIFY(writeFile(config + QStringLiteral(".bak"), older));
    if (current == "<absent>")
        QVERIFY(QFile::remove(config));
    else
        QVERIFY(writeFile(config, current));

    const Outcome outcome = run({product.argument});

    QCOMPARE(outcome.status, 0);
    QCOMPARE(readFile(config), expected);
    QVERIFY(!QFile::exists(config + QStringLiteral(".bak")));
    const QStringList dated =
        QDir(m_folder + QStringLiteral("MQL5/Libraries")).entryList({QStringLiteral("korvel.json.bak.*")});
    // Searched by pattern, because the clock is the real one here and the time in the name is not
    // known.
    QCOMPARE(dated.size(), datedCopy ? 1 : 0);
    if (datedCopy)
        QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Libraries/") + dated.first()), older);
    // Two lines when both files are kept, the case failedRestoreKeepsBackup spells out; one line
    // when the backup alone is put back.
    QCOMPARE(outcome.log.size(), datedCopy ? 2 : 1);
}

void FlowTest::missingSettings()
{
    // Neither server nor settings are set up, so the updater has no host.
    const Product product = panelProduct();
    const QStringList before = filesBelow(m_folder);

    const Outcome outcome = run({product.argument});

    const QString settings = m_folder + QStringLiteral("korvelUpgrade.ini");
    // The lines follow the run: no settings, therefore no host to connect to, therefore no
    // package. The missing file does not end the run by itself.
    QCOMPARE(outcome.log, (QStringList{QStringLiteral("korvel.upgrade.Cannot read settings file ") + settings,
                                       QStringLiteral("korvel.upgrade.WinHttpConnect error 3"), noPackage(product)}));
    QCOMPARE(outcome.status, UpgradeProgram::downloadFailedStatus);
    // Just the lock file is new; no settings file is made in place of the missing one.
    QCOMPARE(filesBelow(m_folder), withLockFile(before));
}

void FlowTest::packageChecks_data()
{
    QTest::addColumn<QVariantList>("entries");
    QTest::addColumn<bool>("publish");        // the server has a checksum file
    // The rows use more values than these for signatures. A value that packageChecks does not know
    // changes nothing but leaves the package unsigned, and "unsigned" relies on just that.
    QTest::addColumn<QString>("tamper");      // "", "truncate", "wrongDigest", "notADigest"
    // Added behind the lines of writeSettings, so for a repeated key the later line has to win:
    // "publicKey=" takes away the key set above it.
    QTest::addColumn<QByteArray>("settings"); // lines added to the settings file
    QTest::addColumn<qint64>("freeBytes");    // -1: the real free space
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QStringList>("log"); // each line starts so, after the "korvel.upgrade.Package <path>" part

    const Product product = panelProduct();
    const QVariantList good = packageEntries(product, QStringLiteral("v2"));
    QVariantList badCrc = good;
    // Index 1 is the expert in the list from packageEntries. If that order changes, this would
    // replace another entry and the archive would hold two experts.
    badCrc[1] = TestZip::corrupt(QStringLiteral("korvelUpgrade/MQL5/Experts/panel.ex5"), QStringLiteral("expert v2"));
    QVariantList big = good;
    // 1536 * 1024 = 1572864 bytes lie between one megabyte (1048576) and two (2097152), so the
    // same package fails one limit and passes the other.
    big << TestZip::file(QStringLiteral("korvelUpgrade/MQL5/Images/big.bmp"), QString(1536 * 1024, QLatin1Char('b')));
    QVariantList otherTop;
    for (const QVariant& entry : good) {
        QVariantMap map = entry.toMap();
        // "korvelUpgrade2/" begins with the right name, so a check of the beginning alone, without
        // the slash, would let it pass.
        map[QStringLiteral("name")] = map.value(QStringLiteral("name"))
                                          .toString()
                                          .replace(QStringLiteral("korvelUpgrade/"), QStringLiteral("korvelUpgrade2/"));
        otherTop << map;
    }
    // Installed, this entry would stand where the updater keeps its backup of the user's file.
    QVariantList shipsBackup = good;
    shipsBackup << TestZip::file(QStringLiteral("korvelUpgrade/MQL5/Libraries/korvel.json.bak"),
                                 QStringLiteral("{\"account\": \"the package's\"}"));
    const QString rejected = QStringLiteral(" rejected: ");

    QTest::newRow("checksum matches") << good << true << "" << QByteArray() << qint64(-1) << true << QStringList();
    QTest::newRow("checksum matches, required")
        << good << true << "" << QByteArray("requireChecksum=1") << qint64(-1) << true << QStringList();
    // A digest that does not match refuses the package even though checksums are not required; the
    // switch only decides about a missing or unreadable one.
    QTest::newRow("checksum mismatch") << good << true << "wrongDigest" << QByteArray() << qint64(-1) << false
                                       << QStringList{rejected + QStringLiteral("its SHA-256 does not match")};
    // A server answering unknown paths with a page of its own: checksums stay optional.
    QTest::newRow("checksum file is no digest: installed, said so")
        << good << true << "notADigest" << QByteArray() << qint64(-1) << true
        << QStringList{QStringLiteral(" not verified: its checksum file does not start with a SHA-256")};
    // The same file as in the row above. With the requirement on, the remark becomes a refusal.
    QTest::newRow("checksum file is no digest, required")
        << good << true << "notADigest" << QByteArray("requireChecksum=1") << qint64(-1) << false
        << QStringList{rejected + QStringLiteral("its checksum file does not start with a SHA-256")};
    QTest::newRow("checksum missing, not required: installed, said so")
        << good << false << "" << QByteArray() << qint64(-1) << true
        << QStringList{QStringLiteral(" not verified: no SHA-256 is published beside it")};
    QTest::newRow("checksum missing, required")
        << good << false << "" << QByteArray("requireChecksum=1") << qint64(-1) << false
        << QStringList{rejected + QStringLiteral("no SHA-256 is published beside it")};
    QTest::newRow("truncated") << good << true << "truncate" << QByteArray() << qint64(-1) << false
                               << QStringList{rejected + QStringLiteral("cannot be opened as a ZIP archive")};
    QTest::newRow("bad CRC") << badCrc << true << "" << QByteArray() << qint64(-1) << false
                             << QStringList{rejected + QStringLiteral("entry \"korvelUpgrade/MQL5/Experts/panel.ex5\" "
                                                                      "has a bad CRC")};
    // The limit is on the unpacked size. One megabyte is 1048576, the number in the message.
    QTest::newRow("over the size bound") << big << true << "" << QByteArray("maxUnpackedMegabytes=1") << qint64(-1)
                                         << false
                                         << QStringList{rejected +
                                                        QStringLiteral("unpacks to more than 1048576 bytes")};
    QTest::newRow("within a raised size bound")
        << big << true << "" << QByteArray("maxUnpackedMegabytes=2") << qint64(-1) << true << QStringList();
    // The three files hold 9 + 10 + 15 = 34 bytes, yet a million free bytes are not enough: the
    // updater asks for a reserve beyond the contents.
    QTest::newRow("not enough free space") << good << true << "" << QByteArray() << qint64(1000000) << false
                                           << QStringList{rejected + QStringLiteral("needs ")};
    // Works on a copy, so the rows do not add to each other. The good entries are still there,
    // which shows that one bad name refuses the whole package and is not just left out.
    const auto withEntry = [&good](const QString& name) {
        return QVariantList(good) << TestZip::file(name, QStringLiteral("hostile"));
    };
    QTest::newRow("an entry into the parent folder refuses the whole package")
        << withEntry(QStringLiteral("../outside.txt")) << true << "" << QByteArray() << qint64(-1) << false
        << QStringList{rejected + QStringLiteral("entry \"../outside.txt\" is not a safe name")};
    QTest::newRow("an absolute entry refuses the whole package")
        << withEntry(QStringLiteral("/tmp/outside.txt")) << true << "" << QByteArray() << qint64(-1) << false
        << QStringList{rejected + QStringLiteral("entry \"/tmp/outside.txt\" is not a safe name")};
    // The names differ only in case. Where the filesystem ignores case they are one file, and the
    // later entry would overwrite the earlier.
    QTest::newRow("a name twice, in another case, refuses the whole package")
        << withEntry(QStringLiteral("korvelUpgrade/MQL5/experts/PANEL.ex5")) << true << "" << QByteArray() << qint64(-1)
        << false
        << QStringList{rejected + QStringLiteral("entry \"korvelUpgrade/MQL5/experts/PANEL.ex5\" is there twice")};
    // Signatures: the key of the settings, minisign's files.
    const QString unsigned_ = QStringLiteral(" not signed: ");
    // An empty key means that there is nothing to check against, so the signature the server
    // offers does not count.
    QTest::newRow("no key set: installed, said so")
        << good << true << "" << QByteArray("publicKey=") << qint64(-1) << true
        << QStringList{unsigned_ + QStringLiteral("no publicKey is set")};
    QTest::newRow("legacy signature") << good << true << "legacySigned" << QByteArray() << qint64(-1) << true
                                      << QStringList();
    QTest::newRow("unsigned, key set") << good << true << "unsigned" << QByteArray() << qint64(-1) << false
                                       << QStringList{rejected + QStringLiteral("no signature is published beside it")};
    // The switch forgives a missing signature only; the row "signed with another key, signatures
    // not yet required" shows that one which does not fit still refuses.
    QTest::newRow("unsigned, signatures not yet required")
        << good << true << "unsigned" << QByteArray("requireSignature=0") << qint64(-1) << true
        << QStringList{unsigned_ + QStringLiteral("no signature is published beside it (requireSignature=0)")};
    QTest::newRow("signed with another key") << good << true << "strangerSigned" << QByteArray() << qint64(-1) << false
                                             << QStringList{rejected + QStringLiteral("it is signed with key ")};
    QTest::newRow("signed with another key, signatures not yet required")
        << good << true << "strangerSigned" << QByteArray("requireSignature=0") << qint64(-1) << false
        << QStringList{rejected + QStringLiteral("it is signed with key ")};
    // The checksum lies on the same server as the package, so whoever can change one can change
    // the other. Just the signature notices.
    QTest::newRow("package changed after signing, checksum made anew")
        << good << true << "changedAfterSigning" << QByteArray() << qint64(-1) << false
        << QStringList{rejected + QStringLiteral("its signature does not match")};
    // The package and its own signature still match; a second signature in the file covers the
    // comment.
    QTest::newRow("trusted comment changed")
        << good << true << "commentChanged" << QByteArray() << qint64(-1) << false
        << QStringList{rejected + QStringLiteral("the trusted comment of its signature does not match")};
    // The signature left by the previous package is valid for that package. It must not be used
    // when the server has none for the new one.
    QTest::newRow("the signature of the previous package is not taken for the new one")
        << good << true << "staleSignature" << QByteArray() << qint64(-1) << false
        << QStringList{rejected + QStringLiteral("no signature is published beside it")};
    // A key that cannot be read refuses the package and is not treated as "no key", which would
    // let an unsigned one in.
    QTest::newRow("a key setting that is no key")
        << good << true << "" << QByteArray("publicKey=RWQ-not-a-key") << qint64(-1) << false
        << QStringList{rejected + QStringLiteral("the publicKey setting is not a minisign public key")};
    QTest::newRow("wrong top folder")
        << otherTop << true << "" << QByteArray() << qint64(-1) << false
        << QStringList{rejected + QStringLiteral("entry \"korvelUpgrade2/\" is not below korvelUpgrade/")};
    // The entry is left out and the rest goes in, so this is a remark and not a refusal.
    QTest::newRow("ships korvel.json.bak") << shipsBackup << true << "" << QByteArray() << qint64(-1) << true
                                           << QStringList{QStringLiteral(" ships korvel.json.bak; not installed")};
}

void FlowTest::packageChecks()
{
    QFETCH(QVariantList, entries);
    QFETCH(bool, publish);
    QFETCH(QString, tamper);
    QFETCH(QByteArray, settings);
    QFETCH(qint64, freeBytes);
    QFETCH(bool, installed);
    QFETCH(QStringList, log);

    const Product product = panelProduct();
    // Prepared before the download, since the point is a signature file that is already there when
    // the new package arrives.
    if (tamper == QLatin1String("staleSignature")) {
        // The previous package lies there with its own good signature.
        const QString previous = m_folder + QStringLiteral("korvelDownload/") + product.packageName;
        QVERIFY(placeOldPackage(product, previous));
    }
    // Lists the cases that get the test's own signature first. "legacySigned" and "strangerSigned"
    // are signed in `afterSigning` instead; "unsigned" and "staleSignature" are missing here on
    // purpose.
    const bool sign = tamper.isEmpty() || tamper == QLatin1String("truncate") ||
                      tamper == QLatin1String("wrongDigest") || tamper == QLatin1String("notADigest") ||
                      tamper == QLatin1String("changedAfterSigning") || tamper == QLatin1String("commentChanged");
    // Changes made after the signature. Each branch spoils one thing and keeps the rest in order,
    // so that the refusal can come from one check only.
    const auto afterSigning = [this, &tamper](const QString& path) {
        QString error;
        if (tamper == QLatin1String("legacySigned"))
            return m_signer.sign(path, QStringLiteral("legacy"), &error, true);
        if (tamper == QLatin1String("strangerSigned"))
            return m_stranger.sign(path, QStringLiteral("theirs"), &error);
        if (tamper == QLatin1String("changedAfterSigning")) {
            // Still an archive that opens, with a checksum that matches: only the signature tells.
            const QByteArray bytes = readFile(path) + '\0';
            // Here the checksum file holds the bare digest without a name behind it, which the
            // updater takes as well.
            return writeFile(path, bytes) &&
                   writeFile(path + QStringLiteral(".sha256"),
                             QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        }
        if (tamper == QLatin1String("commentChanged")) {
            // A minisign file has four lines: a free comment, the signature, the trusted comment
            // and the signature over that. Index 2 is therefore the trusted comment.
            QList<QByteArray> lines = readFile(path + QStringLiteral(".minisig")).split('\n');
            lines[2] = "trusted comment: timestamp:0";
            return writeFile(path + QStringLiteral(".minisig"), lines.join('\n'));
        }
        // For the other values nothing is changed, and true lets startServer go on.
        return true;
    };
    QVERIFY(startServer(
        entries, product, publish,
        [&tamper](const QString& path) {
            if (tamper == QLatin1String("truncate")) {
                // The checksum is of the cut file, so only the archive check can catch it.
                const QByteArray bytes = readFile(path);
                // A ZIP ends with a record of at least 22 bytes that leads to its contents.
                // Cutting 30 removes it, so the file cannot be opened.
                return writeFile(path, bytes.left(bytes.size() - 30)) &&
                       writeFile(
                           path + QStringLiteral(".sha256"),
                           QCryptographicHash::hash(bytes.left(bytes.size() - 30), QCryptographicHash::Sha256).toHex());
            }
            // 64 hex digits have the form of a digest, so the file is read as one and the
            // comparison is what fails.
            if (tamper == QLatin1String("wrongDigest"))
                return writeFile(path + QStringLiteral(".sha256"), QByteArray(64, 'a') + "  korvelUpgrade.zip\n");
            if (tamper == QLatin1String("notADigest"))
                return writeFile(path + QStringLiteral(".sha256"), "<html>not found</html>\n");
            return true;
        },
        sign, afterSigning));
    QVERIFY(writeSettings());
    if (!settings.isEmpty()) {
        // Opened for appending, because the lines from writeSettings are still needed for the host
        // and the login.
        QFile file(m_folder + QStringLiteral("korvelUpgrade.ini"));
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.write(settings + "\n") > 0);
    }
    // Shared with the lambdas, which are copied into the Upgrader and into the member, so all of
    // them write to the same list.
    auto asked = std::make_shared<QStringList>();
    if (freeBytes >= 0)
        m_adjustUpgrader = [freeBytes, asked](Upgrader& upgrader) {
            // Gives the row's number in place of the real free space and notes which folder was
            // asked about.
            upgrader.setFreeSpace([freeBytes, asked](const std::string& folder) {
                *asked << QString::fromStdString(folder);
                return std::uint64_t(freeBytes);
            });
        };
    // Started for the refusals as well: a refused package must leave the terminal and the panel
    // running.
    QVERIFY(startSleepers());

    const Outcome outcome = run({product.argument});

    const QString prefix =
        QStringLiteral("korvel.upgrade.Package ") + m_folder + QStringLiteral("korvelDownload/") + product.packageName;
    // First the number of lines, so that the index below stays in range and an extra line is
    // noticed.
    QCOMPARE(outcome.log.size(), log.size());
    for (int i = 0; i < log.size(); ++i)
        QVERIFY2(outcome.log.at(i).startsWith(prefix + log.at(i)), qPrintable(outcome.log.at(i)));
    // A refusal has a status of its own, different from a failed download and a failed install.
    QCOMPARE(outcome.status, installed ? 0 : UpgradeProgram::refusedStatus);
    // Measured where the files go: the installation's filesystem, which here holds the download folder too.
    if (freeBytes >= 0)
        QCOMPARE(*asked, QStringList{m_folder + QStringLiteral("MQL5")});
    const QString config = m_folder + QStringLiteral("MQL5/Libraries/korvel.json");
    QCOMPARE(readFile(config), userConfig);
    // Holds in both cases: after a refusal no backup was made, after an install it was removed.
    QVERIFY(!QFileInfo::exists(config + QStringLiteral(".bak")));
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Experts/panel.ex5")),
             installed ? QByteArray("expert v2") : QByteArray("expert v0"));
    if (installed) {
        QVERIFY(m_terminal->endedBySignal(5000));
        QVERIFY(m_panel->endedBySignal(5000));
    } else {
        // Refused before anything was stopped or unpacked.
        QVERIFY(m_terminal->isRunning());
        QVERIFY(m_panel->isRunning());
        // The check reads the archive where it lies; the folder for unpacking does not appear for
        // a refused package.
        QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("korvelDownload/korvelUpgrade")));
    }
}

void FlowTest::faults_data()
{
    QTest::addColumn<int>("step");      // Upgrader::Step at which the fault strikes
    // A limit on the size of files stands in for a full disk, as both make a write fail partway.
    QTest::addColumn<QString>("fault"); // "limit": file size limit from then on; "kill": killed there;
                                        // "killInCopy": killed inside the copy of that step, once written
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("status");     // exit status, or minus the signal
    QTest::addColumn<QString>("expert"); // the installed panel.ex5 afterwards; empty: either
    // True for faults that strike after EndProcesses. It thereby fixes the order of the steps:
    // download, check and unpack happen while the terminal still runs.
    QTest::addColumn<bool>("ended");     // the terminal and the panel were ended
    QTest::addColumn<QString>("logged"); // a line of the log starts so (after the prefix); empty: no check

    using Step = Upgrader::Step;
    // runInChild returns minus the signal for a child that was killed, so the row can give it as a
    // status.
    const int killed = -SIGKILL;
    // The limit stays for the rest of the run. The old package's files are below 100 bytes and can
    // still be unpacked, so the run gets as far as ending the processes before the install fails.
    QTest::newRow("full disk at download: the old package stays, and cannot go in either")
        << int(Step::Download) << "limit" << qint64(100) << UpgradeProgram::installFailedStatus << "expert v0" << true
        << "WinHttpReadData error 23";
    // The package holds an image of 4000 bytes, which cannot be written under a limit of 1000,
    // while the small files can.
    QTest::newRow("full disk at unpack: nothing stopped, nothing installed")
        << int(Step::Unpack) << "limit" << qint64(1000) << UpgradeProgram::installFailedStatus << "expert v0" << false
        << "Package ";
    // 10 bytes are less than the configuration, so its backup cannot be whole. Without a backup
    // the install must not begin.
    QTest::newRow("full disk at backup: nothing installed")
        << int(Step::Backup) << "limit" << qint64(10) << 2 << "expert v0" << true << "Backup of ";
    QTest::newRow("full disk at install: rolled back, the file named")
        << int(Step::Install) << "limit" << qint64(1000) << UpgradeProgram::installFailedStatus << "expert v0" << true
        << "Cannot write ";
    // The new files are already in when this step starts, hence v2. The user's configuration is
    // still checked to be unchanged.
    QTest::newRow("full disk at restore: backup kept")
        << int(Step::Restore) << "limit" << qint64(10) << 2 << "expert v2" << true << "Restore of ";
    // The kill comes after the body is written but before it gets its final name, so the old
    // package must still be the one in place.
    QTest::newRow("killed inside the download")
        << int(Step::Download) << "killInCopy" << qint64(0) << killed << "expert v0" << false << "";
    QTest::newRow("killed at the check") << int(Step::Check) << "kill" << qint64(0) << killed << "expert v0" << false
                                         << "";
    QTest::newRow("killed at unpack") << int(Step::Unpack) << "kill" << qint64(0) << killed << "expert v0" << false
                                      << "";
    QTest::newRow("killed before ending processes")
        << int(Step::EndProcesses) << "kill" << qint64(0) << killed << "expert v0" << false << "";
    // The step is announced before its work starts: the processes have been ended, but no backup
    // exists yet.
    QTest::newRow("killed at backup") << int(Step::Backup) << "kill" << qint64(0) << killed << "expert v0" << true
                                      << "";
    QTest::newRow("killed inside the backup copy")
        << int(Step::Backup) << "killInCopy" << qint64(0) << killed << "expert v0" << true << "";
    QTest::newRow("killed at install") << int(Step::Install) << "kill" << qint64(0) << killed << "expert v0" << true
                                       << "";
    // Killed between installing the files and putting the configuration back; the next run must
    // cope with the backup it finds.
    QTest::newRow("killed at restore") << int(Step::Restore) << "kill" << qint64(0) << killed << "expert v2" << true
                                       << "";
    QTest::newRow("killed inside the restore copy")
        << int(Step::Restore) << "killInCopy" << qint64(0) << killed << "expert v2" << true << "";
}

void FlowTest::faults()
{
    QFETCH(int, step);
    QFETCH(QString, fault);
    QFETCH(qint64, limit);
    QFETCH(int, status);
    QFETCH(QString, expert);
    QFETCH(bool, ended);
    QFETCH(QString, logged);

    const Product product = panelProduct();
    QVariantList entries = packageEntries(product, QStringLiteral("v2"));
    // Stored without compression. 4000 equal letters would shrink to a few bytes, and the package
    // is meant to be larger than the download limit by far.
    entries << TestZip::file(QStringLiteral("korvelUpgrade/MQL5/Images/big.bmp"), QString(4000, QLatin1Char('b')),
                             QStringLiteral("stored"));
    QVERIFY(startServer(entries, product));
    QVERIFY(writeSettings());
    const QString oldPackage = m_folder + QStringLiteral("korvelDownload/korvelUpgrade.zip");
    // Lets the fault at the download show that the file already there is not cut or replaced by a
    // part.
    QVERIFY(placeOldPackage(product, oldPackage));
    const QByteArray oldBytes = readFile(oldPackage);
    QVERIFY(startSleepers());

    const Upgrader::Step at = Upgrader::Step(step);
    // Hands the fault to the Upgrader that run() makes in the child. The row's values are captured
    // as copies.
    m_adjustUpgrader = [at, fault, limit](Upgrader& upgrader) {
        // Called with each step as it begins; the fault waits for the one named by the row.
        upgrader.setStepObserver([at, fault, limit](Upgrader::Step now) {
            if (now != at)
                return;
            // SIGKILL cannot be caught, so no destructor and no cleanup of the updater runs, much
            // as in a power cut.
            if (fault == QLatin1String("kill"))
                ::raise(SIGKILL);
            if (fault == QLatin1String("limit")) {
                ::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
                // Set as the soft and the hard limit. It applies to the child process alone; the
                // second run further down is made in the test's process without it.
                const rlimit bytes{rlim_t(limit), rlim_t(limit)};
                ::setrlimit(RLIMIT_FSIZE, &bytes);
            }
        });
        // The other two faults need only the observer; the copy and download functions stay the
        // real ones.
        if (fault != QLatin1String("killInCopy"))
            return;
        if (at == Upgrader::Step::Download) {
            // Runs the real download first, so the temporary file is complete when the process
            // dies. The return after it is there for the compiler.
            upgrader.setDownloader([](const DownloadRequest& request, const UpgradeLog& log) {
                PackageDownloader::download(request, log);
                ::raise(SIGKILL); // the whole body is in the temporary file, not yet renamed
                return DownloadResult();
            });
            return;
        }
        // Recognises the copy by its temporary name. The dash at the end matters: "korvel.json-"
        // does not fit the name of the backup, where ".bak" follows "json".
        const std::string mark = at == Upgrader::Step::Backup    ? ".korvelTemp-korvel.json.bak-"
                                 : at == Upgrader::Step::Restore ? ".korvelTemp-korvel.json-"
                                                                 : "";
        upgrader.setCopier([mark](const std::string& from, const std::string& to) {
            // Copies first and kills afterwards: the temporary file is whole, but the updater does
            // not get to rename it.
            const bool copied = PathCopier::copy(from, to);
            const bool isTree = from.size() > 5 && from.compare(from.size() - 5, 5, "/MQL5") == 0;
            if (mark.empty() ? isTree : to.find(mark) != std::string::npos)
                ::raise(SIGKILL);
            return copied;
        });
    };

    QStringList log;
    // In a child, since the fault would otherwise kill or limit the test itself.
    QCOMPARE(runInChild({product.argument}, &log), status);

    const QString config = m_folder + QStringLiteral("MQL5/Libraries/korvel.json");
    // The rule for all rows: wherever the run breaks off, the user's configuration is unchanged at
    // its place.
    QCOMPARE(readFile(config), userConfig);
    if (!expert.isEmpty())
        QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Experts/panel.ex5")), expert.toUtf8());
    if (ended) {
        QVERIFY(m_terminal->endedBySignal(5000));
        QVERIFY(m_panel->endedBySignal(5000));
    } else {
        // A fault before EndProcesses leaves the user's terminal and panel alone.
        QVERIFY(m_terminal->isRunning());
        QVERIFY(m_panel->isRunning());
    }
    // The file is either the old package or the new one, each complete. For the limit at the
    // download it has to be the old one, as the new one could not be written.
    if (fault != QLatin1String("limit") || step != int(Upgrader::Step::Download))
        QVERIFY(readFile(oldPackage) == oldBytes ||
                readFile(oldPackage) == readFile(m_dir->filePath(QStringLiteral("served/korvelUpgrade.zip"))));
    else
        QCOMPARE(readFile(oldPackage), oldBytes);
    if (!logged.isEmpty()) {
        const QString line = QStringLiteral("korvel.upgrade.") + logged;
        // Looks through all the lines, because a fault may log others before or after this one. On
        // failure the whole log is shown.
        QVERIFY2(std::any_of(log.begin(), log.end(), [&line](const QString& l) { return l.startsWith(line); }),
                 qPrintable(log.join(QLatin1Char('\n'))));
    }

    // The next run finds whatever was left and ends with everything in place.
    m_adjustUpgrader = nullptr;
    // An ordinary run over whatever the fault left. It has to succeed without help, whichever step
    // was cut short.
    const Outcome next = run({product.argument});
    QCOMPARE(next.status, 0);
    QCOMPARE(readFile(config), userConfig);
    // Neither the backup of the broken run nor that of this one remains.
    QVERIFY(!QFileInfo::exists(config + QStringLiteral(".bak")));
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Experts/panel.ex5")), QByteArray("expert v2"));
    // The old package has no image, so this shows that the served package was installed and not
    // the one from before.
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Images/big.bmp")), QByteArray(4000, 'b'));
    // Covers the temporary files of the broken run too: the new run has to clear what the killed
    // one could not.
    const QStringList leftovers = UpdaterTestFolder::temporaryFilesBelow(m_folder);
    QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(QLatin1Char('\n'))));
}

void FlowTest::plantedLinksNotFollowed()
{
    const Product product = panelProduct();
    QVERIFY(serveUpdate(product));
    // The folder the package is unpacked into. The links are put there before the run, as another
    // program with access to the folder could do.
    const QString tree = m_folder + QStringLiteral("korvelDownload/korvelUpgrade/MQL5");
    const QString secret = m_dir->filePath(QStringLiteral("secret"));
    QVERIFY(writeFile(secret + QStringLiteral("/id_key"), "private"));
    // Made by hand, since the links need their parent folder before anything is unpacked.
    QVERIFY(QDir().mkpath(tree + QStringLiteral("/Experts")));
    QVERIFY(QFile::link(secret + QStringLiteral("/id_key"), tree + QStringLiteral("/Experts/leak.ex5")));
    // A folder link; followed, it would bring the whole outside folder into the installation.
    QVERIFY(QFile::link(secret, tree + QStringLiteral("/Include")));

    const Outcome outcome = run({product.argument});

    // All or nothing: a planted link refuses the install, named.
    QCOMPARE(outcome.log.size(), 1);
    // Compared up to the tree's path only: there are two links, and which one is met first is left
    // open.
    QVERIFY2(outcome.log.first().startsWith(QStringLiteral("korvel.upgrade.Unpacked tree holds a link or special "
                                                           "file at ") +
                                            tree),
             qPrintable(outcome.log.first()));
    QVERIFY(outcome.log.first().endsWith(QStringLiteral("; nothing installed")));
    QCOMPARE(outcome.status, UpgradeProgram::installFailedStatus);
    // The package's good files stay out as well, so the installation is not left with a mixture.
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Experts/panel.ex5")), QByteArray("expert v0"));
    QCOMPARE(readFile(secret + QStringLiteral("/id_key")), QByteArray("private"));
    QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("MQL5/Experts/leak.ex5")));
    // Also asks for the link itself, as exists() alone would not see one whose target is gone.
    QVERIFY(!QFileInfo(m_folder + QStringLiteral("MQL5/Experts/leak.ex5")).isSymLink());
    QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("MQL5/Include")));
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Libraries/korvel.json")), userConfig);
}

void FlowTest::linksInTheInstallation_data()
{
    QTest::addColumn<QString>("link");   // below MQL5/, planted in the installed tree
    // Decides what the link names: the folder `outside`, or the single file in it called "file".
    QTest::addColumn<bool>("toFolder");  // it names a folder outside, else a file outside
    QTest::addColumn<bool>("installed"); // the package goes in all the same
    QTest::addColumn<QString>("logged"); // the one log line, after the prefix; empty: none

    // Here the link is the last part of the path. The new file takes its place, and the file it
    // named is not touched.
    QTest::newRow("a link to a file outside where a file goes is replaced itself")
        << "Experts/panel.ex5" << false << true << "";
    // Here the link lies on the way to korvel.dll. Going through it would write into the folder
    // outside.
    QTest::newRow("a link to a folder outside on the way refuses the install")
        << "Libraries" << true << false << "The installation has a link or file in the way at ";
    // The package needs a folder where the link names a file, so the files below it have no place
    // to go.
    QTest::newRow("a link to a file outside on the way refuses the install")
        << "Experts" << false << false << "The installation has a link or file in the way at ";
}

void FlowTest::linksInTheInstallation()
{
    QFETCH(QString, link);
    QFETCH(bool, toFolder);
    QFETCH(bool, installed);
    QFETCH(QString, logged);

    // The updater may run with rights the user lacks: nothing outside the
    // installation may be written through a link planted in it.
    const Product product = panelProduct();
    QVERIFY(serveUpdate(product));
    const QString outside = m_dir->filePath(QStringLiteral("outside"));
    // Named like files of the package, so writing through a link would change them and show in the
    // comparison.
    QVERIFY(writeFile(outside + QStringLiteral("/korvel.dll"), "not the updater's"));
    QVERIFY(writeFile(outside + QStringLiteral("/panel.ex5"), "not the updater's"));
    QVERIFY(writeFile(outside + QStringLiteral("/file"), "not the updater's"));
    const QString planted = m_folder + QStringLiteral("MQL5/") + link;
    // The original has to go before a link can take its name. For "Libraries" this removes the
    // whole folder, the user's configuration included.
    QVERIFY(QFileInfo(planted).isDir() ? QDir(planted).removeRecursively() : QFile::remove(planted));
    QVERIFY(QFile::link(toFolder ? outside : outside + QStringLiteral("/file"), planted));
    const QStringList outsideBefore = filesBelow(outside);
    // Taken after the link is planted, so it describes the state the updater finds and must leave
    // on a refusal.
    const QStringList treeBefore = filesBelow(m_folder + QStringLiteral("MQL5"));

    const Outcome outcome = run({product.argument});

    // Checked for every row: the files outside keep their names and contents, and none is added.
    QCOMPARE(filesBelow(outside), outsideBefore);
    if (logged.isEmpty()) {
        QCOMPARE(outcome.log, QStringList());
    } else {
        QCOMPARE(outcome.log.size(), 1);
        // The message ends with the place of the link, so a user can find what has to be removed.
        QVERIFY2(outcome.log.first().startsWith(QStringLiteral("korvel.upgrade.") + logged + planted),
                 qPrintable(outcome.log.first()));
    }
    QCOMPARE(outcome.status, installed ? 0 : UpgradeProgram::installFailedStatus);
    if (installed) {
        QVERIFY(!QFileInfo(planted).isSymLink());
        // A real file now, with the new contents, where the link was.
        QCOMPARE(readFile(planted), QByteArray("expert v2"));
        // The link itself is what was kept aside.
        QVERIFY(QFileInfo(m_folder + QStringLiteral("korvelDownload/previous/MQL5/") + link).isSymLink());
    } else {
        QVERIFY(QFileInfo(planted).isSymLink());
        // A refusal comes before the first change, or is undone completely: the installation lists
        // the same files as before.
        QCOMPARE(filesBelow(m_folder + QStringLiteral("MQL5")), treeBefore);
    }
    // In the "Libraries" row the path leads through the link into the outside folder, which has no
    // korvel.json. The test removed the original itself.
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Libraries/korvel.json")),
             link == QLatin1String("Libraries") ? QByteArray("<absent>") : userConfig);
}

void FlowTest::linkedConfigurationStaysLinked()
{
    // The user keeps the configuration elsewhere and links it in.
    const Product product = panelProduct();
    QVERIFY(serveUpdate(product));
    const QString config = m_folder + QStringLiteral("MQL5/Libraries/korvel.json");
    // Outside the data folder, so that replacing the link by a plain file would cut the user's
    // shared copy off.
    const QString shared = m_dir->filePath(QStringLiteral("shared/korvel.json"));
    QVERIFY(writeFile(shared, userConfig));
    QVERIFY(QFile::remove(config));
    QVERIFY(QFile::link(shared, config));

    const Outcome outcome = run({product.argument});

    QCOMPARE(outcome.log, QStringList());
    QCOMPARE(outcome.status, 0);
    // The opposite of panel.ex5 in linksInTheInstallation, where a link gives way to the new file:
    // the configuration belongs to the user, so its link stays.
    QVERIFY(QFileInfo(config).isSymLink());
    // The shared file keeps its bytes as well; the empty account from the package did not get
    // there through the link.
    QCOMPARE(readFile(shared), userConfig);
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Experts/panel.ex5")), QByteArray("expert v2"));
    QVERIFY(!QFileInfo::exists(config + QStringLiteral(".bak")));
}

void FlowTest::initialisationFailures_data()
{
    QTest::addColumn<bool>("ownPath");
    QTest::addColumn<bool>("http");
    QTest::addColumn<QString>("console");
    QTest::addColumn<int>("status");

    QTest::newRow("all set up") << true << true << "" << 0;
    QTest::newRow("own path unknown") << false << true << "Fatal Error: GetModuleHandle failed\n" << 1;
    QTest::newRow("HTTP library not set up") << true << false << "Fatal Error: MFC initialization failed\n" << 1;
    // The second check is made even if the first has failed, and the messages come in the order of
    // the checks.
    QTest::newRow("both") << false << false
                          << "Fatal Error: GetModuleHandle failed\nFatal Error: MFC initialization failed\n"
                          << 1;
}

void FlowTest::initialisationFailures()
{
    QFETCH(bool, ownPath);
    QFETCH(bool, http);
    QFETCH(QString, console);
    QFETCH(int, status);

    const Product product = panelProduct();
    QVERIFY(serveUpdate(product));
    // Without its own path the updater works from the current folder.
    const QString previous = QDir::currentPath();
    // Set to the data folder, so that an updater which does not know its own path still finds the
    // settings and the installation.
    QVERIFY(QDir::setCurrent(m_folder));
    bool released = false;
    // Captures by reference, which is allowed because run() calls this function and returns before
    // the variables go.
    const Outcome outcome = run({product.argument}, [&](UpgradeProgram& program) {
        if (!ownPath)
            program.ownExecutable = [] { return std::optional<std::string>(); };
        // Only reports a result and sets nothing up. The library was made ready in initTestCase,
        // so the download works even when this says false.
        program.initialiseHttp = [http] { return http; };
        program.releaseHttp = [&released] { released = true; };
    });
    // Put back before the checks. A failing check leaves the test, and the process would otherwise
    // stay in a folder that cleanup removes.
    QVERIFY(QDir::setCurrent(previous));

    QCOMPARE(outcome.console, console);
    QCOMPARE(outcome.status, status);
    // Release is paired with a successful setup: it must run after one and must not run after a
    // failed one.
    QCOMPARE(released, http);
    // The update ran all the same.
    QCOMPARE(outcome.log, QStringList());
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Experts/panel.ex5")), QByteArray("expert v2"));
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Libraries/korvel.json")), userConfig);
    QVERIFY(!QFile::exists(m_folder + QStringLiteral("MQL5/Libraries/korvel.json.bak")));
}

// No window system is needed. The .moc file belongs behind the class, because FlowTest is declared
// in this source file and the generated code needs its declaration.
QTEST_GUILESS_MAIN(FlowTest)
#include "tst_flow.moc"
