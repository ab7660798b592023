#pragma once

#include "core/logs/LogFields.h"
#include "core/logs/WindowExtremes.h"

#include <QList>
#include <QString>

#include <optional>

namespace ventrak {

class Ini;
class LogFile;
struct LogRow;

// The parameter a chart plots, as kept per chart and log kind in the
// settings file (section "GRAFIK" + chart + kind code).
struct ChartSource {
    QString title;
    FieldSpec field{1, 1, 1, 0};
};

inline constexpr int kChartCount = 5;
// Chart 0 is the red parameter of chart 1 ("GRAFIK10" + kind code).
QString chartSection(int chart, const QString &kindCode);
ChartSource readChartSource(const Ini &ini, int chart, const QString &kindCode);
bool writeChartSource(Ini &ini, int chart, const QString &kindCode, const ChartSource &source);
// Whether the settings file holds a choice for the chart (any of its keys).
bool chartSourceStored(const Ini &ini, int chart, const QString &kindCode);

// What choosing a grid row stores for a chart: its description and unit as
// the title, its field (separators: position 0, nothing decoded).
ChartSource chartSourceOfRow(const LogRow &row);
// The parameter chart 1..5 shows while the settings hold no choice for it:
// for a log with an engine part the engine set, else the gas set (see
// DefaultCharts.h), looked up in the log's grid rows; nullopt when the
// tables lack that row.
std::optional<ChartSource> defaultChartSource(const QList<LogRow> &rows, int chart, bool engine);

struct AxisRange {
    double min = 0, max = 0;
};
// Value axis of a chart: the values' span widened by a tenth on each side;
// onlyUpper (the "upper bound only" option) starts it at 0.
AxisRange chartAxisRange(const QList<double> &values, bool onlyUpper);
AxisRange chartAxisRange(const double *values, qsizetype count, bool onlyUpper);
// The same from a span already known (a WindowExtremes kept between steps).
AxisRange chartAxisRange(ValueSpan span, bool onlyUpper);

// Heights of the five charts in a panel of the given height: 18 pixels kept
// for the scroll bar, charts 1..4 a fifth each, chart 5 the rest.
QList<int> chartHeights(int panelHeight);

// The N + 1 values of a chart from record `first` on (records outside the
// file read 0). One read per record, with the formula switch of each record.
QList<double> chartValues(const LogCursor &log, int first, int n, const FieldSpec &field);
// The same into `count` values at `out` (a buffer kept between refreshes).
void chartValuesInto(const LogCursor &log, int first, const FieldSpec &field, double *out, int count);

} // namespace ventrak
