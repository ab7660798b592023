/*
 * Exercises operations on a rectangular grid of numbers: editing a selection, pasting a block,
 * reading and writing tab-separated text, and formatting a value for display. An edit returns a
 * result that carries the new grid, a count of changed cells, a list of held cells and an error
 * text. Two outcomes are kept apart throughout: a value outside the limits is clamped and recorded
 * while the edit still succeeds, whereas a bad selection, operand or shape makes the edit fail.
 */
#include "core/text/NumberGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace ventrak;

namespace {

// Builds a grid one cell wide. The dimensions come from the list itself, so the values put in
// place of the initial ones still number rows times columns.
NumberGrid column(std::initializer_list<double> v)
{
    NumberGrid g(int(v.size()), 1);
    g.values = QVector<double>(v);
    return g;
}

NumberGrid row(std::initializer_list<double> v)
{
    NumberGrid g(1, int(v.size()));
    g.values = QVector<double>(v);
    return g;
}

struct OpCase {
    const char *name;
    NumberGrid grid;
    // First row, first column, last row, last column, counted from 0 and inclusive: {1, 0, 2, 0}
    // on a four-row column touches rows 1 and 2.
    CellRect selection;
    GridOp op;
    double operand;
    CellLimits limits;
    // Chooses the direction of interpolation and smoothing: true runs along a row, false down a
    // column.
    bool pointsAlongColumns;
    QVector<double> expected;
    // How many cells had to be clamped, not how many changed.
    int held;
};

} // namespace

TEST(NumberGrid, OperationsOnASelection)
{
    const CellLimits none;
    const CellLimits pwm{65, 254};
    // Interpolation keeps both ends of the selection and spaces the rest evenly: 0 to 4 over three
    // steps gives 4/3 and 8/3. Smoothing works from the old values, half the cell plus a quarter
    // of each neighbour, so 4 between zeros becomes 2 and 0 between fours also becomes 2. In the
    // last case the product overflows to infinity and is clamped to 254.
    const OpCase cases[] = {
        {"set a range", column({1, 2, 3, 4}), {1, 0, 2, 0}, GridOp::Set, 7, none, false, {1, 7, 7, 4}, 0},
        {"add", column({1, 2, 3, 4}), {0, 0, 3, 0}, GridOp::Add, 0.5, none, false, {1.5, 2.5, 3.5, 4.5}, 0},
        {"multiply", column({1, 2, 3, 4}), {2, 0, 3, 0}, GridOp::Multiply, 2, none, false, {1, 2, 6, 8}, 0},
        {"set held to the upper limit", column({100, 100}), {0, 0, 1, 0}, GridOp::Set, 300, pwm, false, {254, 254}, 2},
        {"add held to the lower limit", column({70, 100}), {0, 0, 1, 0}, GridOp::Add, -10, pwm, false, {65, 90}, 1},
        {"interpolate down a column", column({0, 9, 9, 9, 8}), {0, 0, 4, 0}, GridOp::Interpolate, 0, none, false,
         {0, 2, 4, 6, 8}, 0},
        {"interpolate inside a part", column({5, 0, 9, 9, 4, 5}), {1, 0, 4, 0}, GridOp::Interpolate, 0, none, false,
         {5, 0, 4 / 3.0, 8 / 3.0, 4, 5}, 0},
        {"interpolate along a row", row({1, 0, 0, 4}), {0, 0, 0, 3}, GridOp::Interpolate, 0, none, true, {1, 2, 3, 4}, 0},
        {"smooth keeps the ends", column({0, 4, 0, 4, 0}), {0, 0, 4, 0}, GridOp::Smooth, 0, none, false,
         {0, 2, 2, 2, 0}, 0},
        {"smooth of two cells changes nothing", column({0, 4}), {0, 0, 1, 0}, GridOp::Smooth, 0, none, false, {0, 4}, 0},
        {"multiply to infinity is held", column({1e300}), {0, 0, 0, 0}, GridOp::Multiply, 1e300, pwm, false, {254}, 1},
    };
    for (const OpCase &c : cases) {
        const GridEdit e = applyGridOp(c.grid, c.selection, c.op, c.operand, c.limits, c.pointsAlongColumns);
        ASSERT_TRUE(e.ok()) << c.name;
        // Must stop the test on a mismatch, because the loop below indexes the result by the
        // expected size.
        ASSERT_EQ(e.grid.values.size(), c.expected.size()) << c.name;
        for (int i = 0; i < c.expected.size(); ++i)
            EXPECT_DOUBLE_EQ(e.grid.values[i], c.expected[i]) << c.name << " cell " << i;
        EXPECT_EQ(e.held.size(), c.held) << c.name;
    }
}

