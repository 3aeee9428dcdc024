// The one submission path alone, without a ticket: its checks and their order,
// the call it chooses, the codes it passes, how it tells results, and plans of
// several orders.
#include "TicketTestSupport.h"

#include "ticket/OrderSubmission.h"

#include <QSignalSpy>

#include <memory>

using namespace TicketTest;

// Needed again because each test program is compiled by itself and uses TicketOrder as a column
// type here too.
Q_DECLARE_METATYPE(TicketOrder)

namespace {

// The exchange is left unset. Rows that expect CFFEX behaviour for IF2509 or IF2703 therefore
// depend on the contract and the loaded catalogue, not on a field of the order.
TicketOrder limitOrder(const QString& contract, double price, int volume)
{
    TicketOrder order;
    order.contract = contract;
    order.price = price;
    order.volume = volume;
    order.priceTypeId = 0;
    return order;
}

// The price is kept even for a market order, because on CFFEX the order goes out as a limit order
// and needs it.
TicketOrder marketOrder(const QString& contract, double price, int volume, const QString& orderType)
{
    TicketOrder order = limitOrder(contract, price, volume);
    order.market = true;
    order.priceTypeId = 4;
    order.orderType = orderType;
    return order;
}

} // namespace

// Each test sends orders through a real OrderSubmission into a fake worker that records its calls
// and returns a preset result. Boxes, sounds and refusal lines land in one event list, so a test
// can check what the user is told and in which order. All of this is rebuilt for every row.
class OrderSubmissionTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void checksStopBeforeSending_data();
    void checksStopBeforeSending();
    void workerGoneDuringTheThresholdBox();
    void callAndCodes_data();
    void callAndCodes();
    void resultsAreTold_data();
    void resultsAreTold();
    void planSendsInTurnAndStopsAtTheFirstRefused_data();
    void planSendsInTurnAndStopsAtTheFirstRefused();

private:
    // The folder is deleted together with this object, so it is a member and lives as long as the
    // test that uses the catalogue.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeOrderEntry> m_worker;
    std::unique_ptr<OrderSubmission> m_submission;
    std::unique_ptr<SeamRecorder> m_seams;
};

// Qt Test calls this before every test function and again for every data row, so no call, event or
// setting carries over from one row to the next.
void OrderSubmissionTest::init()
{
    // The configuration is a single object shared by the whole program and has to be emptied
    // before the catalogue is loaded.
    InstrumentConfig::instance()->resetForTesting();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The two added contracts are the ones the rows on lots per order use. A failed check here
    // ends the setup, and the test itself is then not run.
    QVERIFY(loadCatalogue(*m_dir, standardContracts() << QStringLiteral("rb2705") << QStringLiteral("IF2703")));
    // High enough that the threshold box stays away: no test sends more than three orders. The
    // test about that box sets the limit to 0 itself.
    InstrumentConfig::instance()->setOrderCountLimit(100);
    // It must exist before anything is submitted, because the handler connected below writes into
    // its list without checking the pointer.
    m_seams = std::make_unique<SeamRecorder>();
    m_worker = std::make_unique<FakeOrderEntry>();
    m_submission = std::make_unique<OrderSubmission>(InstrumentConfig::instance(), nullptr);
    // The submission gets a plain pointer and the fixture keeps ownership, which lets a test
    // delete the worker while it is in use.
    m_submission->setTradeWorker(m_worker.get());
    // The refusal lines in the same ordered list as the boxes and sounds.
    connect(m_submission.get(), &OrderSubmission::orderRefused, m_submission.get(),
            [this](const QString& text) { m_seams->events.append(QStringLiteral("line:") + text); });
}

// The submission goes first, and with it the connection whose handler writes to the recorder. If
// the recorder went first, a late refusal line would reach a null pointer.
void OrderSubmissionTest::cleanup()
{
    m_submission.reset();
    m_worker.reset();
    m_seams.reset();
    m_dir.reset();
    InstrumentConfig::instance()->resetForTesting();
}

