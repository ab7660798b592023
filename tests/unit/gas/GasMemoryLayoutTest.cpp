/*
 * Checks the conversions between the bytes in the gas controller and the values shown to the user,
 * without a port or a link. It goes from scaling single numbers to the maps, the parameter page
 * and the flag bytes, and ends with parsing whole answer frames. Expected results are fixed in the
 * tests, and maps, parameters and configuration are also converted both ways, so a change to a
 * scale, an offset or the byte order shows up here.
 */
#include "core/gas/GasAnswers.h"
#include "core/protocol/GasLineFrame.h"
#include "core/gas/GasMemoryLayout.h"

#include <gtest/gtest.h>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

// fromHex skips characters that are not hex digits, so frames below may be spaced out for reading.
QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text)); }

TEST(GasConversion, ProductsOfTypedDecimalsGiveTheWholeNumber)
{
    // The stored number is value * factor + offset, made whole in one of two ways.
    struct Row {
        double value, factor, offset;
        std::int64_t trunc, round;
    };
    // In doubles 2.55 * 100 and 0.29 * 100 fall just short of 255 and 29, and plain truncation
    // would lose one. Real fractions are still cut: 99.9 gives 99. Rounding takes a half to the
    // even neighbour, so 22.5 becomes 22 and 27.5 becomes 28.
    const Row rows[] = {
        {2.55, 100, 0, 255, 255}, {1.3, 10, 0, 13, 13},      {1.010, 1024, 0, 1034, 1034},
        {2.25, 10, 0, 22, 22},    {2.75, 10, 0, 27, 28},      {0.15, 10, 0, 1, 2},
        {99.9, 1, 0, 99, 100},    {-40, 1, 40, 0, 0},         {-1.5, 1024, 0, -1536, -1536},
        {0.29, 100, 0, 29, 29},   {-0.0009, 1024, 0, 0, -1},  {1.0 / 1024, 1024, 0, 1, 1},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(gasStoredTrunc(r.value, r.factor, r.offset), r.trunc) << r.value << " x " << r.factor;
        EXPECT_EQ(gasStoredRound(r.value, r.factor, r.offset), r.round) << r.value << " x " << r.factor;
    }
    EXPECT_EQ(gasStoredTrunc(std::numeric_limits<double>::quiet_NaN(), 10), 0);
}

TEST(GasMaps, LayoutMatchesTheControllerMemory)
{
    struct Row {
        GasMap map;
        int address, points, bytes, command;
    };
    // The maps lie back to back: 0x32 + 64 is 0x72, where the next one begins, and so on to the
    // last. Changing the size of one map would therefore move those after it. Bytes divided by
    // points gives one or two bytes per point.
    const Row rows[] = {
        {GasMap::pressureMap, 0x32, 32, 64, 4},           {GasMap::gasTempMap, 0x72, 16, 32, 5},
        {GasMap::gasTempSensorMap, 0x92, 32, 32, 9},      {GasMap::pauseMap, 0xB2, 16, 16, 6},
        {GasMap::pwmMap, 0xC2, 16, 16, 7},                {GasMap::transitionMap, 0xD2, 16, 32, 8},
        {GasMap::reducerTempSensorMap, 0xF2, 32, 32, 10}, {GasMap::absMpxMap, 0x112, 16, 32, 18},
        {GasMap::absSiemensMap, 0x132, 28, 56, 20},       {GasMap::rpmMap, 0x16A, 28, 56, 22},
    };
    for (const Row &r : rows) {
        const GasMapInfo &i = gasMapInfo(r.map);
        EXPECT_EQ(i.address, r.address) << i.key;
        EXPECT_EQ(i.points, r.points) << i.key;
        EXPECT_EQ(i.byteCount(), r.bytes) << i.key;
        EXPECT_EQ(gasMapForCommand(r.command), r.map) << i.key;
    }
}

TEST(GasMaps, DecodeIsTheInverseOfEncode)
{
    struct Row {
        GasMap map;
        double value;
        double decoded;
    };
    // Decoding returns the stored value, which need not be the one typed. 2.75 is kept in tenths
    // as 28 and returns as 2.8; 40000 does not fit a signed 16-bit number and returns as 40000 -
    // 65536 = -25536.
    const Row rows[] = {
        {GasMap::pressureMap, 1.25, 1.25},       {GasMap::pressureMap, -0.5, -0.5},
        {GasMap::pauseMap, 2.75, 2.8},           {GasMap::pwmMap, 200, 200},
        {GasMap::transitionMap, 40000, -25536},  {GasMap::gasTempSensorMap, -40, -40},
        {GasMap::reducerTempSensorMap, 120, 120}, {GasMap::rpmMap, 1.010, 1034 / 1024.0},
    };
    for (const Row &r : rows) {
        const int n = gasMapInfo(r.map).points;
        const auto bytes = encodeGasMap(r.map, QVector<double>(n, r.value));
        ASSERT_TRUE(bytes);
        const QVector<double> back = decodeGasMap(r.map, *bytes);
        ASSERT_EQ(back.size(), n);
        // The first and the last point are both compared, so a wrong step between points would be
        // noticed.
        EXPECT_DOUBLE_EQ(back.front(), r.decoded) << gasMapInfo(r.map).key;
        EXPECT_DOUBLE_EQ(back.back(), r.decoded) << gasMapInfo(r.map).key;
    }
    // A short answer reads its missing points as stored zeros.
    EXPECT_DOUBLE_EQ(decodeGasMap(GasMap::gasTempSensorMap, QByteArray()).at(5), -40.0);
}

