// The log explorer's work on large logs, each against a bare baseline of the
// same run: opening a 1 GB log against opening the file and taking its size;
// the array export of 1,000,000 ".LOGS12" records against one plain pass that
// reads the same fields; the xlsx export of 100,000 records against
// libxlsxwriter writing the same cells alone; `log info` on 3 MB and 300 MB
// logs, its mark count in process and the whole command, the 300 MB one
// against the 3 MB one.
#include "core/logs/ArrayExport.h"
#include "core/logs/LogExplorerModel.h"
#include "core/logs/LogExport.h"
#include "core/logs/LogFile.h"
#include "core/logs/LogRows.h"
#include "support/LogBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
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
// A smoke run (VENTRAK_BENCH_SMOKE set: scripts/bench --smoke, in CI) only
// proves each benchmark runs: its logs are a fiftieth of the size.
int scaled(int records)
{
    return qEnvironmentVariableIsSet("VENTRAK_BENCH_SMOKE") ? std::max(1000, records / 50) : records;
}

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

// The explorer opening the same log: the grid rows built from the tables, the
// chart settings read and record 0 shown, as "Відкрити" does.
void BM_OpenGigabyteLogInExplorer(benchmark::State &state)
{
    const QString path = makeSparseGigabyteLog();
    LogExplorerModel model(kConfig, scratch().filePath(u"Ventrak.ini"_s));
    for (auto _ : state) {
        const bool ok = model.openLog(path);
        benchmark::DoNotOptimize(ok);
        model.closeLog();
    }
}
BENCHMARK(BM_OpenGigabyteLogInExplorer)->Unit(benchmark::kMillisecond);

void BM_ArrayExportMillion(benchmark::State &state)
{
    LogFile log;
    log.open(makeLog12(scaled(1000000), u"million"_s));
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
    QFile file(makeLog12(scaled(1000000), u"million"_s));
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

const int kXlsxRecords = scaled(100000);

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
BENCHMARK(BM_XlsxExport)->Unit(benchmark::kMillisecond)->Iterations(3);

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
BENCHMARK(BM_XlsxBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- log info: the record count at once, the marks in one uncached pass ---

// An engine-only ".log1" log of about `megabytes` MB, one record in 50 marked.
QString makeMarkedLog(int megabytes)
{
    const QString path = scratch().filePath(u"info%1.log1"_s.arg(megabytes));
    if (QFile::exists(path))
        return path;
    const int records = int(qint64(megabytes) * 1000 * 1000 / 118);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    constexpr int chunk = 20000;
    for (int start = 0; start < records; start += chunk) {
        LogBuilder b(u".LOG1"_s);
        for (int i = start; i < std::min(records, start + chunk); ++i)
            b.addRecord(i % 50 == 7);
        f.write(b.bytes());
    }
    f.flush();
    ::fsync(f.handle());
    return path;
}

// MB of `path` in the page cache.
double cachedMegabytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const std::size_t size = std::size_t(f.size());
    void *map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, f.handle(), 0);
    if (map == MAP_FAILED)
        return -1;
    const long page = ::sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> vec((size + std::size_t(page) - 1) / std::size_t(page));
    long resident = 0;
    if (::mincore(map, size, vec.data()) == 0)
        for (unsigned char v : vec)
            resident += v & 1;
    ::munmap(map, size);
    return double(resident) * double(page) / 1e6;
}

// Before an iteration: the log all in the page cache (as just recorded or
// read), or none of it (as after a reboot).
void prepareCache(const QString &path, bool cold)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    if (cold) {
        ::posix_fadvise(f.handle(), 0, 0, POSIX_FADV_DONTNEED);
        return;
    }
    std::vector<char> buf(1 << 20);
    while (::read(f.handle(), buf.data(), buf.size()) > 0) {
    }
}

double peakRssMegabytes()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// In process: open and count the marks, as `log info` does. Args: MB, cold.
void BM_LogInfoMarkCount(benchmark::State &state)
{
    const QString path = makeMarkedLog(int(state.range(0)));
    const bool cold = state.range(1) != 0;
    double cachedBefore = 0, cachedAfter = 0;
    int marked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepareCache(path, cold);
        cachedBefore = cachedMegabytes(path);
        state.ResumeTiming();
        LogFile log;
        log.open(path);
        marked = log.markedCount();
        benchmark::DoNotOptimize(marked);
        state.PauseTiming();
        cachedAfter = cachedMegabytes(path);
        state.ResumeTiming();
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
    state.counters["marked"] = marked;
    state.counters["cached_before_MB"] = cachedBefore;
    state.counters["cached_after_MB"] = cachedAfter;
    state.counters["resident_growth_MB"] = cachedAfter - cachedBefore;
    state.counters["peak_rss_MB"] = peakRssMegabytes();
}
BENCHMARK(BM_LogInfoMarkCount)
    ->ArgNames({"MB", "cold"})
    ->Args({3, 0})
    ->Args({300, 0})
    ->Args({3, 1})
    ->Args({300, 1})
    ->Unit(benchmark::kMillisecond);

QString cliPath()
{
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    return QFileInfo(QString::fromLocal8Bit(self, int(std::max<ssize_t>(0, n)))).dir().filePath(u"ventrak-cli"_s);
}

// The whole command, `ventrak-cli log info FILE`, from its launch: the time
// to its record count, to its end, and its peak memory.
void runLogInfoCommand(benchmark::State &state, const QString &path, bool cold)
{
    const QByteArray cli = QFile::encodeName(cliPath());
    const QByteArray file = QFile::encodeName(path);
    double toRecordsMs = 0, peakMb = 0, cachedAfter = 0;
    int status = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepareCache(path, cold);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        int out[2];
        if (::pipe(out) != 0) {
            state.SkipWithError("pipe");
            return;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            ::execl(cli.constData(), cli.constData(), "log", "info", file.constData(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        std::string text;
        char buf[4096];
        bool sawRecords = false;
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) {
            text.append(buf, std::size_t(n));
            if (!sawRecords && text.find("records: ") != std::string::npos) {
                sawRecords = true;
                toRecordsMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            }
        }
        ::close(out[0]);
        rusage u{};
        int wstatus = 0;
        ::wait4(pid, &wstatus, 0, &u);
        if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0)
            status = -1;
        peakMb = std::max(peakMb, double(u.ru_maxrss) / 1024.0);
        state.PauseTiming();
        cachedAfter = cachedMegabytes(path);
        state.ResumeTiming();
    }
    if (status != 0)
        state.SkipWithError("ventrak-cli log info failed (is ventrak-cli built beside the benchmark?)");
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
    // The mean over the iterations, as the time is.
    state.counters["to_records_ms"] = benchmark::Counter(toRecordsMs, benchmark::Counter::kAvgIterations);
    state.counters["peak_rss_MB"] = peakMb;
    state.counters["cached_after_MB"] = cachedAfter;
}
// Args: MB, cold.
void BM_LogInfoCommand(benchmark::State &state)
{
    runLogInfoCommand(state, makeMarkedLog(int(state.range(0))), state.range(1) != 0);
}
BENCHMARK(BM_LogInfoCommand)
    ->ArgNames({"MB", "cold"})
    ->Args({3, 0})
    ->Args({300, 0})
    ->Args({3, 1})
    ->Args({300, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same command on the 1 GB log: its record count comes at once, and the
// pass over a gigabyte keeps its memory at a block per reader.
void BM_LogInfoGigabyte(benchmark::State &state)
{
    runLogInfoCommand(state, makeSparseGigabyteLog(), false);
}
BENCHMARK(BM_LogInfoGigabyte)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
