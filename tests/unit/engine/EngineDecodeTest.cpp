/*
 * Feeds hand-built answers to the decoding functions and compares the batches they return, with no
 * port or link thread. Each received block is the echo of the request followed by the answer, and
 * field positions are counted from 1 at the first echo byte. So a data index becomes a position by
 * adding 12 for normal answers and 13 for extended ones, whose header has one more byte for the
 * length.
 */
#include "core/engine/EngineDecode.h"
#include "core/engine/KLine.h"
#include "support/LinkHarness.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ventrak;
using namespace ventrak::testing;

namespace {

// Echo of the normal request and an answer 0x80+L F1 10 61 01 data cs, data at 12.
QByteArray normalRx(const QByteArray &data)
{
    return kline::normalDiagnostics() + ecuAnswer(QByteArray::fromHex("6101") + data);
}

TEST(EngineDecode, NormalAnswerTakesConfigBytesAndFixedKlav)
{
    // The expected texts use a decimal comma. setDefault works for the whole process, so tests
    // that run later keep this locale.
    QLocale::setDefault(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    QByteArray data(41, '\0');
    data[0] = char(0x01); // position 12
    data[1] = char(0x02);
    data[2] = char(0x04);
    data[3] = char(0x08);
    data[12] = char(0x82);  // position 24: ПРВ (bit 7), ХХ (bit 1)
    data[16] = char(0x03);  // 28..29 engine speed 800 = 0x0320
    data[17] = char(0x20);
    data[34] = char(0x00);  // 46 vehicle speed (1 byte) 0
    const EngineDecodeSettings st;
    const EngineDiagBatch b = decodeDiagnostics(sampleTables(true), normalRx(data), false, st);
    EXPECT_EQ(b.configBytes, QByteArray::fromHex("01020408"));
    ASSERT_TRUE(b.klav);
    EXPECT_EQ(*b.klav, 1.0);
    EXPECT_EQ(b.klavText, u"KLZ=1,0000"_s);
    EXPECT_TRUE(b.indicators[std::size_t(Indicator::Prv)]);
    EXPECT_TRUE(b.indicators[std::size_t(Indicator::Xx)]);
    EXPECT_FALSE(b.indicators[std::size_t(Indicator::Obm)]);
    EXPECT_TRUE(b.fuelText.endsWith(u" л/год "_s));
}

TEST(EngineDecode, FuelPanelSwitchesToPer100kmWhileMoving)
{
    QByteArray data(116, '\0');
    data[0] = char(0x03); // 13: n = 800
    data[1] = char(0x20);
    data[6] = char(0x01); // 19: t = 300 → 3 ms
    data[7] = char(0x2C);
    data[35] = char(50); // 47..48: s = 50
    const QByteArray rx = kline::extendedDiagnostics() + ecuAnswerWithLength(QByteArray::fromHex("61E1") + data);
    EngineDecodeSettings st;
    st.injectorFlow = 128;
    const EngineDiagBatch moving = decodeDiagnostics(sampleTables(), rx, true, st);
    // 3/1000 × 2 × 128 × 800/1000 = 0,6144 l/h; × 100 / 50
    EXPECT_EQ(moving.fuelText, u"1,229 л/100 км "_s);
    EXPECT_EQ(moving.liveValues[5], u"0,614"_s); // the row at 222
    // At speed 0 a figure per 100 km would mean dividing by zero, so the panel shows litres per
    // hour: the same 0,6144, rounded to 0,614.
    data[35] = 0;
    const QByteArray still = kline::extendedDiagnostics() + ecuAnswerWithLength(QByteArray::fromHex("61E1") + data);
    EXPECT_EQ(decodeDiagnostics(sampleTables(), still, true, st).fuelText, u"0,614 л/год "_s);
}

TEST(EngineDecode, StoredCodesWithoutACatalogueLineShowNothingForThem)
{
    // After 58 comes the count, then three bytes for a code: 01 30 E0 gives P0130. The second
    // catalogue line begins with a small p and does not match P0999, so that code adds no line,
    // yet the heading still counts 2.
    const QByteArray rx = kline::readTroubleCodes() + ecuAnswer(QByteArray::fromHex("5802" "0130E0" "0999E0"));
    const StoredErrorsBatch b = decodeStoredErrors({u"P0130 Датчик кисню"_s, u"p0999 малими"_s}, rx);
    const QString sep(99, u'=');
    EXPECT_EQ(b.memoText, QStringList({u"Виявлено помилки в кількості - 2 шт."_s, sep, u"P0130 Датчик кисню"_s, sep})
                              .join(u'\n'));
}

TEST(EngineDecode, ACountLargerThanTheAnswerStopsAtItsEnd)
{
    // The count byte 0x14 promises 20 codes, but the bytes of one follow.
    const QByteArray rx = kline::readTroubleCodes() + ecuAnswer(QByteArray::fromHex("5814" "0130E0"));
    const StoredErrorsBatch b = decodeStoredErrors({u"P0130 Датчик кисню"_s}, rx);
    EXPECT_TRUE(b.memoText.contains(u"P0130 Датчик кисню"_s));
}

// position counts from 1 over echo and answer together; 0 marks a model for which no voltage is
// expected.
struct CalibrationCase {
    int ecuType;
    int position;
};

class CalibrationVoltage : public ::testing::TestWithParam<CalibrationCase> {};

TEST_P(CalibrationVoltage, ComesFromTheModelsPosition)
{
    const auto c = GetParam();
    QByteArray rx = kline::adcValues() + ecuAnswer(QByteArray::fromHex("61E2") + QByteArray(22, '\0'));
    if (c.position > 0) {
        rx[c.position - 1] = char(0x03); // 0x0320 = 800 → 3,90625 V
        rx[c.position] = char(0x20);
    }
    const auto b = calibrationFromAdc(c.ecuType, rx);
    if (c.position == 0) {
        EXPECT_FALSE(b);
        return;
    }
    ASSERT_TRUE(b);
    EXPECT_EQ(b->voltageText, u"3,906250"_s);
    // 800 × 1.25 / 256 = 3.90625 V, and progress is the same in whole millivolts.
    EXPECT_EQ(b->progress, 3906);
}

INSTANTIATE_TEST_SUITE_P(Models, CalibrationVoltage,
                         ::testing::Values(CalibrationCase{0, 30}, CalibrationCase{1, 30}, CalibrationCase{2, 28},
                                           CalibrationCase{3, 0}));

TEST(EngineDecode, ControlAnswersOnlyForReadsAndWrites)
{
    const QByteArray release = kline::controlRequest(10, kline::ControlMode::Release);
    const QByteArray rx = release + ecuAnswer(QByteArray::fromHex("70440000960000"));
    EXPECT_FALSE(decodeControlAnswer(release, rx));
    const QByteArray write = kline::controlRequest(9, kline::ControlMode::Write, -5);
    // FF FB is read as a signed 16-bit number: 65531 - 65536 = -5.
    const auto b = decodeControlAnswer(write, write + ecuAnswer(QByteArray::fromHex("704107FFFB00")));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->valueText, u"-5"_s);
}

} // namespace
