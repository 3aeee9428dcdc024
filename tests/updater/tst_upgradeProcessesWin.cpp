// Ending processes by name on Windows (snapshot and TerminateProcess). Every
// name here is private to this test (it carries the test's process id), so
// nothing else on the machine is touched.

#include "updater/ProcessEnder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// With process id 4321 the stem "kvTerm" gives "kvTerm4321.exe".
QString privateName(const char* stem)
{
    return QStringLiteral("%1%2.exe").arg(QLatin1String(stem)).arg(QCoreApplication::applicationPid());
}

// The sleeper beside the test, copied to `folder`/`name` and started.
bool startSleeper(QProcess& process, const QString& folder, const QString& name, QString* error)
{
    const QString source = QCoreApplication::applicationDirPath() + QStringLiteral("/korvel_test_sleeper.exe");
    const QString target = folder + QLatin1Char('/') + name;
    // QFile::copy never overwrites, so `name` must not exist in `folder` yet; both tests pass a
    // fresh temporary folder.
    if (!QFile::copy(source, target)) {
        *error = QStringLiteral("cannot copy %1 to %2").arg(source, target);
        return false;
    }
    process.start(target, QStringList());
    if (!process.waitForStarted(10000)) {
        *error = QStringLiteral("cannot start %1: %2").arg(target, process.errorString());
        return false;
    }
    return true;
}

} // namespace

class tst_upgradeProcessesWin : public QObject {
    Q_OBJECT

private slots:
    void endsByName_data();
    void endsByName();
    void neverEndsItself();
};

void tst_upgradeProcessesWin::endsByName_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("ended");

    const QString term = privateName("kvTerm");
    QTest::newRow("same name") << term << term << true;
    QTest::newRow("other case") << term << term.toUpper() << true;
    // Dropping the last 4 characters cuts ".exe": "kvTerm4321" is asked for while "kvTerm4321.exe"
    // runs, and a partial name must not match.
    QTest::newRow("name is only a prefix") << term << term.left(term.size() - 4) << false;
    QTest::newRow("other program") << privateName("kvOther") << term << false;
}

void tst_upgradeProcessesWin::endsByName()
{
    QFETCH(QString, running);
    QFETCH(QString, asked);
    QFETCH(bool, ended);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Declared after `dir`, so it is destroyed first: a sleeper left over by a failed check is
    // killed before its folder is removed, as Windows will not delete the file of a running
    // program.
    QProcess sleeper;
    QString error;
    QVERIFY2(startSleeper(sleeper, dir.path(), running, &error), qPrintable(error));

    const ProcessEnder ender("", std::chrono::milliseconds(3000));
    const std::vector<pid_t> found = ender.matching({asked.toStdString()});
    // A wrong count leaves the test here, so front() below is never called on an empty vector.
    QCOMPARE(found.size(), size_t(ended ? 1 : 0));
    if (ended)
        QCOMPARE(qint64(found.front()), sleeper.processId());

    // The first name belongs to no running program and must add nothing, so the count comes from
    // the second name alone.
    QCOMPARE(ender.end({"kvNoSuchProgram.exe", asked.toStdString()}), ended ? 1 : 0);
    if (ended) {
        QVERIFY(sleeper.waitForFinished(5000));
        QCOMPARE(sleeper.exitCode(), 1); // TerminateProcess's code, not the sleeper's own 0
    } else {
        QCOMPARE(sleeper.state(), QProcess::Running);
        // No one else ends the sleeper in these rows, and its file must be free before `dir` goes.
        sleeper.kill();
        sleeper.waitForFinished(5000);
    }
}

void tst_upgradeProcessesWin::neverEndsItself()
{
    // The test program's own name: were it ended, this test would not finish.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess sameName;
    QString error;
    QVERIFY2(startSleeper(sameName, dir.path(), self, &error), qPrintable(error));

    const ProcessEnder ender;
    // Both this test and the sleeper bear the name; a count of 1 means the sleeper was ended and
    // the caller was left out.
    QCOMPARE(ender.end({self.toStdString()}), 1);
    QVERIFY(sameName.waitForFinished(5000));
}

QTEST_GUILESS_MAIN(tst_upgradeProcessesWin)
#include "tst_upgradeProcessesWin.moc"
