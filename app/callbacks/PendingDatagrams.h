#pragma once

#include <QByteArray>

#include <functional>

class QUdpSocket;

// Binds the trade callback socket in its safe form: 127.0.0.1 only (the
// sender is the trading library on this machine), shared address. Port 0
// lets the system choose (tests).
bool bindCallbackSocket(QUdpSocket* socket, quint16 port);

// Hands every datagram waiting on the socket to handle, one at a time and in
// order of arrival; the window's onReadyRead calls it with processUdpData.
// Returns the number of datagrams handled.
int readPendingDatagrams(QUdpSocket* socket, const std::function<void(const QByteArray&)>& handle);
