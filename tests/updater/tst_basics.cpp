// The updater's pieces that need no server and no process: the product table,
// the settings file, the log, the file copy, the digest, the lock and the
// temporary names.

#include "tests/updater/UpdaterTestFolder.h"
#include "updater/PathCopier.h"
#include "updater/ProductPlan.h"
#include "updater/Sha256.h"
#include "updater/TemporaryName.h"
#include "updater/UpgradeLock.h"
#include "updater/UpgradeLog.h"
#include "updater/UpgradeSettings.h"
#include "updater/UpgradeSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Plain function pointers to the static helpers, so the tests call them without the class name. No
// UpdaterTestFolder object is made here; each test that needs a folder takes its own
// QTemporaryDir.
const auto writeFile = &UpdaterTestFolder::writeFile;
const auto readFile = &UpdaterTestFolder::readFile;

// The updater takes paths and texts as std::string. toStdString() gives UTF-8, so a path with
// Chinese characters reaches it as 3-byte sequences, whatever the system's code page.
std::string local(const QString& text)
{
    return text.toStdString();
}

// The settings of a file whose second line is `line` (after "user=u"), and
// its problems; none when the file could not be written.
std::optional<UpgradeSettings> settingsWithLine(const QByteArray& line, std::vector<std::string>* problems)
{
    // The folder is removed when the function returns, so the caller gets the parsed values and no
    // file. A relative caBundle given in `line` would point into a folder that is gone.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("korvelUpgrade.ini"));
    if (!dir.isValid() || !writeFile(path, "user=u\n" + line + "\n"))
        return std::nullopt;
    return UpgradeSettings::load(local(path), problems);
}

} // namespace

// Qt Test calls each private slot as a test, and a slot named `x_data` first to fill the rows that
// `x` then runs through one at a time. There are no data members, so nothing passes from one test
// to the next: each builds the files it needs in a folder of its own, which goes with it.
class BasicsTest : public QObject {
    Q_OBJECT

private slots:
    void productTable_data();
    void productTable();
    void settingsFile();
    void settingsProblemsNeverQuoteTheLine();
    void settingsLimits_data();
    void settingsLimits();
    void settingsSignature_data();
    void settingsSignature();
    void pathKinds_data();
    void pathKinds();
    void shippedSettingsLoad();
    void logLines();
    void logFallsBackWhenFileCannotTakeLine();
    void sha256_data();
    void sha256();
    void lockIsExclusive();
    void leftoversRemoved();
    void copyNeverFollowsLinksInTree();
    void copy_data();
    void copy();
    void copyPathLimit_data();
    void copyPathLimit();
};

// Each row must stream its values in the order and with the types of the columns. A plain literal
// is stored as a QString, which suits the text columns; the argument column holds bytes and so
// needs an explicit QByteArray.
void BasicsTest::productTable_data()
{
    // Tells a missing argument from an empty one: false becomes std::nullopt in productTable, true
    // with "" becomes an empty string.
    QTest::addColumn<bool>("hasArgument");
    QTest::addColumn<QByteArray>("argument");
    // Paths are relative to the updater's folder, which productTable puts in front. Empty means
    // the plan must hold an empty string there.
    QTest::addColumn<QString>("download");
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("config");

    // The tree lies below the download folder, under the top folder of the product's ZIP:
    // "korvelUpgrade" for one and "talvex" for the other.
    const QString ctpTree = QStringLiteral("korvelDownload/korvelUpgrade/MQL5");
    const QString talvexTree = QStringLiteral("dravonDownload/talvex/MQL5");
    QTest::newRow("panel product") << true << QByteArray("-ctp") << "korvelDownload/"
                                   << "korvelUpgrade.zip"
                                   << "ctp.host:8443" << ctpTree << "MQL5/Libraries/korvel.json";
    QTest::newRow("second product") << true << QByteArray("-talvex0616") << "dravonDownload/"
                                    << "talvex.zip"
                                    << "talvex.host" << talvexTree << "MQL5/Libraries/talvex.json";
    // An argument that names no product: the default download folder and nothing else.
    const auto noProduct = [](const char* name, bool hasArgument, const QByteArray& argument) {
        // The four empty columns are package, host, tree and config, so a plan without a product
        // has no server to ask and nothing to install.
        QTest::newRow(name) << hasArgument << argument << "dravonDownload/"
                            << ""
                            << ""
                            << ""
                            << "";
    };
    noProduct("no argument", false, QByteArray());
    noProduct("empty argument", true, QByteArray(""));
    // This row and the three below are near misses. They fail if the match ignores case, trims
    // blanks or compares only a beginning: "-talvex" is shorter than the real argument,
    // "-talvex06160" one digit longer.
    noProduct("case differs", true, QByteArray("-CTP"));
    noProduct("trailing blank", true, QByteArray("-ctp "));
    noProduct("prefix only", true, QByteArray("-talvex"));
    noProduct("longer", true, QByteArray("-talvex06160"));
}

