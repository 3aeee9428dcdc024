#include "app/callbacks/CallbackSocketReader.h"

#include "app/callbacks/CallbackLog.h"

#include <QDebug>
#include <QUdpSocket>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#endif

namespace {
// The largest UDP payload.
constexpr int kMaxDatagram = 65536;

qint64 grantReceiveBuffer(QUdpSocket* socket, qint64 requested)
{
#ifdef SO_RCVBUFFORCE
    // The ordinary request is capped by the system's limit; a privileged
    // process may go beyond it, so that is tried first.
    const int size = static_cast<int>(requested);
    if (::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) == 0)
        return socket->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toLongLong();
#endif
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, requested);
    return socket->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toLongLong();
}
} // namespace

CallbackSocketReader::CallbackSocketReader(QObject* parent) : QObject(parent), m_buffer(kMaxDatagram) {}

CallbackSocketReader::~CallbackSocketReader()
{
    // Under the lock: the last batches were taken on another thread.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.clear();
}

CallbackSocketReader::BindResult CallbackSocketReader::bind(quint16 port)
{
    close();
    m_socket = new QUdpSocket(this);
    BindResult result;
    // Exclusive: with a shared address a second socket on the port would take
    // the callbacks from this panel without a word.
    if (!m_socket->bind(QHostAddress(QHostAddress::LocalHost), port, QAbstractSocket::DontShareAddress)) {
        result.error = m_socket->errorString();
        result.port = port;
        delete m_socket;
        m_socket = nullptr;
        return result;
    }
    result.ok = true;
    result.port = m_socket->localPort();
    result.receiveBufferBytes = grantReceiveBuffer(m_socket, kRequestedReceiveBuffer);
    connect(m_socket, &QUdpSocket::readyRead, this, &CallbackSocketReader::readAll);
    return result;
}

void CallbackSocketReader::close()
{
    delete m_socket;
    m_socket = nullptr;
}

void CallbackSocketReader::readAll()
{
    // Empty the socket first and decode afterwards: while a burst arrives the
    // system's buffer must be drained as fast as it fills.
    std::vector<QByteArray> raw;
    QHostAddress sender;
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const qint64 size = m_socket->readDatagram(m_buffer.data(), kMaxDatagram, &sender);
        if (size < 0)
            break; // nothing readable after all; the next readyRead tries again
        m_received.fetch_add(1, std::memory_order_relaxed);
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
        raw.emplace_back(m_buffer.data(), static_cast<int>(size));
        if (raw.size() >= kReadChunk)
            break;
    }
    if (raw.empty())
        return;

    std::vector<CallbackDatagram> decoded;
    decoded.reserve(raw.size());
    for (const QByteArray& bytes : raw) {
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
            if (m_queue.size() >= kMaxQueued) {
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
