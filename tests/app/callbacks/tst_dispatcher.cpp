// The callback dispatch through its hooks: status messages, sounds,
// counters, the "newer than the last order query" rule, rates, position
// details, account answers and the follow-up query timing.

#include "CallbackDatagrams.h"
#include "TestCatalogue.h"
#include "app/callbacks/CallbackDispatcher.h"
#include "base/Clock.h"
#include "catalogue/InstrumentConfig.h"

#include <QThread>
#include <QtTest>

#include <mutex>

using namespace TestDatagrams;

namespace {

// The same wall-clock moment that init() gives the clock. Orders are judged against it: a stamp of
// 09:59:59 is old, one of 10:00:01 is newer.
const QString kQueryTime = QStringLiteral("20240102100000");
// Expected with messages about orders; kStops is expected with insert and cancel errors.
const QString kOk = QStringLiteral(":/korvelApp/ok.wav");
const QString kStops = QStringLiteral(":/korvelApp/stops.wav");

// Stands in for the account calculator's pending trade-by-trade sum.
struct CloseProfitBook {
    // Grows with each addCloseProfitByTrade and goes back to 0 on a commit.
    double pending = 0.0;
    // One entry per commit, so the list shows both the sums and how many answers were ended.
    QList<double> committed;
};

} // namespace

// Each test builds a dispatcher whose targets write to the lists below, feeds it datagrams and
// then checks the lists, the counters in InstrumentConfig or the requery marks. No grid, sound or
// trade connection is involved.
class DispatcherTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void tradeStatusMessage_data();
    void tradeStatusMessage();
    void shortTradeChangesNothing();
    void orderCounters();
    void countersBeforeFirstQuery();
    void oldOrderShowsMessageOnly();
    void simulationPassesEveryOrder();
    void statusesReachingTheGrids_data();
    void statusesReachingTheGrids();
    void shortOrderChangesNothing();
    void orderErrors_data();
    void orderErrors();
    void errorsBeforeFirstQueryShowNothing();
    void rateCaches();
    void positionDetailAnswers();
    void positionDetailSubscription();
    void positionDetailAnswerEnds_data();
    void positionDetailAnswerEnds();
    void handOverMarksRunsOfDetails_data();
    void handOverMarksRunsOfDetails();
    void accountSetterOrder();
    void requeryTimingAfterTrade();
    void requeryMarksActedOnOnce_data();
    void requeryMarksActedOnOnce();
    void requeryAfterOrderStatus3();
    void requeryNeedsQueryTime();
    void requeryRunsOnTradeThread();

private:
    CallbackDispatcher::Targets recordingTargets();

    QTemporaryDir m_dir;
    // One log shared by the detail, subscription, account and query hooks, so that the order
    // between different hooks can be checked. Fills, orders, messages and sounds go to lists of
    // their own.
    QStringList m_calls;
    QStringList m_sounds;
    QList<QPair<QString, bool>> m_messages;
    // Updates for the working orders. The list after it receives the records for the order
    // history; a status may reach one, both or neither.
    QList<QMap<QString, QString>> m_orderUpdates;
    QList<QMap<QString, QString>> m_orderRecords;
    QList<QMap<QString, QString>> m_fills;
    CloseProfitBook m_book;
    // The time the clock reports, in milliseconds since the epoch. Tests move time by assigning to
    // it, so the timing cases need no waiting.
    qint64 m_now = 0;
};

// Runs before each test function and each data row. Both the lists and the shared InstrumentConfig
// would otherwise carry over from the row before.
void DispatcherTest::init()
{
    InstrumentConfig::instance()->resetForTesting();
    QVERIFY2(TestCatalogue::load(m_dir.path(), contracts()), "the test catalogue must load");
    // Most cases need a first order query to have happened, so a query time is set here. Tests of
    // the time before it set the value back to an empty string.
    InstrumentConfig::instance()->setLastOrderQueryTime(kQueryTime);
    m_calls.clear();
    m_sounds.clear();
    m_messages.clear();
    m_orderUpdates.clear();
    m_orderRecords.clear();
    m_fills.clear();
    m_book = {};
    m_now = QDateTime(QDate(2024, 1, 2), QTime(10, 0, 0)).toMSecsSinceEpoch();
    // The function reads m_now at each call, so a later assignment takes effect at once. It
    // captures this test object, which is why cleanup() takes it out of the clock again.
    Clock::setNowFunction([this] { return QDateTime::fromMSecsSinceEpoch(m_now); });
}

void DispatcherTest::cleanup()
{
    Clock::reset();
    InstrumentConfig::instance()->resetForTesting();
}