void BasicsTest::productTable()
{
    QFETCH(bool, hasArgument);
    QFETCH(QByteArray, argument);
    QFETCH(QString, download);
    QFETCH(QString, package);
    QFETCH(QString, host);
    QFETCH(QString, tree);
    QFETCH(QString, config);

    // The two hosts differ, so a plan that took the other product's host would show. The one with
    // a port must come through whole, as "ctp.host:8443".
    UpgradeSettings settings;
    settings.ctpHost = "ctp.host:8443";
    settings.talvexHost = "talvex.host";
    // A folder with non-ASCII text: its bytes pass through unchanged.
    const std::string folder = "/data/终端 A/";
    const ProductPlan plan = ProductPlan::forArgument(
        hasArgument ? std::optional<std::string>(argument.toStdString()) : std::nullopt, folder, settings);

    // An empty path stays empty and does not turn into the bare folder. "korvelDownload/" becomes
    // "/data/终端 A/korvelDownload/", while "" stays "".
    auto prefixed = [&](const QString& path) { return path.isEmpty() ? std::string() : folder + local(path); };
    QCOMPARE(plan.downloadFolder, prefixed(download));
    QCOMPARE(plan.packageName, local(package));
    // Without a product the package name is empty, so the expected path is the download folder
    // itself: "dravonDownload/" + "" below `folder`.
    QCOMPARE(plan.packagePath(), prefixed(download + package));
    QCOMPARE(plan.host, local(host));
    QCOMPARE(plan.unpackedTree, prefixed(tree));
    QCOMPARE(plan.configFile, prefixed(config));
    // The case without a configuration is kept apart, as ".bak" added to an empty path would
    // expect a file of that name.
    QCOMPARE(plan.configBackup, config.isEmpty() ? std::string() : prefixed(config) + ".bak");
}

void BasicsTest::settingsFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("korvelUpgrade.ini"));
    // One file with the forms the parser must take: a byte order mark, CRLF and LF line ends, a
    // section heading, both comment signs, blanks around key and value, and an empty line. The
    // mark is written as hex escapes, which run on over following hex digits; the ";" after it
    // ends the last one.
    QVERIFY(writeFile(path, "\xEF\xBB\xBF; comment\r\n[server]\r\n  ctpHost = a.example:8443 \r\n"
                            "talvexHost=b.example\r\n# other comment\nuser=trader one\npassword= p=ss;word \n"
                            "caBundle=certs/ca.pem\n\n"));

    std::vector<std::string> problems;
    const UpgradeSettings settings = UpgradeSettings::load(local(path), &problems);
    // The heading, the comments and the empty line are skipped without being reported as problems.
    QCOMPARE(problems.size(), size_t(0));
    QCOMPARE(settings.ctpHost, std::string("a.example:8443"));
    QCOMPARE(settings.talvexHost, std::string("b.example"));
    QCOMPARE(settings.user, std::string("trader one"));
    // The line splits at its first "=", so the second one belongs to the value, and a ";" inside a
    // value starts no comment. " p=ss;word " loses just its outer blanks.
    QCOMPARE(settings.password, std::string("p=ss;word"));
#if !defined(_WIN32) // the Windows download takes the system's store; the setting is not read there
    // A relative bundle path is taken from the settings file's folder, not from the current
    // folder.
    QCOMPARE(settings.caBundle, local(dir.filePath(QStringLiteral("certs/ca.pem"))));
#endif

    // Emptied so that the count below belongs to the second load alone.
    problems.clear();
    const UpgradeSettings missing = UpgradeSettings::load(local(dir.filePath(QStringLiteral("none.ini"))), &problems);
    QCOMPARE(problems.size(), size_t(1));
    QVERIFY(problems.front().find("Cannot read settings file") == 0);
    // A missing file still yields a settings object, with empty texts; the problem list is what
    // tells the caller.
    QVERIFY(missing.ctpHost.empty() && missing.password.empty());
}

