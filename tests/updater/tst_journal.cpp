// The installation through the journal: a kill at every step and inside every
// rename, the file-size limit at every write, each followed by the next run;
// the tree is then byte for byte the old or the new one, the configuration the
// user's, and the log says which way it went. Also the roll back on request.
// Whole runs in this process and in forked children, with a local stand-in for
// the download; in a PID namespace of its own where one can be made.

#include "tests/updater/ForkedRun.h"
#include "tests/updater/PidNamespace.h"
#include "tests/updater/TestSigner.h"
#include "tests/updater/TestZip.h"
#include "tests/updater/UpdaterTestFolder.h"
#include "updater/InstallJournal.h"
#include "updater/UpgradeProgram.h"
#include "updater/Upgrader.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QByteArray userConfig = "{\n  \"account\": \"8800123\"\n}\n";

const auto writeFile = &UpdaterTestFolder::writeFile;
const auto readFile = &UpdaterTestFolder::readFile;

// Every entry below `root` but the configuration and its backups, as
// "path=content" ("path->target" for a link), sorted.
QStringList treeOf(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        if (info.fileName().startsWith(QStringLiteral("korvel.json")))
            continue;
        files << QDir(root).relativeFilePath(path) + (info.isSymLink()
                                                          ? QStringLiteral("->") + info.symLinkTarget()
                                                          : QLatin1Char('=') + QString::fromUtf8(readFile(path)));
    }
    files.sort();
    return files;
}

// The first two of `arguments`, as the program hands them to the upgrader.
Upgrader::Outcome runWith(Upgrader& upgrader, const QStringList& arguments)
{
    const std::optional<std::string> first =
        arguments.isEmpty() ? std::nullopt : std::optional<std::string>(arguments.first().toStdString());
    const std::optional<std::string> second =
        arguments.size() < 2 ? std::nullopt : std::optional<std::string>(arguments.at(1).toStdString());
    return upgrader.run(first, second);
}

enum class Fault { Kill, Limit };

// What a run is asked to do and how it may be stopped.
struct Strike {
    Fault fault = Fault::Kill;
    int at = -1;         // the journal point (counted from 0); -1: none
    int killAfter = -1;  // with Limit: killed that many points later, inside the failure path
    bool noRoom = false; // the free space is nil as well
};

} // namespace

class JournalTest : public QObject {
    Q_OBJECT

public:
    explicit JournalTest(QString namespaceNote) : m_namespaceNote(std::move(namespaceNote)) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void installsAndKeepsThePrevious();
    void rollbackOnRequest();
    void rollbackRefused_data();
    void rollbackRefused();
    void unreadableJournal_data();
    void unreadableJournal();
    void faults_data();
    void faults();

private:
    // The data folder of one case: the old installation, the new package served.
    bool prepare(const QString& folder);
    void configure(Upgrader& upgrader, const QString& folder, QStringList* log,
                   const std::function<void(const std::string&)>& journalObserver = {}) const;
    // Runs in this process; `onDownload` is called when the run reaches its download.
    Upgrader::Outcome runHere(const QString& folder, const QStringList& arguments, QStringList* log,
                              const std::function<void()>& onDownload = {});
    // Runs in a forked child stopped by `strike`; returns its exit status, or
    // minus the signal that ended it.
    int runInChild(const QString& folder, const QStringList& arguments, const Strike& strike, QStringList* log);
    // The journal points of a whole run of `arguments` (after a whole update when `afterUpdate`).
    QStringList pointsOf(const QStringList& arguments, bool afterUpdate);
    // With the test's key; the lock is not waited for.
    UpgradeSettings settings() const;

    QString m_namespaceNote;
    QTemporaryDir m_assets;
    TestSigner m_signer;
    std::unique_ptr<UpdaterTestFolder> m_dir;
    QString m_folder; // with its trailing separator
    QStringList m_oldTree;
    QStringList m_newTree;
};

