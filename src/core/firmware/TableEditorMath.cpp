#include "core/firmware/TableEditorMath.h"

#include "core/firmware/FirmwareImage.h"

#include <algorithm>

namespace ventrak {

PointRange moveRangeStart(PointRange range, int start)
{
    range.start = start;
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
    if (!(max > min))
        return 0.5;
    return std::clamp((value - min) / (max - min), 0.0, 1.0);
}

bool fitsTableWorkBuffer(int isolines, int points)
{
    return isolines > 0 && points > 0 && qint64(isolines) * points * 2 <= kTableWorkBufferSize;
}

} // namespace ventrak
