// Navigation, playback speed and chart arithmetic of the explorer.
#include "core/logs/LogCharts.h"
#include "core/logs/LogNavigation.h"
#include "core/settings/Ini.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ventrak;

namespace {

struct NavCase {
    const char *name;
    NavAction action;
    int current, n, last;
    int index;
    bool stop;
};

class Navigation : public ::testing::TestWithParam<NavCase> {};

TEST_P(Navigation, GoesWhereTheControlSays)
{
    const auto &c = GetParam();
    const NavStep s = navigate(c.action, c.current, c.n, c.last);
    EXPECT_EQ(s.index, c.index);
    EXPECT_EQ(s.stopPlayback, c.stop);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, Navigation,
    ::testing::Values(
        // 74 + 26 ≥ 100: the last full window, 75, and playback stops.
        NavCase{"stepForwardNearTheEnd", NavAction::StepForward, 73, 25, 100, 75, true},
        NavCase{"stepForward", NavAction::StepForward, 72, 25, 100, 73, false},
        NavCase{"stepBack", NavAction::StepBack, 10, 25, 100, 9, false},
        NavCase{"stepBackAtZero", NavAction::StepBack, 0, 25, 100, 0, false},
        NavCase{"pageBack", NavAction::PageBack, 60, 25, 1000, 34, false},
        NavCase{"pageBackClamped", NavAction::PageBack, 20, 25, 1000, 0, false},
        NavCase{"pageForward", NavAction::PageForward, 0, 25, 1000, 26, false},
        NavCase{"pageForwardNearTheEnd", NavAction::PageForward, 950, 25, 1000, 975, true},
        NavCase{"start", NavAction::Start, 500, 25, 1000, 0, false},
        NavCase{"end", NavAction::End, 5, 25, 1000, 975, true},
        // Fewer records than a window: the end limit goes below zero.
        NavCase{"endOfAShortLog", NavAction::End, 0, 25, 9, -16, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Navigation, SteppingForwardNeverShowsRecord74First)
{
    int current = 0;
    QSet<int> shown;
    for (int i = 0; i < 200; ++i) {
        const NavStep s = navigate(NavAction::StepForward, current, 25, 100);
        current = s.index;
        shown.insert(current);
        if (s.stopPlayback)
            break;
    }
    EXPECT_EQ(current, 75);
    EXPECT_FALSE(shown.contains(74));
}

TEST(Navigation, MarkedRecordJumps)
{
    const QSet<int> marked{3, 40, 90};
    const auto isMarked = [&](int i) { return marked.contains(i); };
    EXPECT_EQ(previousMarked(0, isMarked), -1);
    EXPECT_EQ(previousMarked(3, isMarked), -1);
    EXPECT_EQ(previousMarked(50, isMarked), 40);
    EXPECT_EQ(nextMarked(3, 25, 100, isMarked), 40);
    // 90 lies within the last N records: never reached.
    EXPECT_EQ(nextMarked(40, 25, 100, isMarked), -1);
    EXPECT_EQ(nextMarked(40, 10, 100, isMarked), 90);
}

TEST(Navigation, MarkedPointsOfAChartWindow)
{
    const QSet<int> marked{0, 3, 40, 90};
    const auto isMarked = [&](int i) { return marked.contains(i); };
    struct Case {
        int first, n;
        QList<int> points;
    } cases[] = {
        {0, 25, {0, 3}},        // the window's first point is a mark too
        {30, 25, {10}},         // record 40
        {41, 25, {}},           // none in the window
        {80, 10, {10}},         // the last point counts
        {-5, 25, {5, 8}},       // a log shorter than the window
        {3, 100, {0, 37, 87}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(markedPoints(c.first, c.n, isMarked), c.points) << c.first << " " << c.n;
}

TEST(Playback, IntervalFromTheSpeedControl)
{
    const std::pair<int, int> cases[] = {{80, 210}, {100, 10}, {0, 1010}, {50, 510}, {150, 10}, {-5, 1010}};
    for (const auto &[speed, ms] : cases)
        EXPECT_EQ(playbackIntervalMs(speed), ms) << speed;
}

TEST(ChartAxis, SpanWidenedByATenth)
{
    const struct {
        QList<double> values;
        bool onlyUpper;
        double min, max;
    } cases[] = {
        {{10, 20, 15}, false, 9, 21},
        {{10, 20, 15}, true, 0, 21},
        {{5, 5, 5}, false, 5, 5},
        {{5, 5, 5}, true, 0, 5},
        {{-10, 10}, false, -12, 12},
        // Longer windows, the extremes in every place of the scan.
        {{3, 8, 1, 9, 4, 7, 2, 6, 5}, false, 0.2, 9.8},
        {{1, 2, 3, 4, 5, 6, 7, 8, -3}, false, -4.1, 9.1},
        {{9, 2, 3, 4, 5, 6, 7, 8}, false, 1.3, 9.7},
    };
    for (const auto &c : cases) {
        const AxisRange r = chartAxisRange(c.values, c.onlyUpper);
        EXPECT_DOUBLE_EQ(r.min, c.min);
        EXPECT_DOUBLE_EQ(r.max, c.max);
    }
}

TEST(ChartSizes, FourFifthsAndTheRest)
{
    EXPECT_EQ(chartHeights(518), (QList<int>{100, 100, 100, 100, 100}));
    EXPECT_EQ(chartHeights(522), (QList<int>{100, 100, 100, 100, 104}));
    EXPECT_EQ(chartHeights(10), (QList<int>{0, 0, 0, 0, 0}));
}

TEST(ChartSettings, StoredPerChartAndKindAndRestored)
{
    QTemporaryDir dir;
    Ini ini(dir.filePath(u"Ventrak.ini"_s));
    // Missing keys: the defaults.
    const ChartSource none = readChartSource(ini, 2, u"S12"_s);
    EXPECT_EQ(none.title, QString());
    EXPECT_EQ(none.field.position, 1);
    EXPECT_EQ(none.field.count, 1);
    EXPECT_EQ(none.field.code, 1);
    EXPECT_EQ(none.field.bit, 0);

    ChartSource s;
    s.title = u"Ознака холостого ходу ()"_s;
    s.field = {48, 1, 10, 3};
    ASSERT_TRUE(writeChartSource(ini, 2, u"S12"_s, s));
    EXPECT_EQ(ini.readString(u"GRAFIK2S12", u"NumBit", QString()), u"3"_s);
    const ChartSource back = readChartSource(Ini(ini.path()), 2, u"S12"_s);
    EXPECT_EQ(back.title, s.title);
    EXPECT_EQ(back.field.position, 48);
    EXPECT_EQ(back.field.count, 1);
    EXPECT_EQ(back.field.code, 10);
    EXPECT_EQ(back.field.bit, 3);
    // Other kinds and charts keep theirs.
    EXPECT_EQ(readChartSource(ini, 2, u"S11"_s).field.position, 1);
    EXPECT_EQ(readChartSource(ini, 3, u"S12"_s).field.position, 1);
    // The red parameter of chart 1 has a section of its own.
    ASSERT_TRUE(writeChartSource(ini, 0, u"S12"_s, s));
    EXPECT_TRUE(ini.contains(u"GRAFIK10S12", u"NumByte"));
    EXPECT_EQ(readChartSource(ini, 1, u"S12"_s).field.position, 1);
}

} // namespace
