// Start-up from process launch: `ventrak` started as a user starts it (a
// fresh data folder, offscreen) until its main window is shown and its first
// events have run, against a bare Qt program showing a table and three charts
// the same way (this executable run with --bare-window). The time is taken by
// the parent from the moment it starts the process, so loading the program
// and its libraries counts.
#include <qcustomplot.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

// The bare program: what any Qt window with a grid and three charts costs.
int bareWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *central = new QWidget(&window);
    auto *row = new QHBoxLayout(central);
    auto *table = new QTableWidget(30, 4, central);
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 4; ++c)
            table->setItem(r, c, new QTableWidgetItem(QStringLiteral("%1").arg(r * 4 + c)));
    row->addWidget(table);
    auto *charts = new QVBoxLayout;
    for (int k = 0; k < 3; ++k) {
        auto *plot = new QCustomPlot(central);
        QVector<double> x(50), y(50);
        for (int i = 0; i < 50; ++i) {
            x[i] = i;
            y[i] = (i * 7 + k) % 13;
        }
        plot->addGraph()->setData(x, y);
        plot->rescaleAxes();
        charts->addWidget(plot);
    }
    row->addLayout(charts);
    window.setCentralWidget(central);
    window.showMaximized();
    QTimer::singleShot(0, &window, [] {
        std::printf("shown\n");
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return app.exec();
}

// Milliseconds from starting `program` until its output holds `marker`.
double launchToMarker(const QString &program, const QStringList &args, const QByteArray &marker)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    QByteArray out;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    double ms = -1;
    while (t.elapsed() < 20000) {
        if (!p.waitForReadyRead(20000))
            break;
        out += p.readAllStandardOutput();
        if (out.contains(marker)) {
            ms = double(t.nsecsElapsed()) / 1e6;
            break;
        }
    }
    p.kill();
    p.waitForFinished(5000);
    return ms;
}

void runLaunches(benchmark::State &state, const QString &program, const QStringList &args, const QByteArray &marker)
{
    for (auto _ : state) {
        const double ms = launchToMarker(program, args, marker);
        if (ms < 0) {
            state.SkipWithError("the program never said it was shown");
            return;
        }
        state.SetIterationTime(ms / 1000);
    }
}

void BM_StartupVentrak(benchmark::State &state)
{
    QTemporaryDir data;
    const QString ventrak = QCoreApplication::applicationDirPath() + QStringLiteral("/ventrak");
    // The first run writes the new settings file; the runs measured start
    // as a technician's every morning does.
    launchToMarker(ventrak, {QStringLiteral("--data-dir"), data.path(), QStringLiteral("--startup-time")}, "startup:");
    runLaunches(state, ventrak, {QStringLiteral("--data-dir"), data.path(), QStringLiteral("--startup-time")},
                "startup:");
}
BENCHMARK(BM_StartupVentrak)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_StartupBareWindow(benchmark::State &state)
{
    runLaunches(state, QCoreApplication::applicationFilePath(), {QStringLiteral("--bare-window")}, "shown");
}
BENCHMARK(BM_StartupBareWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--bare-window") == 0)
            return bareWindow(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
