#include "core/app/WindowLayout.h"

#include <gtest/gtest.h>

using namespace ventrak;

namespace {

struct ChartHeightCase {
    int window, status, fuel, indicator, expected;
};

class ChartHeight : public ::testing::TestWithParam<ChartHeightCase> {};

TEST_P(ChartHeight, SharesWhatTheWindowLeavesInThree)
{
    const ChartHeightCase &c = GetParam();
    EXPECT_EQ(chartHeightFor(c.window, c.status, c.fuel, c.indicator), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    WindowSizes, ChartHeight,
    ::testing::Values(ChartHeightCase{478, 20, 33, 29, 109}, // (478-20-33-29-68)/3 = 109.33, truncated
                      ChartHeightCase{800, 22, 33, 29, 216}, ChartHeightCase{1080, 23, 33, 29, 309},
                      ChartHeightCase{218, 20, 33, 29, 22},
                      ChartHeightCase{150, 20, 33, 29, 0}, // less than nothing left: no height
                      ChartHeightCase{150, 0, 0, 0, 27},   // bars of no height take nothing
                      ChartHeightCase{169, 0, 0, 0, 33},   // 101 left: the remainder is dropped
                      ChartHeightCase{68, 0, 0, 0, 0}));   // exactly the frames

} // namespace
