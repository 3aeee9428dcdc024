// The gate's cost per order with 1,000 working orders and the positions of
// 1,000 details: an opening order that passes every check, a close that
// counts what working closes hold, and a cancel.
#include "base/TradeWords.h"
#include "ticket/OrderGate.h"

#include <benchmark/benchmark.h>

namespace {

GateState busyState()
{
    GateState s;
    s.tickKnown = true;
    s.lastPrice = 3250;
    s.upperLimit = 3500;
    s.lowerLimit = 3000;
    s.tickSize = 1;
    s.product = QStringLiteral("rb");
    MarginRate rate;
    rate.longByMoney = 0.1;
    rate.shortByMoney = 0.1;
    s.marginRate = rate;
    s.multiplier = 10;
    s.available = 1e9;
    s.orderCountLimit = 1 << 30;
    s.cancelCountLimit = 1 << 30;
    // 1,000 details folded as the summary folds them: 100 contracts, both sides, 5 details each.
    for (int c = 0; c < 100; ++c) {
        const QString contract = QStringLiteral("c%1").arg(c, 3, 10, QLatin1Char('0'));
        for (const QString& side : {TradeWords::buy(), TradeWords::sell()}) {
            PositionSummary p;
            for (int d = 0; d < 5; ++d) {
                (d % 2 ? p.todayVolume : p.oldVolume) += 2;
                p.totalVolume += 2;
            }
            s.positions.insert(contract + QLatin1Char('_') + side, p);
        }
    }
    // 1,000 working orders over the same contracts, ten on the order's own, none crossing it.
    for (int i = 0; i < 1000; ++i) {
        GateWorkingOrder w;
        w.orderSysId = QString::number(100000 + i);
        w.contract = QStringLiteral("c%1").arg(i % 100, 3, 10, QLatin1Char('0'));
        w.buySell = i % 2 ? '1' : '0';
        w.openClose = i % 3 ? '0' : '1';
        w.price = w.buySell == '1' ? 3400 : 3100;
        w.pending = 1;
        s.workingOrders.append(w);
    }
    return s;
}

TicketOrder orderOn(char buySell, char openClose)
{
    TicketOrder o;
    o.contract = QStringLiteral("c042");
    o.exchange = QStringLiteral("SHFE");
    o.buySell = buySell;
    o.openClose = openClose;
    o.volume = 2;
    o.price = 3255;
    return o;
}

void BM_GateOpenPassingEveryCheck(benchmark::State& state)
{
    const GateState s = busyState();
    const TicketOrder order = orderOn('0', '0');
    for (auto _ : state) {
        GateDecision decision = OrderGate::decide(order, s);
        benchmark::DoNotOptimize(decision);
    }
}
BENCHMARK(BM_GateOpenPassingEveryCheck);

void BM_GateClose(benchmark::State& state)
{
    const GateState s = busyState();
    const TicketOrder order = orderOn('1', '1');
    for (auto _ : state) {
        GateDecision decision = OrderGate::decide(order, s);
        benchmark::DoNotOptimize(decision);
    }
}
BENCHMARK(BM_GateClose);

// The state as the window hands it over: the copies it makes of the lists.
void BM_GateWithStateCopy(benchmark::State& state)
{
    const GateState s = busyState();
    const TicketOrder order = orderOn('0', '0');
    for (auto _ : state) {
        GateState copy = s;
        copy.workingOrders.detach();
        GateDecision decision = OrderGate::decide(order, copy);
        benchmark::DoNotOptimize(decision);
    }
}
BENCHMARK(BM_GateWithStateCopy);

void BM_GateCancel(benchmark::State& state)
{
    const GateState s = busyState();
    const GateCancel cancel{QStringLiteral("c042"), QStringLiteral("SHFE"), QStringLiteral("100042"), 300};
    for (auto _ : state) {
        GateDecision decision = OrderGate::decideCancel(cancel, s);
        benchmark::DoNotOptimize(decision);
    }
}
BENCHMARK(BM_GateCancel);

} // namespace

BENCHMARK_MAIN();
