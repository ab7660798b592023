/*
 * Turns the texts a log grid shows into numbers and gathers them over a range of records into
 * search hits, statistics, scatter densities and histograms. ShownValueReader gives one row's
 * number for a record; RecordPass owns the cursor and one reader per distinct row, filters records
 * in batches and hands the kept ones to a callback. The public functions check the range first,
 * then run a pass whose callback does the gathering; the scatter needs two passes. A missing value
 * travels as NaN, so the callbacks that use values test for it before they compare or count.
 * Cancelling and read errors come back in fields of the result.
 */
#include "core/logs/LogAnalysis.h"

#include "core/logs/LogCursor.h"
#include "core/logs/LogFile.h"
#include "core/logs/LogQuery.h"
#include "core/logs/LogRows.h"

#include <QLocale>

#include <algorithm>
#include <numeric>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace ventrak {

double shownNumber(QStringView text, bool flag)
{
    if (text.isEmpty())
        return flag ? 0 : kNoValue;
    // Tested before the scan, which would turn the letters into NaN.
    if (text == u"Так")
        return 1;
    // The grid's numbers: a minus, digits and one separator of either kind.
    char buf[48];
    qsizetype n = 0;
    for (const QChar c : text) {
        // Keeps one place for the closing zero. A text too long for the buffer is no number, since
        // cutting it short would give a wrong one.
        if (n + 1 >= qsizetype(sizeof buf))
            return kNoValue;
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            buf[n++] = char(u);
        else if (u == u'-' && n == 0)
            buf[n++] = '-';
        else if (u == u',' || u == u'.')
            buf[n++] = '.';
        else if (u == u' ' || u == 0x00A0 || u == 0x202F)
            continue; // a group separator
        else
            return kNoValue;
    }
    buf[n] = 0;
    bool ok = false;
    const double v = QByteArrayView(buf, n).toDouble(&ok);
    // A lone minus passes the scan but fails the conversion, so it ends as NaN here.
    return ok ? v : kNoValue;
}

// Chooses once where the row's number comes from. A separator, or a position outside the known
// ones, leaves the source at None, and value() then returns NaN for it.
ShownValueReader::ShownValueReader(const LogCursor &cursor, const LogRow &row, const FuelSettings &fuel)
    : m_cursor(&cursor), m_fuel(fuel)
{
    if (row.isSeparator())
        return;
    const int p = row.field.position;
    // Positions below kFuelPerHourPosition are bytes stored in the record; the two fuel positions
    // are computed rows with no bytes of their own.
    if (p > 0 && p < kFuelPerHourPosition) {
        m_source = Source::Field;
        m_reader = FieldReader(cursor, row.field);
        // The flag decides what an empty text means in shownNumber: 0 for such a row, NaN for
        // others.
        m_flag = row.field.code == 10;
    } else if (p == kFuelPerHourPosition) {
        m_source = Source::FuelPerHour;
    } else if (p == kFuelPer100KmPosition) {
        m_source = Source::FuelPer100Km;
    }
}

// Sizes the table without decoding anything yet. One byte needs 256 entries and two need 65536,
// doubled when the formula depends on the switch. Fuel rows and wider fields keep an empty table,
// which is how value() and values() know to decode directly; a second call changes nothing.
void ShownValueReader::tabulate()
{
    const FieldSpec &f = m_reader.field();
    if (m_source != Source::Field || !m_table.empty() || f.count < 1 || f.count > 2)
        return;
    const int patterns = f.count == 1 ? 256 : 65536;
    const int switches = m_reader.usesSwitch() ? 2 : 1;
    // Position 13 is the first byte of a record, so a field at position 15 starts at offset 2.
    m_offset = f.position - 13;
    m_count = f.count;
    m_patterns = std::size_t(patterns);
    // The switch is bit 5 of byte 7 of the gas answer (decode11SwitchOf).
    const LogFile &log = m_cursor->log();
    // Stays −1 without a gas part, and then the table's second half is never indexed.
    m_switchOffset = switches == 2 && log.isOpen() && log.kind().hasGas() ? 7 + log.kind().gasOffset - 13 : -1;
    m_table.assign(std::size_t(patterns) * std::size_t(switches), kNoValue);
    // A separate mark is needed because NaN is a valid decoded result and cannot stand for "not
    // worked out yet".
    m_known.assign(m_table.size(), 0);
}

