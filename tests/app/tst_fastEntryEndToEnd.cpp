// The whole panel against the simulated broker: a long SHFE position with
// older lots (bought before a trading-day roll) and today's lots, closed by
// one 平仓 on the ticket with 自动 on. Both closes reach the broker (close-today
// for today's lots, a plain close for the older ones), both fill, and the
// position is gone from the broker and from the panel. Then Esc and Ctrl+Esc
// in the ticket cancel working orders at the broker.
#include "GridCells.h"
#include "SimPanelTestCase.h"
#include "orders/orderTab.h"
#include "orders/pendingOrderGrid.h"
#include "positions/positionGrid.h"
#include "ticket/placeOrder.h"
#include "ticket/placeOrderTab.h"
#include "trading/TradeWorker.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

namespace {

const QString kContract = QStringLiteral("rb2701");
// A Wednesday morning: the day session of trading day 20261216.
const QString kFrontStart = QStringLiteral("2026-12-16T10:00:00");
// The night session of the same evening belongs to trading day 20261217.
const QString kNightSession = QStringLiteral("2026-12-16T21:00:00");

QJsonObject object(std::initializer_list<QPair<QString, QJsonValue>> fields)
{
    return SimFrontProcess::message(fields);
}

using GridCells::text;

int longRow(const QTableWidget* summary)
{
    return GridCells::rowWith(summary,
                              {{QStringLiteral("合约"), kContract}, {QStringLiteral("买卖"), QStringLiteral("买")}});
}

} // namespace

class FastEntryEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void mixedShfePositionClosedByOneClose();

private:
    bool setPrice(double price);
    // The broker's open lots of the contract's long side: {today's, older}.
    QPair<int, int> brokerLongLots();

    SimPanelTestCase m_case{QStringLiteral("fast")};
};

void FastEntryEndToEndTest::initTestCase()
{
    // The panel's own clock stays in the day session: the roll reaches it only from the broker.
    QVERIFY(m_case.setUp());
    m_case.startCase();
}

void FastEntryEndToEndTest::cleanupTestCase()
{
    m_case.endCase();
    SimPanelTestCase::tearDown();
}

bool FastEntryEndToEndTest::setPrice(double price)
{
    return m_case.front()->setPrice(kContract, price);
}

QPair<int, int> FastEntryEndToEndTest::brokerLongLots()
{
    const QJsonObject reply = m_case.front()->request(object({{"op", "control.account"}, {"userId", m_case.userId()}}));
    const QString tradingDay =
        m_case.front()->request(object({{"op", "control.stats"}})).value(QStringLiteral("tradingDay")).toString();
    QPair<int, int> lots{0, 0};
    for (const QJsonValue& value : reply.value(QStringLiteral("details")).toArray()) {
        const QJsonObject detail = value.toObject();
        if (detail.value(QStringLiteral("instrument")).toString() != kContract ||
            detail.value(QStringLiteral("direction")).toString() != QLatin1String("0"))
            continue;
        const int volume = detail.value(QStringLiteral("volume")).toInt();
        if (detail.value(QStringLiteral("openDate")).toString() == tradingDay)
            lots.first += volume;
        else
            lots.second += volume;
    }
    return lots;
}

