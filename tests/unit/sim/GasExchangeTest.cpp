/*
 * Checks the simulated gas controller byte for byte against a table of commands, then its memory,
 * line speed, live data and effect on the engine. Controller and engine share one SimCar:
 * diagnostic answers are compared with the car's state at the same time, and a coefficient imposed
 * through the controller shows up in the engine's lambda control. Unlike the engine ECU, the
 * controller needs no opening request, so the first frame sent is already answered. Positions
 * count from the first byte of the answer, because no echo is put in front here.
 */
#include "support/SimTestUtil.h"

#include "sim/GasControllerSim.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ventrak::sim;
using namespace ventrak::sim::test;

namespace {

constexpr Micros kSecond = 1'000'000;

// One command with its whole expected answer, as hex text including the checksum. The rows are
// independent, since each runs on a controller of its own with factory memory.
struct Exchange {
    // Used as the test's name, so it must be unique in this table and made of letters, digits and
    // underscores.
    const char *name;
    // Service 31 takes 00 to read or 01 to write, a two-byte address with the high byte first, and
    // a count. Point 5 of the pressure map, which begins at 0x32 with two bytes a point, is
    // written at 0x32 + 2 * 5 = 0x3C. The first byte is 0x80 plus the length, in seven bits: C5
    // stands for 69, that is 5 bytes of command and 64 of data.
    const char *request;
    // A positive answer repeats the service unchanged, without the 0x40 the engine ECU adds. Map
    // values come low byte first: 18 04 is 0x0418 = 1048, and 1048 / 1024 is about 1.023. A write
    // is answered with the bytes as stored, so C2 sent as the second configuration byte returns as
    // 42, its top bit dropped.
    const char *answer;
};

// Every request of the gas command catalogue with the whole answer of a
// controller fresh from the factory, its engine just started (not yet on gas).
const Exchange kExchanges[] = {
    {"Speed9600", "82 10 F1 11 00 94", "82 F1 10 11 F0 84"},
    {"Speed19200", "82 10 F1 11 01 95", "82 F1 10 11 F1 85"},
    {"Speed38400", "82 10 F1 11 02 96", "82 F1 10 11 F2 86"},
    {"Speed57600", "82 10 F1 11 03 97", "82 F1 10 11 F3 87"},
    {"Speed115200", "82 10 F1 11 04 98", "82 F1 10 11 F4 88"},
    {"SpeedUnknownIndex", "82 10 F1 11 05 99", "83 F1 10 7F 11 31 45"},
    {"Passport", "82 10 F1 01 01 85", "89 F1 10 01 9B 47 42 4F 2D 34 02 07 68"},
    {"ReadConfiguration", "85 10 F1 31 00 00 1B 02 D4", "84 F1 10 31 00 27 0D EA"},
    {"ReadParameters", "85 10 F1 31 00 00 00 1A D1", "9C F1 10 31 00 0F 14 78 0F 05 00 04 00 04 00 04 00 04 00 0A 64 46 00 05 C8 0F 14 1E 9B 4B 03 38"},
    {"ReadPressureMap", "85 10 F1 31 00 00 32 40 29", "C2 F1 10 31 00 18 04 0C 04 00 04 F3 03 E7 03 DB 03 CE 03 C2 03 B6 03 A9 03 9D 03 91 03 85 03 78 03 6C 03 60 03 53 03 47 03 3B 03 2F 03 22 03 16 03 0A 03 FD 02 F1 02 E5 02 D9 02 CC 02 C0 02 B4 02 A7 02 9B 02 81"},
    {"ReadGasTempMap", "85 10 F1 31 00 00 72 20 49", "A2 F1 10 31 00 C2 03 CA 03 D2 03 DB 03 E3 03 EB 03 F3 03 FB 03 04 04 0C 04 14 04 1C 04 24 04 2D 04 35 04 3D 04 04"},
    {"ReadPauseMap", "85 10 F1 31 00 00 B2 10 79", "92 F1 10 31 00 1E 1C 1A 18 16 14 12 10 0E 0C 0A 08 06 05 05 05 BD"},
    {"ReadPwmMap", "85 10 F1 31 00 00 C2 10 89", "92 F1 10 31 00 C8 C1 BA B3 AC A5 9E 97 90 89 82 7B 74 6D 66 5F FC"},
    {"ReadTransitionMap", "85 10 F1 31 00 00 D2 20 A9", "A2 F1 10 31 00 28 00 26 00 24 00 22 00 20 00 1E 00 1C 00 1A 00 18 00 16 00 14 00 12 00 10 00 0E 00 0C 00 0A 00 64"},
    {"ReadGasTempSensorMap", "85 10 F1 31 00 00 92 20 69", "A2 F1 10 31 00 A0 9B 96 91 8B 86 81 7C 77 72 6C 67 62 5D 58 53 4D 48 43 3E 39 34 2E 29 24 1F 1A 15 10 0A 05 00 D5"},
    {"ReadReducerTempSensorMap", "85 10 F1 31 00 00 F2 20 C9", "A2 F1 10 31 00 A5 A0 9A 95 90 8B 85 80 7B 75 70 6B 65 60 5B 56 50 4B 46 40 3B 36 30 2B 26 20 1B 16 11 0B 06 01 30"},
    {"ReadAxisOrigin", "85 10 F1 31 00 00 17 01 CF", "83 F1 10 31 00 9B 50"},
    {"ReadAbsMpxMap", "85 10 F1 31 00 01 12 20 EA", "A2 F1 10 31 00 28 04 23 04 1E 04 19 04 14 04 0F 04 0A 04 05 04 00 04 FA 03 F5 03 F0 03 EB 03 E6 03 E1 03 DC 03 2E"},
    {"ReadAbsSiemensMap", "85 10 F1 31 00 01 32 38 22", "BA F1 10 31 00 28 04 25 04 22 04 1F 04 1C 04 19 04 16 04 13 04 10 04 0D 04 0A 04 07 04 04 04 01 04 FD 03 FA 03 F7 03 F4 03 F1 03 EE 03 EB 03 E8 03 E5 03 E2 03 DF 03 DC 03 D9 03 D6 03 32"},
    {"ReadErrors", "85 10 F1 31 00 00 1A 01 D2", "83 F1 10 31 00 04 B9"},
    {"ReadRpmMap", "85 10 F1 31 00 01 6A 38 5A", "BA F1 10 31 00 1E 04 18 04 13 04 0F 04 0B 04 07 04 04 04 02 04 01 04 00 04 00 04 00 04 01 04 02 04 04 04 07 04 0B 04 0F 04 13 04 18 04 1E 04 25 04 2C 04 33 04 3C 04 45 04 4E 04 58 04 E9"},
    {"ClearErrors", "86 10 F1 31 01 00 1A 01 00 D4", "83 F1 10 31 01 00 B6"},
    {"WriteConfiguration", "87 10 F1 31 01 00 1B 82 00 28 7F", "84 F1 10 31 01 00 28 DF"},
    {"WriteConfigurationBit7Dropped", "87 10 F1 31 01 00 1B 82 05 C2 1E", "84 F1 10 31 01 05 42 FE"},
    {"WriteParameters", "9F 10 F1 31 01 00 00 9A 0A 0A 41 0A 00 00 06 00 04 00 04 00 04 00 00 32 00 00 00 64 00 00 00 00 00 00 73", "9C F1 10 31 01 0A 0A 41 0A 00 00 06 00 04 00 04 00 04 00 00 32 00 00 00 64 00 00 00 00 00 00 D6"},
    {"WritePressureMapPoint5", "87 10 F1 31 01 00 3C 02 00 05 FD", "84 F1 10 31 01 00 05 BC"},
    {"WritePressureMap", "C5 10 F1 31 01 00 32 40 00 04 08 04 10 04 18 04 20 04 28 04 30 04 38 04 40 04 48 04 50 04 58 04 60 04 68 04 70 04 78 04 80 04 88 04 90 04 98 04 A0 04 A8 04 B0 04 B8 04 C0 04 C8 04 D0 04 D8 04 E0 04 E8 04 F0 04 F8 04 6A", "C2 F1 10 31 01 00 04 08 04 10 04 18 04 20 04 28 04 30 04 38 04 40 04 48 04 50 04 58 04 60 04 68 04 70 04 78 04 80 04 88 04 90 04 98 04 A0 04 A8 04 B0 04 B8 04 C0 04 C8 04 D0 04 D8 04 E0 04 E8 04 F0 04 F8 04 F5"},
    {"WritePauseMap", "95 10 F1 31 01 00 B2 10 16 1C 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 48", "92 F1 10 31 01 16 1C 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 83"},
    {"WriteRpmMap", "BD 10 F1 31 01 01 6A 38 00 04 FF 03 FE 03 FD 03 FC 03 FB 03 FA 03 F9 03 F8 03 F7 03 F6 03 F5 03 F4 03 F3 03 F2 03 F1 03 F0 03 EF 03 EE 03 ED 03 EC 03 EB 03 EA 03 E9 03 E8 03 E7 03 E6 03 E5 03 6E", "BA F1 10 31 01 00 04 FF 03 FE 03 FD 03 FC 03 FB 03 FA 03 F9 03 F8 03 F7 03 F6 03 F5 03 F4 03 F3 03 F2 03 F1 03 F0 03 EF 03 EE 03 ED 03 EC 03 EB 03 EA 03 E9 03 E8 03 E7 03 E6 03 E5 03 C8"},
    {"WriteInjector3Correction", "87 10 F1 31 01 00 09 82 00 05 4A", "84 F1 10 31 01 00 05 BC"},
    {"ReadBeyondMemory", "85 10 F1 31 00 01 F0 20 C8", "83 F1 10 7F 31 31 65"},
    {"WriteShortOfItsCount", "87 10 F1 31 01 00 1B 82 00 57", "83 F1 10 7F 31 12 46"},
    {"QueryInjector1", "84 10 F1 41 01 01 FF C7", "85 F1 10 41 01 00 00 04 CC"},
    {"QueryInjector2", "84 10 F1 41 01 02 FF C8", "85 F1 10 41 02 00 00 04 CD"},
    {"QueryInjector3", "84 10 F1 41 01 03 FF C9", "85 F1 10 41 03 00 00 04 CE"},
    {"QueryInjector4", "84 10 F1 41 01 04 FF CA", "85 F1 10 41 04 00 00 04 CF"},
    {"Injector3Gas", "84 10 F1 41 01 03 01 CB", "85 F1 10 41 03 01 00 04 CF"},
    {"Injector2Petrol", "84 10 F1 41 01 02 00 C9", "85 F1 10 41 02 00 00 04 CD"},
    {"Injector4Off", "84 10 F1 41 01 04 02 CD", "85 F1 10 41 04 02 00 04 D1"},
    {"ExternalControlOff", "84 10 F1 41 00 00 FF C5", "85 F1 10 41 00 00 00 00 C7"},
    {"QueryGasValve", "84 10 F1 41 01 05 FF CB", "85 F1 10 41 05 00 00 00 CC"},
    {"OpenGasValve", "84 10 F1 41 01 05 01 CD", "85 F1 10 41 05 01 00 00 CD"},
    {"CloseGasValve", "84 10 F1 41 01 05 00 CC", "85 F1 10 41 05 00 00 00 CC"},
    {"OutputUnknownChannel", "84 10 F1 41 01 06 FF CC", "83 F1 10 7F 41 31 75"},
    {"CoefficientPressureOn", "84 10 F1 61 01 00 00 E7", "84 F1 10 61 01 00 04 EB"},
    {"CoefficientPressureSet", "84 10 F1 61 02 0A 04 F6", "84 F1 10 61 02 0A 04 F6"},
    {"CoefficientPressureOff", "84 10 F1 61 03 00 00 E9", "84 F1 10 61 03 00 04 ED"},
    {"CoefficientTemperatureOn", "84 10 F1 71 01 00 00 F7", "84 F1 10 71 01 00 04 FB"},
    {"CoefficientTemperatureSet", "84 10 F1 71 02 0A 04 06", "84 F1 10 71 02 0A 04 06"},
    {"CoefficientTemperatureOff", "84 10 F1 71 03 00 00 F9", "84 F1 10 71 03 00 04 FD"},
    {"CoefficientAbsPressureOn", "84 10 F1 81 01 00 00 07", "84 F1 10 81 01 00 04 0B"},
    {"CoefficientAbsPressureSet", "84 10 F1 81 02 0A 04 16", "84 F1 10 81 02 0A 04 16"},
    {"CoefficientAbsPressureOff", "84 10 F1 81 03 00 00 09", "84 F1 10 81 03 00 04 0D"},
    {"CoefficientRpmOn", "84 10 F1 91 01 00 00 17", "84 F1 10 91 01 00 04 1B"},
    {"CoefficientRpmSet", "84 10 F1 91 02 0A 04 26", "84 F1 10 91 02 0A 04 26"},
    {"CoefficientRpmOff", "84 10 F1 91 03 00 00 19", "84 F1 10 91 03 00 04 1D"},
    {"UnknownService", "82 10 F1 51 01 D5", "83 F1 10 7F 51 11 65"},
};

// Holds no state; it only ties the table's row type to the test.
class GasExchangeTest : public ::testing::TestWithParam<Exchange> {};

} // namespace

