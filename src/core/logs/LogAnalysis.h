#pragma once

#include "core/logs/LogFields.h"

#include <QList>
#include <QString>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace ventrak {

class LogFile;
class LogQuery;
struct LogRow;

inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// The number a grid text stands for: "12,5" and "12.5" are 12.5, "Так" is 1;
// an empty text is 0 for a flag row and no number (NaN) otherwise, as is
// any text that is not a number.
double shownNumber(QStringView text, bool flag);

// The value a grid row shows for a record, as a number: what the search,
// the statistics and the scatter compare and count, so they agree with the
// grid and with the table export for every record. The cursor must outlive
// the reader.
class ShownValueReader {
public:
    ShownValueReader(const LogCursor &cursor, const LogRow &row, const FuelSettings &fuel);
    ShownValueReader(LogCursor &&, const LogRow &, const FuelSettings &) = delete;

    double value(int record) const;
    // The values of `count` records at once, into `values`.
    void values(const int *records, int count, double *values) const;
    // For passes over many records: one- and two-byte fields read their
    // numbers from a table of the byte patterns, each worked out once.
    void tabulate();

private:
    enum class Source { None, Field, FuelPerHour, FuelPer100Km };
    const LogCursor *m_cursor;
    Source m_source = Source::None;
    FieldReader m_reader;
    FuelSettings m_fuel;
    bool m_flag = false;
    double decodePattern(std::size_t i) const;
    double tabulated(int record) const;
    // The number of every pattern, then of every pattern under the switch,
    // each worked out the first time a record has it (a log holds few of
    // the patterns its fields could hold).
    mutable std::vector<double> m_table;
    mutable std::vector<unsigned char> m_known;
    // Of a tabulated field: where its bytes and the record's formula switch
    // lie (offsets in the record; −1: no switch), and the patterns of one half.
    int m_offset = 0, m_count = 0, m_switchOffset = -1;
    std::size_t m_patterns = 0;
};

// Told how far a pass got (records done of all); false stops it.
using AnalysisProgress = std::function<bool(qint64 done, qint64 total)>;

struct LogSearchResult {
    std::vector<int> records; // ascending
    bool cancelled = false;
    QString error; // Ukrainian; the records found before it stay
};
// The records first..last that match the expression.
LogSearchResult searchLog(const LogFile &log, const QList<LogRow> &rows, const LogQuery &query,
                          const FuelSettings &fuel, int first, int last, const AnalysisProgress &progress = {});

struct ParameterStats {
    int row = -1;
    qint64 count = 0; // records with a number, among those the filter kept
    double min = kNoValue, mean = kNoValue, max = kNoValue;
    double p5 = kNoValue, p50 = kNoValue, p95 = kNoValue;
};
struct LogStatsResult {
    std::vector<ParameterStats> stats; // in the order of the rows asked for
    qint64 records = 0;                // records the filter kept
    bool cancelled = false;
    QString error;
};
// Count, minimum, mean, maximum and the 5/50/95 percentiles (nearest rank:
// the smallest value with at least p % of the values at or below it) of
// each row over first..last, of the records `where` keeps (all without it).
LogStatsResult logStats(const LogFile &log, const QList<LogRow> &rows, const std::vector<int> &statRows,
                        const LogQuery *where, const FuelSettings &fuel, int first, int last,
                        const AnalysisProgress &progress = {});

// Nearest-rank percentile of a sorted list of distinct values with counts.
double percentileOf(const std::vector<std::pair<double, qint64>> &sortedCounts, qint64 total, double percent);

// One parameter against another as a grid of cells: how many records fall in
// each, the mean of a third parameter there, and one record of each (the
// last), for a click to go to.
struct ScatterRequest {
    int xRow = -1, yRow = -1;
    int colourRow = -1; // −1: coloured by the count
    const LogQuery *where = nullptr;
    int first = 0, last = -1;
    int columns = 400, rows = 300;
};
struct ScatterDensity {
    int columns = 0, rows = 0;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0, colourMin = 0, colourMax = 0;
    std::vector<quint32> counts;  // row-major, row 0 at yMin
    std::vector<float> colour;    // mean of the colour parameter, NaN where it had none
    std::vector<int> record;      // −1 for an empty cell
    qint64 points = 0;
    bool cancelled = false;
    QString error;

    int cellColumn(double x) const;
    int cellRow(double y) const;
    // The middle of column c and of row r: where an image of the cells
    // centres each one.
    double columnCentre(int c) const;
    double rowCentre(int r) const;
    // The record of the cell at (x, y), else of the nearest cell with one; −1 when none.
    int recordNear(double x, double y) const;
};
ScatterDensity scatterDensity(const LogFile &log, const QList<LogRow> &rows, const ScatterRequest &request,
                              const FuelSettings &fuel, const AnalysisProgress &progress = {});

struct LogHistogram {
    double min = 0, max = 0;
    std::vector<qint64> bins; // equal widths from min to max; max falls in the last
    qint64 count = 0;
    bool cancelled = false;
    QString error;

    double binWidth() const;
    double binCentre(int i) const;
    // The bin a value falls in (held to the first and the last).
    int binOf(double value) const;
};
LogHistogram logHistogram(const LogFile &log, const QList<LogRow> &rows, int row, const LogQuery *where,
                          const FuelSettings &fuel, int first, int last, int bins,
                          const AnalysisProgress &progress = {});

} // namespace ventrak
