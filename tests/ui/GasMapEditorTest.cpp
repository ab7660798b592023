// The map editor against the simulated gas controller: a read, a dragged
// point written and read back, undo and redo by Ctrl+Z / Ctrl+Y, the
// changed-since-read marks, the array overlay and automatic correction.
#include "support/SimWorkbenchTest.h"
#include "support/UiTestSupport.h"
#include "ui/ObjectNames.h"

#include "core/app/Workbench.h"
#include "core/engine/EngineLink.h"
#include "core/logs/ArrFile.h"
#include "core/maps/MapTextFile.h"
#include "core/settings/AppPaths.h"
#include "sim/SimBench.h"
#include "ui/app/MainWindow.h"
#include "ui/gas/GasMapEditorWindow.h"
#include "ui/gas/GasSession.h"
#include "ui/gas/AutoCorrectionDialog.h"
#include "ui/widgets/CurveEditor.h"
#include "core/text/NumberGrid.h"
#include "core/gas/GasLink.h"
#include "core/maps/AutoCorrection.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QCheckBox>
#include <QFile>
#include <QFontMetricsF>
#include <QLabel>
#include <QClipboard>
#include <QLineEdit>
#include <QTableWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <qcustomplot.h>

using namespace ventrak;
using namespace ventrak::testing;
using namespace Qt::StringLiterals;

namespace {

class GasMapEditorTest : public SimWorkbenchTest {
protected:
    GasSession *session = nullptr;
    GasMapEditorWindow *editor = nullptr;