// Builds targets that record and do nothing else. The two hooks for the start and end of a detail
// run stay unset; the test that looks at runs adds them itself.
CallbackDispatcher::Targets DispatcherTest::recordingTargets()
{
    CallbackDispatcher::Targets t;
    t.updatePositionDetail = [this](const QMap<QString, QString>& r) {
        m_calls.append("updatePositionDetail:" + r.value("TradeID"));
    };
    t.completePositionDetailAnswer = [this] { m_calls.append("completePositionDetailAnswer"); };
    // zn2510 plays the contract taken off the board: its details must still be recorded, but it
    // must not be subscribed.
    t.isIgnored = [](const QString& contract) { return contract == QLatin1String("zn2510"); };
    t.subscribeContract = [this](const QString& contract) { m_calls.append("subscribe:" + contract); };
    t.updateFillRecord = [this](const QMap<QString, QString>& r) { m_fills.append(r); };
    t.updateOrder = [this](const QMap<QString, QString>& r) { m_orderUpdates.append(r); };
    t.addOrderRecord = [this](const QMap<QString, QString>& r) { m_orderRecords.append(r); };
    t.showStatusMessage = [this](const QString& message, bool isError) { m_messages.append({message, isError}); };
    t.playSound = [this](const QString& resource) { m_sounds.append(resource); };
    // Makes a hook that logs "name:value". The names are string literals, so the captured pointers
    // stay valid. arg() writes a double with six significant digits, which is why 1000000 appears
    // as 1e+06 in the expected calls.
    const auto setter = [this](const char* name) {
        return [this, name](double value) { m_calls.append(QString("%1:%2").arg(QLatin1String(name)).arg(value)); };
    };
    t.setStaticEquity = setter("setStaticEquity");
    t.setCloseProfit = setter("setCloseProfit");
    t.setMargin = setter("setMargin");
    t.setCommission = setter("setCommission");
    t.setFrozenMargin = setter("setFrozenMargin");
    // Logs the call and also keeps the sum, so a test can check the sequence of calls and the
    // amounts committed.
    t.addCloseProfitByTrade = [this](double value) {
        m_calls.append(QString("addCloseProfitByTrade:%1").arg(value));
        m_book.pending += value;
    };
    t.commitCloseProfitByTrade = [this] {
        m_calls.append("commitCloseProfitByTrade");
        m_book.committed.append(m_book.pending);
        m_book.pending = 0.0;
    };
    // The context given to the scheduler along with each follow-up query. Here it is the test
    // object itself; requeryRunsOnTradeThread puts a worker on another thread in its place.
    t.tradeContext = this;
    t.queryAccount = [this] { m_calls.append("queryAccount"); };
    t.queryPositionDetail = [this] { m_calls.append("queryPositionDetail"); };
    return t;
}

// The decimals follow the contract's tick: 0.2 and 0.5 give one, 5 gives none, and an unknown
// contract gets two. The 2 lots in the messages come from the default Trade.
void DispatcherTest::tradeStatusMessage_data()
{
    QTest::addColumn<QString>("contract");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message");
    QTest::newRow("buy to open 2 lots at 3521.4, tick 0.2")
        << "IF2509"
        << "0"
        << "0"
        << "3521.4" << QStringLiteral("IF2509 买入 开仓 2手，价格3521.4");
    QTest::newRow("12345.5 with tick 0.5 has no group separator")
        << "jm2601"
        << "1"
        << "3"
        << "12345.5" << QStringLiteral("jm2601 卖出 平今 2手，价格12345.5");
    QTest::newRow("tick 5 shows no decimals") << "zn2510"
                                              << "1"
                                              << "4"
                                              << "22345" << QStringLiteral("zn2510 卖出 平昨 2手，价格22345");
    // The offset text for the unknown code 9 is empty, which leaves two blanks in a row in the
    // message. 1234567.891 is cut to 1234567.89 and shows no group separators.
    QTest::newRow("unknown contract uses two decimals, unknown offset is empty")
        << "XX999"
        << "0"
        << "9"
        << "1234567.891" << QStringLiteral("XX999 买入  2手，价格1234567.89");
    // The text still follows the contract's tick, so the 0 is written with one decimal.
    QTest::newRow("price that is not a number reads 0") << "IF2509"
                                                        << "0"
                                                        << "1"
                                                        << "abc" << QStringLiteral("IF2509 买入 平仓 2手，价格0.0");
}

// Sends one fill and checks what follows from it: one record for the grid, one message that is not
// an error, and both requery marks.
void DispatcherTest::tradeStatusMessage()
{
    QFETCH(QString, contract);
    QFETCH(QString, direction);
    QFETCH(QString, offset);
    QFETCH(QString, price);
    QFETCH(QString, message);
    CallbackDispatcher dispatcher(recordingTargets());
    Trade trade;
    trade.contract = contract;
    trade.direction = direction;
    trade.offset = offset;
    trade.price = price;
    dispatcher.processDatagram(trade.bytes());

    QCOMPARE(m_fills.size(), 1);
    QCOMPARE(m_fills.first().value("TradeID"), QString("5001"));
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().first, message);
    QCOMPARE(m_messages.first().second, false);
    QVERIFY(m_sounds.isEmpty()); // a fill plays no sound
    // A fill changes both the account and the positions, so both marks take the current clock
    // time.
    QCOMPARE(dispatcher.accountRequeryMarkMs(), m_now);
    QCOMPARE(dispatcher.positionRequeryMarkMs(), m_now);
}

// A trade with 22 fields is dropped as a whole: no record, no message and no mark.
void DispatcherTest::shortTradeChangesNothing()
{
    CallbackDispatcher dispatcher(recordingTargets());
    Trade trade;
    trade.fieldCount = 22;
    // Has to be announced before the datagram is sent. It is a check as well, because Qt Test
    // fails the function if the expected message does not come.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("OnRtnTrade数据字段不足，当前字段数: 22")));
    dispatcher.processDatagram(trade.bytes());
    QVERIFY(m_fills.isEmpty());
    QVERIFY(m_messages.isEmpty());
    // 0 is the value of a mark that has not been set.
    QCOMPARE(dispatcher.accountRequeryMarkMs(), qint64(0));
}

