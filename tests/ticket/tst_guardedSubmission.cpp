// The submission with the panel's guard: a refusal is shown and nothing is
// sent, warnings are one box whose 取消 sends nothing, a plan asks once, the
// working orders the guard is fed decide a self-trade, and a cancel or 全撤
// asks before it goes.
#include "TicketTestSupport.h"

#include "base/TradeWords.h"
#include "ticket/GuardContext.h"
#include "ticket/OrderSubmission.h"

#include <QSignalSpy>

#include <memory>

using namespace TicketTest;

namespace {

// A limit order with offset and hedge left at their defaults, which the summaries below show as 开仓
// and 投机.
TicketOrder limitOrder(const QString& contract, char buySell, double price, int volume)
{
    TicketOrder order;
    order.contract = contract;
    order.buySell = buySell;
    order.price = price;
    order.volume = volume;
    order.priceTypeId = 0;
    return order;
}

// An order as a callback reports it, with codes for side, offset and status. Status "5" is a
// cancelled order and the only one to get a cancel time; nothing is traded yet in any of them.
QMap<QString, QString> orderRecord(const QString& id, const QString& contract, const QString& direction,
                                   const QString& price, const QString& status, int volume = 1)
{
    return {{"OrderSysID", id},       {"InstrumentID", contract},
            {"Direction", direction}, {"Offset", "0"},
            {"LimitPrice", price},    {"VolumeTotalOriginal", QString::number(volume)},
            {"VolumeTraded", "0"},    {"OrderStatus", status},
            {"TimeCondition", "3"},   {"CancelTime", status == "5" ? "10:00:00" : ""}};
}

} // namespace

