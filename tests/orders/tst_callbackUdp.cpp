// Trade callbacks over real UDP on 127.0.0.1 against the real receiver: its
// exclusive loopback bind, bursts read on its own thread and handed over in
// order, senders of other hosts dropped, and the dispatch into the real order views.

#include "OrdersTestSupport.h"
#include "app/callbacks/CallbackDispatcher.h"
#include "app/callbacks/CallbackReceiver.h"
#include "orders/fillGrid.h"
#include "orders/orderGrid.h"
#include "orders/orderTab.h"
#include "orders/pendingOrderGrid.h"
#include "widgets/SoundSeam.h"
#include "widgets/logGrid.h"

#include <QNetworkInterface>
#include <QUdpSocket>
#include <QtTest>

using namespace OrdersTest;

namespace {
// Every kind the dispatch acts on, each carrying its sequence number where
// the recording targets below can read it back.
QByteArray mixedDatagram(int seq)
{
    // Turns one running number into one of four callback kinds by its remainder, so neighbouring
    // datagrams take different branches of the dispatch. For example seq 6 gives 6 % 4 = 2, a
    // position detail whose trade number is "6". Each kind carries the number in the field that
    // Recorder reads back for that kind, so changing one side means changing the other.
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
        // Field 6 is the one the dispatch passes to setStaticEquity, which is how Recorder gets
        // this number back.
        return datagram(QStringLiteral("OnRspQryTradingAccount"), 22, {{6, n}});
    }
}

// Sequence numbers in the order the dispatch handed them on.
struct Recorder {
    // Every target appends exactly one entry per call, so the list's size is the count of
    // dispatched datagrams and its sequence is their order.
    QList<int> seen;
    // The returned lambdas hold a pointer to this Recorder. It must stay at its address and
    // outlive the dispatcher that receives them; the burst test declares the recorder first for
    // that reason.
    CallbackDispatcher::Targets targets()
    {
        CallbackDispatcher::Targets t;
        // toInt gives 0 for an absent or unreadable field, so a lost number shows up as a stray 0
        // in the sequence instead of vanishing.
        t.addOrderRecord = [this](const QMap<QString, QString>& r) { seen << r.value("OrderSysID").toInt(); };
        t.updateFillRecord = [this](const QMap<QString, QString>& r) { seen << r.value("TradeID").toInt(); };
        t.updatePositionDetail = [this](const QMap<QString, QString>& r) { seen << r.value("TradeID").toInt(); };
        // The account figure arrives as a double. Numbers as small as the ones sent here are exact
        // in a double, so the cast back to int loses nothing.
        t.setStaticEquity = [this](double v) { seen << static_cast<int>(v); };
        return t;
    }
};

// Takes the first IPv4 address of this machine that is not loopback. The caller binds to it in
// order to send as another host would.
QHostAddress nonLoopbackAddress()
{
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a;
    }
    // A null address tells the caller that there is none, and the test that needs it is skipped
    // instead of failing.
    return {};
}
} // namespace

// Qt Test runs each private slot as a test, calling init before and cleanup after every one, and
// for every data row too. A slot ending in _data only supplies the rows for the slot of the same
// name. All tests share the InstrumentConfig singleton and the sound handler, so these two hooks
// are what keep them apart.
class tst_callbackUdp : public QObject {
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
    void datagramsReachTheGrids();
    void overflowingLotsThroughTheGrids();

private:
    // Working directory for the catalogue. It lives as long as the fixture, so the catalogue can
    // be loaded again within a test.
    QTemporaryDir m_dir;
    // Resource names of the sounds asked for since init, in order of request.
    QStringList m_sounds;
};

void tst_callbackUdp::init()
{
    // The singleton outlives each test, so it is emptied before the catalogue is loaded; otherwise
    // orders counted by an earlier test would still be there.
    InstrumentConfig::instance()->resetForTesting();
    QVERIFY2(loadCatalogue(m_dir), "the test catalogue must load");
    InstrumentConfig::instance()->setLastOrderQueryTime(QStringLiteral("20240102100000"));
    InstrumentConfig::instance()->setSimulation(true);
    m_sounds.clear();
    // The handler records the sound's name in the fixture instead of playing anything. It captures
    // this, so cleanup has to take it out again.
    SoundSeam::setHandler([this](const QString& resource) { m_sounds.append(resource); });
}