TEST(NumberGrid, InterpolateAndSmoothOfATableRunAlongThePointsOfEachIsoline)
{
    // Values are stored row by row, so the rows are 0, 5, 10 and 10, 0, 30. The first is already
    // even; only the middle of the second moves, to 20, hence one change.
    NumberGrid g(2, 3);
    g.values = {0, 5, 10, 10, 0, 30};
    const GridEdit e = applyGridOp(g, {0, 0, 1, 2}, GridOp::Interpolate, 0, {}, true);
    EXPECT_EQ(e.grid.values, (QVector<double>{0, 5, 10, 10, 20, 30}));
    EXPECT_EQ(e.changed, 1);
    // One point wide: across the isolines instead.
    NumberGrid h(3, 2);
    // The first column holds 0, 7, 10 and becomes 0, 5, 10, although the flag asks for the other
    // direction. The second column lies outside the selection and keeps its ones.
    h.values = {0, 1, 7, 1, 10, 1};
    EXPECT_EQ(applyGridOp(h, {0, 0, 2, 0}, GridOp::Interpolate, 0, {}, true).grid.values,
              (QVector<double>{0, 1, 5, 1, 10, 1}));
}

TEST(NumberGrid, RefusalsChangeNothing)
{
    const NumberGrid g = column({1, 2});
    // The grid has rows 0 and 1, so a selection reaching row 2 is refused as a whole and not cut
    // to fit.
    EXPECT_FALSE(applyGridOp(g, {0, 0, 2, 0}, GridOp::Set, 1, {}, false).ok());
    EXPECT_FALSE(applyGridOp(g, {0, 0, 1, 0}, GridOp::Set, std::numeric_limits<double>::quiet_NaN(), {}, false).ok());
    EXPECT_FALSE(setGridCell(g, 2, 0, 1, {}).ok());
    // Out of limits is no refusal: 500 becomes 10, and the record keeps the wanted number for the
    // message.
    const GridEdit held = setGridCell(g, 1, 0, 500, {0, 10});
    EXPECT_EQ(held.grid.values, (QVector<double>{1, 10}));
    ASSERT_EQ(held.held.size(), 1);
    EXPECT_EQ(held.held[0].wanted, 500);
    EXPECT_EQ(heldReason(500, 10, {0, 10}), u"значення 500 обмежено до 10 (межі 0…10)"_s);
}

