// Trade callbacks over real UDP on 127.0.0.1 into the real receiver and the
// real dispatcher, whose targets only count what reaches them.
//
//   BM_UnpacedBurst      20,000 mixed datagrams sent as fast as one thread can;
//                        the counter "lost" must be 0
//   BM_Sustained         datagrams paced at the given rate for two seconds;
//                        "lost" must be 0 and "dispatched_per_s" near the rate
//   BM_DecodeDatagram    the decoding alone, per mixed datagram
//
// Run a Release build: build-release/bench/bench_callbacks

#include "app/callbacks/CallbackDispatcher.h"
#include "app/callbacks/CallbackReceiver.h"
#include "catalogue/InstrumentConfig.h"
#include "widgets/SoundSeam.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTextCodec>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
// Builds one comma-joined GBK datagram of `count` fields. The type takes field 0, `fields` gives
// the others by index, and an index it leaves out stays empty: type "T", count 4 and {2: "x"} give
// "T,,x,". Entries at 0, or at `count` and beyond, are ignored.
QByteArray datagram(const QString& type, int count, const QMap<int, QString>& fields)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << (i == 0 ? type : fields.value(i));
    return QTextCodec::codecForName("GBK")->fromUnicode(parts.join(QLatin1Char(',')));
}

// Orders, fills, position details and account answers, as a library sends them after a fill.
std::vector<QByteArray> mixedDatagrams(int count)
{
    std::vector<QByteArray> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        // The four kinds take turns, so a count divisible by four holds equal shares, and n gives
        // each datagram of a run its own number.
        switch (i % 4) {
        case 0:
            out.push_back(datagram(QStringLiteral("OnRtnOrder"), 52,
                                   {{3, "rb2610"},
                                    {7, "0"},
                                    {8, "0"},
                                    {10, "3521"},
                                    {11, "2"},
                                    {23, "SHFE"},
                                    {33, n},
                                    {35, "3"},
                                    {39, "20261220"},
                                    {40, "09:30:01"},
                                    {51, "未成交"}}));
            break;
        case 1:
            out.push_back(datagram(QStringLiteral("OnRtnTrade"), 23,
                                   {{3, "rb2610"}, {6, "SHFE"}, {7, n}, {8, "0"}, {14, "0"}, {16, "3521"}, {17, "2"}}));
            break;
        case 2:
            out.push_back(datagram(QStringLiteral("OnRspQryInvestorPositionDetail"), 31,
                                   {{3, "1"},
                                    {4, "0"},
                                    {5, "20261220"},
                                    {6, n},
                                    {7, "2"},
                                    {8, "3521"},
                                    {9, "20261220"},
                                    {12, "SHFE"},
                                    {28, "rb2610"},
                                    {30, "false"}}));
            break;
        default:
            out.push_back(datagram(QStringLiteral("OnRspQryTradingAccount"), 22, {{6, n}, {15, "1000"}}));
        }
    }
    return out;
}

// Counts the calls that reach its four targets. The lambdas capture `this`, so the object must
// stay in place for as long as the dispatcher may call them. The count is a plain integer without
// a lock, so the targets must run on the thread that calls drain.
struct Counting {
    qint64 dispatched = 0;
    CallbackDispatcher::Targets targets()
    {
        CallbackDispatcher::Targets t;
        t.addOrderRecord = [this](const QMap<QString, QString>&) { ++dispatched; };
        t.updateFillRecord = [this](const QMap<QString, QString>&) { ++dispatched; };
        t.updatePositionDetail = [this](const QMap<QString, QString>&) { ++dispatched; };
        t.setStaticEquity = [this](double) { ++dispatched; };
        return t;
    }
};