TEST_P(GasExchangeTest, AnswersByteForByte)
{
    const Exchange &e = GetParam();
    const QByteArray request = hex(e.request);
    const QByteArray expected = hex(e.answer);
    // Both checksums are verified first, so a typing error in the table is told apart from a wrong
    // answer of the controller.
    ASSERT_TRUE(checksumOk(request)) << "request " << show(request);
    ASSERT_TRUE(checksumOk(expected)) << "answer " << show(expected);
    auto car = std::make_shared<SimCar>(Scenario::Idle, 7);
    // A new controller for each row: the write rows change its memory, and a shared one would make
    // the read rows depend on the order of the tests.
    GasControllerSim gas(car);
    EXPECT_EQ(show(gas.answer(request, 0)), show(expected));
}

// Each case is named after its row, so a single command can be picked out with a test filter.
INSTANTIATE_TEST_SUITE_P(Catalogue, GasExchangeTest, ::testing::ValuesIn(kExchanges),
                         [](const auto &info) { return std::string(info.param.name); });

// The table shows that a write is acknowledged; this shows that it lasts. The configuration starts
// as 27 0D, so reading 00 28 afterwards can only come from the write.
TEST(GasControllerTest, WrittenBlocksAreReadBack)
{
    auto car = std::make_shared<SimCar>();
    GasControllerSim gas(car);
    gas.answer(ventrak::gasline::withChecksum(hex("87 10 F1 31 01 00 1B 82 00 28")), 0);
    EXPECT_EQ(show(gas.answer(ventrak::gasline::withChecksum(hex("85 10 F1 31 00 00 1B 02")), 0)),
              show(ventrak::gasline::withChecksum(hex("84 F1 10 31 00 00 28"))));
    gas.answer(ventrak::gasline::withChecksum(hex("86 10 F1 31 01 00 1A 01 00")), 0);
    // The address of the protocol is the index into memory(). The byte at 0x1A is 04 from the
    // factory, as ReadErrors shows, so 0 proves the clearing.
    EXPECT_EQ(quint8(gas.memory().at(0x1A)), 0);
}