// Rebuilds the bytes and the switch from a table index, the reverse of what tabulated() does. For
// a two-byte field, index 65794 is 65536 + 258: the switch is on and the bytes are 1 and 2. It
// uses the same decodeLogText as value(), so both ways give the same number.
double ShownValueReader::decodePattern(std::size_t i) const
{
    const FieldSpec &f = m_reader.field();
    const bool sw = i >= m_patterns;
    const std::size_t bytes = i % m_patterns;
    const unsigned char b[2] = {static_cast<unsigned char>(f.count == 1 ? bytes : bytes >> 8),
                                static_cast<unsigned char>(bytes & 0xFF)};
    return shownNumber(decodeLogText(rawFromBytes(b, f.count), f, sw, QLocale::c()), m_flag);
}

// The passes over millions of records come here.
Q_ALWAYS_INLINE double ShownValueReader::tabulated(int record) const
{
    // A negative record, or bytes the cursor does not deliver, fall on index 0, the pattern of
    // zero bytes. The result looks like an ordinary number, so RecordPass::run asks the cursor
    // about lost bytes at the end.
    const unsigned char *p = record >= 0 ? m_cursor->field(record, m_offset, m_count) : nullptr;
    // The high byte comes first: bytes 1 and 2 give 258.
    std::size_t i = !p ? 0 : m_count == 1 ? p[0] : std::size_t(p[0]) << 8 | p[1];
    if (m_switchOffset >= 0 && record >= 0) {
        const unsigned char *s = m_cursor->field(record, m_switchOffset, 1);
        if (s && (s[0] >> 5) & 1)
            i += m_patterns;
    }
    // Fills the entry on first use, through mutable members in a const method without a lock, so
    // one reader must not be used by two threads at once.
    if (!m_known[i]) {
        m_table[i] = decodePattern(i);
        m_known[i] = 1;
    }
    return m_table[i];
}

// Tests for the table once per batch; without a table each record goes through value().
void ShownValueReader::values(const int *records, int count, double *values) const
{
    if (!m_table.empty()) {
        for (int i = 0; i < count; ++i)
            values[i] = tabulated(records[i]);
        return;
    }
    for (int i = 0; i < count; ++i)
        values[i] = value(records[i]);
}

double ShownValueReader::value(int record) const
{
    if (!m_table.empty())
        return tabulated(record);
    switch (m_source) {
    case Source::None:
        return kNoValue;
    case Source::Field: {
        // The switch is looked up only for fields whose formula uses it. The C locale keeps the
        // number independent of the user's regional settings.
        const bool sw = m_reader.usesSwitch() && decode11SwitchOf(*m_cursor, record);
        return shownNumber(decodeLogText(m_reader.raw(record), m_reader.field(), sw, QLocale::c()), m_flag);
    }
    case Source::FuelPerHour:
        return shownNumber(fuelPerHourText(*m_cursor, record, m_fuel, QLocale::c()), false);
    case Source::FuelPer100Km:
        return shownNumber(fuelPer100KmText(*m_cursor, record, m_fuel, QLocale::c()), false);
    }
    return kNoValue;
}

namespace {

// Also the number of records after which a cancel can take effect.
constexpr int kProgressEvery = 1 << 16;
// Below this many records a table of every byte pattern costs more than it saves.
constexpr int kTabulateFrom = 50000;

// One pass over records: the filter's values are read as it asks for them,
// and the wanted ones only for the records it keeps.
class RecordPass {
public:
    // The readers point to m_cursor and m_read captures this, so a pass must stay where it was
    // built.
    RecordPass(const LogFile &log, const QList<LogRow> &rows, const FuelSettings &fuel, const LogQuery *where,
               const std::vector<int> &wanted, int first, int last)
        : m_cursor(log, LogCursor::kBulkBlock), m_where(where), m_first(first), m_last(last)
    {
        std::vector<int> all;
        if (where)
            all = where->rows();
        // The filter's rows come first, in its own order, so that a slot number is directly an
        // index into m_readers. A wanted row the filter already reads shares that reader: filter
        // rows 4, 7 and wanted rows 7, 9 give readers for 4, 7, 9 and m_wanted 1, 2.
        for (int r : wanted) {
            auto it = std::find(all.begin(), all.end(), r);
            if (it == all.end()) {
                all.push_back(r);
                it = all.end() - 1;
            }
            m_wanted.push_back(int(it - all.begin()));
        }
        // Widened to 64 bits before subtracting, so a long range cannot overflow.
        const bool many = qint64(last) - first + 1 >= kTabulateFrom;
        m_readers.reserve(all.size());
        for (int r : all) {
            m_readers.emplace_back(m_cursor, rows.at(r), fuel);
            if (many)
                m_readers.back().tabulate();
        }
        m_out.assign(m_wanted.size(), kNoValue);
        m_batch.resize(std::size_t(kBatch));
        m_read = [this](int slot, const int *records, int count, double *values) {
            m_readers[std::size_t(slot)].values(records, count, values);
        };
    }