void JournalTest::initTestCase()
{
    if (!m_namespaceNote.isEmpty())
        qInfo("runs without a PID namespace of its own: %s", qPrintable(m_namespaceNote));
    QString missing = TestSigner::missingTool();
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        missing = QStringLiteral("python3");
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("needs ") + missing));
    QVERIFY(m_assets.isValid());
    QString error;
    QVERIFY2(m_signer.makeKey(m_assets.filePath(QStringLiteral("key")), &error), qPrintable(error));
    const QString package = m_assets.filePath(QStringLiteral("served/korvelUpgrade.zip"));
    QVERIFY(QDir().mkpath(QFileInfo(package).absolutePath()));
    QVERIFY2(
        TestZip::write(
            package,
            {TestZip::folder(QStringLiteral("korvelUpgrade/")),
             TestZip::file(QStringLiteral("korvelUpgrade/MQL5/Experts/panel.ex5"), QStringLiteral("expert v2")),
             TestZip::file(QStringLiteral("korvelUpgrade/MQL5/Experts/面板.ex5"), QStringLiteral("面板 v2")),
             TestZip::file(QStringLiteral("korvelUpgrade/MQL5/Libraries/korvel.dll"), QStringLiteral("library v2")),
             TestZip::file(QStringLiteral("korvelUpgrade/MQL5/Libraries/korvel.json"),
                           QStringLiteral("{\"account\": \"\"}")),
             TestZip::file(QStringLiteral("korvelUpgrade/MQL5/Images/new.bmp"), QString(4000, QLatin1Char('b')),
                           QStringLiteral("stored"))},
            &error),
        qPrintable(error));
    QVERIFY2(m_signer.sign(package, QStringLiteral("v2"), &error), qPrintable(error));
    QVERIFY(UpdaterTestFolder::publishChecksum(package));

    m_oldTree =
        QStringList{QStringLiteral("Experts/own.ex5=the user's own expert"),
                    QStringLiteral("Experts/panel.ex5=expert v1"), QStringLiteral("Experts/面板.ex5=面板 v1"),
                    QStringLiteral("Libraries/korvel.dll=library v1"), QStringLiteral("Scripts/old.mq5=only in v1")};
    m_newTree = QStringList{QStringLiteral("Experts/own.ex5=the user's own expert"),
                            QStringLiteral("Experts/panel.ex5=expert v2"),
                            QStringLiteral("Experts/面板.ex5=面板 v2"),
                            QStringLiteral("Images/new.bmp=") + QString(4000, QLatin1Char('b')),
                            QStringLiteral("Libraries/korvel.dll=library v2"),
                            QStringLiteral("Scripts/old.mq5=only in v1")};
    m_oldTree.sort();
    m_newTree.sort();
}

void JournalTest::init()
{
    m_dir = std::make_unique<UpdaterTestFolder>();
    QVERIFY(m_dir->isValid());
    m_folder = m_dir->dataFolder();
    QVERIFY(prepare(m_folder));
}

void JournalTest::cleanup()
{
    m_dir.reset();
}

bool JournalTest::prepare(const QString& folder)
{
    for (const QString& file : m_oldTree) {
        const int equals = file.indexOf(QLatin1Char('='));
        if (!writeFile(folder + QStringLiteral("MQL5/") + file.left(equals), file.mid(equals + 1).toUtf8()))
            return false;
    }
    return writeFile(folder + QStringLiteral("MQL5/Libraries/korvel.json"), userConfig) &&
           QDir().mkpath(folder + QStringLiteral("korvelDownload"));
}

void JournalTest::configure(Upgrader& upgrader, const QString& folder, QStringList* log,
                            const std::function<void(const std::string&)>& journalObserver) const
{
    Q_UNUSED(folder)
    Q_UNUSED(log)
    upgrader.setProcessGroups({});
    const QString served = m_assets.filePath(QStringLiteral("served/"));
    // The server's files, as a download that went well would write them.
    upgrader.setDownloader([served](const DownloadRequest& request, const UpgradeLog&) {
        DownloadResult result;
        const QString from = served + QString::fromStdString(request.objectName);
        const QString to = QString::fromStdString(request.outputPath);
        if (!QFile::exists(from)) {
            result.status = 404;
            return result;
        }
        result.status = 200;
        result.fileOpened = true;
        result.complete = writeFile(to, readFile(from));
        return result;
    });
    if (journalObserver)
        upgrader.setJournalObserver(journalObserver);
}

