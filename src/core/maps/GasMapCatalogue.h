#pragma once

#include "core/gas/GasMemoryLayout.h"
#include "core/text/NumberGrid.h"

#include <QLocale>
#include <QString>
#include <QVector>

#include <optional>

namespace ventrak {

// How the map editor shows and edits one of the ten controller maps.
struct GasMapView {
    GasMap map;
    QString windowCaption;
    QString chartTitle;
    QString valueAxisCaption;
    QString pointAxisCaption; // without the leading line break
    double valueMin;
    double valueMax;
    double initialValue;      // every point before the first answer
    int mapStep;              // dragged values snap to multiples of 1 / mapStep
    bool hasDragLimits;
    double dragMin;
    double dragMax;
    int roundLastIndex;       // "Повернути": last index, -1 when not offered
    bool linearEnds;          // "Лінійний графік" applies to the end points
    bool linearWhole;         // its points are taken to whole numbers
    QString saveName;         // file name offered on saving
    QString loadName;         // file name offered on loading; empty: not loadable
    int firstLinePoints;      // points on line 1 of the map text file
    int secondLinePoints;     // points on line 2, 0 for one-line files
    bool onlineWrite;         // "Автозапис (OnLine)" offered
    bool autoCorrection;      // "Авто" shown
    bool arrayOverlay;        // "M" shown
};

const GasMapView &gasMapView(GasMap map);
inline bool gasMapLoadable(GasMap map) { return !gasMapView(map).loadName.isEmpty(); }

enum class MapCurve { Reference, Controller, Working };

// Label of point k of a curve; two-line labels are separated by '\n'.
// axisStart is gasPressureAxisStart (used by pressureMap only).
QString gasMapPointLabel(GasMap map, MapCurve curve, int k, int axisStart, const QLocale &locale);

// The point size at which point labels fit their slots: the widest label
// measures `widestAtBase` pixels at `basePoints`, each point has `slotPixels`
// of the axis, and `gapPixels` stay free between neighbours. Text width
// follows the point size, so the base size shrinks in proportion, by half
// points, never below `minPoints`.
double pointLabelSize(double basePoints, double minPoints, double widestAtBase, double slotPixels, double gapPixels);

// The value a drag to c stores: snapped to 1 / mapStep (halves to even),
// then held inside the map's drag limits.
double snapDraggedValue(GasMap map, double c);

// "Повернути": the working curve after end point `dragged` was set to
// `value`, every point turned about 1 from the controller curve.
QVector<double> turnAboutOne(const QVector<double> &controller, int dragged, double value);

// "Лінійний графік": points strictly between a and b on the line through
// them; whole numbers (halves to even) when `whole`.
QVector<double> straighten(QVector<double> working, int a, int b, bool whole);

// What a typed, pasted or computed point may hold: the drag limits where
// the map has them, else what its 16-bit point (value × 1024) can store.
CellLimits gasMapValueLimits(GasMap map);
// Digits after the decimal point that show a value on 1 / mapStep steps.
int stepDecimals(int mapStep);

enum class MapOperation { Add, Subtract, Multiply };
// "+", "-", "x": every point, no snapping, no limits.
QVector<double> applyOperand(QVector<double> working, MapOperation op, double operand);

// Points of the working curve whose stored value differs from the
// controller's copy (what a write would change).
QVector<bool> changedSinceRead(GasMap map, const QVector<double> &working, const QVector<double> &controller);

// The initial curves of a map: every point at the map's initial value.
QVector<double> initialCurve(GasMap map);

} // namespace ventrak