    // f(record, values of the wanted rows) for every record the filter keeps.
    template <class F>
    bool run(const AnalysisProgress &progress, bool &cancelled, QString &error, F &&f)
    {
        // Returns false with cancelled set when the progress handler stops it, or with error set
        // when bytes were lost. What f received before that is not taken back.
        const qint64 total = qint64(m_last) - m_first + 1;
        const ShownValueReader *readers = m_readers.data();
        const std::size_t wanted = m_wanted.size();
        // Told every so many records, outside the loop over them.
        for (qint64 from = m_first; from <= m_last; from += kProgressEvery) {
            // Asked before each stretch, the first time with 0 done, so a pass can be stopped
            // before it reads anything.
            if (progress && !progress(from - m_first, total)) {
                cancelled = true;
                return false;
            }
            const int to = int(std::min<qint64>(m_last, from + kProgressEvery - 1));
            if (!m_where) {
                for (int r = int(from); r <= to; ++r) {
                    for (std::size_t i = 0; i < wanted; ++i)
                        m_out[i] = readers[m_wanted[i]].value(r);
                    f(r, m_out.data());
                }
                continue;
            }
            // The filter takes a batch of records at a time, a condition over
            // all of them before the next condition.
            for (int r = int(from); r <= to; r += kBatch) {
                const int count = std::min(kBatch, to - r + 1);
                std::iota(m_batch.begin(), m_batch.begin() + count, r);
                // Must come before select(), which goes over the batch once per condition.
                holdBatch(r, r + count - 1);
                // The same buffer is input and output: the kept record numbers end up in its first
                // places, and only those are read below.
                const int kept = m_where->select(m_batch.data(), count, m_batch.data(), m_read);
                for (int k = 0; k < kept; ++k) {
                    const int record = m_batch[std::size_t(k)];
                    for (std::size_t i = 0; i < wanted; ++i)
                        m_out[i] = readers[m_wanted[i]].value(record);
                    f(record, m_out.data());
                }
            }
        }
        // Unreadable records gave plausible numbers instead of stopping the loop, so without this
        // check they would pass as good results.
        if (m_cursor.lostBytes()) {
            error = m_cursor.log().changeText();
            return false;
        }
        // The answer is ignored here, because the work is already complete.
        if (progress)
            progress(total, total);
        return true;
    }

private:
    // Loads the bytes of a batch's records in one go when they fit the
    // cursor's block, so that reading the batch condition by condition
    // does not reload blocks behind it.
    void holdBatch(int first, int last)
    {
        // A batch wider than the block is left to the cursor's own loading, read by read.
        const LogFile &log = m_cursor.log();
        const qint64 from = log.recordOffset(first);
        const qint64 to = log.recordOffset(last) + log.kind().recordLength;
        if (to - from <= LogCursor::kBulkBlock)
            m_cursor.prefetch(from, to);
    }

    static constexpr int kBatch = 1024;
    // Declared before m_readers, so it is built before them and destroyed after them.
    LogCursor m_cursor;
    std::vector<int> m_batch;
    LogQuery::SlotValues m_read;
    const LogQuery *m_where;
    int m_first, m_last;
    std::vector<int> m_wanted; // index into m_readers of each wanted row
    std::vector<ShownValueReader> m_readers;
    std::vector<double> m_out;
};

// Both ends are inclusive, so first equal to last is a range of one record. RecordPass does not
// check its range itself and relies on this having been called.
bool rangeOk(const LogFile &log, int first, int last, QString &error)
{
    if (!log.isOpen()) {
        error = u"Лог не відкрито"_s;
        return false;
    }
    if (first < 0 || last > log.lastRecord() || first > last) {
        error = u"Діапазон %1..%2 поза записами 0..%3"_s.arg(first).arg(last).arg(log.lastRecord());
        return false;
    }
    return true;
}

} // namespace