void BasicsTest::settingsProblemsNeverQuoteTheLine()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("korvelUpgrade.ini"));
    QVERIFY(writeFile(path, "user=u\npasword=Secret-1\nSecret-2\ncaBundle=/abs/ca.pem\n"));

    std::vector<std::string> problems;
    const UpgradeSettings settings = UpgradeSettings::load(local(path), &problems);
    // The whole list is compared, so a third message fails the test as much as a message that
    // repeats part of a line.
    QCOMPARE(problems, (std::vector<std::string>{"Unknown setting on line 2", "Bad settings line 3"}));
    // The good lines before and after the two bad ones still count: a bad line is passed over and
    // does not end the reading.
    QCOMPARE(settings.user, std::string("u"));
    QVERIFY(settings.password.empty());
#if !defined(_WIN32)
    QCOMPARE(settings.caBundle, std::string("/abs/ca.pem"));
#endif
}

void BasicsTest::shippedSettingsLoad()
{
    // The build must set KORVEL_BIN_DIR to the folder with the shipped file. When it is unset the
    // path shrinks to "/korvelUpgrade.ini".
    const QString path = qEnvironmentVariable("KORVEL_BIN_DIR") + QStringLiteral("/korvelUpgrade.ini");
    std::vector<std::string> problems;
    const UpgradeSettings settings = UpgradeSettings::load(local(path), &problems);
    // The message may be evaluated even when the check holds, and front() of an empty vector is
    // undefined, hence the second test of empty().
    QVERIFY2(problems.empty(), problems.empty() ? "" : problems.front().c_str());
    QVERIFY(!settings.ctpHost.empty());
    QVERIFY(!settings.talvexHost.empty());
    QVERIFY(!settings.user.empty());
    QVERIFY(!settings.password.empty());
    // No bundle is named, so the shipped file leaves the choice of trusted certificates to the
    // download code.
    QVERIFY(settings.caBundle.empty());
#if !defined(_WIN32) // Windows keeps access in ACLs, which these bits do not show
    // It holds the server's password: readable by its owner only.
    QCOMPARE(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
#endif
    // Five minutes are 300000 ms, the same value the "defaults" row of settingsLimits expects when
    // the file has no such line.
    QCOMPARE(settings.downloadDeadline, std::chrono::milliseconds(std::chrono::minutes(5)));
    QVERIFY(!settings.requireChecksum);
    // Shipped without a key: a product sets its own.
    QVERIFY(settings.publicKey.empty());
    // The switch is on although no key is shipped. The "no key set" row in tst_flow.cpp shows the
    // effect: such a package is installed and the log says that it is not signed.
    QVERIFY(settings.requireSignature);
}

void BasicsTest::settingsLimits_data()
{
    QTest::addColumn<QByteArray>("line");
    // The file gives seconds and megabytes; the columns hold what the settings keep, milliseconds
    // and bytes. "downloadDeadlineSeconds=2" becomes 2000.
    QTest::addColumn<qint64>("deadlineMs");
    QTest::addColumn<qint64>("lockWaitMs");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<bool>("required");
    QTest::addColumn<bool>("problem");

    // The defaults. A refused value must leave its default in place, so the rows with a problem
    // repeat them. 512 megabytes are 512 * 1048576 = 536870912 bytes.
    const qint64 deadline = 300000, wait = 60000, bytes = qint64(512) << 20;
    // With this line the file names the user twice, and no problem is expected: a repeated setting
    // is not an error.
    QTest::newRow("defaults") << QByteArray("user=u") << deadline << wait << bytes << false << false;
    QTest::newRow("deadline") << QByteArray("downloadDeadlineSeconds=2") << qint64(2000) << wait << bytes << false
                              << false;
    QTest::newRow("deadline 0 refused") << QByteArray("downloadDeadlineSeconds=0") << deadline << wait << bytes << false
                                        << true;
    // Zero is allowed here, unlike for the deadline: it means one try at the lock without waiting,
    // as lockIsExclusive uses it.
    QTest::newRow("lock wait 0: no wait")
        << QByteArray("lockWaitSeconds=0") << deadline << qint64(0) << bytes << false << false;
    // 3 << 20 is 3145728 bytes.
    QTest::newRow("size bound") << QByteArray("maxUnpackedMegabytes=3") << deadline << wait << qint64(3 << 20) << false
                                << false;
    QTest::newRow("size bound 0 refused")
        << QByteArray("maxUnpackedMegabytes=0") << deadline << wait << bytes << false << true;
    QTest::newRow("checksum required") << QByteArray("requireChecksum=1") << deadline << wait << bytes << true << false;
    // Only 0 and 1 count as a switch. "yes" is reported and does not turn the requirement on.
    QTest::newRow("checksum switch not 0 or 1")
        << QByteArray("requireChecksum=yes") << deadline << wait << bytes << false << true;
    // A negative wait is refused and not cut to 0, so the 60000 ms stay.
    QTest::newRow("negative") << QByteArray("lockWaitSeconds=-1") << deadline << wait << bytes << false << true;
    // About 10^14 seconds are 10^17 ms, which still fits in 64 bits, so a test for 64-bit overflow
    // alone would let this value in.
    QTest::newRow("huge") << QByteArray("downloadDeadlineSeconds=99999999999999") << deadline << wait << bytes << false
                          << true;
}

void BasicsTest::settingsLimits()
{
    QFETCH(QByteArray, line);
    QFETCH(qint64, deadlineMs);
    QFETCH(qint64, lockWaitMs);
    QFETCH(qint64, maxBytes);
    QFETCH(bool, required);
    QFETCH(bool, problem);

    std::vector<std::string> problems;
    const std::optional<UpgradeSettings> settings = settingsWithLine(line, &problems);
    // Checked before the first use of `->`, which is undefined on an empty optional. The macro
    // leaves the test here if the file could not be written.
    QVERIFY(settings);
    // The casts give both sides the same type, which QCOMPARE asks for, and numbers it can print
    // on failure.
    QCOMPARE(qint64(settings->downloadDeadline.count()), deadlineMs);
    QCOMPARE(qint64(settings->lockWait.count()), lockWaitMs);
    QCOMPARE(qint64(settings->maxUnpackedBytes), maxBytes);
    QCOMPARE(settings->requireChecksum, required);
    // Comparing the complete list also catches a message on a row that expects none.
    QCOMPARE(problems, problem ? std::vector<std::string>{"Bad value on line 2"} : std::vector<std::string>{});
}

void BasicsTest::settingsSignature_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("publicKey");
    QTest::addColumn<bool>("required");
    QTest::addColumn<bool>("problem");

    // The settings keep the key as text and do not judge it. The "a key setting that is no key"
    // row in tst_flow.cpp gets its refusal later, at the package check.
    const QString key = QStringLiteral("RWTdlBRf0ndAcprttkVKc5rUMWIH+TEr42T5gUlM7rlN3ua61vNgZ5tt");
    QTest::newRow("defaults: no key, required once one is set") << QByteArray("user=u") << QString() << true << false;
    // Two blanks before the key and one after it; all three must go.
    QTest::newRow("a key, blanks around it")
        << QByteArray("publicKey =  " + key.toLatin1() + " ") << key << true << false;
    QTest::newRow("signatures not yet required") << QByteArray("requireSignature=0") << QString() << false << false;
    // "no" is not read as off. The value stays true, so a mistyped switch does not lift the
    // requirement for signatures.
    QTest::newRow("switch not 0 or 1: the default stays")
        << QByteArray("requireSignature=no") << QString() << true << true;
}

