// A price batch through the position chain as the window wires it: detail
// grid, summary grid, account calculator and account panel (not shown, so no
// painting). The book holds 0, 100 or 1,000 details spread over 50 contracts;
// each iteration is one tick of one contract.
//
//   BM_TickOneContract_PartialMap  the batch holds only the contract that moved
//   BM_TickOneContract_WholeMap    the batch holds every contract's last price,
//                                  one of them new (what every tick carried before
//                                  the market worker sent partial batches)
//   BM_TickOneContract_SortedByProfit  partial batch, both grids sorted by 逐笔浮盈
//   BM_DetailAnswer                    a position-detail answer of that many details
//                                      into empty grids, handed over as the callback
//                                      dispatch hands over a run of details (items per
//                                      second: details)
//   BM_DetailAnswerPerRecord           the same answer one record per call, outside a run
//
// Items per second is ticks per second.

#include "base/Clock.h"
#include "base/PositionDetailKeys.h"
#include "catalogue/InstrumentConfig.h"
#include "positions/PositionChain.h"
#include "positions/accountCalculator.h"
#include "positions/accountInfo.h"
#include "positions/positionGrid.h"
#include "positions/positionGridDetail.h"

#include <QApplication>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kContracts = 50;

QString contractOf(int index)
{
    static const char* const products[] = {"cu", "al", "zn", "pb", "ni"};
    return QString::fromLatin1(products[index / 10]) + QString::number(2601 + index % 10);
}

