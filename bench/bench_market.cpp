// The tick path from the library's 576-byte record to the quote board's row,
// with 10, 200 and 1000 contracts on the board.
//
//   BM_DecodeTick          the record alone
//   BM_DecodeTickMissingPrices  the record of a tick with prices marked missing
//   BM_TickToBoardRow      record, then the board's row update (sorted by contract)
//   BM_TickToBoardRowSortedByPrice  the same, the board sorted by last price
//   BM_WorkerPollToBoard   one poll of the worker draining 64 waiting ticks:
//                          records, catalogue, latest prices, signals, rows
//   BM_BoardShownPerTick   the board as a trader sees it: window 1600x900 shown
//                          offscreen, rows created first, a random contract per
//                          tick, events (painting) every 100 ticks. Mode 0 hands
//                          the board one record per tick, mode 1 hands it what
//                          the worker hands it: the 100 ticks coalesced into one
//                          batch, the latest record per contract. spread:0
//                          gives every contract one of 50 shared prices (nearly
//                          every batch moves rows through the view), spread:1
//                          each contract a price of its own with small moves.
//   BM_BoardBatchShown     one hand-over of 512 quotes into a shown board of
//                          867 or 3,000 contracts, painting included
//   BM_BoardFill           a saved list of 1,000 or 5,000 contracts getting its
//                          first ticks: one record per call (mode 0) or one
//                          batch (mode 1, as the worker delivers them)
//
// Items per second is ticks per second; the worker's poll runs every 5 ms.

#include "base/AppPaths.h"
#include "base/Clock.h"
#include "catalogue/InstrumentConfig.h"
#include "market/MarketRecordBuilder.h"
#include "market/MarketWorker.h"
#include "market/marketWatch.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QLibrary>
#include <QPaintEvent>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <random>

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

// The quote the worker hands on for a tick.
MarketQuotePtr quoteOf(const MarketTick& tick, MarketRecordBuilder::VolumeCache& cache)
{
    return std::make_shared<const MarketQuote>(
        *MarketRecordBuilder::buildQuote(tick, cache, *InstrumentConfig::instance()));
}