    void SetUp() override
    {
        SimWorkbenchTest::SetUp();
        SharedState &s = main->sharedState();
        s.gasVzMs = 20;
        s.gasTimeoutMs = 300;
        session = &main->gasSession();
        editor = session->mapEditor();
        ASSERT_NE(editor, nullptr);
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
    bool activate()
    {
        editor->activateWindow();
        return QTest::qWaitForWindowActive(editor);
    }
    // Ctrl + key inside the editor, to whatever has the focus there (the
    // chart is disabled while a transfer is pending).
    void key(Qt::Key k)
    {
        QWidget *w = editor->focusWidget();
        if (!w || !w->isEnabled()) {
            editor->setFocus();
            w = editor;
        }
        QTest::keyClick(w, k, Qt::ControlModifier);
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

    // Ctrl+Z undoes the drag: the working curve goes back to what was read
    // and now differs from the controller at point 5; Ctrl+Y brings the drag again.
    ASSERT_TRUE(activate());
    key(Qt::Key_Z);
    EXPECT_EQ(editor->working()[5], read[5]);
    EXPECT_TRUE(editor->changedPoints()[5]);
    key(Qt::Key_Y);
    EXPECT_NEAR(editor->working()[5], dragged[5], 1.0 / 1024);
    EXPECT_FALSE(editor->changedPoints()[5]);
}

TEST_F(GasMapEditorTest, PointLabelsFitTheAxisAndGrowBackWithTheWindow)
{
    main->menuAction(names::mmnGrafPgazD)->trigger();
    ASSERT_TRUE(editor->isVisible());
    QCustomPlot *chart = editor->chart();
    auto widest = [&](QCPAxis *axis) {
        const QFontMetricsF m(axis->tickLabelFont());
        double w = 0;
        for (const QString &text : axis->tickVectorLabels())
            for (const QString &line : text.split(u'\n'))
                w = std::max(w, m.horizontalAdvance(line));
        return w;
    };
    auto layOut = [&](int width) {
        editor->resize(width, 600);
        QCoreApplication::processEvents();
        chart->replot(); // lays out, fits the labels and queues the redraw at the new size
        QCoreApplication::processEvents();
        chart->replot();
    };
    // On a wide window the labels keep the chart's size.
    layOut(2400);
    const double base = chart->xAxis->tickLabelFont().pointSizeF();
    EXPECT_DOUBLE_EQ(base, QCustomPlot().xAxis->tickLabelFont().pointSizeF());
    // 32 labels such as "0,874" on an ordinary window: without fitting they run together.
    layOut(1130);
    const double slot = chart->axisRect()->width() / 32.0;
    for (QCPAxis *axis : {chart->xAxis, chart->xAxis2}) {
        EXPECT_LT(axis->tickLabelFont().pointSizeF(), base);
        EXPECT_LE(widest(axis) + 4, slot);
    }
    layOut(2400);
    EXPECT_DOUBLE_EQ(chart->xAxis->tickLabelFont().pointSizeF(), base);
    EXPECT_DOUBLE_EQ(chart->xAxis2->tickLabelFont().pointSizeF(), base);
}

TEST_F(GasMapEditorTest, CtrlZAndCtrlYStepThroughEveryKindOfChange)
{
    main->menuAction(names::mmnGrafPgazD)->trigger();
    const QString path = tmp.filePath(u"PGaz.TXT"_s);
    ASSERT_TRUE(saveMapFile(path, GasMap::pressureMap, QVector<double>(32, 1.0), nullptr));
    QList<QVector<double>> states {editor->working()}; // the initial values
    ASSERT_TRUE(editor->loadFrom(path, false));
    states.append(editor->working());
    editor->findChild<QToolButton *>(names::SpeedButton1)->click(); // + 0.001
    states.append(editor->working());
    editor->chart()->replot();
    drag(7, 1.3);
    states.append(editor->working());
    main->sharedState().ecuKlav = 1.02;
    AutoSettings s;
    s.frequency = 1;
    editor->startAutoCorrection(s);
    editor->autoCorrectionStep(179); // point 3 up by 0.001
    states.append(editor->working());
    editor->stopAutoCorrection();
    // Every change is a state of its own.
    for (int i = 1; i < states.size(); ++i)
        ASSERT_NE(states[i], states[i - 1]) << i;
    EXPECT_EQ(states[1][0], 1.0);
    EXPECT_DOUBLE_EQ(states[2][0], 1.001);
    EXPECT_NEAR(states[3][7], 1.3, 0.02);
    EXPECT_NEAR(states[4][3], 1.002, 1e-9);

    ASSERT_TRUE(activate());
    for (int i = int(states.size()) - 2; i >= 0; --i) {
        key(Qt::Key_Z);
        EXPECT_EQ(editor->working(), states[i]) << "undo to state " << i;
    }
    key(Qt::Key_Z); // nothing left: stays
    EXPECT_EQ(editor->working(), states[0]);
    for (int i = 1; i < states.size(); ++i) {
        key(Qt::Key_Y);
        EXPECT_EQ(editor->working(), states[i]) << "redo to state " << i;
    }
    key(Qt::Key_Y);
    EXPECT_EQ(editor->working(), states.back());
    // A new change after an undo drops what could have been redone.
    key(Qt::Key_Z);
    editor->findChild<QToolButton *>(names::SpeedButton2)->click();
    key(Qt::Key_Y);
    EXPECT_DOUBLE_EQ(editor->working()[3], states[3][3] - 0.001);
}

// An arr file of the explorer's array export drawn over absMpxMap: the
// filter bar, its label, the crosses on the chart, switching it off.
TEST_F(GasMapEditorTest, ArrayOverlayDrawsTheAveragesAsCrosses)
{
    main->menuAction(names::mmnGrafPgazA)->trigger();
    auto *mass = editor->findChild<QToolButton *>(names::sbMass);
    auto *bar = editor->findChild<QSlider *>(names::tbXXX);
    auto *panel = editor->findChild<QWidget *>(names::Panel1);
    auto *label = editor->findChild<QLabel *>(names::Label1);
    ASSERT_TRUE(mass && bar && panel && label);
    EXPECT_TRUE(mass->isVisible());
    EXPECT_TRUE(mass->isEnabled());
    EXPECT_EQ(bar->maximum(), 108);

    ArrTable t;
    t.at(51, 20) = 0.97; // point 1 of the map, 1000 rpm
    t.at(83, 20) = 1.1;  // point 5
    t.at(83, 40) = 1.05; // another speed
    const QString path = tmp.filePath(u"data/ARR/LOG1.arr"_s);
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(writeArrFile(path, t, QLocale::system()));

    QString message;
    ASSERT_TRUE(editor->loadArray(path, true, &message));
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    EXPECT_TRUE(editor->arrayOverlayOn());
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(panel->height(), 80);
    EXPECT_EQ(label->text(), u"Оберти КВ=0"_s);
    bar->setValue(20);
    EXPECT_EQ(label->text(), u"Оберти КВ=1000"_s);

    QCustomPlot *chart = editor->chart();
    chart->replot();
    auto at = [&](int k, double v) {
        return QPoint(int(std::lround(chart->xAxis->coordToPixel(k))), int(std::lround(chart->yAxis->coordToPixel(v))));
    };
    const QVector<QPoint> crosses = editor->arrayCrossPixels();
    EXPECT_EQ(crosses.size(), ArrTable::kRows); // one per pressure row at 1000 rpm
    EXPECT_TRUE(crosses.contains(at(1, 0.97)));
    EXPECT_TRUE(crosses.contains(at(5, 1.1)));
    EXPECT_FALSE(crosses.contains(at(5, 1.05))) << "another speed column";
    // The crosses are on the chart: black pixels, the centre and its four neighbours.
    auto black = [&](QPoint p) {
        const QImage image = chart->grab().toImage();
        return image.pixelColor(p) == QColor(Qt::black);
    };
    for (QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
        EXPECT_TRUE(black(at(5, 1.1) + d)) << d.x() << "," << d.y();

    // Without the filter every column of every row is marked.
    mass->click(); // off
    EXPECT_FALSE(editor->arrayOverlayOn());
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(panel->height(), 49);
    EXPECT_FALSE(black(at(5, 1.1)));
    ASSERT_TRUE(editor->loadArray(path, false, &message));
    EXPECT_TRUE(bar->isHidden());
    chart->replot();
    EXPECT_EQ(editor->arrayCrossPixels().size(), ArrTable::kRows * ArrTable::kColumns);
    EXPECT_TRUE(editor->arrayCrossPixels().contains(at(5, 1.05)));
    EXPECT_TRUE(black(at(5, 1.05)));

    // Closing the editor switches the overlay off.
    editor->close();
    EXPECT_FALSE(editor->arrayOverlayOn());
    EXPECT_TRUE(mass->isHidden());
}

TEST_F(GasMapEditorTest, ArrayFilesThatAreBadOrMissing)
{
    main->menuAction(names::mmnGrafFreq)->trigger();
    QString message;
    // Missing: nothing is shown and the reason is given.
    EXPECT_FALSE(editor->loadArray(tmp.filePath(u"none.arr"_s), false, &message));
    EXPECT_FALSE(editor->arrayOverlayOn());
    EXPECT_FALSE(message.isEmpty());

    // A field that is not a number reads 0 and is named by row and column.
    const QString bad = tmp.filePath(u"bad.arr"_s);
    QByteArray line = "1;2;x;";
    for (int j = 3; j < ArrTable::kColumns; ++j)
        line += "1;";
    writeFile(bad, line + "\r\n");
    ASSERT_TRUE(editor->loadArray(bad, true, &message));
    EXPECT_EQ(message, u"ip=43  ipf=2"_s);
    EXPECT_EQ(editor->arrayData().at(43, 2), 0.0);
    EXPECT_EQ(editor->arrayData().at(43, 3), 1.0);
    EXPECT_EQ(editor->findChild<QLabel *>(names::Label1)->text(), u"Абсолютний тиск АЦП=43"_s);

    // Binary bytes: every field is reported in one bounded message.
    const QString binary = tmp.filePath(u"binary.arr"_s);
    QByteArray bytes;
    for (int i = 0; i < 4096; ++i)
        bytes.append(char((i * 37) & 0xFF));
    writeFile(binary, bytes);
    ASSERT_TRUE(editor->loadArray(binary, false, &message));
    EXPECT_LE(message.count(u'\n'), 21);
    EXPECT_TRUE(message.contains(u"і ще"_s)) << message.toStdString();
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
    // No link here: the controller's answers are told to the editor by hand.
    auto answered = [&] { emit workbench->gasImages().mapAnswered(GasMap::pressureMap, 0); };
    answered(); // the read made on opening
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
    // Answers that come while that write is pending do not step: a write of
    // point 2 would replace the one of point 3 before it went out.
    for (int answer = 1; answer <= 5; ++answer)
        editor->autoCorrectionStep(171);
    EXPECT_EQ(editor->working()[2], 1.0);
    EXPECT_EQ(workbench->lastGasCommand().mapPoint, 3);
    answered();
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

// A file that would reach the controller as other numbers than it shows is
// refused with the reason, and none of the three curves changes; a file
// with fields that are not numbers loads and says how many.
TEST_F(GasMapEditorTest, ARefusedFileLeavesTheCurvesAsTheyWere)
{
    main->menuAction(names::mmnGrafPgazD)->trigger();
    const QString good = tmp.filePath(u"PGaz.TXT"_s);
    QVector<double> known(32, 1.0);
    known[4] = 1.25;
    ASSERT_TRUE(saveMapFile(good, GasMap::pressureMap, known, nullptr));
    QString done;
    ASSERT_TRUE(editor->loadFrom(good, false, &done));
    EXPECT_EQ(done, u"Ok!"_s);
    ASSERT_TRUE(editor->loadFrom(good, true)); // and as the comparison
    const GasMemoryImages::MapCurves before = workbench->gasImages().curves(GasMap::pressureMap);
    EXPECT_EQ(before.working, known);

    QByteArray line = "Edata 999";
    for (int i = 1; i < 32; ++i)
        line += ", 999";
    const QString wrapped = tmp.filePath(u"wrapped.txt"_s);
    writeFile(wrapped, line + "\r\n" + line + "\r\n");
    const QString empty = tmp.filePath(u"empty.txt"_s);
    writeFile(empty, QByteArray());
    const QString binary = tmp.filePath(u"binary.txt"_s);
    writeFile(binary, QByteArray("\x00\x01\x02\xFF\x7F\x10", 6).repeated(40));
    for (const QString &path : {wrapped, empty, binary}) {
        for (bool comparison : {false, true}) {
            ModalAnswerer ok;
            EXPECT_FALSE(editor->loadFrom(path, comparison)) << path.toStdString();
            ASSERT_EQ(ok.texts().size(), 1);
            EXPECT_EQ(ok.texts()[0], loadMapFile(path, GasMap::pressureMap).error);
            EXPECT_TRUE(ok.texts()[0].contains(u" не завантажено. "_s));
            const auto &now = workbench->gasImages().curves(GasMap::pressureMap);
            EXPECT_EQ(now.working, before.working);
            EXPECT_EQ(now.controller, before.controller);
            EXPECT_EQ(now.reference, before.reference);
        }
    }
    // "Передати дані" writes the curve as it was, not wrapped bytes.
    editor->writeMap();
    EXPECT_EQ(workbench->lastGasCommand().mapValues, known);

    QByteArray damaged = mapFileText(GasMap::pressureMap, known);
    damaged.replace(6, 3, "$G0");
    const QString partly = tmp.filePath(u"partly.txt"_s);
    writeFile(partly, damaged);
    ASSERT_TRUE(editor->loadFrom(partly, false, &done));
    EXPECT_EQ(done, u"Ok!\nПолів, що не є числами (прочитано як 0): 1."_s);
    EXPECT_EQ(editor->working()[0], 1.0); // the high byte still reads $04
    EXPECT_EQ(editor->working()[4], 1.25);
}

// A single-point write of the correction whose request never reaches the
// controller: the link's time-out ends the exchange, the editor writes the
// same point again, and the correction goes on stepping.
TEST_F(GasMapEditorTest, AutoCorrectionWritesAStepAgainWhenItsAnswerIsLost)
{
    startLink();
    main->menuAction(names::mmnGrafPgazD)->trigger();
    ASSERT_TRUE(waitDone());
    QList<QByteArray> requests;
    QObject context; // goes before `requests`, and the connection with it
    QObject::connect(workbench->gasLink(), &GasLink::requestWritten, &context,
                     [&](const QByteArray &r) { requests << r; });
    // Whatever the simulated pressure, it lies below this axis start, so
    // every step corrects point 0.
    main->sharedState().gasPressureAxisStart = 1 << 20;
    auto isWrite = [](const QByteArray &r) {
        return r.size() > 5 && quint8(r.at(3)) == 0x31 && quint8(r.at(4)) == 0x01;
    };
    gasPort.load()->loseWrites(isWrite, 1);
    const double start = editor->working()[0];
    AutoSettings s; // KLZ, target 0.98; with no engine link KLZ stays 1.0: every step adds
    s.frequency = 1;
    s.step = 0.01;
    editor->startAutoCorrection(s);
    ASSERT_TRUE(waitFor([&] { return editor->autoSteps() >= 4; }, 15000))
        << editor->autoSteps() << " steps, " << editor->autoRewrites() << " written again";
    EXPECT_EQ(editor->autoRewrites(), 1);
    EXPECT_TRUE(editor->autoCorrectionOn());
    EXPECT_EQ(editor->findChild<QToolButton *>(names::sbAuto)->styleSheet(), u"color: red"_s);
    const QString state = editor->autoStateText();
    const QLocale here = QLocale::system(); // the window speaks the system's decimal separator
    const QString now = u"KLZ: зараз "_s + here.toString(1.0, 'f', 4) + u", бажано "_s + here.toString(0.98, 'f', 4);
    EXPECT_TRUE(state.startsWith(now + u". Кроків: "_s)) << state.toStdString();
    EXPECT_TRUE(state.endsWith(u"Повторних записів: 1."_s)) << state.toStdString();
    editor->stopAutoCorrection();
    ASSERT_TRUE(waitDone());

    // On the wire: the first write (lost on the way) went out twice with the
    // same value, and the next steps wrote the values after it.
    QList<QByteArray> writes;
    for (const QByteArray &r : requests)
        if (isWrite(r))
            writes << r;
    ASSERT_GE(writes.size(), 4);
    EXPECT_EQ(writes[1], writes[0]);
    EXPECT_NE(writes[2], writes[1]);
    const int steps = editor->autoSteps();
    EXPECT_EQ(writes.size(), steps + 1);
    EXPECT_NEAR(editor->working()[0], start + 0.01 * steps, 1e-9);
    editor->findChild<QPushButton *>(names::BitBtn5)->click();
    ASSERT_TRUE(waitDone());
    EXPECT_NEAR(workbench->gasImages().curves(GasMap::pressureMap).controller[0], start + 0.01 * steps, 1.0 / 1024);

    // The dialog shows where the engine stands and the steps of the run.
    QString shown;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &context, [&] {
        auto *dialog = qobject_cast<AutoCorrectionDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = dialog->stateText();
        dialog->reject();
    });
    poll.start();
    editor->findChild<QToolButton *>(names::sbAuto)->click();
    poll.stop();
    EXPECT_EQ(shown, now + u". Кроків: "_s + QString::number(steps)
                         + u". Повторних записів: 1."_s);
    EXPECT_FALSE(editor->autoCorrectionOn());
}

// Both links against one warm simulated car on gas whose pressure map gives
// far too much gas: the ECU's lambda control takes fuel away (KLZ low), and
// automatic correction brings the points the pressure reaches down until
// KLZ is back at its target, writing each step to the controller.
TEST_F(GasMapEditorTest, AutoCorrectionAgainstTheSimulatorsBringsKlzToItsTarget)
{
    simBench = sim::SimBench::create({sim::Scenario::Idle, 11, 20});
    simBench->car()->runAhead(400);
    main->diagnCommand(1); // extended diagnostics carry KLZ
    SharedState &state = main->sharedState();
    state.vzMs = 40;
    workbench->startEngine();
    ASSERT_TRUE(waitFor([&] { return workbench->engineLink()->state() == EngineLink::State::Polling; }));
    startLink();
    main->menuAction(names::mmnGrafPgazD)->trigger();
    ASSERT_TRUE(waitDone());
    const QString path = tmp.filePath(u"PGaz.TXT"_s);
    ASSERT_TRUE(saveMapFile(path, GasMap::pressureMap, QVector<double>(32, 1.12), nullptr));
    ASSERT_TRUE(editor->loadFrom(path, false));
    const QVector<double> rich = editor->working(); // 1.119 as the file holds it
    editor->findChild<QPushButton *>(names::BitBtn2)->click();
    ASSERT_TRUE(waitDone());
    ASSERT_TRUE(waitFor([&] { return state.ecuKlav.load() < 0.92; }, 15000)) << state.ecuKlav.load();

    AutoSettings s;
    s.targetKlz = 1.0;
    s.step = 0.004;
    s.frequency = 1;
    s.distance = 2;
    editor->startAutoCorrection(s);
    EXPECT_TRUE(waitFor([&] { return state.ecuKlav.load() >= 0.99; }, 30000)) << state.ecuKlav.load();
    editor->stopAutoCorrection();
    ASSERT_TRUE(waitDone());
    const QVector<double> w = editor->working();
    // Points 2 and 3 hold the idle pressure between them; they came down.
    EXPECT_LT(std::min(w[2], w[3]), rich[3] - 0.04);
    EXPECT_EQ(w[20], rich[20]) << "a point the pressure never reached";
    // What was corrected is in the controller's memory.
    editor->findChild<QPushButton *>(names::BitBtn5)->click();
    ASSERT_TRUE(waitDone());
    const auto &c = workbench->gasImages().curves(GasMap::pressureMap);
    EXPECT_NEAR(c.controller[3], w[3], 1.0 / 1024);
    EXPECT_NEAR(c.controller[2], w[2], 1.0 / 1024);
}

} // namespace

// The number grid beside the chart: the working curve's values, a typed
// value held to the map's limits, the operations, the clipboard and a
// refused paste, each change one step of Ctrl+Z; a drag shows its value
// under the chart.
TEST_F(GasMapEditorTest, NumberGridTypesPastesAndUndoesEachChange)
{
    main->menuAction(names::mmnGrafTgaz)->trigger(); // gasTempMap: 0..2
    QVector<double> start(16);
    for (int k = 0; k < 16; ++k)
        start[k] = 1 + 0.05 * k;
    const QString path = tmp.filePath(u"TGaz.TXT"_s);
    ASSERT_TRUE(saveMapFile(path, GasMap::gasTempMap, start, nullptr));
    ASSERT_TRUE(editor->loadFrom(path, false));
    start = editor->working(); // as the file's 1/1024 steps hold them
    CurveEditor *c = editor->curveEditor();
    QTableWidget *grid = c->pointGrid();
    ASSERT_TRUE(grid->isVisible());
    ASSERT_EQ(grid->rowCount(), 16);
    EXPECT_EQ(grid->item(3, 0)->text(), shownNumber(start[3], 3, u','));
    EXPECT_EQ(c->valueMarkTexts()[3], grid->item(3, 0)->text());
    EXPECT_EQ(grid->verticalHeaderItem(3)->text(), u"-10"_s);

    auto type = [&](int row, const QString &text) {
        grid->setCurrentCell(row, 0);
        grid->editItem(grid->item(row, 0));
        auto *line = qobject_cast<QLineEdit *>(grid->indexWidget(grid->model()->index(row, 0)));
        ASSERT_NE(line, nullptr);
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        QCoreApplication::processEvents(); // Enter commits through a queued call
    };
    QList<QVector<double>> states{editor->working()};
    type(2, u"1,5"_s);
    states.append(editor->working());
    EXPECT_EQ(states.back()[2], 1.5);
    type(4, u"2.5"_s); // above the map's 2
    states.append(editor->working());
    EXPECT_EQ(states.back()[4], 2);
    EXPECT_TRUE(c->notice().contains(u"обмежено до 2"_s)) << c->notice().toStdString();
    c->selectCells({0, 0, 5, 0});
    c->applyToSelection(GridOp::Interpolate);
    states.append(editor->working());
    for (int k = 0; k <= 5; ++k)
        EXPECT_DOUBLE_EQ(states.back()[k], states[2][0] + (states[2][5] - states[2][0]) * k / 5) << k;
    c->applyToSelection(GridOp::Add, -1.2); // held to 0 where it would go below
    states.append(editor->working());
    EXPECT_EQ(states.back()[0], 0);
    EXPECT_NEAR(states.back()[5], states[3][5] - 1.2, 1e-12);

    ASSERT_TRUE(activate());
    c->selectCells({8, 0, 9, 0});
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), tsvNumber(start[8], u',') + u'\n' + tsvNumber(start[9], u',') + u'\n');
    c->selectCells({10, 0, 11, 0});
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    states.append(editor->working());
    EXPECT_EQ(states.back()[10], start[8]);
    EXPECT_EQ(states.back()[11], start[9]);
    {
        ModalAnswerer ok;
        c->selectCells({0, 0, 2, 0});
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(ok.texts().size(), 1);
        EXPECT_TRUE(ok.texts().first().contains(u"Вставка не виконана"_s)) << ok.texts().first().toStdString();
    }
    EXPECT_EQ(editor->working(), states.back());

    ASSERT_TRUE(activate()); // the message box had it
    for (int i = int(states.size()) - 2; i >= 0; --i) {
        key(Qt::Key_Z);
        EXPECT_EQ(editor->working(), states[i]) << "undo to state " << i;
        EXPECT_EQ(grid->item(4, 0)->text(), shownNumber(states[i][4], 3, u',')) << i;
    }

    // A drag tells its point and value under the chart while it runs.
    editor->chart()->replot();
    const QPoint from = editor->pointPixel(6);
    mouse(QEvent::MouseButtonPress, from);
    mouse(QEvent::MouseMove, QPoint(from.x(), from.y() - 30));
    const QString during = c->readout()->text();
    EXPECT_TRUE(during.startsWith(u"Точка 20: "_s + shownNumber(editor->working()[6], 3, u','))) << during.toStdString();
    EXPECT_TRUE(during.contains(u"перетягується"_s));
    mouse(QEvent::MouseButtonRelease, QPoint(from.x(), from.y() - 30));
    EXPECT_GT(editor->working()[6], start[6]);
}
