/*
 * Runs a CallbackSocketReader on a std::thread and passes its signals on to this object's thread.
 * start blocks until the new thread has tried to bind, then keeps pointers to the reader and the
 * loop, which live on that thread's stack. Records are pulled: datagramsReady only announces them,
 * takePending fetches them under the reader's lock. The destructor ends the loop and waits, so the
 * reader is gone before this object.
 */
#include "app/callbacks/CallbackReceiver.h"

#include <QDebug>
#include <QEventLoop>
#include <QMetaObject>

#include <future>

namespace {
struct Started {
    CallbackSocketReader::BindResult bind;
    CallbackSocketReader* reader = nullptr;
    QEventLoop* loop = nullptr;
};
} // namespace

CallbackReceiver::CallbackReceiver(QObject* parent) : QObject(parent) {}

CallbackReceiver::~CallbackReceiver()
{
    if (!m_thread.joinable())
        return;
    // By name, not by member pointer: a functor's slot object would be freed by
    // whichever thread drops it last, through a count inside Qt that the thread
    // sanitizer cannot see.
    if (m_loop)
        QMetaObject::invokeMethod(m_loop, "quit", Qt::QueuedConnection);
    // Needed after a failed bind too: the thread has no loop then, but destroying a joinable
    // std::thread ends the program.
    m_thread.join();
}

bool CallbackReceiver::start(quint16 port)
{
    // The thread stays joinable after a failed bind, so a second call repeats the first outcome
    // and ignores its port.
    if (m_thread.joinable())
        return m_bind.ok;
    std::promise<Started> started;
    std::future<Started> result = started.get_future();
    m_thread = std::thread([this, port, &started, lookup = m_lookup, acceptOthers = m_acceptOthers,
                            buffer = m_receiveBufferBytes, queued = m_maxQueued] {
        QEventLoop loop;
        CallbackSocketReader reader(lookup);
        reader.setAcceptOtherSenders(acceptOthers);
        reader.setLimits(buffer, queued);
        // Queued to this object's thread.
        connect(&reader, &CallbackSocketReader::batchReady, this, &CallbackReceiver::datagramsReady);
        connect(&reader, &CallbackSocketReader::senderRefused, this, &CallbackReceiver::senderRefused);
        connect(&reader, &CallbackSocketReader::lossesNoticed, this, &CallbackReceiver::takeLosses);
        Started s;
        s.bind = reader.bind(port);
        if (s.bind.ok) {
            s.reader = &reader;
            s.loop = &loop;
        }
        const bool ok = s.bind.ok;
        started.set_value(s);
        if (ok)
            loop.exec();
        reader.close();
    });
    const Started s = result.get();
    m_bind = s.bind;
    m_reader = s.reader;
    m_loop = s.loop;
    if (m_bind.ok)
        qDebug().noquote() << QStringLiteral("回报端口已绑定 127.0.0.1:%1，接收缓冲区 %2 字节（请求 %3）")
                                  .arg(m_bind.port)
                                  .arg(m_bind.receiveBufferBytes)
                                  .arg(m_receiveBufferBytes);
    return m_bind.ok;
}

QHostAddress CallbackReceiver::localAddress() const
{
    return m_bind.ok ? QHostAddress(QHostAddress::LocalHost) : QHostAddress();
}

void CallbackReceiver::takeLosses()
{
    const std::uint64_t lost = m_reader ? m_reader->takeLosses() : 0;
    if (lost > 0)
        emit callbacksLost(lost);
}

std::vector<CallbackDatagram> CallbackReceiver::takePending()
{
    std::vector<CallbackDatagram> batch;
    // The reader stays silent while its queue holds records, so leftovers need this signal: 4500
    // queued go out as 2000, 2000 and 500, with two signals from here.
    if (m_reader && m_reader->takeBatch(&batch, kBatchSize))
        QMetaObject::invokeMethod(this, &CallbackReceiver::datagramsReady, Qt::QueuedConnection);
    return batch;
}