void fillBoard(marketWatch& board, int contracts)
{
    MarketRecordBuilder::VolumeCache cache;
    for (int c = 0; c < contracts; ++c)
        board.onMarketDataReady({quoteOf(makeTick(c, 3500, 100), cache)});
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

// What the worker builds per tick now: the quote, shared by the batch and the catalogue.
void BM_DecodeQuote(benchmark::State& state)
{
    MarketRecordBuilder::VolumeCache cache;
    const InstrumentConfig& catalogue = *InstrumentConfig::instance();
    int i = 0;
    for (auto _ : state) {
        const MarketTick tick = makeTick(i % 200, 3500 + (i % 7), 100 + i);
        auto quote = std::make_shared<const MarketQuote>(*MarketRecordBuilder::buildQuote(tick, cache, catalogue));
        benchmark::DoNotOptimize(quote);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeQuote);

// A quote stored as the contract's latest in the catalogue, replacing the one before.
void BM_StoreQuote(benchmark::State& state)
{
    MarketRecordBuilder::VolumeCache cache;
    InstrumentConfig& catalogue = *InstrumentConfig::instance();
    int i = 0;
    for (auto _ : state) {
        const MarketTick tick = makeTick(i % 200, 3500 + (i % 7), 100 + i);
        catalogue.storeQuote(
            std::make_shared<const MarketQuote>(*MarketRecordBuilder::buildQuote(tick, cache, catalogue)));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreQuote);

// The same where the library marks the prices it does not have with DBL_MAX:
// depth levels 2 to 5 (the exchanges that publish only the best level) and,
// every other tick, the day's open, high and low (before the open).
void BM_DecodeTickMissingPrices(benchmark::State& state)
{
    MarketRecordBuilder::VolumeCache cache;
    const InstrumentConfig& catalogue = *InstrumentConfig::instance();
    int i = 0;
    for (auto _ : state) {
        MarketTick tick = makeTick(i % 200, 3500 + (i % 7), 100 + i);
        for (int k = 1; k < 5; ++k)
            tick.levels[k] = {DBL_MAX, 0, DBL_MAX, 0};
        if (i % 2 == 0)
            tick.openPrice = tick.highestPrice = tick.lowestPrice = DBL_MAX;
        benchmark::DoNotOptimize(MarketRecordBuilder::build(tick, cache, catalogue));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeTickMissingPrices);

void BM_TickToBoardRow(benchmark::State& state)
{
    const int contracts = static_cast<int>(state.range(0));
    marketWatch board;
    fillBoard(board, contracts);
    MarketRecordBuilder::VolumeCache cache;
    int i = 0;
    for (auto _ : state) {
        const MarketTick tick = makeTick(i % contracts, 3500 + (i % 7), 100 + i);
        board.onMarketDataReady({quoteOf(tick, cache)});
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
    board.table()->sortItems(QuoteColumns::lastPriceColumn, Qt::DescendingOrder);
    MarketRecordBuilder::VolumeCache cache;
    int i = 0;
    for (auto _ : state) {
        const MarketTick tick = makeTick(i % contracts, 3400 + (i * 37) % 200, 100 + i);
        board.onMarketDataReady({quoteOf(tick, cache)});
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TickToBoardRowSortedByPrice)->Arg(10)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Each contract at a price of its own, 4 apart, and ticks of up to 3 either
// side of it: sorted by price, a batch swaps a few neighbours, as contracts
// of different prices do. recordsFor's 50 prices shared by every contract
// make nearly every batch move rows through the whole view instead.
MarketQuoteBatch spreadRecordsFor(int contracts, int variants)
{
    MarketRecordBuilder::VolumeCache cache;
    MarketQuoteBatch records;
    for (int v = 0; v < variants; ++v) {
        for (int c = 0; c < contracts; ++c)
            records << quoteOf(makeTick(c, 3000 + 4 * c + (v * 3 + c) % 7 - 3, 100 + v), cache);
    }
    return records;
}

MarketQuoteBatch recordsFor(int contracts, int variants)
{
    MarketRecordBuilder::VolumeCache cache;
    MarketQuoteBatch records;
    for (int v = 0; v < variants; ++v) {
        for (int c = 0; c < contracts; ++c)
            records << quoteOf(makeTick(c, 3500 + (v * 7 + c) % 50, 100 + v), cache);
    }
    return records;
}

// Counts the board's paints and the area they cover: most of a shown board's
// cost is painting, so what a batch asks to repaint matters as much as how it
// writes its cells.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region()) {
                area += double(rect.width()) * rect.height();
                ++rects;
            }
        }
        return QObject::eventFilter(watched, event);
    }
    int paints = 0;
    int rects = 0;
    double area = 0;
};

// One iteration of BM_BoardShownPerTick: 100 ticks handed to the board, then
// the events (painting); returns the nanoseconds spent in the event loop. A
// function of its own so that an instruction count covers the iterations alone:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*boardIteration*' ...
__attribute__((noinline)) qint64 boardIteration(marketWatch& board, const MarketQuoteBatch& records, bool batched,
                                                std::mt19937& random, std::uniform_int_distribution<int>& pick,
                                                QHash<QString, int>& latest, MarketQuoteBatch& batch)
{
    for (int n = 0; n < 100; ++n) {
        const int i = pick(random);
        if (batched)
            latest.insert(records.at(i)->contract, i);
        else
            board.onMarketDataReady({records.at(i)});
    }
    if (batched) {
        batch.clear();
        for (int i : qAsConst(latest))
            batch << records.at(i);
        latest.clear();
        board.onMarketDataReady(batch);
    }
    QElapsedTimer clock;
    clock.start();
    QApplication::processEvents();
    return clock.nsecsElapsed();
}

void BM_BoardShownPerTick(benchmark::State& state)
{
    const int contracts = static_cast<int>(state.range(0));
    const bool batched = state.range(1) != 0;
    const bool byPrice = state.range(2) != 0;
    const bool spread = state.range(3) != 0;
    marketWatch board;
    board.resize(1600, 900);
    board.show();
    fillBoard(board, contracts);
    if (spread)
        board.onMarketDataReady(spreadRecordsFor(contracts, 1)); // each row at its own price before it is sorted
    // The panel's rows are 22 pixels high; older boards let the style sheet's
    // font make them 31, showing 28 rows where the panel shows 39. Trees
    // compared with this harness paint the same rows (through the header's
    // default size: rows resized one by one would make every sort carry
    // 1,000 section sizes along).
    board.table()->verticalHeader()->setMinimumSectionSize(22);
    board.table()->verticalHeader()->setDefaultSectionSize(22);
    if (byPrice)
        board.table()->sortItems(QuoteColumns::lastPriceColumn, Qt::DescendingOrder);
    QApplication::processEvents();
    const MarketQuoteBatch records = spread ? spreadRecordsFor(contracts, 8) : recordsFor(contracts, 8);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pick(0, records.size() - 1);
    QHash<QString, int> latest; // contract -> index into records, as the worker keeps it
    MarketQuoteBatch batch;
    PaintCounter counter;
    board.table()->viewport()->installEventFilter(&counter);
    qint64 eventsNs = 0;
    for (auto _ : state)
        eventsNs += boardIteration(board, records, batched, random, pick, latest, batch);
    state.SetItemsProcessed(state.iterations() * 100);
    state.counters["paints"] = benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
    state.counters["kpixels"] = benchmark::Counter(counter.area / 1000, benchmark::Counter::kAvgIterations);
    state.counters["rects"] = benchmark::Counter(counter.rects, benchmark::Counter::kAvgIterations);
    QTableWidget* table = board.table();
    const int lastShown = table->rowAt(table->viewport()->height() - 1);
    state.counters["rowsShown"] = (lastShown < 0 ? table->rowCount() - 1 : lastShown) - table->rowAt(0) + 1;
    // Of each iteration's time, the part spent in the event loop (painting).
    state.counters["eventsUs"] = benchmark::Counter(eventsNs / 1000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BoardShownPerTick)
    ->ArgsProduct({{10, 200, 1000}, {0, 1}, {0, 1}, {0, 1}})
    ->ArgNames({"contracts", "batched", "byPrice", "spread"})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(50)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// One hand-over of the worker into a shown board of the whole market (867)
// or 3,000 contracts, sorted by contract: 512 quotes (the most one poll takes)
// with new figures, then the events (painting). Time per batch; the largest
// batch of the run is the counter maxBatchUs.
void BM_BoardBatchShown(benchmark::State& state)
{
    const int contracts = static_cast<int>(state.range(0));
    constexpr int perBatch = MarketWorker::maxTicksPerPoll;
    marketWatch board;
    board.resize(1600, 900);
    board.show();
    const MarketQuoteBatch first = recordsFor(contracts, 1);
    board.onMarketDataReady(first);
    QApplication::processEvents();
    const MarketQuoteBatch later = recordsFor(contracts, 8);
    int next = 0;
    double maxUs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        MarketQuoteBatch batch;
        for (int n = 0; n < perBatch; ++n, ++next)
            batch << later.at((next * 7919) % later.size());
        clock.start();
        board.onMarketDataReady(batch);
        QApplication::processEvents();
        maxUs = std::max(maxUs, clock.nsecsElapsed() / 1000.0);
    }
    state.SetItemsProcessed(state.iterations() * perBatch);
    state.counters["maxBatchUs"] = maxUs;
}
BENCHMARK(BM_BoardBatchShown)->Arg(867)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_BoardFill(benchmark::State& state)
{
    const int contracts = static_cast<int>(state.range(0));
    const bool batched = state.range(1) != 0;
    const MarketQuoteBatch records = recordsFor(contracts, 1);
    for (auto _ : state) {
        marketWatch board;
        if (batched) {
            board.onMarketDataReady(records);
        } else {
            for (const auto& record : records)
                board.onMarketDataReady({record});
        }
        benchmark::DoNotOptimize(board.table()->rowCount());
    }
    state.SetItemsProcessed(state.iterations() * contracts);
}
BENCHMARK(BM_BoardFill)
    ->ArgsProduct({{1000, 5000}, {0, 1}})
    ->ArgNames({"rows", "batched"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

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
    constexpr int ticksPerPoll = 64;
    // Every poll may hand a batch over: the clock moves a batch interval per reading.
    qint64 nowMs = 0;
    Clock::setNowFunction([&nowMs] {
        nowMs += 50;
        return QDateTime::fromMSecsSinceEpoch(nowMs);
    });
    WorkerRig rig;
    if (!rig.pushTick) {
        state.SkipWithError("benchmark market-data library not loaded");
        return;
    }
    marketWatch board;
    QObject::connect(&rig.worker, &MarketWorker::marketDataReady, &board, &marketWatch::onMarketDataReady);
    // A receiver that merges the prices, as the position grid does.
    QMap<QString, double> kept;
    QObject::connect(&rig.worker, &MarketWorker::latestPricesReady, [&kept](const QMap<QString, double>& prices) {
        for (auto it = prices.constBegin(); it != prices.constEnd(); ++it)
            kept.insert(it.key(), it.value());
    });
    for (int c = 0; c < contracts; ++c) {
        const MarketTick first = makeTick(c, 3500, 100);
        rig.pushTick(&first);
    }
    for (int polls = 0; board.table()->rowCount() < contracts && polls < 1000; ++polls)
        rig.worker.getTick();

    int i = 0;
    for (auto _ : state) {
        for (int n = 0; n < ticksPerPoll; ++n, ++i) {
            const MarketTick tick = makeTick(i % contracts, 3500 + (i % 7), 100 + i);
            rig.pushTick(&tick);
        }
        rig.worker.getTick();
    }
    state.SetItemsProcessed(state.iterations() * ticksPerPoll);
    Clock::setNowFunction(nullptr);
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