UpgradeSettings JournalTest::settings() const
{
    UpgradeSettings settings;
    settings.publicKey = m_signer.publicKeyLine().toStdString();
    settings.lockWait = std::chrono::milliseconds(0);
    return settings;
}

Upgrader::Outcome JournalTest::runHere(const QString& folder, const QStringList& arguments, QStringList* log,
                                       const std::function<void()>& onDownload)
{
    Upgrader upgrader(UpgradeLog([log](const std::string& line) { *log << QString::fromStdString(line); }), settings(),
                      folder.toStdString());
    configure(upgrader, folder, log);
    upgrader.setStepObserver([onDownload](Upgrader::Step step) {
        if (step == Upgrader::Step::Download && onDownload)
            onDownload();
    });
    return runWith(upgrader, arguments);
}

int JournalTest::runInChild(const QString& folder, const QStringList& arguments, const Strike& strike, QStringList* log)
{
    return ForkedRun::run(
        [&](const ForkedRun::LineWriter& writeLine) -> int {
            Upgrader upgrader{UpgradeLog(writeLine), settings(), folder.toStdString()};
            if (strike.noRoom)
                upgrader.setFreeSpace([](const std::string&) { return std::uint64_t(0); });
            auto count = std::make_shared<int>(0);
            configure(upgrader, folder, nullptr, [strike, count](const std::string&) {
                const int now = (*count)++;
                if (strike.killAfter >= 0 && now == strike.at + strike.killAfter)
                    ::raise(SIGKILL);
                if (now != strike.at)
                    return;
                if (strike.fault == Fault::Kill)
                    ::raise(SIGKILL);
                ::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
                const rlimit bytes{1, 1};
                ::setrlimit(RLIMIT_FSIZE, &bytes);
            });
            // Ends here, with the upgrader as the run left it.
            ::_exit(int(runWith(upgrader, arguments)));
        },
        log);
}

QStringList JournalTest::pointsOf(const QStringList& arguments, bool afterUpdate)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data")) + QLatin1Char('/');
    if (!dir.isValid() || !prepare(folder))
        return {};
    QStringList log;
    if (afterUpdate && runHere(folder, {QStringLiteral("-ctp")}, &log) != Upgrader::Outcome::Done)
        return {};
    UpgradeSettings settings;
    settings.publicKey = m_signer.publicKeyLine().toStdString();
    Upgrader upgrader(UpgradeLog([&log](const std::string& line) { log << QString::fromStdString(line); }), settings,
                      folder.toStdString());
    QStringList points;
    configure(upgrader, folder, &log, [&points](const std::string& point) { points << QString::fromStdString(point); });
    const Upgrader::Outcome outcome =
        upgrader.run(arguments.first().toStdString(),
                     arguments.size() > 1 ? std::optional<std::string>(arguments.at(1).toStdString()) : std::nullopt);
    return outcome == Upgrader::Outcome::Done ? points : QStringList();
}

