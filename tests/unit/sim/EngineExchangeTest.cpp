/*
 * Holds the engine ECU's replies to fixed byte sequences, so that any change in a header, value,
 * refusal code or checksum shows up. A table of request and answer pairs drives one parameterised
 * test, and a second table covers the identification texts of four models. Each row gets a new car
 * and a new ECU at time 0, so a write or a switched output in one row cannot change the answer of
 * another. Since the ECU hears only StartCommunication outside a session, that request goes first,
 * except in the row that tests it.
 */
#include "support/SimTestUtil.h"

#include "sim/EngineEcuSim.h"

#include <gtest/gtest.h>

using namespace ventrak::sim;
using namespace ventrak::sim::test;

namespace {

// Sent to open the session in every test here, and compared with a row's request to spot the row
// that is itself the start.
const QByteArray kStart = hex("81 10 F1 81 03");

// One request with its whole expected answer, both as hex text with the checksum as last byte.
// hex() turns them into bytes when the test runs.
struct Exchange {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char *name;
    // For service 30 the bytes after the header are service, output, option and a two-byte value,
    // high byte first. WriteIdleSpeed sends 42 08 03 E8, and 0x03E8 is 1000. For on/off outputs
    // the state sits in the first value byte, as in SetLampOn with 06 01 00.
    const char *request;
    // Service 30 answers with 70, the output, the option, the value now in force and a closing 00.
    // So WriteIgnition gets 70 44 07 00 85 00, while the value FF FB, which is -5, comes back as
    // 00 00. Refusals are 7F, the service and a reason; in this table 11 marks an unknown service,
    // 12 an unknown routine or unfit option, 22 an accept without its start, and 31 an unknown
    // identifier or rate.
    const char *answer;
};

// Every request of the engine link with the whole answer of a fresh 11.3 ECU
// (a cold engine just started, time 0 of the car).
const Exchange kExchanges[] = {
    {"StartCommunication", "81 10 F1 81 03", "83 F1 10 C1 EF 8F C3"},
    {"StopCommunication", "81 10 F1 82 04", "81 F1 10 C2 44"},
    {"Speed38400", "83 10 F1 10 81 26 3B", "82 F1 10 50 81 54"},
    {"Speed57600", "83 10 F1 10 81 39 4E", "82 F1 10 50 81 54"},
    {"SpeedUnknownRate", "83 10 F1 10 81 11 26", "83 F1 10 7F 10 31 44"},
    {"StoredCodes", "84 10 F1 18 00 FF 00 9C", "88 F1 10 58 02 01 30 E0 05 05 E0 DE"},
    {"ClearCodes", "83 10 F1 14 FF 00 97", "83 F1 10 54 FF 00 D7"},
    {"ThrottleCalibrationStart", "82 10 F1 31 10 C4", "82 F1 10 71 10 04"},
    {"ThrottleCalibrationAcceptWithoutStart", "82 10 F1 31 11 C5", "83 F1 10 7F 31 22 56"},
    {"ClearAdaptation", "82 10 F1 31 30 E4", "82 F1 10 71 30 24"},
    {"UnknownRoutine", "82 10 F1 31 20 D4", "83 F1 10 7F 31 12 46"},
    {"UnknownService", "82 10 F1 22 01 A6", "83 F1 10 7F 22 11 36"},
    {"UnknownLocalId", "82 10 F1 21 99 3D", "83 F1 10 7F 21 31 55"},
    {"UnknownIdentification", "82 10 F1 1A 93 30", "83 F1 10 7F 1A 31 4E"},
    {"ReadIdleSpeed", "85 10 F1 30 42 01 00 00 F9", "86 F1 10 70 42 01 03 52 00 8F"},
    {"ReadG0XX", "85 10 F1 30 61 01 00 00 18", "86 F1 10 70 61 01 00 80 00 D9"},
    {"ReadG0B", "85 10 F1 30 63 01 00 00 1A", "86 F1 10 70 63 01 01 00 00 5C"},
    {"ReadFuelPump", "85 10 F1 30 09 01 00 00 C0", "86 F1 10 70 09 01 01 00 00 02"},
    {"ReadLamp", "85 10 F1 30 0C 01 00 00 C3", "86 F1 10 70 0C 01 00 00 00 04"},
    {"ReadAirCon", "85 10 F1 30 0B 01 00 00 C2", "86 F1 10 70 0B 01 00 00 00 03"},
    {"ReadThrottleHeater", "85 10 F1 30 0E 01 00 00 C5", "86 F1 10 70 0E 01 00 00 00 06"},
    {"ReadIdleValve", "85 10 F1 30 41 01 00 00 F8", "86 F1 10 70 41 01 00 28 00 61"},
    {"ReadIgnition", "85 10 F1 30 44 01 00 00 FB", "86 F1 10 70 44 01 00 96 00 D2"},
    {"ReadFuelSupply", "85 10 F1 30 43 01 00 00 FA", "86 F1 10 70 43 01 01 18 00 54"},
    {"ReadInjector1", "85 10 F1 30 01 01 00 00 B8", "86 F1 10 70 01 01 01 00 00 FA"},
    {"ReadInjector2", "85 10 F1 30 02 01 00 00 B9", "86 F1 10 70 02 01 01 00 00 FB"},
    {"ReadInjector3", "85 10 F1 30 03 01 00 00 BA", "86 F1 10 70 03 01 01 00 00 FC"},
    {"ReadInjector4", "85 10 F1 30 04 01 00 00 BB", "86 F1 10 70 04 01 01 00 00 FD"},
    {"ReadCoil1", "85 10 F1 30 05 01 00 00 BC", "86 F1 10 70 05 01 01 00 00 FE"},
    {"ReadCoil2", "85 10 F1 30 06 01 00 00 BD", "86 F1 10 70 06 01 01 00 00 FF"},
    {"ReadCanister", "85 10 F1 30 51 01 00 00 08", "86 F1 10 70 51 01 00 00 00 49"},
    {"WriteIdleSpeed", "85 10 F1 30 42 08 03 E8 EB", "86 F1 10 70 42 08 03 E8 00 2C"},
    {"WriteG0XX", "85 10 F1 30 61 08 00 90 AF", "86 F1 10 70 61 08 00 90 00 F0"},
    {"WriteG0B", "85 10 F1 30 63 08 01 10 32", "86 F1 10 70 63 08 01 10 00 73"},
    {"WriteIdleValve", "85 10 F1 30 41 07 00 37 35", "86 F1 10 70 41 07 00 37 00 76"},
    {"WriteIgnition", "85 10 F1 30 44 07 00 85 86", "86 F1 10 70 44 07 00 85 00 C7"},
    {"WriteFuelSupply", "85 10 F1 30 43 07 00 36 36", "86 F1 10 70 43 07 00 36 00 77"},
    {"WriteCanister", "85 10 F1 30 51 07 00 32 40", "86 F1 10 70 51 07 00 32 00 81"},
    {"WriteIdleValveNegativeIsClampedToZero", "85 10 F1 30 41 07 FF FB F8", "86 F1 10 70 41 07 00 00 00 3F"},
    {"SetFuelPumpOff", "85 10 F1 30 09 06 00 00 C5", "86 F1 10 70 09 06 00 00 00 06"},
    {"SetLampOn", "85 10 F1 30 0C 06 01 00 C9", "86 F1 10 70 0C 06 01 00 00 0A"},
    {"SetAirConOn", "85 10 F1 30 0B 06 01 00 C8", "86 F1 10 70 0B 06 01 00 00 09"},
    {"SetThrottleHeaterOn", "85 10 F1 30 0E 06 01 00 CB", "86 F1 10 70 0E 06 01 00 00 0C"},
    {"SetInjector1Off", "85 10 F1 30 01 06 00 00 BD", "86 F1 10 70 01 06 00 00 00 FE"},
    {"SetInjector2Off", "85 10 F1 30 02 06 00 00 BE", "86 F1 10 70 02 06 00 00 00 FF"},
    {"SetInjector3Off", "85 10 F1 30 03 06 00 00 BF", "86 F1 10 70 03 06 00 00 00 00"},
    {"SetInjector4Off", "85 10 F1 30 04 06 00 00 C0", "86 F1 10 70 04 06 00 00 00 01"},
    {"SetCoil1Off", "85 10 F1 30 05 06 00 00 C1", "86 F1 10 70 05 06 00 00 00 02"},
    {"SetCoil2Off", "85 10 F1 30 06 06 00 00 C2", "86 F1 10 70 06 06 00 00 00 03"},
    {"ReleaseFuelPump", "85 10 F1 30 09 00 00 00 BF", "86 F1 10 70 09 00 01 00 00 01"},
    {"ReleaseLamp", "85 10 F1 30 0C 00 00 00 C2", "86 F1 10 70 0C 00 00 00 00 03"},
    {"ReleaseAirCon", "85 10 F1 30 0B 00 00 00 C1", "86 F1 10 70 0B 00 00 00 00 02"},
    {"ReleaseThrottleHeater", "85 10 F1 30 0E 00 00 00 C4", "86 F1 10 70 0E 00 00 00 00 05"},
    {"ReleaseIdleValve", "85 10 F1 30 41 00 00 00 F7", "86 F1 10 70 41 00 00 28 00 60"},
    {"ReleaseIgnition", "85 10 F1 30 44 00 00 00 FA", "86 F1 10 70 44 00 00 96 00 D1"},
    {"ReleaseFuelSupply", "85 10 F1 30 43 00 00 00 F9", "86 F1 10 70 43 00 01 18 00 53"},
    {"ReleaseInjector1", "85 10 F1 30 01 00 00 00 B7", "86 F1 10 70 01 00 01 00 00 F9"},
    {"ReleaseInjector2", "85 10 F1 30 02 00 00 00 B8", "86 F1 10 70 02 00 01 00 00 FA"},
    {"ReleaseInjector3", "85 10 F1 30 03 00 00 00 B9", "86 F1 10 70 03 00 01 00 00 FB"},
    {"ReleaseInjector4", "85 10 F1 30 04 00 00 00 BA", "86 F1 10 70 04 00 01 00 00 FC"},
    {"ReleaseCoil1", "85 10 F1 30 05 00 00 00 BB", "86 F1 10 70 05 00 01 00 00 FD"},
    {"ReleaseCoil2", "85 10 F1 30 06 00 00 00 BC", "86 F1 10 70 06 00 01 00 00 FE"},
    {"ReleaseCanister", "85 10 F1 30 51 00 00 00 07", "86 F1 10 70 51 00 00 00 00 48"},
    {"ControlUnknownLocalId", "85 10 F1 30 77 01 00 00 2E", "83 F1 10 7F 30 31 64"},
    {"ControlOnOffWithValueOption", "85 10 F1 30 09 07 00 01 C7", "83 F1 10 7F 30 12 45"},
};

// One identification request for one model. The answers differ in content and also in length
// between models, so the model belongs to the row.
struct Identification {
    // Must be spelled as ecuModelFromName expects, because the test dereferences the result
    // directly.
    const char *model;
    const char *request;
    // The data follow 5A, which is 1A + 0x40, and the repeated identifier. The length in the first
    // byte counts these two as well: 87 stands for seven bytes, two plus five of data.
    const char *answer;
};

// Four models with the same six identifiers each. A new model needs its own six rows, since the
// test only walks through what is listed here.
const Identification kIdentifications[] = {
    {"7.6", "82 10 F1 1A 91 2E", "92 F1 10 5A 91 32 31 31 31 2D 31 34 31 31 30 32 30 2D 32 30 20 78"},
    {"7.6", "82 10 F1 1A 92 2F", "94 F1 10 5A 92 4D 49 4B 41 53 20 37 2E 36 20 4A 35 56 30 35 4C 30 35 BC"},
    {"7.6", "82 10 F1 1A 94 31", "87 F1 10 5A 94 56 31 2E 30 35 90"},
    {"7.6", "82 10 F1 1A 95 32", "87 F1 10 5A 95 43 35 4C 30 35 A0"},
    {"7.6", "82 10 F1 1A 99 36", "8C F1 10 5A 99 32 30 30 34 2E 30 36 2E 30 31 69"},
    {"7.6", "82 10 F1 1A 9A 37", "8B F1 10 5A 9A 53 4E 30 30 37 36 30 30 31 7F"},
    {"10.3", "82 10 F1 1A 91 2E", "92 F1 10 5A 91 32 31 31 32 2D 31 34 31 31 30 32 30 2D 34 30 20 7B"},
    {"10.3", "82 10 F1 1A 92 2F", "91 F1 10 5A 92 4D 49 4B 41 53 20 31 30 2E 33 20 4A 37 45 53 0E"},
    {"10.3", "82 10 F1 1A 94 31", "87 F1 10 5A 94 56 32 2E 30 34 90"},
    {"10.3", "82 10 F1 1A 95 32", "87 F1 10 5A 95 43 37 45 30 32 98"},
    {"10.3", "82 10 F1 1A 99 36", "8C F1 10 5A 99 32 30 30 37 2E 30 39 2E 31 34 73"},
    {"10.3", "82 10 F1 1A 9A 37", "8B F1 10 5A 9A 53 4E 30 31 30 33 30 31 37 7D"},
    {"11.3", "82 10 F1 1A 91 2E", "93 F1 10 5A 91 32 31 31 32 34 2D 31 34 31 31 30 32 30 2D 36 30 20 B2"},
    {"11.3", "82 10 F1 1A 92 2F", "91 F1 10 5A 92 4D 49 4B 41 53 20 31 31 2E 33 20 4A 37 45 51 0D"},
    {"11.3", "82 10 F1 1A 94 31", "87 F1 10 5A 94 56 33 2E 31 32 90"},
    {"11.3", "82 10 F1 1A 95 32", "87 F1 10 5A 95 43 37 51 31 31 A4"},
    {"11.3", "82 10 F1 1A 99 36", "8C F1 10 5A 99 32 30 31 30 2E 30 32 2E 32 32 65"},
    {"11.3", "82 10 F1 1A 9A 37", "8B F1 10 5A 9A 53 4E 30 31 31 33 30 34 32 7C"},
    {"11.4", "82 10 F1 1A 91 2E", "93 F1 10 5A 91 32 31 31 32 36 2D 31 34 31 31 30 32 30 2D 38 30 20 B6"},
    {"11.4", "82 10 F1 1A 92 2F", "91 F1 10 5A 92 4D 49 4B 41 53 20 31 31 2E 34 20 46 31 35 31 D4"},
    {"11.4", "82 10 F1 1A 94 31", "87 F1 10 5A 94 56 34 2E 35 31 94"},
    {"11.4", "82 10 F1 1A 95 32", "88 F1 10 5A 95 43 38 46 31 35 31 D0"},
    {"11.4", "82 10 F1 1A 99 36", "8C F1 10 5A 99 32 30 31 32 2E 31 31 2E 30 35 68"},
    {"11.4", "82 10 F1 1A 9A 37", "8B F1 10 5A 9A 53 4E 30 31 31 34 30 30 38 7F"},
};

// Holds no state; the car and the ECU are built in the test body, once for every row.
class EngineExchangeTest : public ::testing::TestWithParam<Exchange> {};

} // namespace

