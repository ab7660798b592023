/*
 * Stateless calculations for a table editor: point ranges, axis labels, heat-map positions, buffer
 * fit and number limits.
 */
#include "core/firmware/TableEditorMath.h"

#include "core/firmware/FirmwareImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ventrak {

PointRange moveRangeStart(PointRange range, int start)
{
    range.start = start;
    // Moving the start of 2..5 to 7 gives 7..7.
    range.end = std::max(range.end, start);
    return range;
}

PointRange moveRangeEnd(PointRange range, int end)
{
    range.end = end;
    range.start = std::min(range.start, end);
    return range;
}

QString pointLabel(int xStart, int xStep, int p)
{
    return QString::number(qint64(xStart) + qint64(xStep) * p);
}

double heatFraction(double value, double min, double max)
{
    // Written as a negation so that NaN limits also give 0.5.
    if (!(max > min))
        return 0.5;
    return std::clamp((value - min) / (max - min), 0.0, 1.0);
}

bool fitsTableWorkBuffer(int isolines, int points)
{
    // 2052 bytes hold 1026 values: 32 × 32 fits, 33 × 32 does not.
    return isolines > 0 && points > 0 && qint64(isolines) * points * 2 <= kTableWorkBufferSize;
}

int divisorDecimals(int divisor)
{
    const int d = std::abs(divisor);
    if (d <= 1)
        return 0;
    int decimals = 0;
    qint64 scale = 1;
    while (scale < d && decimals < 6) {
        scale *= 10;
        ++decimals;
    }
    // A divisor that is not a power of ten leaves fractions such as 0.25.
    return std::min(6, scale == d ? decimals : decimals + 1);
}

CellLimits tableValueLimits(int divisor)
{
    const double d = divisor == 0 ? 1.0 : double(divisor);
    const double a = -32768.0 / d;
    const double b = 32767.0 / d;
    // A negative divisor swaps the two ends, so they are sorted here.
    return {std::min(a, b), std::max(a, b)};
}

} // namespace ventrak
