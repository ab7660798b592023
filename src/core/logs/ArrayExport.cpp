#include "core/logs/ArrayExport.h"

#include "core/logs/LogCursor.h"
#include "core/logs/LogFile.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

using namespace Qt::StringLiterals;

namespace ventrak {

int arrRowOf(int pressureKey)
{
    // nearbyint rounds halves to even in the default rounding mode.
    const double i = std::nearbyint(pressureKey / 5.925 + 43);
    if (i < ArrTable::kFirstRow || i > ArrTable::kLastRow)
        return -1;
    return int(i);
}

int arrColumnOf(int speedKey)
{
    const long long shifted = static_cast<long long>(speedKey) + 15;
    if (shifted < 0)
        return -1;
    const long long j = shifted / 50;
    if (shifted - 50 * j >= 31 || j >= ArrTable::kColumns)
        return -1;
    return int(j);
}

namespace {

// arrRowOf / arrColumnOf over every key that can give a row or a column,
// worked out once: the pass looks each record's keys up instead of dividing
// and rounding. Keys outside give no row or column, as they do there.
class KeyLookup {
public:
    template <class Fn>
    KeyLookup(int lo, int hi, Fn &&of) : m_lo(lo)
    {
        for (int key = lo; key <= hi; ++key)
            m_values.push_back(of(key));
    }
    int operator()(int key) const
    {
        const qint64 i = qint64(key) - m_lo;
        return i >= 0 && i < qint64(m_values.size()) ? m_values[std::size_t(i)] : -1;
    }

private:
    int m_lo;
    std::vector<int> m_values;
};

// Rows 43..163 come from pressure keys −2..713, columns from speed keys
// −15..5434; a margin either side costs nothing.
const KeyLookup &rowLookup()
{
    static const KeyLookup table(-20, 740, arrRowOf);
    return table;
}

const KeyLookup &columnLookup()
{
    static const KeyLookup table(-20, 50 * ArrTable::kColumns, arrColumnOf);
    return table;
}

} // namespace

ArrayExportResult computeArrayExport(const LogFile &log, const QList<LogRow> &rows, int first, int last,
                                     const ArrayProgress &progress)
{
    ArrayExportResult result;
    auto field = [&](int gridRow) {
        return gridRow - 1 < rows.size() ? rows.at(gridRow - 1).field : FieldSpec{};
    };
    using R = ArrayExportRows;
    const FieldSpec fs = field(R::Speed), ff = field(R::SpeedChange), fq = field(R::Pressure), fv = field(R::Value),
                    f1 = field(R::Flag1), f2 = field(R::Flag2), f3 = field(R::Flag3);
    const bool needsSwitch = fs.code == 11 || ff.code == 11 || fq.code == 11 || fv.code == 11 || f1.code == 11 ||
                             f2.code == 11 || f3.code == 11;

    // Where each field lies and how it is decoded is worked out once; the
    // pass then reads the bytes block by block.
    const LogCursor cursor(log, LogCursor::kBulkBlock);
    FieldReader rs(cursor, fs), rf(cursor, ff), rq(cursor, fq), rv(cursor, fv), r1(cursor, f1), r2(cursor, f2),
        r3(cursor, f3);
    // A table of every value costs about as much as decoding 65 536 records.
    if (qint64(last) - first >= 65536)
        for (FieldReader *reader : {&rs, &rf, &rq, &rv, &r1, &r2, &r3})
            reader->tabulate();
    auto stopped = [&](int r) {
        result.error = log.changeText() + u" Експорт зупинено на записі %1, масив не записано."_s.arg(r);
        return result;
    };
    const KeyLookup &rowOf = rowLookup();
    const KeyLookup &columnOf = columnLookup();
    std::vector<double> sum(result.table.cells.size(), 0.0);
    std::vector<int> count(result.table.cells.size(), 0);
    // Neighbouring records mostly fall in the same cell: its sum and count
    // are kept at hand while they do (added in the same order as ever).
    constexpr std::size_t kNoCell = ~std::size_t(0);
    std::size_t cell = kNoCell;
    double cellSum = 0;
    int cellCount = 0, samples = 0;
    const auto putCellBack = [&] {
        if (cell != kNoCell) {
            sum[cell] = cellSum;
            count[cell] = cellCount;
        }
    };
    const auto addToCell = [&](std::size_t at, double v) {
        if (at != cell) {
            putCellBack();
            cell = at;
            cellSum = sum[at];
            cellCount = count[at];
        }
        cellSum += v;
        ++cellCount;
        ++samples;
    };
    // One record's share of the table, its fields given by `value(reader)`.
    // False when the record's bytes were gone (the pass stops there).
    const auto take = [&](const auto &value) {
        const int f = int(value(rf));
        if (f <= -400 || f >= 400)
            return true;
        if (int(value(r1)) != 0 || int(value(r2)) != 0 || int(value(r3)) != 0)
            return true;
        const double v = value(rv);
        // Bytes that were there at the start and are gone now read 0: the
        // averages would be wrong, so the pass stops.
        if (cursor.lostBytes())
            return false;
        if (v == 1.0)
            return true;
        const int i = rowOf(int(value(rq)));
        const int j = columnOf(int(value(rs)));
        if (i < 0 || j < 0)
            return true;
        addToCell(std::size_t((i - ArrTable::kFirstRow) * ArrTable::kColumns + j), v);
        return true;
    };
    // When every field is tabulated and lies inside the record, each record
    // is taken whole from the cursor's block and its fields decoded straight
    // from its bytes. A record that cannot be read whole (the file lost
    // bytes) goes through the field readers, which stop the pass there.
    const int L = log.kind().recordLength;
    const int switchAt = log.kind().hasGas() ? 7 + log.kind().gasOffset - 13 : -1;
    bool wholeRecords = true;
    for (const FieldReader *reader : {&rs, &rf, &rq, &rv, &r1, &r2, &r3})
        wholeRecords = wholeRecords && reader->readsWithin(L);
    if (needsSwitch && log.kind().hasGas() && (switchAt < 0 || switchAt >= L))
        wholeRecords = false;
    // For whole records, every test take() makes of a field's value is
    // worked out once per entry of the field's table: the pass looks up a
    // byte or two where it would convert, compare and look up again, and
    // the tables it touches stay small.
    struct Keys {
        std::vector<unsigned char> speedChangeInRange, flagClear[3];
        std::vector<short> row, column;
    } keys;
    if (wholeRecords) {
        const auto derive = [](const FieldReader &reader, auto &into, auto &&of) {
            const std::vector<double> &values = reader.table();
            into.resize(values.size());
            for (std::size_t k = 0; k < values.size(); ++k)
                into[k] = static_cast<std::decay_t<decltype(into[k])>>(of(values[k]));
        };
        derive(rf, keys.speedChangeInRange, [](double v) {
            const int f = int(v);
            return f > -400 && f < 400;
        });
        derive(r1, keys.flagClear[0], [](double v) { return int(v) == 0; });
        derive(r2, keys.flagClear[1], [](double v) { return int(v) == 0; });
        derive(r3, keys.flagClear[2], [](double v) { return int(v) == 0; });
        derive(rq, keys.row, [&](double v) { return rowOf(int(v)); });
        derive(rs, keys.column, [&](double v) { return columnOf(int(v)); });
    }
    // The three flags are mostly bits of one byte: then one look-up of that
    // byte tells whether all of them are clear.
    const bool flagsShareBytes = wholeRecords && r1.pattern() == r2.pattern() && r1.pattern() == r3.pattern();
    if (flagsShareBytes)
        for (std::size_t k = 0; k < keys.flagClear[0].size(); ++k)
            keys.flagClear[0][k] = keys.flagClear[0][k] && keys.flagClear[1][k] && keys.flagClear[2][k];

    const qint64 total = std::max<qint64>(1, qint64(last) - first + 1);
    // Reported about a thousand times over the run, and always at the end.
    const qint64 stride = std::max<qint64>(1, total / 1000);
    if (progress && !progress(0, 0)) {
        result.cancelled = true;
        return result;
    }
    qint64 nextReport = stride;
    // One record's share when its bytes are at hand: take() with each test
    // looked up by the field's bytes. Where the fields lie and the tables
    // are held in locals of their own: the stores into the cells cannot
    // touch them, so they stay in registers over a run of records.
    const FieldReader::Pattern ps = rs.pattern(), pf = rf.pattern(), pq = rq.pattern(), pv = rv.pattern(),
                               p1 = r1.pattern(), p2 = r2.pattern(), p3 = r3.pattern();
    const unsigned char *const inRange = keys.speedChangeInRange.data();
    const unsigned char *const clear1 = keys.flagClear[0].data();
    const unsigned char *const clear2 = keys.flagClear[1].data();
    const unsigned char *const clear3 = keys.flagClear[2].data();
    const short *const rowKey = keys.row.data();
    const short *const columnKey = keys.column.data();
    const double *const valueOf = rv.table().data();
    const auto takeWhole = [&, switchAt](const unsigned char *record) __attribute__((always_inline)) {
        const bool sw = needsSwitch && switchAt >= 0 && ((record[switchAt] >> 5) & 1);
        if (!inRange[pf.in(record, sw)] || !clear1[p1.in(record, sw)])
            return;
        if (!flagsShareBytes && (!clear2[p2.in(record, sw)] || !clear3[p3.in(record, sw)]))
            return;
        const double v = valueOf[pv.in(record, sw)];
        if (v == 1.0)
            return;
        const int i = rowKey[pq.in(record, sw)];
        const int j = columnKey[ps.in(record, sw)];
        if (i < 0 || j < 0)
            return;
        addToCell(std::size_t((i - ArrTable::kFirstRow) * ArrTable::kColumns + j), v);
    };
    // A log without tears holds its records back to back: a run of them
    // up to the next progress report is taken from the block in one go.
    const bool backToBack = wholeRecords && log.tears().empty();
    const int runRecords = std::max(1, LogCursor::kBulkBlock / std::max(1, L) - 2);
    for (int r = first; r <= last;) {
        const qint64 done = qint64(r) - first;
        if (done == nextReport) {
            nextReport += stride;
            if (progress) {
                const int all = int(done * 100 / total);
                const int process = int((done * 10000 / total) % 100);
                if (!progress(all, process)) {
                    result.cancelled = true;
                    return result;
                }
            }
        }
        if (backToBack) {
            const int n = int(std::min<qint64>({qint64(last) - r + 1, runRecords, nextReport - done}));
            if (const unsigned char *run = cursor.bytes(log.recordOffset(r), qint64(n) * L)) {
                for (int k = 0; k < n; ++k)
                    takeWhole(run + qint64(k) * L);
                r += n;
                continue;
            }
        }
        if (const unsigned char *record = wholeRecords ? cursor.record(r) : nullptr) {
            takeWhole(record);
            ++r;
            continue;
        }
        const bool sw = needsSwitch && decode11SwitchOf(cursor, r);
        if (!take([&](const FieldReader &reader) { return reader.value(r, sw); })) {
            putCellBack();
            result.samples = samples;
            return stopped(r);
        }
        ++r;
    }
    putCellBack();
    result.samples = samples;
    if (cursor.lostBytes())
        return stopped(last);
    for (std::size_t c = 0; c < sum.size(); ++c)
        result.table.cells[c] = count[c] > 0 ? sum[c] / count[c] : 0.0;
    if (progress)
        progress(100, 100);
    return result;
}

} // namespace ventrak
