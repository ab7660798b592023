// The map editor against the simulated gas controller: a read, a dragged
// point written and read back, undo and redo, the changed-since-read marks.
#include "support/PullablePort.h"
#include "support/UiTestSupport.h"
#include "ui/ObjectNames.h"

#include "core/app/Workbench.h"
#include "core/maps/MapTextFile.h"
#include "core/settings/AppPaths.h"
#include "sim/SimBench.h"
#include "ui/app/MainWindow.h"
#include "ui/gas/GasMapEditorWindow.h"
#include "ui/gas/GasSession.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>
#include <qcustomplot.h>

using namespace ventrak;
using namespace ventrak::testing;
using namespace Qt::StringLiterals;

namespace {

class GasMapEditorTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    std::shared_ptr<sim::SimBench> simBench = sim::SimBench::create();
    std::unique_ptr<Workbench> workbench;
    std::unique_ptr<MainWindow> main;
    GasSession *session = nullptr;
    GasMapEditorWindow *editor = nullptr;

    void SetUp() override
    {
        QDir().mkpath(tmp.filePath(u"data"_s));
        workbench = std::make_unique<Workbench>(
            AppPaths(QCoreApplication::applicationDirPath(), tmp.filePath(u"data"_s)),
            [this](Workbench::Link link, int ecuType) -> std::unique_ptr<SerialPort> {
                if (link == Workbench::Link::Engine)
                    return simBench->enginePort(sim::EcuModel(ecuType));
                return std::make_unique<PullablePort>(simBench->gasPort());
            });
        main = std::make_unique<MainWindow>(*workbench);
        main->show();
        SharedState &s = main->sharedState();
        s.gasVzMs = 20;
        s.gasTimeoutMs = 300;
        session = &main->gasSession();
        editor = session->mapEditor();
        ASSERT_NE(editor, nullptr);
    }
    void TearDown() override
    {
        if (editor->isVisible())
            editor->close();
        workbench->closePorts();
        main.reset();
        workbench.reset();
    }
    void startLink()
    {
        session->start();
        ASSERT_TRUE(waitFor([this] { return session->linkUp(); }));
    }
    QString stripText() { return editor->findChild<QLabel *>(names::lbStatus)->text(); }
    bool waitDone()
    {
        return waitFor([&] { return editor->chartEnabled() && stripText() == u"Обмін завершено, дозволено редагування!!!"_s; });
    }
    void mouse(QEvent::Type type, QPoint at)
    {
        QWidget *chart = editor->chart();
        QMouseEvent e(type, QPointF(at), chart->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chart, &e);
    }
    void drag(int k, double value)
    {
        const QPoint from = editor->pointPixel(k);
        const QPoint to(from.x(), int(std::lround(editor->chart()->yAxis->coordToPixel(value))));
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, QPoint(from.x(), (from.y() + to.y()) / 2));
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to);
    }
};

TEST_F(GasMapEditorTest, ReadDragWriteReadBackUndoRedo)
{
    startLink();
    main->menuAction(names::mmnGrafPgazD)->trigger();
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowTitle(), u"2D Поправка паливоподачі від тиску газу"_s);
    EXPECT_TRUE(main->menuAction(names::mmnGrafPgazD)->isChecked());
    ASSERT_TRUE(waitDone());
    const QVector<double> read = editor->working();
    ASSERT_EQ(read.size(), 32);
    EXPECT_NE(read[5], -1.0); // the answer replaced the initial values
    for (bool changed : editor->changedPoints())
        EXPECT_FALSE(changed);

    const double target = read[5] > 1.3 ? 0.9 : 1.4;
    editor->chart()->replot();
    drag(5, target);
    QVector<double> dragged = editor->working();
    // One pixel is about 0.005 here: the drag lands near the target, snapped to thousandths.
    EXPECT_NEAR(dragged[5], target, 0.02);
    EXPECT_DOUBLE_EQ(dragged[5], std::nearbyint(dragged[5] * 1000) / 1000);
    EXPECT_EQ(dragged[4], read[4]);
    EXPECT_TRUE(editor->changedPoints()[5]);
    EXPECT_FALSE(editor->changedPoints()[4]);

    editor->findChild<QPushButton *>(names::BitBtn2)->click();
    ASSERT_TRUE(waitDone());
    EXPECT_FALSE(editor->changedPoints()[5]); // the controller holds it now
    // Read it back from the controller's memory.
    editor->findChild<QPushButton *>(names::BitBtn5)->click();
    ASSERT_TRUE(waitDone());
    const auto &curves = workbench->gasImages().curves(GasMap::pressureMap);
    EXPECT_NEAR(curves.controller[5], dragged[5], 1.0 / 1024);
    EXPECT_EQ(curves.controller[4], read[4]);

    // Undo the drag: the working curve goes back to what was read and now
    // differs from the controller at point 5; redo brings the drag again.
    editor->undo();
    EXPECT_EQ(editor->working()[5], read[5]);
    EXPECT_TRUE(editor->changedPoints()[5]);
    editor->redo();
    EXPECT_NEAR(editor->working()[5], dragged[5], 1.0 / 1024);
}

