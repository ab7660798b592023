/*
 * Opens one diagnostic log and prints its facts, searches it, computes statistics or exports it as
 * CSV, XLSX or ARR. The arguments are parsed and counted before the file is opened. The info
 * subcommand is answered straight from the log; the others first get the grid rows for its kind
 * and then the fuel settings. Find, stats, csv and xlsx share one inclusive record range, while
 * arr has its own pair of limits.
 */
#include "Commands.h"

#include "core/logs/ArrayExport.h"
#include "core/logs/LogAnalysis.h"
#include "core/logs/LogQuery.h"
#include "core/logs/ExportRange.h"
#include "core/logs/LogExport.h"
#include "core/logs/LogFile.h"
#include "core/logs/LogRows.h"
#include "core/settings/AppPaths.h"
#include "core/settings/Ini.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>

#include <cmath>

#include <optional>

using namespace Qt::StringLiterals;

namespace ventrak::cli {

namespace {

// The numbers are optional so that a limit left out differs from record 0. From and to are filled
// in by recordRange() when missing; begin and end belong to arr, which insists on both.
struct LogArgs {
    QStringList positional;
    std::optional<int> from, to, begin, end;
    std::optional<QString> where;
    bool count = false;
};

// On success i moves to the value, and the caller's loop then steps past it. The number is only
// parsed here; whether such a record exists is checked once the log is open.
bool takeInt(const QStringList &args, int &i, std::optional<int> &into, Io &io)
{
    const QString opt = args.at(i);
    bool ok = false;
    // With no argument left, ok stays false, so a missing value and one that is not a number give
    // the same message.
    const int v = i + 1 < args.size() ? args.at(i + 1).toInt(&ok) : 0;
    if (!ok) {
        io.err << "log: " << opt << " needs a record number\n";
        return false;
    }
    into = v;
    ++i;
    return true;
}

std::optional<LogArgs> parseArgs(const QStringList &args, Io &io)
{
    LogArgs a;
    for (int i = 0; i < args.size(); ++i) {
        const QString &s = args.at(i);
        bool ok = true;
        if (s == u"--from"_s)
            ok = takeInt(args, i, a.from, io);
        else if (s == u"--to"_s)
            ok = takeInt(args, i, a.to, io);
        else if (s == u"--begin"_s)
            ok = takeInt(args, i, a.begin, io);
        else if (s == u"--end"_s)
            ok = takeInt(args, i, a.end, io);
        else if (s == u"--count"_s)
            a.count = true;
        else if (s == u"--where"_s) {
            if (i + 1 >= args.size()) {
                io.err << "log: --where needs an expression\n";
                return std::nullopt;
            }
            // The next argument is taken as it stands, even when it begins with two dashes.
            a.where = args.at(++i);
        } else if (s.startsWith(u"--"_s)) {
            io.err << "log: unknown option '" << s << "'\n";
            return std::nullopt;
        } else
            a.positional.append(s);
        if (!ok)
            return std::nullopt;
    }
    return a;
}

// The range --from/--to, checked against the log.
bool recordRange(const LogArgs &a, const LogFile &log, int &first, int &last, Io &io)
{
    // Both ends are inclusive. With last record 99, no options give 0..99 and "--from 50" gives
    // 50..99, while "--from 60 --to 50" is refused. If lastRecord() is -1, the default range is
    // refused as well, because 0 is greater than -1.
    first = a.from.value_or(0);
    last = a.to.value_or(log.lastRecord());
    if (first < 0 || last > log.lastRecord() || first > last) {
        io.err << "log: the range " << first << ".." << last << " is outside the records 0.." << log.lastRecord()
               << " or empty\n";
        return false;
    }
    return true;
}

// A statistic for the console: whole numbers without decimals, others with
// at most six, "-" for none.
QString statText(double v)
{
    // NaN stands for "no value" and has to be caught before it is formatted as a number.
    if (std::isnan(v))
        return u"-"_s;
    // 12.5 becomes "12.500000" and then "12.5"; 100 becomes "100.000000", "100." and then "100".
    // The decimal point stops the loop, so zeros of the whole part survive. A tiny negative such
    // as -0.0000001 shrinks to "-0" and is shown as "0".
    QString t = QString::number(v, 'f', 6);
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    return t == u"-0"_s ? u"0"_s : t;
}

// The query is parsed against these rows, so callers pass the same list on to the search or the
// statistics.
std::optional<LogQuery> parseQuery(const QString &text, const QList<LogRow> &rows, Io &io)
{
    QueryError error;
    auto query = LogQuery::parse(text, rows, &error);
    if (!query)
        io.err << queryErrorText(text, error) << '\n';
    return query;
}

// The expression at index 2 is certain to exist, because runLog() lets find through only with
// exactly three positionals.
int runFind(const LogArgs &a, const LogFile &log, const QList<LogRow> &rows, const FuelSettings &fuel, Io &io)
{
    const auto query = parseQuery(a.positional.at(2), rows, io);
    if (!query)
        return 2;
    int first = 0, last = 0;
    if (!recordRange(a, log, first, last, io))
        return 2;
    const LogSearchResult found = searchLog(log, rows, *query, fuel, first, last);
    if (!found.error.isEmpty()) {
        io.err << "log find: " << found.error << '\n';
        return 2;
    }
    if (a.count) {
        io.out << found.records.size() << '\n';
    } else {
        QByteArray text;
        // Reserves 8 bytes a line, enough for seven digits and the line break. The cap of 1048576
        // records limits this to 8 MiB and keeps the product within int; a longer result just
        // grows the buffer.
        text.reserve(int(std::min<std::size_t>(found.records.size(), 1u << 20)) * 8);
        for (int r : found.records) {
            text += QByteArray::number(r);
            text += '\n';
        }
        io.out << text;
    }
    // Holds for --count too: it prints 0 and still ends with status 1 when nothing matched.
    return found.records.empty() ? 1 : 0;
}

int runStats(const LogArgs &a, const LogFile &log, const QList<LogRow> &rows, const FuelSettings &fuel, Io &io)
{
    // Stays empty without --where; logStats() then gets a null pointer in place of a query.
    std::optional<LogQuery> where;
    if (a.where) {
        where = parseQuery(*a.where, rows, io);
        if (!where)
            return 2;
    }
    // Rows and names are filled in step, because the results are later matched to the names by
    // index.
    std::vector<int> wanted;
    QStringList names;
    for (qsizetype i = 2; i < a.positional.size(); ++i) {
        QueryError error;
        const int row = LogQuery::rowOf(a.positional.at(i), rows, &error);
        if (row < 0) {
            io.err << "log stats: " << error.message << '\n';
            return 2;
        }
        wanted.push_back(row);
        names.append(a.positional.at(i));
    }
    if (wanted.empty()) {
        // Every parameter the grid shows a number for, by its grid name.
        QHash<QString, int> seen;
        for (int i = 0; i < rows.size(); ++i) {
            // Separators, unnamed rows and rows outside the accepted positions are passed over
            // before names are counted, so they do not use up a number.
            const int p = rows.at(i).field.position;
            if (rows.at(i).isSeparator() || rows.at(i).name().isEmpty() ||
                !((p > 0 && p < kFuelPerHourPosition) || p == kFuelPerHourPosition || p == kFuelPer100KmPosition))
                continue;
            // The first row of a name keeps it, and later ones get a number: two rows called X
            // appear as X and X#2.
            const int n = ++seen[rows.at(i).name()];
            const QString name = n == 1 ? rows.at(i).name() : rows.at(i).name() + u'#' + QString::number(n);
            // A name is used only if it leads back to this very row. Each name printed by default
            // can therefore be given to stats again and means the same parameter.
            if (LogQuery::rowOf(name, rows) != i)
                continue;
            wanted.push_back(i);
            names.append(name);
        }
    }
    int first = 0, last = 0;
    if (!recordRange(a, log, first, last, io))
        return 2;
    const LogStatsResult result = logStats(log, rows, wanted, where ? &*where : nullptr, fuel, first, last);
    if (!result.error.isEmpty()) {
        io.err << "log stats: " << result.error << '\n';
        return 1;
    }
    io.out << "name\tcount\tmin\tmean\tmax\tp5\tp50\tp95\n";
    for (std::size_t i = 0; i < result.stats.size(); ++i) {
        const ParameterStats &s = result.stats[i];
        // statText() prints "-" for a statistic that has no value, so each line keeps its eight
        // columns.
        io.out << names.at(qsizetype(i)) << '\t' << s.count << '\t' << statText(s.min) << '\t' << statText(s.mean)
               << '\t' << statText(s.max) << '\t' << statText(s.p5) << '\t' << statText(s.p50) << '\t'
               << statText(s.p95) << '\n';
    }
    return 0;
}

} // namespace

int runLog(const QStringList &argsIn, Io &io)
{
    QStringList args = argsIn;
    // Has to come before parseArgs(), which would refuse --data-dir as an unknown option.
    const QString dataDir = AppPaths::takeDataDirArg(args);
    const AppPaths paths(QCoreApplication::applicationDirPath(), dataDir);
    const auto parsed = parseArgs(args, io);
    if (!parsed)
        return 2;
    const QStringList &pos = parsed->positional;
    // value() gives an empty string when there are no arguments, which matches no subcommand and
    // leads to the usage line.
    const QString sub = pos.value(0);
    // The count includes the subcommand itself. Xlsx needs a file and a target, find a file and an
    // expression; info, csv and arr need just the file. Stats takes any number of parameter names
    // after the file, so for it only a minimum of two is checked.
    const int wanted = sub == u"xlsx"_s || sub == u"find"_s ? 3 : 2;
    const bool known = sub == u"info"_s || sub == u"csv"_s || sub == u"xlsx"_s || sub == u"arr"_s ||
                       sub == u"find"_s || sub == u"stats"_s;
    if (!known || (sub == u"stats"_s ? pos.size() < 2 : pos.size() != wanted)) {
        io.err << "usage: ventrak-cli log info|csv|xlsx|arr|find|stats FILE ... ('ventrak-cli log --help' tells more)\n";
        return 2;
    }
    LogFile log;
    QString error;
    if (!log.open(pos.at(1), &error)) {
        io.err << error << '\n';
        // find keeps 1 for "nothing matched".
        return sub == u"find"_s || sub == u"stats"_s ? 2 : 1;
    }
    if (sub == u"info"_s) {
        // What needs no pass over the records comes at once; the marks,
        // which need one, follow with the time the pass took.
        io.out << "file: " << QDir::toNativeSeparators(log.path()) << '\n'
               << "kind: " << log.kind().kindCode << '\n'
               << "record-length: " << log.kind().recordLength << '\n'
               << "records: " << log.recordCount() << '\n'
               << "last-record: " << log.lastRecord() << '\n'
               << "trailing-bytes: " << log.trailingBytes() << '\n';
        for (const LogTear &t : log.tears()) {
            // The end is inclusive: a tear at offset 100 with length 8 is shown as bytes 100..107,
            // and the records realign at byte 108. If the last record before it was 11, the next
            // is 12.
            io.out << "misaligned: bytes " << t.offset << ".." << (t.offset + t.length - 1) << " (" << t.length
                   << " bytes) after record " << t.lastBefore;
            if (t.realigned)
                io.out << ", records realign at byte " << (t.offset + t.length) << " with record " << (t.lastBefore + 1)
                       << '\n';
            else
                io.out << ", no whole record after them\n";
        }
        // The stream is buffered, so without this flush the lines above could wait until the pass
        // over the records is over.
        io.out.flush();
        QElapsedTimer pass;
        pass.start();
        const int marked = log.markedCount();
        const qint64 ms = pass.elapsed();
        io.out << "marked: " << marked << '\n'
               << "marks-counted-in: " << QString::number(double(ms) / 1000.0, 'f', 3) << " s\n";
        // Asked only after the pass, so that a change made while the records were being read is
        // noticed too. The figures are already printed by then; status 1 and the message mark them
        // as doubtful.
        if (log.changedUnderUs()) {
            io.err << log.changeText() << '\n';
            return 1;
        }
        return 0;
    }

    const QList<LogRow> rows = buildLogRows(log.kind(), paths.configDir());
    const Ini ini(paths.iniPath());
    const FuelSettings fuel = readFuelSettings(ini);

    if (sub == u"find"_s)
        return runFind(*parsed, log, rows, fuel, io);
    if (sub == u"stats"_s)
        return runStats(*parsed, log, rows, fuel, io);

    if (sub == u"csv"_s) {
        int first = 0, last = 0;
        if (!recordRange(*parsed, log, first, last, io))
            return 2;
        // A second QFile is about to write to the same standard output. Whatever the text stream
        // still holds must go out first, or the two could end up in the wrong order.
        io.out.flush();
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly)) {
            io.err << "log csv: the output could not be written\n";
            return 1;
        }
        if (!writeLogCsv(out, log, rows, first, last, fuel, QLocale(), &error)) {
            // Sends out what was already written before the error is reported.
            out.flush();
            io.err << "log csv: " << error << '\n';
            return 1;
        }
        return 0;
    }
    if (sub == u"xlsx"_s) {
        int first = 0, last = 0;
        if (!recordRange(*parsed, log, first, last, io))
            return 2;
        if (!writeLogXlsx(pos.at(2), log, rows, first, last, fuel, QLocale(), &error)) {
            io.err << error << '\n';
            return 1;
        }
        // Both ends belong to the range, hence the added one: 50..99 is 50 records.
        io.out << "OK: " << QDir::toNativeSeparators(pos.at(2)) << " (" << (last - first + 1) << " records)\n";
        return 0;
    }
    // arr
    if (!parsed->begin || !parsed->end) {
        // Unlike --from and --to, these two have no defaults.
        io.err << "log arr: --begin B and --end E are required\n";
        return 2;
    }
    // The limits are checked before any samples are computed; a value returned here is the text of
    // the refusal.
    if (const auto refused =
            checkExportRange(ExportTarget::Array, *parsed->begin, *parsed->end, log.lastRecord(), log.kind().extension)) {
        io.err << *refused << '\n';
        return 1;
    }
    const ArrayExportResult result = computeArrayExport(log, rows, *parsed->begin, *parsed->end);
    if (!result.error.isEmpty()) {
        io.err << "log arr: " << result.error << '\n';
        return 1;
    }
    // mkpath() also succeeds when the folder already exists, so only a real failure stops the
    // export.
    if (!QDir().mkpath(paths.arrDir())) {
        io.err << "log arr: the folder " << QDir::toNativeSeparators(paths.arrDir()) << " could not be created\n";
        return 1;
    }
    // The target is not chosen by the user: it is the log's base name with .arr added, in the ARR
    // folder of the data directory in use.
    const QString out = QDir(paths.arrDir()).filePath(log.baseName() + u".arr"_s);
    if (!writeArrFile(out, result.table, QLocale(), &error, {log.path()})) {
        io.err << error << '\n';
        return 1;
    }
    io.out << "OK: " << QDir::toNativeSeparators(out) << " (" << result.samples << " samples)\n";
    return 0;
}

} // namespace ventrak::cli
