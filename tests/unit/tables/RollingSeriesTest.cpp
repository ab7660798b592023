/*
 * Checks a 51-point window: the newest value sits at index 50, and unfilled places hold zero.
 */
#include "core/tables/RollingSeries.h"

#include <gtest/gtest.h>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

TEST(RollingSeries, KeepsFiftyOnePoints)
{
    RollingSeries s;
    EXPECT_EQ(s.axisRange(), std::make_pair(-5.0, 5.0));
    s.push(10);
    s.push(20);
    EXPECT_EQ(s.at(50), 20);
    EXPECT_EQ(s.at(49), 10);
    EXPECT_EQ(s.at(48), 0);
    // The range is lowest minus 5 to highest plus 5, here from 0 and 20.
    EXPECT_EQ(s.axisRange(), std::make_pair(-5.0, 25.0));
    for (int i = 0; i < 51; ++i)
        s.push(100 + i);
    EXPECT_EQ(s.at(0), 100);
    EXPECT_EQ(s.at(50), 150);
    EXPECT_EQ(s.axisRange(), std::make_pair(95.0, 155.0));
}

} // namespace