bool loadCatalogue(const QTemporaryDir& dir)
{
    QString csv = QStringLiteral("code,exchange,name,c3,product,c5,c6,c7,c8,c9,c10,c11,multiplier,tick\n");
    for (int c = 0; c < kContracts; ++c) {
        const QString code = contractOf(c);
        csv += QStringLiteral("%1,SHFE,%1,,%2,,,,,,,,10,1\n").arg(code, code.left(2));
    }
    const QString path = dir.filePath(QStringLiteral("allContracts.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(csv.toUtf8());
    file.close();
    return InstrumentConfig::instance()->loadFromCsv(path);
}

QMap<QString, QString> detailRecord(int index)
{
    QMap<QString, QString> r;
    r.insert(DetailKey::InstrumentID, contractOf(index % kContracts));
    r.insert(DetailKey::Direction, index % 2 ? QStringLiteral("1") : QStringLiteral("0"));
    r.insert(DetailKey::OpenTime, QStringLiteral("20250103"));
    r.insert(DetailKey::TradeID, QString::number(100000 + index));
    r.insert(DetailKey::Volume, QString::number(1 + index % 5));
    r.insert(DetailKey::OpenPrice, QString::number(3400 + index % 200));
    r.insert(DetailKey::PositionType, QStringLiteral("今仓"));
    r.insert(DetailKey::closeProfitByDate, QStringLiteral("0"));
    r.insert(DetailKey::closeProfitByTrade, QStringLiteral("0"));
    r.insert(DetailKey::PositionProfit, QStringLiteral("0"));
    r.insert(DetailKey::margin, QString::number(1000 * (1 + index % 5)));
    r.insert(DetailKey::marginRateByMoney, QStringLiteral("0.1"));
    r.insert(DetailKey::marginRateByVolume, QStringLiteral("0"));
    r.insert(DetailKey::HedgeFlag, QStringLiteral("投机"));
    r.insert(DetailKey::settlementPrice, QStringLiteral("0"));
    r.insert(DetailKey::ExchangeID, QStringLiteral("SHFE"));
    return r;
}

// The four position components, connected as the window connects them.
struct Chain {
    positionGridDetail detail;
    positionGrid summary;
    accountCalculator calculator;
    accountInfo panel;
    QMap<QString, double> prices;

    explicit Chain(int details)
    {
        QObject::connect(&calculator, &accountCalculator::accountDataUpdated, &panel,
                         &accountInfo::onAccountDataUpdated);
        connectPositionChain(detail, summary, &calculator);
        for (int c = 0; c < kContracts; ++c)
            prices.insert(contractOf(c), 3500);
        detail.updateLatestPrices(prices);
        // As one answer: both grids sort once, not once per detail.
        detail.beginDetailRun();
        for (int i = 0; i < details; ++i)
            detail.updatePositionDetail(detailRecord(i));
        detail.endDetailRun();
    }

    void sortBothByFloatProfit()
    {
        detail.table()->sortItems(positionGridDetail::FloatProfitColumn, Qt::DescendingOrder);
        summary.table()->sortItems(positionGrid::FloatProfitColumn, Qt::DescendingOrder);
    }
};

double nextPrice(int i)
{
    return 3450 + (i * 37) % 100;
}

void BM_TickOneContract_PartialMap(benchmark::State& state)
{
    Chain chain(static_cast<int>(state.range(0)));
    const QString moving = contractOf(0);
    int i = 0;
    for (auto _ : state)
        chain.detail.updateLatestPrices({{moving, nextPrice(i++)}});
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TickOneContract_PartialMap)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_TickOneContract_WholeMap(benchmark::State& state)
{
    Chain chain(static_cast<int>(state.range(0)));
    const QString moving = contractOf(0);
    int i = 0;
    for (auto _ : state) {
        chain.prices.insert(moving, nextPrice(i++));
        chain.detail.updateLatestPrices(chain.prices);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TickOneContract_WholeMap)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Every contract moves at once: the batch the market worker hands over when
// the front's snapshot of the whole market arrives.
void BM_TickWholeMarket(benchmark::State& state)
{
    Chain chain(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        ++i;
        for (int c = 0; c < kContracts; ++c)
            chain.prices.insert(contractOf(c), nextPrice(i + c));
        chain.detail.updateLatestPrices(chain.prices);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TickWholeMarket)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_TickOneContract_SortedByProfit(benchmark::State& state)
{
    Chain chain(static_cast<int>(state.range(0)));
    chain.sortBothByFloatProfit();
    const QString moving = contractOf(0);
    int i = 0;
    for (auto _ : state)
        chain.detail.updateLatestPrices({{moving, nextPrice(i++)}});
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TickOneContract_SortedByProfit)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_DetailAnswer(benchmark::State& state)
{
    const int details = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The grids are made and dropped outside the timing: only the answer counts.
        state.PauseTiming();
        auto chain = std::make_unique<Chain>(0);
        state.ResumeTiming();
        chain->detail.beginDetailRun();
        for (int i = 0; i < details; ++i)
            chain->detail.updatePositionDetail(detailRecord(i));
        chain->detail.endDetailRun();
        benchmark::DoNotOptimize(chain->summary.summaries().size());
        state.PauseTiming();
        chain.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * details);
}
BENCHMARK(BM_DetailAnswer)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_DetailAnswerPerRecord(benchmark::State& state)
{
    const int details = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto chain = std::make_unique<Chain>(0);
        state.ResumeTiming();
        for (int i = 0; i < details; ++i)
            chain->detail.updatePositionDetail(detailRecord(i));
        benchmark::DoNotOptimize(chain->summary.summaries().size());
        state.PauseTiming();
        chain.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * details);
}
BENCHMARK(BM_DetailAnswerPerRecord)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// An answer that repeats every detail the book holds, as the broker answers
// the query after each fill: handed over as one run.
void BM_RepeatedAnswer(benchmark::State& state)
{
    const int details = static_cast<int>(state.range(0));
    Chain chain(details);
    std::vector<QMap<QString, QString>> answer;
    for (int i = 0; i < details; ++i)
        answer.push_back(detailRecord(i));
    for (auto _ : state) {
        chain.detail.beginDetailRun();
        for (const auto& record : answer)
            chain.detail.updatePositionDetail(record);
        chain.detail.endDetailRun();
        chain.detail.completePositionDetailAnswer();
    }
    state.SetItemsProcessed(state.iterations() * details);
}
BENCHMARK(BM_RepeatedAnswer)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    Clock::setSleepFunction([](int) {});
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !loadCatalogue(dir))
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
