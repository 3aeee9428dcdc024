// Trade callbacks over real UDP on 127.0.0.1 against the real receiver: its
// exclusive loopback bind, bursts read on its own thread and handed over in
// order, senders of other hosts and of other processes dropped, losses counted,
// and the dispatch into the real order views.

#include "TestCatalogue.h"
#include "app/callbacks/CallbackDispatcher.h"
#include "app/callbacks/CallbackReceiver.h"
#include "catalogue/InstrumentConfig.h"
#include "orders/OrderCallbackHooks.h"
#include "orders/fillGrid.h"
#include "orders/orderGrid.h"
#include "orders/orderTab.h"
#include "orders/pendingOrderGrid.h"
#include "tests/orders/OrdersTestSupport.h"
#include "widgets/logGrid.h"

#include <QNetworkInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

#include <atomic>

using namespace OrdersTest;

namespace {
// Every kind the dispatch acts on, each carrying its sequence number where
// the recording targets below can read it back.
QByteArray mixedDatagram(int seq)
{
    const QString n = QString::number(seq);
    switch (seq % 4) {
    case 0: {
        Order o;
        o.orderSysId = n;
        return o.bytes();
    }
    case 1: {
        Trade t;
        t.tradeId = n;
        return t.bytes();
    }
    case 2:
        return positionDetail(QStringLiteral("IF2509"), n, QStringLiteral("0"), false);
    default:
        return datagram(QStringLiteral("OnRspQryTradingAccount"), 22, {{6, n}});
    }
}

// Sequence numbers in the order the dispatch handed them on.
struct Recorder {
    QList<int> seen;
    CallbackDispatcher::Targets targets()
    {
        CallbackDispatcher::Targets t;
        t.addOrderRecord = [this](const QMap<QString, QString>& r) { seen << r.value("OrderSysID").toInt(); };
        t.updateFillRecord = [this](const QMap<QString, QString>& r) { seen << r.value("TradeID").toInt(); };
        t.updatePositionDetail = [this](const QMap<QString, QString>& r) { seen << r.value("TradeID").toInt(); };
        // The account route hands over a double instead of a record; the small whole numbers used
        // here survive the conversion exactly.
        t.setStaticEquity = [this](double v) { seen << static_cast<int>(v); };
        return t;
    }
};

// Takes the first IPv4 address that is not loopback. A null address means there is none, and the
// caller then skips its test.
QHostAddress nonLoopbackAddress()
{
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a;
    }
    return {};
}
} // namespace

// Each test makes its own receiver where it needs one, while InstrumentConfig is shared by the
// whole process and so is reset around every test. The tests wait with QTRY macros, which run this
// thread's event loop while the receiver reads on another thread.
class UdpTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void boundExclusivelyOnLoopback();
    void portTakenByAnotherSocketFails_data();
    void portTakenByAnotherSocketFails();
    void burstAllDispatchedInOrder_data();
    void burstAllDispatchedInOrder();
    void emptyAndUnknownDatagramsKeepTheOrder();
    void otherHostsAreDropped();
    void sendersOfThisAndOtherProcesses_data();
    void sendersOfThisAndOtherProcesses();
    void lossesAreCountedAndSaid_data();
    void lossesAreCountedAndSaid();
    void datagramsReachTheGrids();
    void overflowingLotsThroughTheGrids();

private:
    // Lives as long as the test object, so the catalogue folder is shared by all tests of the run.
    QTemporaryDir m_dir;
    QStringList m_sounds;
};

// Runs before every test and every data row. The reset comes first, since it would otherwise wipe
// the catalogue and the settings made after it.
void UdpTest::init()
{
    InstrumentConfig::instance()->resetForTesting();
    QVERIFY2(TestCatalogue::load(m_dir.path(), contracts()), "the test catalogue must load");
    InstrumentConfig::instance()->setLastOrderQueryTime(QStringLiteral("20240102100000"));
    InstrumentConfig::instance()->setSimulation(true);
    m_sounds.clear();
}

// Leaves no catalogue or settings behind in the shared instance for whatever runs next.
void UdpTest::cleanup()
{
    InstrumentConfig::instance()->resetForTesting();
}