void BasicsTest::settingsSignature()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, publicKey);
    QFETCH(bool, required);
    QFETCH(bool, problem);

    std::vector<std::string> problems;
    const std::optional<UpgradeSettings> settings = settingsWithLine(line, &problems);
    QVERIFY(settings);
    QCOMPARE(QString::fromStdString(settings->publicKey), publicKey);
    QCOMPARE(settings->requireSignature, required);
    QCOMPARE(problems, problem ? std::vector<std::string>{"Bad value on line 2"} : std::vector<std::string>{});
}

void BasicsTest::pathKinds_data()
{
    QTest::addColumn<QString>("name"); // below the test folder, which holds "folder/", "file" and the links
    // Kept as an int so that the enum needs no registration with Qt's meta-type system.
    QTest::addColumn<int>("kind");     // UpgradeSystem::PathKind

    using Kind = UpgradeSystem::PathKind;
    QTest::newRow("missing") << "none" << int(Kind::Missing);
    // A missing parent counts as missing too, not as an error of its own, so a caller can ask
    // about a deep path before its folders exist.
    QTest::newRow("below a missing folder") << "none/deeper" << int(Kind::Missing);
    QTest::newRow("a folder") << "folder" << int(Kind::Folder);
    QTest::newRow("a file") << "file" << int(Kind::File);
    QTest::newRow("a Chinese file name") << "folder/面板.ex5" << int(Kind::File);
#if !defined(_WIN32)
    // The kind is that of the link itself, wherever it leads. A caller that wants a file or a
    // folder therefore does not get there through a link.
    QTest::newRow("a link to a file") << "linkToFile" << int(Kind::Other);
    QTest::newRow("a link to a folder") << "linkToFolder" << int(Kind::Other);
    // A link without a target is still something at that path. Reported as Missing, it would look
    // like a free place.
    QTest::newRow("a link to nothing") << "linkToNothing" << int(Kind::Other);
    // The parent exists but is no folder, so nothing can lie below it.
    QTest::newRow("below a file") << "file/deeper" << int(Kind::Missing);
#endif
}

