#pragma once

#include <QList>
#include <QStringList>
#include <QUdpSocket>

#include <functional>

// The panel's side of the callback datagrams in a test: a socket on
// 127.0.0.1 at a port of the system's choosing that decodes each datagram as
// GBK and splits it at the commas, as the panel does.
class DatagramInbox {
public:
    DatagramInbox();
    quint16 port() const { return m_socket.localPort(); }
    void setReceiveBuffer(int bytes);

    // Reads what has arrived, waiting until done() holds or the time is up.
    bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000);
    // Waits until count datagrams of the type are in, then gives them all.
    QList<QStringList> waitForType(const QString& type, int count = 1, int timeoutMs = 5000);
    // Waits until some datagram makes match true; returns its fields (empty if none came).
    QStringList waitForMatch(const std::function<bool(const QStringList&)>& match, int timeoutMs = 5000);
    // Gives every datagram received so far of the type (all types when empty).
    QList<QStringList> ofType(const QString& type) const;
    // Reads for a while so that late datagrams show.
    void settle(int ms);
    void clear() { m_received.clear(); }
    const QList<QStringList>& all() const { return m_received; }

private:
    void readPending();

    QUdpSocket m_socket;
    QList<QStringList> m_received;
};