void UdpTest::boundExclusivelyOnLoopback()
{
    CallbackReceiver receiver;
    // Port 0 lets the system pick a free port, so parallel runs do not collide; the real number is
    // then read back with localPort().
    QVERIFY(receiver.start(0));
    QCOMPARE(receiver.localAddress(), QHostAddress(QHostAddress::LocalHost));
    QVERIFY(receiver.localPort() != 0);
    // At least what the system gives an ordinary socket; 8 MiB where the system allows it.
    QVERIFY2(receiver.receiveBufferBytes() >= 200000, qPrintable(QString::number(receiver.receiveBufferBytes())));

    // Neither a second receiver nor any other socket may share the port.
    CallbackReceiver second;
    QVERIFY(!second.start(receiver.localPort()));
    QVERIFY(!second.errorString().isEmpty());
    QUdpSocket thief;
    // The sharing flags are the most permissive request the newcomer can make. Bind must fail even
    // so, because sharing needs the consent of the socket that was there first.
    QVERIFY(!thief.bind(QHostAddress::Any, receiver.localPort(),
                        QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));
}

// The first socket may be exclusive or willing to share, and on loopback or on every address. In
// all rows the receiver must refuse to start, since a shared port could send callbacks to the
// other socket.
void UdpTest::portTakenByAnotherSocketFails_data()
{
    QTest::addColumn<bool>("anyAddress");
    QTest::addColumn<bool>("shared");
    QTest::newRow("loopback, exclusive") << false << false;
    QTest::newRow("loopback, shared address") << false << true;
    QTest::newRow("every address, shared address") << true << true;
}

void UdpTest::portTakenByAnotherSocketFails()
{
    QFETCH(bool, anyAddress);
    QFETCH(bool, shared);
    QUdpSocket first;
    const QAbstractSocket::BindMode mode =
        shared ? QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint : QAbstractSocket::DontShareAddress;
    QVERIFY(
        first.bind(anyAddress ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(QHostAddress::LocalHost), 0, mode));
    CallbackReceiver receiver;
    QVERIFY(!receiver.start(first.localPort()));
    // A failed start must leave the receiver plainly not listening and with an error text to show,
    // not half started.
    QVERIFY(!receiver.isListening());
    QVERIFY(!receiver.errorString().isEmpty());
}

void UdpTest::burstAllDispatchedInOrder_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("1,000 unpaced") << 1000;
    QTest::newRow("20,000 unpaced") << 20000;
}

void UdpTest::burstAllDispatchedInOrder()
{
    QFETCH(int, count);
    // Declaration order matters: the receiver is destroyed first, which ends its connection, and
    // after it the dispatcher and the recorder that the connected function uses.
    Recorder recorder;
    CallbackDispatcher dispatcher(recorder.targets());
    CallbackReceiver receiver;
    QVERIFY(receiver.start(0));
    connect(&receiver, &CallbackReceiver::datagramsReady, this, [&] {
        // One signal may stand for many datagrams, so everything waiting is taken on each call.
        for (const CallbackDatagram& d : receiver.takePending())
            dispatcher.dispatch(d);
    });

    // Built before sending, so that the cost of composing datagrams does not slow the burst down.
    QList<QByteArray> burst;
    for (int i = 0; i < count; ++i)
        burst << mixedDatagram(i);
    QUdpSocket sender;
    // As fast as the sender can go; this thread does not dispatch meanwhile.
    for (const QByteArray& bytes : burst)
        QCOMPARE(sender.writeDatagram(bytes, QHostAddress::LocalHost, receiver.localPort()), qint64(bytes.size()));

    // Waiting runs the event loop, which is when the waiting datagrams get dispatched here. The
    // failure text gives both counts, which tells a loss before the reader from one after it.
    QTRY_VERIFY2_WITH_TIMEOUT(
        recorder.seen.size() == count,
        qPrintable(
            QStringLiteral("%1 read, %2 dispatched").arg(receiver.reader()->receivedCount()).arg(recorder.seen.size())),
        20000);
    // The recorded numbers must be exactly 0, 1, 2 and so on; a swap, a gap or a duplicate fails
    // at the first position that differs.
    for (int i = 0; i < count; ++i)
        QCOMPARE(recorder.seen.at(i), i);
    QCOMPARE(receiver.reader()->receivedCount(), std::uint64_t(count));
    // The whole burst may be waiting before this thread takes any of it, so the default queue
    // limit has to hold 20,000 datagrams.
    QCOMPARE(receiver.reader()->overflowDroppedCount(), std::uint64_t(0));
}