void BasicsTest::pathKinds()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("file")), "x"));
    // Also makes "folder" on the way, which the rows "a folder" and "a link to a folder" need.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("folder/面板.ex5")), "x"));
#if !defined(_WIN32)
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("file")), dir.filePath(QStringLiteral("linkToFile"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("folder")), dir.filePath(QStringLiteral("linkToFolder"))));
    // "none" is not created, so this link has no target, and the row "missing" can use the same
    // name.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("none")), dir.filePath(QStringLiteral("linkToNothing"))));
#endif
    QCOMPARE(int(UpgradeSystem::kindOf(local(dir.filePath(name)))), kind);
}

void BasicsTest::logLines()
{
    // Shared, because the log keeps a copy of the lambda: the vector lives as long as the last
    // holder of it.
    auto lines = std::make_shared<std::vector<std::string>>();
    UpgradeLog memory([lines](const std::string& line) { lines->push_back(line); });
    memory.write("Copy failed");
    // The log puts "korvel.upgrade." in front and hands the sink a line without a line end; the
    // file sink adds the "\n", as the check of the file below shows.
    QCOMPARE(*lines, std::vector<std::string>{"korvel.upgrade.Copy failed"});

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("upgrade.log"));
    qputenv("KORVEL_UPGRADE_LOG", file.toUtf8());
    const UpgradeLog fromEnvironment = UpgradeLog::fromEnvironment();
    // Unset before the first write, so that the line reaches the file only if the path was read
    // when the log was made. It also keeps the variable out of the tests that follow.
    qunsetenv("KORVEL_UPGRADE_LOG");
    fromEnvironment.write("WinHttpConnect error 3");
    // A second log on the same file must append. If it started the file anew, the first line would
    // be missing below.
    UpgradeLog::toFile(local(file)).write("Failed to open output file");
    QCOMPARE(readFile(file), QByteArray("korvel.upgrade.WinHttpConnect error 3\n"
                                        "korvel.upgrade.Failed to open output file\n"));
}

void BasicsTest::logFallsBackWhenFileCannotTakeLine()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto lines = std::make_shared<std::vector<std::string>>();
    const UpgradeLog::Sink fallback = [lines](const std::string& line) { lines->push_back(line); };

    // A folder where the file should be: the line goes to the fallback.
    UpgradeLog::toFile(local(dir.path()), fallback).write("Copy failed");
    QCOMPARE(*lines, std::vector<std::string>{"korvel.upgrade.Copy failed"});

    // Emptied so that the next check shows whether the good file sent anything to the fallback as
    // well.
    lines->clear();
    const QString file = dir.filePath(QStringLiteral("upgrade.log"));
    UpgradeLog::toFile(local(file), fallback).write("Copy failed");
    // A line goes to one place: the fallback stays unused when the file takes it.
    QVERIFY(lines->empty());
    QCOMPARE(readFile(file), QByteArray("korvel.upgrade.Copy failed\n"));
}

