#pragma once

// What the benchmarks that run links or programs for a while share.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>

namespace ventrak::bench {

// The seconds a timed run measures: VENTRAK_BENCH_SECONDS when set (the
// smoke run shortens every run with it), else `fallback`.
inline double benchSeconds(double fallback)
{
    bool ok = false;
    const double s = qgetenv("VENTRAK_BENCH_SECONDS").toDouble(&ok);
    return ok && s > 0 ? s : fallback;
}

// A program built beside the benchmark (ventrak, ventrak-cli, ventrak-sim).
inline QString siblingBinary(const char *name)
{
    return QCoreApplication::applicationDirPath() + u'/' + QLatin1StringView(name);
}

// Calls `take(tid, contents)` with the file /proc/PID/task/TID/`file` of
// every thread of `pid` alive now.
template <typename Take>
void forEachThread(qint64 pid, const QString &file, Take take)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(tid + u'/' + file));
        if (f.open(QIODevice::ReadOnly))
            take(tid, f.readAll());
    }
}

// The CPU nanoseconds a thread's schedstat gives.
inline double schedstatCpuNs(const QByteArray &schedstat) { return schedstat.split(' ').value(0).toDouble(); }

// CPU nanoseconds of every thread of `pid` alive now.
inline double processCpuNs(qint64 pid)
{
    double sum = 0;
    forEachThread(pid, QStringLiteral("schedstat"),
                  [&sum](const QString &, const QByteArray &text) { sum += schedstatCpuNs(text); });
    return sum;
}

// The main of a benchmark that starts programs: QProcess wants an
// application object.
inline int runWithApplication(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace ventrak::bench
