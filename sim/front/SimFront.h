#pragma once

#include "sim/core/ContractList.h"
#include "sim/core/SimBroker.h"
#include "sim/core/SimMarket.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>

#include <memory>

class QTcpSocket;

struct SimFrontOptions {
    quint16 tradePort = 40001;
    quint16 marketDataPort = 40011;
    QString contractsPath;
    QString statePath;
    quint64 seed = 0;
    int tickMs = 500; // 0: the market moves only on control requests
    double startingBalance = 1000000;
    int maxLevelVolume = 60;
    bool control = false; // accept the control requests of tests and demos
    // At a new trading day the trade sessions are ended (their connections
    // closed), as many real fronts do; otherwise they go on into the new day.
    bool rollLogout = false;
};

// The simulated trade front and market-data front: two TCP servers on
// 127.0.0.1 speaking newline-delimited JSON (docs/protocol.md), one broker,
// one market, one thread.
class SimFront : public QObject {
    Q_OBJECT
public:
    explicit SimFront(SimFrontOptions options, QObject* parent = nullptr);
    ~SimFront() override;

    bool start(QString* error);
    quint16 tradePort() const { return m_tradeServer.serverPort(); }
    quint16 marketDataPort() const { return m_marketDataServer.serverPort(); }
    void saveNow();
    // One step of the market, as the market timer takes it: every subscribed
    // contract (and every contract with resting orders) moves, and the ticks
    // go out to the subscribers.
    void stepMarket();

private:
    struct Connection {
        QTcpSocket* socket = nullptr;
        bool trade = true;
        QByteArray buffer;
        QString userId;
        bool loggedIn = false;
        int sessionId = 0;
        QStringList subscriptions;
        // The same codes for lookups: a whole market is hundreds of codes a step.
        QSet<QString> subscribed;
    };

    void onNewConnection(QTcpServer* server, bool trade);
    void onReadyRead(QTcpSocket* socket);
    void onDisconnected(QTcpSocket* socket);
    void handleLine(Connection& connection, const QByteArray& line);
    QJsonObject handleTrade(Connection& connection, const QString& op, const QJsonObject& request);
    QJsonObject handleMarketData(Connection& connection, const QString& op, const QJsonObject& request);
    QJsonObject handleControl(const QString& op, const QJsonObject& request, bool* handled);
    QJsonObject login(Connection& connection, const QJsonObject& request);
    QJsonObject insert(Connection& connection, const QJsonObject& request);
    // The request's known contracts, in its order; added ones get their quote right after the reply.
    QStringList subscribe(Connection& connection, const QJsonArray& instruments, bool replace, QStringList* unknown);

    void send(QTcpSocket* socket, const QJsonObject& message);
    void dispatchEvents();
    void publishTick(const QString& instrument);
    // The ticks of the list to their subscribers, or all of them to one socket.
    void publishTicks(const QStringList& instruments, QTcpSocket* only = nullptr);
    void onHousekeeping();
    void checkTradingDay();
    void endTradeSessions();
    void saveIfDirty();

    SimFrontOptions m_options;
    ContractList m_contracts;
    std::unique_ptr<SimMarket> m_market;
    std::unique_ptr<SimBroker> m_broker;
    QTcpServer m_tradeServer;
    QTcpServer m_marketDataServer;
    QHash<QTcpSocket*, Connection> m_connections;
    QTimer m_marketTimer;
    QTimer m_housekeeping;
    int m_nextSessionId = 1;
    bool m_dirty = false;
    bool m_marketDirty = false;
    int m_housekeepingTicks = 0;
    QStringList m_snapshotsAfterReply;
};
