/*
 * Checks litres per hour and per 100 km as Ukrainian-locale text, with a decimal comma; zero speed
 * gives 0,000.
 */
#include "core/tables/FuelConsumption.h"

#include <gtest/gtest.h>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

const QLocale kUk(QLocale::Ukrainian, QLocale::Ukraine);

TEST(FuelConsumption, LitresPerHourAndPerHundredKilometres)
{
    EXPECT_EQ(RozhidG(800, 0, 128, 3, kUk), u"0,614"_s);
    EXPECT_EQ(RozhidG(800, 1, 128, 3, kUk), u"1,229"_s);
    EXPECT_EQ(RozhidS(800, 0, 128, 0, 3, kUk), u"0,000"_s);
    // 0.6144 an hour at 50 km/h gives 1.2288 per 100 km.
    EXPECT_EQ(RozhidS(800, 50, 128, 0, 3, kUk), u"1,229"_s);
    EXPECT_EQ(RozhidS(3000, 100, 200, 1, 5, kUk), u"12,000"_s);
}

} // namespace