// Orders are counted once per OrderSysID, cancels when a status 5 arrives. The two counters are
// independent: cancelling an order does not take it out of the order count.
void DispatcherTest::orderCounters()
{
    CallbackDispatcher dispatcher(recordingTargets());
    InstrumentConfig* config = InstrumentConfig::instance();
    Order order;
    // The same order reported three times, as happens when its state is sent repeatedly, must
    // count as one.
    for (int i = 0; i < 3; ++i)
        dispatcher.processDatagram(order.bytes());
    QCOMPARE(config->orderCount(), 1);
    QCOMPARE(config->cancelCount(), 0);

    order.status = "5";
    dispatcher.processDatagram(order.bytes());
    QCOMPARE(config->cancelCount(), 1);
    QCOMPARE(config->orderCount(), 1);

    // A cancelled order never seen before counts as a cancel only.
    order.orderSysId = "1002";
    dispatcher.processDatagram(order.bytes());
    QCOMPARE(config->cancelCount(), 2);
    QCOMPARE(config->orderCount(), 1);
    // A cancel must not enter the order among the counted ones either.
    QVERIFY(!config->isOrderCounted("1002"));
}

// Before the first order query the counters already work, while grids, messages, sounds and
// requery marks stay untouched.
void DispatcherTest::countersBeforeFirstQuery()
{
    InstrumentConfig* config = InstrumentConfig::instance();
    config->setLastOrderQueryTime(QString());
    CallbackDispatcher dispatcher(recordingTargets());
    Order order;
    order.fieldCount = 36; // enough before the first query: only 33 and 35 are read
    dispatcher.processDatagram(order.bytes());
    dispatcher.processDatagram(order.bytes());
    order.status = "5";
    dispatcher.processDatagram(order.bytes());
    // With 35 fields the last index is 34, so the field at 35 is missing and the order must be
    // left out.
    order.fieldCount = 35;
    order.orderSysId = "1003";
    order.status = "3";
    dispatcher.processDatagram(order.bytes()); // too short: not counted

    QCOMPARE(config->orderCount(), 1);
    QCOMPARE(config->cancelCount(), 1);
    QVERIFY(!config->isOrderCounted("1003"));
    QVERIFY(m_orderUpdates.isEmpty());
    QVERIFY(m_orderRecords.isEmpty());
    QVERIFY(m_messages.isEmpty());
    QVERIFY(m_sounds.isEmpty());
    // The first two datagrams report a queueing order, which would set the account mark once a
    // query time exists.
    QCOMPARE(dispatcher.accountRequeryMarkMs(), qint64(0));
}

// An order whose stamps all lie before the query time is kept from the grids, but its message, its
// sound and its cancel count remain.
void DispatcherTest::oldOrderShowsMessageOnly()
{
    CallbackDispatcher dispatcher(recordingTargets());
    Order order;
    order.insertTime = "09:30:00";
    order.updateTime = "09:59:59";
    order.cancelTime = "09:59:00";
    order.status = "5";
    order.statusMsg = QStringLiteral("已撤单");
    dispatcher.processDatagram(order.bytes());
    QVERIFY(m_orderUpdates.isEmpty());
    QVERIFY(m_orderRecords.isEmpty());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().first, QStringLiteral("IF2509 买入 开仓 2手，价格3521.4, 已撤单"));
    QCOMPARE(m_sounds, QStringList{kOk});
    QCOMPARE(InstrumentConfig::instance()->cancelCount(), 1);

    // Any one stamp after the query time makes it newer: here the cancel.
    order.cancelTime = "10:00:01";
    dispatcher.processDatagram(order.bytes());
    // Insert and update still lie before 10:00:00; the cancel at 10:00:01 alone lets the order
    // through to both grids.
    QCOMPARE(m_orderUpdates.size(), 1);
    QCOMPARE(m_orderRecords.size(), 1);
}

// The date and both times lie well before the query time, so without the simulation flag this
// order would stop at its message.
void DispatcherTest::simulationPassesEveryOrder()
{
    InstrumentConfig::instance()->setSimulation(true);
    CallbackDispatcher dispatcher(recordingTargets());
    Order order;
    order.date = "20231229";
    order.insertTime = "09:00:00";
    order.updateTime = "09:00:00";
    dispatcher.processDatagram(order.bytes());
    QCOMPARE(m_orderUpdates.size(), 1);
    QCOMPARE(m_orderRecords.size(), 1);
}

