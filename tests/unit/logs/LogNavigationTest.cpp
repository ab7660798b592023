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

// One row of the navigation table: the arguments for navigate, then the index and stop flag it
// must return. The name becomes part of the test's name, so it has to be unique and made of
// letters, digits and underscores.
struct NavCase {
    const char *name;
    NavAction action;
    int current, n, last;
    int index;
    bool stop;
};

// Adds nothing to the base fixture. The instantiated cases run as Actions/Navigation, apart from
// the plain TESTs further down that are also filed under Navigation.
class Navigation : public ::testing::TestWithParam<NavCase> {};

TEST_P(Navigation, GoesWhereTheControlSays)
{
    const auto &c = GetParam();
    const NavStep s = navigate(c.action, c.current, c.n, c.last);
    EXPECT_EQ(s.index, c.index);
    EXPECT_EQ(s.stopPlayback, c.stop);
}

// A step moves by 1, a page by n + 1: 60 − 26 = 34 back, 0 + 26 = 26 forward. A forward target is
// compared with the end by adding n + 1 to it: from 72 the sum is 73 + 26 = 99, so the step
// stands, while from 950 a page gives 976 + 26, past 1000, and the result becomes 1000 − 25 = 975
// with the stop flag. Moves back don't raise that flag, even when held at 0.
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
        // Fewer records than a window: the end and the forward moves stop at
        // the first record, never before it.
        NavCase{"endOfAShortLog", NavAction::End, 0, 25, 9, 0, true},
        NavCase{"stepForwardInAShortLog", NavAction::StepForward, 0, 25, 9, 0, true},
        NavCase{"pageForwardInAShortLog", NavAction::PageForward, 0, 25, 9, 0, true},
        NavCase{"endOfALogAsLongAsTheWindow", NavAction::End, 3, 25, 25, 0, true}),
    [](const auto &info) { return std::string(info.param.name); });

// Plays forward from 0 as a timer would, feeding each result back in. The steps run up to 73, and
// the next one lands on 75, because 74 already meets the end condition. The bound of 200 ends the
// loop even if the stop flag is never raised.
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

// Both searches leave out the current record itself: from 3 the previous mark is none, and the
// next is 40. The answer −1 stands for no mark in that direction.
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
    // With a window of 10 the furthest reachable start is 100 − 10 = 90, and that limit is itself
    // included, so the same mark is now found.
    EXPECT_EQ(nextMarked(40, 10, 100, isMarked), 90);
}

// The points are offsets from the first record of the window, not record numbers, and run from 0
// to n inclusive: n counts the steps between points. A negative first record shifts the marks
// right, so with −5 the records 0 and 3 come out at 5 and 8.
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

// The interval is 1010 − 10 × speed in milliseconds, with the speed first held to 0..100: 80 gives
// 210, and 150 counts as 100 and gives 10. The interval therefore doesn't reach zero at full
// speed.
TEST(Playback, IntervalFromTheSpeedControl)
{
    const std::pair<int, int> cases[] = {{80, 210}, {100, 10}, {0, 1010}, {50, 510}, {150, 10}, {-5, 1010}};
    for (const auto &[speed, ms] : cases)
        EXPECT_EQ(playbackIntervalMs(speed), ms) << speed;
}

// A tenth of the span is added at both ends: 10..20 has a span of 10, hence 9..21. With onlyUpper
// the lower end is 0 instead. Equal values have no span, so nothing is added and 5..5 stays as it
// is.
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

// 18 is taken off the height first, then four charts get a whole fifth and the last gets the
// remainder: 522 leaves 504, a fifth rounds down to 100, and 504 − 400 = 104. A height under 18
// gives zeros, not negative sizes.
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
    // In the order position, count, code, bit. All but the count differ from the defaults checked
    // above, so a field that was lost in storage shows up below.
    s.field = {48, 1, 10, 3};
    ASSERT_TRUE(writeChartSource(ini, 2, u"S12"_s, s));
    // Reads the raw key, which pins the section and key names of the stored format as well as the
    // round trip.
    EXPECT_EQ(ini.readString(u"GRAFIK2S12", u"NumBit", QString()), u"3"_s);
    // Reads through a second Ini on the same path, so the values can't come from the state of the
    // first object alone.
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

