#include "core/settings/WakeUpTimings.h"

#include <gtest/gtest.h>

using namespace ventrak;

TEST(WakeUpTimings, HeldInBytes)
{
    const struct {
        int tiniL, twup, pulse, rest;
    } cases[] = {
        {25, 50, 25, 25},   // the defaults
        {300, 50, 44, 6},   // a 300 ms pulse setting is a 44 ms pulse
        {50, 25, 50, 231},  // TWuP below TiniL wraps to TWuP - TiniL + 256
        {0, 0, 0, 0},       {256, 256, 0, 0}, {-1, 0, 255, 1},
    };
    for (const auto &c : cases) {
        const WakeUpTimings w = wakeUpTimings(c.tiniL, c.twup);
        EXPECT_EQ(w.tiniL, c.pulse) << c.tiniL << " " << c.twup;
        EXPECT_EQ(w.twupRest, c.rest) << c.tiniL << " " << c.twup;
    }
    static_assert(wakeUpTimings(25, 50).twupRest == 25);
}
