/*
 * Edits rectangular selections of a number grid and converts grids to and from tab-separated text.
 * An edit works on a copy: the input grid stays as it was, and the result carries the new grid,
 * the count of changed cells and a list of values that had to be held to the limits, or an error
 * with the grid unchanged. Writes go through put, so no operation can bypass the limits. Pasting
 * takes two steps: the text is parsed into a grid, then that grid is laid over the selection.
 */
#include "core/text/NumberGrid.h"

#include "core/text/TypedNumber.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ventrak {

HeldValue holdToLimits(double value, const CellLimits &limits)
{
    // NaN has to be caught first: both comparisons below are false for it, and it would be
    // returned as a valid value.
    if (std::isnan(value))
        return {limits.minimum, true};
    if (value > limits.maximum)
        return {limits.maximum, true};
    if (value < limits.minimum)
        return {limits.minimum, true};
    return {value, false};
}

QString heldReason(double typed, double stored, const CellLimits &limits)
{
    // Infinity and NaN have no useful digits, so the message uses words for them.
    const QString wanted = std::isfinite(typed) ? numberForMessage(typed, 6) : u"поза межами"_s;
    return u"значення %1 обмежено до %2 (межі %3…%4)"_s.arg(wanted, numberForMessage(stored, 6),
                                                             numberForMessage(limits.minimum, 6),
                                                             numberForMessage(limits.maximum, 6));
}

QString cellPlace(int row, int column) { return u"рядок %1, стовпець %2"_s.arg(row + 1).arg(column + 1); }

namespace {

// Bottom and right are inclusive, hence the strict comparison with the grid size. An inverted
// rectangle is refused too.
bool inside(const NumberGrid &g, const CellRect &r)
{
    return r.top >= 0 && r.left >= 0 && r.top <= r.bottom && r.left <= r.right && r.bottom < g.rows
        && r.right < g.columns;
}

// Stores `value` held to the limits, counting what changed and what was held.
void put(GridEdit &e, int r, int c, double value, const CellLimits &limits)
{
    const HeldValue h = holdToLimits(value, limits);
    // Held and changed are counted apart: adding 5 to a cell already at its maximum records a held
    // value but no change.
    if (h.held)
        e.held.append({r, c, value, h.value});
    double &cell = e.grid.at(r, c);
    if (cell != h.value) {
        cell = h.value;
        ++e.changed;
    }
}

GridEdit refused(const NumberGrid &grid, QString why)
{
    GridEdit e;
    e.grid = grid;
    e.error = std::move(why);
    return e;
}

} // namespace

GridEdit applyGridOp(const NumberGrid &grid, const CellRect &sel, GridOp op, double operand, const CellLimits &limits,
                     bool pointsAlongColumns)
{
    if (!inside(grid, sel))
        return refused(grid, u"Виділення виходить за межі таблиці."_s);
    // Interpolation and smoothing do not use the operand, so it is checked just for the three
    // operations that do.
    if ((op == GridOp::Set || op == GridOp::Add || op == GridOp::Multiply) && !std::isfinite(operand))
        return refused(grid, u"Величина операції не є числом."_s);
    GridEdit e;
    e.grid = grid;
    if (op == GridOp::Set || op == GridOp::Add || op == GridOp::Multiply) {
        for (int r = sel.top; r <= sel.bottom; ++r)
            for (int c = sel.left; c <= sel.right; ++c) {
                const double old = grid.at(r, c);
                const double v = op == GridOp::Set ? operand : op == GridOp::Add ? old + operand : old * operand;
                put(e, r, c, v, limits);
            }
        return e;
    }
    // Lines along the points; a selection one point wide runs the other way.
    bool alongColumns = pointsAlongColumns;
    // With points along the columns and a selection 5 rows by 1 column, columns() is 1, so the
    // line runs down the 5 rows.
    if ((alongColumns ? sel.columns() : sel.rows()) < 2)
        alongColumns = !alongColumns;
    const int lines = alongColumns ? sel.rows() : sel.columns();
    const int length = alongColumns ? sel.columns() : sel.rows();
    for (int l = 0; l < lines; ++l) {
        auto cellAt = [&](int i) {
            return alongColumns ? std::pair{sel.top + l, sel.left + i} : std::pair{sel.top + i, sel.left + l};
        };
        // Reads the original grid, not e.grid, so a smoothed cell does not feed into the next one
        // and the result does not depend on the direction.
        auto old = [&](int i) {
            const auto [r, c] = cellAt(i);
            return grid.at(r, c);
        };
        // The end cells stay as they are; a line of one or two cells has nothing between them and
        // is left unchanged.
        for (int i = 1; i + 1 < length; ++i) {
            const auto [r, c] = cellAt(i);
            double v;
            // Interpolating four cells from 10 to 40 gives 10 + 30 * 1 / 3 = 20 for the first
            // inner cell. Smoothing 0, 8, 0 gives (0 + 16 + 0) / 4 = 4 in the middle.
            if (op == GridOp::Interpolate)
                v = old(0) + (old(length - 1) - old(0)) * double(i) / double(length - 1);
            else
                v = (old(i - 1) + 2 * old(i) + old(i + 1)) / 4;
            put(e, r, c, v, limits);
        }
    }
    return e;
}

