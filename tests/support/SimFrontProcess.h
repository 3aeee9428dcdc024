#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <initializer_list>

// korvelSimFront as a child process of a test: started on ports of the
// system's choosing (or given ones, for a restart), asked control requests
// over its trade port, stopped or killed.
class SimFrontProcess {
public:
    ~SimFrontProcess();
    // extraArguments: e.g. --now; ports 0 = any free port.
    bool start(const QString& contractsPath, const QString& statePath, const QStringList& extraArguments = {},
               quint16 tradePort = 0, quint16 marketDataPort = 0);
    void terminate(); // SIGTERM, as a user's Ctrl-C or a script's trap
    void kill();      // SIGKILL: nothing saved at exit
    bool isRunning() const;
    // After terminate or kill: how the process ended.
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    int exitCode() const { return m_process.exitCode(); }
    quint16 tradePort() const { return m_tradePort; }
    quint16 marketDataPort() const { return m_marketDataPort; }
    // One control or trade request on a connection of its own; empty object
    // when no answer came.
    QJsonObject request(const QJsonObject& request, int timeoutMs = 5000) const;
    QString output() const { return m_output; }
    // One step of the contract's prices; the last price it came to, 0 without an answer.
    double stepPrice(const QString& contract) const;
    // The contract's price set, with 10 lots at each level; whether the front took it.
    bool setPrice(const QString& contract, double price) const;
    // korvel.json at `path` for a panel of `userId` on this front, its
    // callbacks on a UDP port that is free now.
    bool writePanelConfig(const QString& path, const QString& userId) const;
    // A request from its fields.
    static QJsonObject message(std::initializer_list<QPair<QString, QJsonValue>> fields);

    static QString binPath(const QString& name);
    // A stand-in library's file name on this platform: "korvel" gives
    // "libkorvel.so" here and "korvel.dll" on Windows.
    static QString libraryFile(const QString& baseName);
    // A program folder for a panel on the simulated broker: the two stand-in
    // libraries, the front's settings, the contract list and korvelApp.ini,
    // made the panel's folder and its settings read again.
    static bool preparePanelFolder(const QString& folder);
    // The panel's clock from the given moment on, moving with real time; the
    // workers' pauses a fifth of their length.
    static void runClockFrom(const QDateTime& base);

private:
    QProcess m_process;
    quint16 m_tradePort = 0;
    quint16 m_marketDataPort = 0;
    QString m_output;
};
