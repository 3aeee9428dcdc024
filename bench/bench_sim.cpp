// The simulated market-data feed at both of its ends, with every listed
// contract of sim/allContracts.csv subscribed (867: the whole market).
//
//   BM_FrontStep         one market step of the real front, as its timer takes
//                        it, with 1 or 2 market-data connections that each
//                        subscribed every contract: the walk, the ticks and
//                        their writes to the sockets. Every tick of a step is
//                        stamped with the step's instant, so this is also how
//                        far apart the first and the last tick of a step leave.
//                        The clients read the step outside the timing.
//   BM_TickToJsonObject  one tick serialized the general way: SimMarket's
//                        QJsonObject, then QJsonDocument's compact text
//   BM_TickEventWriter   one tick by the front's writer
//   BM_LineByJsonDocument one tick line read the general way, as the stand-in
//                        market-data library did for every line: a copy of the
//                        line, QJsonDocument, the event's object,
//                        TickRecordFill::fromJson into the 576-byte record
//   BM_LineByTickReader  the same line by the library's tick reader
//
// Items per second is ticks per second.

#include "sim/core/ContractList.h"
#include "sim/core/SimMarket.h"
#include "sim/core/TickEventReader.h"
#include "sim/core/TickEventWriter.h"
#include "sim/core/TickRecordFill.h"
#include "sim/front/SimFront.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {
QString contractsPath()
{
    return QStringLiteral(KORVEL_SOURCE_DIR "/sim/allContracts.csv");
}

const ContractList& contracts()
{
    static ContractList list;
    if (list.size() == 0)
        list.load(contractsPath());
    return list;
}

// Lines (newlines) a client has received so far.
struct Client {
    std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
    long long lines = 0;

    void read()
    {
        const QByteArray bytes = socket->readAll();
        lines += bytes.count('\n');
    }
};

bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void BM_FrontStep(benchmark::State& state)
{
    QTemporaryDir dir;
    SimFrontOptions options;
    options.tradePort = 0;
    options.marketDataPort = 0;
    options.contractsPath = contractsPath();
    options.statePath = dir.filePath(QStringLiteral("state.json"));
    options.tickMs = 0; // the benchmark takes the steps
    options.seed = 7;
    SimFront front(options);
    QString error;
    if (!front.start(&error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    const QStringList codes = contracts().codes();
    QJsonArray instruments;
    for (const QString& code : codes)
        instruments.append(code);
    const QByteArray subscribe =
        QJsonDocument(QJsonObject{{"op", "setSubscriptions"}, {"id", 2}, {"instruments", instruments}})
            .toJson(QJsonDocument::Compact) +
        '\n';
    std::vector<Client> clients(static_cast<std::size_t>(state.range(0)));
    for (Client& client : clients) {
        client.socket->connectToHost(QStringLiteral("127.0.0.1"), front.marketDataPort());
        QObject::connect(client.socket.get(), &QTcpSocket::readyRead, [&client] { client.read(); });
        client.socket->write("{\"op\":\"login\",\"id\":1}\n");
        client.socket->write(subscribe);
    }
    // The login's reply, the subscription's reply and a quote per contract.
    const long long ready = 2 + codes.size();
    auto allHave = [&clients](long long lines) {
        for (const Client& client : clients) {
            if (client.lines < lines)
                return false;
        }
        return true;
    };
    if (!pumpUntil([&] { return allHave(ready); })) {
        state.SkipWithError("the front did not answer the subscriptions");
        return;
    }
    long long expected = ready;
    for (auto _ : state) {
        front.stepMarket();
        state.PauseTiming();
        expected += codes.size();
        if (!pumpUntil([&] { return allHave(expected); })) {
            state.SkipWithError("a step did not reach every client");
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * codes.size());
    state.counters["contracts"] = codes.size();
}
BENCHMARK(BM_FrontStep)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A market whose quotes have moved a little, as a session's are.
SimMarket& market()
{
    static SimMarket moving(&contracts(), 11);
    static bool stepped = false;
    if (!stepped) {
        const QDateTime now = QDateTime::currentDateTime();
        for (const QString& code : contracts().codes()) {
            for (int i = 0; i < 20; ++i)
                moving.step(code, now);
        }
        stepped = true;
    }
    return moving;
}

void BM_TickToJsonObject(benchmark::State& state)
{
    const QStringList codes = contracts().codes();
    const QString day = QStringLiteral("20270302");
    int i = 0;
    for (auto _ : state) {
        QJsonObject event;
        event.insert(QStringLiteral("event"), QStringLiteral("tick"));
        event.insert(QStringLiteral("tick"), market().tickJson(codes.at(i++ % codes.size()), day));
        QByteArray bytes = QJsonDocument(event).toJson(QJsonDocument::Compact);
        bytes.append('\n');
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TickToJsonObject);

void BM_TickEventWriter(benchmark::State& state)
{
    const QStringList codes = contracts().codes();
    const QString day = QStringLiteral("20270302");
    QByteArray out;
    out.reserve(1 << 20);
    int i = 0;
    for (auto _ : state) {
        if (out.size() > (1 << 20) - 2048)
            out.resize(0);
        TickEventWriter::append(out, *market().quote(codes.at(i++ % codes.size())), day);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TickEventWriter);

// A read buffer of tick lines, as the library's socket thread holds it.
QByteArray tickLines()
{
    QByteArray lines;
    for (const QString& code : contracts().codes())
        TickEventWriter::append(lines, *market().quote(code), QStringLiteral("20270302"));
    return lines;
}

std::vector<std::pair<int, int>> lineSpans(const QByteArray& lines)
{
    std::vector<std::pair<int, int>> spans;
    int start = 0;
    for (int newline = lines.indexOf('\n'); newline >= 0; newline = lines.indexOf('\n', start)) {
        spans.emplace_back(start, newline - start);
        start = newline + 1;
    }
    return spans;
}

void BM_LineByJsonDocument(benchmark::State& state)
{
    const QByteArray lines = tickLines();
    const auto spans = lineSpans(lines);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& span = spans[i++ % spans.size()];
        const QByteArray line = lines.mid(span.first, span.second);
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        if (!event.value(QStringLiteral("id")).isDouble() &&
            event.value(QStringLiteral("event")).toString() == QLatin1String("tick")) {
            const MarketTick tick = TickRecordFill::fromJson(event.value(QStringLiteral("tick")).toObject());
            benchmark::DoNotOptimize(&tick);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LineByJsonDocument);

void BM_LineByTickReader(benchmark::State& state)
{
    const QByteArray lines = tickLines();
    const auto spans = lineSpans(lines);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& span = spans[i++ % spans.size()];
        MarketTick tick;
        if (!TickEventReader::read(lines.constData() + span.first, static_cast<std::size_t>(span.second), &tick)) {
            state.SkipWithError("the reader declined a tick line of the front");
            break;
        }
        benchmark::DoNotOptimize(&tick);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LineByTickReader);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
