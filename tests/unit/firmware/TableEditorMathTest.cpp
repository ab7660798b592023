/*
 * Checks plain arithmetic with literal inputs and results, needing no window or file. Most tests
 * walk a local table of cases and stream the inputs into the failure message, so a broken row
 * identifies itself. The functions covered share no state, so the tests can run in any order.
 */
#include "core/firmware/TableEditorMath.h"

#include <gtest/gtest.h>

using namespace ventrak;

TEST(TableEditorMath, RangeEndsDragEachOther)
{
    struct Case {
        PointRange from;
        bool moveStart;
        int to;
        PointRange expected;
    };
    const Case cases[] = {
        {{0, 15}, true, 4, {4, 15}},   // start inside the range
        {{2, 5}, true, 9, {9, 9}},     // start beyond the end drags the end
        {{2, 5}, false, 1, {1, 1}},    // end before the start drags the start
        {{2, 5}, false, 7, {2, 7}},    // end alone
        {{3, 3}, true, 3, {3, 3}},
    };
    for (const Case &c : cases) {
        // Only the end being moved is passed in; the other end follows when they would cross, so
        // {2, 5} with its start moved to 9 becomes {9, 9}.
        const PointRange got = c.moveStart ? moveRangeStart(c.from, c.to) : moveRangeEnd(c.from, c.to);
        EXPECT_EQ(got, c.expected) << c.from.start << ".." << c.from.end << " move " << (c.moveStart ? "start" : "end")
                                   << " to " << c.to;
        EXPECT_LE(got.start, got.end);
    }
}

TEST(TableEditorMath, PointLabelsAndHeatFractions)
{
    // A label is start plus step times index: 600 + 3 * 400 = 1800.
    EXPECT_EQ(pointLabel(600, 400, 0), QStringLiteral("600"));
    EXPECT_EQ(pointLabel(600, 400, 3), QStringLiteral("1800"));
    EXPECT_EQ(pointLabel(-40, 10, 2), QStringLiteral("-20"));

    struct Case {
        double value, min, max, expected;
    };
    // Values outside the range clamp to 0 or 1. An empty range (5..5) or a reversed one (9..1)
    // gives the middle, 0.5, where a plain division would fail or mislead.
    const Case cases[] = {{0, 0, 100, 0}, {50, 0, 100, 0.5}, {150, 0, 100, 1}, {-5, 0, 100, 0},
                          {3, 5, 5, 0.5}, {3, 9, 1, 0.5},   {-10, -20, 0, 0.5}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(heatFraction(c.value, c.min, c.max), c.expected) << c.value << " in " << c.min << ".." << c.max;
}

TEST(TableEditorMath, WorkBufferHoldsAtMost2052Bytes)
{
    // A cell takes two bytes, so 32 * 32 cells need 2048. A zero dimension is refused although it
    // would need no space.
    EXPECT_TRUE(fitsTableWorkBuffer(32, 32));   // 2048 bytes
    EXPECT_TRUE(fitsTableWorkBuffer(1, 1026));  // 2052 bytes
    EXPECT_FALSE(fitsTableWorkBuffer(1, 1027)); // 2054 bytes
    EXPECT_FALSE(fitsTableWorkBuffer(0, 16));
    EXPECT_FALSE(fitsTableWorkBuffer(16, 0));
}

TEST(TableEditorMath, DecimalsAndLimitsOfADivisor)
{
    struct Case {
        int divisor;
        int decimals;
        double min;
        double max;
    };
    // Limits are the signed 16-bit range divided by the divisor, with 0 treated as 1. Divisor 4
    // gives 32767 / 4 = 8191.75, hence two decimals; 256 stops at four. A negative divisor swaps
    // the ends: -32768 / -2 = 16384 becomes the maximum.
    const Case cases[] = {{1, 0, -32768, 32767},    {0, 0, -32768, 32767},  {10, 1, -3276.8, 3276.7},
                          {4, 2, -8192, 8191.75},   {100, 2, -327.68, 327.67}, {256, 4, -128, 32767 / 256.0},
                          {-2, 2, -16383.5, 16384}};
    for (const Case &c : cases) {
        EXPECT_EQ(divisorDecimals(c.divisor), c.decimals) << c.divisor;
        const CellLimits l = tableValueLimits(c.divisor);
        EXPECT_DOUBLE_EQ(l.minimum, c.min) << c.divisor;
        EXPECT_DOUBLE_EQ(l.maximum, c.max) << c.divisor;
    }
}
