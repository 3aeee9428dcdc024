/*
 * Starts a renamed copy of sleep and reports how it ended. start() returns true only once the
 * process table shows the copy itself running, so pid() can then be matched against its name. The
 * copy sleeps for 300 seconds unless something ends it, and the destructor kills one still
 * running.
 */
#include "tests/updater/SleepingProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

SleepingProcess::~SleepingProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool SleepingProcess::start(const QString& folder, const QString& name, QString* error, bool ignoreTerm)
{
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    const QString copy = folder + QLatin1Char('/') + name;
    // QFile::copy does not overwrite, so a second start with the same folder and name fails here.
    if (sleep.isEmpty() || !QFile::copy(sleep, copy) ||
        !QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        *error = QStringLiteral("cannot copy sleep to ") + copy;
        return false;
    }
    if (ignoreTerm) {
        // The copy's path arrives as $0, which keeps it out of the script text. exec replaces the
        // shell without changing the process id, so processId() stays right.
        m_process.start(QStringLiteral("/bin/sh"),
                        {QStringLiteral("-c"), QStringLiteral("trap '' TERM; exec \"$0\" 300"), copy});
    } else {
        m_process.start(copy, {QStringLiteral("300")});
    }
    if (!m_process.waitForStarted(10000)) {
        *error = QStringLiteral("cannot start ") + copy;
        return false;
    }
    // Wait until the program really is the copy (the shell's exec has happened),
    // so the process table shows the name the updater looks for.
    const QString expected = QFileInfo(copy).canonicalFilePath();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(m_process.processId())).canonicalFilePath() == expected)
            return true;
        QThread::msleep(5);
    }
    *error = QStringLiteral("the copy of sleep never ran as ") + name;
    return false;
}

bool SleepingProcess::endedBySignal(int milliseconds)
{
    // waitForFinished() returns false for a process that has already ended, so the state is
    // checked first.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(milliseconds))
        return false;
    return m_process.exitStatus() == QProcess::CrashExit;
}
