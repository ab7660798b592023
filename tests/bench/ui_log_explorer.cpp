// One step of the log explorer at N = 20 000 (the grid and the five charts
// refreshed and drawn) against five bare QCustomPlot charts given the same
// number of points and drawn the same way. Runs offscreen.
#include "core/logs/LogExplorerModel.h"
#include "support/LogBuilder.h"
#include "ui/logs/LogExplorerWindow.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

QString makeLog()
{
    LogBuilder b(u".LOGS12"_s);
    for (int i = 0; i < 60000; ++i) {
        const int r = b.addRecord();
        b.setWord(r, 13, 800 + (i * 37) % 3000);
        b.setWord(r, 25, 200 + (i * 13) % 500);
        b.setWord(r, 33, 9000 + (i * 7) % 2000);
    }
    return b.write(scratch().path());
}

void BM_ExplorerStepAtN20000(benchmark::State &state)
{
    LogExplorerModel model(QStringLiteral(VENTRAK_SOURCE_DIR "/data/CONFIG"), scratch().filePath(u"Ventrak.ini"_s));
    LogExplorerWindow window(&model, [] { return nullptr; }, {});
    window.show();
    window.openLog(makeLog());
    model.setWindowPoints(kPoints);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        if (model.current() >= model.last() - kPoints)
            model.goTo(0);
        model.act(NavAction::StepForward);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_ExplorerStepAtN20000)->Unit(benchmark::kMillisecond);

void BM_BareReplotOfFiveCharts(benchmark::State &state)
{
    QWidget panel;
    panel.resize(683, 600);
    auto *layout = new QVBoxLayout(&panel);
    QList<QCustomPlot *> plots;
    for (int k = 0; k < 5; ++k) {
        auto *p = new QCustomPlot(&panel);
        p->addGraph();
        layout->addWidget(p);
        plots.append(p);
    }
    panel.show();
    QVector<double> keys(kPoints + 1), values(kPoints + 1);
    for (int i = 0; i <= kPoints; ++i)
        keys[i] = i;
    int shift = 0;
    for (auto _ : state) {
        ++shift;
        for (QCustomPlot *p : plots) {
            for (int i = 0; i <= kPoints; ++i)
                values[i] = (i + shift) % 3000;
            p->graph(0)->setData(keys, values, true);
            p->yAxis->setRange(0, 3000);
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
