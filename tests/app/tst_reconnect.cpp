// The whole panel against the simulated broker across what happens to a
// trader: an order query answer that is older than the callbacks read before
// it, and a front that goes away while the broker goes on (an order fills,
// another is cancelled, a position is closed) and comes back. Afterwards every
// grid shows what the broker's state file holds.
#include "GridCells.h"
#include "SimFrontProcess.h"
#include "SimPanelTestCase.h"
#include "app/korvelApp.h"
#include "catalogue/InstrumentConfig.h"
#include "orders/fillGrid.h"
#include "orders/orderGrid.h"
#include "orders/orderTab.h"
#include "orders/pendingOrderGrid.h"
#include "positions/positionGridDetail.h"
#include "trading/RtnOrderRecord.h"
#include "trading/TradeWorker.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTableWidget>
#include <QtTest>

#include <algorithm>

namespace {

// Runs a real panel window against a separate front process and compares the grids with the JSON
// state file of that process. init() gives each run its own account and state file, startFront()
// starts the process and writes the korvel.json that points to it, and openWindow() waits for the
// first order query. The tests then send orders through the trade worker, wait for the grids to
// follow and read the broker's side with readState(). Both sides are sorted before they are
// compared, so the order of rows does not count.
const QString kContract = QStringLiteral("rb2701");
// The same moment as the base of the panel's clock in initTestCase(), so the front and the panel
// start from one time of day.
const QString kFrontStart = QStringLiteral("2026-12-16T10:00:00");

QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

QStringList column(const QTableView* table, int column)
{
    return sorted(GridCells::columnTexts(table, column));
}

// "number:status text" of every row of a grid.
QStringList statusRows(const QTableView* table, int idColumn, int statusColumn)
{
    QStringList rows;
    for (int row = 0; row < GridCells::rowCount(table); ++row)
        rows.append(GridCells::cellText(table, row, idColumn) + QLatin1Char(':') +
                    GridCells::cellText(table, row, statusColumn));
    return sorted(rows);
}

// The texts have to equal those in the status column of the history grid, since statusRows() is
// compared with them directly. A code not listed here, "5" for instance, comes out as 已撤单.
QString historyStatusText(const QString& code)
{
    if (code == QLatin1String("0"))
        return QStringLiteral("全部成交");
    if (code == QLatin1String("1"))
        return QStringLiteral("部分成交");
    if (code == QLatin1String("3"))
        return QStringLiteral("未成交");
    if (code == QLatin1String("a"))
        return QStringLiteral("已提交");
    return QStringLiteral("已撤单");
}

// What the broker's state file holds for the account, in the grids' terms.
struct BrokerState {
    QStringList working;     // order numbers still working
    QStringList history;     // "number:status text"
    QStringList fills;       // trade numbers
    QStringList openDetails; // trade numbers of the details with lots
};

// A file that cannot be opened, or one without the account, gives four empty lists and no error,
// because missing JSON keys read as empty objects and arrays. A test that expects empty lists
// therefore needs a second check that something was read; the new-day case has it in its two open
// details.
BrokerState readState(const QString& path, const QString& userId)
{
    QFile file(path);
    BrokerState state;
    if (!file.open(QIODevice::ReadOnly))
        return state;
    const QJsonObject account = QJsonDocument::fromJson(file.readAll())
                                    .object()
                                    .value(QStringLiteral("broker"))
                                    .toObject()
                                    .value(QStringLiteral("accounts"))
                                    .toObject()
                                    .value(userId)
                                    .toObject();
    for (const QJsonValue& v : account.value(QStringLiteral("orders")).toArray()) {
        const QJsonObject order = v.toObject();
        const QString id = order.value(QStringLiteral("orderSysId")).toString();
        const QString status = order.value(QStringLiteral("status")).toString();
        state.history.append(id + QLatin1Char(':') + historyStatusText(status));
        // An order goes into the history whatever its status, and into the working list only with
        // one of these three. With status "0" it is in the history alone.
        if (status == QLatin1String("1") || status == QLatin1String("3") || status == QLatin1String("a"))
            state.working.append(id);
    }
    for (const QJsonValue& v : account.value(QStringLiteral("trades")).toArray())
        state.fills.append(v.toObject().value(QStringLiteral("tradeId")).toString());
    for (const QJsonValue& v : account.value(QStringLiteral("details")).toArray()) {
        // Details with no lots left are skipped, as the detail grid is compared with open
        // positions only. A missing volume reads as 0 and is skipped too.
        if (v.toObject().value(QStringLiteral("volume")).toInt() > 0)
            state.openDetails.append(v.toObject().value(QStringLiteral("tradeId")).toString());
    }
    state.working = sorted(state.working);
    state.history = sorted(state.history);
    state.fills = sorted(state.fills);
    state.openDetails = sorted(state.openDetails);
    return state;
}

const auto object = &SimFrontProcess::message;

} // namespace

class ReconnectTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void olderAnswerThanAFillReadOverUdp();
    void gridsEqualTheBrokerAfterTheFrontCameBack_data();
    void gridsEqualTheBrokerAfterTheFrontCameBack();

private:
    // The front, korvel.json for it and the window, connected with its first order query done.
    bool startFront();
    QString placeLimit(korvelApp* window, char buySell, double price, int lots);

    SimPanelTestCase m_case{QStringLiteral("rc")};
};

void ReconnectTest::initTestCase()
{
    // Inside the trading hours, moving on with real time; the workers' pauses shortened.
    QVERIFY(m_case.setUp());
}

void ReconnectTest::init()
{
    m_case.startCase();
    QVERIFY(startFront());
}

void ReconnectTest::cleanup()
{
    m_case.endCase();
}

void ReconnectTest::cleanupTestCase()
{
    SimPanelTestCase::tearDown();
}

bool ReconnectTest::startFront()
{
    return m_case.startFront({QStringLiteral("--now"), kFrontStart}) && m_case.writePanelConfig();
}

// A limit order through the trade worker, as the ticket places it; its number once the working grid lists it.
QString ReconnectTest::placeLimit(korvelApp* window, char buySell, double price, int lots)
{
    pendingOrderGrid* working = window->orderTabs()->pendingOrders();
    const QStringList before = column(working->table(), pendingOrderGrid::OrderSysId);
    if (window->tradeWorker()->sendOrderLimit(kContract, buySell, '0', price, lots, QString(), '1') != 0)
        return QString();
    QString added;
    const bool listed = QTest::qWaitFor(
        [&] {
            for (const QString& id : column(working->table(), pendingOrderGrid::OrderSysId)) {
                if (!before.contains(id))
                    added = id;
            }
            return !added.isEmpty();
        },
        10000);
    return listed ? added : QString();
}

