// Unpacking of update packages written by an independent ZIP writer: unsafe
// names, links out of the destination, damaged entries.

#include "tests/updater/HttpsTestServer.h"
#include "tests/updater/TestZip.h"
#include "tests/updater/UpdaterTestFolder.h"
#include "updater/PackageChecker.h"
#include "updater/PackageUnpacker.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Short names for the shared helpers. The tests write to paths several folders deep in a fresh
// temporary folder, so they rely on writeFile making the missing parents.
const auto writeFile = &UpdaterTestFolder::writeFile;
const auto readFile = &UpdaterTestFolder::readFile;

// Every file below `root` (links not followed) as "relative/path=content", sorted.
QStringList filesBelow(const QString& root)
{
    QStringList files;
    // Hidden and system files are included so that leftovers under such names show up too. Folders
    // are not listed, so a test that expects an empty one has to look for it separately.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // Reading a link would report the content of its target as if a file had been written
        // here.
        if (info.isSymLink())
            continue;
        files << QDir(root).relativeFilePath(path) + QLatin1Char('=') + QString::fromUtf8(readFile(path));
    }
    // The iterator promises no order, and the results are compared with fixed lists.
    files.sort();
    return files;
}

} // namespace

// Each test builds its own temporary folder, lets TestZip write a package into it, and then judges
// the unpacker or the checker by its result and by what lies in the folder afterwards. The class
// has no fields, so the tests share no state and any of them can run alone.
class UnpackTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void entryNames_data();
    void entryNames();
    void installsOnlySafeEntries();
    void neverWritesThroughLinks();
    void damagedEntryKeepsOldFile();
    void notAnArchive_data();
    void notAnArchive();
    void checkPackage_data();
    void checkPackage();
    void unpackCountsFailures();
};

void UnpackTest::initTestCase()
{
    const QString missing = HttpsTestServer::missingTools();
    // A skip in initTestCase() skips all tests of the class, not just this function.
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("needs ") + missing));
}

void UnpackTest::entryNames_data()
{
    // Bytes rather than a string literal, because two of the names contain a NUL.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("safe");

    QTest::newRow("nested file") << QByteArray("korvelUpgrade/MQL5/Experts/panel.ex5") << true;
    // Backslashes count as separators, so the refused rows below come in both spellings.
    QTest::newRow("backslash folders") << QByteArray("korvelUpgrade\\MQL5\\a.dll") << true;
    // Only a drive letter followed by a separator is refused; compare `C:/x` below.
    QTest::newRow("drive letter without separator") << QByteArray("C:x") << true;
    QTest::newRow("parent") << QByteArray("../evil") << false;
    // One step down and two up ends outside the destination, although the name starts harmlessly.
    QTest::newRow("parent inside") << QByteArray("a/../../b") << false;
    // Two dots are refused anywhere in a name, even where they do not stand for the parent folder.
    QTest::newRow("dots in a name") << QByteArray("a/b..c") << false;
    QTest::newRow("leading slash") << QByteArray("/abs") << false;
    QTest::newRow("leading backslash") << QByteArray("\\abs") << false;
    QTest::newRow("drive slash") << QByteArray("C:/x") << false;
    QTest::newRow("drive backslash") << QByteArray("d:\\x") << false;
    QTest::newRow("empty") << QByteArray("") << false;
    // The length is given because the literal would otherwise end at the NUL. The same holds for
    // the next row, where C functions would see only `good.txt`.
    QTest::newRow("embedded NUL") << QByteArray("a\0/../b", 7) << false;
    QTest::newRow("NUL cutting a name") << QByteArray("good.txt\0.bad", 13) << false;
}

void UnpackTest::entryNames()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, safe);
    // Built from pointer and size, so that the bytes behind a NUL reach the check.
    QCOMPARE(PackageUnpacker::isSafeEntryName(std::string(name.constData(), size_t(name.size()))), safe);
}