void BasicsTest::sha256_data()
{
    // The message is `piece` repeated `repeat` times; the last row makes 1000 * 1000 bytes without
    // a long literal.
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<QByteArray>("digest");

    QTest::newRow("empty") << QByteArray() << 1
                           << QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    QTest::newRow("abc") << QByteArray("abc") << 1
                         << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // SHA-256 works on blocks of 64 bytes and adds one marker byte and an 8-byte length. 56 + 1 +
    // 8 = 65 is one too many for a single block; 55 bytes would still fit.
    QTest::newRow("56 bytes: padding needs a second block")
        << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq") << 1
        << QByteArray("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    QTest::newRow("a million a, fed in odd pieces")
        << QByteArray(1000, 'a') << 1000
        << QByteArray("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

void BasicsTest::sha256()
{
    QFETCH(QByteArray, piece);
    QFETCH(int, repeat);
    QFETCH(QByteArray, digest);

    Sha256 sha;
    QByteArray whole;
    for (int i = 0; i < repeat; ++i) {
        // Split unevenly so block edges fall inside pieces.
        const int cut = piece.size() / 3;
        // "abc" goes in as "a" and "bc", 1000 bytes as 333 and 667. 333 is 5 * 64 + 13, so 13
        // bytes must wait inside the object for the next call. An empty piece gives two calls of
        // length 0, which must change nothing.
        sha.update(piece.constData(), size_t(cut));
        sha.update(piece.constData() + cut, size_t(piece.size() - cut));
        // Collected so that the same message can go through ofFile and must give the same digest
        // as the piecewise way.
        whole += piece;
    }
    QCOMPARE(QByteArray::fromStdString(Sha256::hex(sha.finish())), digest);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("data"));
    QVERIFY(writeFile(file, whole));
    // The result holds the digest and the number of bytes read, or nothing when the file cannot be
    // read, as the last check of this test shows.
    const auto ofFile = Sha256::ofFile(local(file));
    QVERIFY(ofFile);
    QCOMPARE(QByteArray::fromStdString(Sha256::hex(ofFile->first)), digest);
    QCOMPARE(qint64(ofFile->second), qint64(whole.size()));
    QVERIFY(!Sha256::ofFile(local(dir.filePath(QStringLiteral("none")))));
}

void BasicsTest::lockIsExclusive()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = local(dir.filePath(QString::fromLatin1(UpgradeLock::fileName)));
    std::string error;
    // A wait of 0 means a single try. The lock is held as long as `first` holds its value.
    std::optional<UpgradeLock> first = UpgradeLock::acquire(path, std::chrono::milliseconds(0), &error);
    QVERIFY2(first, error.c_str());

    // A second holder waits the bounded time (slept through the seam) and gives up.
    std::chrono::milliseconds slept(0);
    // Adds up the pauses where a real run would sleep, so the one-second wait costs the test no
    // time.
    const auto sleep = [&slept](std::chrono::milliseconds pause) { slept += pause; };
    // Both locks are asked for by the same process. A lock that belongs to a process as a whole,
    // such as POSIX fcntl records, would be granted a second time here.
    QVERIFY(!UpgradeLock::acquire(path, std::chrono::milliseconds(1000), &error, sleep));
    // The pauses add up to exactly the allowed wait, neither less nor beyond it.
    QCOMPARE(qint64(slept.count()), qint64(1000));
    QVERIFY2(error.find("Another korvelUpgrade holds " + path) == 0, error.c_str());

    // Destroying the holder releases the lock. The lock file stays, as its permissions are read
    // below, so its mere existence must not count as being locked.
    first.reset();
    QVERIFY(UpgradeLock::acquire(path, std::chrono::milliseconds(0), &error));
#if !defined(_WIN32)
    // Qt reports the current user's rights in the ReadUser and WriteUser bits besides the owner's,
    // so those are masked out. What is left must be read and write for the owner and nothing for
    // group or others.
    QCOMPARE(QFileInfo(dir.filePath(QString::fromLatin1(UpgradeLock::fileName))).permissions() &
                 ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
#endif

    // The parent folder is missing and is not made. This is reported with another text than a lock
    // in use, and without waiting for it.
    QVERIFY(
        !UpgradeLock::acquire(local(dir.filePath(QStringLiteral("none/lock"))), std::chrono::milliseconds(0), &error));
    QVERIFY2(error.find("Cannot open lock file") == 0, error.c_str());
}

void BasicsTest::leftoversRemoved()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("download"));
    const QString outside = dir.filePath(QStringLiteral("outside/.korvelTemp-keep"));
    QVERIFY(writeFile(root + QStringLiteral("/.korvelTemp-korvelUpgrade.zip-12-0"), "half"));
    QVERIFY(writeFile(root + QStringLiteral("/korvelUpgrade/MQL5/Experts/.korvelTemp-a.ex5-12-1"), "half"));
    QVERIFY(writeFile(root + QStringLiteral("/korvelUpgrade/MQL5/Experts/a.ex5"), "whole"));
    QVERIFY(writeFile(outside, "not ours to remove"));
    // The linked folder holds a file with the updater's prefix. A search that followed the link
    // would remove it and count 3 instead of 2.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside")), root + QStringLiteral("/link")));

    QCOMPARE(TemporaryName::removeLeftovers(local(root)), size_t(2));
    QVERIFY(!QFile::exists(root + QStringLiteral("/.korvelTemp-korvelUpgrade.zip-12-0")));
    QVERIFY(!QFile::exists(root + QStringLiteral("/korvelUpgrade/MQL5/Experts/.korvelTemp-a.ex5-12-1")));
    QCOMPARE(readFile(root + QStringLiteral("/korvelUpgrade/MQL5/Experts/a.ex5")), QByteArray("whole"));
    QCOMPARE(readFile(outside), QByteArray("not ours to remove"));

    // Asked twice for the same target: the names must differ, or two writers of one file would
    // share a temporary file.
    const QString first = QString::fromStdString(TemporaryName::beside(local(root + QStringLiteral("/a.json"))));
    const QString second = QString::fromStdString(TemporaryName::beside(local(root + QStringLiteral("/a.json"))));
    QVERIFY(first != second);
    // In the target's own folder, so that the finished file can be renamed over the target within
    // one filesystem.
    QCOMPARE(QFileInfo(first).absolutePath(), root);
    // The prefix is the one removeLeftovers looks for, so a file left by a run that was cut short
    // can be found and cleared by a later one.
    QVERIFY(QFileInfo(first).fileName().startsWith(QStringLiteral(".korvelTemp-a.json-")));
}