// Asks for no rows beyond the filter's own, so the callback ignores the values and keeps only the
// record number.
LogSearchResult searchLog(const LogFile &log, const QList<LogRow> &rows, const LogQuery &query,
                          const FuelSettings &fuel, int first, int last, const AnalysisProgress &progress)
{
    LogSearchResult result;
    if (!rangeOk(log, first, last, result.error))
        return result;
    RecordPass pass(log, rows, fuel, &query, {}, first, last);
    pass.run(progress, result.cancelled, result.error, [&](int r, const double *) { result.records.push_back(r); });
    return result;
}

// Needs the values in ascending order and the total equal to the sum of the counts. With 10
// counted three times and 20 once, the 50th percentile has rank 2 and is 10; the 95th has rank 4
// and is 20. The small 1e-9 stops a rounding error just above a whole number from raising the rank
// by one.
double percentileOf(const std::vector<std::pair<double, qint64>> &sortedCounts, qint64 total, double percent)
{
    if (total <= 0 || sortedCounts.empty())
        return kNoValue;
    // Nearest rank: the ceil(p/100·n)-th value, at least the first.
    const qint64 rank = std::max<qint64>(1, qint64(std::ceil(percent / 100.0 * double(total) - 1e-9)));
    qint64 seen = 0;
    for (const auto &[value, count] : sortedCounts) {
        seen += count;
        if (seen >= rank)
            return value;
    }
    return sortedCounts.back().first;
}

LogStatsResult logStats(const LogFile &log, const QList<LogRow> &rows, const std::vector<int> &statRows,
                        const LogQuery *where, const FuelSettings &fuel, int first, int last,
                        const AnalysisProgress &progress)
{
    LogStatsResult result;
    if (!rangeOk(log, first, last, result.error))
        return result;
    // The values a grid row shows are few (two bytes give at most 65 536):
    // counting each distinct one keeps the percentiles exact in little memory.
    std::vector<std::unordered_map<double, qint64>> counts(statRows.size());
    std::vector<long double> sums(statRows.size(), 0);
    RecordPass pass(log, rows, fuel, where, statRows, first, last);
    const bool ok = pass.run(progress, result.cancelled, result.error, [&](int, const double *v) {
        // Counted before the NaN test, so it can exceed the count of a row that shows no number
        // for some records.
        ++result.records;
        for (std::size_t i = 0; i < statRows.size(); ++i) {
            // NaN never equals itself, so as a key it would add a new entry each time and also
            // break the sort below.
            if (std::isnan(v[i]))
                continue;
            ++counts[i][v[i]];
            sums[i] += v[i];
        }
    });
    // A stopped pass leaves stats empty, while records holds the number reached.
    if (!ok)
        return result;
    for (std::size_t i = 0; i < statRows.size(); ++i) {
        ParameterStats s;
        s.row = statRows[i];
        std::vector<std::pair<double, qint64>> sorted(counts[i].begin(), counts[i].end());
        std::sort(sorted.begin(), sorted.end());
        for (const auto &c : sorted)
            s.count += c.second;
        // A row without numbers keeps NaN in its figures but is still added, so the results stay
        // in step with statRows.
        if (s.count > 0) {
            s.min = sorted.front().first;
            s.max = sorted.back().first;
            s.mean = double(sums[i] / s.count);
            s.p5 = percentileOf(sorted, s.count, 5);
            s.p50 = percentileOf(sorted, s.count, 50);
            s.p95 = percentileOf(sorted, s.count, 95);
        }
        result.stats.push_back(s);
    }
    return result;
}

// With 400 columns over 0 to 100, x = 25 gives column 100, and x = 100 gives 400, which is held to
// 399. An empty range gives column 0 instead of dividing by zero.
int ScatterDensity::cellColumn(double x) const
{
    if (columns <= 0 || !(xMax > xMin))
        return 0;
    return std::clamp(int((x - xMin) / (xMax - xMin) * columns), 0, columns - 1);
}

int ScatterDensity::cellRow(double y) const
{
    if (rows <= 0 || !(yMax > yMin))
        return 0;
    return std::clamp(int((y - yMin) / (yMax - yMin) * rows), 0, rows - 1);
}

// The half step reaches the middle: four columns over 0 to 100 have centres 12.5, 37.5, 62.5 and
// 87.5.
double ScatterDensity::columnCentre(int c) const
{
    return columns > 0 ? xMin + (c + 0.5) * (xMax - xMin) / columns : xMin;
}

