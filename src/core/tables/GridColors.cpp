/*
 * Maps the colour numbers of table cells to opaque ARGB values. Both cell readers parse the text
 * and share one palette, differing only in what they return for a cell that is not an integer.
 */
#include "core/tables/GridColors.h"

#include "core/tables/NumberFormat.h"

namespace ventrak {

std::optional<quint32> intToColor(int code)
{
    // Code 2 has no entry, so like any number outside 0 to 20 it gives nullopt.
    switch (code) {
    case 0: return 0xFF000000u;  // black
    case 1: return 0xFF800000u;  // maroon
    case 3: return 0xFF008000u;  // green
    case 4: return 0xFF808000u;  // olive
    case 5: return 0xFF000080u;  // navy
    case 6: return 0xFF800080u;  // purple
    case 7: return 0xFF008080u;  // teal
    case 8: return 0xFF808080u;  // grey
    case 9: return 0xFFC0C0C0u;  // silver
    case 10: return 0xFFFF0000u; // red
    case 11: return 0xFF00FF00u; // lime
    case 12: return 0xFFFFFF00u; // yellow
    case 13: return 0xFF0000FFu; // blue
    case 14: return 0xFFFF00FFu; // fuchsia
    case 15: return 0xFF00FFFFu; // aqua
    case 16: return 0xFFFFFFFFu; // white
    case 17: return 0xFFC0DCC0u; // money green
    case 18: return 0xFFA6CAF0u; // sky blue
    case 19: return 0xFFFFFBF0u; // cream
    case 20: return 0xFFA0A0A4u; // medium grey
    default: return std::nullopt;
    }
}

std::optional<quint32> textColorOf(const QString &codeCell)
{
    const auto code = fieldToInt(codeCell);
    // Black covers only text that is not an integer; an integer without a palette entry, such as
    // 99, still gives nullopt.
    if (!code)
        return 0xFF000000u;
    return intToColor(*code);
}

std::optional<quint32> backgroundColorOf(const QString &codeCell)
{
    const auto code = fieldToInt(codeCell);
    // Here both cases, unparsable text and an unlisted number, end in the same nullopt.
    if (!code)
        return std::nullopt;
    return intToColor(*code);
}

} // namespace ventrak