// A plain socket on a thread of its own stands in for the trading library.
class Sender {
public:
    explicit Sender(quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        m_to.sin_family = AF_INET;
        // sockaddr_in takes the port and the address in network byte order.
        m_to.sin_port = htons(port);
        m_to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~Sender() { ::close(m_fd); }
    void send(const QByteArray& bytes)
    {
        ::sendto(m_fd, bytes.constData(), static_cast<size_t>(bytes.size()), 0,
                 reinterpret_cast<const sockaddr*>(&m_to), sizeof m_to);
    }

private:
    int m_fd = -1;
    sockaddr_in m_to{};
};

// Runs the receiver's batches into the dispatcher until `expected` arrived or nothing came for a second.
qint64 drain(CallbackReceiver& receiver, CallbackDispatcher& dispatcher, Counting& counting, qint64 expected,
             const std::function<bool()>& senderDone)
{
    // Measures the time since the last progress, not the length of the whole run.
    QElapsedTimer quiet;
    quiet.start();
    while (counting.dispatched < expected) {
        // Gives this thread's Qt events up to 5 ms before the next batch is taken.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 before = counting.dispatched;
        for (const CallbackDatagram& d : receiver.takePending())
            dispatcher.dispatch(d);
        // While the sender still runs, the quiet time keeps restarting, so a pause in sending
        // cannot end the loop. Once it is done, more than 1000 ms without a dispatch ends it, and
        // the caller counts the shortfall as lost.
        if (counting.dispatched != before || !senderDone())
            quiet.restart();
        else if (quiet.elapsed() > 1000)
            break;
    }
    return counting.dispatched;
}

void BM_UnpacedBurst(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    // Built once, before the timed loop, so that encoding the datagrams is not measured.
    const std::vector<QByteArray> burst = mixedDatagrams(count);
    qint64 lost = 0;
    for (auto _ : state) {
        // Counter, dispatcher and receiver are new in each iteration, so the count starts at 0 and
        // leftovers of one burst do not enter the next.
        Counting counting;
        CallbackDispatcher dispatcher(counting.targets());
        CallbackReceiver receiver;
        if (!receiver.start(0)) {
            state.SkipWithError("bind failed");
            return;
        }
        // Written by the sender thread after its last send and read by drain on this one, hence
        // atomic.
        std::atomic<bool> done{false};
        std::thread sender([&] {
            Sender s(receiver.localPort());
            for (const QByteArray& bytes : burst)
                s.send(bytes);
            done = true;
        });
        const qint64 got = drain(receiver, dispatcher, counting, count, [&] { return done.load(); });
        // The thread uses locals of this iteration by reference and must be joined before they go;
        // destroying a joinable std::thread would end the program.
        sender.join();
        // Adds up over the iterations: 3 missing in one burst and 2 in another report 5.
        lost += count - got;
    }
    state.counters["lost"] = static_cast<double>(lost);
    state.SetItemsProcessed(state.iterations() * count);
}
// Real time is used because the sending happens on another thread, which this thread's CPU time
// would leave out. An iteration that loses datagrams also includes drain's quiet second.
BENCHMARK(BM_UnpacedBurst)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The rate must be at least 1000, since a slice of 0 datagrams would make the modulo below divide
// by zero. Whole thousands keep the pace exact: 1500 would give slices of 1, which is 1000 per
// second.
void BM_Sustained(benchmark::State& state)
{
    const int rate = static_cast<int>(state.range(0));
    const int seconds = 2;
    // A rate of 50000 makes 100,000 datagrams here.
    const std::vector<QByteArray> all = mixedDatagrams(rate * seconds);
    qint64 lost = 0;
    double perSecond = 0;
    for (auto _ : state) {
        Counting counting;
        CallbackDispatcher dispatcher(counting.targets());
        CallbackReceiver receiver;
        if (!receiver.start(0)) {
            state.SkipWithError("bind failed");
            return;
        }
        std::atomic<bool> done{false};
        QElapsedTimer clock;
        clock.start();
        std::thread sender([&] {
            Sender s(receiver.localPort());
            // One slice every millisecond.
            const int perSlice = rate / 1000;
            const auto start = std::chrono::steady_clock::now();
            for (std::size_t i = 0; i < all.size(); ++i) {
                // At a rate of 50000 a slice is 50 datagrams, so index 100 waits until start + 2
                // ms. Because the times are absolute, a late wake-up does not push back the later
                // slices; the sender catches up.
                if (i % static_cast<std::size_t>(perSlice) == 0)
                    std::this_thread::sleep_until(start + std::chrono::milliseconds(i / perSlice));
                s.send(all[i]);
            }
            done = true;
        });
        const qint64 got =
            drain(receiver, dispatcher, counting, static_cast<qint64>(all.size()), [&] { return done.load(); });
        // Taken before the join, so it covers the time from just before the sender started until
        // drain returned.
        const double elapsed = clock.nsecsElapsed() / 1e9;
        sender.join();
        lost += static_cast<qint64>(all.size()) - got;
        // Overwritten each time, as is "read" below, so both report the last iteration, while lost
        // is a sum. When datagrams are lost, elapsed includes the quiet second and the rate drops
        // as well.
        perSecond = got / elapsed;
        state.counters["read"] = static_cast<double>(receiver.reader()->receivedCount());
    }
    state.counters["lost"] = static_cast<double>(lost);
    state.counters["dispatched_per_s"] = perSecond;
}
BENCHMARK(BM_Sustained)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_DecodeDatagram(benchmark::State& state)
{
    // 100 datagrams of each kind, decoded in turn, so the result is an average over the mix.
    const std::vector<QByteArray> mixed = mixedDatagrams(400);
    std::size_t i = 0;
    for (auto _ : state) {
        // Nothing else uses the decoded result; this keeps the compiler from dropping the work.
        benchmark::DoNotOptimize(decodeCallbackDatagram(mixed[i], false));
        i = (i + 1) % mixed.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeDatagram);
} // namespace

int main(int argc, char** argv)
{
    // Must exist before the benchmarks run, as drain processes Qt events.
    QCoreApplication app(argc, argv);
    // Order callbacks go past the first order query, as during trading.
    InstrumentConfig::instance()->setLastOrderQueryTime(QStringLiteral("20261220090000"));
    InstrumentConfig::instance()->setSimulation(true);
    // No sound device on a build machine: the sound is asked for, not played.
    if (qEnvironmentVariableIsEmpty("BENCH_REAL_SOUND"))
        SoundSeam::setHandler([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    // Comes after the settings above, which are process-wide and shared by the benchmarks.
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
