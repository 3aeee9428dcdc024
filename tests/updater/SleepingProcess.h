#pragma once
// SleepingProcess: a copy of the system's sleep program under a name of the
// test's choice, started from the test's own folder, so the updater has a real
// process of that name to end.

#include <QProcess>
#include <QString>

class SleepingProcess {
public:
    SleepingProcess() = default;
    ~SleepingProcess();
    SleepingProcess(const SleepingProcess&) = delete;
    SleepingProcess& operator=(const SleepingProcess&) = delete;

    // Copies sleep to `folder`/`name` and runs it. With `ignoreTerm` it is
    // started through a shell that ignores SIGTERM, which exec keeps.
    bool start(const QString& folder, const QString& name, QString* error, bool ignoreTerm = false);

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }

    // True when the process ended by a signal within `milliseconds`.
    bool endedBySignal(int milliseconds);

private:
    QProcess m_process;
};
