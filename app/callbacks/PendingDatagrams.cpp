/*
 * Binds a UDP socket to loopback and drains it synchronously on the caller's thread, passing each
 * datagram to a callback before reading the next.
 */
#include "app/callbacks/PendingDatagrams.h"

#include <QDebug>
#include <QHostAddress>
#include <QUdpSocket>

bool bindCallbackSocket(QUdpSocket* socket, quint16 port)
{
    if (!socket)
        return false;
    return socket->bind(QHostAddress::LocalHost, port,
                        QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
}

int readPendingDatagrams(QUdpSocket* socket, const std::function<void(const QByteArray&)>& handle)
{
    if (!socket)
        return 0;
    int handled = 0;
    while (socket->hasPendingDatagrams()) {
        const qint64 size = socket->pendingDatagramSize();
        // Size 0 passes this check: an empty datagram is still read, handed over and counted.
        if (size < 0)
            break; // nothing readable after all; the next readyRead tries again
        QByteArray buffer(static_cast<int>(size), Qt::Uninitialized);
        const qint64 read = socket->readDatagram(buffer.data(), size);
        if (read < 0)
            break;
        // Trims the buffer to the bytes actually read, since its storage started uninitialized.
        buffer.resize(static_cast<int>(read));
        qDebug() << "Data:" << buffer;
        if (handle)
            handle(buffer);
        ++handled;
    }
    return handled;
}