TEST(GasControllerTest, SpeedAppliesAfterTheAnswerAndNoiseReturnsTo9600)
{
    auto car = std::make_shared<SimCar>();
    GasControllerSim gas(car);
    EXPECT_EQ(gas.baud(), 9600);
    gas.answer(hex("82 10 F1 11 02 96"), 0);
    EXPECT_EQ(gas.baud(), 38400);
    // A tester starting at 9600 is only noise to a controller still at 38400; without the fallback
    // the two would never meet again.
    gas.hearNoise(kSecond); // a new Start talks at 9600 again
    EXPECT_EQ(gas.baud(), 9600);
}

TEST(GasControllerTest, DiagnosticAnswersFollowTheSharedEngine)
{
    auto car = std::make_shared<SimCar>(Scenario::Drive, 9);
    GasControllerSim gas(car);
    car->stateAt(0);
    // The limits start outside the expected values, so the first sample taken replaces them.
    double minTemp = 1e9, maxTemp = -1e9, minPressure = 1e9, maxPressure = 0;
    bool sawGas = false;
    // 80 samples, 5 s apart, take the engine from cold start through the warm-up and the change to
    // gas.
    for (Micros t = 0; t < 400 * kSecond; t += 5 * kSecond) {
        // Both frames and the engine state are taken at the same t. That is why values in the two
        // frames can be compared for equality.
        const QByteArray shortFrame = gas.answer(hex("82 10 F1 21 02 A6"), t);
        const QByteArray longFrame = gas.answer(hex("82 10 F1 21 01 A5"), t);
        ASSERT_EQ(shortFrame.size(), 34);
        ASSERT_EQ(longFrame.size(), 45);
        // 0x9E is 0x80 + 30, and with three header bytes and the checksum this makes the 34 above;
        // 0xA9 gives 41 + 4 = 45 likewise.
        EXPECT_EQ(byteAt(shortFrame, 1), 0x9E);
        EXPECT_EQ(byteAt(longFrame, 1), 0xA9);
        EXPECT_EQ(byteAt(shortFrame, 5), 0x02);
        EXPECT_EQ(byteAt(longFrame, 5), 0x01);
        EXPECT_TRUE(checksumOk(shortFrame));
        EXPECT_TRUE(checksumOk(longFrame));
        const EngineState s = car->stateAt(t);
        EXPECT_EQ(wordAt(shortFrame, 14), std::lround(s.rpm));
        EXPECT_EQ(wordAt(longFrame, 17), std::lround(s.rpm));
        // From here on the long frame carries the same values as the short one, three positions
        // later.
        EXPECT_EQ(byteAt(shortFrame, 9), byteAt(longFrame, 12)); // gas temperature
        EXPECT_EQ(wordAt(shortFrame, 10), wordAt(longFrame, 13)); // gas pressure
        EXPECT_EQ(wordAt(shortFrame, 12), wordAt(longFrame, 15)); // absolute pressure
        EXPECT_EQ((byteAt(longFrame, 7) >> 5) & 1, 0);               // MPX sensor, not Siemens
        // The byte has an offset of 40, so 60 means 20 °C.
        const double temp = byteAt(shortFrame, 9) - 40;
        const int adc = wordAt(shortFrame, 10);
        // Readings up to 43 count as zero pressure, and each count above adds 0.0078: a reading of
        // 171 gives 128 * 0.0078, about 0.998.
        const double atm = adc < 44 ? 0 : (adc - 43) * 0.0078;
        minTemp = std::min(minTemp, temp);
        maxTemp = std::max(maxTemp, temp);
        // Bit 0 of this byte tells whether the engine runs on gas. Pressures are gathered only
        // then, while the temperature above is gathered from every sample.
        if (byteAt(shortFrame, 6) & 1) {
            sawGas = true;
            minPressure = std::min(minPressure, atm);
            maxPressure = std::max(maxPressure, atm);
            // Absolute pressure in mm Hg from the sensor's ADC value follows the manifold.
            EXPECT_NEAR((wordAt(shortFrame, 12) - 43) * 5.928, s.mapMmHg, 6);
        }
    }
    // Needed before the limits below: with no sample on gas the minimum would still be 1e9 and the
    // maximum 0, and both range checks would pass without having tested anything.
    EXPECT_TRUE(sawGas);
    EXPECT_GT(maxTemp - minTemp, 5); // the gas warms with the reducer
    EXPECT_GT(minPressure, 0.8);
    EXPECT_LT(maxPressure, 1.2);
    // The pressure has to move with the engine; a constant in the right range would pass the two
    // checks above.
    EXPECT_GT(maxPressure - minPressure, 0.005);
}

