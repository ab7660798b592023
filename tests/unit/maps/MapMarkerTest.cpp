#include "core/maps/MapMarker.h"

#include <gtest/gtest.h>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

TEST(MapMarker, OperatingPointLine)
{
    QList<int> pixels;
    for (int i = 0; i < 32; ++i)
        pixels.append(100 + 20 * i);
    const struct {
        int mapType;
        double x;
        std::optional<int> expected;
    } cases[] = {
        {4, 175, 100 + 20 * 2 + 10}, // halfway between points 2 and 3
        {4, 150, 100},               // below the axis start: point 0
        {4, 500, 100 + 20 * 31},     // beyond the end: point 31
        {4, 159, 110},               // between points 0 and 1: interpolated
        {5, 25, 100 + 40 + 10},      {5, 1000, 100 + 20 * 15},
        // absMpxMap: point k at ADC 43 + 8k, the axis its labels show.
        {18, 43 + 8 * 4, 180},       {18, 0, 100},
        {18, 43, 100},               {18, 65, 100 + 20 * 2 + 15},
        {18, 43 + 8 * 15, 100 + 20 * 15},
        {20, 32 * 27 + 5, 100 + 20 * 27}, {20, 48, 130},
        {6, 10, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(marker2Pixel(c.mapType, c.x, 155, pixels), c.expected) << c.mapType << " " << c.x;
    EXPECT_EQ(marker2Pixel(4, 175, 155, pixels.mid(0, 10)), std::nullopt) << "curve shorter than the map";
}

} // namespace
