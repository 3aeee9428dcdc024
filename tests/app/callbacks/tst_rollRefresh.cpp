// A trading-day roll seen by the panel's callback dispatch, wired as the window
// wires it: each sign of a new day (the library's notice, a position detail or
// a fill of the new day, the clock entering an opening auction) asks for the
// full requery once, and the broker's complete answers replace what the old
// day left: today's lots, fees and close profit, frozen margin of expired
// orders, a detail the broker no longer holds, the ticket's close radios.
#include "CallbackDatagrams.h"
#include "GridCells.h"
#include "TestCatalogue.h"
#include "app/TradingDayWatch.h"
#include "app/callbacks/CallbackDispatcher.h"
#include "catalogue/InstrumentConfig.h"
#include "positions/PositionCallbackHooks.h"
#include "positions/PositionChain.h"
#include "positions/accountCalculator.h"
#include "positions/accountInfo.h"
#include "positions/positionGrid.h"
#include "positions/positionGridDetail.h"
#include "ticket/placeOrder.h"
#include "widgets/SoundSeam.h"

#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using GridCells::text;
using TestDatagrams::datagram;

namespace {

const QString kContract = QStringLiteral("rb2510");
const QString kOldDay = QStringLiteral("20261216");
const QString kNewDay = QStringLiteral("20261217");

struct Detail {
    QString tradeId;
    int lots;
    QString closeProfitByTrade = QStringLiteral("0");
};

QByteArray detailDatagram(const Detail& d, const QString& tradingDay, bool last)
{
    return datagram(QStringLiteral("OnRspQryInvestorPositionDetail"), 31,
                    {{3, QStringLiteral("1")},
                     {4, QStringLiteral("0")},
                     {5, kOldDay}, // opened in the day session of the old day
                     {6, d.tradeId},
                     {7, QString::number(d.lots)},
                     {8, QStringLiteral("3500")},
                     {9, tradingDay},
                     {12, QStringLiteral("SHFE")},
                     {14, d.closeProfitByTrade},
                     {17, QString::number(3500 * d.lots)},
                     {19, QStringLiteral("0.1")},
                     {21, QStringLiteral("3510")},
                     {28, kContract},
                     {30, last ? QStringLiteral("true") : QStringLiteral("false")}});
}

QByteArray accountDatagram(double staticEquity, double frozenMargin, double frozenCommission, double margin,
                           double commission, double closeProfit)
{
    return datagram(QStringLiteral("OnRspQryTradingAccount"), 25,
                    {{6, QString::number(staticEquity, 'f', 2)},
                     {12, QString::number(frozenMargin, 'f', 2)},
                     {14, QString::number(frozenCommission, 'f', 2)},
                     {15, QString::number(margin, 'f', 2)},
                     {17, QString::number(commission, 'f', 2)},
                     {18, QString::number(closeProfit, 'f', 2)}});
}

QByteArray tradeDatagram(const QString& tradingDay)
{
    // A fill of a close order the broker holds on the new day (its trading day in field 27).
    return datagram(QStringLiteral("OnRtnTrade"), 34,
                    {{3, kContract},
                     {4, QStringLiteral("9")},
                     {6, QStringLiteral("SHFE")},
                     {7, QStringLiteral("T90")},
                     {8, QStringLiteral("1")},
                     {9, QStringLiteral("900001")},
                     {14, QStringLiteral("1")},
                     {16, QStringLiteral("3511")},
                     {17, QStringLiteral("1")},
                     {19, QStringLiteral("21:00:03")},
                     {27, tradingDay}});
}

// The position views, the account strip and the ticket, with the dispatcher,
// connected as korvelApp connects them; the full requery is answered at once
// by the broker's new day.
struct Desk {
    positionGridDetail detail;
    positionGrid summary;
    accountCalculator calculator;
    accountInfo strip;
    placeOrder ticket;
    CallbackDispatcher dispatcher;
    TradingDayWatch watch;
    int requeries = 0;
    int waiting = 0;

    Desk()
    {
        connectPositionChain(detail, summary, &calculator, &strip);
        QObject::connect(&summary, &positionGrid::positionClickedWithOffsetInfo, &ticket,
                         &placeOrder::onPositionClickedWithOffsetInfo);
        QObject::connect(&summary, &positionGrid::positionClicked, &ticket, &placeOrder::fillFromPosition);
        QObject::connect(InstrumentConfig::instance(), &InstrumentConfig::positionSnapshotChanged, &ticket,
                         &placeOrder::onPositionSnapshotChanged);
        CallbackDispatcher::Targets t;
        hookPositionDetails(t, detail);
        hookAccountFigures(t, calculator);
        t.tradingDaySeen = [this](const QString& day) {
            if (watch.noteTradingDay(day))
                requeryAll();
        };
        dispatcher.setTargets(std::move(t));
    }

