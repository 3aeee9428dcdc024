#include "app/callbacks/CallbackSocketReader.h"

#include "app/callbacks/CallbackLog.h"
#include "app/callbacks/UdpPortOwners.h"

#include <QDebug>
#include <QUdpSocket>

#ifdef Q_OS_LINUX
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {
// The largest UDP payload.
constexpr int kMaxDatagram = 65536;

#ifdef Q_OS_LINUX
qint64 grantReceiveBuffer(int fd, qint64 requested)
{
    // The ordinary request is capped by the system's limit; a privileged
    // process may go beyond it, so that is tried first.
    const int size = static_cast<int>(requested);
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    int granted = 0;
    socklen_t length = sizeof granted;
    ::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &granted, &length);
    return granted;
}
#else
qint64 grantReceiveBuffer(QUdpSocket* socket, qint64 requested)
{
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, requested);
    return socket->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toLongLong();
}
#endif
} // namespace

CallbackSocketReader::CallbackSocketReader(CallbackSenderCheck::Lookup lookup, QObject* parent)
    : QObject(parent), m_senderCheck(lookup ? std::move(lookup) : CallbackSenderCheck::Lookup(&findUdpPortOwner)),
      m_buffer(kMaxDatagram)
{
}

CallbackSocketReader::~CallbackSocketReader()
{
    close();
    // Under the lock: the last batches were taken on another thread.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.clear();
}

CallbackSocketReader::BindResult CallbackSocketReader::bind(quint16 port)
{
    close();
    BindResult result;
    result.port = port;
#ifdef Q_OS_LINUX
    // A socket of our own rather than Qt's: only recvmsg hands over the
    // system's drop counter that comes with each datagram.
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Exclusive (no SO_REUSEADDR): a second socket on the port would take the
    // callbacks from this panel without a word.
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        result.error = QString::fromLocal8Bit(std::strerror(errno));
        close();
        return result;
    }
    socklen_t length = sizeof address;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
    const int on = 1;
    m_countsKernelDrops = ::setsockopt(m_fd, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on) == 0;
    m_lastKernelDrops = 0;
    result.ok = true;
    result.port = ntohs(address.sin_port);
    result.receiveBufferBytes = grantReceiveBuffer(m_fd, m_receiveBufferBytes);
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CallbackSocketReader::readAll);
#else
    m_socket = new QUdpSocket(this);
    // Exclusive: with a shared address a second socket on the port would take
    // the callbacks from this panel without a word.
    if (!m_socket->bind(QHostAddress(QHostAddress::LocalHost), port, QAbstractSocket::DontShareAddress)) {
        result.error = m_socket->errorString();
        close();
        return result;
    }
    result.ok = true;
    result.port = m_socket->localPort();
    result.receiveBufferBytes = grantReceiveBuffer(m_socket, m_receiveBufferBytes);
    connect(m_socket, &QUdpSocket::readyRead, this, &CallbackSocketReader::readAll);
#endif
    return result;
}

void CallbackSocketReader::close()
{
#ifdef Q_OS_LINUX
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
#else
    delete m_socket;
    m_socket = nullptr;
#endif
}

bool CallbackSocketReader::fromThisProcess(quint16 senderPort)
{
    const CallbackSenderCheck::Verdict verdict = m_senderCheck.check(senderPort);
    if (verdict.accept)
        return true;
    m_otherProcessDropped.fetch_add(1, std::memory_order_relaxed);
    if (verdict.report) {
        const QString text = CallbackSenderCheck::dropText(senderPort, verdict.owner);
        qWarning().noquote() << text;
        emit senderRefused(text);
    }
    return false;
}

void CallbackSocketReader::noteKernelDrops(quint32 total)
{
#ifdef Q_OS_LINUX
    // The socket's running count, as stamped on a datagram when it was queued
    // or read after a drain: an older stamp may be behind what is known. It
    // wraps round like any 32-bit counter.
    const qint32 added = static_cast<qint32>(total - m_lastKernelDrops);
    if (added <= 0)
        return;
    m_lastKernelDrops = total;
#else
    const quint32 added = total;
#endif
    m_kernelDropped.fetch_add(added, std::memory_order_relaxed);
    noteLosses(added);
}

void CallbackSocketReader::noteLosses(std::uint64_t count)
{
    if (m_unreportedLosses.fetch_add(count) == 0)
        emit lossesNoticed();
}

