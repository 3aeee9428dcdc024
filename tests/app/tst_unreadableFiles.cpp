// Every file the panel and the updater read, put in place as something that is
// not a usable file: refused with a said reason, never hanging, never eating
// the memory, and nothing of the trader's overwritten.

#include "app/PanelConfigFile.h"
#include "app/PanelLayoutFile.h"
#include "base/AppPaths.h"
#include "base/PanelSettings.h"
#include "updater/UpgradeSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Each kind is an entry that make() puts at the path, and each reader is a way refused() tries to
// load it. The test crosses the two, so a new value in either list needs its case in these helpers
// and its place in the row table.
enum class Kind { Fifo, DevZero, Folder, Unreadable, Huge, Damaged };
enum class Reader { PanelConfig, Layout, SavedList, PanelSettings, UpgradeSettings };

// The names matter beyond the row titles: PanelSettings is given only a folder and must find its
// file there by itself.
QString fileOf(Reader reader)
{
    switch (reader) {
    case Reader::PanelConfig:
        return QStringLiteral("korvel.json");
    case Reader::Layout:
        return QStringLiteral("korvelAppLayout.json");
    case Reader::SavedList:
        return QStringLiteral("korvelAppSymbol.json");
    case Reader::PanelSettings:
        return QStringLiteral("korvelApp.ini");
    case Reader::UpgradeSettings:
        return QStringLiteral("korvelUpgrade.ini");
    }
    return QString();
}

// False means the entry could not be set up; the test stops on it instead of judging a reader on a
// path with nothing there.
bool make(Kind kind, const QString& path)
{
    switch (kind) {
    case Kind::Fifo:
        // Opening a FIFO for reading normally blocks until a writer comes, and here none does, so
        // a reader that simply opens the path would hang the test.
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case Kind::DevZero:
        // Reading /dev/zero never reaches an end, so a reader that takes in the whole file without
        // a limit would go on filling memory.
        return QFile::link(QStringLiteral("/dev/zero"), path);
    case Kind::Folder:
        return QDir().mkpath(path);
    case Kind::Unreadable: {
        QFile file(path);
        // The text goes in before the read permission is taken away, since only the owner's write
        // permission is left afterwards.
        return file.open(QIODevice::WriteOnly) && file.write("{\"userId\":\"u\"}") > 0 &&
               file.setPermissions(QFileDevice::WriteOwner);
    }
    case Kind::Huge: {
        QFile file(path);
        // Sparse: beyond the 4 MB limit without the disk.
        return file.open(QIODevice::WriteOnly) && file.resize((qint64(4) << 20) + 1);
    }
    case Kind::Damaged: {
        QFile file(path);
        // The length is given because of the zero byte inside: the text is 17 bytes and the
        // literal's closing zero makes 18. Without it the write would stop after 14.
        return file.open(QIODevice::WriteOnly) && file.write("\x01{\"marketWatch\x00\xff[", 18) == 18;
    }
    }
    return false;
}

// Runs the reader on path: whether it refused, and what it said.
bool refused(Reader reader, const QString& folder, const QString& path, QString* said)
{
    switch (reader) {
    case Reader::PanelConfig: {
        PanelConfig config;
        return !PanelConfigFile::read(path, QString(), &config, said);
    }
    case Reader::Layout: {
        PanelLayout layout;
        return !PanelLayoutFile::read(path, &layout, said);
    }
    case Reader::SavedList: {
        const SavedContracts saved = PanelConfigFile::loadSavedContracts(path);
        *said = saved.problem;
        // A damaged list must also hand over no contracts, so that a half-read board is never
        // taken for the saved one.
        return saved.state == SavedContracts::Damaged && saved.contracts.isEmpty();
    }
    case Reader::PanelSettings:
        // The settings are process-wide and found through the program folder, so the folder has to
        // be set before the reload; cleanup() undoes both.
        AppPaths::setProgramFolder(folder);
        PanelSettings::reload();
        *said = PanelSettings::problem();
        // There is no return value to ask here: a refusal shows as a problem text together with an
        // empty launch token.
        return !said->isEmpty() && PanelSettings::launchToken().isEmpty();
    case Reader::UpgradeSettings: {
        std::vector<std::string> problems;
        const UpgradeSettings settings = UpgradeSettings::load(QFile::encodeName(path).toStdString(), &problems);
        for (const std::string& p : problems)
            said->append(QString::fromStdString(p));
        // load() returns settings in any case, so a refusal is told by the reported problems and
        // by a host that stayed empty.
        return !problems.empty() && settings.ctpHost.empty();
    }
    }
    return false;
}
} // namespace

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Reader)

class UnreadableFilesTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void refusedAndSaid_data();
    void refusedAndSaid();
};

// QTest calls this after each row, failed ones included, so the process-wide settings do not go on
// pointing at a temporary folder that is gone.
void UnreadableFilesTest::cleanup()
{
    AppPaths::setProgramFolder(QString());
    PanelSettings::reload();
}

void UnreadableFilesTest::refusedAndSaid_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<Kind>("kind");
    const QList<QPair<Kind, const char*>> kinds{
        {Kind::Fifo, "a FIFO"},           {Kind::DevZero, "a link to /dev/zero"}, {Kind::Folder, "a folder"},
        {Kind::Unreadable, "unreadable"}, {Kind::Huge, "over the size limit"},    {Kind::Damaged, "damaged bytes"}};
    for (Reader reader :
         {Reader::PanelConfig, Reader::Layout, Reader::SavedList, Reader::PanelSettings, Reader::UpgradeSettings}) {
        // Five readers times six kinds make 30 rows, named like "korvel.json: a FIFO".
        for (const auto& kind : kinds)
            QTest::newRow(qPrintable(fileOf(reader) + QStringLiteral(": ") + QLatin1String(kind.second)))
                << reader << kind.first;
    }
}

void UnreadableFilesTest::refusedAndSaid()
{
    QFETCH(Reader, reader);
    QFETCH(Kind, kind);
    // Root may read a file whatever its mode bits say, so the reader would succeed and the row
    // would prove nothing.
    if (kind == Kind::Unreadable && ::geteuid() == 0)
        QSKIP("permissions do not hold for root");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(fileOf(reader));
    QVERIFY(make(kind, path));
    const QFileInfo before(path);

    QString said;
    QVERIFY2(refused(reader, dir.path(), path, &said), qPrintable(said));
    QVERIFY2(!said.isEmpty(), "a refusal is said");
    // Damaged bytes are exempt from naming the path; for the other kinds the message has to tell
    // which file is meant.
    if (kind != Kind::Damaged)
        QVERIFY2(said.contains(path), qPrintable(said));

    // Nothing written in its place: still the same kind of entry, of the same size.
    const QFileInfo after(path);
    // exists() follows a link to its target, so a link is asked for separately.
    QVERIFY(after.exists() || after.isSymLink());
    QCOMPARE(after.isDir(), before.isDir());
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.size(), before.size());
    if (reader == Reader::SavedList) {
        // The damaged list is moved aside whole, and nothing takes its place.
        const QString aside = PanelConfigFile::keepAside(path, QDateTime(QDate(2027, 1, 2), QTime(9, 30)));
        // The suffix is the time passed in, so 2 January 2027 at 09:30:00 becomes 20270102-093000.
        QCOMPARE(aside, path + QStringLiteral(".bad-20270102-093000"));
        QVERIFY(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink());
        const QFileInfo kept(aside);
        QCOMPARE(kept.isDir(), before.isDir());
        QCOMPARE(kept.isSymLink(), before.isSymLink());
        QCOMPARE(kept.size(), before.size());
    }
    if (kind == Kind::Unreadable)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// No widget is created here, so the test runs on a core application and needs no display.
QTEST_GUILESS_MAIN(UnreadableFilesTest)
#include "tst_unreadableFiles.moc"
