// A storm of order callbacks through the real dispatcher, the two order grids,
// the fills grid and the log grid, handed over as the callback receiver hands
// them over (at most 2,000 at a time): the time until the whole storm is in
// the grids, the longest slice of dispatch (the longest time the event loop waits),
// and the memory a day of orders adds per order.
//
//   cmake --build build-release -j4 --target bench_orders
//   QT_QPA_PLATFORM=offscreen build-release/bench/bench_orders --benchmark_repetitions=3

#include "app/callbacks/CallbackDatagram.h"
#include "app/callbacks/CallbackDispatcher.h"
#include "catalogue/InstrumentConfig.h"
#include "orders/OrderCallbackHooks.h"
#include "orders/OrderViewChain.h"
#include "orders/fillGrid.h"
#include "orders/orderGrid.h"
#include "orders/pendingOrderGrid.h"
#include "tests/support/CallbackDatagrams.h"
#include "widgets/logGrid.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t kHandOver = 2000;
// KORVEL_BENCH_SLICE_MS=0 makes each hand-over one slice (by count only): under
// callgrind, where the clock runs fifty times slower, that keeps the work the
// same as at full speed.
int sliceMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("KORVEL_BENCH_SLICE_MS", &ok);
    return ok ? ms : CallbackDispatcher::SliceLimits{}.maxMs;
}

struct Views {
    orderGrid history;
    pendingOrderGrid working;
    fillGrid fills;
    logGrid log;
    CallbackDispatcher dispatcher;
    qint64 messages = 0;

    Views()
    {
        CallbackDispatcher::Targets t;
        hookOrderViews(t, history, working);
        hookFills(t, fills);
        // As the window's status message: the log grid gets every line, stamped now.
        t.showStatusMessage = [this](const QString& m, bool e) {
            ++messages;
            log.appendLogRow(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd hh:mm:ss.zzz")), m, e);
        };
        dispatcher.setTargets(std::move(t));
        dispatcher.setSliceLimits({static_cast<int>(kHandOver), sliceMs()});
    }
};

// n orders: each placed ("3"), then filled ("0") with its trade, or cancelled ("5").
// perSecond > 0: that many orders share each insert time (ties in the time column).
std::vector<CallbackDatagram> orderDay(int n, int firstId, bool fills, int perSecond = 0)
{
    std::vector<CallbackDatagram> out;
    const QStringList contracts = {QStringLiteral("IF2509"), QStringLiteral("jm2601"), QStringLiteral("zn2510"),
                                   QStringLiteral("rb2510")};
    for (int i = 0; i < n; ++i) {
        TestDatagrams::Order order;
        order.orderSysId = QString::number(firstId + i);
        order.contract = contracts.at(i % contracts.size());
        order.direction = QString::number(i % 2);
        order.price = QString::number(3500 + i % 50);
        const int second = perSecond > 0 ? (firstId + i) / perSecond : i;
        order.insertTime = QStringLiteral("%1:%2:%3")
                               .arg(9 + second / 3600 % 6, 2, 10, QLatin1Char('0'))
                               .arg(second / 60 % 60, 2, 10, QLatin1Char('0'))
                               .arg(second % 60, 2, 10, QLatin1Char('0'));
        order.updateTime = order.insertTime;
        out.push_back(decodeCallbackDatagram(order.bytes(), true));
    }
    for (int i = 0; i < n; ++i) {
        TestDatagrams::Order order;
        order.orderSysId = QString::number(firstId + i);
        order.contract = contracts.at(i % contracts.size());
        order.direction = QString::number(i % 2);
        order.price = QString::number(3500 + i % 50);
        order.status = fills ? QStringLiteral("0") : QStringLiteral("5");
        order.traded = fills ? order.volume : QStringLiteral("0");
        order.statusMsg = fills ? QStringLiteral("全部成交") : QStringLiteral("已撤单");
        out.push_back(decodeCallbackDatagram(order.bytes(), true));
        if (fills) {
            TestDatagrams::Trade trade;
            trade.orderSysId = order.orderSysId;
            trade.tradeId = QString::number(500000 + firstId + i);
            trade.contract = order.contract;
            out.push_back(decodeCallbackDatagram(trade.bytes(), true));
        }
    }
    return out;
}

// As the window dispatches them: each hand-over queued, then dispatched in
// slices with the event loop free between two. Returns the longest slice in ms
// (the longest time the event loop waits).
double dispatchInHandOvers(Views& views, const std::vector<CallbackDatagram>& all)
{
    double longest = 0;
    for (std::size_t first = 0; first < all.size(); first += kHandOver) {
        const auto last = std::min(all.size(), first + kHandOver);
        views.dispatcher.enqueue(std::vector<CallbackDatagram>(all.begin() + static_cast<long>(first),
                                                               all.begin() + static_cast<long>(last)));
        bool more = true;
        while (more) {
            QElapsedTimer timer;
            timer.start();
            more = views.dispatcher.dispatchSlice();
            longest = std::max(longest, timer.nsecsElapsed() / 1e6);
        }
    }
    return longest;
}

long rssKb()
{
    long kb = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1)
                break;
        }
        std::fclose(f);
    }
    return kb;
}