void JournalTest::installsAndKeepsThePrevious()
{
    QStringList log;
    QCOMPARE(runHere(m_folder, {QStringLiteral("-ctp")}, &log), Upgrader::Outcome::Done);
    QCOMPARE(log, QStringList());
    QCOMPARE(treeOf(m_folder + QStringLiteral("MQL5")), m_newTree);
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Libraries/korvel.json")), userConfig);
    // Only what the package replaced is kept, with the list of what it did.
    const QString previous = m_folder + QStringLiteral("korvelDownload/previous/");
    QCOMPARE(treeOf(previous + QStringLiteral("MQL5")),
             (QStringList{QStringLiteral("Experts/panel.ex5=expert v1"), QStringLiteral("Experts/面板.ex5=面板 v1"),
                          QStringLiteral("Libraries/korvel.dll=library v1")}));
    QCOMPARE(readFile(previous + QStringLiteral("korvelUpgrade.manifest")),
             QByteArray("11\tMQL5/Experts/panel.ex5\n11\tMQL5/Experts/面板.ex5\n01\tMQL5/Images/new.bmp\n"
                        "11\tMQL5/Libraries/korvel.dll\n"));
    QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("korvelUpgrade.journal")));
    QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("korvelDownload/previous.new")));

    // The same package again: nothing to do, and the kept files stay those of v1.
    log.clear();
    QCOMPARE(runHere(m_folder, {QStringLiteral("-ctp")}, &log), Upgrader::Outcome::NothingToDo);
    QCOMPARE(log.size(), 1);
    QVERIFY2(log.first().endsWith(QStringLiteral("; nothing to do")), qPrintable(log.first()));
    QCOMPARE(readFile(previous + QStringLiteral("MQL5/Experts/panel.ex5")), QByteArray("expert v1"));
}

void JournalTest::rollbackOnRequest()
{
    QStringList log;
    QCOMPARE(runHere(m_folder, {QStringLiteral("-ctp")}, &log), Upgrader::Outcome::Done);
    // The user changes the configuration after the update: a roll back keeps it.
    const QByteArray edited = "{\"account\": \"edited after the update\"}";
    QVERIFY(writeFile(m_folder + QStringLiteral("MQL5/Libraries/korvel.json"), edited));

    log.clear();
    QCOMPARE(runHere(m_folder, {QStringLiteral("-rollback")}, &log), Upgrader::Outcome::Done);
    QCOMPARE(log, QStringList{QStringLiteral("korvel.upgrade.Rolled back to the previous installation")});
    QCOMPARE(treeOf(m_folder + QStringLiteral("MQL5")), m_oldTree);
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Libraries/korvel.json")), edited);
    QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("MQL5/Libraries/korvel.json.bak")));

    // The files it took out are now the kept ones: a second roll back undoes the first.
    log.clear();
    QCOMPARE(runHere(m_folder, {QStringLiteral("-rollback"), QStringLiteral("-ctp")}, &log), Upgrader::Outcome::Done);
    QCOMPARE(treeOf(m_folder + QStringLiteral("MQL5")), m_newTree);
    QCOMPARE(readFile(m_folder + QStringLiteral("MQL5/Libraries/korvel.json")), edited);
}

void JournalTest::rollbackRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("logged"); // the log line starts so, after the prefix

    QTest::newRow("nothing kept for the second product")
        << QStringList{QStringLiteral("-rollback"), QStringLiteral("-talvex0616")}
        << QStringLiteral("No previous installation at ");
    QTest::newRow("an unknown product") << QStringList{QStringLiteral("-rollback"), QStringLiteral("-CTP")}
                                        << QStringLiteral("Unknown product -CTP to roll back; nothing changed");
}

void JournalTest::rollbackRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, logged);
    QStringList log;
    QCOMPARE(runHere(m_folder, {QStringLiteral("-ctp")}, &log), Upgrader::Outcome::Done);
    log.clear();

    QCOMPARE(runHere(m_folder, arguments, &log), Upgrader::Outcome::Refused);

    QCOMPARE(log.size(), 1);
    QVERIFY2(log.first().startsWith(QStringLiteral("korvel.upgrade.") + logged), qPrintable(log.first()));
    QCOMPARE(treeOf(m_folder + QStringLiteral("MQL5")), m_newTree);
}

void JournalTest::unreadableJournal_data()
{
    QTest::addColumn<QByteArray>("journal");
    QTest::newRow("a path out of the updater's folder")
        << QByteArray("korvelUpgrade journal 1\nprevious\tkorvelDownload/previous\n"
                      "entry\t11\t../../outside\tMQL5/.korvelTemp-x\tkorvelDownload/previous.new/x\nplanned\nstaged\n");
    QTest::newRow("an absolute previous folder")
        << QByteArray("korvelUpgrade journal 1\nprevious\t/tmp\nplanned\nstaged\n");
    QTest::newRow("a link to a journal elsewhere")
        << QByteArray("link:korvelUpgrade journal 1\nprevious\tkorvelDownload/previous\nplanned\n");
}