TEST_F(GasMapEditorTest, OnlineWriteSendsTheDraggedPointOnly)
{
    startLink();
    main->menuAction(names::mmnGrafPgazD)->trigger();
    ASSERT_TRUE(waitDone());
    editor->findChild<QCheckBox *>(names::cbOnLine)->setChecked(true);
    const QVector<double> before = editor->working();
    editor->chart()->replot();
    drag(0, 1.2);
    EXPECT_FALSE(editor->chartEnabled()); // the single-point write is pending
    EXPECT_EQ(workbench->lastGasCommand().mapPoint, 0);
    EXPECT_TRUE(workbench->lastGasCommand().write);
    ASSERT_TRUE(waitDone());
    editor->findChild<QPushButton *>(names::BitBtn5)->click();
    ASSERT_TRUE(waitDone());
    const auto &curves = workbench->gasImages().curves(GasMap::pressureMap);
    EXPECT_NEAR(curves.controller[0], 1.2, 0.02);
    EXPECT_EQ(curves.controller[1], before[1]);
}

TEST_F(GasMapEditorTest, FilesWithoutAControllerAndButtons)
{
    // No link: the read stays pending, loading a file makes the chart editable.
    main->menuAction(names::mmnGrafFreq)->trigger();
    EXPECT_FALSE(editor->chartEnabled());
    const QString path = tmp.filePath(u"Freq.TXT"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Edata $00, $04\r\n"); // truncated: the rest reads 0
    f.close();
    ASSERT_TRUE(editor->loadFrom(path, false));
    EXPECT_TRUE(editor->chartEnabled());
    const auto &c = workbench->gasImages().curves(GasMap::rpmMap);
    EXPECT_EQ(c.working[0], 1.0);
    EXPECT_EQ(c.reference[0], 1.0);
    EXPECT_EQ(c.working[27], 0.0);
    editor->findChild<QToolButton *>(names::SpeedButton1)->click(); // + 0.001
    EXPECT_DOUBLE_EQ(editor->working()[27], 0.001);
    EXPECT_TRUE(editor->changedPoints()[27]);
    editor->undo();
    EXPECT_EQ(editor->working()[27], 0.0);
    editor->undo(); // the file load
    EXPECT_EQ(editor->working()[0], -1.0);
    editor->redo();
    EXPECT_EQ(editor->working()[0], 1.0);

    const QString out = tmp.filePath(u"out.txt"_s);
    ASSERT_TRUE(editor->saveTo(out));
    QFile saved(out);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), mapFileText(GasMap::rpmMap, editor->working()));
}

TEST_F(GasMapEditorTest, AutoCorrectionStepsEveryFifthAnswerAndWritesThePoint)
{
    main->menuAction(names::mmnGrafPgazD)->trigger();
    const QString path = tmp.filePath(u"PGaz.TXT"_s);
    ASSERT_TRUE(saveMapFile(path, GasMap::pressureMap, QVector<double>(32, 1.0), nullptr));
    ASSERT_TRUE(editor->loadFrom(path, false));
    main->sharedState().ecuKlav = 1.02;
    AutoSettings s; // KLZ 0.98, step 0.001, distance 0
    s.frequency = 5;
    editor->startAutoCorrection(s);
    EXPECT_TRUE(editor->findChild<QCheckBox *>(names::cbMarker)->isChecked());
    for (int answer = 1; answer <= 4; ++answer)
        editor->autoCorrectionStep(179);
    EXPECT_EQ(editor->working()[3], 1.0);
    editor->autoCorrectionStep(179); // the fifth answer: point 3 (O = 155)
    EXPECT_NEAR(editor->working()[3], 1.001, 1e-12);
    EXPECT_EQ(workbench->lastGasCommand().mapPoint, 3);
    EXPECT_TRUE(workbench->lastGasCommand().write);
    EXPECT_NEAR(workbench->lastGasCommand().mapValues.value(3), 1.001, 1e-12);
    for (int answer = 1; answer <= 5; ++answer)
        editor->autoCorrectionStep(180); // between points: nothing
    EXPECT_NEAR(editor->working()[3], 1.001, 1e-12);
    editor->undo();
    EXPECT_EQ(editor->working()[3], 1.0);
    editor->stopAutoCorrection();
    for (int answer = 1; answer <= 10; ++answer)
        editor->autoCorrectionStep(179);
    EXPECT_EQ(editor->working()[3], 1.0);
    // Closing the editor stops a running correction.
    editor->startAutoCorrection(s);
    editor->close();
    EXPECT_FALSE(editor->autoCorrectionOn());
}

} // namespace
