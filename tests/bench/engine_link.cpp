// Engine link speed: the worker's CPU time while polling, the delay from the
// moment a request is allowed to its write, exchanges per second against the
// line's limit, and the reads the receiver makes per exchange. Runs the real EngineLink against the in-process simulated
// ECU. Durations (seconds) can be shortened with VENTRAK_BENCH_SECONDS.
#include "bench/BenchSupport.h"
#include "core/common/EventLoops.h"
#include "core/common/LinkThread.h"
#include "core/engine/EngineLink.h"
#include "core/engine/EngineTableLoad.h"
#include "core/logs/DiagnosticLogs.h"
#include "sim/EngineEcuSim.h"
#include "sim/SimBench.h"
#include "support/CountingPort.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <vector>

using namespace ventrak;

namespace {

using ventrak::bench::benchSeconds;

// Builds the one application object on the first call and returns the same pointer afterwards, so
// main and each Run can call it freely. QCoreApplication keeps references to argc and argv, which
// is why they are static and not locals. The event loop choice comes before the construction.
QCoreApplication *app()
{
    static int argc = 1;
    static char name[] = "bench_engine_link";
    static char *argv[] = {name, nullptr};
    // The link thread runs the event loop the programs give it.
    choosePlainEventLoops(true);
    static QCoreApplication *a = new QCoreApplication(argc, argv);
    return a;
}

// CPU time of the calling thread alone, so it has to run on the thread being measured; workerCpu()
// sees to that.
double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// One link polling a simulated ECU, ready to measure once constructed. Member order matters:
// thread is declared after the state, logs, queue and bench it uses, so it is destroyed before
// them, and context comes last so that its destruction disconnects the recording lambdas before
// the mutex and vectors they touch are gone.
struct Run {
    SharedState shared;
    QTemporaryDir tmp;
    DiagnosticLogs logs{tmp.path()};
    ControlQueue queue;
    std::shared_ptr<sim::SimBench> bench = sim::SimBench::create();
    std::unique_ptr<LinkThread<EngineLink>> thread;
    // Not an owner: the factory hands the port itself to the link and leaves only its address here
    // for reading the counts.
    std::atomic<testing::CountingPort *> port{nullptr};
    std::mutex mutex;
    std::vector<qint64> delaysUs;
    long exchanges = 0;
    // Steady clock time of each decoded answer, in microseconds; only differences between entries
    // mean anything.
    std::vector<qint64> answerAtUs;
    QObject context;

