#pragma once

#include "app/callbacks/CallbackDatagram.h"

#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class QUdpSocket;

// The thread side of the callback receiver: owns the UDP socket, reads every
// datagram as soon as it arrives, drops those of other hosts, decodes the rest
// and queues them in order of arrival for the user-interface thread. Lives on
// the receiver's thread; only takeBatch and the counters are called from elsewhere.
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

    explicit CallbackSocketReader(QObject* parent = nullptr);
    ~CallbackSocketReader() override;

    // Moves up to maxCount records out of the queue, oldest first. Returns
    // whether more are left. Any thread.
    bool takeBatch(std::vector<CallbackDatagram>* out, std::size_t maxCount);

    std::uint64_t receivedCount() const { return m_received.load(); }
    std::uint64_t foreignDroppedCount() const { return m_foreignDropped.load(); }
    std::uint64_t overflowDroppedCount() const { return m_overflowDropped.load(); }

public slots:
    // Binds 127.0.0.1:port exclusively. Runs on the reader's thread.
    BindResult bind(quint16 port);
    void close();

signals:
    // The queue went from empty to holding records; takeBatch empties it.
    void batchReady();

private:
    void readAll();

    QUdpSocket* m_socket = nullptr;
    std::vector<char> m_buffer;
    QSet<QHostAddress> m_reportedSenders; // reader thread only

    std::mutex m_mutex; // guards m_queue and m_notified
    std::deque<CallbackDatagram> m_queue;
    bool m_notified = false;

    std::atomic<std::uint64_t> m_received{0};
    std::atomic<std::uint64_t> m_foreignDropped{0};
    std::atomic<std::uint64_t> m_overflowDropped{0};
};

Q_DECLARE_METATYPE(CallbackSocketReader::BindResult)