double ScatterDensity::rowCentre(int r) const
{
    return rows > 0 ? yMin + (r + 0.5) * (yMax - yMin) / rows : yMin;
}

// A point outside the plot starts from the edge cell, since cellColumn and cellRow clamp. The
// search stops at the first ring that holds a record; the squared distance only chooses within
// that ring, so a side cell at 1 beats a corner at 2.
int ScatterDensity::recordNear(double x, double y) const
{
    if (record.empty())
        return -1;
    const int c0 = cellColumn(x), r0 = cellRow(y);
    // Rings of cells around the one clicked, nearest first.
    const int reach = std::max(columns, rows);
    for (int d = 0; d <= reach; ++d) {
        int best = -1;
        double bestDist = 0;
        for (int r = r0 - d; r <= r0 + d; ++r) {
            for (int c = c0 - d; c <= c0 + d; ++c) {
                if (r < 0 || c < 0 || r >= rows || c >= columns)
                    continue;
                // Only the ring's outline is looked at, because its inside was covered by smaller
                // d.
                if (std::max(std::abs(r - r0), std::abs(c - c0)) != d)
                    continue;
                const int rec = record[std::size_t(r) * std::size_t(columns) + std::size_t(c)];
                const double dist = double(r - r0) * (r - r0) + double(c - c0) * (c - c0);
                if (rec >= 0 && (best < 0 || dist < bestDist)) {
                    best = rec;
                    bestDist = dist;
                }
            }
        }
        if (best >= 0)
            return best;
    }
    return -1;
}

namespace {

// Widens an empty range so a flat parameter still has a cell to fall in.
void widen(double &lo, double &hi)
{
    // A flat value of 7 becomes the range 6.5 to 7.5 and so falls in the middle of the plot.
    if (!(hi > lo)) {
        lo -= 0.5;
        hi += 0.5;
    }
}

} // namespace

// An error or a cancel returns early with whatever was filled so far, so callers must look at
// error and cancelled before using the grids.
ScatterDensity scatterDensity(const LogFile &log, const QList<LogRow> &rows, const ScatterRequest &request,
                              const FuelSettings &fuel, const AnalysisProgress &progress)
{
    ScatterDensity d;
    if (!rangeOk(log, request.first, request.last, d.error))
        return d;
    // Both axes are required, while a negative colourRow is allowed and means no colour parameter.
    if (request.xRow < 0 || request.yRow < 0 || request.xRow >= rows.size() || request.yRow >= rows.size() ||
        request.colourRow >= rows.size()) {
        d.error = u"Оберіть параметри осей"_s;
        return d;
    }
    d.columns = std::clamp(request.columns, 1, 4096);
    d.rows = std::clamp(request.rows, 1, 4096);
    // This order fixes the callback's indices: v[0] is x, v[1] is y and v[2], when present, is the
    // colour.
    std::vector<int> wanted{request.xRow, request.yRow};
    const bool coloured = request.colourRow >= 0;
    if (coloured)
        wanted.push_back(request.colourRow);
    // The first pass finds the ranges and which records the filter keeps;
    // the second needs no filter.
    const qint64 span = qint64(request.last) - request.first + 1;
    std::vector<bool> kept(std::size_t(span), false);
    // The limits start inverted, so a low still above its high means that no value was seen.
    double xLo = HUGE_VAL, xHi = -HUGE_VAL, yLo = HUGE_VAL, yHi = -HUGE_VAL, cLo = HUGE_VAL, cHi = -HUGE_VAL;
    // Maps each pass onto half of one joint progress: with 100 records, 50 done in the second pass
    // is reported as 150 of 200. An absent handler stays an empty function, because a wrapper
    // around it would look callable to run() and throw when called.
    const auto half = [&](qint64 offset) {
        return progress ? AnalysisProgress([&, offset](qint64 done, qint64 total) {
            return progress(offset + done, 2 * total);
        })
                        : AnalysisProgress();
    };
    {
        RecordPass pass(log, rows, fuel, request.where, wanted, request.first, request.last);
        const bool ok = pass.run(half(0), d.cancelled, d.error, [&](int r, const double *v) {
            // A point needs both coordinates. Leaving the record unmarked makes the second pass
            // skip it too, so points outside the measured ranges never reach the cells.
            if (std::isnan(v[0]) || std::isnan(v[1]))
                return;
            kept[std::size_t(r - request.first)] = true;
            xLo = std::min(xLo, v[0]);
            xHi = std::max(xHi, v[0]);
            yLo = std::min(yLo, v[1]);
            yHi = std::max(yHi, v[1]);
            // A missing colour does not drop the point; it only leaves the colour range alone.
            if (coloured && !std::isnan(v[2])) {
                cLo = std::min(cLo, v[2]);
                cHi = std::max(cHi, v[2]);
            }
        });
        if (!ok)
            return d;
    }
    const std::size_t cells = std::size_t(d.columns) * std::size_t(d.rows);
    d.counts.assign(cells, 0);
    d.record.assign(cells, -1);
    // Nothing to plot: the grids still get their full size, with empty cells, and the second pass
    // is spared.
    if (xLo > xHi) {
        d.colour.assign(cells, std::numeric_limits<float>::quiet_NaN());
        return d;
    }
    widen(xLo, xHi);
    widen(yLo, yHi);
    d.xMin = xLo, d.xMax = xHi, d.yMin = yLo, d.yMax = yHi;
    // The range of single records' values, which can be wider than that of the cell means in
    // colour.
    if (cLo <= cHi) {
        d.colourMin = cLo, d.colourMax = cHi;
    }
    std::vector<double> colourSum(coloured ? cells : 0, 0.0);
    std::vector<quint32> colourCount(coloured ? cells : 0, 0);
    {
        RecordPass pass(log, rows, fuel, nullptr, wanted, request.first, request.last);
        const bool ok = pass.run(half(span), d.cancelled, d.error, [&](int r, const double *v) {
            if (!kept[std::size_t(r - request.first)])
                return;
            const std::size_t cell = std::size_t(d.cellRow(v[1])) * std::size_t(d.columns) + std::size_t(d.cellColumn(v[0]));
            ++d.counts[cell];
            d.record[cell] = r;
            ++d.points;
            // Has its own counter because a cell's mean must be divided by the records that had a
            // colour, not by all its points.
            if (coloured && !std::isnan(v[2])) {
                colourSum[cell] += v[2];
                ++colourCount[cell];
            }
        });
        if (!ok)
            return d;
    }
    d.colour.assign(cells, std::numeric_limits<float>::quiet_NaN());
    for (std::size_t i = 0; coloured && i < cells; ++i)
        if (colourCount[i] > 0)
            d.colour[i] = float(colourSum[i] / colourCount[i]);
    return d;
}

