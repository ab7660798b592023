/*
 * Checks the simulated engine ECU through its data frames, sessions, trouble codes and actuator
 * commands, mostly by comparing what it reports with the car model behind it. A test that talks to
 * the ECU builds a SimCar, gives it to an EngineEcuSim and opens a session with
 * StartCommunication, because other requests get no answer before that. Time is an argument of the
 * calls, so minutes of engine running cost no waiting, and the tests only move it forward. Data
 * frames are read with the request's echo in front, which shifts the positions by the length of
 * the request.
 */
#include "support/SimTestUtil.h"

#include "sim/EngineEcuSim.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ventrak::sim;
using namespace ventrak::sim::test;

namespace {

constexpr Micros kSecond = 1'000'000;

// One row for a model and a request. The total is echo, header, L and checksum added up: the E1
// answer of the 7.6 gives 6 + 4 + 86 + 1 = 97, its 01 answer 6 + 3 + 53 + 1 = 63.
struct DataAnswer {
    EcuModel model;
    const char *request;
    int total;      // frame positions, echo included
    // In the short form the low six bits carry the length, so 0xB5 is 0x80 + 53. Six bits end at
    // 63, so the answers of 86 and 118 bytes need the separate length byte.
    int formatByte; // 0x80 alone: a length byte follows the source
    int length;     // L
};

// Lengths and headers of the data answers of each model.
const DataAnswer kDataAnswers[] = {
    {EcuModel::M76, "82 10 F1 21 E1 85", 97, 0x80, 86},
    {EcuModel::M103, "82 10 F1 21 E1 85", 129, 0x80, 118},
    {EcuModel::M113, "82 10 F1 21 E1 85", 129, 0x80, 118},
    {EcuModel::M114, "82 10 F1 21 E1 85", 129, 0x80, 118},
    {EcuModel::M76, "82 10 F1 21 01 A5", 63, 0xB5, 53},
    {EcuModel::M103, "82 10 F1 21 01 A5", 53, 0xAB, 43},
    {EcuModel::M113, "82 10 F1 21 01 A5", 53, 0xAB, 43},
    {EcuModel::M114, "82 10 F1 21 01 A5", 53, 0xAB, 43},
    {EcuModel::M76, "82 10 F1 21 E2 86", 34, 0x98, 24},
    {EcuModel::M113, "82 10 F1 21 E2 86", 34, 0x98, 24},
    {EcuModel::M76, "82 10 F1 21 F3 97", 27, 0x91, 17},
    {EcuModel::M103, "82 10 F1 21 F3 97", 34, 0x98, 24},
    {EcuModel::M114, "82 10 F1 21 F3 97", 34, 0x98, 24},
    {EcuModel::M76, "82 10 F1 21 E4 88", 20, 0x8A, 10},
    {EcuModel::M113, "82 10 F1 21 E4 88", 20, 0x8A, 10},
};

// A request written without its checksum; the checksum is appended.
QByteArray req(const char *text) { return ventrak::kline::withChecksum(hex(text)); }

// These tests jump through minutes of engine time between requests.
const EngineEcuSim::Options kNoSessionTimeout {15, 0};

// The echo as the adapter returns it, then the ECU's answer: frame positions as the link counts them.
QByteArray frame(EngineEcuSim &ecu, const QByteArray &request, Micros t)
{
    // When the ECU stays silent only the echo is left, so a size check tells silence from an
    // answer.
    return request + ecu.answer(request, t);
}

class EngineDataAnswerTest : public ::testing::TestWithParam<DataAnswer> {};

} // namespace

TEST_P(EngineDataAnswerTest, HeaderLengthAndChecksum)
{
    const DataAnswer &d = GetParam();
    auto car = std::make_shared<SimCar>(Scenario::Drive, 3);
    EngineEcuSim ecu(car, d.model, kNoSessionTimeout);
    // Without this session the requests below would return nothing and the size check would fail.
    ecu.answer(hex("81 10 F1 81 03"), 0);
    const QByteArray request = hex(d.request);
    // Several moments of a drive: the layout never changes with the values.
    for (Micros t : {Micros(0), 30 * kSecond, 95 * kSecond, 130 * kSecond}) {
        const QByteArray f = frame(ecu, request, t);
        ASSERT_EQ(f.size(), d.total) << show(f);
        // byteAt counts from 1, so n + 1 is the first byte of the answer; mid(n) below counts from
        // 0 and cuts at the same byte.
        const int n = int(request.size());
        EXPECT_EQ(byteAt(f, n + 1), d.formatByte);
        EXPECT_EQ(byteAt(f, n + 2), 0xF1);
        EXPECT_EQ(byteAt(f, n + 3), 0x10);
        const int lengthPos = d.formatByte == 0x80 ? n + 4 : n + 1;
        EXPECT_EQ(d.formatByte == 0x80 ? byteAt(f, lengthPos) : (byteAt(f, lengthPos) & 0x3F), d.length);
        // The separate length byte pushes the service byte and all data after it one position
        // further.
        const int sidPos = d.formatByte == 0x80 ? n + 5 : n + 4;
        // A positive answer repeats the service with 0x40 added: 0x21 becomes 0x61. The local
        // identifier follows it unchanged.
        EXPECT_EQ(byteAt(f, sidPos), 0x61);
        EXPECT_EQ(byteAt(f, sidPos + 1), quint8(request.at(4)));
        EXPECT_TRUE(checksumOk(f.mid(n))) << show(f);
    }
}

