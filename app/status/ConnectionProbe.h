#pragma once

#include "app/status/ServerAddress.h"

#include <QAbstractSocket>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

// One TCP reachability probe of a server address, run on the user-interface
// thread by the status bar's 1000 ms timer. At most one probe is in progress:
// check() does nothing while one is, or while the address is not probeable.
// Each probe ends once: connected (reachable), a socket error (unreachable
// with the error text), or the timeout while the socket is still connecting
// (aborted, unreachable). A timeout that finds the socket in another state
// (still looking up the host, say) leaves the probe to its socket.
class ConnectionProbe : public QObject {
    Q_OBJECT
public:
    enum Kind { Trade, Market };
    // Makes the probe's socket; the probe is its parent. Tests hand in sockets
    // that never answer, so the timeout runs without a silent host.
    using SocketFactory = std::function<QAbstractSocket*(QObject* parent)>;

    static constexpr int kDefaultTimeoutMs = 3000;

    explicit ConnectionProbe(Kind kind, QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    // "trade" / "market": the prefix of the diagnostic lines.
    QString name() const;

    void setAddress(const ServerAddress& address) { m_address = address; }
    ServerAddress address() const { return m_address; }

    void setTimeoutMs(int milliseconds) { m_timeoutMs = milliseconds; }
    int timeoutMs() const { return m_timeoutMs; }
    void setSocketFactory(SocketFactory factory);

    bool isInProgress() const { return !m_socket.isNull(); }
    QAbstractSocket* socket() const { return m_socket.data(); }

public slots:
    // Starts a probe unless one is in progress or the address is not probeable.
    void check();

signals:
    void reachable();
    void unreachable(QString errorText);

private:
    void onConnected(QAbstractSocket* socket);
    void onError(QAbstractSocket* socket);
    void onTimeout(QAbstractSocket* socket);
    // Ends the probe of this socket: no handler of it runs again.
    void finish(QAbstractSocket* socket);

    Kind m_kind;
    ServerAddress m_address;
    int m_timeoutMs = kDefaultTimeoutMs;
    SocketFactory m_factory;
    QPointer<QAbstractSocket> m_socket;
};
