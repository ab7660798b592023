#include "core/tables/ParamTableModel.h"

#include <gtest/gtest.h>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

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
    EXPECT_EQ(model.visibleColumnCount(), 4);
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), u"Назва параметру"_s);
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), u"P1"_s);
    EXPECT_EQ(model.data(model.index(1, 4)).toString(), u"13"_s) << "attribute cells stay readable";
    EXPECT_EQ(model.data(model.index(1, 0), ParamTableModel::BackgroundCodeRole).toString(), u"16"_s);
    EXPECT_EQ(model.data(model.index(1, 3), ParamTableModel::TextColorCodeRole).toString(), u"10"_s);
    EXPECT_EQ(model.cell(2, 9), u"10"_s);
    EXPECT_EQ(model.cell(7, 0), QString());
    EXPECT_EQ(model.cell(0, 10), QString());
}

TEST(ParamTableModel, ShortRowsArePadded)
{
    ParamTableModel model(8, kHeaders);
    model.setRows({GridRow{u"a"_s}, GridRow(12, u"z"_s)});
    EXPECT_EQ(model.rows().at(0).size(), 8);
    EXPECT_EQ(model.rows().at(1).size(), 8);
    EXPECT_EQ(model.data(model.index(1, 7), ParamTableModel::HighlightRole).toString(), u"z"_s);
    ParamTableModel errors(6, {});
    errors.setRows({GridRow{QString(), QString(), u"name"_s, u"12"_s, u"3"_s, u"1"_s}});
    EXPECT_EQ(errors.data(errors.index(0, 2), ParamTableModel::HighlightRole).toString(), u"1"_s);
}

TEST(ParamTableModel, ValuesEmitOneRangedChange)
{
    ParamTableModel model(10, kHeaders);
    model.setRows(rows(6));
    QList<std::pair<QModelIndex, QModelIndex>> changed;
    int reset = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                     [&](const QModelIndex &a, const QModelIndex &b) { changed.append({a, b}); });
    QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [&] { ++reset; });

    model.setValues({QString(), u"1"_s, QString(), u"3"_s, QString(), QString()});
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).first, model.index(1, 1));
    EXPECT_EQ(changed.at(0).second, model.index(3, 1));
    EXPECT_EQ(reset, 0);
    EXPECT_EQ(model.cell(3, 1), u"3"_s);

    model.setValues({QString(), u"1"_s, QString(), u"3"_s, QString(), QString()});
    EXPECT_EQ(changed.size(), 1) << "no change, no signal";

    model.setValues({u"a"_s, u"1"_s, QString(), u"3"_s, QString(), u"z"_s, u"extra"_s});
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed.at(1).first, model.index(0, 1));
    EXPECT_EQ(changed.at(1).second, model.index(5, 1));

    model.setValues({u"b"_s});
    ASSERT_EQ(changed.size(), 3);
    EXPECT_EQ(changed.at(2).second, model.index(0, 1));
    EXPECT_EQ(model.cell(5, 1), u"z"_s) << "rows past a short list keep their values";

    model.setValue(4, u"v"_s);
    ASSERT_EQ(changed.size(), 4);
    EXPECT_EQ(model.values().at(4), u"v"_s);
    model.setValue(40, u"v"_s);
    EXPECT_EQ(changed.size(), 4);
}

TEST(ParamTableModel, HeadingOnlyLoadKeepsPreviousRows)
{
    ParamTableModel model(10, kHeaders);
    model.setRows(rows(4));
    EXPECT_FALSE(model.applyLoad(TableLoad{{}, true}));
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_TRUE(model.applyLoad(TableLoad{rows(2), false}));
    EXPECT_EQ(model.rowCount(), 2);
}

} // namespace