INSTANTIATE_TEST_SUITE_P(Models, EngineDataAnswerTest, ::testing::ValuesIn(kDataAnswers));

TEST(EngineDataTest, ExtendedAndNormalAnswersCarryTheEngineStateAtTheirPositions)
{
    auto car = std::make_shared<SimCar>(Scenario::Drive, 5);
    EngineEcuSim ecu(car, EcuModel::M103, kNoSessionTimeout);
    ecu.answer(hex("81 10 F1 81 03"), 0);
    for (Micros t : {10 * kSecond, 100 * kSecond, 140 * kSecond}) {
        const QByteArray ext = frame(ecu, hex("82 10 F1 21 E1 85"), t);
        ASSERT_EQ(ext.size(), 129);
        // Taken at the same t as the frame, so both describe one moment of the drive. The frame
        // holds scaled integers, hence the rounding: 13.3° travels as 133, 0.45 V as 450, a KLZ of
        // 1.0 as 10000.
        const EngineState s = car->stateAt(t);
        EXPECT_EQ(wordAt(ext, 13), std::lround(s.rpm));
        EXPECT_EQ(wordAt(ext, 17), std::lround(s.ignitionDeg * 10));
        EXPECT_EQ(wordAt(ext, 19), std::lround(s.injectionMs * 100));
        // The temperature byte has an offset of 40, so that values below zero fit an unsigned
        // byte: 20 °C travels as 60.
        EXPECT_EQ(byteAt(ext, 21) - 40, std::lround(s.coolantC));
        EXPECT_EQ(wordAt(ext, 31), std::lround(s.lambdaV * 1000));
        EXPECT_EQ(wordAt(ext, 33), std::lround(s.klav * 10000));
        EXPECT_EQ(wordAt(ext, 43), std::lround(s.idleValveSteps));
        EXPECT_EQ(wordAt(ext, 47), std::lround(s.speedKmh));
        EXPECT_EQ((byteAt(ext, 35) >> 1) & 1, s.idle ? 1 : 0);

        // The normal answer carries the same quantities at other positions, and the speed in one
        // byte instead of two.
        const QByteArray normal = frame(ecu, hex("82 10 F1 21 01 A5"), t);
        ASSERT_EQ(normal.size(), 53);
        EXPECT_EQ(byteAt(normal, 12), 0x9E); // configuration bytes of a 10.3 system
        EXPECT_EQ(byteAt(normal, 13), 0x15);
        EXPECT_EQ(wordAt(normal, 28), std::lround(s.rpm));
        EXPECT_EQ(wordAt(normal, 32), std::lround(s.ignitionDeg * 10));
        EXPECT_EQ(wordAt(normal, 34), std::lround(s.injectionMs * 100));
        EXPECT_EQ(byteAt(normal, 46), std::lround(s.speedKmh));
    }
}

TEST(EngineDataTest, ThrottleVoltageSitsWhereTheCalibrationDialogReadsIt)
{
    // 7.6 and 10.3 at position 30, 11.3 at 28 (two bytes, code 6).
    for (auto [model, pos] : {std::pair {EcuModel::M76, 30}, {EcuModel::M103, 30}, {EcuModel::M113, 28}}) {
        auto car = std::make_shared<SimCar>(Scenario::Idle, 1);
        EngineEcuSim ecu(car, model);
        ecu.answer(hex("81 10 F1 81 03"), 0);
        const QByteArray f = frame(ecu, hex("82 10 F1 21 E2 86"), kSecond);
        ASSERT_EQ(f.size(), 34);
        // One count is 1.25 / 256 V, about 4.9 mV; a reading of 100 gives 0.488 V, inside the
        // tolerance.
        const double volts = wordAt(f, pos) * 1.25 / 256;
        EXPECT_NEAR(volts, 0.49, 0.02) << ecuModelName(model).toStdString();
    }
}

