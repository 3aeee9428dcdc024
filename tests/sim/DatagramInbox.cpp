/*
 * Collects UDP datagrams on a loopback socket and lets a test wait for them. The waiting methods
 * all run through waitFor, whose readPending calls append to m_received, and the queries then
 * search that list. Nothing is read between waits, and the list grows until clear(), so a wait can
 * be met by datagrams from before it.
 */
#include "DatagramInbox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextCodec>

DatagramInbox::DatagramInbox()
{
    m_socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
}

void DatagramInbox::setReceiveBuffer(int bytes)
{
    m_socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, bytes);
}

void DatagramInbox::readPending()
{
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    while (m_socket.hasPendingDatagrams()) {
        QByteArray bytes(static_cast<int>(m_socket.pendingDatagramSize()), '\0');
        m_socket.readDatagram(bytes.data(), bytes.size());
        QStringList fields = gbk->toUnicode(bytes).split(QLatin1Char(','));
        for (QString& field : fields)
            field = field.trimmed();
        m_received.append(fields);
    }
}

// done() is tested before the clock, so one read and one test happen even with a timeout of 0.
bool DatagramInbox::waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        readPending();
        if (done())
            return true;
        if (timer.elapsed() >= timeoutMs)
            return false;
        // Blocks for at most 20 ms, so that a condition resting on time is tested again without
        // traffic.
        m_socket.waitForReadyRead(20);
    }
}

QList<QStringList> DatagramInbox::ofType(const QString& type) const
{
    QList<QStringList> list;
    for (const QStringList& fields : m_received) {
        if (type.isEmpty() || fields.value(0) == type)
            list.append(fields);
    }
    return list;
}

QList<QStringList> DatagramInbox::waitForType(const QString& type, int count, int timeoutMs)
{
    // The result is dropped: on timeout the caller gets the lists that came, fewer than count.
    waitFor([&] { return ofType(type).size() >= count; }, timeoutMs);
    return ofType(type);
}

QStringList DatagramInbox::waitForMatch(const std::function<bool(const QStringList&)>& match, int timeoutMs)
{
    QStringList found;
    waitFor(
        [&] {
            for (const QStringList& fields : m_received) {
                if (match(fields)) {
                    found = fields;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

void DatagramInbox::settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // settle(200) ends by its own clock at about 200 ms; the limit of 300 ms is a backstop.
    waitFor([&] { return timer.elapsed() >= ms; }, ms + 100);
}
