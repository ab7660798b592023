/*
 * Turns a visit's samples or a range of log records into the curves and mark tables of a report.
 * visitCharts builds three curves over one shared time axis. addLogToReport opens the log through
 * the explorer's model, reads chart values and marks with a cursor over that model's log, then
 * moves the model to each listed mark to copy its grid.
 */
#include "core/report/ReportData.h"

#include "core/logs/LogCharts.h"
#include "core/logs/LogCursor.h"
#include "core/logs/LogExplorerModel.h"
#include "core/tables/ParamTableModel.h"

#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// More records than this are thinned to every k-th one: a chart on paper
// shows no more.
constexpr int kMostChartPoints = 4000;
// At most this many marks are listed.
constexpr int kMostMarks = 20;

} // namespace

QList<ReportSeries> visitCharts(const Visit &visit, int seconds)
{
    const QList<ChartSample> samples = visit.chartSamples(seconds);
    QList<ReportSeries> out;
    if (samples.isEmpty())
        return out;
    // positionUnit is left out of the braces and so keeps its default, the seconds that t is
    // counted in.
    ReportSeries rpm{u"Оберти двигуна (об/хв)"_s, {}, {}};
    ReportSeries angle{u"Кут запалювання (град.)"_s, {}, {}};
    ReportSeries valve{u"Регулятор ХХ (крок)"_s, {}, {}};
    // Times count from the first sample: 5000 and 7500 ms become 0 and 2.5.
    const qint64 t0 = samples.first().msecs;
    for (const ChartSample &s : samples) {
        const double t = double(s.msecs - t0) / 1000.0;
        for (ReportSeries *r : {&rpm, &angle, &valve})
            r->positions.append(t);
        rpm.values.append(s.rpm);
        angle.values.append(s.ignitionAngle);
        valve.values.append(s.idleValve);
    }
    return {rpm, angle, valve};
}

bool addLogToReport(const QString &configDir, const QString &iniPath, const QString &logPath, int first, int last,
                    ReportInput &into, QString *error)
{
    LogExplorerModel model(configDir, iniPath);
    if (!model.openLog(logPath, error))
        return false;
    const int lastRecord = model.last();
    // Must come before the clamps, whose upper bound may not lie below the lower one. Both
    // failures return before `into` is touched.
    if (lastRecord < 0) {
        if (error)
            *error = u"У лозі немає жодного запису."_s;
        return false;
    }
    // The order matters: last is bounded below by the already clamped first. With last record 99,
    // a request for 150..20 becomes 99..99.
    first = std::clamp(first, 0, lastRecord);
    last = std::clamp(last, first, lastRecord);
    const int n = last - first;
    // Division rounded up over the n + 1 records of the range: 4000 records give step 1, 4001 give
    // step 2. Records between the steps are dropped, not averaged.
    const int step = std::max(1, (n + 1 + kMostChartPoints - 1) / kMostChartPoints);
    LogCursor cursor(model.log(), LogCursor::kBulkBlock);
    for (int k = 1; k <= kChartCount; ++k) {
        const ChartSource &source = model.chartSource(k);
        if (source.title.trimmed().isEmpty())
            continue;
        const QList<double> values = chartValues(cursor, first, n, source.field);
        ReportSeries s;
        s.title = source.title.trimmed();
        s.positionUnit = u"зап."_s;
        // Positions stay true record numbers after thinning: from first = 100 with step 2 they run
        // 100, 102, 104.
        for (qsizetype i = 0; i < values.size(); i += step) {
            s.positions.append(double(first + i));
            s.values.append(values.at(i));
        }
        into.charts.append(s);
    }
    // The caption is replaced while charts and marks are appended, so a second call on the same
    // `into` keeps both sets under the last caption. It shows the clamped range.
    into.chartsCaption = u"Лог %1, записи %2–%3."_s.arg(QFileInfo(logPath).fileName()).arg(first).arg(last);

    int marks = 0;
    for (int r = first; r <= last && marks < kMostMarks; ++r) {
        if (!cursor.isMarked(r))
            continue;
        // The grid is read through the model, so the model has to stand on the marked record
        // first.
        model.goTo(r);
        ReportMark mark;
        mark.label = u"Мітка: запис %1"_s.arg(r);
        const ParamTableModel *grid = model.grid();
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QString name = grid->cell(row, 0).trimmed();
            const QString title = grid->cell(row, 3).trimmed();
            // A row with either a name or a title is kept, even when its other cells are empty.
            if (name.isEmpty() && title.isEmpty())
                continue;
            mark.values.append({name, grid->cell(row, 1).trimmed(), grid->cell(row, 2).trimmed(), title});
        }
        into.marks.append(mark);
        ++marks;
    }
    return true;
}

} // namespace ventrak