TEST(EngineSessionTest, OnlyStartCommunicationIsHeardOutsideASession)
{
    auto car = std::make_shared<SimCar>();
    EngineEcuSim ecu(car, EcuModel::M113);
    EXPECT_TRUE(ecu.answer(hex("82 10 F1 21 E1 85"), 0).isEmpty());
    EXPECT_FALSE(ecu.answer(hex("81 10 F1 81 03"), 0).isEmpty());
    EXPECT_FALSE(ecu.answer(hex("82 10 F1 21 E1 85"), 0).isEmpty());
    // The stop itself is still answered, with 0x82 + 0x40 = 0xC2; the session is over only for the
    // request after it.
    EXPECT_EQ(show(ecu.answer(hex("81 10 F1 82 04"), 0)), "81 F1 10 C2 44");
    EXPECT_TRUE(ecu.answer(hex("82 10 F1 21 E1 85"), 0).isEmpty());
    // A corrupted request is never answered.
    ecu.answer(hex("81 10 F1 81 03"), 0);
    // The right checksum is 85. A fresh session is opened first, so the silence can only come from
    // the wrong byte.
    EXPECT_TRUE(ecu.answer(hex("82 10 F1 21 E1 86"), 0).isEmpty());
}

TEST(EngineSessionTest, SpeedSwitchAppliesAfterTheAnswerAndEndsWithTheSession)
{
    auto car = std::make_shared<SimCar>();
    EngineEcuSim ecu(car, EcuModel::M113);
    ecu.answer(hex("81 10 F1 81 03"), 0);
    EXPECT_EQ(ecu.baud(), 10400);
    // The rate byte 39 selects 57600, and 26 further down selects 38400. The answer is discarded
    // here; only the rate afterwards matters.
    ecu.answer(hex("83 10 F1 10 81 39 4E"), 0);
    EXPECT_EQ(ecu.baud(), 57600);
    ecu.answer(hex("81 10 F1 82 04"), 0);
    EXPECT_EQ(ecu.baud(), 10400);
    ecu.answer(hex("81 10 F1 81 03"), 0);
    // A second switch shows that the return to 10400 below comes from the silence, as no stop
    // request is sent this time.
    ecu.answer(hex("83 10 F1 10 81 26 3B"), 0);
    EXPECT_EQ(ecu.baud(), 38400);
    // A tester gone silent for longer than the session lasts starts over at 10400.
    EXPECT_TRUE(ecu.answer(hex("82 10 F1 21 E1 85"), 6 * kSecond).isEmpty());
    EXPECT_EQ(ecu.baud(), 10400);
}

TEST(EngineSessionTest, RefusedServiceGetsANegativeAnswer)
{
    auto car = std::make_shared<SimCar>();
    EngineEcuSim ecu(car, EcuModel::M113);
    // Only service 0x31 is refused, so the start request on the next line still opens the session.
    ecu.setRefusedService(0x31);
    ecu.answer(hex("81 10 F1 81 03"), 0);
    const QByteArray refusal = ecu.answer(hex("82 10 F1 31 10 C4"), 0);
    // A refusal is 7F, the refused service and a reason: 7F 31 22. The same request is accepted
    // when no refusal is set.
    EXPECT_EQ(show(refusal), "83 F1 10 7F 31 22 56");
    EXPECT_TRUE(checksumOk(refusal));
}

TEST(EngineCodesTest, ClearedCodesStayCleared)
{
    auto car = std::make_shared<SimCar>();
    EngineEcuSim ecu(car, EcuModel::M113);
    ecu.answer(hex("81 10 F1 81 03"), 0);
    ecu.answer(hex("83 10 F1 14 FF 00 97"), 0);
    EXPECT_EQ(show(ecu.answer(hex("84 10 F1 18 00 FF 00 9C"), 0)), "82 F1 10 58 00 DB");
    // A switched-off injector is reported as an active code while it lasts.
    ecu.answer(req("85 10 F1 30 02 06 00 00"), 0);
    // 58 is followed by the number of codes, then two bytes of code and one of status for each.
    // Here one code, 0202, for injector 2, which the request above switched off.
    EXPECT_EQ(show(ecu.answer(hex("84 10 F1 18 00 FF 00 9C"), 0)), "85 F1 10 58 01 02 02 E1 C4");
}

