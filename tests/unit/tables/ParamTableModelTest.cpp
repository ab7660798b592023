/*
 * Drives the table model through its three ways of taking data: whole rows, a column of values and
 * a loaded table. Rows are set first, because values only land in column 1 of rows that exist. The
 * value tests listen to dataChanged and compare the index ranges, so a view repaints the changed
 * cells and is not reset for a new answer.
 */
#include "core/tables/ParamTableModel.h"

#include <gtest/gtest.h>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

// Builds n ten-cell rows with an empty value in column 1. The codes 16 and 10 each stand in one
// cell only, so a role that read the wrong cell would show.
QList<GridRow> rows(int n)
{
    QList<GridRow> out;
    for (int i = 0; i < n; ++i)
        out.append(GridRow{u"P%1"_s.arg(i), QString(), u"u"_s, u"full"_s, u"13"_s, u"1"_s, u"0"_s, u"16"_s, u"0"_s,
                           u"10"_s});
    return out;
}

const QStringList kHeaders{u"Парам."_s, u"Знач."_s, u"Од.вим."_s, u"Назва параметру"_s};

TEST(ParamTableModel, ExposesEveryCellAndTheHeaders)
{
    ParamTableModel model(10, kHeaders);
    model.setRows(rows(3));
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 10);
    // Visible columns follow the four headers, while columnCount covers all ten cells.
    EXPECT_EQ(model.visibleColumnCount(), 4);
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), u"Назва параметру"_s);
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), u"P1"_s);
    EXPECT_EQ(model.data(model.index(1, 4)).toString(), u"13"_s) << "attribute cells stay readable";
    EXPECT_EQ(model.data(model.index(1, 0), ParamTableModel::BackgroundCodeRole).toString(), u"16"_s);
    EXPECT_EQ(model.data(model.index(1, 3), ParamTableModel::TextColorCodeRole).toString(), u"10"_s);
    EXPECT_EQ(model.cell(2, 9), u"10"_s);
    // Row 7 of 3 and column 10 of 10 are outside the table and read as an empty string instead of
    // failing.
    EXPECT_EQ(model.cell(7, 0), QString());
    EXPECT_EQ(model.cell(0, 10), QString());
}

TEST(ParamTableModel, ShortRowsArePadded)
{
    ParamTableModel model(8, kHeaders);
    // Both rows end up eight cells wide: the one-cell row is filled up and the twelve-cell row is
    // cut.
    model.setRows({GridRow{u"a"_s}, GridRow(12, u"z"_s)});
    EXPECT_EQ(model.rows().at(0).size(), 8);
    EXPECT_EQ(model.rows().at(1).size(), 8);
    EXPECT_EQ(model.data(model.index(1, 7), ParamTableModel::HighlightRole).toString(), u"z"_s);
    ParamTableModel errors(6, {});
    // In this six-cell row only the last cell is "1", so the highlight must come from there and
    // not from a fixed column 7.
    errors.setRows({GridRow{QString(), QString(), u"name"_s, u"12"_s, u"3"_s, u"1"_s}});
    EXPECT_EQ(errors.data(errors.index(0, 2), ParamTableModel::HighlightRole).toString(), u"1"_s);
}

// One answer's value column against the rows' values before it, and the
// runs of rows (first, last) a view is told to repaint.
struct ValueChangeCase {
    const char *name;
    QStringList before, values;
    QList<std::pair<int, int>> runs;
};

class ParamTableModelValues : public ::testing::TestWithParam<ValueChangeCase> {};

TEST_P(ParamTableModelValues, OneRangedChangePerRunOfChangedRows)
{
    const ValueChangeCase &c = GetParam();
    ParamTableModel model(10, kHeaders);
    model.setRows(rows(6));
    // The old values go in before the signals are connected, so only the second setValues is
    // recorded.
    model.setValues(c.before);
    QList<std::pair<QModelIndex, QModelIndex>> changed;
    int reset = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                     [&](const QModelIndex &a, const QModelIndex &b) { changed.append({a, b}); });
    QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [&] { ++reset; });

    model.setValues(c.values);
    EXPECT_EQ(reset, 0);
    ASSERT_EQ(changed.size(), c.runs.size());
    for (qsizetype i = 0; i < c.runs.size(); ++i) {
        // Both ends of a run lie in column 1, so the other cells are not repainted.
        EXPECT_EQ(changed.at(i).first, model.index(c.runs.at(i).first, 1)) << i;
        EXPECT_EQ(changed.at(i).second, model.index(c.runs.at(i).second, 1)) << i;
    }
    // Every row the list reaches holds its value; rows past a short list keep theirs.
    for (int r = 0; r < 6; ++r) {
        const QString expected = r < c.values.size() ? c.values.at(r) : (r < c.before.size() ? c.before.at(r) : QString());
        EXPECT_EQ(model.cell(r, 1), expected) << r;
    }
}

const QString e;
// TwoApart gives two runs because row 2 between them stays as it was. EveryRow passes seven values
// for six rows, and the extra one is ignored. ShortList changes row 0 only, and rows 1 to 5 are
// neither cleared nor signalled.
INSTANTIATE_TEST_SUITE_P(
    Answers, ParamTableModelValues,
    ::testing::Values(
        ValueChangeCase{"TwoApart", {}, {e, u"1"_s, e, u"3"_s, e, e}, {{1, 1}, {3, 3}}},
        ValueChangeCase{"NothingNew", {e, u"1"_s, e, u"3"_s}, {e, u"1"_s, e, u"3"_s, e, e}, {}},
        ValueChangeCase{"EveryRow", {}, {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"extra"_s}, {{0, 5}}},
        ValueChangeCase{"RunsAtBothEnds", {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s},
                        {u"A"_s, u"B"_s, u"c"_s, u"d"_s, u"E"_s, u"F"_s}, {{0, 1}, {4, 5}}},
        ValueChangeCase{"ShortList", {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"z"_s}, {u"b"_s}, {{0, 0}}},
        ValueChangeCase{"Emptied", {e, e, u"c"_s, u"d"_s}, {e, e, e, e, e, e}, {{2, 3}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ParamTableModel, OneValueChangesOneCell)
{
    ParamTableModel model(10, kHeaders);
    model.setRows(rows(6));
    QList<std::pair<QModelIndex, QModelIndex>> changed;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                     [&](const QModelIndex &a, const QModelIndex &b) { changed.append({a, b}); });
    model.setValue(4, u"v"_s);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).first, model.index(4, 1));
    EXPECT_EQ(changed.at(0).second, model.index(4, 1));
    EXPECT_EQ(model.values().at(4), u"v"_s);
    // The same value again and a row past the end are both ignored, so the count of signals stays
    // at one.
    model.setValue(4, u"v"_s);
    model.setValue(40, u"v"_s);
    EXPECT_EQ(changed.size(), 1);
}

TEST(ParamTableModel, HeadingOnlyLoadKeepsPreviousRows)
{
    ParamTableModel model(10, kHeaders);
    model.setRows(rows(4));
    // A load without rows is refused and returns false, so a view keeps its four rows; the next
    // load brings two and replaces them.
    EXPECT_FALSE(model.applyLoad(TableLoad{{}, true}));
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_TRUE(model.applyLoad(TableLoad{rows(2), false}));
    EXPECT_EQ(model.rowCount(), 2);
}

} // namespace