TEST_P(EngineExchangeTest, AnswersByteForByte)
{
    const Exchange &e = GetParam();
    const QByteArray request = hex(e.request);
    const QByteArray expected = hex(e.answer);
    // A mistyped row is caught here. Otherwise a bad request would meet silence and look like a
    // fault of the ECU, and a bad expected answer could never match.
    ASSERT_TRUE(checksumOk(request)) << "request " << show(request);
    ASSERT_TRUE(checksumOk(expected)) << "answer " << show(expected);

    auto car = std::make_shared<SimCar>(Scenario::Idle, 7);
    EngineEcuSim ecu(car, EcuModel::M113);
    // The start row must reach an ECU without a session, as its own request is the one under test.
    // For the other rows the session has to be open, or the answer would be empty.
    if (request != kStart) {
        ASSERT_FALSE(ecu.answer(kStart, 0).isEmpty());
    }
    // Both sides are compared as hex text, so a failure prints the two frames readably.
    EXPECT_EQ(show(ecu.answer(request, 0)), show(expected));
}

// The generator names each case after its row, so a failure reads for example
// Catalogue/EngineExchangeTest.AnswersByteForByte/ReadLamp instead of ending in an index.
INSTANTIATE_TEST_SUITE_P(Catalogue, EngineExchangeTest, ::testing::ValuesIn(kExchanges),
                         [](const auto &info) { return std::string(info.param.name); });

