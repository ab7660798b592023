/*
 * Pins which opaque colour each listed code gives, both for plain numbers and for the text of a
 * table cell, and which codes give none.
 */
#include "core/tables/GridColors.h"

#include <gtest/gtest.h>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

TEST(GridColors, ColourCodes)
{
    const struct {
        int code;
        std::optional<quint32> rgb;
    } cases[] = {{0, 0xFF000000u},  {1, 0xFF800000u},  {2, std::nullopt}, {3, 0xFF008000u},  {7, 0xFF008080u},
                 {9, 0xFFC0C0C0u},  {10, 0xFFFF0000u}, {12, 0xFFFFFF00u}, {16, 0xFFFFFFFFu}, {17, 0xFFC0DCC0u},
                 {18, 0xFFA6CAF0u}, {19, 0xFFFFFBF0u}, {20, 0xFFA0A0A4u}, {21, std::nullopt}, {-1, std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(intToColor(c.code), c.rgb) << c.code;
    EXPECT_EQ(textColorOf(u""_s), 0xFF000000u) << "empty text colour draws black";
    EXPECT_EQ(backgroundColorOf(u""_s), std::nullopt) << "empty background is the button face";
    // A filled cell follows the same codes as intToColor: 2 has no colour in the list above, and
    // 24 lies past its last coloured code, 20.
    EXPECT_EQ(textColorOf(u"2"_s), std::nullopt);
    EXPECT_EQ(backgroundColorOf(u"24"_s), std::nullopt);
    EXPECT_EQ(backgroundColorOf(u"13"_s), 0xFF0000FFu);
}

} // namespace