void UdpTest::emptyAndUnknownDatagramsKeepTheOrder()
{
    CallbackReceiver receiver;
    QVERIFY(receiver.start(0));
    QUdpSocket sender;
    // None of the four can be acted on, yet each must come out as an entry in its own place. The
    // empty one gives an empty type name, and the short trade keeps its type but is marked
    // unusable.
    const QList<QByteArray> sent{"first,1", QByteArray(), "OnRtnTrade,short", "second,2"};
    for (const QByteArray& bytes : sent)
        QCOMPARE(sender.writeDatagram(bytes, QHostAddress::LocalHost, receiver.localPort()), qint64(bytes.size()));
    QStringList types;
    QList<bool> usable;
    // The function may be evaluated several times, so the lists live outside it and grow. That
    // works because takePending() hands a datagram over once. Using >= lets a surplus entry end
    // the wait and fail in the comparison below instead of timing out.
    QTRY_VERIFY([&] {
        for (const CallbackDatagram& d : receiver.takePending()) {
            types << d.typeName;
            usable << d.usable;
        }
        return types.size() >= sent.size();
    }());
    QCOMPARE(types, (QStringList{"first", "", "OnRtnTrade", "second"}));
    QCOMPARE(usable, (QList<bool>{false, false, false, false}));
}

void UdpTest::otherHostsAreDropped()
{
    const QHostAddress foreign = nonLoopbackAddress();
    // Without a second address there is no way to send as another host, so the test is skipped and
    // not passed.
    if (foreign.isNull())
        QSKIP("this machine has no address besides loopback");
    CallbackReceiver receiver;
    QVERIFY(receiver.start(0));
    QUdpSocket outsider;
    // A program sending from another of this machine's addresses, as a packet from the network would come.
    if (!outsider.bind(foreign, 0))
        QSKIP("cannot send from a non-loopback address here");
    // One line per sender, however many datagrams it sends.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(foreign.toString())));
    Trade trade;
    for (int i = 0; i < 3; ++i)
        QVERIFY(outsider.writeDatagram(trade.bytes(), QHostAddress::LocalHost, receiver.localPort()) > 0);
    // Sent last, as a marker: when it has come through, the three foreign datagrams before it have
    // had their chance to get through as well.
    QUdpSocket local;
    QVERIFY(local.writeDatagram("local,1", QHostAddress::LocalHost, receiver.localPort()) > 0);

    QStringList types;
    QTRY_VERIFY([&] {
        for (const CallbackDatagram& d : receiver.takePending())
            types << d.typeName;
        // Foreign datagrams count as received too, so the total is 3 + 1 = 4. Waiting for the
        // total and for a taken datagram covers the short time between counting and queueing.
        return receiver.reader()->receivedCount() == 4 && !types.isEmpty();
    }());
    QCOMPARE(types, QStringList{"local"});
    QCOMPARE(receiver.reader()->foreignDroppedCount(), std::uint64_t(3));
}

// Content must not matter, just the sender. The replay row sends the very bytes that were accepted
// from this process a moment earlier and still expects them to be dropped.
void UdpTest::sendersOfThisAndOtherProcesses_data()
{
    QTest::addColumn<bool>("fromOtherProcess");
    QTest::addColumn<bool>("replayOfOurs");
    QTest::addColumn<bool>("acceptOthers");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a socket of this process, as the loaded library's") << false << false << false << true;
    QTest::newRow("another process") << true << false << false << false;
    QTest::newRow("another process replaying a datagram of ours") << true << true << false << false;
    QTest::newRow("another process, acceptOtherSenders=1") << true << false << true << true;
}

