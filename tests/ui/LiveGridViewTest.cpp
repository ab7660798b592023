/*
 * Checks that new values repaint just the cells they change in a LiveGridView. A delegate records
 * the cells it is asked to paint; once the first paint is done the record is cleared, new values
 * go in through ParamTableModel::setValues, and the cells painted after that are compared with the
 * changed rows of column 1.
 */
#include "core/tables/ParamTableModel.h"
#include "ui/widgets/LiveGridView.h"

#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTest>
#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

// Notes every cell the view asks it to draw.
class CountingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Mutable because paint() is const; a set, so a cell painted twice counts once.
    mutable std::set<std::pair<int, int>> painted;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painted.insert({index.row(), index.column()});
        QStyledItemDelegate::paint(painter, option, index);
    }
};

QList<GridRow> rows(int n)
{
    QList<GridRow> out;
    for (int i = 0; i < n; ++i)
        out.append(GridRow{u"P%1"_s.arg(i), u"0"_s, u"об/хв"_s, u"full"_s, u"13"_s, u"1"_s, u"0"_s, u"16"_s, u"0"_s,
                           u"10"_s});
    return out;
}

// An answer that changes the values of rows `from`..`to`: exactly those
// value cells are drawn again, not the units beside them nor the row below.
struct Change {
    const char *name;
    // Both ends are included: 2 to 6 changes five rows.
    int from, to;
};

class LiveGridRepaint : public ::testing::TestWithParam<Change> {};

TEST_P(LiveGridRepaint, OnlyTheChangedValueCellsAreDrawnAgain)
{
    const Change &c = GetParam();
    ParamTableModel model(10, {u"Парам."_s, u"Знач."_s, u"Од.вим."_s, u"Назва параметру"_s});
    model.setRows(rows(12));
    LiveGridView view;
    // The view is made the parent because setItemDelegate does not take ownership.
    auto *delegate = new CountingDelegate(&view);
    view.setItemDelegate(delegate);
    view.setModel(&model);
    for (int col = 4; col < 10; ++col)
        view.hideColumn(col);
    view.resize(500, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QApplication::processEvents();
    ASSERT_FALSE(delegate->painted.empty()) << "the first paint drew nothing";
    delegate->painted.clear();

    // Starts from the current values, so the unchanged rows are handed over again with equal text
    // and must not be repainted.
    QStringList values = model.values();
    std::set<std::pair<int, int>> expected;
    for (int r = c.from; r <= c.to; ++r) {
        // Row 3 becomes "1003", which differs from the "0" that rows() gives each row.
        values[r] = QString::number(1000 + r);
        expected.insert({r, 1});
    }
    model.setValues(values);
    QApplication::processEvents();
    // Equality works both ways: a missing cell would be stale on screen, an extra one a needless
    // repaint.
    EXPECT_EQ(delegate->painted, expected);
}

INSTANTIATE_TEST_SUITE_P(Runs, LiveGridRepaint,
                         ::testing::Values(Change{"OneRow", 3, 3}, Change{"ARun", 2, 6}, Change{"FirstRows", 0, 1},
                                           Change{"EveryRow", 0, 11}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
