// The ticket's cost per market-data batch: the ladder texts, the price fill and
// the price colours, with prices that keep their colour and prices that flip it.
#include "ticket/placeOrder.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A quote as the worker hands it on, prices without decimals.
MarketQuotePtr record(const QString& contract, double last)
{
    auto q = std::make_shared<MarketQuote>();
    q->contract = contract;
    q->decimals = 0;
    q->lastPrice = last;
    q->preSettlement = 3500;
    q->upperLimit = 3850;
    q->lowerLimit = 3150;
    q->levels[0] = {last - 1, 12, last + 1, 8};
    for (size_t level = 1; level < q->levels.size(); ++level)
        q->levels[level] = {last - 1 - double(level), 3, last + 1 + double(level), 4};
    return q;
}

void batches(benchmark::State& state, bool flipColours)
{
    placeOrder ticket;
    ticket.findChild<QLineEdit*>(QStringLiteral("m_symbolEdit"))->setText(QStringLiteral("rb2510"));
    MarketQuoteBatch batch;
    for (int i = 0; i < 20; ++i)
        batch.append(record(QStringLiteral("x%1").arg(i), 3600));
    batch.append(record(QStringLiteral("rb2510"), 3600));
    const auto high = batch;
    batch.last() = record(QStringLiteral("rb2510"), 3400);
    const auto low = batch;
    bool up = true;
    for (auto _ : state) {
        ticket.onMarketDataReady(flipColours && !up ? low : high);
        up = !up;
    }
}

void steadyColours(benchmark::State& state)
{
    batches(state, false);
}
void flippingColours(benchmark::State& state)
{
    batches(state, true);
}

} // namespace

BENCHMARK(steadyColours);
BENCHMARK(flippingColours);

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