void UnpackTest::installsOnlySafeEntries()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The destination lies one folder down inside the temporary one. An entry that climbs out,
    // such as `../evil`, would land in `data/`, where filesBelow() still finds it.
    const QString download = dir.filePath(QStringLiteral("data/korvelDownload"));
    // Already there before unpacking, to show that a good entry replaces an existing file.
    QVERIFY(writeFile(download + QStringLiteral("/korvelUpgrade/MQL5/Libraries/old.txt"), "replace me"));

    QString error;
    const QString package = download + QStringLiteral("/korvelUpgrade.zip");
    // Nine entries: the first five have unsafe names, the other four are the folder, the replaced
    // file, a name outside ASCII with 5000 bytes of content, and a stored entry spelled with
    // backslashes.
    QVERIFY2(TestZip::write(
                 package,
                 {TestZip::file(QStringLiteral("../evil"), QStringLiteral("evil")),
                  TestZip::file(QStringLiteral("/abs"), QStringLiteral("abs")),
                  TestZip::file(QStringLiteral("C:/x"), QStringLiteral("x")),
                  TestZip::file(QStringLiteral("\\back"), QStringLiteral("back")),
                  TestZip::file(QStringLiteral("korvelUpgrade/../../up"), QStringLiteral("up")),
                  TestZip::folder(QStringLiteral("korvelUpgrade/MQL5/Empty/")),
                  TestZip::file(QStringLiteral("korvelUpgrade/MQL5/Libraries/old.txt"), QStringLiteral("new")),
                  TestZip::file(QStringLiteral("korvelUpgrade/MQL5/Experts/面板.ex5"), QString(5000, QLatin1Char('e'))),
                  TestZip::file(QStringLiteral("korvelUpgrade\\MQL5\\Include\\k.mqh"), QStringLiteral("k"),
                                QStringLiteral("stored"))},
                 &error),
             qPrintable(error));
    // The package stays in the destination, so it appears in the listing too and its content is
    // needed for the expected list.
    const QByteArray packageBytes = readFile(package);

    // The folder entry counts as well: one folder and three files make four.
    QCOMPARE(PackageUnpacker::unpack(package.toStdString()), size_t(4));

    // In sorted order, as filesBelow() returns it: `korvelUpgrade.zip` comes before
    // `korvelUpgrade/` because `.` sorts before `/`.
    const QStringList expected = {
        QStringLiteral("data/korvelDownload/korvelUpgrade.zip=") + QString::fromUtf8(packageBytes),
        QStringLiteral("data/korvelDownload/korvelUpgrade/MQL5/Experts/面板.ex5=") + QString(5000, QLatin1Char('e')),
        QStringLiteral("data/korvelDownload/korvelUpgrade/MQL5/Include/k.mqh=k"),
        QStringLiteral("data/korvelDownload/korvelUpgrade/MQL5/Libraries/old.txt=new"),
    };
    QCOMPARE(filesBelow(dir.path()), expected);
    QVERIFY(QFileInfo(download + QStringLiteral("/korvelUpgrade/MQL5/Empty")).isDir());
    // The machine may have an `/abs` of its own, so only the content from the package would prove
    // an escape.
    QVERIFY(!QFile::exists(QStringLiteral("/abs")) || readFile(QStringLiteral("/abs")) != "abs");
}

