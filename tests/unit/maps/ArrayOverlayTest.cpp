/*
 * Checks how a table of values is laid over the curve of a map. Row and column indexes become
 * pixels between the curve's points, cells become crosses of pixel and value, and a filter
 * position narrows the crosses to one row or column. absMpxMap runs along the pressure rows 43 to
 * 163 and is filtered by speed column; rpmMap is the other way round, and pressureMap takes no
 * overlay. The last tests read such a table from text and turn its unreadable fields into one
 * message.
 */
#include "core/logs/ArrFile.h"
#include "core/maps/ArrayOverlay.h"

#include <gtest/gtest.h>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

// Point k lies at first + step * k, so every expected pixel can be worked out by hand.
QList<int> evenPixels(int n, int first = 100, int step = 20)
{
    QList<int> pixels;
    for (int k = 0; k < n; ++k)
        pixels.append(first + step * k);
    return pixels;
}

TEST(ArrayOverlay, IndexPixelAlongTheWorkingCurve)
{
    const QList<int> mpx = evenPixels(16);
    const QList<int> rpm = evenPixels(28);
    // In absMpxMap a point spans 8 indexes starting at 43: index 54 is (54 - 43) / 8 = 1.375
    // points on, pixel 127.5, cut to 127. In rpmMap an index is 50 rpm and a point 200 rpm: index
    // 21 is 5.25 points on, pixel 205. Indexes outside the curve stick to its first or last point.
    const struct {
        GasMap map;
        int index;
        std::optional<int> expected;
    } cases[] = {
        {GasMap::absMpxMap, 43, 100},            // point 0
        {GasMap::absMpxMap, 51, 120},            // point 1
        {GasMap::absMpxMap, 47, 110},            // halfway between points 0 and 1
        {GasMap::absMpxMap, 54, 127},            // 3/8 of 20 = 7.5, truncated
        {GasMap::absMpxMap, 163, 100 + 20 * 15}, // beyond point 15 (163 is 15 points on)
        {GasMap::absMpxMap, 170, 100 + 20 * 15},
        {GasMap::absMpxMap, 30, 100},            // below the first point
        {GasMap::rpmMap, 0, 100},
        {GasMap::rpmMap, 4, 120},                // 200 rpm: point 1
        {GasMap::rpmMap, 21, 205},               // 1050 rpm: a quarter past point 5
        {GasMap::rpmMap, 108, 100 + 20 * 27},    // 5400 rpm: point 27
        {GasMap::pressureMap, 50, std::nullopt},
    };
    for (const auto &c : cases) {
        const QList<int> &pixels = c.map == GasMap::rpmMap ? rpm : mpx;
        EXPECT_EQ(arrayIndexPixel(c.map, c.index, pixels), c.expected) << int(c.map) << " " << c.index;
    }
    // 16 pixels for a map of 28 points give no result, even for an index whose own point exists.
    EXPECT_EQ(arrayIndexPixel(GasMap::rpmMap, 4, mpx), std::nullopt) << "curve shorter than the map";
}

TEST(ArrayOverlay, CrossesOfAllCellsOrOfTheFilteredOnes)
{
    ArrTable t;
    t.at(43, 0) = 1.01;
    t.at(51, 20) = 0.97;   // point 1 of absMpxMap, 1000 rpm
    t.at(163, 108) = 1.2;
    const QList<int> mpx = evenPixels(16);
    const QList<int> rpm = evenPixels(28);

    const QVector<ArrayCross> all = arrayCrosses(GasMap::absMpxMap, t, std::nullopt, mpx);
    // Cells never set get a cross too, so the count is that of the whole table.
    ASSERT_EQ(all.size(), ArrTable::kRows * ArrTable::kColumns);
    EXPECT_EQ(all.front(), (ArrayCross {100, 1.01}));
    EXPECT_TRUE(all.contains(ArrayCross {120, 0.97}));
    // Row 163 is point (163 - 43) / 8 = 15, pixel 100 + 20 * 15 = 400.
    EXPECT_EQ(all.back(), (ArrayCross {400, 1.2}));

    // Filtered by speed column 20: one cross per pressure row, at its place.
    const QVector<ArrayCross> column = arrayCrosses(GasMap::absMpxMap, t, 20, mpx);
    ASSERT_EQ(column.size(), ArrTable::kRows);
    // Results are numbered by position and not by table row: row 51 stands at 51 - 43 = 8.
    EXPECT_EQ(column[51 - 43], (ArrayCross {120, 0.97}));
    EXPECT_EQ(column[0], (ArrayCross {100, 0.0})); // no samples: marked at 0

    // rpmMap: columns along the curve; the filter picks pressure row 51 (position 8).
    const QVector<ArrayCross> row = arrayCrosses(GasMap::rpmMap, t, 51 - 43, rpm);
    ASSERT_EQ(row.size(), ArrTable::kColumns);
    // Column 20 is 1000 rpm, point 5, pixel 200.
    EXPECT_EQ(row[20], (ArrayCross {200, 0.97}));
    EXPECT_EQ(arrayCrosses(GasMap::rpmMap, t, std::nullopt, rpm).size(), ArrTable::kRows * ArrTable::kColumns);

    // Positions run from 0 to 120 for rows 43 to 163, so 121 is the first one outside.
    EXPECT_TRUE(arrayCrosses(GasMap::rpmMap, t, 121, rpm).isEmpty()) << "filter beyond the table";
    EXPECT_TRUE(arrayCrosses(GasMap::absMpxMap, t, -1, mpx).isEmpty());
    EXPECT_TRUE(arrayCrosses(GasMap::pressureMap, t, std::nullopt, evenPixels(32)).isEmpty());
}

