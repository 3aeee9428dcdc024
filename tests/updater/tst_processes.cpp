// Ending processes by name. Every name here is private to this test (it carries
// the test's process id), so nothing else on the machine is touched.

#include "tests/updater/SleepingProcess.h"
#include "updater/ProcessEnder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

std::string local(const QString& text)
{
    return text.toStdString();
}

QString privateName(const char* stem)
{
    return QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(QCoreApplication::applicationPid());
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

class ProcessesTest : public QObject {
    Q_OBJECT

private slots:
    void endsByName_data();
    void endsByName();
    void neverEndsItself();
    void killsWhatIgnoresTerm();
    void readsTheGivenTable();
};

void ProcessesTest::endsByName_data()
{
    QTest::addColumn<QString>("running"); // name of the sleeping copy
    QTest::addColumn<QString>("asked");   // name given to the ender
    QTest::addColumn<bool>("ended");

    const QString term = privateName("kvTerm") + QStringLiteral(".exe");
    QTest::newRow("same name") << term << term << true;
    QTest::newRow("other case") << term << term.toUpper() << true;
    QTest::newRow("native name without .exe") << privateName("kvApp") << privateName("kvApp") << true;
    // Longer than the 15 bytes the kernel keeps as comm: found by the program path.
    QTest::newRow("long name") << privateName("kvTerminalWithALongName") << privateName("kvTerminalWithALongName")
                               << true;
    QTest::newRow("name is only a prefix") << term << term.left(term.size() - 4) << false;
    QTest::newRow("other program") << privateName("kvOther") << term << false;
}

void ProcessesTest::endsByName()
{
    QFETCH(QString, running);
    QFETCH(QString, asked);
    QFETCH(bool, ended);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SleepingProcess sleeper;
    QString error;
    QVERIFY2(sleeper.start(dir.path(), running, &error), qPrintable(error));

    const ProcessEnder ender("/proc", std::chrono::milliseconds(3000));
    const std::vector<pid_t> found = ender.matching({local(asked)});
    QCOMPARE(found.size(), size_t(ended ? 1 : 0));
    if (ended)
        QCOMPARE(qint64(found.front()), sleeper.pid());

    QCOMPARE(ender.end({"kvNoSuchProgram", local(asked)}), ended ? 1 : 0);
    if (ended) {
        QVERIFY(sleeper.endedBySignal(5000));
    } else {
        QVERIFY(sleeper.isRunning());
    }
}

void ProcessesTest::neverEndsItself()
{
    // The test program's own names: were it ended, this test would not finish.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SleepingProcess sameName;
    QString error;
    QVERIFY2(sameName.start(dir.path(), self, &error), qPrintable(error));

    const ProcessEnder ender;
    QCOMPARE(ender.end({local(self)}), 1);
    QVERIFY(sameName.endedBySignal(5000));
}

void ProcessesTest::killsWhatIgnoresTerm()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SleepingProcess stubborn;
    QString error;
    const QString name = privateName("kvDeaf");
    QVERIFY2(stubborn.start(dir.path(), name, &error, true), qPrintable(error));

    const ProcessEnder ender("/proc", std::chrono::milliseconds(100));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(ender.end({local(name)}), 1);
    QVERIFY(stubborn.endedBySignal(5000));
    QVERIFY(clock.elapsed() < 2000);
    QVERIFY(ender.matching({local(name)}).empty());
}

void ProcessesTest::readsTheGivenTable()
{
    // A table of our own: the real sleeper listed under a name it does not run
    // as, this test listed under the same name, a zombie, and entries to ignore.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SleepingProcess sleeper;
    QString error;
    QVERIFY2(sleeper.start(dir.path(), privateName("kvReal"), &error), qPrintable(error));

    const QString table = dir.filePath(QStringLiteral("proc"));
    const QString listed = privateName("kvListed");
    auto addEntry = [&](const QString& entry, const QString& comm, char state) {
        return writeFile(table + QLatin1Char('/') + entry + QStringLiteral("/comm"), comm.toUtf8() + '\n') &&
               writeFile(table + QLatin1Char('/') + entry + QStringLiteral("/stat"),
                         entry.toUtf8() + " (" + comm.toUtf8() + ") " + state + " 1 1 1\n");
    };
    QVERIFY(addEntry(QString::number(sleeper.pid()), listed, 'S'));
    QVERIFY(addEntry(QString::number(QCoreApplication::applicationPid()), listed, 'R'));
    QVERIFY(addEntry(QStringLiteral("999999999"), listed, 'Z'));
    QVERIFY(addEntry(QStringLiteral("self"), listed, 'R'));
    QVERIFY(QDir().mkpath(table + QStringLiteral("/12x")));
    QVERIFY(QDir().mkpath(table + QStringLiteral("/4242"))); // no comm, no stat

    // Our table never shows the sleeper leave, so it gets SIGKILL after the grace.
    const ProcessEnder ender(local(table), std::chrono::milliseconds(50));
    QCOMPARE(ender.matching({local(listed)}), std::vector<pid_t>{pid_t(sleeper.pid())});
    QCOMPARE(ender.end({local(listed)}), 1);
    QVERIFY(sleeper.endedBySignal(5000));

    // No table at all: nothing to end, no failure.
    const ProcessEnder missing(local(dir.filePath(QStringLiteral("none"))));
    QCOMPARE(missing.end({local(listed)}), 0);
}

QTEST_GUILESS_MAIN(ProcessesTest)
#include "tst_processes.moc"