void UnpackTest::neverWritesThroughLinks()
{
#if defined(_WIN32)
    QSKIP("QFile::link makes shell shortcuts on Windows, not links of the file system");
#endif
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString download = dir.filePath(QStringLiteral("korvelDownload"));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    // Outside the destination but inside the temporary folder, so a write through a link would
    // harm nothing else and could still be seen.
    QVERIFY(writeFile(outside + QStringLiteral("/notes.txt"), "outside notes"));
    QVERIFY(QDir().mkpath(download + QStringLiteral("/korvelUpgrade/real")));
    // A folder link leading out, a file link leading out, a folder link that stays inside.
    QVERIFY(QFile::link(outside, download + QStringLiteral("/korvelUpgrade/out")));
    QVERIFY(QFile::link(outside + QStringLiteral("/notes.txt"), download + QStringLiteral("/korvelUpgrade/notes.txt")));
    QVERIFY(
        QFile::link(download + QStringLiteral("/korvelUpgrade/real"), download + QStringLiteral("/korvelUpgrade/in")));

    QString error;
    const QString package = download + QStringLiteral("/korvelUpgrade.zip");
    // Three entries lead out: a new file and an existing one through the folder link, and one
    // whose own name is a link. The last goes through a link whose target stays inside.
    QVERIFY2(
        TestZip::write(package,
                       {TestZip::file(QStringLiteral("korvelUpgrade/out/planted.dll"), QStringLiteral("planted")),
                        TestZip::file(QStringLiteral("korvelUpgrade/out/notes.txt"), QStringLiteral("overwritten")),
                        TestZip::file(QStringLiteral("korvelUpgrade/notes.txt"), QStringLiteral("overwritten")),
                        TestZip::file(QStringLiteral("korvelUpgrade/in/inside.txt"), QStringLiteral("inside"))},
                       &error),
        qPrintable(error));

    // Only `in/inside.txt` is written, so links are not refused as such; where they lead decides.
    QCOMPARE(PackageUnpacker::unpack(package.toStdString()), size_t(1));
    QCOMPARE(filesBelow(outside), QStringList{QStringLiteral("notes.txt=outside notes")});
    QCOMPARE(readFile(download + QStringLiteral("/korvelUpgrade/real/inside.txt")), QByteArray("inside"));
    // The link itself must survive as well: the entry neither follows it nor puts a file in its
    // place.
    QVERIFY(QFileInfo(download + QStringLiteral("/korvelUpgrade/notes.txt")).isSymLink());
}

void UnpackTest::damagedEntryKeepsOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString download = dir.filePath(QStringLiteral("korvelDownload"));
    const QString target = download + QStringLiteral("/korvelUpgrade/MQL5/Libraries/korvel.dll");
    QVERIFY(writeFile(target, "working library"));

    QString error;
    const QString package = download + QStringLiteral("/korvelUpgrade.zip");
    const QString payload = QStringLiteral("DAMAGED-PAYLOAD-0123456789");
    // The damaged entry is stored without compression, so that its payload can be found in the
    // archive byte for byte. The good entry comes after it to show that unpacking goes on.
    QVERIFY2(TestZip::write(package,
                            {TestZip::file(QStringLiteral("korvelUpgrade/MQL5/Libraries/korvel.dll"), payload,
                                           QStringLiteral("stored")),
                             TestZip::file(QStringLiteral("korvelUpgrade/MQL5/good.txt"), QStringLiteral("good"))},
                            &error),
             qPrintable(error));
    // Flip one byte of the stored data: the checksum no longer matches.
    QByteArray bytes = readFile(package);
    const int at = bytes.indexOf(payload.toLatin1());
    // indexOf() gives -1 when the payload is not found, and position 0 is impossible because a
    // header comes before the data.
    QVERIFY(at > 0);
    // Turns `DAMAGED` into `DAMXGED`. The length stays the same, so the archive still opens and
    // only this entry fails.
    bytes[at + 3] = 'X';
    QVERIFY(writeFile(package, bytes));

    QCOMPARE(PackageUnpacker::unpack(package.toStdString()), size_t(1));
    // The old content must survive, so the new data may not replace the file before its checksum
    // has been verified.
    QCOMPARE(readFile(target), QByteArray("working library"));
    QCOMPARE(readFile(download + QStringLiteral("/korvelUpgrade/MQL5/good.txt")), QByteArray("good"));
    // No half-written leftovers beside the kept file.
    QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("korvel.dll")});
}

