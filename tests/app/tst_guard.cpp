// The order guard in the whole panel against the simulated broker: a
// self-trade attempt is refused and the broker shows none, 200 lots with the
// limit 100 never reach the broker, the cancel count is the exchanges' count
// and survives a restart of the panel, and the journal holds each decision.
#include "SimPanelTestCase.h"
#include "base/OrderJournal.h"
#include "base/PanelOptions.h"
#include "orders/orderTab.h"
#include "orders/pendingOrderGrid.h"
#include "ticket/GuardContext.h"
#include "ticket/OrderSubmission.h"
#include "ticket/placeOrder.h"
#include "ticket/placeOrderTab.h"
#include "trading/TradeWorker.h"
#include "widgets/MessageBoxSeam.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

namespace {

const QString kContract = QStringLiteral("rb2701");
const QString kFrontStart = QStringLiteral("2026-12-16T10:00:00");

TicketOrder limitOrder(char buySell, double price, int volume, const QString& orderType = QString())
{
    TicketOrder order;
    order.contract = kContract;
    order.buySell = buySell;
    order.openClose = '0';
    order.price = price;
    order.volume = volume;
    order.orderType = orderType;
    return order;
}

} // namespace

class GuardTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void selfTradeIsRefusedAndTheBrokerShowsNone();
    void lotsOverTheLimitNeverReachTheBroker();
    void cancelCountIsTheExchangesAndSurvivesARestart();

private:
    QJsonObject brokerAccount();
    int brokerOrderCount();
    QString submitAndWaitListed(korvelApp* window, const TicketOrder& order);
    QList<QJsonObject> journal(const QString& kind);

    SimPanelTestCase m_case{QStringLiteral("guard")};
    QStringList m_boxes;
};

void GuardTest::initTestCase()
{
    QVERIFY(m_case.setUp());
    MessageBoxSeam::setHandler(
        [this](QWidget*, QMessageBox::Icon, const QString& title, const QString& text, QMessageBox::StandardButtons) {
            m_boxes.append(title + QLatin1Char('|') + text);
            return QMessageBox::Ok;
        });
}

void GuardTest::init()
{
    m_case.startCase();
    m_boxes.clear();
    QFile::remove(PanelOptions::filePath());
    // Closed first: a journal file removed while open would take the lines with it.
    OrderJournal::instance()->resetForTesting();
    QDir(m_case.filePath(QStringLiteral("journal"))).removeRecursively();
    QVERIFY(m_case.startFront({QStringLiteral("--now"), kFrontStart}));
    QVERIFY(m_case.writePanelConfig());
}

void GuardTest::cleanup()
{
    m_case.endCase();
}

void GuardTest::cleanupTestCase()
{
    MessageBoxSeam::setHandler({});
    OrderJournal::instance()->resetForTesting();
    SimPanelTestCase::tearDown();
}

QJsonObject GuardTest::brokerAccount()
{
    return m_case.front()
        ->request(SimFrontProcess::message({{"op", "control.account"}, {"userId", m_case.userId()}}))
        .value(QStringLiteral("account"))
        .toObject();
}

// Orders the broker holds for the account (its state file is written as it goes).
int GuardTest::brokerOrderCount()
{
    QFile file(m_case.statePath());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return QJsonDocument::fromJson(file.readAll())
        .object()
        .value(QStringLiteral("broker"))
        .toObject()
        .value(QStringLiteral("accounts"))
        .toObject()
        .value(m_case.userId())
        .toObject()
        .value(QStringLiteral("orders"))
        .toArray()
        .size();
}

// Through the panel's one submission path; the order's number once the guard knows it as working.
QString GuardTest::submitAndWaitListed(korvelApp* window, const TicketOrder& order)
{
    OrderSubmission* submission = window->ticketTabs()->placeOrderWidget()->submission();
    const int before = window->guard()->workingOrders().size();
    if (!submission->submit(order).accepted())
        return QString();
    if (!QTest::qWaitFor([&] { return window->guard()->workingOrders().size() > before; }, 10000))
        return QString();
    QString added;
    for (const GateWorkingOrder& working : window->guard()->workingOrders()) {
        if (working.price == order.price && working.buySell == order.buySell)
            added = working.orderSysId;
    }
    return added;
}