// Sends orders through a real OrderSubmission and GuardContext, with a fake worker at the end that
// records what would go out. init() builds the chain anew for each test and puts message boxes,
// refusal lines and notices into one list of events, so tests can check their sequence as well as
// their text. m_answer is the user's reply to a question. The guard knows of working orders and
// cancels only what a test hands it through its record calls.
class GuardedSubmissionTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The configuration is one instance for the whole process, so it is reset here and again
        // in cleanup() to keep one test's limits out of the next.
        InstrumentConfig::instance()->resetForTesting();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(loadCatalogue(*m_dir, standardContracts() << QStringLiteral("rb2705")));
        InstrumentConfig::instance()->setOrderCountLimit(100);
        InstrumentConfig::instance()->setCancelCountLimit(100);
        m_seams = std::make_unique<SeamRecorder>();
        // Qt Test runs all tests on one object, so an answer set by an earlier test would
        // otherwise still stand.
        m_answer = QMessageBox::Ok;
        // Takes the place of the real boxes, which would wait for a click.
        MessageBoxSeam::setHandler([this](QWidget*, QMessageBox::Icon, const QString& title, const QString& text,
                                          QMessageBox::StandardButtons buttons) {
            m_seams->events.append(QStringLiteral("box:") + title + QLatin1Char('|') + text);
            // m_answer counts only where 取消 is offered; a box that merely tells something gets OK.
            return buttons.testFlag(QMessageBox::Cancel) ? m_answer : QMessageBox::Ok;
        });
        m_worker = std::make_unique<FakeOrderEntry>();
        m_submission = std::make_unique<OrderSubmission>(InstrumentConfig::instance(), nullptr);
        m_guard = std::make_unique<GuardContext>(InstrumentConfig::instance());
        m_submission->setGuard(m_guard.get());
        m_submission->setTradeWorker(m_worker.get());
        // The submission is the context object too, so the connection ends with it, before the
        // recorder it writes to is released.
        connect(m_submission.get(), &OrderSubmission::orderRefused, m_submission.get(),
                [this](const QString& text) { m_seams->events.append(QStringLiteral("line:") + text); });
        connect(m_submission.get(), &OrderSubmission::guardNotice, m_submission.get(),
                [this](const QString& text) { m_seams->events.append(QStringLiteral("notice:") + text); });
    }
    void cleanup()
    {
        // The submission goes first: it was given bare pointers to the guard and the worker, and
        // its signals write to the recorder.
        m_submission.reset();
        m_guard.reset();
        m_worker.reset();
        m_seams.reset();
        m_dir.reset();
        InstrumentConfig::instance()->resetForTesting();
    }

    void refusalIsShownAndNothingSent()
    {
        const SubmissionOutcome outcome = m_submission->submit(limitOrder("rb2705", '0', 3500, 200));
        QVERIFY(outcome.guardRefused);
        QVERIFY(!outcome.sent);
        // 200 lots are over the default limit of 100. The line comes before the box, so it is
        // already there while the box is open.
        QCOMPARE(m_seams->events, (QStringList{"line:下单失败（rb2705 手数 200 超过单笔上限 100 手）",
                                               "box:报单失败|rb2705 手数 200 超过单笔上限 100 手"}));
        QVERIFY(m_worker->calls().isEmpty());
    }

    void warningsAskAndCancelSendsNothing_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("取消") << false;
        QTest::newRow("确定") << true;
    }
    void warningsAskAndCancelSendsNothing()
    {
        QFETCH(bool, confirm);
        GuardOptions options;
        // An order of 2 lots breaks no rule, so this switch is what brings up the box.
        options.confirmEveryOrder = true;
        m_guard->setOptions(options);
        m_answer = confirm ? QMessageBox::Ok : QMessageBox::Cancel;
        const SubmissionOutcome outcome = m_submission->submit(limitOrder("rb2705", '0', 3500, 2));
        const QString summary = QStringLiteral("合约:rb2705 买入 开仓 限价:3500 手数:2 保值:投机 订单类型:GFD");
        QCOMPARE(m_seams->events.first(), QStringLiteral("box:确认下单|") + summary);
        // The notice follows the box for either answer and repeats the text that was asked about.
        QCOMPARE(m_seams->events.at(1),
                 (confirm ? QStringLiteral("notice:风控提示已确认（%1）") : QStringLiteral("notice:下单已取消（%1）"))
                     .arg(summary));
        QCOMPARE(outcome.sent, confirm);
        // Declined by the user is kept apart from refused by the guard.
        QCOMPARE(outcome.declined, !confirm);
        QCOMPARE(m_worker->calls().size(), confirm ? 1 : 0);
    }

    void planAsksOnceAndStopsAtTheRefusedOrder()
    {
        GuardOptions options;
        options.confirmEveryOrder = true;
        m_guard->setOptions(options);
        const QVector<TicketOrder> plan{limitOrder("rb2705", '0', 3500, 1), limitOrder("rb2705", '0', 3501, 2),
                                        limitOrder("rb2705", '0', 3502, 300), limitOrder("rb2705", '0', 3503, 1)};
        // The third order, 300 lots, is over the limit of 100. The two before it go out, and the
        // fourth is not sent although it would pass by itself.
        const PlanOutcome outcome = m_submission->submitAll(plan);
        QCOMPARE(outcome.accepted, 2);
        // Counted from 0, so 2 is the third order; the line shown to the user counts from 1.
        QCOMPARE(outcome.stoppedAt, 2);
        QVERIFY(outcome.stopped.guardRefused);
        QCOMPARE(m_worker->calls().size(), 2);
        // One box for both orders that may go, asked before any was sent.
        QCOMPARE(m_seams->boxes().first(),
                 QStringLiteral("下单风控提示|合约:rb2705 买入 开仓 限价:3500 手数:1 保值:投机 订单类型:GFD\n"
                                "合约:rb2705 买入 开仓 限价:3501 手数:2 保值:投机 订单类型:GFD"));
        // Two lines in this sequence: why the order was refused, then where the plan stopped and
        // how many orders were left unsent.
        QCOMPARE(m_seams->events.filter(QStringLiteral("line:")),
                 (QStringList{"line:下单失败（rb2705 手数 300 超过单笔上限 100 手）",
                              "line:批量下单中止：第3笔未成功，其后1笔未发送"}));
    }

    void workingOrdersDecideASelfTrade()
    {
        // A sell working at 3500, which a buy at 3500 would meet.
        m_guard->onWorkingOrderRecord(orderRecord("77", "rb2705", "1", "3500", "3"));
        SubmissionOutcome outcome = m_submission->submit(limitOrder("rb2705", '0', 3500, 1));
        QVERIFY(outcome.guardRefused);
        QCOMPARE(m_seams->boxes(),
                 QStringList{"报单失败|rb2705 买入 3500 会与本账户挂单 77（卖出 3500）成交，构成自成交"});
        // Filled, or no longer listed by a query: no longer in the way.
        m_guard->onWorkingOrderRecord(orderRecord("77", "rb2705", "1", "3500", "0"));
        QVERIFY(m_submission->submit(limitOrder("rb2705", '0', 3500, 1)).accepted());
        m_guard->onWorkingOrderRecord(orderRecord("78", "rb2705", "1", "3500", "3"));
        // The guard keeps only the orders named here, so an empty list drops 78 without any record
        // of its end.
        m_guard->retainWorkingOrders({});
        QVERIFY(m_submission->submit(limitOrder("rb2705", '0', 3500, 1)).accepted());
    }

    // After an order query the history hands the working orders over as its
    // grid shows them: words for the side and offset, the lots still working.
    void workingOrdersFromTheOrderQuery()
    {
        // Of the 5 lots ordered 2 are pending, and the guard has to take the 2.
        m_guard->onWorkingOrderRecord({{"OrderSysID", "90"},
                                       {"InstrumentID", "rb2705"},
                                       {"Direction", TradeWords::sell()},
                                       {"Offset", TradeWords::closeToday()},
                                       {"LimitPrice", "3500"},
                                       {"VolumeTotalOriginal", "5"},
                                       {"PendingVolume", "2"},
                                       {"OrderStatus", "1"}});
        const auto working = m_guard->workingOrder("90");
        QVERIFY(working);
        // The words for side and offset have to become the same codes that callbacks bring, or the
        // self-trade check would not match these orders.
        QCOMPARE(working->buySell, '1');
        QCOMPARE(working->openClose, '3');
        QCOMPARE(working->pending, 2);
        // A sell of the same side crosses nothing of its own.
        QVERIFY(m_submission->submit(limitOrder("rb2705", '1', 3490, 1)).accepted());
        // A buy at 3500 does meet the working sell, so the order from the query counts like one
        // from a callback.
        QVERIFY(m_submission->submit(limitOrder("rb2705", '0', 3500, 1)).guardRefused);
    }

    void cancelAsksNearTheLine()
    {
        // Each record has a number of its own, so each counts as a separate cancelled order.
        for (int i = 0; i < 399; ++i)
            m_guard->countOrder(orderRecord(QString::number(i), "rb2705", "0", "3500", "5"));
        QCOMPARE(m_guard->countsOf("rb2705").cancels, 399);
        m_answer = QMessageBox::Cancel;
        // 399 cancels and the one asked for make 400, which is 80 percent of 500, the default
        // warning share. The text still names the 399 already done.
        QVERIFY(!m_submission->approveCancel("SHFE", "rb2705", "1000"));
        QCOMPARE(m_seams->boxes(), QStringList{"下单风控提示|rb2705 今日撤单 399 次，达 500 次构成异常交易"});
        QCOMPARE(m_seams->events.last(),
                 QStringLiteral("notice:撤单已取消（rb2705 今日撤单 399 次，达 500 次构成异常交易）"));
        // Another contract is far from its line.
        QVERIFY(m_submission->approveCancel("SHFE", "hc2705", "1001"));
        // Still the one box from before: cancels are counted by contract, and hc2705 has none.
        QCOMPARE(m_seams->boxes().size(), 1);
    }

    void cancelAllAsksWithTheCount()
    {
        m_answer = QMessageBox::Cancel;
        // A single order goes without a question; with the answer set to 取消 a box would have
        // stopped it.
        QVERIFY(m_submission->approveCancelAll(1));
        QVERIFY(m_seams->boxes().isEmpty());
        QVERIFY(!m_submission->approveCancelAll(3));
        QCOMPARE(m_seams->boxes(), QStringList{"全撤|全撤 3 笔未成交单？"});
        GuardOptions options;
        options.confirmCancelAll = false;
        m_guard->setOptions(options);
        // The answer is still 取消, so the approval can only come from not asking.
        QVERIFY(m_submission->approveCancelAll(3));
        QCOMPARE(m_seams->boxes().size(), 1);
    }

    // Without the panel's guard the submission keeps the ticket's own checks only.
    void withoutThePanelsGuard()
    {
        m_submission->setGuard(nullptr);
        // The 200 lots refused in the first test pass here, since the limit on lots belongs to the
        // guard.
        QVERIFY(m_submission->submit(limitOrder("rb2705", '0', 3500, 200)).accepted());
        // 0 lots are refused by the ticket's own check, which reports through refusedBy and not
        // through guardRefused.
        QVERIFY(m_submission->submit(limitOrder("rb2705", '0', 3500, 0)).refusedBy.has_value());
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeOrderEntry> m_worker;
    // Has to outlive m_submission, which works with a bare pointer to it.
    std::unique_ptr<GuardContext> m_guard;
    std::unique_ptr<OrderSubmission> m_submission;
    std::unique_ptr<SeamRecorder> m_seams;
    QMessageBox::StandardButton m_answer = QMessageBox::Ok;
};

QTEST_MAIN(GuardedSubmissionTest)
#include "tst_guardedSubmission.moc"