void UnpackTest::notAnArchive_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::newRow("no package") << QByteArray();
    QTest::newRow("not a ZIP") << QByteArray("<html>401 Unauthorized</html>");
    // The first ten bytes of an entry header and nothing more. The length is given because the
    // bytes include NULs.
    QTest::newRow("cut ZIP") << QByteArray("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10);
}

void UnpackTest::notAnArchive()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString package = dir.filePath(QStringLiteral("korvelUpgrade.zip"));
    if (!content.isEmpty())
        QVERIFY(writeFile(package, content));
    QCOMPARE(PackageUnpacker::unpack(package.toStdString()), size_t(0));
    // Nothing may be created on failure: the folder holds the bad package alone, or stays empty
    // where there was none.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             content.isEmpty() ? QStringList() : QStringList{QStringLiteral("korvelUpgrade.zip")});
}

void UnpackTest::checkPackage_data()
{
    QTest::addColumn<QVariantList>("entries");
    QTest::addColumn<bool>("truncate"); // cut the file in half after writing
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<QString>("reason"); // empty: accepted

    // Unpacks to exactly 2000 bytes, the number the size rows and the last check of checkPackage()
    // build on.
    const QVariantMap library =
        TestZip::file(QStringLiteral("korvelUpgrade/MQL5/Libraries/korvel.dll"), QString(2000, QLatin1Char('d')));
    const QVariantMap folder = TestZip::folder(QStringLiteral("korvelUpgrade/"));
    const qint64 bound = 1 << 20;
    QTest::newRow("good package") << QVariantList{folder, library} << false << bound << QString();
    // One hostile entry refuses the whole package, named.
    const auto hostile = [&](const char* row, const QString& name, const char* why) {
        QTest::newRow(row) << QVariantList{folder, library, TestZip::file(name, QStringLiteral("x"))} << false << bound
                           << QStringLiteral("entry \"%1\" %2").arg(name, QLatin1String(why));
    };
    hostile("parent folder beside the top folder", QStringLiteral("../evil"), "is not a safe name");
    hostile("parent folder inside the tree", QStringLiteral("korvelUpgrade/MQL5/../../up"), "is not a safe name");
    hostile("absolute path", QStringLiteral("/etc/evil"), "is not a safe name");
    hostile("backslash absolute path", QStringLiteral("\\evil"), "is not a safe name");
    hostile("drive prefix", QStringLiteral("C:/evil"), "is not a safe name");
    hostile("the same name twice", QStringLiteral("korvelUpgrade/MQL5/Libraries/korvel.dll"), "is there twice");
    // On a file system that ignores case both names mean one file, and the later entry would
    // overwrite the earlier. The next two rows reach the same file by another spelling of the
    // path.
    hostile("the same name in another case", QStringLiteral("korvelUpgrade/mql5/libraries/KORVEL.DLL"),
            "is there twice");
    hostile("the same name with backslashes", QStringLiteral("korvelUpgrade\\MQL5\\Libraries\\korvel.dll"),
            "is there twice");
    hostile("the same name with a dot folder", QStringLiteral("korvelUpgrade/./MQL5/Libraries/korvel.dll"),
            "is there twice");
    hostile("the top folder twice", QStringLiteral("korvelUpgrade/"), "is there twice");
    // The bound itself is still allowed: 2000 bytes pass with a bound of 2000 and fail below with
    // 1999.
    QTest::newRow("exactly at the size bound") << QVariantList{library} << false << qint64(2000) << QString();
    QTest::newRow("truncated") << QVariantList{folder, library} << true << bound
                               << QStringLiteral("cannot be opened as a ZIP archive");
    QTest::newRow("bad CRC") << QVariantList{library, TestZip::corrupt(QStringLiteral("korvelUpgrade/MQL5/a.ex5"),
                                                                       QStringLiteral("expert"))}
                             << false << bound << QStringLiteral("entry \"korvelUpgrade/MQL5/a.ex5\" has a bad CRC");
    QTest::newRow("over the size bound") << QVariantList{library} << false << qint64(1999)
                                         << QStringLiteral("unpacks to more than 1999 bytes");
    // Each file fits on its own, but 2000 + 2000 = 4000 is over 3000, so the sizes have to be
    // added up.
    QTest::newRow("over the bound only together")
        << QVariantList{library, TestZip::file(QStringLiteral("korvelUpgrade/MQL5/b.dll"), QString(2000, 'b'))} << false
        << qint64(3000) << QStringLiteral("unpacks to more than 3000 bytes");
    QTest::newRow("wrong top folder") << QVariantList{library, TestZip::file(QStringLiteral("talvex/MQL5/a.dll"),
                                                                             QStringLiteral("a"))}
                                      << false << bound
                                      << QStringLiteral("entry \"talvex/MQL5/a.dll\" is not below korvelUpgrade/");
    // The name matches the top folder but is a file, and everything in the package has to lie
    // below that folder.
    QTest::newRow("file at the top")
        << QVariantList{TestZip::file(QStringLiteral("korvelUpgrade"), QStringLiteral("a")), library} << false << bound
        << QStringLiteral("entry \"korvelUpgrade\" is not below korvelUpgrade/");
    QTest::newRow("nothing but the top folder")
        << QVariantList{folder} << false << bound << QStringLiteral("holds nothing below korvelUpgrade/");
}