// The digits 0 to 5 reach both grids. The letters do not reach the working orders, and of them
// only "a" with an opening offset is kept out of the history too.
void DispatcherTest::statusesReachingTheGrids_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<bool>("workingOrders");
    QTest::addColumn<bool>("orderHistory");
    QTest::newRow("0 all traded") << "0"
                                  << "0" << true << true;
    QTest::newRow("1 partly traded reaches the working orders") << "1"
                                                                << "0" << true << true;
    QTest::newRow("2 partly traded, no longer queueing, reaches them") << "2"
                                                                       << "0" << true << true;
    QTest::newRow("3 queueing") << "3"
                                << "0" << true << true;
    QTest::newRow("4 no longer queueing") << "4"
                                          << "0" << true << true;
    QTest::newRow("5 cancelled") << "5"
                                 << "0" << true << true;
    // The same status goes two ways depending on the offset: with 0 it reaches neither grid, with
    // 1 it goes to the history.
    QTest::newRow("a submitted, opening") << "a"
                                          << "0" << false << false;
    QTest::newRow("a submitted, closing reaches the history") << "a"
                                                              << "1" << false << true;
    QTest::newRow("unknown status b") << "b"
                                      << "0" << false << true;
}

void DispatcherTest::statusesReachingTheGrids()
{
    QFETCH(QString, status);
    QFETCH(QString, offset);
    QFETCH(bool, workingOrders);
    QFETCH(bool, orderHistory);
    CallbackDispatcher dispatcher(recordingTargets());
    Order order;
    order.status = status;
    order.offset = offset;
    dispatcher.processDatagram(order.bytes());
    QCOMPARE(m_orderUpdates.size(), workingOrders ? 1 : 0);
    QCOMPARE(m_orderRecords.size(), orderHistory ? 1 : 0);
    if (workingOrders)
        QCOMPARE(m_orderUpdates.first().value("OrderStatus"), status);
    // Message and sound do not depend on the grids: they come for each status in the table, also
    // for the one that reaches no grid.
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_sounds.size(), 1);
}

// Once a query time is set, 51 fields are too few and not even the counter moves. Before the first
// query 36 are enough for counting, as countersBeforeFirstQuery shows.
void DispatcherTest::shortOrderChangesNothing()
{
    CallbackDispatcher dispatcher(recordingTargets());
    Order order;
    order.fieldCount = 51;
    dispatcher.processDatagram(order.bytes());
    QVERIFY(m_orderUpdates.isEmpty());
    QVERIFY(m_orderRecords.isEmpty());
    QVERIFY(m_messages.isEmpty());
    QVERIFY(m_sounds.isEmpty());
    QCOMPARE(InstrumentConfig::instance()->orderCount(), 0);
}

void DispatcherTest::orderErrors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // Direction 1 reads 卖出, offset 3 reads 平今 and hedge flag 1 reads 投机. The error text holds
    // Chinese characters and must come through the decoding unharmed.
    QTest::newRow("insert error with a GBK Chinese text")
        << datagram("OnErrRtnOrderInsert", 33,
                    {{3, "IF2509"},
                     {7, "1"},
                     {8, "3"},
                     {9, "1"},
                     {10, "3521.4"},
                     {11, "2"},
                     {32, QStringLiteral("资金不足")}})
        << QStringLiteral("IF2509 卖出 平今 2手，价格3521.4, 投机, 资金不足");
    QTest::newRow("insert error, hedge 0 is 套保, unknown contract two decimals")
        << datagram("OnErrRtnOrderInsert", 33,
                    {{3, "XX999"}, {7, "0"}, {8, "0"}, {9, "0"}, {10, "12"}, {11, "1"}, {32, "E"}})
        << QStringLiteral("XX999 买入 开仓 1手，价格12.00, 套保, E");
    // This message is built differently: it gives the order number and the signed change in lots,
    // and no direction or offset. The price follows the tick of jm2601 and shows one decimal.
    QTest::newRow("cancel error")
        << datagram("OnErrRtnOrderAction", 32,
                    {{9, "1001"}, {11, "12345.5"}, {12, "-2"}, {25, "jm2601"}, {31, QStringLiteral("订单已成交")}})
        << QStringLiteral("jm2601, 报单编号 1001， 数量变化 -2手，价格12345.5, 订单已成交");
}

// Both kinds of error give exactly one message, marked as an error, and the stops sound.
void DispatcherTest::orderErrors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    CallbackDispatcher dispatcher(recordingTargets());
    dispatcher.processDatagram(bytes);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().first, message);
    QCOMPARE(m_messages.first().second, true);
    QCOMPARE(m_sounds, QStringList{kStops});
}

// The same kinds of datagram as in orderErrors, with the query time empty: neither message nor
// sound may come.
void DispatcherTest::errorsBeforeFirstQueryShowNothing()
{
    InstrumentConfig::instance()->setLastOrderQueryTime(QString());
    CallbackDispatcher dispatcher(recordingTargets());
    dispatcher.processDatagram(datagram("OnErrRtnOrderInsert", 33, {{3, "IF2509"}, {32, "E"}}));
    dispatcher.processDatagram(datagram("OnErrRtnOrderAction", 32, {{25, "IF2509"}, {31, "E"}}));
    QVERIFY(m_messages.isEmpty());
    QVERIFY(m_sounds.isEmpty());
}

