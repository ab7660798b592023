// The first hour of docs/guide.md, walked in its order against the simulated
// car: a fresh data folder, the settings, "Старт" with the charts drawn, the
// engine errors, a diagnostic log recorded, the gas controller with its
// diagnostics and a map editor, the log opened in the explorer and exported,
// and the firmware editor with the sample. With VENTRAK_GUIDE_SHOTS set to a
// folder, the walk saves the guide's pictures there (scripts/screenshots).
#include "support/SimWorkbenchTest.h"
#include "support/UiTestSupport.h"
#include "ui/ObjectNames.h"

#include "core/firmware/CalibrationListModel.h"
#include "core/firmware/FirmwareModel.h"
#include "core/logs/LogExplorerModel.h"
#include "ui/app/MainWindow.h"
#include "ui/engine/EngineSession.h"
#include "ui/firmware/FirmwareEditorWindow.h"
#include "ui/gas/GasDiagnosticsWindow.h"
#include "ui/gas/GasMapEditorWindow.h"
#include "ui/gas/GasSession.h"
#include "ui/logs/LogExplorerWindow.h"
#include "ui/logs/LogExportDialog.h"
#include "ui/widgets/LiveChart.h"
#include "core/tables/ParamTableModel.h"

#include <QAction>
#include <QCheckBox>
#include <QTableView>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <qcustomplot.h>

using namespace Qt::StringLiterals;
using namespace ventrak;
using namespace ventrak::testing;