    void feed(const QList<QByteArray>& datagrams)
    {
        for (const QByteArray& d : datagrams)
            dispatcher.processDatagram(d);
    }

    // The old day as the panel holds it: 4 lots opened today in three
    // details, one of which the broker settles away; a close of the day (fee,
    // close profit); a resting order's frozen margin.
    void holdOldDay()
    {
        feed({accountDatagram(1000000, 400, 100, 14000, 12.5, -30),
              detailDatagram({QStringLiteral("T1"), 2}, kOldDay, false),
              detailDatagram({QStringLiteral("T2"), 1}, kOldDay, false),
              detailDatagram({QStringLiteral("T3"), 1, QStringLiteral("-30")}, kOldDay, true)});
    }

    // The full requery goes to the trade thread: its answers come later, one
    // answer after the other.
    void requeryAll()
    {
        ++requeries;
        ++waiting;
    }

    // What the broker answers on the new day: the same lots as yesterday's,
    // settled at 3510, no fee, no close profit, nothing frozen; T3 is gone.
    void answerRequeries()
    {
        for (; waiting > 0; --waiting)
            feed({accountDatagram(1000040, 0, 0, 10530, 0, 0),
                  detailDatagram({QStringLiteral("T1"), 2}, kNewDay, false),
                  detailDatagram({QStringLiteral("T2"), 1}, kNewDay, true)});
    }

    // What the row's aspect looks like now.
    QString shown(const QString& aspect)
    {
        const QTableWidget* grid = summary.table();
        const int row = GridCells::rowWith(
            grid, {{QStringLiteral("合约"), kContract}, {QStringLiteral("买卖"), QStringLiteral("买")}});
        if (aspect == QLatin1String("today's lots"))
            return QStringLiteral("今仓 %1 昨仓 %2 总持仓 %3")
                .arg(text(grid, row, QStringLiteral("今仓")), text(grid, row, QStringLiteral("昨仓")),
                     text(grid, row, QStringLiteral("总持仓")));
        if (aspect == QLatin1String("detail types")) {
            QStringList types;
            for (int r = 0; r < detail.table()->rowCount(); ++r)
                types << text(detail.table(), r, QStringLiteral("成交编号")) + QLatin1Char(' ') +
                             text(detail.table(), r, QStringLiteral("持仓类型"));
            types.sort();
            return types.join(QStringLiteral(", "));
        }
        if (aspect == QLatin1String("fees and close profit"))
            return QStringLiteral("手续费 %1 逐笔平仓盈亏 %2")
                .arg(text(strip.table(), 0, QStringLiteral("手续费")),
                     text(strip.table(), 0, QStringLiteral("逐笔平仓盈亏")));
        if (aspect == QLatin1String("frozen margin"))
            return text(strip.table(), 0, QStringLiteral("下单冻结"));
        if (aspect == QLatin1String("close radios")) {
            emit summary.table()->cellClicked(row, positionGrid::ContractColumn);
            const auto radio = [this](const char* name) {
                return ticket.findChild<QRadioButton*>(QLatin1String(name));
            };
            const QRadioButton* checked =
                radio("m_closeRadio")->isChecked()
                    ? radio("m_closeRadio")
                    : (radio("m_closeTodayRadio")->isChecked() ? radio("m_closeTodayRadio") : radio("m_openRadio"));
            return QStringLiteral("%1 %2 %3手 平今%4 平仓%5")
                .arg(radio("m_sellRadio")->isChecked() ? QStringLiteral("卖出") : QStringLiteral("买入"),
                     checked->text())
                .arg(ticket.findChild<QSpinBox*>(QStringLiteral("m_volumeSpin"))->value())
                .arg(radio("m_closeTodayRadio")->isEnabled() ? QStringLiteral("可用") : QStringLiteral("不可用"),
                     radio("m_closeRadio")->isEnabled() ? QStringLiteral("可用") : QStringLiteral("不可用"));
        }
        return QStringLiteral("unknown aspect");
    }
};

} // namespace

class RollRefreshTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void rollSignsReplaceTheOldDay_data();
    void rollSignsReplaceTheOldDay();

private:
    QTemporaryDir m_dir;
};

void RollRefreshTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    SoundSeam::setHandler([](const QString&) {});
}

void RollRefreshTest::init()
{
    InstrumentConfig::instance()->resetForTesting();
    QVERIFY(TestCatalogue::load(m_dir.path(), {QStringLiteral("rb9999"), kContract}));
    // The fill's status message needs an order query done.
    InstrumentConfig::instance()->setLastOrderQueryTime(QStringLiteral("20261216100000"));
}

