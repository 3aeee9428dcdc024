// The whole panel against the simulated broker over a trading-day roll while
// the panel stays logged in: a position opened in the day session, a close
// that costs a fee and makes a close profit, a resting order that freezes
// margin; then the front's clock moves into the night session. Whether the
// front keeps the session or ends it at the roll, within a few seconds the
// grids, the account strip and the ticket show the broker's new day.
#include "GridCells.h"
#include "SimFrontProcess.h"
#include "SimPanelTestCase.h"
#include "app/korvelApp.h"
#include "catalogue/InstrumentConfig.h"
#include "orders/orderTab.h"
#include "orders/pendingOrderGrid.h"
#include "positions/accountInfo.h"
#include "positions/positionGrid.h"
#include "ticket/placeOrder.h"
#include "ticket/placeOrderTab.h"
#include "trading/TradeWorker.h"

#include <QJsonObject>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

namespace {

const QString kContract = QStringLiteral("rb2701");
// A Wednesday morning: the day session of trading day 20261216.
const QString kFrontStart = QStringLiteral("2026-12-16T10:00:00");
// The night session of the same evening belongs to trading day 20261217.
const QString kNightSession = QStringLiteral("2026-12-16T21:00:00");

const auto object = &SimFrontProcess::message;

using GridCells::text;

// The summary row of the contract's long position, -1 when none.
int longRow(const QTableWidget* summary)
{
    return GridCells::rowWith(summary,
                              {{QStringLiteral("合约"), kContract}, {QStringLiteral("买卖"), QStringLiteral("买")}});
}

// An amount of the strip ("1,000,123") as a number.
double amount(const QString& text)
{
    QString plain = text;
    plain.remove(QLatin1Char(','));
    return plain.toDouble();
}

} // namespace

class TradingDayRollTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void rollShowsTheBrokersNewDay_data();
    void rollShowsTheBrokersNewDay();

private:
    QJsonObject brokerAccount();

    SimPanelTestCase m_case{QStringLiteral("roll")};
};

void TradingDayRollTest::initTestCase()
{
    // The panel's own clock stays in the day session, moving on with real time: the
    // roll reaches it only from the broker. The workers' pauses are shortened.
    QVERIFY(m_case.setUp());
}

void TradingDayRollTest::init()
{
    m_case.startCase();
}

void TradingDayRollTest::cleanup()
{
    m_case.endCase();
}

void TradingDayRollTest::cleanupTestCase()
{
    SimPanelTestCase::tearDown();
}

QJsonObject TradingDayRollTest::brokerAccount()
{
    return m_case.front()
        ->request(object({{"op", "control.account"}, {"userId", m_case.userId()}}))
        .value(QStringLiteral("account"))
        .toObject();
}

void TradingDayRollTest::rollShowsTheBrokersNewDay_data()
{
    QTest::addColumn<bool>("rollLogout");
    // The demo port's way: the session goes on, the library passes the front's notice on.
    QTest::newRow("the front keeps the session into the new day") << false;
    // The library logs in again by itself; its login tells of the new day.
    QTest::newRow("the front ends the session at the roll") << true;
}