// Most rows break more than one rule at once, so the expected check fixes the order: worker,
// contract, volume, price. The check column is an int because the enum is not registered as a
// column type.
void OrderSubmissionTest::checksStopBeforeSending_data()
{
    QTest::addColumn<bool>("withWorker");
    QTest::addColumn<TicketOrder>("order");
    QTest::addColumn<int>("check");
    QTest::addColumn<QStringList>("events");
    // No worker comes first: even an order that fails every other check only says that.
    QTest::newRow("no worker") << false << limitOrder(QString(), 0.0, 0) << int(OrderRefusal::Check::NoTradeWorker)
                               << QStringList{"line:下单失败（交易接口未就绪）"};
    // Two blanks count as empty. From here on there is a box as well as a line, the line comes
    // first, and the contract appears in the line only when there is one.
    QTest::newRow("blank contract before the volume")
        << true << limitOrder(QStringLiteral("  "), 0.0, 0) << int(OrderRefusal::Check::EmptyContract)
        << QStringList{"line:下单失败（合约不能为空）", "box:报单失败|合约不能为空"};
    QTest::newRow("no lots before the price")
        << true << limitOrder(QStringLiteral("rb2510"), 0.0, 0) << int(OrderRefusal::Check::BadVolume)
        << QStringList{"line:下单失败（rb2510 手数无效：0）", "box:报单失败|手数无效：0"};
    QTest::newRow("limit price zero") << true << limitOrder(QStringLiteral("rb2510"), 0.0, 1)
                                      << int(OrderRefusal::Check::BadPrice)
                                      << QStringList{"line:下单失败（rb2510 价格无效：0）", "box:报单失败|价格无效：0"};
    // CFFEX takes no market orders: the market order goes as a limit order and needs its price.
    QTest::newRow("CFFEX market order without a price")
        << true << marketOrder(QStringLiteral("IF2509"), 0.0, 1, "") << int(OrderRefusal::Check::BadPrice)
        << QStringList{"line:下单失败（IF2509 价格无效：0）", "box:报单失败|价格无效：0"};
}

void OrderSubmissionTest::checksStopBeforeSending()
{
    QFETCH(bool, withWorker);
    QFETCH(TicketOrder, order);
    QFETCH(int, check);
    QFETCH(QStringList, events);
    // Only the submission forgets the worker. The fake stays alive, so the last check can still
    // ask it whether anything arrived.
    if (!withWorker)
        m_submission->setTradeWorker(nullptr);
    const SubmissionOutcome outcome = m_submission->submit(order);
    // Refused by a check and not sent belong together. A refusal by the worker looks different: it
    // is sent and has a negative result.
    QVERIFY(outcome.refusedBy.has_value());
    QCOMPARE(int(*outcome.refusedBy), check);
    QVERIFY(!outcome.sent);
    QVERIFY(!outcome.accepted());
    QCOMPARE(m_seams->events, events);
    QVERIFY(m_worker->calls().isEmpty());
}

void OrderSubmissionTest::workerGoneDuringTheThresholdBox()
{
    // With a limit of 0 even the first order brings up the box, which is the moment this test
    // needs.
    InstrumentConfig::instance()->setOrderCountLimit(0);
    // The warning box runs an event loop; the worker's thread may finish meanwhile.
    MessageBoxSeam::setHandler(
        [this](QWidget*, QMessageBox::Icon, const QString& title, const QString& text, QMessageBox::StandardButtons) {
            // This handler takes the place of the recorder's, so it has to write the event itself
            // in the same form.
            m_seams->events.append(QStringLiteral("box:") + title + QLatin1Char('|') + text);
            // Deletes the worker while submit() is still running. The submission has to look at
            // its worker again after the box; using the pointer fetched before would touch freed
            // memory.
            m_worker.reset();
            return QMessageBox::Ok;
        });
    const SubmissionOutcome outcome = m_submission->submit(limitOrder(QStringLiteral("rb2510"), 3500, 1));
    // The box comes first and was answered with OK, so the refusal can only stem from the second
    // look at the worker.
    QCOMPARE(m_seams->events, QStringList({QStringLiteral("box:报单笔数超过阈值|报单笔数已超过阈值0"),
                                           QStringLiteral("line:下单失败（交易接口未就绪）")}));
    QVERIFY(!outcome.sent);
    // Nobody told the submission to drop the worker, so it must have noticed the deletion by
    // itself.
    QCOMPARE(m_submission->tradeWorker(), nullptr);
}

