// Trade callbacks over real UDP on 127.0.0.1: a datagram sender, the
// receiving socket in its safe form, readPendingDatagrams, the dispatch and
// the real order views.

#include "TestCatalogue.h"
#include "app/callbacks/CallbackDispatcher.h"
#include "app/callbacks/PendingDatagrams.h"
#include "catalogue/InstrumentConfig.h"
#include "orders/fillGrid.h"
#include "orders/orderGrid.h"
#include "orders/orderTab.h"
#include "orders/pendingOrderGrid.h"
#include "tests/orders/OrdersTestSupport.h"
#include "widgets/logGrid.h"

#include <QNetworkInterface>
#include <QUdpSocket>
#include <QtTest>

using namespace OrdersTest;

// Sends real datagrams to a socket bound on loopback and checks each stage behind it: the bind,
// the drain of queued datagrams, and the dispatch into the order views. The instrument config is
// shared through instance(), so init resets and refills it before each test and cleanup resets it
// afterwards. In the last test readyRead drives the chain from readPendingDatagrams through the
// dispatcher to callbacks on an orderTab, while status texts and sound names are collected for
// comparison.
class UdpTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void boundToLoopbackOnly();
    void twoQueuedDatagramsHandledInOrder();
    void datagramsReachTheGrids();

private:
    QTemporaryDir m_dir;
    QStringList m_sounds;
};

void UdpTest::init()
{
    InstrumentConfig::instance()->resetForTesting();
    // A failed check in init makes QtTest skip the test function, so no test runs against a
    // half-loaded catalogue.
    QVERIFY2(TestCatalogue::load(m_dir.path(), contracts()), "the test catalogue must load");
    InstrumentConfig::instance()->setLastOrderQueryTime(QStringLiteral("20240102100000"));
    m_sounds.clear();
}

void UdpTest::cleanup()
{
    InstrumentConfig::instance()->resetForTesting();
}

void UdpTest::boundToLoopbackOnly()
{
    QUdpSocket receiver;
    // Port 0 lets the system pick a free port, which localPort() then reports, so parallel runs do
    // not collide.
    QVERIFY(bindCallbackSocket(&receiver, 0));
    QCOMPARE(receiver.localAddress(), QHostAddress(QHostAddress::LocalHost));
    QVERIFY(receiver.localPort() != 0);

    // A second panel socket may share the port, as the shared-address mode allows.
    QUdpSocket second;
    QVERIFY(bindCallbackSocket(&second, receiver.localPort()));
}

void UdpTest::twoQueuedDatagramsHandledInOrder()
{
    QUdpSocket receiver;
    QVERIFY(bindCallbackSocket(&receiver, 0));
    QUdpSocket sender;
    QCOMPARE(sender.writeDatagram(QByteArray("first,1"), QHostAddress::LocalHost, receiver.localPort()), qint64(7));
    // An empty datagram is valid UDP: the send reports 0 bytes, where -1 would mean failure. A
    // drain loop that took an empty read as the end would leave second,2 in the queue.
    QCOMPARE(sender.writeDatagram(QByteArray(), QHostAddress::LocalHost, receiver.localPort()), qint64(0));
    QCOMPARE(sender.writeDatagram(QByteArray("second,2"), QHostAddress::LocalHost, receiver.localPort()), qint64(8));
    // No slot is connected to readyRead here, so the datagrams stay queued until the explicit call
    // below.
    QVERIFY(receiver.waitForReadyRead(2000));
    QTRY_VERIFY(receiver.hasPendingDatagrams());

    QList<QByteArray> handled;
    // Loopback datagrams are queued in the socket before the first read.
    const int count = readPendingDatagrams(&receiver, [&](const QByteArray& d) { handled.append(d); });
    QCOMPARE(count, 3);
    QCOMPARE(handled, (QList<QByteArray>{"first,1", QByteArray(), "second,2"}));
    QVERIFY(!receiver.hasPendingDatagrams());
    QCOMPARE(readPendingDatagrams(&receiver, [&](const QByteArray& d) { handled.append(d); }), 0);
}

void UdpTest::datagramsReachTheGrids()
{
    orderTab tab;
    QStringList statusTexts;
    CallbackDispatcher::Targets targets;
    targets.updateFillRecord = [&](const QMap<QString, QString>& r) { tab.fills()->updateFillRecord(r); };
    targets.updateOrder = [&](const QMap<QString, QString>& r) { tab.pendingOrders()->updateOrder(r); };
    targets.addOrderRecord = [&](const QMap<QString, QString>& r) { tab.orderHistory()->addOrderRecord(r); };
    targets.showStatusMessage = [&](const QString& message, bool isError) {
        statusTexts.append(message);
        tab.logPanel()->appendLogRow(QStringLiteral("20240102 10:00:01.000"), message, isError);
    };
    targets.playSound = [this](const QString& resource) { m_sounds.append(resource); };
    CallbackDispatcher dispatcher(targets);

    QUdpSocket receiver;
    QVERIFY(bindCallbackSocket(&receiver, 0));
    // The lambda refers to locals. The receiver is declared after the dispatcher and so is
    // destroyed first, which ends the connection before dispatcher and tab go.
    connect(&receiver, &QUdpSocket::readyRead, this,
            [&] { readPendingDatagrams(&receiver, [&](const QByteArray& d) { dispatcher.processDatagram(d); }); });

    Order order;
    order.statusMsg = QStringLiteral("未成交");
    // A copy keeps the order's identity fields, so the later update must land in the existing row:
    // the pending table ends with one row, not two.
    Order partly = order;
    partly.status = "1";
    partly.traded = "1";
    partly.statusMsg = QStringLiteral("部分成交");
    Trade trade;
    trade.volume = "1";

    QUdpSocket sender;
    for (const QByteArray& bytes : {order.bytes(), trade.bytes(), partly.bytes()})
        QVERIFY(sender.writeDatagram(bytes, QHostAddress::LocalHost, receiver.localPort()) == bytes.size());

    // The slot runs only while this macro spins the event loop; the sends above merely queue.
    QTRY_COMPARE(statusTexts.size(), 3);
    QCOMPARE(statusTexts, (QStringList{QStringLiteral("IF2509 买入 开仓 2手，价格3521.4, 未成交"),
                                       QStringLiteral("IF2509 买入 开仓 1手，价格3521.4"),
                                       QStringLiteral("IF2509 买入 开仓 2手，价格3521.4, 部分成交")}));
    QCOMPARE(tab.pendingOrders()->table()->rowCount(), 1);
    QCOMPARE(cellText(tab.pendingOrders()->table(), 0, 6), QString("1"));
    QCOMPARE(cellText(tab.pendingOrders()->table(), 0, 9), QStringLiteral("部分成交"));
    QCOMPARE(tab.orderHistory()->table()->rowCount(), 1);
    QCOMPARE(cellText(tab.orderHistory()->table(), 0, 5), QStringLiteral("部分成交"));
    QCOMPARE(tab.fills()->table()->rowCount(), 1);
    QCOMPARE(cellText(tab.fills()->table(), 0, 0), QString("5001"));
    QCOMPARE(tab.logPanel()->table()->rowCount(), 3);
    QCOMPARE(m_sounds.size(), 2); // the two order callbacks
    // Two order callbacks for the same order count once.
    QCOMPARE(InstrumentConfig::instance()->orderCount(), 1);
}

QTEST_MAIN(UdpTest)
#include "tst_udp.moc"
