// The per-datagram diagnostic lines: every datagram the dispatch handles leaves
// one "process Udp Data:" line in the callbacks' data category, whether it came
// live over UDP through the receiver or through the single entry.
#include "app/callbacks/CallbackDispatcher.h"
#include "app/callbacks/CallbackReceiver.h"
#include "catalogue/InstrumentConfig.h"

#include <QLoggingCategory>
#include <QUdpSocket>
#include <QtTest>

#include <mutex>

namespace {

// The lines of the data category, from any thread (the receiver writes its own).
struct DataLines {
    std::mutex mutex;
    QStringList lines;
};
DataLines& dataLines()
{
    static DataLines l;
    return l;
}

void collect(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (qstrcmp(context.category, "korvel.callbacks.data") != 0)
        return;
    std::lock_guard<std::mutex> lock(dataLines().mutex);
    dataLines().lines << message;
}

QStringList linesStartingWith(const QString& prefix)
{
    std::lock_guard<std::mutex> lock(dataLines().mutex);
    QStringList found;
    for (const QString& line : dataLines().lines) {
        if (line.startsWith(prefix))
            found << line;
    }
    return found;
}

} // namespace

class DatagramLogTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyEntryWritesTheLine_data();
    void everyEntryWritesTheLine();

private:
    QtMessageHandler m_previous = nullptr;
};

void DatagramLogTest::init()
{
    InstrumentConfig::instance()->resetForTesting();
    {
        std::lock_guard<std::mutex> lock(dataLines().mutex);
        dataLines().lines.clear();
    }
    QLoggingCategory::setFilterRules(QStringLiteral("korvel.callbacks.data.debug=true"));
    m_previous = qInstallMessageHandler(collect);
}

void DatagramLogTest::cleanup()
{
    qInstallMessageHandler(m_previous);
    QLoggingCategory::setFilterRules(QString());
    InstrumentConfig::instance()->resetForTesting();
}

void DatagramLogTest::everyEntryWritesTheLine_data()
{
    QTest::addColumn<bool>("live"); // over UDP through the receiver, else the single entry
    QTest::addColumn<QList<QByteArray>>("datagrams");
    const QList<QByteArray> mixed{"OnRspQryTradingAccount,a1,,,,,,,,,,,,,,,,,,,,", "OnRtnTrade,short-t2", "unknown,u3"};
    QTest::newRow("live datagrams") << true << mixed;
    QTest::newRow("the single entry") << false << mixed;
    QTest::newRow("one live datagram") << true << QList<QByteArray>{"OnRtnOrder,o4"};
}

void DatagramLogTest::everyEntryWritesTheLine()
{
    QFETCH(bool, live);
    QFETCH(QList<QByteArray>, datagrams);
    CallbackDispatcher dispatcher;
    if (live) {
        CallbackReceiver receiver;
        QVERIFY(receiver.start(0));
        QUdpSocket sender;
        for (const QByteArray& bytes : datagrams)
            QCOMPARE(sender.writeDatagram(bytes, QHostAddress::LocalHost, receiver.localPort()), qint64(bytes.size()));
        int handed = 0;
        QTRY_VERIFY([&] {
            const std::vector<CallbackDatagram> batch = receiver.takePending();
            handed += static_cast<int>(batch.size());
            dispatcher.dispatchAll(batch);
            return handed >= datagrams.size();
        }());
        // The receiver's own line as each datagram is read.
        QCOMPARE(linesStartingWith(QStringLiteral("Data:")).size(), datagrams.size());
    } else {
        for (const QByteArray& bytes : datagrams)
            dispatcher.processDatagram(bytes);
    }

    const QStringList lines = linesStartingWith(QStringLiteral("process Udp Data:"));
    QCOMPARE(lines.size(), datagrams.size());
    // In order, each with its raw bytes.
    for (int i = 0; i < datagrams.size(); ++i) {
        const QByteArray tag = datagrams.at(i).split(',').value(1);
        QVERIFY2(lines.at(i).contains(QString::fromLatin1(tag)), qPrintable(lines.at(i)));
    }
}

QTEST_GUILESS_MAIN(DatagramLogTest)
#include "tst_datagramLog.moc"