void JournalTest::unreadableJournal()
{
    QFETCH(QByteArray, journal);
    if (journal.startsWith("link:")) {
        // A journal planted as a link is neither read nor written through.
        QVERIFY(writeFile(m_dir->filePath(QStringLiteral("elsewhere")), journal.mid(5)));
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("elsewhere")),
                            m_folder + QStringLiteral("korvelUpgrade.journal")));
    } else {
        QVERIFY(writeFile(m_folder + QStringLiteral("korvelUpgrade.journal"), journal));
    }
    QStringList log;

    QCOMPARE(runHere(m_folder, {QStringLiteral("-ctp")}, &log), Upgrader::Outcome::InstallFailed);

    QCOMPARE(log,
             QStringList{QStringLiteral("korvel.upgrade.Journal ") + m_folder +
                         QStringLiteral("korvelUpgrade.journal cannot be read; the installation is left as it is")});
    QCOMPARE(treeOf(m_folder + QStringLiteral("MQL5")), m_oldTree);
    QCOMPARE(readFile(m_folder + QStringLiteral("korvelUpgrade.journal")),
             journal.startsWith("link:") ? journal.mid(5) : journal);
}

void JournalTest::faults_data()
{
    QTest::addColumn<QStringList>("arguments"); // of the run that is stopped
    QTest::addColumn<bool>("afterUpdate");      // that run follows a whole update
    QTest::addColumn<int>("fault");             // Fault
    QTest::addColumn<int>("at");                // the journal point
    QTest::addColumn<bool>("fullDisk");         // the next run has no room either
    QTest::addColumn<int>("killAfter");         // with the limit: killed that many points later

    const QStringList update{QStringLiteral("-ctp")};
    const QStringList rollback{QStringLiteral("-rollback")};
    const QStringList updatePoints = pointsOf(update, false);
    const QStringList rollbackPoints = pointsOf(rollback, true);
    QVERIFY(updatePoints.size() > 20);
    QVERIFY(rollbackPoints.size() > 20);

    const auto rows = [](const char* what, const QStringList& arguments, bool afterUpdate, const QStringList& points) {
        for (int i = 0; i < points.size(); ++i) {
            const QByteArray name = QByteArray(what) + " #" + QByteArray::number(i) + " " + points.at(i).toUtf8();
            QTest::newRow(("kill at " + name).constData())
                << arguments << afterUpdate << int(Fault::Kill) << i << false << -1;
            if (points.at(i).startsWith(QStringLiteral("record")) || points.at(i).startsWith(QStringLiteral("write")))
                QTest::newRow(("file-size limit from " + name).constData())
                    << arguments << afterUpdate << int(Fault::Limit) << i << false << -1;
            if (points.at(i).startsWith(QStringLiteral("renamed")))
                QTest::newRow(("kill at " + name + ", the next run with a full disk").constData())
                    << arguments << afterUpdate << int(Fault::Kill) << i << true << -1;
            // A record that fails once renames began starts the roll back; a kill lands inside it.
            if (points.at(i).startsWith(QStringLiteral("record in")) ||
                points.at(i).startsWith(QStringLiteral("record done")))
                for (int later : {2, 3})
                    QTest::newRow(("file-size limit from " + name + ", killed " + QByteArray::number(later) +
                                   " points into the roll back")
                                      .constData())
                        << arguments << afterUpdate << int(Fault::Limit) << i << false << later;
        }
    };
    rows("update", update, false, updatePoints);
    rows("roll back", rollback, true, rollbackPoints);
}