namespace {

class GuideWalk : public SimWorkbenchTest {
protected:
    // The guide's picture of a window, when pictures are asked for.
    void shot(const QString &name, QWidget *window)
    {
        const QString dir = qEnvironmentVariable("VENTRAK_GUIDE_SHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QCoreApplication::processEvents();
        const QString path = QDir(dir).filePath(name + u".png"_s);
        EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
        std::printf("%s\n", qPrintable(path));
    }
    QAction *item(const QString &name) const { return main->menuAction(name); }
    void check(const QString &name, bool on)
    {
        QAction *a = item(name);
        ASSERT_NE(a, nullptr) << name.toStdString();
        if (a->isChecked() != on)
            a->trigger();
        ASSERT_EQ(a->isChecked(), on) << name.toStdString();
    }
    static bool drawn(QCPGraph *graph) { return graph && graph->dataCount() > 3; }
    static bool moving(QCPGraph *graph)
    {
        if (!drawn(graph))
            return false;
        for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
            if (it->value != 0)
                return true;
        return false;
    }
    QString newestLog() const
    {
        const QFileInfoList logs = QDir(dataDir() + u"/LOG"_s)
                                       .entryInfoList({u"*.log?"_s, u"*.logs??"_s}, QDir::Files, QDir::Time);
        return logs.isEmpty() ? QString() : logs.first().absoluteFilePath();
    }
};

TEST_F(GuideWalk, FirstHourInTheGuidesOrder)
{
    main->resize(1366, 740);

    // Налагодження портів: the settings dialog opens with its port lists and
    // closes without changing anything.
    bool settingsShown = false;
    QTimer::singleShot(300, main.get(), [&] {
        QWidget *settings = main->window(names::fmNastr);
        settingsShown = settings && settings->isVisible();
        if (settingsShown) {
            shot(u"settings"_s, settings);
            QMetaObject::invokeMethod(settings, "reject");
        }
    });
    item(names::mmnProperty)->trigger();
    EXPECT_TRUE(settingsShown);

    // З'єднання з ЕБК: the diagnostic log chosen before "Старт", the charts
    // drawn, the grid and the charts alive.
    main->sharedState().vzMs = 100;
    check(names::mmnMalGrafM, true);
    check(names::mmnLogM, true);
    item(names::mmnStartMikas)->trigger();
    ASSERT_TRUE(waitFor([&] { return workbench->engineLink() && workbench->engineLink()->state() == EngineLink::State::Polling; },
                        15000));
    // The charts start as a flat line at 0: alive once engine speed shows.
    ASSERT_TRUE(waitFor([&] { return moving(main->chart(0)->graph(0)); }, 15000)) << "the main window's charts stay flat";
    ASSERT_TRUE(waitFor([&] { return !main->liveModel()->values().value(0).isEmpty(); }, 5000)) << "the grid stays empty";
    QTest::qWait(2000); // some seconds of lines, as the guide's picture shows
    EXPECT_FALSE(main->statusText(1).isEmpty()) << "no passport in the status bar";
    shot(u"main"_s, main.get());

    // Помилки ЕБК.
    item(names::mmnErorM)->trigger();
    QWidget *errors = main->window(names::fmEror);
    ASSERT_TRUE(errors && errors->isVisible());
    QTest::qWait(1500);
    shot(u"engine-errors"_s, errors);
    errors->close();

    // The log grows while the link polls; "Стоп" closes it.
    ASSERT_TRUE(waitFor([&] { return QFileInfo(newestLog()).size() > 20 * 100; }, 20000)) << "no diagnostic log written";
    item(names::mmnStopMikas)->trigger();
    ASSERT_TRUE(waitFor([&] { return workbench->engineLink() == nullptr || workbench->engineLink()->state() == EngineLink::State::Idle; },
                        10000));
    const QString log = newestLog();

    // З'єднання з газоблоком: its diagnostics window with charts, then the
    // map editor reading its map.
    item(names::mmnStartGaz)->trigger();
    ASSERT_TRUE(waitFor([&] { return main->gasSession().linkUp(); }, 15000));
    item(names::mmnWinDiagG)->trigger();
    auto *gas = windowAs<GasDiagnosticsWindow>(*main, names::fmGBODiagn);
    ASSERT_TRUE(gas && gas->isVisible());
    gas->drawChartsBox()->setChecked(true);
    ASSERT_TRUE(waitFor([&] { return !gas->grid()->model()->index(12, 1).data().toString().isEmpty(); }, 15000))
        << "the gas grid stays empty";
    ASSERT_TRUE(waitFor([&] { return moving(gas->chart(0)->series()); }, 15000)) << "the gas charts stay flat";
    for (int k = 0; k < 5; ++k)
        EXPECT_FALSE(gas->chart(k)->title().isEmpty()) << "gas chart " << k + 1 << " has no title";
    QTest::qWait(2000);
    shot(u"gas-diagnostics"_s, gas);
    gas->close();
    item(names::mmnGrafPgazD)->trigger();
    GasMapEditorWindow *editor = main->gasSession().mapEditor();
    ASSERT_TRUE(editor && editor->isVisible());
    ASSERT_TRUE(waitFor([&] { return editor->chartEnabled(); }, 15000)) << "the map was not read";
    EXPECT_EQ(editor->working().size(), 32);
    shot(u"map-editor"_s, editor);
    editor->close();
    item(names::mmnStopGaz)->trigger();

    // Логи і дослідник логів: the recorded log opened, its charts drawn, the
    // range exported as a workbook that the message names.
    item(names::mmnLogExplorer)->trigger();
    auto *explorer = windowAs<LogExplorerWindow>(*main, names::fmLogExplorer);
    ASSERT_TRUE(explorer && explorer->isVisible());
    QStringList told;
    explorer->inform = [&](const QString &t) { told.append(t); };
    explorer->confirm = [](const QString &) { return true; };
    // No program for workbooks on the bench: the message says where it went.
    explorer->openWorkbook = [](const QString &) { return false; };
    explorer->chooseWorkbook = [](const QString &suggested) { return suggested; };
    ASSERT_TRUE(explorer->openLog(log)) << log.toStdString();
    ASSERT_GT(explorer->model()->last(), 10);
    explorer->model()->setWindowPoints(25);
    QCoreApplication::processEvents();
    const auto charts = explorer->findChildren<QCustomPlot *>();
    ASSERT_EQ(charts.size(), 5);
    int varying = 0;
    for (QCustomPlot *c : charts) {
        ASSERT_TRUE(drawn(c->graph(0)));
        const QList<double> &v = explorer->model()->chartWindow(charts.indexOf(c) + 1);
        varying += *std::max_element(v.begin(), v.end()) > *std::min_element(v.begin(), v.end());
    }
    EXPECT_GE(varying, 2) << "the explorer's default charts plot nothing that moves";
    shot(u"log-explorer"_s, explorer);
    LogExportDialog *dialog = explorer->exportDialog();
    dialog->prepare(explorer->model()->last(), explorer->model()->log().kind().extension);
    QString finished = u"(none)"_s;
    QObject::connect(explorer, &LogExplorerWindow::exportFinished, explorer, [&](const QString &p) { finished = p; });
    explorer->runExport();
    ASSERT_TRUE(waitFor([&] { return finished != u"(none)"_s; }, 20000));
    EXPECT_TRUE(finished.endsWith(u".xlsx"_s)) << finished.toStdString();
    EXPECT_GT(QFileInfo(finished).size(), 0);
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.last().contains(QFileInfo(finished).fileName())) << told.last().toStdString();
    // Search, the cursor and a second log: the drive beside itself, five records on.
    auto *search = explorer->findChild<QLineEdit *>(names::logs::edSearch);
    ASSERT_NE(search, nullptr);
    const QString speed = explorer->model()->grid()->cell(0, LiveCol::Value);
    search->setText(u"N < %1 && TWat > 0"_s.arg(speed.isEmpty() ? u"0"_s : speed));
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !explorer->model()->matchExpression().isEmpty(); }, 20000)) << "the search never ended";
    explorer->model()->goTo(0);
    ASSERT_TRUE(explorer->openCompareLog(log));
    explorer->findChild<QCheckBox *>(names::logs::cbTogether)->setChecked(false);
    explorer->model()->goToCompare(5);
    QCustomPlot *second = explorer->chart(2);
    const QPointF at(second->xAxis->coordToPixel(8), second->height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, at, second->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(second, &move);
    EXPECT_FALSE(explorer->cursorText().isEmpty());
    shot(u"log-explorer-search"_s, explorer);
    explorer->close();

    // Редактори: the firmware editor with the sample the build installs.
    const QString sample = QCoreApplication::applicationDirPath() + u"/FLASH/sample.bin"_s;
    ASSERT_TRUE(QFileInfo::exists(sample)) << "the build makes FLASH/sample.bin";
    item(names::mmnChipExplorer)->trigger();
    auto *firmware = windowAs<FirmwareEditorWindow>(*main, names::fmExplorer);
    ASSERT_TRUE(firmware && firmware->isVisible());
    QStringList firmwareTold;
    firmware->inform = [&](const QString &t) { firmwareTold.append(t); };
    firmware->chooseWindow = [] { return std::optional<qint64>(0x50000); };
    firmware->chooseOpenFile = [&](const QString &, const QString &, int) { return sample; };
    firmware->openCommand();
    ASSERT_TRUE(firmware->firmware()->isOpen()) << firmwareTold.join(u'\n').toStdString();
    EXPECT_EQ(firmware->windowTitle(), u"Редактор прошивок (sample.bin)"_s);
    EXPECT_GT(firmware->tree()->topLevelItemCount(), 0) << "no catalogue groups";
    shot(u"firmware-editor"_s, firmware);
    firmware->close();
}

} // namespace