void BasicsTest::copyNeverFollowsLinksInTree()
{
#if defined(_WIN32)
    QSKIP("QFile::link makes shell shortcuts on Windows, not links of the file system");
#endif
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString tree = dir.filePath(QStringLiteral("download/pkg/MQL5"));
    QVERIFY(writeFile(tree + QStringLiteral("/Experts/panel.ex5"), "v2"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("secret/key.txt")), "secret"));
    // Planted: a file link and a folder link leading out of the download folder.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("secret/key.txt")), tree + QStringLiteral("/Experts/leak.ex5")));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("secret")), tree + QStringLiteral("/Include")));
    // The separator at the end marks the folder to copy into. The tree keeps its own name, so it
    // arrives as data/MQL5.
    const QString target = dir.filePath(QStringLiteral("data")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(target));

    // The links are skipped and the rest is copied, yet the result is false: a caller must take
    // false as "not complete", not as "nothing was written".
    QVERIFY(!PathCopier::copy(local(tree), local(target)));
    QCOMPARE(readFile(target + QStringLiteral("MQL5/Experts/panel.ex5")), QByteArray("v2"));
    QVERIFY(!QFileInfo::exists(target + QStringLiteral("MQL5/Experts/leak.ex5")));
    // exists() looks through a link and is false for one without a target, so a link copied as a
    // link could slip past it. isSymLink() sees the link itself.
    QVERIFY(!QFileInfo(target + QStringLiteral("MQL5/Experts/leak.ex5")).isSymLink());
    QVERIFY(!QFileInfo::exists(target + QStringLiteral("MQL5/Include")));
}

void BasicsTest::copy_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("ok");
    // Files after the copy, "path=content", sorted; the source tree is
    // src/MQL5/{a.txt, Libraries/b.dll} and dst/MQL5/{a.txt=old, keep.txt}.
    QTest::addColumn<QStringList>("expected");

    // Expected whenever the copy is refused: no file changed and no empty file left at the
    // destination.
    const QStringList untouched = {"dst/MQL5/a.txt=old", "dst/MQL5/keep.txt=mine"};
    // "dst/" already holds an MQL5 folder. Files of the same name are replaced, others stay, so
    // keep.txt survives. "Libraries" sorts before "a.txt" because capitals come first in code
    // order.
    QTest::newRow("folder merges into a folder of its name")
        << "src/MQL5"
        << "dst/" << true
        << QStringList{"dst/MQL5/Libraries/b.dll=lib", "dst/MQL5/a.txt=new", "dst/MQL5/keep.txt=mine"};
    // dst/x/y does not exist and is made. Since the destination is no folder, its last part
    // becomes the file's new name.
    QTest::newRow("file onto a new file in new folders")
        << "src/MQL5/a.txt"
        << "dst/x/y/a.bak" << true << QStringList{"dst/MQL5/a.txt=old", "dst/MQL5/keep.txt=mine", "dst/x/y/a.bak=new"};
    QTest::newRow("file replaces a file")
        << "src/MQL5/a.txt"
        << "dst/MQL5/keep.txt" << true << QStringList{"dst/MQL5/a.txt=old", "dst/MQL5/keep.txt=new"};
    // The destination is an existing folder, so the file goes into it under its own name and the
    // folder is not replaced.
    QTest::newRow("file into an existing folder")
        << "src/MQL5/Libraries/b.dll"
        << "dst/MQL5" << true << QStringList{"dst/MQL5/a.txt=old", "dst/MQL5/b.dll=lib", "dst/MQL5/keep.txt=mine"};
    QTest::newRow("missing source") << "src/none.json"
                                    << "dst/none.json.bak" << false << untouched;
    QTest::newRow("missing tree") << "src/other/MQL5"
                                  << "dst/" << false << untouched;
    QTest::newRow("empty source") << ""
                                  << "dst/" << false << untouched;
    QTest::newRow("empty destination") << "src/MQL5/a.txt"
                                       << "" << false << untouched;
}