void JournalTest::faults()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, afterUpdate);
    QFETCH(int, fault);
    QFETCH(int, at);
    QFETCH(bool, fullDisk);
    QFETCH(int, killAfter);

    QStringList log;
    if (afterUpdate)
        QCOMPARE(runHere(m_folder, {QStringLiteral("-ctp")}, &log), Upgrader::Outcome::Done);
    // A roll back goes from the new tree to the old one.
    const QStringList before = afterUpdate ? m_newTree : m_oldTree;
    const QStringList after = afterUpdate ? m_oldTree : m_newTree;
    const QString tree = m_folder + QStringLiteral("MQL5");
    const QString config = tree + QStringLiteral("/Libraries/korvel.json");
    const QString journal = m_folder + QStringLiteral("korvelUpgrade.journal");

    log.clear();
    const int status = runInChild(m_folder, arguments, {Fault(fault), at, killAfter, false}, &log);
    if (Fault(fault) == Fault::Kill || (killAfter >= 0 && status == -SIGKILL)) {
        QCOMPARE(status, -SIGKILL);
    } else {
        // The same run's failure path: whole, and said so, unless it left the journal for the next run.
        QVERIFY2(status == int(Upgrader::Outcome::InstallFailed) || status == int(Upgrader::Outcome::ConfigAtRisk) ||
                     status == int(Upgrader::Outcome::Done),
                 qPrintable(QString::number(status) + QLatin1Char(' ') + log.join(QLatin1Char('\n'))));
        if (!QFileInfo::exists(journal)) {
            const QStringList now = treeOf(tree);
            QVERIFY2(now == before || now == after, qPrintable(now.join(QLatin1Char('\n'))));
            if (now == before)
                QVERIFY2(log.join(QLatin1Char('\n'))
                             .contains(QStringLiteral(" was rolled back: the old files are in "
                                                      "place")),
                         qPrintable(log.join(QLatin1Char('\n'))));
        }
    }
    QCOMPARE(readFile(config), userConfig);
    const bool journalLeft = QFileInfo::exists(journal);

    // The next run makes the tree whole before anything else.
    log.clear();
    QStringList recovered;
    if (fullDisk) {
        // No room at all: the roll either way needs none (it falls back where a
        // record cannot be written), and only the new package is refused for room.
        const int next = runInChild(m_folder, {QStringLiteral("-ctp")}, {Fault::Limit, 0, -1, true}, &log);
        QVERIFY2(next == int(Upgrader::Outcome::Refused) &&
                     log.join(QLatin1Char('\n')).contains(QStringLiteral(" rejected: needs ")),
                 qPrintable(log.join(QLatin1Char('\n'))));
        recovered = treeOf(tree);
    } else {
        runHere(m_folder, {QStringLiteral("-ctp")}, &log, [&] { recovered = treeOf(tree); });
    }
    QVERIFY2(recovered == before || recovered == after, qPrintable(recovered.join(QLatin1Char('\n'))));
    const QString said = log.join(QLatin1Char('\n'));
    if (journalLeft) {
        const QString way = recovered == after ? QStringLiteral(" rolled forward: the new files are installed")
                                               : QStringLiteral(" rolled back: ");
        QVERIFY2(said.contains(QStringLiteral("korvel.upgrade.Interrupted ")) && said.contains(way), qPrintable(said));
    } else {
        QVERIFY2(!said.contains(QStringLiteral("Interrupted")), qPrintable(said));
    }
    QVERIFY(!QFileInfo::exists(journal));
    QCOMPARE(readFile(config), userConfig);

    if (!fullDisk) {
        // And that run ends with the update in place and nothing left over.
        QCOMPARE(treeOf(tree), m_newTree);
        QCOMPARE(readFile(config), userConfig);
        QVERIFY(!QFileInfo::exists(config + QStringLiteral(".bak")));
        const QStringList leftovers = UpdaterTestFolder::temporaryFilesBelow(m_folder);
        QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(QLatin1Char('\n'))));
        QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("korvelDownload/previous.new")));
    }
}

int main(int argc, char** argv)
{
    // Inside a namespace of its own a stray kill can only reach this test's processes.
    const QString note = PidNamespace::enter(argc, argv);
    QCoreApplication app(argc, argv);
    JournalTest test(note);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_journal.moc"
