/*
 * Counts QCustomPlot::afterReplot signals to pin down when a LiveChart really draws. The setters
 * leave a visible chart dirty without drawing it, and replotIfDirty then draws once and clears the
 * flag. The parameterised cases apply one change to an already drawn picture; the later tests
 * cover a hidden chart, the first show and a paint taken before events run.
 */
#include "ui/widgets/LiveChart.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <functional>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

// What an answer does to a chart that shows 51 points of 7 between 2 and 12.
struct ChartChange {
    const char *name;
    std::function<void(LiveChart &)> apply;
    bool redraws;
};

const ChartChange kChanges[] = {
    {"SamePointsSameRange",
     [](LiveChart &c) {
         // Equal data passed again must not make the chart dirty, so the setters have to compare
         // it with what they hold.
         c.setValues(QVector<double>(51, 7.0));
         c.setValueRange(2, 12);
     },
     false},
    {"OnePointMoved",
     [](LiveChart &c) {
         QVector<double> v(51, 7.0);
         // Only the last of the 51 points differs, so a check of the size or the first points
         // would miss it.
         v[50] = 8;
         c.setValues(v);
     },
     true},
    {"RangeMoved", [](LiveChart &c) { c.setValueRange(2, 13); }, true},
    {"NewTitle", [](LiveChart &c) { c.setTitle(u"Тиск газу (атм)"_s); }, true},
};

class LiveChartRedraw : public ::testing::TestWithParam<ChartChange> {};

TEST_P(LiveChartRedraw, OnlyAChangedPictureIsDrawnAgain)
{
    LiveChart chart(u"Оберти двигуна (об/хв)"_s, 0, 100);
    chart.resize(300, 120);
    chart.show();
    int replots = 0;
    QObject::connect(&chart, &QCustomPlot::afterReplot, &chart, [&replots] { ++replots; });
    chart.setValues(QVector<double>(51, 7.0));
    chart.setValueRange(2, 12);
    ASSERT_TRUE(chart.dirty());
    chart.replotIfDirty();
    // Exactly one replot shows that show() and both setters drew nothing themselves.
    ASSERT_EQ(replots, 1);
    ASSERT_FALSE(chart.dirty());

    GetParam().apply(chart);
    EXPECT_EQ(chart.dirty(), GetParam().redraws);
    chart.replotIfDirty();
    EXPECT_EQ(replots, GetParam().redraws ? 2 : 1);
    EXPECT_EQ(chart.values().size(), 51);
}

INSTANTIATE_TEST_SUITE_P(Answers, LiveChartRedraw, ::testing::ValuesIn(kChanges),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(LiveChart, AHiddenChartWaitsToBeShown)
{
    LiveChart chart(u"Кут запалювання (град.)"_s, 0, 50);
    chart.resize(300, 120);
    int replots = 0;
    QObject::connect(&chart, &QCustomPlot::afterReplot, &chart, [&replots] { ++replots; });
    chart.setValues(QVector<double>(51, 3.0));
    // The chart is not shown yet, so this must neither draw nor drop the pending change.
    chart.replotIfDirty();
    EXPECT_EQ(replots, 0);
    EXPECT_TRUE(chart.dirty());
    chart.show();
    chart.replotIfDirty();
    EXPECT_GE(replots, 1);
    EXPECT_FALSE(chart.dirty());
    EXPECT_EQ(chart.values(), QVector<double>(51, 3.0));
}

TEST(LiveChart, AChartFirstShownIsDrawnOnce)
{
    int replots = 0;
    LiveChart chart(u"Регулятор ХХ (крок)"_s, 0, 256);
    // Connected before the first resize and show, so an early replot would be counted too.
    QObject::connect(&chart, &QCustomPlot::afterReplot, &chart, [&replots] { ++replots; });
    chart.resize(300, 120);
    chart.show();
    chart.resize(320, 130);
    QApplication::processEvents();
    EXPECT_EQ(replots, 1);
    EXPECT_FALSE(chart.dirty());
    // Once drawn, a resize draws it again at the new size.
    chart.resize(340, 140);
    EXPECT_EQ(replots, 2);
}

TEST(LiveChart, APaintBeforeTheEventLoopShowsTheLine)
{
    LiveChart chart(u"Оберти двигуна (об/хв)"_s, 0, 10);
    chart.setValues(QVector<double>(51, 5.0));
    chart.resize(300, 120);
    chart.show();
    // grab() paints at once with no events processed, so the paint itself has to bring the line up
    // to date.
    const QImage picture = chart.grab().toImage();
    int blue = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            blue += picture.pixelColor(x, y) == QColor(0, 0, 255) ? 1 : 0;
    EXPECT_GT(blue, 100);
}

} // namespace