// Closes the loop across both devices: the controller enriches the gas, the sensor sees it, and
// the engine ECU takes fuel away. KLZ is averaged before and after, since it wanders even in
// steady idle.
TEST(GasControllerTest, ImposedCoefficientMakesTheEngineLambdaControlCompensate)
{
    auto car = std::make_shared<SimCar>(Scenario::Idle, 3);
    GasControllerSim gas(car);
    // Starts the engine at time 0, so that 300 s later it has warmed up.
    car->stateAt(0);
    gas.answer(hex("82 10 F1 21 01 A5"), 300 * kSecond); // warm and on gas
    double before = 0;
    // 20 s in steps of 0.1 s are 200 samples, so adding each one divided by 200 yields the mean. A
    // different span or step needs a different divisor.
    for (Micros t = 300 * kSecond; t < 320 * kSecond; t += kSecond / 10)
        before += car->stateAt(t).klav / 200;
    // 1.100 imposed by gas pressure: the mixture gets richer, KLZ goes down.
    gas.answer(ventrak::gasline::withChecksum(hex("84 10 F1 61 02 66 04")), 320 * kSecond);
    // The 20 s since the command are left out, so the average covers the settled control and not
    // its way there.
    double after = 0;
    for (Micros t = 340 * kSecond; t < 360 * kSecond; t += kSecond / 10)
        after += car->stateAt(t).klav / 200;
    // Full compensation for 1.1 times the gas would bring KLZ to about 1 / 1.1 = 0.91 of its
    // former value; a drop of 0.05 is asked for, which leaves room for the wandering.
    EXPECT_LT(after, before - 0.05);
}

TEST(GasControllerTest, RefusedServiceGetsANegativeAnswer)
{
    auto car = std::make_shared<SimCar>();
    GasControllerSim gas(car);
    // Applies to service 0x21 only. The answer then has the same form as a refusal by the engine
    // ECU: 7F, the service and reason 22, in place of the data frame.
    gas.setRefusedService(0x21);
    EXPECT_EQ(show(gas.answer(hex("82 10 F1 21 01 A5"), 0)), show(ventrak::gasline::withChecksum(hex("83 F1 10 7F 21 22"))));
}
