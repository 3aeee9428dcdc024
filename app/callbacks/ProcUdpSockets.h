#pragma once

#include "app/callbacks/CallbackSenderCheck.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Finds the holder of a local UDP port from Linux's process folder: the port's
// socket inodes from net/udp and net/udp6, this process's own sockets from
// self/fd, and, for a socket of another process, that process by its fd folder
// and its comm. Every read goes through Fs, so tests feed it tables.
class ProcUdpSockets {
public:
    struct Fs {
        std::function<QByteArray(const QString& path)> readFile;
        std::function<QStringList(const QString& folder)> list; // entry names
        std::function<QString(const QString& path)> readLink;   // empty when unreadable
    };

    // The real process folder.
    static Fs systemFs();

    explicit ProcUdpSockets(Fs fs, QString root = QStringLiteral("/proc"));

    UdpPortOwner ownerOf(quint16 port) const;

    // The inodes of the sockets bound to port on a loopback or wildcard address,
    // from the text of net/udp or net/udp6.
    static QList<quint64> inodesOfPort(const QByteArray& table, quint16 port);

private:
    QList<quint64> inodesOfFolder(const QString& fdFolder) const;

    Fs m_fs;
    QString m_root;
};
