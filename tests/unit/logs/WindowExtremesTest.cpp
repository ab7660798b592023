// The span of a chart window kept as the window moves must be, at every
// move, what one pass over the window's values gives: the same least and
// greatest value and so the same axis, through steps, pages, jumps and new
// widths, over values that rise, fall, repeat, jump and hold NaN or infinity.
#include "core/logs/LogCharts.h"
#include "core/logs/WindowExtremes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace ventrak;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Both NaN, or equal.
bool same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

struct Values {
    const char *name;
    std::function<double(int record)> of;
};

const Values kValues[] = {
    {"rising", [](int r) { return r * 0.5; }},
    {"falling", [](int r) { return 1000.0 - r; }},
    {"flat", [](int) { return 7.0; }},
    {"fewLevels", [](int r) { return double((r * 7) % 3); }},
    {"sawtooth", [](int r) { return double(r % 17); }},
    {"noisySwing",
     [](int r) {
         return std::round(90 * std::sin(r * 0.05) + 25 * std::sin(r * 0.31) + ((r * 2654435761u) >> 28));
     }},
    {"negativeAndZero", [](int r) { return r % 5 == 0 ? 0.0 : -double(r % 11); }},
    {"someNaN", [](int r) { return r % 13 == 4 ? kNaN : double(r % 29); }},
    {"runsOfNaN", [](int r) { return (r / 6) % 3 == 1 ? kNaN : std::sin(r * 0.2); }},
    {"allNaN", [](int) { return kNaN; }},
    {"infinities", [](int r) { return r % 19 == 3 ? kInf : r % 23 == 8 ? -kInf : double(r % 7); }},
};

// A window: its first record and its number of values.
struct Window {
    int first, count;
};

struct Moves {
    const char *name;
    std::vector<Window> windows;
};

std::vector<Window> steps(Window from, int n, int by)
{
    std::vector<Window> out{from};
    for (int i = 0; i < n; ++i)
        out.push_back({out.back().first + by, from.count});
    return out;
}

const Moves kMoves[] = {
    {"stepsForward", steps({0, 40}, 120, 1)},
    {"stepsBack", steps({200, 40}, 120, -1)},
    {"pagesForward", steps({3, 25}, 12, 24)},
    {"touchingPages", steps({3, 25}, 12, 25)},
    {"pagesBack", steps({400, 25}, 12, -24)},
    {"forwardByAFewAtOnce", steps({10, 33}, 40, 3)},
    {"jumps", {{0, 40}, {500, 40}, {20, 40}, {21, 40}, {1000, 40}, {1001, 40}, {1002, 40}}},
    {"widthChanges", {{100, 40}, {100, 80}, {101, 80}, {101, 20}, {102, 20}, {90, 60}, {95, 60}}},
    {"startStaysEndGrows", {{50, 10}, {50, 11}, {50, 30}, {51, 30}}},
    {"startMovesEndStays", {{50, 30}, {51, 29}, {60, 20}, {61, 20}}},
    {"emptyBetween", {{10, 20}, {10, 0}, {11, 20}, {12, 20}, {12, 0}, {12, 20}}},
    {"oneValue", steps({5, 1}, 20, 1)},
    {"negativeFirstRecords", steps({-30, 40}, 50, 1)},
};

class WindowExtremesCase : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(WindowExtremesCase, EqualsOnePassOverTheWindowAtEveryMove)
{
    const Values &values = kValues[std::get<0>(GetParam())];
    const Moves &moves = kMoves[std::get<1>(GetParam())];
    WindowExtremes extremes;
    for (std::size_t i = 0; i < moves.windows.size(); ++i) {
        const Window w = moves.windows[i];
        std::vector<double> v(std::size_t(w.count));
        for (int j = 0; j < w.count; ++j)
            v[std::size_t(j)] = values.of(w.first + j);
        const ValueSpan kept = extremes.update(w.first, v.data(), qsizetype(v.size()));
        const ValueSpan scanned = valueSpanOf(v.data(), qsizetype(v.size()));
        ASSERT_TRUE(same(kept.low, scanned.low) && same(kept.high, scanned.high))
            << "window " << i << " (" << w.first << ", " << w.count << "): kept " << kept.low << ".." << kept.high
            << ", scanned " << scanned.low << ".." << scanned.high;
        for (bool onlyUpper : {false, true}) {
            const AxisRange a = chartAxisRange(kept, onlyUpper);
            const AxisRange b = chartAxisRange(v.data(), qsizetype(v.size()), onlyUpper);
            ASSERT_TRUE(same(a.min, b.min) && same(a.max, b.max)) << "axis of window " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ValuesAndMoves, WindowExtremesCase,
                         ::testing::Combine(::testing::Range(0, int(std::size(kValues))),
                                            ::testing::Range(0, int(std::size(kMoves)))),
                         [](const auto &info) {
                             return std::string(kValues[std::get<0>(info.param)].name) + "_"
                                 + kMoves[std::get<1>(info.param)].name;
                         });

// One pass passes over NaN but a NaN first value spans NaN: the chart axis
// always behaved so, and the kept span follows it.
TEST(ValueSpan, NaNIsPassedOverExceptFirst)
{
    const struct {
        std::vector<double> values;
        double low, high;
    } cases[] = {
        {{}, 0, 0},
        {{3}, 3, 3},
        {{3, kNaN, 9, -1}, -1, 9},
        {{1, 2, 3, 4, 5, kNaN, kNaN, 0, 6}, 0, 6},
        {{kNaN, 1, 2}, kNaN, kNaN},
        {{-kInf, 4, kInf}, -kInf, kInf},
    };
    for (const auto &c : cases) {
        const ValueSpan s = valueSpanOf(c.values.data(), qsizetype(c.values.size()));
        EXPECT_TRUE(same(s.low, c.low) && same(s.high, c.high)) << c.values.size() << " values: " << s.low << ".." << s.high;
        WindowExtremes extremes;
        const ValueSpan kept = extremes.update(0, c.values.data(), qsizetype(c.values.size()));
        EXPECT_TRUE(same(kept.low, c.low) && same(kept.high, c.high));
    }
}

// A window whose values changed at the same records is read whole again once
// cleared; without the clear the kept span would be the old values'.
TEST(WindowExtremes, AClearedWindowIsScannedAgain)
{
    std::vector<double> v{5, 6, 7, 8};
    WindowExtremes extremes;
    extremes.update(10, v.data(), 4);
    v = {50, 1, 2, 3};
    extremes.clear();
    const ValueSpan s = extremes.update(10, v.data(), 4);
    EXPECT_EQ(s.low, 1);
    EXPECT_EQ(s.high, 50);
}

} // namespace