void FastEntryEndToEndTest::mixedShfePositionClosedByOneClose()
{
    QVERIFY2(m_case.startFront({QStringLiteral("--now"), kFrontStart}), qPrintable(m_case.front()->output()));
    QVERIFY(m_case.writePanelConfig());

    auto window = std::make_unique<korvelApp>();
    InstrumentConfig* config = InstrumentConfig::instance();
    QTRY_VERIFY_WITH_TIMEOUT(!config->lastOrderQueryTime().isEmpty(), 30000);
    const QTableWidget* summary = window->positionSummary()->table();

    // Three lots bought in the day session become older lots at the roll; two more are today's.
    const double base = m_case.holdPrice(kContract);
    QVERIFY(base > 0);
    TradeWorker* worker = window->tradeWorker();
    QCOMPARE(worker->sendOrderLimit(kContract, '0', '0', base + 2, 3, QString(), '1'), 0);
    QTRY_COMPARE_WITH_TIMEOUT(text(summary, longRow(summary), QStringLiteral("今仓")), QStringLiteral("3"), 15000);
    const QJsonObject rolled = m_case.front()->request(object({{"op", "control.setClock"}, {"now", kNightSession}}));
    QCOMPARE(rolled.value(QStringLiteral("tradingDay")).toString(), QStringLiteral("20261217"));
    QTRY_COMPARE_WITH_TIMEOUT(text(summary, longRow(summary), QStringLiteral("昨仓")), QStringLiteral("3"), 15000);
    QVERIFY(setPrice(base));
    QCOMPARE(worker->sendOrderLimit(kContract, '0', '0', base + 2, 2, QString(), '1'), 0);
    QTRY_COMPARE_WITH_TIMEOUT(text(summary, longRow(summary), QStringLiteral("今仓")), QStringLiteral("2"), 15000);
    QCOMPARE(text(summary, longRow(summary), QStringLiteral("昨仓")), QStringLiteral("3"));
    QCOMPARE(brokerLongLots(), qMakePair(2, 3));

    // The ticket on the contract, with a live quote to close against.
    placeOrder* ticket = window->ticketTabs()->placeOrderWidget();
    ticket->findChild<QLineEdit*>(QStringLiteral("m_symbolEdit"))->setText(kContract);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            setPrice(base);
            return !config->latestTick(kContract).value(QStringLiteral("bidPrice")).isEmpty();
        }(),
        15000);
    QTRY_VERIFY_WITH_TIMEOUT(ticket->findChild<QLabel*>(QStringLiteral("m_positionLine"))
                                 ->text()
                                 .startsWith(QStringLiteral("多 5 (今2 昨3)")),
                             10000);

    auto* offset = ticket->findChild<QPushButton*>(QStringLiteral("m_offsetButton"));
    offset->click();
    QCOMPARE(offset->text(), QStringLiteral("自动"));
    ticket->findChild<QPushButton*>(QStringLiteral("m_closePositionButton"))->click();

    // Both closes filled at the broker: no lots left, none refused for want of lots.
    QTRY_COMPARE_WITH_TIMEOUT(brokerLongLots(), qMakePair(0, 0), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(longRow(summary), -1, 15000);
    const QJsonArray orders = m_case.front()
                                  ->request(object({{"op", "control.account"}, {"userId", m_case.userId()}}))
                                  .value(QStringLiteral("orders"))
                                  .toArray();
    QStringList closes;
    for (const QJsonValue& value : orders) {
        const QJsonObject order = value.toObject();
        if (order.value(QStringLiteral("offset")).toString() != QLatin1String("0"))
            closes.append(order.value(QStringLiteral("offset")).toString() + QLatin1Char(':') +
                          QString::number(order.value(QStringLiteral("volumeTraded")).toInt()));
    }
    QCOMPARE(closes, (QStringList{QStringLiteral("3:2"), QStringLiteral("1:3")}));
    QVERIFY2(!window->messageLabel()->text().contains(QStringLiteral("仓位不足")),
             qPrintable(window->messageLabel()->text()));
    QTRY_VERIFY_WITH_TIMEOUT(
        ticket->findChild<QLabel*>(QStringLiteral("m_positionLine"))->text() == QStringLiteral("多 0 | 空 0"), 10000);

    // Esc in the ticket cancels the contract's newest working order at the broker, through the grid's cancel.
    QCOMPARE(worker->sendOrderLimit(kContract, '0', '0', base - 20, 1, QString(), '1'), 0);
    QCOMPARE(worker->sendOrderLimit(kContract, '0', '0', base - 30, 1, QString(), '1'), 0);
    const QTableWidget* working = window->orderTabs()->pendingOrders()->table();
    QTRY_COMPARE_WITH_TIMEOUT(working->rowCount(), 2, 15000);
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto* volume = ticket->findChild<QSpinBox*>(QStringLiteral("m_volumeSpin"));
    volume->setFocus();
    QTRY_VERIFY(QApplication::focusWidget() && volume->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_COMPARE_WITH_TIMEOUT(working->rowCount(), 1, 15000);
    // The older order, 20 below the market, is the one still working.
    QCOMPARE(text(working, 0, QStringLiteral("报单价格")).toDouble(), base - 20);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(working->rowCount(), 0, 15000);
}

QTEST_MAIN(FastEntryEndToEndTest)
#include "tst_fastEntryEndToEnd.moc"