TEST(NumberGrid, PasteTakesTheSelectionsShapeOrFitsFromOneCell)
{
    NumberGrid g(3, 3, 0);
    NumberGrid block(2, 2);
    block.values = {1, 2, 3, 4};
    const GridEdit same = pasteIntoGrid(g, {1, 1, 2, 2}, block, {});
    ASSERT_TRUE(same.ok());
    EXPECT_EQ(same.grid.values, (QVector<double>{0, 0, 0, 0, 1, 2, 0, 3, 4}));
    // A single selected cell acts as the top left corner of the block. With the limits 0 to 3 the
    // block's 4 lands as 3, which is the one held cell.
    const GridEdit fromCell = pasteIntoGrid(g, {0, 0, 0, 0}, block, {0, 3});
    ASSERT_TRUE(fromCell.ok());
    EXPECT_EQ(fromCell.grid.values, (QVector<double>{1, 2, 0, 3, 3, 0, 0, 0, 0}));
    EXPECT_EQ(fromCell.held.size(), 1);
    // Three rows by one column is neither one cell nor the block's shape, so the grid comes back
    // untouched and the error names the block's size.
    const GridEdit wrong = pasteIntoGrid(g, {0, 0, 2, 0}, block, {});
    EXPECT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.grid, g);
    EXPECT_TRUE(wrong.error.contains(u"2 × 2"_s)) << wrong.error.toStdString();
    EXPECT_FALSE(pasteIntoGrid(g, {2, 2, 2, 2}, block, {}).ok()); // does not fit from the corner
}

TEST(NumberGrid, TsvTextBothWays)
{
    struct Case {
        QString text;
        int rows;
        int columns;
        QVector<double> values;
        bool ok;
    };
    // Either decimal mark and either line ending is read, and blank lines at the end are dropped.
    // Rows of unequal length, an empty cell or a space inside a number refuse the whole text.
    const Case cases[] = {
        {u"1,5\t2\n3\t-4.25\n"_s, 2, 2, {1.5, 2, 3, -4.25}, true},
        {u"1,5\t2\r\n3\t4\r\n\r\n"_s, 2, 2, {1.5, 2, 3, 4}, true},
        {u" 7 "_s, 1, 1, {7}, true},
        {u"1,5E-5"_s, 1, 1, {1.5e-5}, true},
        {u"1\t2\n3\n"_s, 0, 0, {}, false},
        {u"1\tx\n"_s, 0, 0, {}, false},
        {u"1 000\n"_s, 0, 0, {}, false},
        {u"1\t\n"_s, 0, 0, {}, false},
        {u""_s, 0, 0, {}, false},
        {u"nan"_s, 0, 0, {}, false},
    };
    for (const Case &c : cases) {
        const TsvNumbers t = parseTsvNumbers(c.text);
        EXPECT_EQ(t.ok(), c.ok) << c.text.toStdString() << t.error.toStdString();
        if (!c.ok) {
            EXPECT_FALSE(t.error.isEmpty());
            continue;
        }
        EXPECT_EQ(t.grid.rows, c.rows);
        EXPECT_EQ(t.grid.columns, c.columns);
        EXPECT_EQ(t.grid.values, c.values) << c.text.toStdString();
    }
    EXPECT_EQ(parseTsvNumbers(u"1\tx\n"_s).error, u"рядок 1, стовпець 2: «x» не є числом."_s);

    NumberGrid g(2, 2);
    g.values = {0.1, -2, 1.0 / 3, 1e-5};
    EXPECT_EQ(formatTsvNumbers(g, u','), u"0,1\t-2\n0,3333333333333333\t1e-05\n"_s);
    // Compared exactly, so the written digits must be enough to restore 1/3 and 1e-5 bit for bit
    // with either decimal mark.
    EXPECT_EQ(parseTsvNumbers(formatTsvNumbers(g, u',')).grid, g);
    EXPECT_EQ(parseTsvNumbers(formatTsvNumbers(g, u'.')).grid, g);
}

TEST(NumberGrid, ShownNumbers)
{
    EXPECT_EQ(shownNumber(1.25, 3, u','), u"1,25"_s);
    EXPECT_EQ(shownNumber(2.0, 3, u','), u"2"_s);
    // Rounds to zero at three decimals, and the minus sign must go with it.
    EXPECT_EQ(shownNumber(-0.0001, 3, u','), u"0"_s);
    EXPECT_EQ(shownNumber(1.23456, 2, u'.'), u"1.23"_s);
    EXPECT_EQ(shownNumber(254, 0, u','), u"254"_s);
}