void UnpackTest::checkPackage()
{
    QFETCH(QVariantList, entries);
    QFETCH(bool, truncate);
    QFETCH(qint64, maxBytes);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString package = dir.filePath(QStringLiteral("korvelUpgrade.zip"));
    QString error;
    QVERIFY2(TestZip::write(package, entries, &error), qPrintable(error));
    if (truncate) {
        const QByteArray bytes = readFile(package);
        // A ZIP archive keeps its directory at the end, so the first half alone cannot be opened.
        QVERIFY(writeFile(package, bytes.left(bytes.size() / 2)));
    }

    const PackageCheck check = PackageChecker::check(package.toStdString(), "korvelUpgrade", quint64(maxBytes));
    // Compared before `ok`, so that a failing row prints the reason that was given.
    QCOMPARE(QString::fromStdString(check.reason), reason);
    QCOMPARE(check.ok, reason.isEmpty());
    // The accepted packages all contain the library of 2000 bytes.
    if (check.ok)
        QVERIFY(check.unpackedBytes >= 2000);
    // Checking writes nothing.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("korvelUpgrade.zip")});
}

void UnpackTest::unpackCountsFailures()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString download = dir.filePath(QStringLiteral("korvelDownload"));
    // A file where the package needs a folder: its entries cannot be written.
    QVERIFY(writeFile(download + QStringLiteral("/korvelUpgrade/MQL5/Experts"), "in the way"));
    QString error;
    const QString package = download + QStringLiteral("/korvelUpgrade.zip");
    // Two entries need the blocked folder, one can be written and one has an unsafe name, so every
    // outcome has its own number.
    QVERIFY2(TestZip::write(package,
                            {TestZip::file(QStringLiteral("korvelUpgrade/MQL5/Experts/a.ex5"), QStringLiteral("a")),
                             TestZip::file(QStringLiteral("korvelUpgrade/MQL5/Experts/b.ex5"), QStringLiteral("b")),
                             TestZip::file(QStringLiteral("korvelUpgrade/MQL5/c.txt"), QStringLiteral("c")),
                             TestZip::file(QStringLiteral("../skipped"), QStringLiteral("s"))},
                            &error),
             qPrintable(error));

    // unpackEntries() also reports the failures, which the single count from unpack() cannot show.
    const UnpackResult result = PackageUnpacker::unpackEntries(package.toStdString());
    QCOMPARE(result.written, size_t(1));
    QCOMPARE(result.failed, size_t(2)); // the unsafe name is skipped by design, not a failure
}

QTEST_GUILESS_MAIN(UnpackTest)
#include "tst_unpack.moc"
