// One step of the log explorer at N = 20 000 (the grid and the five charts
// refreshed and drawn) against five bare QCustomPlot charts given the same
// values and drawn the same way. Runs offscreen.
#include "core/logs/LogCursor.h"
#include "core/logs/LogExplorerModel.h"
#include "support/LogBuilder.h"
#include "ui/logs/LogExplorerWindow.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QList>
#include <QSize>
#include <QString>
#include <QVBoxLayout>
#include <QVector>
#include <QWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

using namespace ventrak;
using namespace Qt::StringLiterals;
using ventrak::testing::LogBuilder;

namespace {

constexpr int kPoints = 20000;

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// A drive's worth of records in which every engine byte moves as a signal
// does (a slow swing with a faster ripple and noise), so each chart, whatever
// field it plots, draws a varying line as it would for a real drive.
QString makeLog()
{
    static const QString path = [] {
        LogBuilder b(u".LOGS12"_s);
        std::mt19937 noise(12345);
        for (int i = 0; i < 60000; ++i) {
            const int r = b.addRecord(i % 2000 == 0);
            for (int p = 13; p < 13 + b.kind().engineLength; ++p) {
                const double slow = std::sin(i * 0.0007 * (1 + p % 5) + p);
                const double ripple = std::sin(i * 0.05 * (1 + p % 3));
                const int v = 128 + int(90 * slow + 25 * ripple) + int(noise() % 9) - 4;
                b.setByte(r, p, std::clamp(v, 0, 255));
            }
        }
        return b.write(scratch().path());
    }();
    return path;
}

// How many of the five charts move inside the window: a benchmark of flat
// lines measures less than the explorer does for a real log.
int varyingCharts(const LogExplorerModel &model)
{
    int varying = 0;
    for (int k = 1; k <= 5; ++k) {
        const QList<double> &v = model.chartWindow(k);
        if (!v.isEmpty() && *std::max_element(v.begin(), v.end()) > *std::min_element(v.begin(), v.end()))
            ++varying;
    }
    return varying;
}

void BM_ExplorerStepAtN20000(benchmark::State &state)
{
    LogExplorerModel model(QStringLiteral(VENTRAK_SOURCE_DIR "/data/CONFIG"), scratch().filePath(u"Ventrak.ini"_s));
    LogExplorerWindow window(&model, [] { return nullptr; }, {});
    window.show();
    window.openLog(makeLog());
    model.setWindowPoints(kPoints);
    QCoreApplication::processEvents();
    if (varyingCharts(model) < 5) {
        state.SkipWithError("the charts do not plot five varying fields");
        return;
    }
    for (auto _ : state) {
        if (model.current() >= model.last() - kPoints)
            model.goTo(0);
        model.act(NavAction::StepForward);
        QCoreApplication::processEvents();
    }
    state.counters["varyingCharts"] = varyingCharts(model);
}
BENCHMARK(BM_ExplorerStepAtN20000)->Unit(benchmark::kMillisecond);

// The size of the explorer's charts as the window lays them out.
QSize explorerChartSize()
{
    LogExplorerModel model(QStringLiteral(VENTRAK_SOURCE_DIR "/data/CONFIG"), scratch().filePath(u"Ventrak.ini"_s));
    LogExplorerWindow window(&model, [] { return nullptr; }, {});
    window.show();
    window.openLog(makeLog());
    QCoreApplication::processEvents();
    const auto charts = window.findChildren<QCustomPlot *>();
    return charts.isEmpty() ? QSize(683, 120) : charts.first()->size();
}

// Five bare charts of the explorer's size given the same values as its five
// charts of the same log (read beforehand), moved one record a step.
void BM_BareReplotOfFiveCharts(benchmark::State &state)
{
    const QSize chartSize = explorerChartSize();
    LogExplorerModel model(QStringLiteral(VENTRAK_SOURCE_DIR "/data/CONFIG"), scratch().filePath(u"Ventrak.ini"_s));
    if (!model.openLog(makeLog())) {
        state.SkipWithError("the log did not open");
        return;
    }
    const int records = model.last() + 1;
    QList<QVector<double>> series;
    QList<std::pair<double, double>> ranges;
    {
        const LogCursor cursor(model.log(), LogCursor::kBulkBlock);
        for (int k = 1; k <= 5; ++k) {
            QList<double> v = chartValues(cursor, 0, records - 1, model.chartSource(k).field);
            ranges.append({*std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end())});
            series.append(v);
        }
    }
    QWidget panel;
    auto *layout = new QVBoxLayout(&panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QList<QCustomPlot *> plots;
    for (int k = 0; k < 5; ++k) {
        auto *p = new QCustomPlot(&panel);
        p->setFixedSize(chartSize);
        p->addGraph();
        layout->addWidget(p);
        plots.append(p);
    }
    panel.show();
    state.counters["chartWidth"] = chartSize.width();
    state.counters["chartHeight"] = chartSize.height();
    QVector<double> keys(kPoints + 1), values(kPoints + 1);
    for (int i = 0; i <= kPoints; ++i)
        keys[i] = i;
    int shift = 0;
    for (auto _ : state) {
        if (++shift + kPoints >= records)
            shift = 0;
        for (int k = 0; k < 5; ++k) {
            QCustomPlot *p = plots.at(k);
            std::copy_n(series.at(k).constData() + shift, kPoints + 1, values.data());
            p->graph(0)->setData(keys, values, true);
            p->yAxis->setRange(ranges.at(k).first, ranges.at(k).second);
            p->xAxis->setRange(0, kPoints);
            p->replot(QCustomPlot::rpQueuedReplot);
        }
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_BareReplotOfFiveCharts)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