    Run(int speedCode, int vzMs)
    {
        app();
        shared.vzMs = vzMs;
        shared.timeoutMs = 500;
        shared.tiniL = 25;
        shared.twupRest = 25;
        shared.ecuType = 2;
        shared.diagType = 1;
        const QString config = QCoreApplication::applicationDirPath() + QStringLiteral("/CONFIG");
        thread = std::make_unique<LinkThread<EngineLink>>(QStringLiteral("engine-link"), 
            shared, logs, queue,
            [this] {
                // The ECU answers at once: only the line's own time remains.
                sim::EngineEcuSim::Options options;
                options.answerDelayMs = 0;
                auto p = std::make_unique<testing::CountingPort>(bench->portTo(
                    std::make_unique<sim::EngineEcuSim>(bench->car(), sim::EcuModel::M113, options), {},
                    QStringLiteral("SIM")));
                // Has to come before the return, whose move leaves p null.
                port.store(p.get());
                return std::unique_ptr<SerialPort>(std::move(p));
            },
            [speedCode] {
                EngineLinkSettings s;
                s.portName = QStringLiteral("SIM");
                s.speedCode = speedCode;
                return s;
            },
            [config](int model, int diag) { return loadEngineTables(config, model, diag); });
        // Direct connections run these lambdas in the emitting thread, hence the mutex. A queued
        // delivery to context would wait for an event loop on the benchmark's thread, which just
        // sleeps while measuring.
        QObject::connect(
            thread->worker(), &EngineLink::requestWritten, &context,
            [this](const QByteArray &, qint64 allowed, qint64 written) {
                std::lock_guard lock(mutex);
                delaysUs.push_back(written - allowed);
            },
            Qt::DirectConnection);
        QObject::connect(
            thread->worker(), &EngineLink::diagnosticsDecoded, &context,
            [this](const EngineDiagBatch &) {
                std::lock_guard lock(mutex);
                ++exchanges;
                answerAtUs.push_back(std::chrono::duration_cast<std::chrono::microseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
            },
            Qt::DirectConnection);
        // Started only after both signals are connected, so no early emission is missed.
        thread->post([](EngineLink &l) { l.start(); });
        while (thread->worker()->state() != EngineLink::State::Polling)
            QThread::msleep(5);
        QThread::msleep(200); // settle
        // Drops what start-up and settling recorded, so delays, answers and port reads all count
        // from the same moment.
        std::lock_guard lock(mutex);
        delaysUs.clear();
        exchanges = 0;
        answerAtUs.clear();
        port.load()->resetCounts();
    }

    // Reads of the port per answer taken since the counts were last reset.
    double readsPerExchange()
    {
        std::lock_guard lock(mutex);
        return exchanges > 0 ? double(port.load()->reads()) / double(exchanges) : 0;
    }

    // Runs the clock read inside the worker's thread and waits for it, which keeps the reference
    // to the local cpu valid. Calling this from the worker's own thread would deadlock.
    double workerCpu()
    {
        double cpu = 0;
        QMetaObject::invokeMethod(thread->worker(), [&cpu] { cpu = threadCpuSeconds(); },
                                  Qt::BlockingQueuedConnection);
        return cpu;
    }
};

void BM_WorkerCpuWhilePolling(benchmark::State &state)
{
    const double seconds = benchSeconds(60);
    for (auto _ : state) {
        Run run(0, 100);
        const double cpu0 = run.workerCpu();
        const auto t0 = std::chrono::steady_clock::now();
        QThread::msleep(ulong(seconds * 1000));
        const double cpu = run.workerCpu() - cpu0;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(wall);
        // For example, 0.3 s of CPU over 60 s of wall time gives 0.5.
        state.counters["cpu_percent_of_core"] = cpu / wall * 100;
        state.counters["exchanges"] = double(run.exchanges);
        state.counters["reads_per_exchange"] = run.readsPerExchange();
    }
}
BENCHMARK(BM_WorkerCpuWhilePolling)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_RequestDelay(benchmark::State &state)
{
    const double seconds = benchSeconds(20);
    for (auto _ : state) {
        Run run(0, 20);
        QThread::msleep(ulong(seconds * 1000));
        std::vector<qint64> d;
        {
            // Copied under the lock because the link goes on polling, and appending, while the
            // copy is sorted.
            std::lock_guard lock(run.mutex);
            d = run.delaysUs;
        }
        std::sort(d.begin(), d.end());
        state.SetIterationTime(seconds);
        if (d.empty())
            continue;
        state.counters["requests"] = double(d.size());
        // With 1000 delays the median is element 500 and p99 element 990; with 10 delays p99 is
        // element 9, the same as the maximum.
        state.counters["median_us"] = double(d[d.size() / 2]);
        state.counters["p99_us"] = double(d[std::min(d.size() - 1, d.size() * 99 / 100)]);
        state.counters["max_us"] = double(d.back());
    }
}
BENCHMARK(BM_RequestDelay)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The line's limit for one extended exchange: request 6 bytes (echoed on the
// single wire) and answer 123 bytes, 10 bit times a byte, plus vzMs.
void BM_ExchangesPerSecond(benchmark::State &state)
{
    const int speedCode = int(state.range(0));
    // Any speed code other than 1 or 2 runs at 10400 baud.
    const int baud = speedCode == 1 ? 38400 : speedCode == 2 ? 57600 : 10400;
    const int vzMs = 20;
    const double seconds = benchSeconds(10);
    for (auto _ : state) {
        Run run(speedCode, vzMs);
        QThread::msleep(ulong(seconds * 1000));
        std::vector<qint64> at;
        {
            std::lock_guard lock(run.mutex);
            at = run.answerAtUs;
        }
        // At 10400 baud, 1290 bits take about 124 ms; with the 20 ms pause that is 144 ms, a limit
        // of about 6.9 exchanges per second. At 57600 baud it is about 42 ms, or 23.6 per second.
        const double perExchange = 129.0 * 10 / baud + vzMs / 1000.0;
        // Whole exchanges between the first and the last answer seen.
        const double rate = at.size() < 2 ? 0 : double(at.size() - 1) / (double(at.back() - at.front()) / 1e6);
        state.SetIterationTime(seconds);
        state.counters["baud"] = baud;
        state.counters["exchanges_per_s"] = rate;
        state.counters["line_limit_per_s"] = 1 / perExchange;
        state.counters["percent_of_limit"] = rate * perExchange * 100;
        state.counters["reads_per_exchange"] = run.readsPerExchange();
    }
}
BENCHMARK(BM_ExchangesPerSecond)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

// The application has its own argument array, so benchmark::Initialize can parse and strip the
// real one without affecting it.
int main(int argc, char **argv)
{
    app(); // before any simulator thread starts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