TEST(ArrayOverlay, FilterBarAndItsLabel)
{
    // The maximum is the last valid position, not a count. The label turns a position into a real
    // value: 20 * 50 = 1000 rpm for speed, 120 + 43 = 163 for pressure.
    const struct {
        GasMap map;
        int maximum;
        int position;
        QString label;
        QString question;
    } cases[] = {
        {GasMap::absMpxMap, 108, 20, u"Оберти КВ=1000"_s, u"Фільтрувати дані по обертам двигуна?"_s},
        {GasMap::absMpxMap, 108, 0, u"Оберти КВ=0"_s, u"Фільтрувати дані по обертам двигуна?"_s},
        {GasMap::rpmMap, 120, 0, u"Абсолютний тиск АЦП=43"_s, u"Фільтрувати дані по тиску?"_s},
        {GasMap::rpmMap, 120, 120, u"Абсолютний тиск АЦП=163"_s, u"Фільтрувати дані по тиску?"_s},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(arrayOverlayOffered(c.map));
        EXPECT_EQ(arrayFilterMaximum(c.map), c.maximum);
        EXPECT_EQ(arrayFilterLabel(c.map, c.position), c.label);
        EXPECT_EQ(arrayFilterQuestion(c.map), c.question);
    }
    EXPECT_FALSE(arrayOverlayOffered(GasMap::pressureMap));
}

TEST(ArrayOverlay, NotANumberFieldReadsZeroAndIsReported)
{
    // The third field of the first line is not a number: row 43, column 2.
    QByteArray line1 = "1,5;2;x;";
    // Fills up the line to its full 109 fields, so the bad one is the only fault.
    for (int j = 3; j < ArrTable::kColumns; ++j)
        line1 += QByteArray::number(j) + ';';
    QByteArray line2;
    for (int j = 0; j < ArrTable::kColumns; ++j)
        line2 += "0,75;";
    // The locale is what makes "1,5" read as 1.5.
    const ArrRead r = parseArrText(line1 + "\r\n" + line2 + "\r\n", QLocale(QLocale::Ukrainian));
    ASSERT_TRUE(r.opened);
    // A bad field does not stop the reading: the fields after it keep their columns. The report
    // counts columns from 0.
    EXPECT_EQ(r.faults, QStringList {u"ip=43  ipf=2"_s});
    EXPECT_EQ(r.table.at(43, 0), 1.5);
    EXPECT_EQ(r.table.at(43, 1), 2.0);
    EXPECT_EQ(r.table.at(43, 2), 0.0);
    EXPECT_EQ(r.table.at(43, 3), 3.0);
    EXPECT_EQ(r.table.at(44, 108), 0.75);
    EXPECT_EQ(r.table.at(45, 0), 0.0); // rows the file does not reach
    EXPECT_EQ(arrayFaultsText(r.faults), u"ip=43  ipf=2"_s);
}

TEST(ArrayOverlay, ManyFaultsMakeOneBoundedMessage)
{
    QStringList faults;
    for (int j = 0; j < 109; ++j)
        faults.append(u"ip=43  ipf=%1"_s.arg(j));
    const QString text = arrayFaultsText(faults, 3);
    // Three faults are listed and the other 109 - 3 = 106 only counted.
    EXPECT_EQ(text, u"ip=43  ipf=0\nip=43  ipf=1\nip=43  ipf=2\n… і ще 106"_s);
}

} // namespace
