#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace ventrak {

// A rectangle of numbers, row after row: the cells of a curve or table grid,
// a selection's values, a block pasted from a spreadsheet.
struct NumberGrid {
    int rows = 0;
    int columns = 0;
    QVector<double> values; // rows × columns, row-major

    NumberGrid() = default;
    NumberGrid(int r, int c, double fill = 0) : rows(r), columns(c), values(qsizetype(r) * c, fill) {}
    double at(int r, int c) const { return values[qsizetype(r) * columns + c]; }
    double &at(int r, int c) { return values[qsizetype(r) * columns + c]; }
    bool operator==(const NumberGrid &) const = default;
};

// Cells top..bottom × left..right, inclusive.
struct CellRect {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    int rows() const { return bottom - top + 1; }
    int columns() const { return right - left + 1; }
    bool operator==(const CellRect &) const = default;
};

// What a cell may hold. A value outside is held to the nearer limit, and
// the editor says so, naming the cell and the limit.
struct CellLimits {
    double minimum = -1e300;
    double maximum = 1e300;
};

struct HeldValue {
    double value = 0;
    bool held = false; // the value was outside the limits (or not finite)
};
HeldValue holdToLimits(double value, const CellLimits &limits);
// "Значення 300 обмежено до 254 (межі 65…254)": what a held cell tells.
QString heldReason(double typed, double stored, const CellLimits &limits);

// Operations on a selection of a grid. Interpolate and Smooth work along the
// points: `pointsAlongColumns` when the points run along a row (a table of
// isolines × points), otherwise down a column (one row a point).
enum class GridOp { Set, Add, Multiply, Interpolate, Smooth };

struct HeldCell {
    int row = 0;
    int column = 0;
    double wanted = 0; // what the operation gave
    double stored = 0; // the limit it was held to
};

struct GridEdit {
    NumberGrid grid;       // the grid after the operation
    int changed = 0;       // cells whose value changed
    QList<HeldCell> held;  // the cells held to a limit
    QString error;         // refused as a whole: nothing changed
    bool ok() const { return error.isEmpty(); }
};

// Set: every cell = operand. Add: + operand. Multiply: × operand.
// Interpolate: the cells between the two ends of each line of the selection
// along the points lie on the straight line between the ends (the ends
// stay); a selection one point wide runs across the other direction.
// Smooth: each cell strictly inside a line gets (previous + 2 × itself +
// next) / 4 of the values before the operation; the ends stay, so the
// selection still meets the cells around it.
// Every result is held to `limits`.
GridEdit applyGridOp(const NumberGrid &grid, const CellRect &selection, GridOp op, double operand,
                     const CellLimits &limits, bool pointsAlongColumns);

// One typed value for cell (row, column), held to the limits.
GridEdit setGridCell(const NumberGrid &grid, int row, int column, double value, const CellLimits &limits);

// A block of values pasted into a selection. The block must have the
// selection's shape, or, for a selection of one cell, fit the grid from
// there; otherwise it is refused with the reason.
GridEdit pasteIntoGrid(const NumberGrid &grid, const CellRect &selection, const NumberGrid &block,
                       const CellLimits &limits);

// Tab-separated text. A value is written in the shortest form that reads
// back to the same number, with `decimalPoint` ("," for a Ukrainian
// spreadsheet); rows end with "\n".
QString tsvNumber(double value, QChar decimalPoint);
QString formatTsv(const QList<QStringList> &rows);
QString formatTsvNumbers(const NumberGrid &grid, QChar decimalPoint);
// Splits text into rows of fields: "\r\n", "\n" and "\r" end rows; one
// final line break and trailing empty lines are dropped.
QList<QStringList> splitTsv(const QString &text);

struct TsvNumbers {
    NumberGrid grid;
    QString error; // the first field that is not a number, or a ragged row
    bool ok() const { return error.isEmpty(); }
};
// Every field a number ("," or "." as the decimal point, an exponent
// allowed, spaces around ignored); every row the same length.
TsvNumbers parseTsvNumbers(const QString &text);
TsvNumbers parseTsvNumbers(const QList<QStringList> &rows);

// A value as a grid cell or a mark on a chart shows it: at most `decimals`
// digits after `decimalPoint`, trailing zeros dropped, "-0" shown as "0".
QString shownNumber(double value, int decimals, QChar decimalPoint);

// Where a cell is, for a message: "рядок 3, стовпець 2" (counted from 1).
QString cellPlace(int row, int column);

} // namespace ventrak