TEST(GasParams, PageDecodesOffsetsAndScales)
{
    QByteArray page(kGasParamPageSize, '\0');
    page[0] = 10;
    // Low byte first: 00 06 is 0x0600 = 1536, and 1536 / 1024 gives 1.5.
    page[5] = 0x00;
    page[6] = 0x06;
    page[15] = static_cast<char>(255);
    page[16] = 0;
    // The same byte 160 is read in two ways: one field subtracts 40 and gives 120, the other takes
    // it as it stands.
    page[23] = static_cast<char>(160);
    page[24] = static_cast<char>(160);
    const GasParamValues v = decodeGasParamPage(page);
    EXPECT_DOUBLE_EQ(v[gasParamIndex(u"edTimp"_s)], 1.0);
    EXPECT_DOUBLE_EQ(v[gasParamIndex(u"edKf1"_s)], 1.5);
    EXPECT_DOUBLE_EQ(v[gasParamIndex(u"edPGazNom"_s)], 2.55);
    EXPECT_DOUBLE_EQ(v[gasParamIndex(u"edTRedStart"_s)], -40.0);
    EXPECT_DOUBLE_EQ(v[gasParamIndex(u"edTStart"_s)], 120.0);
    EXPECT_DOUBLE_EQ(v[gasParamIndex(u"edPStart"_s)], 160.0);
    EXPECT_EQ(encodeGasParamPage(v), page);
    // An unknown name gives -1, which must not be used as an index into the values.
    EXPECT_EQ(gasParamIndex(u"nothing"_s), -1);
}

TEST(GasConfig, BitsOfTheTwoBytes)
{
    // Bits count from the lowest of the first byte: 05 sets 0 and 2, and 42 sets 1 and 6 of the
    // second byte, which are 9 and 14.
    const GasConfigBits bits = decodeGasConfig(hex("0542"));
    for (int n = 0; n < kGasConfigBits; ++n)
        EXPECT_EQ(bits[n], n == 0 || n == 2 || n == 9 || n == 14) << n;
    EXPECT_EQ(encodeGasConfig(bits), hex("0542"));
    // 0xE5 has bits 6 and 7 set as well, but they must not appear as errors.
    const GasErrorBits errors = decodeGasErrors(0xE5);
    for (int n = 0; n < kGasErrorBits; ++n)
        EXPECT_EQ(errors[n], n == 0 || n == 2 || n == 5) << n;
}

TEST(GasAnswers, PassportTextAndAxisStart)
{
    // After the service byte 01 come the axis start 9B = 155, the name, and the two version bytes,
    // shown as 3.7.
    const QByteArray frame = gasline::withChecksum(hex("89F11001") + hex("9B") + "GBO-4" + hex("0307"));
    const auto p = parseGasPassport(frame);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->axisStart, 155);
    EXPECT_EQ(p->statusText(), u" Блок керування ГБО: \"GBO-4\" Версія ПЗ: 3.7"_s);
    EXPECT_FALSE(parseGasPassport(hex("8110")));
}

TEST(GasAnswers, RxDataOutputAndCoefficient)
{
    const QByteArray out = gasline::withChecksum(hex("85F11041 03 01 00 05"));
    // The data begins after the channel byte and keeps the frame's checksum at its end.
    EXPECT_EQ(gasRxDataOf(out), hex("010005") + out.right(1));
    const GasOutputAnswer o = parseGasOutput(out);
    EXPECT_EQ(o.channel, 3);
    EXPECT_EQ(o.state, 1);
    // 00 05 is 0x0500 = 1280, and 1280 / 1024 gives 1.25.
    EXPECT_DOUBLE_EQ(o.correction, 1.25);
    const GasCoefficientAnswer c = parseGasCoefficient(gasline::withChecksum(hex("84F11091 01 0A04")));
    EXPECT_EQ(c.service, 0x91);
    EXPECT_EQ(c.controlOn(), true);
    EXPECT_DOUBLE_EQ(c.coefficient, 1034 / 1024.0);
    EXPECT_EQ(parseGasCoefficient(gasline::withChecksum(hex("84F11061 03 0000"))).controlOn(), false);
    // A frame that stops before its data gives an empty result.
    EXPECT_TRUE(gasRxDataOf(hex("81F110")).isEmpty());
    const GasDiagFrame d = parseGasDiag(gasline::withChecksum(hex("84F11021 01 00 20")));
    EXPECT_TRUE(d.formulaFlag);
}

} // namespace