void tst_callbackUdp::cleanup()
{
    // An empty handler replaces the lambda that points at this fixture, so a sound requested later
    // cannot write into it.
    SoundSeam::setHandler({});
    InstrumentConfig::instance()->resetForTesting();
}

void tst_callbackUdp::boundExclusivelyOnLoopback()
{
    CallbackReceiver receiver;
    // Port 0 lets the system pick a free port, which keeps parallel runs from colliding. The
    // number chosen is then read from localPort.
    QVERIFY(receiver.start(0));
    QCOMPARE(receiver.localAddress(), QHostAddress(QHostAddress::LocalHost));
    QVERIFY(receiver.localPort() != 0);
    // At least what the system gives an ordinary socket; 8 MiB where the system allows it.
    QVERIFY2(receiver.receiveBufferBytes() >= 200000, qPrintable(QString::number(receiver.receiveBufferBytes())));

    // Neither a second receiver nor any other socket may share the port.
    CallbackReceiver second;
    // Starting a second receiver on the same port must fail and leave a reason in errorString, not
    // quietly share the traffic.
    QVERIFY(!second.start(receiver.localPort()));
    QVERIFY(!second.errorString().isEmpty());
    QUdpSocket thief;
    // The thief asks for sharing and address reuse on the wildcard address. It must be refused all
    // the same, because sharing would need the receiver's consent as well.
    QVERIFY(!thief.bind(QHostAddress::Any, receiver.localPort(),
                        QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));
}

void tst_callbackUdp::portTakenByAnotherSocketFails_data()
{
    // The two columns describe the socket that holds the port first: whether it sits on the
    // wildcard address, and whether it was opened for sharing.
    QTest::addColumn<bool>("anyAddress");
    QTest::addColumn<bool>("shared");
    QTest::newRow("loopback, exclusive") << false << false;
    QTest::newRow("loopback, shared address") << false << true;
    QTest::newRow("every address, shared address") << true << true;
}

void tst_callbackUdp::portTakenByAnotherSocketFails()
{
    QFETCH(bool, anyAddress);
    QFETCH(bool, shared);
    QUdpSocket first;
    // The first socket's readiness to share must make no difference, since the receiver insists on
    // having the port alone.
    const QAbstractSocket::BindMode mode =
        shared ? QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint : QAbstractSocket::DontShareAddress;
    QVERIFY(
        first.bind(anyAddress ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(QHostAddress::LocalHost), 0, mode));
    CallbackReceiver receiver;
    // The receiver must fail on a taken port, also when the holder sits on the wildcard address
    // and not on loopback itself. It must not report that it listens, and it must give a reason.
    QVERIFY(!receiver.start(first.localPort()));
    QVERIFY(!receiver.isListening());
    QVERIFY(!receiver.errorString().isEmpty());
}

void tst_callbackUdp::burstAllDispatchedInOrder_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("1,000 unpaced") << 1000;
    QTest::newRow("20,000 unpaced") << 20000;
}

void tst_callbackUdp::burstAllDispatchedInOrder()
{
    QFETCH(int, count);
    // Declaration order matters: locals are destroyed in reverse, so the receiver goes first and
    // its signal can no longer reach the dispatcher or the recorder.
    Recorder recorder;
    CallbackDispatcher dispatcher(recorder.targets());
    CallbackReceiver receiver;
    QVERIFY(receiver.start(0));
    // With this as context the lambda runs in the test's thread, so it gets its turn only while
    // the event loop runs.
    connect(&receiver, &CallbackReceiver::datagramsReady, this, [&] {
        // One signal may stand for many datagrams, so the whole pending batch is taken and
        // dispatched in sequence.
        for (const CallbackDatagram& d : receiver.takePending())
            dispatcher.dispatch(d);
    });

    // The datagrams are built beforehand so that the sending loop is not slowed by formatting
    // them.
    QList<QByteArray> burst;
    for (int i = 0; i < count; ++i)
        burst << mixedDatagram(i);
    QUdpSocket sender;
    // As fast as the sender can go; this thread does not dispatch meanwhile.
    for (const QByteArray& bytes : burst)
        QCOMPARE(sender.writeDatagram(bytes, QHostAddress::LocalHost, receiver.localPort()), qint64(bytes.size()));

    // Waiting here runs the event loop, and only now are the datagrams dispatched. On a timeout
    // the message shows both counts: too few read means loss before the reader, too few dispatched
    // means loss after it.
    QTRY_VERIFY2_WITH_TIMEOUT(
        recorder.seen.size() == count,
        qPrintable(
            QStringLiteral("%1 read, %2 dispatched").arg(receiver.reader()->receivedCount()).arg(recorder.seen.size())),
        20000);
    // Entry i must be number i, which rules out swapped, repeated and missing datagrams in one
    // pass.
    for (int i = 0; i < count; ++i)
        QCOMPARE(recorder.seen.at(i), i);
    // The reader's own counters must agree: everything was read and nothing was discarded for want
    // of room.
    QCOMPARE(receiver.reader()->receivedCount(), std::uint64_t(count));
    QCOMPARE(receiver.reader()->overflowDroppedCount(), std::uint64_t(0));
}

