// The log explorer's work on large logs, each against a bare baseline of the
// same run: opening a 1 GB log against opening the file and taking its size;
// the array export of 1,000,000 ".LOGS12" records against one plain pass that
// reads the same fields; the xlsx export of 100,000 records against
// libxlsxwriter writing the same cells alone.
#include "core/logs/ArrayExport.h"
#include "core/logs/LogExport.h"
#include "core/logs/LogFile.h"
#include "core/logs/LogRows.h"
#include "support/LogBuilder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <unistd.h>

using namespace ventrak;
using namespace Qt::StringLiterals;
using ventrak::testing::LogBuilder;

namespace {

const QString kConfig = QStringLiteral(VENTRAK_SOURCE_DIR "/data/CONFIG");

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// A ".LOGS12" log of `records` records with varied speed, pressure and Klav.
QString makeLog12(int records, const QString &name)
{
    const QString path = scratch().filePath(name + u".logs12"_s);
    if (QFile::exists(path))
        return path;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    constexpr int chunk = 10000;
    for (int start = 0; start < records; start += chunk) {
        LogBuilder b(u".LOGS12"_s);
        for (int i = start; i < std::min(records, start + chunk); ++i) {
            const int r = b.addRecord(i % 1000 == 0);
            b.setWord(r, 13, 700 + (i * 37) % 5000);
            b.setWord(r, 25, 200 + (i * 13) % 500);
            b.setWord(r, 33, 9000 + (i * 7) % 2000);
        }
        f.write(b.bytes());
    }
    return path;
}

// 1 GB: the first and last records written, the rest a hole.
QString makeSparseGigabyteLog()
{
    const QString path = scratch().filePath(u"big.logs12"_s);
    if (QFile::exists(path))
        return path;
    LogBuilder b(u".LOGS12"_s);
    b.addRecord();
    const qint64 records = (qint64(1) << 30) / 160;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(b.bytes());
    f.resize((records - 1) * 160);
    f.seek((records - 1) * 160);
    f.write(b.bytes());
    return path;
}

void BM_OpenGigabyteLog(benchmark::State &state)
{
    const QString path = makeSparseGigabyteLog();
    for (auto _ : state) {
        LogFile log;
        const bool ok = log.open(path);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(log.lastRecord());
    }
}
BENCHMARK(BM_OpenGigabyteLog)->Unit(benchmark::kMicrosecond);

void BM_OpenGigabyteBaseline(benchmark::State &state)
{
    const QString path = makeSparseGigabyteLog();
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(f.size());
    }
}
BENCHMARK(BM_OpenGigabyteBaseline)->Unit(benchmark::kMicrosecond);

void BM_ArrayExportMillion(benchmark::State &state)
{
    LogFile log;
    log.open(makeLog12(1000000, u"million"_s));
    const QList<LogRow> rows = buildLogRows(log.kind(), kConfig);
    for (auto _ : state) {
        const ArrayExportResult r = computeArrayExport(log, rows, 0, log.lastRecord(), [](int, int) { return true; });
        benchmark::DoNotOptimize(r.samples);
    }
}
BENCHMARK(BM_ArrayExportMillion)->Unit(benchmark::kMillisecond);

// The same seven fields of every record, read straight from the bytes of the
// file mapped into memory.
void BM_ArrayExportBaseline(benchmark::State &state)
{
    QFile file(makeLog12(1000000, u"million"_s));
    file.open(QIODevice::ReadOnly);
    const unsigned char *bytes = file.map(0, file.size());
    const int records = int(file.size() / 160);
    for (auto _ : state) {
        long long sum = 0;
        for (int r = 0; r < records; ++r) {
            const unsigned char *p = bytes + qint64(r) * 160;
            sum += (p[0] << 8 | p[1]) + (p[2] << 8 | p[3]) + (p[12] << 8 | p[13]) + (p[20] << 8 | p[21]) + p[22];
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ArrayExportBaseline)->Unit(benchmark::kMillisecond);

constexpr int kXlsxRecords = 100000;

void BM_XlsxExport(benchmark::State &state)
{
    LogFile log;
    log.open(makeLog12(kXlsxRecords, u"hundred"_s));
    const QList<LogRow> rows = buildLogRows(log.kind(), kConfig);
    const QLocale uk(QLocale::Ukrainian, QLocale::Ukraine);
    for (auto _ : state) {
        const bool ok = writeLogXlsx(scratch().filePath(u"out.xlsx"_s), log, rows, 0, log.lastRecord(), {}, uk);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["columns"] = double(rows.size() + 1);
}
BENCHMARK(BM_XlsxExport)->Unit(benchmark::kMillisecond)->Iterations(1);

// libxlsxwriter alone writing the same cells (texts decoded beforehand).
void BM_XlsxBaseline(benchmark::State &state)
{
    LogFile log;
    log.open(makeLog12(kXlsxRecords, u"hundred"_s));
    const QList<LogRow> rows = buildLogRows(log.kind(), kConfig);
    const QLocale uk(QLocale::Ukrainian, QLocale::Ukraine);
    // One representative record's cells, written for every row.
    const QStringList cells = exportRecord(log, rows, 1, {}, uk);
    std::vector<double> numbers;
    for (const QString &c : cells)
        numbers.push_back(uk.toDouble(c));
    for (auto _ : state) {
        const QByteArray path = QFile::encodeName(scratch().filePath(u"base.xlsx"_s));
        lxw_workbook_options o{};
        o.constant_memory = 1;
        lxw_workbook *wb = workbook_new_opt(path.constData(), &o);
        lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
        lxw_format *fmt = workbook_add_format(wb);
        format_set_border(fmt, LXW_BORDER_THIN);
        for (int c = 0; c < int(cells.size()); ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), "header", fmt);
        for (int r = 1; r <= kXlsxRecords; ++r)
            for (int c = 0; c < int(cells.size()); ++c) {
                if (c == 0 || cells[c].isEmpty())
                    worksheet_write_blank(ws, lxw_row_t(r), lxw_col_t(c), fmt);
                else
                    worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), numbers[std::size_t(c)], fmt);
            }
        workbook_close(wb);
    }
}
BENCHMARK(BM_XlsxBaseline)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