void BasicsTest::copy()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, ok);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("src/MQL5/a.txt")), "new"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("src/MQL5/Libraries/b.dll")), "lib"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("dst/MQL5/a.txt")), "old"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("dst/MQL5/keep.txt")), "mine"));

    // An empty path is passed on empty. Joined to the test folder it would name that folder, and
    // the rows with an empty side would test something else.
    auto absolute = [&](const QString& path) { return path.isEmpty() ? std::string() : local(dir.filePath(path)); };
    QCOMPARE(PathCopier::copy(absolute(from), absolute(to)), ok);

    QStringList files;
    QDirIterator it(dir.filePath(QStringLiteral("dst")), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Given relative to the test folder, whose name changes with each run, so the result can
        // be compared with the rows' fixed texts.
        files << QDir(dir.path()).relativeFilePath(path) + QLatin1Char('=') + QString::fromUtf8(readFile(path));
    }
    // The iterator promises no order, while the comparison depends on it.
    files.sort();
    QCOMPARE(files, expected);
}

void BasicsTest::copyPathLimit_data()
{
    QTest::addColumn<int>("sourceLength");
    QTest::addColumn<int>("targetLength");
    QTest::addColumn<bool>("wide"); // names of 3-byte characters: the limit counts characters
    QTest::addColumn<bool>("ok");

    QTest::newRow("both 259") << 259 << 259 << false << true;
    // In this row and the next just one of the two paths is too long; either is enough for a
    // refusal.
    QTest::newRow("source 260") << 260 << 200 << false << false;
    QTest::newRow("target 260") << 200 << 260 << false << false;
    // U+6587 takes 3 bytes in UTF-8, so a limit on bytes would refuse this path although it has
    // 259 characters.
    QTest::newRow("259 characters, 600 bytes") << 259 << 259 << true << true;
    QTest::newRow("260 characters of 3 bytes") << 200 << 260 << true << false;
}

void BasicsTest::copyPathLimit()
{
    QFETCH(int, sourceLength);
    QFETCH(int, targetLength);
    QFETCH(bool, wide);
    QFETCH(bool, ok);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Pads a path in dir to `length` characters with folders of at most 50.
    auto pathOf = [&](const QString& tag, int length) {
        // Without padding the path is the test folder plus the tag. If the system's temporary
        // folder is already longer than `length`, the loop adds nothing and the size check further
        // down reports it.
        QString path = dir.path() + QLatin1Char('/') + tag;
        const QChar fill = wide ? QChar(0x6587) : QLatin1Char('x');
        while (path.size() < length) {
            // A full step adds 51 characters, the slash and 50 more. With 120 left it takes 51 and
            // 51, then a slash and 17. With 1 left only a letter fits, as a slash alone would name
            // no file. Splitting into folders keeps each name far below the usual 255 bytes: 50
            // wide characters are 150.
            const int room = length - path.size();
            if (room > 51)
                path += QLatin1Char('/') + QString(50, fill);
            else if (room > 1)
                path += QLatin1Char('/') + QString(room - 1, fill);
            else
                path += fill;
        }
        return path;
    };
    // Different tags keep source and target from being the same path or lying inside one another.
    const QString source = pathOf(QStringLiteral("s"), sourceLength);
    const QString target = pathOf(QStringLiteral("t"), targetLength);
    // The rows stand on the exact lengths, so a wrong length must fail here and not pass as a
    // refusal for another reason. The fill characters take one UTF-16 unit each, so size() counts
    // characters.
    QVERIFY(source.size() == sourceLength && target.size() == targetLength);
    // The input is UTF-8, so the count must skip continuation bytes: 260 for the wide target, not
    // its larger number of bytes.
    QCOMPARE(PathCopier::characterCount(local(target)), size_t(targetLength));
    // Must succeed even for the source of 260 characters, so that the refusal comes from the limit
    // and not from a missing file.
    QVERIFY(writeFile(source, "payload"));

    QCOMPARE(PathCopier::copy(local(source), local(target)), ok);
    // A refusal leaves nothing at the target, and a true result means that the file is there.
    QCOMPARE(QFile::exists(target), ok);
    if (ok)
        QCOMPARE(readFile(target), QByteArray("payload"));
    // A refused path is never shortened into a copy elsewhere.
    QCOMPARE(QFile::exists(target.left(PathCopier::maxPathLength)), ok && targetLength <= 259);
}

// Makes a main() with a QCoreApplication, so no display is needed. The .moc file is included after
// it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(BasicsTest)
#include "tst_basics.moc"