namespace {

// One turn divides or multiplies the points by 1.25, and turns compound: 100 / 1.25² = 64. The
// result is held to 25..20000, even with no turn at all, so 10 becomes 25. A thousand turns must
// end at the limit too.
TEST(ChartZoom, WheelTurnsChangeThePointsByAQuarterWithinTheLimits)
{
    const struct {
        int points, steps, want;
    } cases[] = {
        {100, 1, 80},   {100, -1, 125}, {100, 2, 64},     {100, 0, 100},  {25, 1, 25},
        {30, 1, 25},    {20000, -1, 20000}, {19000, -1, 20000}, {10, 0, 25}, {100, 1000, 25},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zoomedPoints(c.points, c.steps), c.want) << c.points << " " << c.steps;
}

// The pointer is given in points from the left edge. Its record is first + pointer, and the new
// first record puts it at the same fraction of the new span: 1000 + 50 = 1050, less half of 80, is
// 1010. Limits are applied to the points before the first record is worked out, so 20 becomes 25
// and 1037.5 rounds to 1038.
TEST(ChartZoom, TheRecordUnderThePointerStaysUnderIt)
{
    const struct {
        ChartSpan span;
        double pointer;
        int newPoints, last;
        ChartSpan want;
    } cases[] = {
        {{1000, 100}, 50, 80, 100000, {1010, 80}},   // middle: 1050 stays in the middle
        {{1000, 100}, 0, 80, 100000, {1000, 80}},    // left edge stays
        {{1000, 100}, 100, 125, 100000, {975, 125}}, // right edge: 1100 stays at the right
        {{10, 100}, 50, 200, 100000, {0, 200}},      // cannot go before the first record
        {{1000, 100}, 50, 20, 100000, {1038, 25}},   // held to the least points: 1050 − 12.5
        {{1000, 100}, 250, 80, 100000, {1020, 80}},  // a pointer past the end counts as the end
        {{5000, 100}, 50, 80, 3000, {3000, 80}},     // the first record held to the log
    };
    for (const auto &c : cases) {
        const ChartSpan got = zoomAround(c.span, c.pointer, c.newPoints, c.last);
        EXPECT_EQ(got.first, c.want.first) << c.span.first << "/" << c.pointer;
        EXPECT_EQ(got.points, c.want.points) << c.span.first << "/" << c.pointer;
    }
}

// The drag is scaled by points over width: 50 of 500 across 100 points is 10 records, so 1000
// becomes 990. The result is held between 0 and the last record. A width of 0 leaves the position
// alone, since there is nothing to divide by.
TEST(ChartZoom, DraggingMovesTheRecordsWithThePointer)
{
    EXPECT_EQ(pannedFirst({1000, 100}, 50, 500, 100000), 990);  // right: earlier records
    EXPECT_EQ(pannedFirst({1000, 100}, -50, 500, 100000), 1010);
    EXPECT_EQ(pannedFirst({5, 100}, 500, 500, 100000), 0);
    EXPECT_EQ(pannedFirst({1000, 100}, -5000, 500, 1200), 1200);
    EXPECT_EQ(pannedFirst({1000, 100}, 50, 0, 100000), 1000);
}

// The matches are in ascending order, and both searches are strict: from 4 the next is 5 and the
// previous 3. The current record need not be a match itself, as 10 and 100 show.
TEST(SearchMatches, NextPreviousRunsAndBins)
{
    const std::vector<int> m{3, 4, 5, 9, 20, 21, 40};
    const struct {
        int current, next, previous;
    } steps[] = {{0, 3, -1}, {3, 4, -1}, {4, 5, 3}, {5, 9, 4}, {10, 20, 9}, {40, -1, 21}, {100, -1, 40}};
    for (const auto &s : steps) {
        EXPECT_EQ(nextMatch(m, s.current), s.next) << s.current;
        EXPECT_EQ(previousMatch(m, s.current), s.previous) << s.current;
    }
    EXPECT_EQ(nextMatch({}, 0), -1);
    EXPECT_EQ(previousMatch({}, 5), -1);

    using Runs = std::vector<std::pair<int, int>>;
    // Runs of neighbouring matches are given as offsets from the window's first record, both ends
    // included. Records 3, 4 and 5 make one run, and a lone match such as 9 starts and ends at the
    // same point.
    EXPECT_EQ(matchRuns(m, 0, 25, 10), (Runs{{3, 5}, {9, 9}, {20, 21}}));
    EXPECT_EQ(matchRuns(m, 4, 17, 10), (Runs{{0, 1}, {5, 5}, {16, 17}})); // records 4..21
    EXPECT_EQ(matchRuns(m, 41, 25, 10), Runs{});
    // Held to two shapes: the nearest runs are joined first.
    EXPECT_EQ(matchRuns(m, 0, 25, 2), (Runs{{3, 9}, {20, 21}}));
    EXPECT_EQ(matchRuns(m, 0, 25, 1), (Runs{{3, 21}}));

    // The second argument is the last record, so 49 means 50 records and 10 to a bin: 3, 4, 5 and
    // 9 fall in the first, 20 and 21 in the third, 40 in the fifth. A last record of −1 means an
    // empty log and leaves the bins at zero.
    EXPECT_EQ(matchBins(m, 49, 5), (std::vector<int>{4, 0, 2, 0, 1}));
    EXPECT_EQ(matchBins(m, -1, 5), (std::vector<int>(5, 0)));
    // The last record of a long log must land in the last bin and not one past it.
    EXPECT_EQ(matchBins({0, 1000000}, 1000000, 3), (std::vector<int>{1, 0, 1}));
}

} // namespace
