#pragma once

#include "core/text/NumberGrid.h"

#include <QString>

namespace ventrak {

// The range of points an operation of the table editor applies to. Moving
// one end past the other drags the other along, so start never exceeds end.
struct PointRange {
    int start = 0;
    int end = 0;
    bool operator==(const PointRange &) const = default;
};
PointRange moveRangeStart(PointRange range, int start);
PointRange moveRangeEnd(PointRange range, int end);

// Label of point p on the point axis: xStart, then + xStep per point.
QString pointLabel(int xStart, int xStep, int p);

// Where a value lies between the chart's value-axis limits, 0..1 (clamped;
// 0.5 when the limits are equal or reversed). Colours the heat-map grid.
double heatFraction(double value, double min, double max);

// Whether isolines × points raw values fit the 3D table work buffer.
bool fitsTableWorkBuffer(int isolines, int points);

// Digits after the decimal point that show raw / divisor: 0 for 1, 1 for 10,
// 2 for 4 or 100, at most 6.
int divisorDecimals(int divisor);

// What a table point can hold: the signed 16-bit raw range over the divisor.
CellLimits tableValueLimits(int divisor);

} // namespace ventrak
