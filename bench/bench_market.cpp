// The tick path from the library's 576-byte record to the quote board's row,
// with 10, 200 and 1000 contracts on the board.
//
//   BM_DecodeTick          the record alone
//   BM_TickToBoardRow      record, then the board's row update (sorted by contract)
//   BM_TickToBoardRowSortedByPrice  the same, the board sorted by last price
//   BM_WorkerPollToBoard   one poll of the worker draining 64 waiting ticks:
//                          record, catalogue, latest-price map, signals, row
//
// Items per second is ticks per second; the worker's poll runs every 5 ms.

#include "base/AppPaths.h"
#include "base/Clock.h"
#include "catalogue/InstrumentConfig.h"
#include "market/MarketRecordBuilder.h"
#include "market/MarketWorker.h"
#include "market/marketWatch.h"

#include <QApplication>
#include <QFile>
#include <QLibrary>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {
MarketTick makeTick(int contractIndex, double lastPrice, int volume)
{
    MarketTick tick;
    std::memset(&tick, 0, sizeof tick);
    const QByteArray contract = "zz" + QByteArray::number(1000 + contractIndex);
    std::memcpy(tick.instrumentId, contract.constData(), static_cast<size_t>(contract.size()));
    std::memcpy(tick.exchangeId, "SHFE", 4);
    std::memcpy(tick.updateTime, "09:30:01", 8);
    tick.updateMillisec = 500;
    tick.lastPrice = lastPrice;
    tick.preSettlementPrice = 3480;
    tick.preClosePrice = 3490;
    tick.openPrice = 3470;
    tick.highestPrice = lastPrice + 20;
    tick.lowestPrice = lastPrice - 20;
    tick.upperLimitPrice = 3758;
    tick.lowerLimitPrice = 3202;
    tick.volume = volume;
    tick.turnover = volume * lastPrice * 10.0;
    tick.openInterest = 154321;
    tick.preOpenInterest = 150000;
    for (int k = 0; k < 5; ++k)
        tick.levels[k] = {lastPrice - 1 - k, 10.0 + k, lastPrice + 1 + k, 20.0 + k};
    return tick;
}

void fillBoard(marketWatch& board, int contracts)
{
    MarketRecordBuilder::VolumeCache cache;
    for (int c = 0; c < contracts; ++c)
        board.onMarketDataReady(
            {*MarketRecordBuilder::build(makeTick(c, 3500, 100), cache, *InstrumentConfig::instance())});
}

void BM_DecodeTick(benchmark::State& state)
{
    MarketRecordBuilder::VolumeCache cache;
    const InstrumentConfig& catalogue = *InstrumentConfig::instance();
    int i = 0;
    for (auto _ : state) {
        const MarketTick tick = makeTick(i % 200, 3500 + (i % 7), 100 + i);
        benchmark::DoNotOptimize(MarketRecordBuilder::build(tick, cache, catalogue));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeTick);

void BM_TickToBoardRow(benchmark::State& state)
{
    const int contracts = static_cast<int>(state.range(0));
    marketWatch board;
    fillBoard(board, contracts);
    MarketRecordBuilder::VolumeCache cache;
    const InstrumentConfig& catalogue = *InstrumentConfig::instance();
    int i = 0;
    for (auto _ : state) {
        const MarketTick tick = makeTick(i % contracts, 3500 + (i % 7), 100 + i);
        board.onMarketDataReady({*MarketRecordBuilder::build(tick, cache, catalogue)});
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TickToBoardRow)->Arg(10)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same with the board sorted by the last price, so every tick may move its row.
void BM_TickToBoardRowSortedByPrice(benchmark::State& state)
{
    const int contracts = static_cast<int>(state.range(0));
    marketWatch board;
    fillBoard(board, contracts);
    board.table()->sortItems(3, Qt::DescendingOrder);
    MarketRecordBuilder::VolumeCache cache;
    const InstrumentConfig& catalogue = *InstrumentConfig::instance();
    int i = 0;
    for (auto _ : state) {
        const MarketTick tick = makeTick(i % contracts, 3400 + (i * 37) % 200, 100 + i);
        board.onMarketDataReady({*MarketRecordBuilder::build(tick, cache, catalogue)});
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TickToBoardRowSortedByPrice)->Arg(10)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The worker against the benchmark's own market-data library, in a folder of its own.
struct WorkerRig {
    QTemporaryDir dir;
    QLibrary control;
    void (*pushTick)(const MarketTick*) = nullptr;
    MarketWorker worker;

    WorkerRig()
    {
        const QString target = dir.path() + QStringLiteral("/libkorvelmd.so");
        QFile::copy(QStringLiteral(BENCH_FAKEMD_PATH), target);
        QSettings ini(dir.path() + QStringLiteral("/korvelApp.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("panel/libraryAccessToken"), QStringLiteral("BenchAccessToken1234"));
        ini.sync();
        AppPaths::setProgramFolder(dir.path());
        control.setFileName(target);
        control.load();
        pushTick = reinterpret_cast<void (*)(const MarketTick*)>(control.resolve("fakeMd_pushTick"));
        worker.startWork();
    }
};

void BM_WorkerPollToBoard(benchmark::State& state)
{
    const int contracts = static_cast<int>(state.range(0));
    WorkerRig rig;
    if (!rig.pushTick) {
        state.SkipWithError("benchmark market-data library not loaded");
        return;
    }
    marketWatch board;
    QObject::connect(&rig.worker, &MarketWorker::marketDataReady, &board, &marketWatch::onMarketDataReady);
    // A receiver that keeps the last map, as the position grid does.
    QMap<QString, double> kept;
    QObject::connect(&rig.worker, &MarketWorker::latestPricesReady,
                     [&kept](const QMap<QString, double>& prices) { kept = prices; });
    for (int c = 0; c < contracts; ++c) {
        const MarketTick first = makeTick(c, 3500, 100);
        rig.pushTick(&first);
    }
    while (board.table()->rowCount() < contracts)
        rig.worker.getTick();

    int i = 0;
    for (auto _ : state) {
        for (int n = 0; n < MarketWorker::maxTicksPerPoll; ++n, ++i) {
            const MarketTick tick = makeTick(i % contracts, 3500 + (i % 7), 100 + i);
            rig.pushTick(&tick);
        }
        rig.worker.getTick();
    }
    state.SetItemsProcessed(state.iterations() * MarketWorker::maxTicksPerPoll);
}
BENCHMARK(BM_WorkerPollToBoard)->Arg(10)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    Clock::setSleepFunction([](int) {});
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
