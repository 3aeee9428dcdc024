#pragma once

#include "app/callbacks/CallbackDatagram.h"
#include "app/callbacks/CallbackSenderCheck.h"

#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class QSocketNotifier;
class QUdpSocket;

// The thread side of the callback receiver: owns the UDP socket, reads every
// datagram as soon as it arrives, drops those of other hosts and of other
// processes, decodes the rest and queues them in order of arrival for the
// user-interface thread. Counts what was lost on the way: the system's drops
// (Linux tells them with every datagram) and the queue's own. Lives on the
// receiver's thread; only takeBatch, takeLosses and the counters are called from elsewhere.
class CallbackSocketReader : public QObject {
    Q_OBJECT
public:
    struct BindResult {
        bool ok = false;
        quint16 port = 0;
        QString error;                 // the system's reason when the bind failed
        qint64 receiveBufferBytes = 0; // what the system granted
    };

    // Asked of the system for the receive buffer: a burst of a few thousand
    // callbacks must fit while the user-interface thread is busy.
    static constexpr qint64 kRequestedReceiveBuffer = 8 * 1024 * 1024;
    // Beyond this many decoded records waiting for the user-interface thread,
    // further datagrams are dropped and counted: a flood must not eat the memory.
    static constexpr std::size_t kMaxQueued = 200000;

    // Datagrams read in one go before they are decoded.
    static constexpr std::size_t kReadChunk = 4096;

    // lookup: who holds a sender's port (the system's tables when empty).
    explicit CallbackSocketReader(CallbackSenderCheck::Lookup lookup = {}, QObject* parent = nullptr);
    ~CallbackSocketReader() override;

    // Moves up to maxCount records out of the queue, oldest first. Returns
    // whether more are left. Any thread.
    bool takeBatch(std::vector<CallbackDatagram>* out, std::size_t maxCount);

    std::uint64_t receivedCount() const { return m_received.load(); }
    std::uint64_t foreignDroppedCount() const { return m_foreignDropped.load(); }
    std::uint64_t overflowDroppedCount() const { return m_overflowDropped.load(); }
    std::uint64_t kernelDroppedCount() const { return m_kernelDropped.load(); }
    std::uint64_t otherProcessDroppedCount() const { return m_otherProcessDropped.load(); }
    // Whether the system reports its drops on this socket.
    bool countsKernelDrops() const { return m_countsKernelDrops; }

    // Datagrams lost (system and queue) since the last call. Any thread.
    std::uint64_t takeLosses() { return m_unreportedLosses.exchange(0); }

    // Before bind: take datagrams of every local process.
    void setAcceptOtherSenders(bool accept) { m_senderCheck.setAcceptOthers(accept); }
    // Before bind: a smaller buffer and queue than the panel's (tests that make losses).
    void setLimits(qint64 receiveBufferBytes, std::size_t maxQueued)
    {
        m_receiveBufferBytes = receiveBufferBytes;
        m_maxQueued = maxQueued;
    }

public slots:
    // Binds 127.0.0.1:port exclusively. Runs on the reader's thread.
    BindResult bind(quint16 port);
    void close();

signals:
    // The queue went from empty to holding records; takeBatch empties it.
    void batchReady();
    // Losses went from none to some; takeLosses takes them.
    void lossesNoticed();
    // A datagram of another process was dropped: said once per process.
    void senderRefused(QString text);

private:
    void readAll();
    // Whether a datagram from this loopback port is taken; says a refusal once.
    bool fromThisProcess(quint16 senderPort);
    void noteKernelDrops(quint32 total);
    void noteLosses(std::uint64_t count);
    void enqueue(std::vector<QByteArray>* raw);

#ifdef Q_OS_LINUX
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    quint32 m_lastKernelDrops = 0;
#else
    QUdpSocket* m_socket = nullptr;
#endif
    bool m_countsKernelDrops = false;
    qint64 m_receiveBufferBytes = kRequestedReceiveBuffer;
    std::size_t m_maxQueued = kMaxQueued;
    CallbackSenderCheck m_senderCheck;
    std::vector<char> m_buffer;
    QSet<QHostAddress> m_reportedSenders; // reader thread only

    std::mutex m_mutex; // guards m_queue and m_notified
    std::deque<CallbackDatagram> m_queue;
    bool m_notified = false;

    std::atomic<std::uint64_t> m_received{0};
    std::atomic<std::uint64_t> m_foreignDropped{0};
    std::atomic<std::uint64_t> m_overflowDropped{0};
    std::atomic<std::uint64_t> m_kernelDropped{0};
    std::atomic<std::uint64_t> m_otherProcessDropped{0};
    std::atomic<std::uint64_t> m_unreportedLosses{0};
};

Q_DECLARE_METATYPE(CallbackSocketReader::BindResult)