// Counts distinct values in a single pass and bins them afterwards, as the bin limits are known
// only at the end; this avoids reading the log twice.
LogHistogram logHistogram(const LogFile &log, const QList<LogRow> &rows, int row, const LogQuery *where,
                          const FuelSettings &fuel, int first, int last, int bins, const AnalysisProgress &progress)
{
    LogHistogram h;
    if (!rangeOk(log, first, last, h.error))
        return h;
    if (row < 0 || row >= rows.size()) {
        h.error = u"Оберіть параметр"_s;
        return h;
    }
    std::unordered_map<double, qint64> counts;
    RecordPass pass(log, rows, fuel, where, {row}, first, last);
    if (!pass.run(progress, h.cancelled, h.error, [&](int, const double *v) {
            if (!std::isnan(v[0]))
                ++counts[v[0]];
        }))
        return h;
    // Done before the empty test, so a range without numbers still returns the requested bins, all
    // zero.
    h.bins.assign(std::size_t(std::clamp(bins, 1, 4096)), 0);
    if (counts.empty())
        return h;
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (const auto &c : counts) {
        lo = std::min(lo, c.first);
        hi = std::max(hi, c.first);
        h.count += c.second;
    }
    widen(lo, hi);
    // binOf() works from min, max and the number of bins, so these must be set before the loop
    // below.
    h.min = lo, h.max = hi;
    for (const auto &[value, count] : counts)
        h.bins[std::size_t(h.binOf(value))] += count;
    return h;
}

double LogHistogram::binWidth() const
{
    return bins.empty() ? 0 : (max - min) / double(bins.size());
}

double LogHistogram::binCentre(int i) const
{
    return min + (i + 0.5) * binWidth();
}

// Five bins over 0 to 10 put 4 in bin 2; 10 itself computes to 5 and is held to bin 4.
int LogHistogram::binOf(double value) const
{
    const int n = int(bins.size());
    if (n == 0 || !(max > min))
        return 0;
    return std::clamp(int((value - min) / (max - min) * n), 0, n - 1);
}

} // namespace ventrak