void TradingDayRollTest::rollShowsTheBrokersNewDay()
{
    QFETCH(bool, rollLogout);
    QStringList arguments{QStringLiteral("--now"), kFrontStart};
    if (rollLogout)
        arguments << QStringLiteral("--roll-logout");
    QVERIFY2(m_case.startFront(arguments), qPrintable(m_case.front()->output()));
    QVERIFY(m_case.writePanelConfig());

    auto window = SimPanelTestCase::openWindow();
    QVERIFY(window);

    // The day session: 3 lots bought, 1 of them closed today (a fee and a close
    // profit of the day), and a resting buy that freezes margin.
    const double base = m_case.holdPrice(kContract);
    QVERIFY(base > 0);
    TradeWorker* worker = window->tradeWorker();
    QCOMPARE(worker->sendOrderLimit(kContract, '0', '0', base + 2, 3, QString(), '1'), 0);
    const QTableWidget* summary = window->positionSummary()->table();
    QTRY_COMPARE_WITH_TIMEOUT(text(summary, longRow(summary), QStringLiteral("今仓")), QStringLiteral("3"), 15000);
    QCOMPARE(worker->sendOrderLimit(kContract, '1', '3', base - 2, 1, QString(), '1'), 0);
    QTRY_COMPARE_WITH_TIMEOUT(text(summary, longRow(summary), QStringLiteral("今仓")), QStringLiteral("2"), 15000);
    QCOMPARE(worker->sendOrderLimit(kContract, '0', '0', base - 10, 1, QString(), '1'), 0);
    const QTableWidget* strip = window->accountPanel()->table();
    QTRY_VERIFY_WITH_TIMEOUT(amount(text(strip, 0, QStringLiteral("下单冻结"))) > 0, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(amount(text(strip, 0, QStringLiteral("手续费"))) > 0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(amount(text(strip, 0, QStringLiteral("逐笔平仓盈亏"))) != 0, 10000);
    QCOMPARE(text(summary, longRow(summary), QStringLiteral("昨仓")), QStringLiteral("0"));
    QCOMPARE(window->orderTabs()->pendingOrders()->table()->rowCount(), 1);

    // The roll: the front's clock moves into the night session.
    const QJsonObject rolled = m_case.front()->request(object({{"op", "control.setClock"}, {"now", kNightSession}}));
    QCOMPARE(rolled.value(QStringLiteral("tradingDay")).toString(), QStringLiteral("20261217"));
    const QJsonObject account = brokerAccount();
    QCOMPARE(account.value(QStringLiteral("commission")).toDouble(), 0.0);
    QCOMPARE(account.value(QStringLiteral("closeProfit")).toDouble(), 0.0);
    QCOMPARE(account.value(QStringLiteral("frozenMargin")).toDouble(), 0.0);

    // Within a few seconds: yesterday's lots, the new day's fees, close profit and frozen margin.
    QTRY_COMPARE_WITH_TIMEOUT(text(summary, longRow(summary), QStringLiteral("昨仓")), QStringLiteral("2"), 8000);
    QCOMPARE(text(summary, longRow(summary), QStringLiteral("今仓")), QStringLiteral("0"));
    QTRY_COMPARE_WITH_TIMEOUT(text(strip, 0, QStringLiteral("手续费")), QStringLiteral("0.00"), 8000);
    QTRY_COMPARE_WITH_TIMEOUT(text(strip, 0, QStringLiteral("下单冻结")), QStringLiteral("0.00"), 8000);
    QTRY_COMPARE_WITH_TIMEOUT(text(strip, 0, QStringLiteral("逐笔平仓盈亏")), QStringLiteral("0"), 8000);
    QTRY_COMPARE_WITH_TIMEOUT(qRound64(amount(text(strip, 0, QStringLiteral("静态权益")))),
                              qRound64(account.value(QStringLiteral("preBalance")).toDouble()), 8000);
    // The expired order has left the working orders.
    QTRY_COMPARE_WITH_TIMEOUT(window->orderTabs()->pendingOrders()->table()->rowCount(), 0, 15000);
    QCOMPARE(window->tradingDayWatch().tradingDay(), QStringLiteral("20261217"));

    // A click on the position presets a sell that closes yesterday's lots, all of them.
    const int row = longRow(summary);
    QVERIFY(row >= 0);
    emit window->positionSummary()->table()->cellClicked(row, positionGrid::ContractColumn);
    placeOrder* ticket = window->ticketTabs()->placeOrderWidget();
    const auto radio = [ticket](const char* name) { return ticket->findChild<QRadioButton*>(QLatin1String(name)); };
    QVERIFY(radio("m_sellRadio")->isChecked());
    QVERIFY(radio("m_closeRadio")->isChecked());
    QVERIFY(radio("m_closeRadio")->isEnabled());
    QVERIFY(!radio("m_closeTodayRadio")->isEnabled());
    QCOMPARE(ticket->findChild<QSpinBox*>(QStringLiteral("m_volumeSpin"))->value(), 2);
}

QTEST_MAIN(TradingDayRollTest)
#include "tst_tradingDayRoll.moc"
