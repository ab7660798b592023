// The explorer repaints at a step only what the step changed: the changed
// grid cells, the record number, the charts, the scroll bar when its slider
// moves, the splitter when the record's mark changes. What the window shows
// on the screen after any run of steps, pages and jumps must be what painting
// the whole window afresh shows, or some part was left stale.
#include "support/LayoutRequests.h"
#include "support/LogBuilder.h"

#include "core/logs/LogExplorerModel.h"
#include "ui/ObjectNames.h"
#include "ui/logs/LogExplorerWindow.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <qcustomplot.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace ventrak;
using namespace ventrak::testing;
using namespace Qt::StringLiterals;

namespace {

namespace n = names::logs;

class LogExplorerRepaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Every data byte moves from record to record, so every value cell of
        // the grid changes at a step; every 40th record is marked.
        LogBuilder b(u".LOGS12"_s);
        for (int i = 0; i < 3000; ++i) {
            const int r = b.addRecord(i % 40 == 7);
            for (int p = 13; p < 13 + b.kind().engineLength; ++p)
                b.setByte(r, p, (i * (p % 5 + 1) + p * 31) & 0xFF);
        }
        path = b.write(tmp.path());
        model = std::make_unique<LogExplorerModel>(QStringLiteral(VENTRAK_SOURCE_DIR "/data/CONFIG"),
                                                   tmp.filePath(u"Ventrak.ini"_s));
        window = std::make_unique<LogExplorerWindow>(model.get(), [] { return nullptr; }, LogExplorerWindow::Folders{});
        window->inform = [](const QString &) {};
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(window->openLog(path));
        model->setWindowPoints(400);
        // No blinking text cursor in the search field.
        window->grid()->setFocus();
        QApplication::processEvents();
    }

    // The window as the screen shows it, and as a paint of all of it shows it.
    void expectNothingStale(const std::string &where)
    {
        // What a timer fired meanwhile asked to repaint is painted before
        // the screen is read.
        QApplication::processEvents();
        QApplication::sendPostedEvents();
        const QImage shown =
            window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage fresh = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(shown.isNull()) << where;
        ASSERT_EQ(shown.size(), fresh.size()) << where;
        int differ = 0;
        QPoint firstDiffering;
        for (int y = 0; y < shown.height(); ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
            const auto *b = reinterpret_cast<const QRgb *>(fresh.constScanLine(y));
            for (int x = 0; x < shown.width(); ++x) {
                if (a[x] != b[x] && differ++ == 0)
                    firstDiffering = QPoint(x, y);
            }
        }
        QWidget *at = window->childAt(firstDiffering);
        EXPECT_EQ(differ, 0) << where << ": first at " << firstDiffering.x() << "," << firstDiffering.y() << " in "
                             << (at ? at->metaObject()->className() : "the window") << " "
                             << (at ? at->objectName().toStdString() : "");
    }

    QScrollBar *scroll() const { return window->findChild<QScrollBar *>(n::ScrollBar1); }
    QString status() const
    {
        return window->findChild<QStatusBar *>(n::StatusBar1)->findChild<QLabel *>()->text();
    }

    QTemporaryDir tmp;
    QString path;
    std::unique_ptr<LogExplorerModel> model;
    std::unique_ptr<LogExplorerWindow> window;
};

// A step changes the record number, the grid's values, the charts and the
// scroll bar's value: nothing of the window's size, so nothing is laid out.
TEST_F(LogExplorerRepaint, AStepLaysNothingOut)
{
    model->goTo(100); // clear of the marks at 87 and 127
    // The number grew a digit: that is laid out, over a few rounds of events.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    LayoutRequests requests(window.get());
    for (int i = 0; i < 20; ++i) {
        model->act(NavAction::StepForward);
        QApplication::processEvents();
    }
    EXPECT_EQ(status(), u"120/2999"_s);
    EXPECT_EQ(requests.count, 0);
}

TEST_F(LogExplorerRepaint, WhatTheScreenShowsIsAFreshPaintAfterEveryKindOfMove)
{
    expectNothingStale("opened");
    // Single steps: the slider moves a pixel every few records, the mark of
    // record 7, 47, 87 comes and goes.
    for (int i = 0; i < 60; ++i) {
        model->act(NavAction::StepForward);
        if (i % 3 == 0)
            expectNothingStale("step " + std::to_string(i + 1));
    }
    EXPECT_EQ(status(), u"60/2999"_s);
    for (int i = 0; i < 13; ++i)
        model->act(NavAction::StepBack);
    expectNothingStale("steps back onto a marked record");
    EXPECT_TRUE(model->currentMarked());
    const struct {
        const char *name;
        std::function<void()> move;
        bool cursor = false; // the vertical cursor shows after it
    } moves[] = {
        {"page forward", [&] { model->act(NavAction::PageForward); }},
        {"page back", [&] { model->act(NavAction::PageBack); }},
        {"to the end", [&] { model->act(NavAction::End); }},
        {"a step back from the end", [&] { model->act(NavAction::StepBack); }},
        {"to the start", [&] { model->act(NavAction::Start); }},
        {"a jump onto a mark", [&] { model->goTo(1207); }},
        {"a step off the mark", [&] { model->act(NavAction::StepForward); }},
        {"the scroll bar dragged", [&] { scroll()->setValue(1999); }},
        {"fewer points", [&] { model->setWindowPoints(25); }},
        // The cursor's layer is drawn on a buffer of its own only while it
        // shows.
        {"the cursor over a chart", [&] { QTest::mouseMove(window->chart(3), QPoint(300, 40)); }, true},
        {"the cursor moved", [&] { QTest::mouseMove(window->chart(3), QPoint(420, 30)); }, true},
        {"a step under the cursor", [&] { model->act(NavAction::StepForward); }, true},
        {"the cursor gone",
         [&] {
             QEvent leave(QEvent::Leave);
             QApplication::sendEvent(window->chart(3), &leave);
         }},
        {"a step without the cursor", [&] { model->act(NavAction::StepForward); }},
    };
    for (const auto &m : moves) {
        m.move();
        expectNothingStale(m.name);
        EXPECT_EQ(!window->cursorText().isEmpty(), m.cursor) << m.name;
    }
    EXPECT_EQ(scroll()->value(), model->current());
}

} // namespace
