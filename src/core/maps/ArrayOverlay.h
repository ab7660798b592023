#pragma once

#include "core/gas/GasMemoryLayout.h"

#include <QList>
#include <QString>
#include <QVector>

#include <optional>

namespace ventrak {

struct ArrTable;

// The overlay of an arr file's averages on the absMpxMap and rpmMap charts.
// Rows of the table are absolute-pressure ADC codes 43..163, columns engine
// speed / 50 rpm 0..108.

// Whether "M" is offered for the map.
bool arrayOverlayOffered(GasMap map);

// Range of the filter bar: a speed column for absMpxMap (0..108), a pressure
// row minus 43 for rpmMap (0..120); 0 for the other maps.
int arrayFilterMaximum(GasMap map);

// The question asked before the overlay is drawn: filter or show everything.
QString arrayFilterQuestion(GasMap map);

// What Label1 shows while the filter bar is shown.
QString arrayFilterLabel(GasMap map, int position);

// Horizontal pixel of the arr index (a row 43..163 for absMpxMap, a column
// 0..108 for rpmMap) on the chart, placed along the points of the working
// curve whose pixels are given: between points it is interpolated and
// truncated, outside them it sits on the first or last point. nullopt for
// the other maps or a curve shorter than the map.
std::optional<int> arrayIndexPixel(GasMap map, int index, const QList<int> &pointPixels);

struct ArrayCross {
    int x = 0;        // pixel
    double value = 0; // on the value axis
    friend bool operator==(const ArrayCross &, const ArrayCross &) = default;
};

// Every cross the overlay draws: for absMpxMap one per row at each column
// (only column `filter` when the filter bar is shown), for rpmMap one per
// column at each row (only row `filter` + 43). Cells without samples (0)
// are marked as well, like any other value.
QVector<ArrayCross> arrayCrosses(GasMap map, const ArrTable &table, std::optional<int> filter,
                                 const QList<int> &pointPixels);

// The messages of the fields that are not numbers, as one text: each
// "ip=" + row + "  ipf=" + column on a line of its own, at most `shown` of
// them, then how many more there were.
QString arrayFaultsText(const QStringList &faults, int shown = 20);

} // namespace ventrak