void RollRefreshTest::rollSignsReplaceTheOldDay_data()
{
    QTest::addColumn<QString>("sign");
    QTest::addColumn<QString>("aspect");
    QTest::addColumn<int>("requeries");
    QTest::addColumn<QString>("expected");

    // What the old day left, and what the broker's new day shows instead.
    const QList<QPair<QString, QPair<QString, QString>>> aspects = {
        {QStringLiteral("today's lots"),
         {QStringLiteral("今仓 4 昨仓 0 总持仓 4"), QStringLiteral("今仓 0 昨仓 3 总持仓 3")}},
        {QStringLiteral("detail types"),
         {QStringLiteral("T1 今仓, T2 今仓, T3 今仓"), QStringLiteral("T1 昨仓, T2 昨仓")}},
        {QStringLiteral("fees and close profit"),
         {QStringLiteral("手续费 12.50 逐笔平仓盈亏 -30"), QStringLiteral("手续费 0.00 逐笔平仓盈亏 0")}},
        {QStringLiteral("frozen margin"), {QStringLiteral("500.00"), QStringLiteral("0.00")}},
        {QStringLiteral("close radios"),
         {QStringLiteral("卖出 平今 4手 平今可用 平仓不可用"), QStringLiteral("卖出 平仓 3手 平今不可用 平仓可用")}},
    };
    // A sign and the requeries it leads to (0: the old day stays). The clock's
    // requery is answered by the new day, whose details are a sign again (the
    // window's throttle runs that one a second later).
    const QList<QPair<QString, int>> signs = {
        {QStringLiteral("the library's notice"), 1},
        {QStringLiteral("a position detail of the new day"), 1},
        {QStringLiteral("a fill of the new day"), 1},
        {QStringLiteral("the night session's auction on the clock"), 2},
        {QStringLiteral("a notice of the same day"), 0},
        {QStringLiteral("a position detail of the same day"), 0},
        {QStringLiteral("the clock in the afternoon pause"), 0},
    };
    for (const auto& sign : signs) {
        for (const auto& aspect : aspects) {
            QTest::newRow(qPrintable(sign.first + QStringLiteral(" x ") + aspect.first))
                << sign.first << aspect.first << sign.second
                << (sign.second > 0 ? aspect.second.second : aspect.second.first);
        }
    }
}

void RollRefreshTest::rollSignsReplaceTheOldDay()
{
    QFETCH(QString, sign);
    QFETCH(QString, aspect);
    QFETCH(int, requeries);
    QFETCH(QString, expected);

    Desk desk;
    // The session's first login told the day (only remembered) and the clock started after the day's close.
    desk.dispatcher.processDatagram(datagram(QStringLiteral("OnRtnTradingDay"), 3, {{1, kOldDay}}));
    QVERIFY(!desk.watch.noteTime(QDateTime(QDate(2026, 12, 16), QTime(15, 30))));
    desk.holdOldDay();
    QCOMPARE(desk.requeries, 0);

    if (sign == QLatin1String("the library's notice")) {
        desk.dispatcher.processDatagram(datagram(QStringLiteral("OnRtnTradingDay"), 3, {{1, kNewDay}}));
    } else if (sign == QLatin1String("a position detail of the new day")) {
        desk.dispatcher.processDatagram(detailDatagram({QStringLiteral("T1"), 2}, kNewDay, false));
    } else if (sign == QLatin1String("a fill of the new day")) {
        desk.dispatcher.processDatagram(tradeDatagram(kNewDay));
    } else if (sign == QLatin1String("the night session's auction on the clock")) {
        if (desk.watch.noteTime(QDateTime(QDate(2026, 12, 16), QTime(20, 55, 1))))
            desk.requeryAll();
    } else if (sign == QLatin1String("a notice of the same day")) {
        desk.dispatcher.processDatagram(datagram(QStringLiteral("OnRtnTradingDay"), 3, {{1, kOldDay}}));
    } else if (sign == QLatin1String("a position detail of the same day")) {
        desk.dispatcher.processDatagram(detailDatagram({QStringLiteral("T1"), 2}, kOldDay, false));
    } else if (sign == QLatin1String("the clock in the afternoon pause")) {
        if (desk.watch.noteTime(QDateTime(QDate(2026, 12, 16), QTime(20, 54, 59))))
            desk.requeryAll();
    } else {
        QFAIL("unknown sign");
    }

    desk.answerRequeries();
    QCOMPARE(desk.requeries, requeries);
    QCOMPARE(desk.shown(aspect), expected);
}

QTEST_MAIN(RollRefreshTest)
#include "tst_rollRefresh.moc"
