#pragma once

// What the benchmarks that run links or programs for a while share.
#include <QByteArray>
#include <QCoreApplication>
#include <QString>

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

} // namespace ventrak::bench
