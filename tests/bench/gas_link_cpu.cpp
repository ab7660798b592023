// CPU time of the gas link's worker thread while it polls the simulated gas
// controller: the poll step runs on answers and on deadlines, never in a loop,
// so the thread sleeps between exchanges.
//
//   bench_gas_link_cpu [--benchmark_filter=...]
// Arguments: seconds measured, gasVzMs, speed code (0 = 9600 ... 4 = 115200).
#include "core/common/EventLoops.h"
#include "core/common/LinkThread.h"
#include "core/gas/GasLink.h"
#include "sim/SimBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QThread>
#include <benchmark/benchmark.h>
#include <ctime>

using namespace ventrak;

namespace {

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// CPU seconds used so far by the thread `thread`, read inside it.
double cpuOf(QThread *thread)
{
    QObject probe;
    probe.moveToThread(thread);
    double cpu = 0;
    QMetaObject::invokeMethod(&probe, [&] {
        cpu = threadCpuSeconds();
        probe.moveToThread(nullptr);
    }, Qt::BlockingQueuedConnection);
    probe.moveToThread(QThread::currentThread());
    return cpu;
}

// Runs the event loop for `ms`, asleep between events: processEvents with a
// time returns at once when nothing is pending, and a loop of it would spin
// a core and crowd out the worker it measures.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_GasWorkerCpuWhilePolling(benchmark::State &state)
{
    // VENTRAK_BENCH_SECONDS shortens the run (the smoke check of every benchmark).
    bool shortened = false;
    const double asked = qgetenv("VENTRAK_BENCH_SECONDS").toDouble(&shortened);
    const double seconds = shortened && asked > 0 ? asked : double(state.range(0));
    for (auto _ : state) {
        SharedState shared;
        shared.gasDiagType = 1;
        shared.gasVzMs = static_cast<int>(state.range(1));
        shared.gasTimeoutMs = 500;
        LinkThread<GasLink> link(QStringLiteral("gas-link"), [] { return makeDemoGasPort(); }, shared);
        QObject context;
        int answers = 0;
        QObject::connect(link.worker(), &GasLink::diagnosticReceived, &context,
                         [&](const GasDiagFrame &) { ++answers; });
        GasStartConfig config;
        config.speedCode = static_cast<int>(state.range(2));
        link.post([config](GasLink &l) { l.start(config, 0); });
        QElapsedTimer warm;
        warm.start();
        while (answers < 3 && warm.elapsed() < 10000)
            runFor(20);
        if (answers < 3) {
            state.SkipWithError("the simulated controller did not answer");
            return;
        }
        const int answers0 = answers;
        const double cpu0 = cpuOf(link.thread());
        QElapsedTimer wall;
        wall.start();
        runFor(int(seconds * 1000));
        const double cpu = cpuOf(link.thread()) - cpu0;
        const double elapsed = static_cast<double>(wall.elapsed()) / 1000.0;
        state.SetIterationTime(elapsed);
        state.counters["worker_cpu_percent_of_one_core"] = 100.0 * cpu / elapsed;
        state.counters["answers_per_s"] = (answers - answers0) / elapsed;
        state.counters["worker_cpu_us_per_answer"] = answers > answers0 ? 1e6 * cpu / (answers - answers0) : 0;
        link.stop();
    }
}

} // namespace

BENCHMARK(BM_GasWorkerCpuWhilePolling)
    ->ArgNames({"seconds", "vz_ms", "speed"})
    ->Args({5, 100, 2})
    ->Args({5, 0, 4})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The link threads run the event loop the programs give them.
    ventrak::choosePlainEventLoops(true);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