GridEdit setGridCell(const NumberGrid &grid, int row, int column, double value, const CellLimits &limits)
{
    if (row < 0 || column < 0 || row >= grid.rows || column >= grid.columns)
        return refused(grid, u"Клітинка поза таблицею."_s);
    GridEdit e;
    e.grid = grid;
    put(e, row, column, value, limits);
    return e;
}

GridEdit pasteIntoGrid(const NumberGrid &grid, const CellRect &sel, const NumberGrid &block, const CellLimits &limits)
{
    if (!inside(grid, sel))
        return refused(grid, u"Виділення виходить за межі таблиці."_s);
    if (block.rows < 1 || block.columns < 1)
        return refused(grid, u"У буфері обміну немає чисел для вставки."_s);
    // A block must match the selection exactly, or start from a single selected cell and fit
    // inside the grid; it is neither cut nor repeated.
    const bool sameShape = block.rows == sel.rows() && block.columns == sel.columns();
    const bool fromOneCell = sel.rows() == 1 && sel.columns() == 1 && sel.top + block.rows <= grid.rows
        && sel.left + block.columns <= grid.columns;
    if (!sameShape && !fromOneCell)
        return refused(grid, u"Вставка не виконана: у буфері %1 × %2 значень (рядків × стовпців), а виділено %3 × %4."_s
                                 .arg(block.rows)
                                 .arg(block.columns)
                                 .arg(sel.rows())
                                 .arg(sel.columns()));
    GridEdit e;
    e.grid = grid;
    for (int r = 0; r < block.rows; ++r)
        for (int c = 0; c < block.columns; ++c)
            put(e, sel.top + r, sel.left + c, block.at(r, c), limits);
    return e;
}

QString tsvNumber(double value, QChar decimalPoint)
{
    // The shortest text that reads back as the same double, so copying and pasting loses no
    // precision.
    QString s = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (decimalPoint != u'.')
        s.replace(u'.', decimalPoint);
    return s;
}

QString shownNumber(double value, int decimals, QChar decimalPoint)
{
    // The comma is treated as the decimal sign of numberForMessage's text and swapped when another
    // is wanted.
    QString t = numberForMessage(value, std::clamp(decimals, 0, 12));
    if (decimalPoint != u',')
        t.replace(u',', decimalPoint);
    return t;
}

QString formatTsv(const QList<QStringList> &rows)
{
    QString out;
    for (const QStringList &row : rows) {
        out += row.join(u'\t');
        out += u'\n';
    }
    return out;
}

QString formatTsvNumbers(const NumberGrid &grid, QChar decimalPoint)
{
    QList<QStringList> rows;
    for (int r = 0; r < grid.rows; ++r) {
        QStringList row;
        for (int c = 0; c < grid.columns; ++c)
            row.append(tsvNumber(grid.at(r, c), decimalPoint));
        rows.append(row);
    }
    return formatTsv(rows);
}

QList<QStringList> splitTsv(const QString &text)
{
    QString t = text;
    // Pairs go first; replacing the lone carriage return before them would turn each line end into
    // two.
    t.replace(u"\r\n"_s, u"\n"_s);
    t.replace(u'\r', u'\n');
    QStringList lines = t.split(u'\n');
    // Trailing blank lines go, including the one left by the final newline of formatTsv and lines
    // of tabs alone. A blank line in the middle stays as a row with one empty cell.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    QList<QStringList> rows;
    for (const QString &line : lines)
        rows.append(line.split(u'\t'));
    return rows;
}

TsvNumbers parseTsvNumbers(const QString &text) { return parseTsvNumbers(splitTsv(text)); }

TsvNumbers parseTsvNumbers(const QList<QStringList> &rows)
{
    TsvNumbers out;
    if (rows.isEmpty()) {
        out.error = u"Текст не містить чисел."_s;
        return out;
    }
    // The first row sets the width; a row of another length is an error rather than being padded.
    const int columns = int(rows.first().size());
    NumberGrid grid(int(rows.size()), columns);
    for (int r = 0; r < rows.size(); ++r) {
        if (rows[r].size() != columns) {
            out.error = u"Рядок %1 має %2 значень, а перший рядок — %3."_s.arg(r + 1).arg(rows[r].size()).arg(columns);
            return out;
        }
        for (int c = 0; c < columns; ++c) {
            const TypedNumber n = parseWrittenNumber(rows[r][c]);
            // The first bad cell ends the parse with its place in the message, and out.grid is
            // filled only after all cells have passed.
            if (!n.ok() || !std::isfinite(*n.value)) {
                out.error = u"%1: «%2» не є числом."_s.arg(cellPlace(r, c), rows[r][c].left(40));
                return out;
            }
            grid.at(r, c) = *n.value;
        }
    }
    out.grid = std::move(grid);
    return out;
}

} // namespace ventrak