// The two caches treat a second answer for the same contract in opposite ways: the margin rate
// keeps the first, the commission rate takes the latest.
void DispatcherTest::rateCaches()
{
    CallbackDispatcher dispatcher(recordingTargets());
    InstrumentConfig* config = InstrumentConfig::instance();
    const auto margin = [](const char* longMoney) {
        return datagram("OnRspQryInstrumentMarginRate", 13,
                        {{5, longMoney}, {6, "1"}, {7, "0.2"}, {8, "2"}, {12, "rb2510"}});
    };
    // The second answer says 0.3 for the long side and must be ignored, so 0.1 is what the cache
    // returns.
    dispatcher.processDatagram(margin("0.1"));
    dispatcher.processDatagram(margin("0.3"));
    QVERIFY(config->marginRate("rb2510").has_value());
    QCOMPARE(config->marginRate("rb2510")->longByMoney, 0.1); // first answer kept
    QCOMPARE(config->marginRate("rb2510")->shortByMoney, 0.2);

    const auto fee = [](const char* openPerLot) {
        return datagram("OnRspQryInstrumentCommissionRate", 14,
                        {{4, "0.0001"}, {5, openPerLot}, {6, "0"}, {7, "3"}, {8, "0"}, {9, "6"}, {13, "rb2510"}});
    };
    dispatcher.processDatagram(fee("3"));
    dispatcher.processDatagram(fee("4.5"));
    QVERIFY(config->commissionRate("rb2510").has_value());
    // The second answer changed the opening fee from 3 to 4.5; the fields that were equal in both
    // answers keep their values.
    QCOMPARE(config->commissionRate("rb2510")->openByVolume, 4.5); // replaced
    QCOMPARE(config->commissionRate("rb2510")->closeTodayByVolume, 6.0);
    QVERIFY(m_messages.isEmpty());
}

// Two answers in a row. The first sums 10 and -4 to 6 and ends with T3, which has no close profit
// but carries the marker; the second is T4 alone with 5. The commits must therefore be 6 and 5,
// with nothing left pending.
void DispatcherTest::positionDetailAnswers()
{
    CallbackDispatcher dispatcher(recordingTargets());
    dispatcher.processDatagram(positionDetail("IF2509", "T1", "10", false));
    dispatcher.processDatagram(positionDetail("IF2509", "T2", "-4", false));
    dispatcher.processDatagram(positionDetail("IF2509", "T3", "0", true));
    dispatcher.processDatagram(positionDetail("IF2509", "T4", "5", true));
    QCOMPARE(m_book.committed, (QList<double>{6.0, 5.0}));
    QCOMPARE(m_book.pending, 0.0);
    // A zero close profit adds nothing; every detail reaches the grid first.
    QCOMPARE(m_calls.filter("CloseProfitByTrade"),
             (QStringList{"addCloseProfitByTrade:10", "addCloseProfitByTrade:-4", "commitCloseProfitByTrade",
                          "addCloseProfitByTrade:5", "commitCloseProfitByTrade"}));
    QCOMPARE(m_calls.filter("updatePositionDetail"),
             (QStringList{"updatePositionDetail:T1", "updatePositionDetail:T2", "updatePositionDetail:T3",
                          "updatePositionDetail:T4"}));
    // T4 carries the marker itself, so its detail has to reach the grid before the commit that the
    // marker causes.
    QCOMPARE(m_calls.indexOf("updatePositionDetail:T4") < m_calls.lastIndexOf("commitCloseProfitByTrade"), true);
    QVERIFY(m_messages.isEmpty()); // position details need no order query and show nothing
}

// A detail with a contract asks for a subscription each time, so IF2509 appears twice. The ignored
// zn2510 and the empty contract ask for none, yet all four details reach the grid.
void DispatcherTest::positionDetailSubscription()
{
    InstrumentConfig::instance()->setLastOrderQueryTime(QString()); // handled at any time
    CallbackDispatcher dispatcher(recordingTargets());
    dispatcher.processDatagram(positionDetail("IF2509", "T1", "0", false));
    dispatcher.processDatagram(positionDetail("IF2509", "T2", "0", false));
    dispatcher.processDatagram(positionDetail("zn2510", "T3", "0", false)); // removed from the board
    dispatcher.processDatagram(positionDetail("", "T4", "0", true));
    QCOMPARE(m_calls.filter("subscribe:"), (QStringList{"subscribe:IF2509", "subscribe:IF2509"}));
    QCOMPARE(m_calls.filter("updatePositionDetail").size(), 4);
}

void DispatcherTest::positionDetailAnswerEnds_data()
{
    QTest::addColumn<QList<QByteArray>>("datagrams");
    QTest::addColumn<QStringList>("calls"); // detail, answer and close-profit calls, in order
    QTest::addColumn<int>("subscriptions");

    // All fields are empty except the end marker. This is the answer when there are no positions:
    // it must end the answer without passing an empty detail to the grid.
    const QByteArray emptyAnswer = datagram(QStringLiteral("OnRspQryInvestorPositionDetail"), 31, {{30, "true"}});
    QTest::newRow("answer of two details")
        << QList<QByteArray>{positionDetail("IF2509", "T1", "0", false), positionDetail("IF2509", "T2", "0", true)}
        << QStringList{"updatePositionDetail:T1", "updatePositionDetail:T2", "completePositionDetailAnswer",
                       "commitCloseProfitByTrade"}
        << 2;
    QTest::newRow("answer without details: the marker alone")
        << QList<QByteArray>{emptyAnswer} << QStringList{"completePositionDetailAnswer", "commitCloseProfitByTrade"}
        << 0;
    QTest::newRow("answer not ended yet")
        << QList<QByteArray>{positionDetail("IF2509", "T1", "0", false)} << QStringList{"updatePositionDetail:T1"} << 1;
    QTest::newRow("marker on a detail without contract still reaches the grid")
        << QList<QByteArray>{positionDetail("", "T4", "0", true)}
        << QStringList{"updatePositionDetail:T4", "completePositionDetailAnswer", "commitCloseProfitByTrade"} << 0;
    // The counterpart of the empty answer: without the marker, the empty record is passed on, with
    // an empty TradeID, and nothing is ended.
    QTest::newRow("empty detail without the marker reaches the grid as before")
        << QList<QByteArray>{datagram(QStringLiteral("OnRspQryInvestorPositionDetail"), 31, {{30, "false"}})}
        << QStringList{"updatePositionDetail:"} << 0;
}

