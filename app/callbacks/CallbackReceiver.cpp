#include "app/callbacks/CallbackReceiver.h"

#include <QDebug>
#include <QMetaObject>
#include <QThread>

CallbackReceiver::CallbackReceiver(QObject* parent) : QObject(parent)
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("callbacks"));
    m_reader = new CallbackSocketReader;
    m_reader->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_reader, &QObject::deleteLater);
    // Queued to this object's thread.
    connect(m_reader, &CallbackSocketReader::batchReady, this, &CallbackReceiver::datagramsReady);
    m_thread->start();
}

CallbackReceiver::~CallbackReceiver()
{
    QMetaObject::invokeMethod(m_reader, &CallbackSocketReader::close, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

bool CallbackReceiver::start(quint16 port)
{
    // The socket is made on the reader's thread, where its notifier runs.
    QMetaObject::invokeMethod(
        m_reader, [this, port] { return m_reader->bind(port); }, Qt::BlockingQueuedConnection, &m_bind);
    if (m_bind.ok)
        qDebug().noquote() << QStringLiteral("回报端口已绑定 127.0.0.1:%1，接收缓冲区 %2 字节（请求 %3）")
                                  .arg(m_bind.port)
                                  .arg(m_bind.receiveBufferBytes)
                                  .arg(CallbackSocketReader::kRequestedReceiveBuffer);
    return m_bind.ok;
}

QHostAddress CallbackReceiver::localAddress() const
{
    return m_bind.ok ? QHostAddress(QHostAddress::LocalHost) : QHostAddress();
}

std::vector<CallbackDatagram> CallbackReceiver::takePending()
{
    std::vector<CallbackDatagram> batch;
    if (m_reader->takeBatch(&batch, kBatchSize))
        QMetaObject::invokeMethod(this, &CallbackReceiver::datagramsReady, Qt::QueuedConnection);
    return batch;
}