// The function column holds the name of the worker call that the submission should choose from
// order type, market flag and exchange.
void OrderSubmissionTest::callAndCodes_data()
{
    QTest::addColumn<TicketOrder>("order");
    QTest::addColumn<QString>("function");
    QTest::addColumn<bool>("hasPrice");
    // Blanks around the contract and three codes set explicitly, so an order passed on with
    // default codes or an untrimmed name would fail.
    TicketOrder sellCloseTodayHedged = limitOrder(QStringLiteral(" rb2510 "), 3501, 7);
    sellCloseTodayHedged.buySell = '1';
    sellCloseTodayHedged.openClose = '3';
    sellCloseTodayHedged.hedge = '0';
    QTest::newRow("limit day order, codes as given, contract trimmed")
        << sellCloseTodayHedged << "sendOrderLimit" << true;
    TicketOrder fok = limitOrder(QStringLiteral("m2509"), 3501, 7);
    fok.orderType = QStringLiteral("FOK");
    QTest::newRow("limit FOK") << fok << "sendOrderLimitFOK" << true;
    // A market call carries no price, so a price of 0 is no reason to refuse it.
    QTest::newRow("SHFE market FAK, price 0")
        << marketOrder(QStringLiteral("rb2510"), 0.0, 7, "FAK") << "sendOrderMarketFAK" << false;
    // Both the market flag and the exchange matter: the time condition FAK is kept, the market
    // part is dropped and the price is sent along.
    QTest::newRow("CFFEX market FAK goes as limit FAK")
        << marketOrder(QStringLiteral("IF2509"), 3501, 7, "FAK") << "sendOrderLimitFAK" << true;
}

void OrderSubmissionTest::callAndCodes()
{
    QFETCH(TicketOrder, order);
    QFETCH(QString, function);
    QFETCH(bool, hasPrice);
    const SubmissionOutcome outcome = m_submission->submit(order);
    // The result is not preset here, so this relies on a fresh fake accepting the order.
    QVERIFY(outcome.accepted());
    QVERIFY(!outcome.refusedBy);
    const auto calls = m_worker->calls();
    // One order must lead to exactly one call, whichever function is chosen.
    QCOMPARE(calls.size(), 1);
    const FakeOrderEntry::Call& call = calls.first();
    QCOMPARE(call.function, function);
    QCOMPARE(call.contract, order.contract.trimmed());
    QCOMPARE(call.buySell, order.buySell);
    QCOMPARE(call.openClose, order.openClose);
    QCOMPARE(call.hedge, order.hedge);
    QCOMPARE(call.volume, order.volume);
    QCOMPARE(call.hasPrice, hasPrice);
    // For a market call the record holds 0.0, even if the order itself had a price.
    QCOMPARE(call.price, hasPrice ? order.price : 0.0);
    QVERIFY(call.orderRef.isEmpty());
    // Success is told by one sound alone: no line and no box.
    QCOMPARE(m_seams->events, QStringList{QStringLiteral("sound::/korvelApp/ok.wav")});
}

// The worker's code is preset and does not depend on the order. The order only supplies the
// contract, price and lots for the texts, so each row picks values that fit its code.
void OrderSubmissionTest::resultsAreTold_data()
{
    QTest::addColumn<TicketOrder>("order");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("events");
    // The sound comes first, then the line, then the box. The line and the box word the same
    // refusal differently, and both wordings are fixed here.
    QTest::newRow("price off the tick")
        << limitOrder(QStringLiteral("rb2510"), 3456.5, 1) << -100
        << QStringList{"sound::/korvelApp/stops.wav",
                       "line:下单失败，错误码: -100（rb2510 价格 3456.5 不是最小变动价位 1 的整数倍）",
                       "box:报单失败|rb2510报单价格精度3456.5 不符合最小变动价位1"};
    // The limit told is that of the call that went out, market or limit.
    QTest::newRow("market order over the market-order limit")
        << marketOrder(QStringLiteral("rb2705"), 0.0, 31, "") << -101
        << QStringList{"sound::/korvelApp/stops.wav", "line:下单失败，错误码: -101（rb2705 手数 31 超过单笔上限 30）",
                       "box:报单失败|rb2705报单失败，手数 31 超过单笔上限 30"};
    QTest::newRow("CFFEX market order is told the limit-order limit")
        << marketOrder(QStringLiteral("IF2703"), 3900, 21, "") << -101
        << QStringList{"sound::/korvelApp/stops.wav", "line:下单失败，错误码: -101（IF2703 手数 21 超过单笔上限 20）",
                       "box:报单失败|IF2703报单失败，手数 21 超过单笔上限 20"};
    // The window tells the library's other codes.
    QTest::newRow("money short: sound only")
        << limitOrder(QStringLiteral("rb2510"), 3456, 1) << -106 << QStringList{"sound::/korvelApp/stops.wav"};
}

