// The live display as a technician leaves it running: `ventrak --demo`
// offscreen with both links polling their built-in simulators, the main
// grid, the engine's three charts and the gas diagnostics window on (the
// menu items scripts/display-cost triggers). Measured from outside the
// process, after it settled:
//   - its CPU, every thread of it (the simulators run in it too), as a share
//     of one core, and the share of the threads of each name;
//   - its resident memory at the start and at the end of the measured time,
//     and the growth per minute between them.
// VENTRAK_BENCH_SECONDS shortens the measured time (default 60 s).
#include "bench/BenchSupport.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace {

using ventrak::bench::benchSeconds;
using ventrak::bench::forEachThread;
using ventrak::bench::schedstatCpuNs;
using ventrak::bench::siblingBinary;

struct Thread {
    QString name;
    double cpuNs = 0;
};

// Each thread of `pid` alive now by its id: its name and CPU nanoseconds.
QMap<QString, Thread> threads(qint64 pid)
{
    QMap<QString, Thread> out;
    forEachThread(pid, QStringLiteral("schedstat"), [&](const QString &tid, const QByteArray &text) {
        QFile comm(QStringLiteral("/proc/%1/task/%2/comm").arg(pid).arg(tid));
        if (comm.open(QIODevice::ReadOnly))
            out[tid] = {QString::fromUtf8(comm.readAll()).trimmed(), schedstatCpuNs(text)};
    });
    return out;
}

// Resident memory of `pid` in MB; negative when it is gone.
double residentMB(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

// A counter's name for a thread's name: "Thread (pooled)" -> "Thread_pooled".
std::string counterName(const QString &thread)
{
    QString name = thread;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    name.remove(QRegularExpression(QStringLiteral("^_+|_+$")));
    return "cpu_percent_" + (name.isEmpty() ? std::string("unnamed") : name.toStdString());
}

void BM_LiveDemo(benchmark::State &state)
{
    const bool smoke = qEnvironmentVariableIsSet("VENTRAK_BENCH_SMOKE");
    // The links poll every few hundred milliseconds: a second holds several
    // answers even in the smoke run.
    const double seconds = std::max(1.0, benchSeconds(60));
    // Start-up, the links' connection and the first drawing of every window
    // are over by then.
    const int settleMs = smoke ? 1500 : 10000;
    for (auto _ : state) {
        QTemporaryDir data;
        QProcess demo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        demo.setProcessEnvironment(env);
        demo.setStandardOutputFile(QProcess::nullDevice());
        demo.setStandardErrorFile(QProcess::nullDevice());
        demo.start(siblingBinary("ventrak"),
                   {QStringLiteral("--demo"), QStringLiteral("--data-dir"), data.path(), QStringLiteral("--run"),
                    QStringLiteral("mmnStartMikas,mmnStartGaz,mmnMalGrafM,mmnWinDiagG")});
        if (!demo.waitForStarted(5000)) {
            state.SkipWithError("ventrak did not start");
            return;
        }
        const qint64 pid = demo.processId();
        QThread::msleep(ulong(settleMs));
        if (demo.state() != QProcess::Running) {
            state.SkipWithError("ventrak ended before it was measured");
            return;
        }
        const QMap<QString, Thread> before = threads(pid);
        const double rss0 = residentMB(pid);
        QElapsedTimer wall;
        wall.start();
        QThread::msleep(ulong(seconds * 1000));
        const QMap<QString, Thread> after = threads(pid);
        const double rss1 = residentMB(pid);
        const double elapsed = double(wall.nsecsElapsed()) / 1e9;
        const bool ran = demo.state() == QProcess::Running;
        demo.terminate();
        if (!demo.waitForFinished(10000)) {
            demo.kill();
            demo.waitForFinished(5000);
        }
        if (!ran || rss0 < 0 || rss1 < 0) {
            state.SkipWithError("ventrak ended while it was measured");
            return;
        }
        state.SetIterationTime(elapsed);
        // What each thread alive at the end spent since the start (all of it
        // for one started meanwhile), summed by name: the pool's threads
        // share one.
        QMap<QString, double> byName;
        double all = 0;
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const double ns = it->cpuNs - before.value(it.key()).cpuNs;
            byName[it->name] += ns;
            all += ns;
        }
        state.counters["cpu_percent_of_core"] = all / 1e9 / elapsed * 100;
        state.counters["threads"] = double(after.size());
        for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
            if (it.value() > 0)
                state.counters[counterName(it.key())] = it.value() / 1e9 / elapsed * 100;
        }
        state.counters["rss_start_MB"] = rss0;
        state.counters["rss_end_MB"] = rss1;
        state.counters["rss_growth_MB_per_min"] = (rss1 - rss0) / elapsed * 60;
    }
}
BENCHMARK(BM_LiveDemo)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return ventrak::bench::runWithApplication(argc, argv);
}