// A plain loop in one test: a wrong answer is reported and the loop goes on, but a row with a bad
// checksum ends the test, leaving the later rows unchecked.
TEST(EngineIdentificationTest, EveryModelAnswersEveryIdentification)
{
    for (const Identification &id : kIdentifications) {
        const QByteArray request = hex(id.request);
        const QByteArray expected = hex(id.answer);
        ASSERT_TRUE(checksumOk(request));
        ASSERT_TRUE(checksumOk(expected));
        auto car = std::make_shared<SimCar>(Scenario::Idle, 7);
        // A new ECU for each row, because the model is fixed at construction.
        EngineEcuSim ecu(car, *ecuModelFromName(QString::fromLatin1(id.model)));
        ecu.answer(kStart, 0);
        // Model and request are added to the message, since the rows have no test names of their
        // own.
        EXPECT_EQ(show(ecu.answer(request, 0)), show(expected)) << id.model << " " << id.request;
    }
}

// Checks both directions at once: the 11.4 must contain its number in the answer to identifier 92,
// and the other three must not, so they cannot be taken for it.
TEST(EngineIdentificationTest, OnlyModel114NamesItselfSo)
{
    for (EcuModel m : {EcuModel::M76, EcuModel::M103, EcuModel::M113, EcuModel::M114}) {
        auto car = std::make_shared<SimCar>();
        EngineEcuSim ecu(car, m);
        ecu.answer(kStart, 0);
        const QByteArray answer = ecu.answer(hex("82 10 F1 1A 92 2F"), 0);
        // The comparison works on raw answer bytes, header and checksum included; the text is
        // stored in them as plain characters.
        EXPECT_EQ(answer.contains("11.4"), m == EcuModel::M114) << ecuModelName(m).toStdString();
    }
}
