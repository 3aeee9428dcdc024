// Qt's Chinese texts for the standard buttons: where the panel finds them and
// what a message box then shows.
#include "app/QtTranslations.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// These tests follow a translation file from the list of candidate folders, through the search for
// the first one holding it, to the button texts of a message box. Installed translators act on the
// whole application, so a test that installs one takes it out again at its end; the last test
// relies on that when it expects English. Tests that need the real Chinese file copy it from Qt's
// own translations folder and are skipped where it is absent.
class QtTranslationsTest : public QObject {
    Q_OBJECT
private slots:
    void programFolderComesFirst();
    void firstFolderHoldingTheFileWins();
    void messageBoxButtonsReadChinese();
    void unreadableCopyIsPassedOverAndSaid();
    void noTranslationIsSaidAndLeavesEnglish();

private:
    // Only builds the path; callers check that the file exists before they use it.
    static QString systemFile()
    {
        return QDir(QLibraryInfo::location(QLibraryInfo::TranslationsPath)).filePath(QtTranslations::fileName());
    }
    // Creates the folder if needed. QFile::copy does not overwrite, so a second call for the same
    // folder returns false.
    static bool copyInto(const QString& folder)
    {
        return QDir().mkpath(folder) && QFile::copy(systemFile(), QDir(folder).filePath(QtTranslations::fileName()));
    }
    static void removeInstalled();
};

// Finds the translators as children of the application object, so it depends on install() having
// made that object their parent. The list from findChildren is a separate copy, which allows
// deleting while looping.
void QtTranslationsTest::removeInstalled()
{
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

void QtTranslationsTest::programFolderComesFirst()
{
    const QStringList folders = QtTranslations::folders(QStringLiteral("/opt/panel"));
    // value() yields an empty string past the end, so a list that is too short fails the
    // comparison instead of reading out of bounds.
    QCOMPARE(folders.value(0), QStringLiteral("/opt/panel/translations"));
    QCOMPARE(folders.value(1), QLibraryInfo::location(QLibraryInfo::TranslationsPath));
    QCOMPARE(QtTranslations::folders(QString()).size(), 1);
}

void QtTranslationsTest::firstFolderHoldingTheFileWins()
{
    if (!QFile::exists(systemFile()))
        QSKIP("qttranslations5-l10n is not installed: scripts/install-deps.sh installs it");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("a"));
    const QString b = dir.filePath(QStringLiteral("b"));
    QVERIFY(QDir().mkpath(a));
    // At this point a exists without the file and b does not exist at all; neither may be
    // returned.
    QCOMPARE(QtTranslations::find({a, b}), QString());
    QVERIFY(copyInto(b));
    QCOMPARE(QtTranslations::find({a, b}), QDir(b).filePath(QtTranslations::fileName()));
    QVERIFY(copyInto(a));
    // Both folders now hold the file, and a wins although its copy was made later: the order of
    // the list decides.
    QCOMPARE(QtTranslations::find({a, b}), QDir(a).filePath(QtTranslations::fileName()));
}

void QtTranslationsTest::messageBoxButtonsReadChinese()
{
    if (!QFile::exists(systemFile()))
        QSKIP("qttranslations5-l10n is not installed: scripts/install-deps.sh installs it");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // As the Windows package has it: the copy in the program folder.
    QVERIFY(copyInto(dir.filePath(QStringLiteral("translations"))));
    // Only the temporary folder is offered, so the Chinese texts below must come from the copy in
    // it.
    QVERIFY(QtTranslations::install(qApp, {dir.filePath(QStringLiteral("translations"))}));
    // Built after the installation, because the button texts are looked up when the buttons are
    // created.
    QMessageBox box(QMessageBox::Question, QStringLiteral("撤单"), QStringLiteral("全部撤单？"),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    // Only the beginning is compared, so an accelerator key appended to the word does no harm.
    QVERIFY2(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")),
             qPrintable(box.button(QMessageBox::Yes)->text()));
    QVERIFY2(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("否")),
             qPrintable(box.button(QMessageBox::No)->text()));
    removeInstalled();
}

void QtTranslationsTest::unreadableCopyIsPassedOverAndSaid()
{
    if (!QFile::exists(systemFile()))
        QSKIP("qttranslations5-l10n is not installed: scripts/install-deps.sh installs it");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString broken = dir.filePath(QStringLiteral("broken"));
    QVERIFY(QDir().mkpath(broken));
    // The file has the name that is searched for, so it is found and fails only when it is loaded.
    QFile junk(QDir(broken).filePath(QtTranslations::fileName()));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a translation");
    junk.close();
    // Has to be registered before install() runs. The test also fails if the warning never comes,
    // and the pattern requires it to name the broken folder.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Qt 的中文翻译无法读取: .*broken")));
    // The second folder holds the real file: success here shows that the search goes on after a
    // copy that cannot be loaded.
    QVERIFY(QtTranslations::install(qApp, {broken, QLibraryInfo::location(QLibraryInfo::TranslationsPath)}));
    QMessageBox box(QMessageBox::Information, QString(), QString(), QMessageBox::Ok);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    removeInstalled();
}

void QtTranslationsTest::noTranslationIsSaidAndLeavesEnglish()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^未找到 Qt 的中文翻译 qtbase_zh_CN.qm")));
    // The folder exists but is empty, so there is nothing to install and the result is false.
    QVERIFY(!QtTranslations::install(qApp, {dir.path()}));
    QMessageBox box(QMessageBox::Information, QString(), QString(), QMessageBox::Ok);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
}

QTEST_MAIN(QtTranslationsTest)
#include "tst_qtTranslations.moc"
