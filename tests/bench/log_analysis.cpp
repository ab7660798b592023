// The analysis passes over a large log, each beside its baseline: the search
// for an expression over three fields against one plain pass that reads the
// same three fields through tabulated FieldReaders and compares them in C++;
// the scatter density of every record (10 million) against the same plain
// pass over two fields. The log: 10 million ".LOG1" records (1.18 GB); a
// smoke run (VENTRAK_BENCH_SMOKE) takes a fiftieth of it.
#include "core/logs/LogAnalysis.h"
#include "core/logs/LogCursor.h"
#include "core/logs/LogFields.h"
#include "core/logs/LogFile.h"
#include "core/logs/LogQuery.h"
#include "core/logs/LogRows.h"
#include "support/LogBuilder.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

using namespace ventrak;
using namespace Qt::StringLiterals;
using ventrak::testing::LogBuilder;

namespace {

const QString kConfig = QStringLiteral(VENTRAK_SOURCE_DIR "/data/CONFIG");
// Engine speed, throttle and the first lambda probe of the 10.3 table.
const QString kExpression = u"N > 3000 && THR > 60 && Alam1 < 0,5"_s;

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

int records()
{
    const int full = 10 * 1000 * 1000;
    return qEnvironmentVariableIsSet("VENTRAK_BENCH_SMOKE") ? full / 50 : full;
}

// Written once per run, then read from the page cache by every benchmark.
QString makeLog()
{
    const QString path = scratch().filePath(u"drive.log1"_s);
    if (QFile::exists(path))
        return path;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    const int all = records();
    constexpr int chunk = 20000;
    for (int start = 0; start < all; start += chunk) {
        LogBuilder b(u".LOG1"_s);
        for (int i = start; i < std::min(all, start + chunk); ++i) {
            const int r = b.addRecord(i % 5000 == 0);
            b.setWord(r, 13, 700 + (i * 37) % 5300); // N
            b.setWord(r, 23, (i * 13) % 1001);       // THR, tenths of %
            b.setWord(r, 31, (i * 7) % 1200);        // Alam1, thousandths of a volt
            b.setByte(r, 21, 40 + (i / 1000) % 130); // TWat
        }
        f.write(b.bytes());
    }
    return path;
}

struct Opened {
    LogFile log;
    QList<LogRow> rows;
    Opened()
    {
        QString error;
        if (!log.open(makeLog(), &error)) {
            std::fprintf(stderr, "cannot open the log: %s\n", qPrintable(error));
            std::abort();
        }
        rows = buildLogRows(log.kind(), kConfig);
    }
};

Opened &opened()
{
    static Opened o;
    return o;
}

void BM_SearchThreeFields(benchmark::State &state)
{
    Opened &o = opened();
    const auto query = LogQuery::parse(kExpression, o.rows);
    if (!query) {
        state.SkipWithError("the expression does not parse");
        return;
    }
    std::size_t found = 0;
    for (auto _ : state) {
        const LogSearchResult r = searchLog(o.log, o.rows, *query, {}, 0, o.log.lastRecord(),
                                            [](qint64, qint64) { return true; });
        found = r.records.size();
        benchmark::DoNotOptimize(r.records.data());
    }
    state.counters["records"] = double(o.log.recordCount());
    state.counters["found"] = double(found);
    state.counters["file_MB"] = double(o.log.fileSize()) / 1e6;
}
BENCHMARK(BM_SearchThreeFields)->Unit(benchmark::kMillisecond);

// The same three fields read through tabulated FieldReaders over the same
// records, compared by hand, the records kept the same way.
void BM_SearchThreeFieldsBaseline(benchmark::State &state)
{
    Opened &o = opened();
    const int n = LogQuery::rowOf(u"N"_s, o.rows), thr = LogQuery::rowOf(u"THR"_s, o.rows),
              lam = LogQuery::rowOf(u"Alam1"_s, o.rows);
    std::size_t found = 0;
    for (auto _ : state) {
        LogCursor cursor(o.log, LogCursor::kBulkBlock);
        FieldReader rn(cursor, o.rows.at(n).field), rt(cursor, o.rows.at(thr).field), rl(cursor, o.rows.at(lam).field);
        rn.tabulate();
        rt.tabulate();
        rl.tabulate();
        std::vector<int> hits;
        const int last = o.log.lastRecord();
        for (int r = 0; r <= last; ++r)
            if (rn.value(r, false) > 3000 && rt.value(r, false) > 60 && rl.value(r, false) < 0.5)
                hits.push_back(r);
        found = hits.size();
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["found"] = double(found);
}
BENCHMARK(BM_SearchThreeFieldsBaseline)->Unit(benchmark::kMillisecond);

// Engine speed against throttle, coloured by the count, over every record.
void BM_ScatterDensity(benchmark::State &state)
{
    Opened &o = opened();
    ScatterRequest req;
    req.xRow = LogQuery::rowOf(u"N"_s, o.rows);
    req.yRow = LogQuery::rowOf(u"THR"_s, o.rows);
    req.colourRow = state.range(0) ? LogQuery::rowOf(u"TWat"_s, o.rows) : -1;
    req.first = 0;
    req.last = o.log.lastRecord();
    qint64 points = 0;
    for (auto _ : state) {
        const ScatterDensity d = scatterDensity(o.log, o.rows, req, {}, [](qint64, qint64) { return true; });
        points = d.points;
        benchmark::DoNotOptimize(d.counts.data());
    }
    state.counters["points"] = double(points);
}
BENCHMARK(BM_ScatterDensity)->ArgName("coloured")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One plain pass over the two fields, binned by hand.
void BM_ScatterDensityBaseline(benchmark::State &state)
{
    Opened &o = opened();
    const int n = LogQuery::rowOf(u"N"_s, o.rows), thr = LogQuery::rowOf(u"THR"_s, o.rows);
    for (auto _ : state) {
        LogCursor cursor(o.log, LogCursor::kBulkBlock);
        FieldReader rx(cursor, o.rows.at(n).field), ry(cursor, o.rows.at(thr).field);
        rx.tabulate();
        ry.tabulate();
        std::vector<quint32> counts(400 * 300, 0);
        const int last = o.log.lastRecord();
        for (int r = 0; r <= last; ++r) {
            const int c = std::clamp(int((rx.value(r, false) - 700) / 5300 * 400), 0, 399);
            const int w = std::clamp(int(ry.value(r, false) / 100 * 300), 0, 299);
            ++counts[std::size_t(w) * 400 + std::size_t(c)];
        }
        benchmark::DoNotOptimize(counts.data());
    }
}
BENCHMARK(BM_ScatterDensityBaseline)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