// The calls are compared in sequence, so the grid must learn that the answer is complete before
// the close profit is committed.
void DispatcherTest::positionDetailAnswerEnds()
{
    QFETCH(QList<QByteArray>, datagrams);
    QFETCH(QStringList, calls);
    QFETCH(int, subscriptions);
    CallbackDispatcher dispatcher(recordingTargets());
    for (const QByteArray& bytes : datagrams)
        dispatcher.processDatagram(bytes);
    QStringList seen;
    // Subscriptions are logged in the same list. They are filtered out of the sequence here and
    // counted separately below.
    for (const QString& call : qAsConst(m_calls)) {
        if (call.startsWith("updatePositionDetail") || call == "completePositionDetailAnswer" ||
            call == "commitCloseProfitByTrade")
            seen << call;
    }
    QCOMPARE(seen, calls);
    QCOMPARE(m_calls.filter("subscribe:").size(), subscriptions);
}

// A run is an unbroken stretch of detail records in one hand-over. begin and end must come in
// pairs around it, and neither may appear where there are no details.
void DispatcherTest::handOverMarksRunsOfDetails_data()
{
    QTest::addColumn<QList<QByteArray>>("datagrams");
    QTest::addColumn<QStringList>("calls"); // runs, details, fills and answer ends, in order

    const QByteArray fill = Trade().bytes();
    QTest::newRow("an answer in one hand-over: one run")
        << QList<QByteArray>{positionDetail("IF2509", "T1", "0", false), positionDetail("IF2509", "T2", "0", true)}
        << QStringList{"begin", "updatePositionDetail:T1", "updatePositionDetail:T2", "completePositionDetailAnswer",
                       "end"};
    // The details on both sides of the fill belong to one answer but form two runs: the first is
    // closed before the fill is handled. The answer's completion falls inside the second run,
    // before its end.
    QTest::newRow("a fill between details ends the run before it")
        << QList<QByteArray>{positionDetail("IF2509", "T1", "0", false), fill,
                             positionDetail("IF2509", "T2", "0", true)}
        << QStringList{"begin",
                       "updatePositionDetail:T1",
                       "end",
                       "fill",
                       "begin",
                       "updatePositionDetail:T2",
                       "completePositionDetailAnswer",
                       "end"};
    QTest::newRow("no details: no run") << QList<QByteArray>{fill, fill} << QStringList{"fill", "fill"};
    // The bare marker passes no detail to the grid but still gets a run of its own, so the
    // completion is always enclosed by begin and end.
    QTest::newRow("a fill first, the answer's end marker alone after it")
        << QList<QByteArray>{fill, datagram(QStringLiteral("OnRspQryInvestorPositionDetail"), 31, {{30, "true"}})}
        << QStringList{"fill", "begin", "completePositionDetailAnswer", "end"};
}

void DispatcherTest::handOverMarksRunsOfDetails()
{
    QFETCH(QList<QByteArray>, datagrams);
    QFETCH(QStringList, calls);
    // Adds the run hooks to the usual targets and sends fills to m_calls in place of m_fills, so
    // that their place among the details can be seen.
    CallbackDispatcher::Targets t = recordingTargets();
    t.beginPositionDetailRun = [this] { m_calls.append("begin"); };
    t.endPositionDetailRun = [this] { m_calls.append("end"); };
    t.updateFillRecord = [this](const QMap<QString, QString>&) { m_calls.append("fill"); };
    CallbackDispatcher dispatcher(std::move(t));
    std::vector<CallbackDatagram> batch;
    for (const QByteArray& bytes : datagrams)
        batch.push_back(decodeCallbackDatagram(bytes, true));
    // Runs exist within a batch, so the datagrams go in through dispatchAll and not one at a time
    // through processDatagram.
    dispatcher.dispatchAll(batch);
    QStringList seen;
    for (const QString& call : qAsConst(m_calls)) {
        if (call == "begin" || call == "end" || call == "fill" || call.startsWith("updatePositionDetail") ||
            call == "completePositionDetailAnswer")
            seen << call;
    }
    QCOMPARE(seen, calls);
}

// Compares the whole call log, so the setters must come in just this order and no other logged
// call may come between them.
void DispatcherTest::accountSetterOrder()
{
    InstrumentConfig::instance()->setLastOrderQueryTime(QString()); // handled at any time
    CallbackDispatcher dispatcher(recordingTargets());
    dispatcher.processDatagram(
        datagram("OnRspQryTradingAccount", 22,
                 {{6, "1000000"}, {12, "300"}, {14, "4.5"}, {15, "200000"}, {17, "12.5"}, {18, "-50"}}));
    // The frozen margin is the sum of two fields: 300 at index 12 and 4.5 at index 14 give 304.5.
    QCOMPARE(m_calls, (QStringList{"setStaticEquity:1e+06", "setCloseProfit:-50", "setMargin:200000",
                                   "setCommission:12.5", "setFrozenMargin:304.5"}));
}

