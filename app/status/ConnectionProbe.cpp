/*
 * Runs one TCP connection attempt at a time and reports its result as a signal. check() makes the
 * socket and ties three handlers to it: connected, error and timeout. The handler that ends the
 * probe calls finish(), which clears m_socket so that the next check() can start. Handlers ignore
 * a socket that is no longer m_socket.
 */
#include "app/status/ConnectionProbe.h"

#include "app/status/ProbeLog.h"

#include <QDebug>
#include <QTcpSocket>
#include <QTimer>

ConnectionProbe::ConnectionProbe(Kind kind, QObject* parent) : QObject(parent), m_kind(kind)
{
    setSocketFactory(nullptr);
}

QString ConnectionProbe::name() const
{
    return m_kind == Trade ? QStringLiteral("trade") : QStringLiteral("market");
}

void ConnectionProbe::setSocketFactory(SocketFactory factory)
{
    if (factory)
        m_factory = std::move(factory);
    else
        m_factory = [](QObject* parent) -> QAbstractSocket* { return new QTcpSocket(parent); };
}

void ConnectionProbe::check()
{
    if (isInProgress() || !m_address.isProbeable())
        return;
    QAbstractSocket* socket = m_factory(this);
    if (!socket)
        return;
    // A factory may ignore its argument; the parent makes sure the socket is deleted with the
    // probe.
    if (socket->parent() != this)
        socket->setParent(this);
    // Set before connectToHost(), because a handler called for another socket returns without
    // reporting.
    m_socket = socket;

    connect(socket, &QAbstractSocket::connected, this, [this, socket] { onConnected(socket); });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket] { onError(socket); });
    // Tied to the socket: gone with it, so a finished probe's timer never fires.
    QTimer::singleShot(m_timeoutMs, Qt::CoarseTimer, socket, [this, socket] { onTimeout(socket); });

    socket->connectToHost(m_address.host, static_cast<quint16>(m_address.port), QIODevice::ReadWrite,
                          QAbstractSocket::AnyIPProtocol);
}

void ConnectionProbe::onConnected(QAbstractSocket* socket)
{
    if (socket != m_socket)
        return;
    qCDebug(probeDiagnostics).noquote() << name() + QStringLiteral("可连接");
    // Finished before the signal goes out, so a directly connected slot may call check() and get a
    // new probe.
    finish(socket);
    emit reachable();
}

void ConnectionProbe::onError(QAbstractSocket* socket)
{
    if (socket != m_socket)
        return;
    const QString error = socket->errorString();
    qDebug().noquote() << name() + QStringLiteral("不可连接:") << error;
    finish(socket);
    emit unreachable(error);
}

void ConnectionProbe::onTimeout(QAbstractSocket* socket)
{
    if (socket != m_socket)
        return; // that probe has ended; its socket is only waiting for deletion
    const QString tag = m_kind == Trade ? QStringLiteral("[trade connCheck]") : QStringLiteral("[connCheck]");
    qDebug().noquote() << tag + QStringLiteral(" 3s timeout, state=") + QString::number(int(socket->state()));
    if (socket->state() != QAbstractSocket::ConnectingState)
        return;
    finish(socket);
    // finish() has already disconnected the handlers, so nothing that abort() emits is reported as
    // a second result.
    socket->abort();
    emit unreachable(QStringLiteral("timeout"));
}

void ConnectionProbe::finish(QAbstractSocket* socket)
{
    disconnect(socket, nullptr, this, nullptr);
    m_socket.clear();
    // Deletion is deferred because this can run inside one of the socket's own signals.
    socket->deleteLater();
}