void OrderSubmissionTest::resultsAreTold()
{
    QFETCH(TicketOrder, order);
    QFETCH(int, result);
    QFETCH(QStringList, events);
    // The fake returns this value for every call, so no real check of price or money takes place.
    m_worker->result = result;
    const SubmissionOutcome outcome = m_submission->submit(order);
    // Sent but not accepted is how a caller recognises a refusal by the worker.
    QVERIFY(outcome.sent);
    QCOMPARE(outcome.result, result);
    QVERIFY(!outcome.accepted());
    QCOMPARE(m_seams->events, events);
}

// A stop position of -1 means that the whole plan went through. Otherwise it counts from 0, while
// the text shown to the user counts from 1.
void OrderSubmissionTest::planSendsInTurnAndStopsAtTheFirstRefused_data()
{
    QTest::addColumn<QVector<TicketOrder>>("plan");
    QTest::addColumn<int>("workerResult");
    QTest::addColumn<QStringList>("sentContracts");
    QTest::addColumn<int>("accepted");
    QTest::addColumn<int>("stoppedAt");
    QTest::addColumn<QStringList>("lines");
    const TicketOrder rb = limitOrder(QStringLiteral("rb2510"), 3500, 1);
    const TicketOrder au = limitOrder(QStringLiteral("au2512"), 600, 2);
    const TicketOrder sr = limitOrder(QStringLiteral("SR601"), 5800, 3);
    const TicketOrder noLots = limitOrder(QStringLiteral("m2509"), 3000, 0);
    QTest::newRow("every order goes, in turn") << QVector<TicketOrder>{rb, au, sr} << 0
                                               << QStringList{"rb2510", "au2512", "SR601"} << 3 << -1 << QStringList{};
    // The second order fails, so the index is 1 and the text says 第2笔; 3 - 2 = 1 order after it is
    // not sent. The order's own refusal line comes before the line about the plan.
    QTest::newRow("a check stops the plan at its order")
        << QVector<TicketOrder>{rb, noLots, sr} << 0 << QStringList{"rb2510"} << 1 << 1
        << QStringList{"下单失败（m2509 手数无效：0）", "批量下单中止：第2笔未成功，其后1笔未发送"};
    // The preset code hits the first call already, so one contract is sent, none is accepted and
    // two are left. The refused order still appears among those sent.
    QTest::newRow("the worker's refusal stops it too")
        << QVector<TicketOrder>{rb, au, sr} << -102 << QStringList{"rb2510"} << 0 << 0
        << QStringList{"下单失败，错误码: -102（没有该上市合约 rb2510）", "批量下单中止：第1笔未成功，其后2笔未发送"};
    QTest::newRow("empty plan sends nothing")
        << QVector<TicketOrder>{} << 0 << QStringList{} << 0 << -1 << QStringList{};
}

void OrderSubmissionTest::planSendsInTurnAndStopsAtTheFirstRefused()
{
    QFETCH(QVector<TicketOrder>, plan);
    QFETCH(int, workerResult);
    QFETCH(QStringList, sentContracts);
    QFETCH(int, accepted);
    QFETCH(int, stoppedAt);
    QFETCH(QStringList, lines);
    m_worker->result = workerResult;
    // It has to be set up before the plan is submitted, as a spy records only signals sent after
    // its creation.
    QSignalSpy told(m_submission.get(), &OrderSubmission::orderRefused);
    const PlanOutcome outcome = m_submission->submitAll(plan);
    QStringList sent;
    for (const FakeOrderEntry::Call& call : m_worker->calls())
        sent.append(call.contract);
    // Comparing the lists checks the sequence as well, and shows that nothing was sent after the
    // stop.
    QCOMPARE(sent, sentContracts);
    QCOMPARE(outcome.accepted, accepted);
    QCOMPARE(outcome.stoppedAt, stoppedAt);
    // The stopping order's own outcome: refused by a check, or sent and refused by the worker.
    if (stoppedAt >= 0) {
        // In these rows the cause can be read from the preset result: a non-zero code means the
        // worker refused a sent order, and 0 means that a check stopped it before sending.
        QCOMPARE(outcome.stopped.sent, workerResult != 0);
        QCOMPARE(outcome.stopped.refusedBy.has_value(), workerResult == 0);
    }
    QStringList toldLines;
    for (const QList<QVariant>& arguments : told)
        toldLines.append(arguments.at(0).toString());
    // The plan's own message arrives through the same signal as the refusals, so one spy sees both
    // in order.
    QCOMPARE(toldLines, lines);
}

// Unlike the gate tests, this program needs an application object, since message boxes and an
// event loop are part of the path being tested.
QTEST_MAIN(OrderSubmissionTest)
#include "tst_orderSubmission.moc"