void prepare()
{
    InstrumentConfig::instance()->resetForTesting();
    InstrumentConfig::instance()->setLastOrderQueryTime(QStringLiteral("20240102090000"));
    InstrumentConfig::instance()->setSimulation(true);
}

// A cancel-all (or fill) storm: half the callbacks place orders, half end them.
void BM_CallbackBurst(benchmark::State& state)
{
    prepare();
    const int callbacks = static_cast<int>(state.range(0));
    const bool fills = state.range(1) != 0;
    const std::vector<CallbackDatagram> storm = orderDay(fills ? callbacks / 3 : callbacks / 2, 1000, fills);
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto views = std::make_unique<Views>();
        state.ResumeTiming();
        longest = std::max(longest, dispatchInHandOvers(*views, storm));
        state.PauseTiming();
        views.reset();
        state.ResumeTiming();
    }
    state.counters["longestSliceMs"] = longest;
    state.counters["callbacks"] = static_cast<double>(storm.size());
}
BENCHMARK(BM_CallbackBurst)->Args({20000, 0})->Args({20000, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

// A cancel storm and then a fill storm into the same grids, a hundred orders
// to each insert time (as a storm of a broker's callbacks carries them).
void BM_StormsInTurn(benchmark::State& state)
{
    prepare();
    const std::vector<CallbackDatagram> cancels = orderDay(10000, 1000, false, 100);
    const std::vector<CallbackDatagram> fills = orderDay(6666, 20000, true, 100);
    double longestCancel = 0;
    double longestFill = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto views = std::make_unique<Views>();
        state.ResumeTiming();
        longestCancel = std::max(longestCancel, dispatchInHandOvers(*views, cancels));
        longestFill = std::max(longestFill, dispatchInHandOvers(*views, fills));
        state.PauseTiming();
        views.reset();
        state.ResumeTiming();
    }
    state.counters["longestCancelSliceMs"] = longestCancel;
    state.counters["longestFillSliceMs"] = longestFill;
}
BENCHMARK(BM_StormsInTurn)->Unit(benchmark::kMillisecond)->Iterations(1);

// A day of orders, each placed, filled and its trade: what the panel's
// memory grows by per order once it is all in the grids.
void BM_OrderDay(benchmark::State& state)
{
    prepare();
    const int orders = static_cast<int>(state.range(0));
    const std::vector<CallbackDatagram> day = orderDay(orders, 1000, true);
    double perOrder = 0;
    for (auto _ : state) {
        auto views = std::make_unique<Views>();
        // Warm the grids and the allocator with a first small day.
        dispatchInHandOvers(*views, orderDay(200, 900000, true));
        const long before = rssKb();
        dispatchInHandOvers(*views, day);
        const long after = rssKb();
        perOrder = (after - before) * 1024.0 / orders;
        benchmark::DoNotOptimize(views->history.table()->rowCount());
        state.PauseTiming();
        views.reset();
        state.ResumeTiming();
    }
    state.counters["rssBytesPerOrder"] = perOrder;
}
BENCHMARK(BM_OrderDay)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// An order query's answer of n working orders over working orders the
// callbacks showed (half of them, at other prices): the time to take it into
// both order grids and how often the working grid sorted rows.
void BM_QueryAnswer(benchmark::State& state)
{
    prepare();
    const int orders = static_cast<int>(state.range(0));
    std::vector<mt5RtnOrder> answer;
    for (int i = 0; i < orders; ++i) {
        mt5RtnOrder o{};
        const QByteArray id = QByteArray::number(1000 + i);
        std::memcpy(o.OrderSysID, id.constData(), static_cast<std::size_t>(id.size()));
        std::memcpy(o.InstrumentID, "IF2509", 6);
        std::memcpy(o.ExchangeID, "CFFEX", 5);
        std::memcpy(o.InsertDate, "20240102", 8);
        const QByteArray time = QStringLiteral("%1:%2:%3")
                                    .arg(9 + i / 3600 % 6, 2, 10, QLatin1Char('0'))
                                    .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                                    .toLatin1();
        std::memcpy(o.InsertTime, time.constData(), static_cast<std::size_t>(time.size()));
        o.Direction = '0';
        o.CombOffsetFlag[0] = '0';
        o.LimitPrice = 3500 + i % 50;
        o.VolumeTotalOriginal = 2;
        o.OrderStatus = '3';
        answer.push_back(o);
    }
    const std::vector<CallbackDatagram> shown = orderDay(orders / 2, 1000, false);
    const std::vector<CallbackDatagram> placed(shown.begin(), shown.begin() + orders / 2);
    double sorts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto views = std::make_unique<Views>();
        connectOrderViews(views->history, views->working);
        dispatchInHandOvers(*views, placed);
        int layouts = 0;
        QTableWidget* working = views->working.table();
        QObject::connect(working->model(), &QAbstractItemModel::layoutChanged,
                         [&layouts, working] { layouts += working->rowCount() > 1; });
        views->history.onOrderQueryStarted(views->history.orderBook().sequence()->current());
        state.ResumeTiming();
        views->history.updateOrdersFromQuery(answer);
        state.PauseTiming();
        sorts = layouts;
        views.reset();
        state.ResumeTiming();
    }
    state.counters["workingSorts"] = sorts;
}
BENCHMARK(BM_QueryAnswer)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
