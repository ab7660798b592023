// The main window's live display at every answer: a new fuel figure and new
// chart points repaint what changed, lay nothing of the window out again,
// and leave on the screen what a fresh paint of the window shows.
#include "support/LayoutRequests.h"
#include "support/UiTestSupport.h"

#include "ui/widgets/LiveChart.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

using namespace ventrak;
using namespace ventrak::testing;
using namespace Qt::StringLiterals;

namespace {

// How many pixels the screen shows otherwise than a fresh paint of `window`.
int stalePixels(QWidget *window)
{
    // What a timer fired meanwhile asked to repaint is painted before the
    // screen is read.
    QApplication::processEvents();
    QApplication::sendPostedEvents();
    const QImage shown = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage fresh = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.size() != fresh.size())
        return -1;
    int differ = 0;
    for (int y = 0; y < shown.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(fresh.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x)
            differ += a[x] != b[x];
    }
    return differ;
}

TEST(LiveDisplayRepaint, ANewAnswerLaysNothingOutAndLeavesNothingStale)
{
    QTemporaryDir tmp;
    QDir().mkpath(tmp.filePath(u"bin"_s));
    TestMainWindow f(AppPaths(tmp.filePath(u"bin"_s), tmp.filePath(u"data"_s), tmp.filePath(u"share"_s)));
    f.resize(1000, 700);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QApplication::processEvents();
    ASSERT_EQ(stalePixels(&f), 0) << "before any answer";
    LayoutRequests requests(&f);
    auto *fuel = f.findChild<QLabel *>(u"Panel5"_s);
    ASSERT_NE(fuel, nullptr);
    const QString figures[] = {u"0,614 л/год "_s, u"12,345 л/100 км "_s, u"1,2 л/год "_s, u"7,35 л/100 км "_s};
    for (int i = 0; i < 12; ++i) {
        const QString &figure = figures[i % 4];
        f.setFuelText(figure);
        QVector<double> points(LiveChart::kPoints);
        for (int p = 0; p < points.size(); ++p)
            points[p] = (p * 37 + i * 11) % 90;
        for (int c = 0; c < 3; ++c) {
            auto *chart = qobject_cast<LiveChart *>(f.chart(c));
            ASSERT_NE(chart, nullptr);
            chart->setValues(points);
            chart->replotIfDirty();
        }
        EXPECT_EQ(stalePixels(&f), 0) << "answer " << i;
        EXPECT_EQ(fuel->text(), figure);
    }
    // The fuel panel keeps the size it was given, whatever its figure.
    EXPECT_EQ(fuel->height(), 33);
    EXPECT_EQ(requests.count, 0) << "a new figure laid the main window out again";
}

} // namespace
