// The ticket's cost per market-data batch: the ladder texts, the price fill and
// the price colours, with prices that keep their colour and prices that flip it.
#include "ticket/placeOrder.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QMap<QString, QString> record(const QString& contract, double last)
{
    QMap<QString, QString> r;
    r.insert(QStringLiteral("contract"), contract);
    r.insert(QStringLiteral("lastPrice"), QString::number(last));
    r.insert(QStringLiteral("preSettle"), QStringLiteral("3500"));
    r.insert(QStringLiteral("bidPrice"), QString::number(last - 1));
    r.insert(QStringLiteral("askPrice"), QString::number(last + 1));
    r.insert(QStringLiteral("bidVolume"), QStringLiteral("12"));
    r.insert(QStringLiteral("askVolume"), QStringLiteral("8"));
    r.insert(QStringLiteral("upperLimit"), QStringLiteral("3850"));
    r.insert(QStringLiteral("lowerLimit"), QStringLiteral("3150"));
    for (int level = 2; level <= 5; ++level) {
        r.insert(QStringLiteral("bidPrice%1").arg(level), QString::number(last - level));
        r.insert(QStringLiteral("askPrice%1").arg(level), QString::number(last + level));
        r.insert(QStringLiteral("bidVolume%1").arg(level), QStringLiteral("3"));
        r.insert(QStringLiteral("askVolume%1").arg(level), QStringLiteral("4"));
    }
    return r;
}

void batches(benchmark::State& state, bool flipColours)
{
    placeOrder ticket;
    ticket.findChild<QLineEdit*>(QStringLiteral("m_symbolEdit"))->setText(QStringLiteral("rb2510"));
    QList<QMap<QString, QString>> batch;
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