QList<QJsonObject> GuardTest::journal(const QString& kind)
{
    QList<QJsonObject> lines;
    const QDir folder(m_case.filePath(QStringLiteral("journal")));
    for (const QString& name : folder.entryList({QStringLiteral("*.jsonl")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QJsonObject entry = QJsonDocument::fromJson(line).object();
            if (entry.value(QStringLiteral("kind")).toString() == kind)
                lines.append(entry);
        }
    }
    return lines;
}

void GuardTest::selfTradeIsRefusedAndTheBrokerShowsNone()
{
    auto window = SimPanelTestCase::openWindow();
    QVERIFY(window);
    const double base = m_case.holdPrice(kContract);
    QVERIFY(base > 0);
    // Between the book's best bid and ask: the best bid, so a sell at its price meets it first.
    const QString buy = submitAndWaitListed(window.get(), limitOrder('0', base, 1));
    QVERIFY(!buy.isEmpty());
    const int ordersBefore = brokerOrderCount();

    // A sell at or below the own working buy would trade with it.
    m_boxes.clear();
    const SubmissionOutcome outcome =
        window->ticketTabs()->placeOrderWidget()->submission()->submit(limitOrder('1', base, 1));
    QVERIFY(outcome.guardRefused);
    QVERIFY(!outcome.sent);
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY2(m_boxes.first().contains(QStringLiteral("挂单 %1").arg(buy)), qPrintable(m_boxes.first()));
    QVERIFY2(m_boxes.first().contains(QStringLiteral("自成交")), qPrintable(m_boxes.first()));
    QTRY_VERIFY_WITH_TIMEOUT(window->messageLabel()->text().contains(QStringLiteral("自成交")), 5000);
    QCOMPARE(brokerAccount().value(QStringLiteral("selfTrades")).toInt(), 0);
    QCOMPARE(brokerOrderCount(), ordersBefore);

    // The broker does mark one when an order skips the guard: the count above could have moved.
    QCOMPARE(window->tradeWorker()->sendOrderLimit(kContract, '1', '0', base, 1, QString(), '1'), 0);
    QTRY_COMPARE_WITH_TIMEOUT(brokerAccount().value(QStringLiteral("selfTrades")).toInt(), 1, 10000);
    // And the panel counts it as the exchange does: one trade number on both sides.
    QTRY_COMPARE_WITH_TIMEOUT(window->guard()->countsOf(kContract).selfTrades, 1, 10000);
}

void GuardTest::lotsOverTheLimitNeverReachTheBroker()
{
    auto window = SimPanelTestCase::openWindow();
    QVERIFY(window);
    const double base = m_case.holdPrice(kContract);
    QVERIFY(base > 0);
    const int ordersBefore = brokerOrderCount();
    m_boxes.clear();
    const SubmissionOutcome outcome =
        window->ticketTabs()->placeOrderWidget()->submission()->submit(limitOrder('0', base - 5, 200));
    QVERIFY(outcome.guardRefused);
    QVERIFY(!outcome.sent);
    QCOMPARE(m_boxes, QStringList{QStringLiteral("报单失败|rb2701 手数 200 超过单笔上限 100 手")});
    QTRY_VERIFY_WITH_TIMEOUT(
        window->messageLabel()->text().endsWith(QStringLiteral("下单失败（rb2701 手数 200 超过单笔上限 100 手）")),
        5000);
    // 100 lots is the limit itself and goes.
    QVERIFY(!submitAndWaitListed(window.get(), limitOrder('0', base - 5, 100)).isEmpty());
    QCOMPARE(brokerOrderCount(), ordersBefore + 1);

    // The journal tells both decisions, and only the order that passed was sent.
    const QList<QJsonObject> gates = journal(QStringLiteral("gate"));
    QCOMPARE(gates.size(), 2);
    QCOMPARE(gates[0].value(QStringLiteral("decision")).toString(), QStringLiteral("refuse"));
    QCOMPARE(gates[0].value(QStringLiteral("volume")).toInt(), 200);
    const QJsonObject finding = gates[0].value(QStringLiteral("findings")).toArray().first().toObject();
    QCOMPARE(finding.value(QStringLiteral("check")).toString(), QStringLiteral("maxLots"));
    QCOMPARE(finding.value(QStringLiteral("text")).toString(), QStringLiteral("rb2701 手数 200 超过单笔上限 100 手"));
    QCOMPARE(gates[0].value(QStringLiteral("limits")).toObject().value(QStringLiteral("maxLots")).toInt(), 100);
    QCOMPARE(gates[1].value(QStringLiteral("decision")).toString(), QStringLiteral("pass"));
    const QList<QJsonObject> calls = journal(QStringLiteral("call"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].value(QStringLiteral("function")).toString(), QStringLiteral("sendOrderLimit"));
    QCOMPARE(calls[0].value(QStringLiteral("volume")).toInt(), 100);
    QCOMPARE(calls[0].value(QStringLiteral("result")).toInt(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!journal(QStringLiteral("order")).isEmpty(), 5000);

    // A changed option applies at once: the 选项 dialog writes the section, the guard follows.
    QCOMPARE(window->optionsAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
    QVERIFY(window->actions().contains(window->optionsAction()));
    QVERIFY(PanelOptions::instance()->setSection(QStringLiteral("guard"), QJsonObject{{"maxLots", 300}}));
    QCOMPARE(window->guard()->options().maxLots, 300);
    QVERIFY(!submitAndWaitListed(window.get(), limitOrder('0', base - 6, 200)).isEmpty());
}

void GuardTest::cancelCountIsTheExchangesAndSurvivesARestart()
{
    auto window = SimPanelTestCase::openWindow();
    QVERIFY(window);
    const double base = m_case.holdPrice(kContract);
    QVERIFY(base > 0);
    const QString first = submitAndWaitListed(window.get(), limitOrder('0', base - 5, 1));
    const QString second = submitAndWaitListed(window.get(), limitOrder('0', base - 6, 1));
    const QString stays = submitAndWaitListed(window.get(), limitOrder('0', base - 8, 1));
    QVERIFY(!first.isEmpty() && !second.isEmpty() && !stays.isEmpty());
    // An FAK the book does not reach: the exchange cancels its remainder, no cancel of the trader's.
    QVERIFY(
        window->ticketTabs()->placeOrderWidget()->submission()->submit(limitOrder('0', base - 7, 1, "FAK")).accepted());

    // Two cancels through the working-orders grid (a double-click cancels the row's order).
    pendingOrderGrid* working = window->orderTabs()->pendingOrders();
    for (const QString& id : {first, second}) {
        QTRY_VERIFY_WITH_TIMEOUT(working->findRowByOrderSysId(id) >= 0, 5000);
        QVERIFY(QMetaObject::invokeMethod(working, "onCellDoubleClicked", Qt::DirectConnection,
                                          Q_ARG(int, working->findRowByOrderSysId(id)), Q_ARG(int, 0)));
        QTRY_VERIFY_WITH_TIMEOUT(working->findRowByOrderSysId(id) < 0, 10000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(window->guard()->countsOf(kContract).cancels, 2, 10000);
    QCOMPARE(journal(QStringLiteral("cancelGate")).size(), 2);
    // The ticket shows its contract's count against the exchange's line.
    placeOrder* ticket = window->ticketTabs()->placeOrderWidget();
    QLineEdit* code = ticket->findChild<QLineEdit*>(QStringLiteral("m_symbolEdit"));
    QVERIFY(code);
    code->setText(kContract);
    QTRY_COMPARE_WITH_TIMEOUT(ticket->findChild<QLabel*>(QStringLiteral("m_cancelCountLabel"))->text(),
                              QStringLiteral("撤单 2/500"), 5000);

    // The panel starts again: the counts come back from the broker's answers alone.
    window.reset();
    InstrumentConfig::instance()->resetForTesting();
    window = SimPanelTestCase::openWindow();
    QVERIFY(window);
    QTRY_COMPARE_WITH_TIMEOUT(window->guard()->countsOf(kContract).cancels, 2, 10000);
    QCOMPARE(window->guard()->countsOf(kContract).selfTrades, 0);
    // The order still working is known again from the query alone: a sell onto it is refused, a buy goes.
    QTRY_VERIFY_WITH_TIMEOUT(window->guard()->workingOrder(stays).has_value(), 10000);
    OrderSubmission* submission = window->ticketTabs()->placeOrderWidget()->submission();
    QVERIFY(submission->submit(limitOrder('1', base - 8, 1)).guardRefused);
    QVERIFY(submission->submit(limitOrder('0', base - 9, 1)).accepted());
}

QTEST_MAIN(GuardTest)
#include "tst_guard.moc"