void tst_callbackUdp::emptyAndUnknownDatagramsKeepTheOrder()
{
    CallbackReceiver receiver;
    QVERIFY(receiver.start(0));
    QUdpSocket sender;
    // Two unknown names surround an empty datagram and a trade with far too few fields. None is
    // usable, yet each must keep its place in the sequence.
    const QList<QByteArray> sent{"first,1", QByteArray(), "OnRtnTrade,short", "second,2"};
    for (const QByteArray& bytes : sent)
        QCOMPARE(sender.writeDatagram(bytes, QHostAddress::LocalHost, receiver.localPort()), qint64(bytes.size()));
    QStringList types;
    QList<bool> usable;
    // No signal is connected here; the condition itself is polled. takePending hands a datagram
    // over once, so the lists outside the lambda gather the results over several polls.
    QTRY_VERIFY([&] {
        for (const CallbackDatagram& d : receiver.takePending()) {
            types << d.typeName;
            usable << d.usable;
        }
        return types.size() >= sent.size();
    }());
    // The type name is the text before the first comma: "first,1" gives "first", and the empty
    // datagram gives an empty name.
    QCOMPARE(types, (QStringList{"first", "", "OnRtnTrade", "second"}));
    QCOMPARE(usable, (QList<bool>{false, false, false, false}));
}

void tst_callbackUdp::otherHostsAreDropped()
{
    const QHostAddress foreign = nonLoopbackAddress();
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
    // The foreign datagrams are well-formed trades, so the sender's address is the only ground for
    // dropping them.
    Trade trade;
    for (int i = 0; i < 3; ++i)
        QVERIFY(outsider.writeDatagram(trade.bytes(), QHostAddress::LocalHost, receiver.localPort()) > 0);
    // The loopback datagram goes last and shows that the receiver still works after turning others
    // away.
    QUdpSocket local;
    QVERIFY(local.writeDatagram("local,1", QHostAddress::LocalHost, receiver.localPort()) > 0);

    QStringList types;
    QTRY_VERIFY([&] {
        for (const CallbackDatagram& d : receiver.takePending())
            types << d.typeName;
        // Dropped datagrams count as received, so the total awaited is 3 foreign + 1 local = 4.
        return receiver.reader()->receivedCount() == 4 && !types.isEmpty();
    }());
    QCOMPARE(types, QStringList{"local"});
    QCOMPARE(receiver.reader()->foreignDroppedCount(), std::uint64_t(3));
}

