/*
 * Checks the number rules behind editing the maps: labels and their size, snapping and limits of a
 * value, conversion to stored bytes and back, and operations on a whole curve. Curves are edited
 * as doubles but stored more coarsely, so several tests turn on rounding or on comparing the
 * stored form. Expected labels use a decimal comma, which comes from the locale passed in.
 */
#include "core/maps/GasMapCatalogue.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

const QLocale kComma(QLocale::Ukrainian, QLocale::Ukraine);

TEST(GasMapCatalogue, PointLabels)
{
    // The 155 passed below is where the pressure axis starts: point 31 is 155 + 8 * 31 = 403.
    // Whether a curve's label has a second line depends on the map too: Reference has two lines
    // for pressureMap but one for pwmMap.
    const struct {
        GasMap map;
        MapCurve curve;
        int k;
        QString expected;
    } cases[] = {
        {GasMap::pressureMap, MapCurve::Controller, 0, u"155\n0,874"_s},
        {GasMap::pressureMap, MapCurve::Reference, 31, u"403\n2,808"_s},
        {GasMap::pressureMap, MapCurve::Working, 31, u"2,808"_s},
        {GasMap::gasTempMap, MapCurve::Working, 15, u"110"_s},
        {GasMap::pwmMap, MapCurve::Controller, 2, u"7\n357"_s},
        {GasMap::pwmMap, MapCurve::Reference, 2, u"7"_s},
        {GasMap::gasTempSensorMap, MapCurve::Controller, 31, u"5,00\n1023"_s},
        {GasMap::reducerTempSensorMap, MapCurve::Working, 1, u"0,16"_s},
        {GasMap::absMpxMap, MapCurve::Controller, 1, u"51\n47"_s},
        {GasMap::absSiemensMap, MapCurve::Working, 27, u"804"_s},
        {GasMap::rpmMap, MapCurve::Controller, 27, u"5400"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(gasMapPointLabel(c.map, c.curve, c.k, 155, kComma), c.expected)
            << gasMapInfo(c.map).key << " " << c.k;
}

TEST(GasMapCatalogue, PointLabelsShrinkToTheirSlots)
{
    // The size is 9 * (slot - 4) / widest, cut down to a half step and kept between 6 and 9.
    // Rounding 7.77 to the nearest half would give 8, too wide for the slot. A width of 0 must not
    // reach the division.
    const struct {
        double widest, slot, expected;
    } cases[] = {
        {30, 40, 9},     // fits with room: the base size
        {30, 34, 9},     // exactly fits with the gap
        {33, 32.5, 7.5}, // 32 pressure labels at 1130 pixels: 9 * 28.5 / 33 = 7.77
        {60, 20, 6},     // far too wide: the smallest size
        {30, 3, 6},      // a slot no wider than the gap
        {0, 10, 9},      // nothing measured (no labels yet)
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(pointLabelSize(9, 6, c.widest, c.slot, 4), c.expected) << c.widest << " in " << c.slot;
}

TEST(GasMapCatalogue, EveryMapHasItsViewAndLinesHoldAllPoints)
{
    for (const GasMapInfo &info : gasMaps()) {
        const GasMapView &v = gasMapView(info.map);
        EXPECT_EQ(v.map, info.map);
        EXPECT_FALSE(v.windowCaption.isEmpty());
        // The labels are split over two lines, which together must cover each point exactly once.
        EXPECT_EQ(v.firstLinePoints + v.secondLinePoints, info.points) << info.key;
        EXPECT_LT(v.roundLastIndex, info.points);
        EXPECT_EQ(initialCurve(info.map).size(), info.points);
    }
    int loadable = 0;
    for (const GasMapInfo &info : gasMaps())
        loadable += gasMapLoadable(info.map) ? 1 : 0;
    // Must be changed along with the catalogue when a map becomes loadable or stops being so.
    EXPECT_EQ(loadable, 7);
}

TEST(GasMapCatalogue, DraggedValueSnapsAndStaysInLimits)
{
    // A value is rounded to the step of its map and held within the limits, if the map has any.
    // Ties go to the even neighbour: 1.25 becomes 1.2 and 2.5 becomes 2.
    const struct {
        GasMap map;
        double c;
        double expected;
    } cases[] = {
        {GasMap::pauseMap, 12.34, 10},
        {GasMap::pauseMap, 1.25, 1.2},      // halves to even
        {GasMap::pwmMap, 30, 65},
        {GasMap::pwmMap, 300, 254},
        {GasMap::pressureMap, 1.23456, 1.235},
        {GasMap::pressureMap, -0.3, 0},
        {GasMap::transitionMap, 40000, 40000},
        {GasMap::gasTempSensorMap, -77, -40},
        {GasMap::absMpxMap, 3.5, 3.5},      // no limits
        {GasMap::absSiemensMap, -1.0004, -1.0},
        {GasMap::rpmMap, 2.5, 2},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(snapDraggedValue(c.map, c.c), c.expected) << gasMapInfo(c.map).key << " " << c.c;
}

TEST(GasMapCatalogue, TransitionPointAbove32767ReadsBackNegative)
{
    QVector<double> curve(16, 0.0);
    curve[4] = snapDraggedValue(GasMap::transitionMap, 40000);
    const std::optional<QByteArray> bytes = encodeGasMap(GasMap::transitionMap, curve);
    ASSERT_TRUE(bytes.has_value());
    // 40000 is 0x9C40, stored low byte first, and point 4 starts at byte 8. Decoding takes the two
    // bytes as a signed number: 40000 - 65536 = -25536.
    EXPECT_EQ(static_cast<std::uint8_t>(bytes->at(8)), 0x40);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes->at(9)), 0x9C);
    EXPECT_DOUBLE_EQ(decodeGasMap(GasMap::transitionMap, *bytes)[4], -25536);
}

TEST(GasMapCatalogue, TurnAboutOne)
{
    // Controller all 0.9, end point 15 to 0.8: k = -1, every point 0.8.
    const QVector<double> turned = turnAboutOne(QVector<double>(16, 0.9), 15, 0.8);
    // A point y becomes y - (y - 1) * k, where k = (0.9 - 0.8) / (0.9 - 1) = -1.
    for (double y : turned)
        EXPECT_NEAR(y, 0.8, 1e-12);
    // A point at 1 moves by the difference itself; points at 1 stay there.
    QVector<double> c(32, 1.0);
    c[5] = 1.2;
    const QVector<double> fromOne = turnAboutOne(c, 0, 1.1); // k = 0.1
    // The usual k would divide by 1 - 1 = 0 here, so k is the plain difference 1.1 - 1. The
    // dragged point itself therefore stays at 1.
    EXPECT_NEAR(fromOne[0], 1.0, 1e-12);
    EXPECT_NEAR(fromOne[5], 1.2 - 0.2 * 0.1, 1e-12);
}

TEST(GasMapCatalogue, Straighten)
{
    QVector<double> rpm(28, 0.5);
    rpm[0] = 1.0;
    rpm[27] = 1.27;
    const QVector<double> line = straighten(rpm, 0, 27, false);
    // 1 + 10 * 0.27 / 27 = 1.1; the two end points keep their values.
    EXPECT_NEAR(line[10], 1.1, 1e-12);
    EXPECT_DOUBLE_EQ(line[0], 1.0);
    EXPECT_DOUBLE_EQ(line[27], 1.27);
    QVector<double> pwm(16, 0);
    pwm[0] = 65;
    pwm[15] = 100;
    // The ends may be given in either order. The last argument asks for whole numbers: the step is
    // 35 / 15 = 2.333, so point 1 is 67.333 and becomes 67.
    const QVector<double> whole = straighten(pwm, 15, 0, true);
    EXPECT_DOUBLE_EQ(whole[1], 67);     // 67.333
    EXPECT_DOUBLE_EQ(whole[3], 72);     // 72.0
    EXPECT_DOUBLE_EQ(whole[6], 79);     // 79.0
}

TEST(GasMapCatalogue, Operands)
{
    QVector<double> siemens(28);
    for (int i = 0; i < 28; ++i)
        siemens[i] = 0.5 + i * 0.01;
    const QVector<double> up = applyOperand(siemens, MapOperation::Add, 0.05);
    ASSERT_EQ(up.size(), 28);
    for (int i = 0; i < 28; ++i)
        EXPECT_NEAR(up[i], siemens[i] + 0.05, 1e-12);
    EXPECT_NEAR(applyOperand(siemens, MapOperation::Subtract, 0.5)[0], 0.0, 1e-12);
    // The result is not held to any limits or rounded to the map's step.
    EXPECT_NEAR(applyOperand(siemens, MapOperation::Multiply, 3)[27], 3 * 0.77, 1e-12); // no limits
}

TEST(GasMapCatalogue, ChangedSinceReadComparesStoredValues)
{
    QVector<double> controller(32, 1.0);
    QVector<double> working = controller;
    working[3] = 1.0 + 1e-9; // the same stored value
    working[7] = 1.001;
    // Both curves are compared in stored form, where a difference of 1e-9 vanishes and one of
    // 0.001 remains.
    const QVector<bool> changed = changedSinceRead(GasMap::pressureMap, working, controller);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(changed[i], i == 7) << i;
}

} // namespace

TEST(GasMapCatalogue, LimitsAndDecimalsOfTheNumberGrid)
{
    struct Case {
        ventrak::GasMap map;
        double min;
        double max;
        int decimals;
    };
    using ventrak::GasMap;
    // These limits belong to the number grid and can be narrower than those of dragging:
    // absSiemensMap starts at 0 here, while snapDraggedValue() lets it go to -1.0. Its top, 65535
    // / 1024, is about 63.999.
    const Case cases[] = {
        {GasMap::pressureMap, 0, 2, 3},       {GasMap::pauseMap, 0, 10, 1},
        {GasMap::pwmMap, 65, 254, 0},         {GasMap::transitionMap, 0, 65535, 0},
        {GasMap::gasTempSensorMap, -40, 130, 0}, {GasMap::absMpxMap, 0, 65535 / 1024.0, 3},
        {GasMap::absSiemensMap, 0, 65535 / 1024.0, 3},
    };
    for (const Case &c : cases) {
        const ventrak::CellLimits l = ventrak::gasMapValueLimits(c.map);
        EXPECT_DOUBLE_EQ(l.minimum, c.min) << int(c.map);
        EXPECT_DOUBLE_EQ(l.maximum, c.max) << int(c.map);
        // The decimals are derived from the map's step, so changing a step changes the grid's
        // display as well.
        EXPECT_EQ(ventrak::stepDecimals(ventrak::gasMapView(c.map).mapStep), c.decimals) << int(c.map);
    }
}