void ReconnectTest::olderAnswerThanAFillReadOverUdp()
{
    auto window = SimPanelTestCase::openWindow();
    QVERIFY(window);
    const double base = m_case.holdPrice(kContract);
    QVERIFY(base > 0);
    const QString id = placeLimit(window.get(), '0', base - 5, 1);
    QVERIFY(!id.isEmpty());

    // An order query whose answer is held back while the fill comes in over UDP.
    orderGrid* history = window->orderTabs()->orderHistory();
    TradeWorker* worker = window->tradeWorker();
    QVERIFY(disconnect(worker, &TradeWorker::rtnOrdersReady, history, &orderGrid::updateOrdersFromQuery));
    std::vector<mt5RtnOrder> held;
    bool answered = false;
    connect(worker, &TradeWorker::rtnOrdersReady, this, [&](std::vector<mt5RtnOrder> orders) {
        held = std::move(orders);
        answered = true;
    });
    QMetaObject::invokeMethod(worker, "queryOrders", Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(answered, 15000);
    QString heldStatus;
    for (const mt5RtnOrder& order : held) {
        const auto record = orderRecordFromRtnOrder(order);
        if (record.value(QStringLiteral("OrderSysID")) == id)
            heldStatus = record.value(QStringLiteral("OrderStatus"));
    }
    QCOMPARE(heldStatus, QStringLiteral("3"));

    QVERIFY(m_case.front()->setPrice(kContract, base - 6)); // the ask comes down to the order's price: it fills
    pendingOrderGrid* working = window->orderTabs()->pendingOrders();
    QTRY_VERIFY_WITH_TIMEOUT(working->findRowByOrderSysId(id) < 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(window->orderTabs()->fills()->table()->rowCount(), 1, 10000);

    // The older answer arrives last.
    history->updateOrdersFromQuery(held);
    QVERIFY(working->findRowByOrderSysId(id) < 0);
    QCOMPARE(statusRows(history->table(), orderGrid::OrderSysId, orderGrid::Status),
             QStringList{id + QStringLiteral(":全部成交")});
    QCOMPARE(readState(m_case.statePath(), m_case.userId()).history,
             statusRows(history->table(), orderGrid::OrderSysId, orderGrid::Status));
}

void ReconnectTest::gridsEqualTheBrokerAfterTheFrontCameBack_data()
{
    // What the broker does while the panel's front is down, and the moment the front comes back at.
    QTest::addColumn<bool>("newTradingDay");
    QTest::newRow("an order fills, another is cancelled, a position closes") << false;
    // The day's resting orders expire, and the new day's flow has nothing to replay.
    QTest::newRow("the day ends and its orders expire") << true;
}

void ReconnectTest::gridsEqualTheBrokerAfterTheFrontCameBack()
{
    QFETCH(bool, newTradingDay);
    auto window = SimPanelTestCase::openWindow();
    QVERIFY(window);
    const double base = m_case.holdPrice(kContract);
    QVERIFY(base > 0);
    const QString stays = placeLimit(window.get(), '0', base - 10, 1);
    const QString fills = placeLimit(window.get(), '0', base - 5, 1);
    const QString cancelled = placeLimit(window.get(), '0', base - 8, 1);
    QVERIFY(!stays.isEmpty() && !fills.isEmpty() && !cancelled.isEmpty());
    // Two positions opened at once: one is closed while the front is away.
    QCOMPARE(window->tradeWorker()->sendOrderLimit(kContract, '0', '0', base + 2, 2, QString(), '1'), 0);
    QCOMPARE(window->tradeWorker()->sendOrderLimit(kContract, '1', '0', base - 2, 1, QString(), '1'), 0);
    positionGridDetail* details = window->positionDetails();
    QTRY_COMPARE_WITH_TIMEOUT(details->table()->rowCount(), 2, 15000);

    // The front dies; the panel notices the session is gone.
    const quint16 tradePort = m_case.front()->tradePort();
    const quint16 marketDataPort = m_case.front()->marketDataPort();
    m_case.front()->kill();
    InstrumentConfig* config = InstrumentConfig::instance();
    QTRY_VERIFY_WITH_TIMEOUT(config->lastOrderQueryTime().isEmpty(), 10000);
    // An order sent now is refused, and says so.
    QCOMPARE(window->tradeWorker()->sendOrderLimit(kContract, '0', '0', base, 1, QString(), '1'), -103);
    QVERIFY2(window->messageLabel()->text().contains(QStringLiteral("-103")),
             qPrintable(window->messageLabel()->text()));

    // Meanwhile the broker goes on, reached through other ports than the panel's.
    const QString backAt = newTradingDay ? QStringLiteral("2026-12-16T21:00:00") : kFrontStart;
    {
        SimFrontProcess away;
        QVERIFY(away.start(m_case.filePath("allContracts.csv"), m_case.statePath(), {QStringLiteral("--now"), backAt}));
        if (!newTradingDay) {
            QVERIFY(away.setPrice(kContract, base - 6));
            QVERIFY(away.request(object({{"op", "control.cancel"},
                                         {"userId", m_case.userId()},
                                         {"exchange", "SHFE"},
                                         {"instrument", kContract},
                                         {"orderSysId", cancelled}}))
                        .value(QStringLiteral("ok"))
                        .toBool());
            const QJsonObject close = away.request(object({{"op", "control.insert"},
                                                           {"userId", m_case.userId()},
                                                           {"instrument", kContract},
                                                           {"direction", "1"},
                                                           {"offset", "3"},
                                                           {"hedge", "1"},
                                                           {"price", 0},
                                                           {"volume", 2},
                                                           {"orderRef", ""},
                                                           {"priceType", "market"},
                                                           {"timeInForce", "GFD"}}));
            QCOMPARE(close.value(QStringLiteral("code")).toInt(-1), 0);
        }
        away.terminate();
    }
    const BrokerState broker = readState(m_case.statePath(), m_case.userId());
    if (newTradingDay) {
        QCOMPARE(broker.working, QStringList());
        QCOMPARE(broker.history, QStringList());
        QCOMPARE(broker.openDetails.size(), 2);
    } else {
        QCOMPARE(broker.working, QStringList{stays});
        // The short, and the long of the order that filled meanwhile; the first long is closed.
        QCOMPARE(broker.openDetails.size(), 2);
    }

    // The front comes back where the panel looks for it.
    QVERIFY(m_case.startFront({QStringLiteral("--now"), backAt}, tradePort, marketDataPort));
    QTRY_VERIFY_WITH_TIMEOUT(!config->lastOrderQueryTime().isEmpty(), 20000);
    // The refusal blamed the front: its text does not outlast the front's return.
    QTRY_VERIFY_WITH_TIMEOUT(!window->messageLabel()->text().contains(QStringLiteral("-103")), 10000);

    pendingOrderGrid* working = window->orderTabs()->pendingOrders();
    orderGrid* history = window->orderTabs()->orderHistory();
    QTRY_COMPARE_WITH_TIMEOUT(column(working->table(), pendingOrderGrid::OrderSysId), broker.working, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(statusRows(history->table(), orderGrid::OrderSysId, orderGrid::Status), broker.history,
                              10000);
    // Fills are the session's: a new trading day does not take them off the grid.
    if (!newTradingDay)
        QTRY_COMPARE_WITH_TIMEOUT(column(window->orderTabs()->fills()->table(), fillGrid::TradeId), broker.fills,
                                  10000);
    QTRY_COMPARE_WITH_TIMEOUT(column(details->table(), positionGridDetail::TradeIdColumn), broker.openDetails, 10000);
    QCOMPARE(readState(m_case.statePath(), m_case.userId()).history, broker.history);
}

QTEST_MAIN(ReconnectTest)
#include "tst_reconnect.moc"
