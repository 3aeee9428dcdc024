/*
 * Finds who holds a UDP port by matching socket inodes. ownerOf collects the inodes bound to the
 * port from the IPv4 and IPv6 tables, looks for them among this process's own descriptors, then
 * walks the numbered process folders until one holds a match. An unreadable file, folder or link
 * simply yields nothing, so the answer can be "found" without naming a process. The object keeps
 * only its Fs functions and root, and reads everything anew on each call.
 */
#include "app/callbacks/ProcUdpSockets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
// Sockets show in fd folders as "socket:[inode]".
quint64 socketInode(const QString& link)
{
    if (!link.startsWith(QLatin1String("socket:[")) || !link.endsWith(QLatin1Char(']')))
        return 0;
    bool ok = false;
    // The prefix has 8 characters and the bracket 1: "socket:[12345]" is 14 long, so mid(8, 5)
    // gives "12345". 0 stands for "not a socket" to the callers.
    const quint64 inode = link.mid(8, link.size() - 9).toULongLong(&ok);
    return ok ? inode : 0;
}

// The sender is on loopback: only sockets that can send from there count.
bool loopbackOrWildcard(const QByteArray& hexAddress)
{
    if (hexAddress.size() == 8) {
        bool ok = false;
        const quint32 raw = hexAddress.toUInt(&ok, 16);
        // Printed as the address's bytes in the machine's order: the first octet is the low byte.
        return ok && (raw == 0 || (raw & 0xFFu) == 127);
    }
    if (hexAddress.size() == 32) {
        const QByteArray upper = hexAddress.toUpper();
        // Four words, each in machine order: the wildcard, then ::1, then an IPv4-mapped
        // 127.x.x.x, such as 0000000000000000FFFF00000100007F.
        return upper == QByteArray(32, '0') || upper == "00000000000000000000000001000000" ||
               (upper.startsWith("0000000000000000FFFF0000") && upper.endsWith("7F"));
    }
    return false;
}
} // namespace

ProcUdpSockets::Fs ProcUdpSockets::systemFs()
{
    Fs fs;
    fs.readFile = [](const QString& path) {
        QFile file(path);
        // The process folder's files report size 0; read them to their end, within reason.
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        return file.read(16 * 1024 * 1024);
    };
    fs.list = [](const QString& folder) {
        // QDir::System keeps links whose target is no real path, as "socket:[inode]" is; without
        // it the socket descriptors would be missing from the list.
        return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    };
    fs.readLink = [](const QString& path) {
#ifdef Q_OS_UNIX
        // The raw target: Qt would make "socket:[inode]" into a path.
        char target[256];
        // readlink adds no terminating zero, so the returned size sets the string's length; -1 on
        // failure gives an empty string.
        const ssize_t size = ::readlink(QFile::encodeName(path).constData(), target, sizeof target - 1);
        return size > 0 ? QString::fromLocal8Bit(target, static_cast<int>(size)) : QString();
#else
        Q_UNUSED(path);
        return QString();
#endif
    };
    return fs;
}

ProcUdpSockets::ProcUdpSockets(Fs fs, QString root) : m_fs(std::move(fs)), m_root(std::move(root)) {}

QList<quint64> ProcUdpSockets::inodesOfPort(const QByteArray& table, quint16 port)
{
    QList<quint64> inodes;
    const QList<QByteArray> lines = table.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        // The inode is field 9, so a shorter line, such as the empty one after the last newline,
        // is skipped.
        if (fields.size() < 10)
            continue;
        const QByteArray& local = fields.at(1);
        const int colon = local.indexOf(':');
        if (colon < 0)
            continue;
        bool ok = false;
        // The port is in hexadecimal: "0100007F:1F90" is port 8080.
        const uint localPort = local.mid(colon + 1).toUInt(&ok, 16);
        if (!ok || localPort != port || !loopbackOrWildcard(local.left(colon)))
            continue;
        const quint64 inode = fields.at(9).toULongLong(&ok);
        if (ok && inode != 0)
            inodes.append(inode);
    }
    return inodes;
}

QList<quint64> ProcUdpSockets::inodesOfFolder(const QString& fdFolder) const
{
    QList<quint64> inodes;
    for (const QString& fd : m_fs.list(fdFolder)) {
        const quint64 inode = socketInode(m_fs.readLink(fdFolder + QLatin1Char('/') + fd));
        if (inode != 0)
            inodes.append(inode);
    }
    return inodes;
}

UdpPortOwner ProcUdpSockets::ownerOf(quint16 port) const
{
    UdpPortOwner owner;
    QList<quint64> inodes = inodesOfPort(m_fs.readFile(m_root + QStringLiteral("/net/udp")), port);
    // An IPv6 socket can also receive IPv4 datagrams, so the port may appear in this table alone.
    inodes += inodesOfPort(m_fs.readFile(m_root + QStringLiteral("/net/udp6")), port);
    if (inodes.isEmpty())
        return owner;
    owner.found = true;

    // Own sockets come first: one match settles the answer without walking every process, and pid
    // and name stay unset.
    const QList<quint64> own = inodesOfFolder(m_root + QStringLiteral("/self/fd"));
    for (quint64 inode : inodes) {
        if (own.contains(inode)) {
            owner.ours = true;
            return owner;
        }
    }
    // Another process: named when its fd folder may be read (same user, or privileges).
    const QString self = m_fs.readLink(m_root + QStringLiteral("/self"));
    for (const QString& entry : m_fs.list(m_root)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        // The "self" link points to this process's number; that folder has been searched already.
        if (!numeric || pid <= 0 || entry == QFileInfo(self).fileName())
            continue;
        const QString folder = m_root + QLatin1Char('/') + entry;
        for (quint64 inode : inodesOfFolder(folder + QStringLiteral("/fd"))) {
            if (inodes.contains(inode)) {
                owner.pid = pid;
                owner.name = QString::fromUtf8(m_fs.readFile(folder + QStringLiteral("/comm"))).trimmed();
                return owner;
            }
        }
    }
    // The port is held, but no readable fd folder showed by whom: found is true while pid and name
    // keep their initial values.
    return owner;
}