void CallbackSocketReader::readAll()
{
    // Empty the socket first and decode afterwards: while a burst arrives the
    // system's buffer must be drained as fast as it fills.
    std::vector<QByteArray> raw;
#ifdef Q_OS_LINUX
    while (m_fd >= 0) {
        sockaddr_in from{};
        iovec part{m_buffer.data(), static_cast<std::size_t>(kMaxDatagram)};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(quint32))];
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t size = ::recvmsg(m_fd, &message, MSG_DONTWAIT);
        if (size < 0) {
            if (errno == EINTR)
                continue;
            break; // empty; the notifier fires again when more arrives
        }
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL) {
                quint32 total = 0;
                std::memcpy(&total, CMSG_DATA(c), sizeof total);
                noteKernelDrops(total);
            }
        }
        m_received.fetch_add(1, std::memory_order_relaxed);
        const QHostAddress sender(ntohl(from.sin_addr.s_addr));
        const quint16 senderPort = ntohs(from.sin_port);
#else
    while (m_socket && m_socket->hasPendingDatagrams()) {
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 size = m_socket->readDatagram(m_buffer.data(), kMaxDatagram, &sender, &senderPort);
        if (size < 0)
            break; // nothing readable after all; the next readyRead tries again
        m_received.fetch_add(1, std::memory_order_relaxed);
#endif
        // Bound to 127.0.0.1, yet a local program may send from another of
        // this machine's addresses: only the trading library beside us counts.
        if (!sender.isLoopback()) {
            m_foreignDropped.fetch_add(1, std::memory_order_relaxed);
            if (!m_reportedSenders.contains(sender)) {
                m_reportedSenders.insert(sender);
                qWarning().noquote() << QStringLiteral("丢弃非本机发来的回报数据报，来源:") << sender.toString();
            }
            continue;
        }
        // The library is loaded into this process and sends from inside it.
        if (!fromThisProcess(senderPort))
            continue;
        raw.emplace_back(m_buffer.data(), static_cast<int>(size));
        if (raw.size() >= kReadChunk)
            break;
    }
#ifdef Q_OS_LINUX
    // Datagrams dropped after the last one read carry no stamp yet: the
    // socket's own count tells them now, not only when the next one comes.
    quint32 meminfo[SK_MEMINFO_VARS] = {};
    socklen_t length = sizeof meminfo;
    if (m_fd >= 0 && ::getsockopt(m_fd, SOL_SOCKET, SO_MEMINFO, meminfo, &length) == 0 &&
        length > SK_MEMINFO_DROPS * sizeof(quint32))
        noteKernelDrops(meminfo[SK_MEMINFO_DROPS]);
#endif
    enqueue(&raw);
}

void CallbackSocketReader::enqueue(std::vector<QByteArray>* raw)
{
    if (raw->empty())
        return;
    std::vector<CallbackDatagram> decoded;
    decoded.reserve(raw->size());
    for (const QByteArray& bytes : *raw) {
        qCDebug(callbackData) << "Data:" << bytes;
        // Decoded without the order-query state; the dispatch checks the
        // field count against the state it sees when it acts.
        decoded.push_back(decodeCallbackDatagram(bytes, false));
    }

    bool notify = false;
    std::size_t overflow = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (CallbackDatagram& d : decoded) {
            if (m_queue.size() >= m_maxQueued) {
                ++overflow;
                continue;
            }
            m_queue.push_back(std::move(d));
        }
        if (!m_notified && !m_queue.empty()) {
            m_notified = true;
            notify = true;
        }
    }
    if (overflow > 0) {
        const std::uint64_t before = m_overflowDropped.fetch_add(overflow);
        // One line at the first loss and then every ten thousand.
        if (before / 10000 != (before + overflow) / 10000 || before == 0)
            qWarning().noquote() << QStringLiteral("回报队列已满，已丢弃数据报:") << before + overflow;
        noteLosses(overflow);
    }
    if (notify)
        emit batchReady();
}

bool CallbackSocketReader::takeBatch(std::vector<CallbackDatagram>* out, std::size_t maxCount)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::size_t count = std::min(maxCount, m_queue.size());
    out->reserve(out->size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        out->push_back(std::move(m_queue.front()));
        m_queue.pop_front();
    }
    if (m_queue.empty())
        m_notified = false;
    return !m_queue.empty();
}