void UdpTest::sendersOfThisAndOtherProcesses()
{
    QFETCH(bool, fromOtherProcess);
    QFETCH(bool, replayOfOurs);
    QFETCH(bool, acceptOthers);
    QFETCH(bool, taken);
    CallbackReceiver receiver;
    // Set before start(), so the rule is in force for the first datagram.
    receiver.setAcceptOtherSenders(acceptOthers);
    QVERIFY(receiver.start(0));
    // Attached before anything is sent; a refusal signalled earlier would be missed and the count
    // below would be wrong.
    QSignalSpy refused(&receiver, &CallbackReceiver::senderRefused);

    // Ours first, so that the other sender's datagrams come after a known one.
    Trade trade;
    QUdpSocket ours;
    QVERIFY(ours.writeDatagram(trade.bytes(), QHostAddress::LocalHost, receiver.localPort()) > 0);
    const QByteArray other = replayOfOurs ? trade.bytes() : QByteArray("OnRtnTrade,forged");
    constexpr int kOtherCount = 3;
    QProcess sender;
    qint64 senderPid = 0;
    if (fromOtherProcess) {
        // A separate program is needed because any socket opened here would belong to this
        // process. It is expected beside the test binary and is told the port, the number of
        // datagrams and the text to send.
        sender.start(
            QCoreApplication::applicationDirPath() + QStringLiteral("/korvelUdpSender"),
            {"send", QString::number(receiver.localPort()), QString::number(kOtherCount), QString::fromUtf8(other)});
        QVERIFY2(sender.waitForStarted(5000), qPrintable(sender.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(sender.canReadLine(), 10000);
        const QByteArray ready = sender.readLine().trimmed();
        QVERIFY2(ready.startsWith("ready "), ready.constData());
        // The helper's first line is "ready " and its process id; mid(6) skips those six
        // characters. The id is compared with the refusal text below.
        senderPid = ready.mid(6).toLongLong();
    }
    const std::uint64_t sent = 1 + (fromOtherProcess ? kOtherCount : 0);
    // Received counts dropped datagrams as well, so with the helper running the total is 1 + 3 = 4
    // whether or not it is accepted. Waiting for it makes sure the drop decisions are not checked
    // too early.
    QTRY_COMPARE(receiver.reader()->receivedCount(), sent);

    QList<QByteArray> fields;
    QTRY_VERIFY([&] {
        for (const CallbackDatagram& d : receiver.takePending())
            fields << d.fields.value(1).toUtf8();
        return !fields.isEmpty();
    }());
    // Being counted comes before being queued, so a datagram that wrongly got through could still
    // be on its way. The short wait and second take give it time to appear.
    QTest::qWait(20); // nothing else may follow
    for (const CallbackDatagram& d : receiver.takePending())
        fields << d.fields.value(1).toUtf8();
    // Our own datagram always counts as 1; an accepted helper adds 3, making 4. Fields are
    // collected without looking at whether the datagram is usable, so the forged text counts too
    // when others are accepted.
    const int expected = 1 + (fromOtherProcess && taken ? kOtherCount : 0);
    QCOMPARE(fields.size(), expected);
    QCOMPARE(receiver.reader()->otherProcessDroppedCount(),
             std::uint64_t(fromOtherProcess && !taken ? kOtherCount : 0));
    if (fromOtherProcess && !taken) {
        // Said once, naming the process.
        QCOMPARE(refused.size(), 1);
        const QString text = refused.at(0).at(0).toString();
        QVERIFY2(text.contains(QStringLiteral("korvelUdpSender")) && text.contains(QString::number(senderPid)),
                 qPrintable(text));
    } else {
        QCOMPARE(refused.size(), 0);
    }
    // Closing its input is what the helper is expected to end on. It is done after the checks, so
    // the process is still there to be looked up and named while the receiver decides.
    sender.closeWriteChannel();
    if (fromOtherProcess)
        QVERIFY(sender.waitForFinished(5000));
}

void UdpTest::lossesAreCountedAndSaid_data()
{
    QTest::addColumn<bool>("kernel");
#ifndef Q_OS_WIN
    // Windows gives no count of what its socket buffer dropped; only the queue's is counted there.
    QTest::newRow("the system's buffer overflows while the reader is held") << true;
#endif
    QTest::newRow("the queue is full while the window does not take") << false;
}

// A datagram can be lost in two places, the system's socket buffer or the receiver's own queue.
// Each row makes one of them tiny and the other ample, so a loss can be put down to the right
// counter.
void UdpTest::lossesAreCountedAndSaid()
{
    QFETCH(bool, kernel);
    // The reader is held inside the first sender lookup, on its own thread, until released.
    std::atomic<bool> entered{false};
    // Starts true in the queue row, so the lookup returns at once there. In the kernel row it
    // starts false and holds the reader. Both flags are atomic because the reader's thread and
    // this one share them, and they are declared before the receiver, whose lookup refers to them.
    std::atomic<bool> release{!kernel};
    CallbackReceiver receiver;
    receiver.setSenderLookup([&](quint16) {
        entered = true;
        while (!release.load())
            QThread::msleep(1);
        // Answers that the socket is ours, so nothing is dropped on account of its sender and the
        // losses counted are purely from lack of room.
        return UdpPortOwner{true, true, 0, QString()};
    });
    // Kernel row: a 4096-byte buffer with room for 100000 in the queue. Queue row: the normal
    // buffer with room for 10.
    receiver.setLimits(kernel ? 4096 : CallbackSocketReader::kRequestedReceiveBuffer, kernel ? 100000 : 10);
    QVERIFY(receiver.start(0));
    QSignalSpy lost(&receiver, &CallbackReceiver::callbacksLost);
    QUdpSocket sender;
    Trade trade;
    const QByteArray bytes = trade.bytes();
    // One datagram goes ahead to bring the reader into the lookup. The burst must wait until it is
    // there; otherwise the reader could keep emptying the buffer and nothing would overflow.
    QVERIFY(sender.writeDatagram(bytes, QHostAddress::LocalHost, receiver.localPort()) > 0);
    if (kernel)
        QTRY_VERIFY(entered.load());
    constexpr int kBurst = 500;
    // A send the system refuses never left this socket: it is sent again, so all of the burst is on its way.
    for (int i = 0; i < kBurst;) {
        if (sender.writeDatagram(bytes, QHostAddress::LocalHost, receiver.localPort()) > 0)
            ++i;
        else
            QThread::msleep(1);
    }
    // Lets a held reader go on; until then it cannot read what the buffer kept, and the counts
    // could not add up.
    release = true;
    const std::uint64_t sent = kBurst + 1;
    const CallbackSocketReader* reader = receiver.reader();
    // Every datagram is either read or counted as the system's loss; a datagram is counted read
    // before its chunk reaches the queue, so the queue's count is waited for, not read at once.
    QTRY_COMPARE(reader->receivedCount() + reader->kernelDroppedCount(), sent);
    if (kernel) {
        QVERIFY2(reader->kernelDroppedCount() > 0, "a 4 KiB buffer cannot hold the burst");
        QCOMPARE(reader->overflowDroppedCount(), std::uint64_t(0));
    } else {
        QCOMPARE(reader->kernelDroppedCount(), std::uint64_t(0));
        // Nothing in this test takes from the queue, so it fills at 10 and the rest is dropped:
        // 501 - 10 = 491.
        QTRY_COMPARE(reader->overflowDroppedCount(), sent - 10);
    }
    // Each signal carries the losses new since the one before, so the amounts are added up: 200
    // and then 291 would make 491. The sum restarts on every try because the spy keeps all earlier
    // signals, and adding to the old sum would count them twice.
    std::uint64_t said = 0;
    QTRY_VERIFY([&] {
        said = 0;
        for (const QList<QVariant>& args : lost)
            said += args.at(0).toULongLong();
        return said == reader->kernelDroppedCount() + reader->overflowDroppedCount() && said > 0;
    }());
    // However many losses, the receiver's signals never say more than happened; one is enough to act.
    QVERIFY(lost.size() >= 1);
}

void UdpTest::datagramsReachTheGrids()
{
    // Repeats the reset and loading done in init() but does not turn simulation on again.
    InstrumentConfig::instance()->resetForTesting();
    QVERIFY(TestCatalogue::load(m_dir.path(), contracts()));
    InstrumentConfig::instance()->setLastOrderQueryTime(QStringLiteral("20240102100000"));
    orderTab tab;
    QStringList statusTexts;
    CallbackDispatcher::Targets targets;
    hookOrderViews(targets, *tab.orderHistory(), *tab.pendingOrders());
    hookFills(targets, *tab.fills());
    // Keeps each text for comparison and also writes it to the log panel, so the log's row count
    // below must equal the number of texts.
    targets.showStatusMessage = [&](const QString& message, bool isError) {
        statusTexts.append(message);
        tab.logPanel()->appendLogRow(QStringLiteral("20240102 10:00:01.000"), message, isError);
    };
    // Records the request in place of playing a sound, which lets the test count them.
    targets.playSound = [this](const QString& resource) { m_sounds.append(resource); };
    CallbackDispatcher dispatcher(targets);

    CallbackReceiver receiver;
    QVERIFY(receiver.start(0));
    connect(&receiver, &CallbackReceiver::datagramsReady, this, [&] {
        for (const CallbackDatagram& d : receiver.takePending())
            dispatcher.dispatch(d);
    });

    Order order;
    order.statusMsg = QStringLiteral("未成交");
    // Same order number as the first, so it must update that order's row and not add a second one.
    Order partly = order;
    partly.status = "1";
    partly.traded = "1";
    partly.statusMsg = QStringLiteral("部分成交");
    Trade trade;
    trade.volume = "1";
    // Decoded before the state is known: an order of 36 fields must not reach the grids once the query is done.
    Order shortOrder = order;
    shortOrder.fieldCount = 40;
    shortOrder.orderSysId = "1002";

    QUdpSocket sender;
    // The order of sending matters: the partly filled state goes last, and it is the state the
    // grids must end up showing.
    for (const QByteArray& bytes : {order.bytes(), shortOrder.bytes(), trade.bytes(), partly.bytes()})
        QVERIFY(sender.writeDatagram(bytes, QHostAddress::LocalHost, receiver.localPort()) == bytes.size());

    // The last datagram sent also gives the last text, so once three texts are there all four
    // datagrams have been handled. The short order gives none; a text from it would show up in the
    // list compared next.
    QTRY_COMPARE(statusTexts.size(), 3);
    QCOMPARE(statusTexts, (QStringList{QStringLiteral("IF2509 买入 开仓 2手，价格3521.4, 未成交"),
                                       QStringLiteral("IF2509 买入 开仓 1手，价格3521.4"),
                                       QStringLiteral("IF2509 买入 开仓 2手，价格3521.4, 部分成交")}));
    QCOMPARE(tab.pendingOrders()->table()->rowCount(), 1);
    // Two lots ordered less one traded leaves 1 pending.
    QCOMPARE(cellText(tab.pendingOrders()->table(), 0, pendingOrderGrid::Pending), QString("1"));
    QCOMPARE(cellText(tab.pendingOrders()->table(), 0, pendingOrderGrid::Status), QStringLiteral("部分成交"));
    QCOMPARE(tab.orderHistory()->table()->rowCount(), 1);
    QCOMPARE(cellText(tab.orderHistory()->table(), 0, orderGrid::Status), QStringLiteral("部分成交"));
    QCOMPARE(tab.fills()->table()->rowCount(), 1);
    QCOMPARE(cellText(tab.fills()->table(), 0, fillGrid::TradeId), QString("5001"));
    QCOMPARE(tab.logPanel()->table()->rowCount(), 3);
    QCOMPARE(m_sounds.size(), 2); // the two order callbacks
    // Order number "1002" must not have been stored, and the two callbacks for the first order
    // count as one order.
    QCOMPARE(InstrumentConfig::instance()->orderCount(), 1);
}

// Feeds the dispatcher directly, without a socket, with lot counts at and just past the limits of
// a 32-bit integer.
void UdpTest::overflowingLotsThroughTheGrids()
{
    orderTab tab;
    CallbackDispatcher::Targets targets;
    hookOrderViews(targets, *tab.orderHistory(), *tab.pendingOrders());
    hookFills(targets, *tab.fills());
    CallbackDispatcher dispatcher(targets);

    Order order;
    order.status = "1";
    // Largest total and lowest traded value: 2147483647 - (-2147483648) is 4294967295, which does
    // not fit in 32 bits and would wrap to -1.
    order.volume = "2147483647";
    order.traded = "-2147483648";
    dispatcher.processDatagram(order.bytes());
    Trade trade;
    // One more than a signed 32-bit integer can hold.
    trade.volume = "2147483648";
    dispatcher.processDatagram(trade.bytes());

    // Pending lots are total minus traded: defined, never a wrapped sign.
    QCOMPARE(tab.pendingOrders()->table()->rowCount(), 1);
    // The display stops at 1000000000 instead of showing the raw difference.
    QCOMPARE(cellText(tab.pendingOrders()->table(), 0, pendingOrderGrid::Pending), QString("1000000000"));
    QCOMPARE(tab.orderHistory()->table()->rowCount(), 1);
    // Looks for a minus sign in the entire row, so a negative traded count would be caught in
    // whichever column it appeared.
    QVERIFY(!rowText(tab.orderHistory()->table(), 0).contains(QLatin1Char('-')));
    QCOMPARE(tab.fills()->table()->rowCount(), 1);
    QVERIFY(rowText(tab.fills()->table(), 0).contains(QStringLiteral("1000000000")));
}

// Unlike a test without a display, this one builds real order views and so needs the full
// application object that widgets require.
QTEST_MAIN(UdpTest)
#include "tst_udp.moc"
