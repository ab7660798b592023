// The recorder as a technician runs it: `ventrak-cli record` against
// `ventrak-sim` serving a 10.3 ECU and the gas controller on pseudo-terminals,
// which pace the bytes as a line does. Every link polls at the line's limit
// (no pause between exchanges). Measured from outside the recorder:
//   - its CPU, every thread of it (/proc/PID/task/*/schedstat), as a share
//     of one core;
//   - its read calls (/proc/PID/io, syscr: every read of the process, the
//     event loop's own wake-up reads included) per record its logs gained;
//   - its wake-ups (the voluntary context switches of every thread: each is
//     a sleep the thread woke from) per record. On a machine where a wake-up
//     is dear this, more than the calls, is what the CPU figure follows.
// Arg 0: the engine link alone (reads per engine exchange); arg 1: both links.
// VENTRAK_BENCH_SECONDS shortens the measured time (default 30 s).
#include "bench/BenchSupport.h"
#include "core/logs/LogFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace ventrak;

namespace {

using ventrak::bench::benchSeconds;
using ventrak::bench::forEachThread;
using ventrak::bench::processCpuNs;
using ventrak::bench::siblingBinary;

// Read calls the process `pid` has made so far.
double readCalls(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/io").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("syscr:"))
            return line.mid(6).trimmed().toDouble();
    return -1;
}

// Times the threads of `pid` alive now went to sleep and were woken.
double wakeUps(qint64 pid)
{
    double sum = 0;
    forEachThread(pid, QStringLiteral("status"), [&sum](const QString &, const QByteArray &text) {
        for (const QByteArray &line : text.split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                sum += line.mid(24).trimmed().toDouble();
    });
    return sum;
}

// Whole records in the diagnostic logs of `logDir`.
double recordsIn(const QString &logDir)
{
    double n = 0;
    const QDir dir(logDir);
    for (const QString &name : dir.entryList(QDir::Files)) {
        LogFile log;
        if (log.open(dir.filePath(name)))
            n += log.recordCount();
    }
    return n;
}

struct Sim {
    QProcess process;
    QString engine, gas;

    explicit Sim(bool withGas)
    {
        QStringList args{QStringLiteral("--engine"), QStringLiteral("10.3"), QStringLiteral("--seed"), QStringLiteral("5")};
        if (withGas)
            args << QStringLiteral("--gas");
        process.start(siblingBinary("ventrak-sim"), args);
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000 && out.count('\n') < (withGas ? 2 : 1)) {
            process.waitForReadyRead(100);
            out += process.readAllStandardOutput();
        }
        for (const QByteArray &line : out.split('\n')) {
            if (line.startsWith("engine: "))
                engine = QString::fromLocal8Bit(line.mid(8)).trimmed();
            else if (line.startsWith("gas: "))
                gas = QString::fromLocal8Bit(line.mid(5)).trimmed();
        }
    }
    ~Sim()
    {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }
};

void BM_RecorderOnPtys(benchmark::State &state)
{
    const bool withGas = state.range(0) != 0;
    // At the line's limit an engine exchange takes some 150 ms: a second
    // holds a few even in the smoke run.
    const double seconds = std::max(1.0, benchSeconds(30));
    const int settleMs = qEnvironmentVariableIsSet("VENTRAK_BENCH_SMOKE") ? 0 : 3000;
    for (auto _ : state) {
        Sim sim(withGas);
        if (sim.engine.isEmpty() || (withGas && sim.gas.isEmpty())) {
            state.SkipWithError("ventrak-sim did not start");
            return;
        }
        QTemporaryDir data;
        {
            QFile ini(data.filePath(QStringLiteral("Ventrak.ini")));
            if (!ini.open(QIODevice::WriteOnly)) {
                state.SkipWithError("no settings file");
                return;
            }
            QString text = QStringLiteral("[CONNECT]\r\nComport=%1\r\nSpeedEBK=0\r\nTimeOut=500\r\nVZ=0\r\n").arg(sim.engine);
            if (withGas)
                text += QStringLiteral("Comport2=%1\r\nSpeedGas=2\r\nTimeOut2=500\r\nVZ2=0\r\n").arg(sim.gas);
            text += QStringLiteral("[SYSTEM]\r\nBlokTyp=1\r\nTypDiagn=1\r\nTypDiagnG=1\r\n");
            ini.write(text.toUtf8());
        }
        QProcess recorder;
        QStringList args{QStringLiteral("record"), QStringLiteral("--data-dir"), data.path(), QStringLiteral("--engine"),
                         QStringLiteral("--seconds"), QString::number(int(seconds + settleMs / 1000.0 + 30))};
        if (withGas)
            args << QStringLiteral("--gas");
        recorder.start(siblingBinary("ventrak-cli"), args);
        if (!recorder.waitForStarted(5000)) {
            state.SkipWithError("ventrak-cli did not start");
            return;
        }
        const qint64 pid = recorder.processId();
        const QString logDir = data.filePath(QStringLiteral("LOG"));
        // Measured once both links poll: from the first record on, and after
        // the settling time.
        QElapsedTimer starting;
        starting.start();
        while (recordsIn(logDir) < (withGas ? 2 : 1) && starting.elapsed() < 20000)
            QThread::msleep(50);
        QThread::msleep(ulong(settleMs));
        const double cpu0 = processCpuNs(pid), reads0 = readCalls(pid), wakes0 = wakeUps(pid),
                     records0 = recordsIn(logDir);
        QElapsedTimer wall;
        wall.start();
        QThread::msleep(ulong(seconds * 1000));
        const double cpu1 = processCpuNs(pid), reads1 = readCalls(pid), wakes1 = wakeUps(pid),
                     records1 = recordsIn(logDir);
        const double elapsed = double(wall.nsecsElapsed()) / 1e9;
        recorder.terminate();
        recorder.waitForFinished(10000);
        const double records = records1 - records0;
        if (recorder.exitCode() != 0 || records <= 0) {
            state.SkipWithError("the recorder wrote no records");
            return;
        }
        state.SetIterationTime(elapsed);
        state.counters["cpu_percent_of_core"] = (cpu1 - cpu0) / 1e9 / elapsed * 100;
        state.counters["records_per_s"] = records / elapsed;
        state.counters["reads_per_exchange"] = reads0 >= 0 ? (reads1 - reads0) / records : -1;
        state.counters["wakeups_per_exchange"] = (wakes1 - wakes0) / records;
    }
}
BENCHMARK(BM_RecorderOnPtys)->ArgName("gas")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return ventrak::bench::runWithApplication(argc, argv);
}
