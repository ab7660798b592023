/*
 * Walks recorded before-and-after changes of a curve back and forth, handing in the current curve
 * each time.
 */
#include "core/maps/CurveHistory.h"

#include <gtest/gtest.h>

using namespace ventrak;

TEST(CurveHistory, UndoRedoAndANewChangeDropsRedo)
{
    CurveHistory h;
    const QVector<double> a{1, 1}, b{1, 2}, c{3, 2}, d{0, 0};
    h.record(a, b);
    h.record(b, b); // no change, nothing recorded
    h.record(b, c);
    EXPECT_EQ(h.undo(c), b);
    EXPECT_EQ(h.undo(b), a);
    EXPECT_FALSE(h.canUndo());
    // With nothing left to undo, the curve passed in comes back.
    EXPECT_EQ(h.undo(a), a);
    EXPECT_EQ(h.redo(a), b);
    h.record(b, d);
    EXPECT_FALSE(h.canRedo());
    EXPECT_EQ(h.undo(d), b);
    EXPECT_EQ(h.redo(b), d);
}
