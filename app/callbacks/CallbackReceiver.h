#pragma once

#include "app/callbacks/CallbackDatagram.h"
#include "app/callbacks/CallbackSocketReader.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <thread>
#include <vector>

class QEventLoop;

// The trade callback receiver: a socket on 127.0.0.1 read and decoded on a
// thread of its own, so that a burst of callbacks waits in a large receive
// buffer and a queue instead of being lost while the user-interface thread
// draws. Decoded records reach this object's thread in batches, in order of
// arrival: datagramsReady says that takePending has some.
class CallbackReceiver : public QObject {
    Q_OBJECT
public:
    // The user-interface thread takes at most this many per event, so that a
    // flood never freezes the window.
    static constexpr std::size_t kBatchSize = 2000;

    explicit CallbackReceiver(QObject* parent = nullptr);
    ~CallbackReceiver() override;

    // Before start: take the datagrams of every local process, not only this
    // one's (a trading library that sends from a helper process of its own).
    void setAcceptOtherSenders(bool accept) { m_acceptOthers = accept; }
    // Before start: who holds a sender's port (tests); the system's tables otherwise.
    void setSenderLookup(CallbackSenderCheck::Lookup lookup) { m_lookup = std::move(lookup); }
    // Before start: a smaller receive buffer and queue (tests that make losses).
    void setLimits(qint64 receiveBufferBytes, std::size_t maxQueued)
    {
        m_receiveBufferBytes = receiveBufferBytes;
        m_maxQueued = maxQueued;
    }

    // Binds exclusively on 127.0.0.1 (port 0: one of the system's choosing)
    // and starts reading. False with errorString() when the bind failed. Once.
    bool start(quint16 port);
    bool isListening() const { return m_bind.ok; }
    quint16 localPort() const { return m_bind.ok ? m_bind.port : 0; }
    QHostAddress localAddress() const;
    QString errorString() const { return m_bind.error; }
    qint64 receiveBufferBytes() const { return m_bind.receiveBufferBytes; }

    // The next records, oldest first, at most kBatchSize. When more are left a
    // further datagramsReady follows.
    std::vector<CallbackDatagram> takePending();

    // Null until start succeeded.
    const CallbackSocketReader* reader() const { return m_reader; }

signals:
    void datagramsReady();
    // Datagrams were lost, by the system or the queue, since the last signal.
    void callbacksLost(quint64 count);
    // A datagram of another process was dropped; said once per process.
    void senderRefused(QString text);

private:
    void takeLosses();

    // The reader, its socket and its event loop are made, run and destroyed on
    // this thread; what they hand over goes through a promise and the reader's
    // own lock, which ThreadSanitizer sees (Qt's own hand-overs it does not).
    std::thread m_thread;
    QEventLoop* m_loop = nullptr;
    CallbackSocketReader* m_reader = nullptr;
    CallbackSocketReader::BindResult m_bind;
    bool m_acceptOthers = false;
    CallbackSenderCheck::Lookup m_lookup;
    qint64 m_receiveBufferBytes = CallbackSocketReader::kRequestedReceiveBuffer;
    std::size_t m_maxQueued = CallbackSocketReader::kMaxQueued;
};