// Follows marks and ticks through time by hand. The tick handler is called directly and m_now says
// when it happens.
void DispatcherTest::requeryTimingAfterTrade()
{
    CallbackDispatcher dispatcher(recordingTargets());
    QList<QPair<int, QObject*>> scheduled;
    // Runs the work at once and ignores the delay, so the queries are already in m_calls when the
    // tick handler returns.
    dispatcher.setScheduler([&](int delayMs, QObject* context, std::function<void()> work) {
        scheduled.append({delayMs, context});
        work();
    });

    const qint64 t = m_now;
    dispatcher.processDatagram(Trade().bytes());
    m_now = t + 400; // first tick after the trade
    dispatcher.onRequestQueryAccountPositionDetail();
    // The account query is asked for after 100 ms and the position query after 300 ms, both with
    // the trade context.
    QCOMPARE(scheduled, (QList<QPair<int, QObject*>>{{100, this}, {300, this}}));
    QCOMPARE(m_calls, (QStringList{"queryAccount", "queryPositionDetail"}));

    m_now = t + 1400; // the next tick no longer sees the mark
    dispatcher.onRequestQueryAccountPositionDetail();
    QCOMPARE(scheduled.size(), 2);

    // A burst within one second gives one query of each kind per tick that sees it.
    m_now = t + 5000;
    // Trades at 5000 and 5300 ms share one pair of marks. The tick at 6000 therefore adds two
    // entries, from 2 to 4, and the tick at 7000 adds none.
    dispatcher.processDatagram(Trade().bytes());
    m_now = t + 5300;
    dispatcher.processDatagram(Trade().bytes());
    m_now = t + 6000; // the marks hold the last trade, 700 ms ago
    dispatcher.onRequestQueryAccountPositionDetail();
    QCOMPARE(scheduled.size(), 4);
    m_now = t + 7000;
    dispatcher.onRequestQueryAccountPositionDetail();
    QCOMPARE(scheduled.size(), 4);
}

// Checks that a mark leads to one query of its kind, at the first tick after it, however early or
// late that tick comes.
void DispatcherTest::requeryMarksActedOnOnce_data()
{
    // Events as "kind@ms": trade (both marks), order3 (an order queueing: the
    // account mark), tick (the 1000 ms timer). Result: the queries each tick asked for.
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("queries");
    // The tick comes 74 ms later than its period, and the mark must not be dropped as too old.
    QTest::newRow("a tick 1074 ms after the mark still acts") << "trade@0,tick@1074"
                                                              << "A@1074,P@1074";
    QTest::newRow("a mark just after a tick, the next tick late") << "tick@0,trade@1,tick@1075"
                                                                  << "A@1075,P@1075";
    // The mark is only 975 ms old at the second tick, less than one timer period, so its age alone
    // cannot decide whether it was already dealt with.
    QTest::newRow("an early tick after a tick that acted asks nothing again") << "trade@0,tick@10,tick@975,tick@1975"
                                                                              << "A@10,P@10";
    QTest::newRow("a burst between two ticks gives one of each") << "trade@100,trade@600,tick@1000"
                                                                 << "A@1000,P@1000";
    // Mark and earlier tick have the same time stamp, though the mark came second. It must still
    // count as new at the next tick.
    QTest::newRow("a mark in the millisecond of the tick before it") << "tick@1000,trade@1000,tick@2100"
                                                                     << "A@2100,P@2100";
    QTest::newRow("an order queueing asks for the account only") << "order3@0,tick@1074"
                                                                 << "A@1074";
    // Each tick serves just what was marked since the one before it. The last one sees an order
    // queueing and no trade, so it asks for the account alone.
    QTest::newRow("marks between every tick") << "trade@0,tick@975,trade@980,tick@2049,order3@2050,tick@3000"
                                              << "A@975,P@975,A@2049,P@2049,A@3000";
    QTest::newRow("no mark, no query") << "tick@1000,tick@2000"
                                       << "";
}

void DispatcherTest::requeryMarksActedOnOnce()
{
    QFETCH(QString, events);
    QFETCH(QString, queries);
    CallbackDispatcher dispatcher(recordingTargets());
    QStringList asked;
    qint64 tickAt = 0;
    // Notes which query was asked for and at which tick, without running it. The delay tells them
    // apart: 100 is the account query, written A, and the other one is written P.
    dispatcher.setScheduler([&](int delayMs, QObject*, std::function<void()>) {
        asked.append(QString("%1@%2").arg(delayMs == 100 ? "A" : "P").arg(tickAt));
    });
    // Event times are relative to this start, so the clock holds a realistic date and no mark
    // falls on 0, the value for "not set".
    const qint64 start = m_now;
    Order queueing;
    for (const QString& event : events.split(QLatin1Char(','))) {
        const QString kind = event.section(QLatin1Char('@'), 0, 0);
        const qint64 at = event.section(QLatin1Char('@'), 1).toLongLong();
        m_now = start + at;
        if (kind == QLatin1String("trade")) {
            dispatcher.processDatagram(Trade().bytes());
        } else if (kind == QLatin1String("order3")) {
            dispatcher.processDatagram(queueing.bytes());
        } else {
            // Set before the tick is handled, because the scheduler reads it while the handler
            // runs.
            tickAt = at;
            dispatcher.onRequestQueryAccountPositionDetail();
        }
    }
    // With no queries the joined text is empty, which is what the last row expects.
    QCOMPARE(asked.join(QLatin1Char(',')), queries);
}