TEST(EngineBehaviourTest, ColdStartWarmsUpToIdleNear850WithSwitchingLambda)
{
    auto car = std::make_shared<SimCar>(Scenario::Idle, 11);
    car->stateAt(0); // the engine starts now
    const EngineState cold = car->stateAt(kSecond);
    EXPECT_LT(cold.coolantC, 25);
    EXPECT_GT(cold.idleTargetRpm, 1000); // fast idle while cold

    // The minima start above and the maxima below what is expected, so the first sample replaces
    // them.
    double minV = 1, maxV = 0, minK = 2, maxK = 0, minRpm = 1e9, maxRpm = 0;
    // 200 samples over 20 s, long after the start, so the warm-up is over and the lambda voltage
    // has time to swing both ways.
    for (Micros t = 300 * kSecond; t < 320 * kSecond; t += kSecond / 10) {
        const EngineState s = car->stateAt(t);
        minV = std::min(minV, s.lambdaV);
        maxV = std::max(maxV, s.lambdaV);
        minK = std::min(minK, s.klav);
        maxK = std::max(maxK, s.klav);
        minRpm = std::min(minRpm, s.rpm);
        maxRpm = std::max(maxRpm, s.rpm);
    }
    const EngineState warm = car->stateAt(320 * kSecond);
    EXPECT_GT(warm.coolantC, 80);
    EXPECT_TRUE(warm.lambdaClosedLoop);
    // Both limits together prove switching: a sensor stuck rich or lean would meet only one of
    // them.
    EXPECT_LT(minV, 0.3);
    EXPECT_GT(maxV, 0.7);
    EXPECT_GT(minK, 0.9);
    EXPECT_LT(maxK, 1.1);
    EXPECT_GT(maxK - minK, 0.002); // it wanders
    EXPECT_GT(minRpm, 780);
    EXPECT_LT(maxRpm, 920);
}

TEST(EngineBehaviourTest, DriveScenarioMovesSpeedLoadAndRpm)
{
    auto car = std::make_shared<SimCar>(Scenario::Drive, 2);
    double maxSpeed = 0, maxRpm = 0, maxMap = 0;
    // The run is long enough to take in the fast parts of the drive; the peaks are compared, not
    // the moments at which they occur.
    for (Micros t = 0; t < 260 * kSecond; t += kSecond / 2) {
        const EngineState s = car->stateAt(t);
        maxSpeed = std::max(maxSpeed, s.speedKmh);
        maxRpm = std::max(maxRpm, s.rpm);
        maxMap = std::max(maxMap, s.mapMmHg);
    }
    EXPECT_GT(maxSpeed, 80);
    EXPECT_GT(maxRpm, 2200);
    EXPECT_GT(maxMap, 500);
}

TEST(EngineBehaviourTest, ActuatorCommandsChangeWhatTheEngineReports)
{
    auto car = std::make_shared<SimCar>(Scenario::Idle, 4);
    EngineEcuSim ecu(car, EcuModel::M113, kNoSessionTimeout);
    ecu.answer(hex("81 10 F1 81 03"), 0);
    car->stateAt(0); // the engine starts now
    const Micros warm = 300 * kSecond;
    // Taken before any command, as the reference for the speed drops and the recovery below.
    const double idleRpm = car->stateAt(warm).rpm;

    // A forced ignition angle of 13.3° is reported back in the extended data.
    ecu.answer(req("85 10 F1 30 44 07 00 85"), warm);
    // Read one second after the command, so the engine state has moved on with the angle imposed.
    // 0x85 in the request is 133, the value expected at position 17.
    QByteArray f = frame(ecu, hex("82 10 F1 21 E1 85"), warm + kSecond);
    EXPECT_EQ(wordAt(f, 17), 133);
    EXPECT_EQ((byteAt(f, 76) >> 1) & 1, 1); // ignition under online control
    // Option 00 hands the output back to the ECU, which returns to its own angle of 15.0°, read as
    // 150.
    ecu.answer(req("85 10 F1 30 44 00 00 00"), warm + kSecond);
    f = frame(ecu, hex("82 10 F1 21 E1 85"), warm + 2 * kSecond);
    EXPECT_EQ(wordAt(f, 17), 150);

    // A switched-off injector lowers the idle speed and shows as a current error.
    ecu.answer(req("85 10 F1 30 01 06 00 00"), warm + 2 * kSecond);
    // Four seconds are allowed because the speed falls gradually once a cylinder is missing.
    f = frame(ecu, hex("82 10 F1 21 E1 85"), warm + 6 * kSecond);
    EXPECT_LT(wordAt(f, 13), idleRpm - 100);
    const QByteArray errors = frame(ecu, hex("82 10 F1 21 E4 88"), warm + 6 * kSecond);
    EXPECT_EQ(byteAt(errors, 15) & 0x01, 1);
    ecu.answer(req("85 10 F1 30 01 00 00 00"), warm + 6 * kSecond);
    f = frame(ecu, hex("82 10 F1 21 E1 85"), warm + 10 * kSecond);
    // The recovery limit is closer to the reference than the drop limit, so a speed that merely
    // stayed low would fail.
    EXPECT_GT(wordAt(f, 13), idleRpm - 60);

    // Without its fuel pump the engine dies.
    ecu.answer(req("85 10 F1 30 09 06 00 00"), warm + 10 * kSecond);
    // The injector was released earlier, so the stop is due to the pump alone.
    f = frame(ecu, hex("82 10 F1 21 E1 85"), warm + 16 * kSecond);
    EXPECT_EQ(wordAt(f, 13), 0);
}