void tst_callbackUdp::datagramsReachTheGrids()
{
    // Starts from a fresh singleton, this time without calling setSimulation, so the test runs
    // with the value a reset leaves.
    InstrumentConfig::instance()->resetForTesting();
    QVERIFY(loadCatalogue(m_dir));
    InstrumentConfig::instance()->setLastOrderQueryTime(QStringLiteral("20240102100000"));
    orderTab tab;
    QStringList statusTexts;
    CallbackDispatcher::Targets targets;
    // The dispatch is wired to the real views. The lambdas capture tab by reference, so it is
    // declared before the dispatcher and the receiver.
    targets.updateFillRecord = [&](const QMap<QString, QString>& r) { tab.fills()->updateFillRecord(r); };
    targets.updateOrder = [&](const QMap<QString, QString>& r) { tab.pendingOrders()->updateOrder(r); };
    targets.addOrderRecord = [&](const QMap<QString, QString>& r) { tab.orderHistory()->addOrderRecord(r); };
    // Each status message is kept for comparison and also written to the log, so the log must end
    // up with as many rows as there are texts.
    targets.showStatusMessage = [&](const QString& message, bool isError) {
        statusTexts.append(message);
        tab.logPanel()->appendLogRow(QStringLiteral("20240102 10:00:01.000"), message, isError);
    };
    CallbackDispatcher dispatcher(targets);

    CallbackReceiver receiver;
    QVERIFY(receiver.start(0));
    connect(&receiver, &CallbackReceiver::datagramsReady, this, [&] {
        for (const CallbackDatagram& d : receiver.takePending())
            dispatcher.dispatch(d);
    });

    Order order;
    order.statusMsg = QStringLiteral("未成交");
    // A later state of the same order: 1 of its 2 lots is traded. It has to rewrite the existing
    // row, not add another.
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
    // The sending order is what the expected texts follow: new order, short order, trade, partly
    // filled order.
    for (const QByteArray& bytes : {order.bytes(), shortOrder.bytes(), trade.bytes(), partly.bytes()})
        QVERIFY(sender.writeDatagram(bytes, QHostAddress::LocalHost, receiver.localPort()) == bytes.size());

    // Four datagrams go out but three texts are expected, as the short order must produce none.
    // Dispatch runs on this thread, so once the third text is seen here, that datagram has been
    // handled completely.
    QTRY_COMPARE(statusTexts.size(), 3);
    QCOMPARE(statusTexts, (QStringList{QStringLiteral("IF2509 买入 开仓 2手，价格3521.4, 未成交"),
                                       QStringLiteral("IF2509 买入 开仓 1手，价格3521.4"),
                                       QStringLiteral("IF2509 买入 开仓 2手，价格3521.4, 部分成交")}));
    // One row, because both order callbacks carry the same number. The open lots are 2 - 1 = 1 and
    // the status is that of the later callback.
    QCOMPARE(tab.pendingOrders()->table()->rowCount(), 1);
    QCOMPARE(cellText(tab.pendingOrders()->table(), 0, 6), QString("1"));
    QCOMPARE(cellText(tab.pendingOrders()->table(), 0, 9), QStringLiteral("部分成交"));
    QCOMPARE(tab.orderHistory()->table()->rowCount(), 1);
    QCOMPARE(cellText(tab.orderHistory()->table(), 0, 5), QStringLiteral("部分成交"));
    QCOMPARE(tab.fills()->table()->rowCount(), 1);
    QCOMPARE(cellText(tab.fills()->table(), 0, 0), QString("5001"));
    QCOMPARE(tab.logPanel()->table()->rowCount(), 3);
    QCOMPARE(m_sounds.size(), 2); // the two order callbacks
    QCOMPARE(InstrumentConfig::instance()->orderCount(), 1);
}

void tst_callbackUdp::overflowingLotsThroughTheGrids()
{
    orderTab tab;
    CallbackDispatcher::Targets targets;
    targets.updateFillRecord = [&](const QMap<QString, QString>& r) { tab.fills()->updateFillRecord(r); };
    targets.updateOrder = [&](const QMap<QString, QString>& r) { tab.pendingOrders()->updateOrder(r); };
    targets.addOrderRecord = [&](const QMap<QString, QString>& r) { tab.orderHistory()->addOrderRecord(r); };
    CallbackDispatcher dispatcher(targets);

    // Total minus traded is 2147483647 - (-2147483648) = 4294967295, which does not fit a 32-bit
    // int and would wrap to -1. The datagrams go straight to processDatagram, since no socket is
    // needed for this.
    Order order;
    order.status = "1";
    order.volume = "2147483647";
    order.traded = "-2147483648";
    dispatcher.processDatagram(order.bytes());
    Trade trade;
    // One more than the largest 32-bit int, so a plain conversion to int cannot hold it.
    trade.volume = "2147483648";
    dispatcher.processDatagram(trade.bytes());

    // Pending lots are total minus traded: defined, never a wrapped sign.
    QCOMPARE(tab.pendingOrders()->table()->rowCount(), 1);
    QCOMPARE(cellText(tab.pendingOrders()->table(), 0, 6), QString("1000000000"));
    QCOMPARE(tab.orderHistory()->table()->rowCount(), 1);
    // The whole row is searched, so the negative traded count must not show in its own cell
    // either.
    QVERIFY(!rowText(tab.orderHistory()->table(), 0).contains(QLatin1Char('-')));
    QCOMPARE(tab.fills()->table()->rowCount(), 1);
    QVERIFY(rowText(tab.fills()->table(), 0).contains(QStringLiteral("1000000000")));
}

// Supplies main with the application object that the grids need as widgets. The moc file below is
// included because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_callbackUdp)
#include "tst_callbackUdp.moc"