// The default Order is a queueing one, status 3. It asks for the account query alone, so the
// single delay is 100 and the 300 of the position query is missing.
void DispatcherTest::requeryAfterOrderStatus3()
{
    CallbackDispatcher dispatcher(recordingTargets());
    QList<int> delays;
    dispatcher.setScheduler([&](int delayMs, QObject*, std::function<void()>) { delays.append(delayMs); });
    Order order;
    order.insertTime = "09:00:00"; // even an old order asks for the account
    order.updateTime = "09:00:00";
    dispatcher.processDatagram(order.bytes());
    m_now += 1000;
    dispatcher.onRequestQueryAccountPositionDetail();
    QCOMPARE(delays, QList<int>{100});
}

// An empty query time blocks the follow-up queries at two points: no mark is set when a trade
// arrives, and a mark set earlier is not acted on at the tick.
void DispatcherTest::requeryNeedsQueryTime()
{
    CallbackDispatcher dispatcher(recordingTargets());
    QList<int> delays;
    dispatcher.setScheduler([&](int delayMs, QObject*, std::function<void()>) { delays.append(delayMs); });
    InstrumentConfig::instance()->setLastOrderQueryTime(QString());
    dispatcher.processDatagram(Trade().bytes()); // no marks before the first order query
    QCOMPARE(dispatcher.accountRequeryMarkMs(), qint64(0));
    // The fill itself is still recorded; only the follow-up depends on the query time.
    QCOMPARE(m_fills.size(), 1);
    dispatcher.onRequestQueryAccountPositionDetail();
    QVERIFY(delays.isEmpty());

    // Marks set earlier are not acted on while the query time is empty.
    InstrumentConfig::instance()->setLastOrderQueryTime(kQueryTime);
    // This trade arrives with a query time and sets both marks; then the time is emptied again
    // before the tick.
    dispatcher.processDatagram(Trade().bytes());
    InstrumentConfig::instance()->setLastOrderQueryTime(QString());
    dispatcher.onRequestQueryAccountPositionDetail();
    QVERIFY(delays.isEmpty());
}

// Uses the real timers and a second thread to check that both queries run on the thread of the
// trade context and not on the one that handled the tick.
void DispatcherTest::requeryRunsOnTradeThread()
{
    // The default scheduler: single-shot timers whose context is the worker.
    QThread tradeThread;
    QObject worker;
    // A single-shot timer with a context object runs its work in that object's thread, so the
    // worker is moved before the tick asks for anything.
    worker.moveToThread(&tradeThread);
    tradeThread.start();

    std::mutex mutex; // seen by ThreadSanitizer
    QList<QPair<QString, QThread*>> runs;
    QElapsedTimer sinceTick;
    QList<qint64> elapsed;
    CallbackDispatcher::Targets targets = recordingTargets();
    targets.tradeContext = &worker;
    // Runs on the trade thread while the test waits on its own, so the shared lists are written
    // under the mutex.
    targets.queryAccount = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        runs.append({"queryAccount", QThread::currentThread()});
        elapsed.append(sinceTick.elapsed());
    };
    targets.queryPositionDetail = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        runs.append({"queryPositionDetail", QThread::currentThread()});
        elapsed.append(sinceTick.elapsed());
    };
    CallbackDispatcher dispatcher(targets);
    dispatcher.processDatagram(Trade().bytes());
    // Started just before the tick, so the measured times include the full delay and cannot come
    // out shorter than it.
    sinceTick.start();
    dispatcher.onRequestQueryAccountPositionDetail();

    // Checks the size under the lock again and again, for up to five seconds, until both queries
    // have run.
    QTRY_COMPARE_WITH_TIMEOUT(
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return runs.size();
        }(),
        2, 5000);
    // The thread is ended and waited for before the results are read, which is why the lines below
    // need no lock.
    tradeThread.quit();
    tradeThread.wait();
    QCOMPARE(runs.at(0).first, QString("queryAccount"));
    QCOMPARE(runs.at(1).first, QString("queryPositionDetail"));
    QCOMPARE(runs.at(0).second, &tradeThread);
    QCOMPARE(runs.at(1).second, &tradeThread);
    // Precise single-shots never fire early.
    QVERIFY2(elapsed.at(0) >= 95, qPrintable(QString::number(elapsed.at(0))));
    // The limits lie 5 ms below the delays of 100 and 300 ms to allow for rounding. There is no
    // upper limit, since a busy machine may run the timers late.
    QVERIFY2(elapsed.at(1) >= 295, qPrintable(QString::number(elapsed.at(1))));
}

// The hooks stand in for grids and sounds, so no widget is needed; the core application still
// supplies the event handling.
QTEST_GUILESS_MAIN(DispatcherTest)
#include "tst_dispatcher.moc"
