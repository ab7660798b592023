/*
 * Feeds hand-made answer frames through the parsers into GasMemoryImages and watches what its
 * signals report. The thread through the tests is that a state byte with no known meaning, or a
 * missing one, must come out as nullopt and not as off. The first two suites go through the
 * signals, the last test asks the parsers directly.
 */
#include "core/common/SharedState.h"
#include "core/gas/GasAnswers.h"
#include "core/protocol/GasLineFrame.h"
#include "core/gas/GasMemoryImages.h"

#include <gtest/gtest.h>

#include <optional>

using namespace ventrak;

namespace {

// Takes the frame without its checksum and appends it, so the cases list only the meaningful
// bytes.
QByteArray frameOf(std::initializer_list<quint8> bytes)
{
    QByteArray b;
    for (quint8 v : bytes)
        b.append(char(v));
    return gasline::withChecksum(b);
}

struct StateCase {
    int state;
    std::optional<bool> shown; // nullopt: the window keeps what it shows
};

// What the gas valve window is told by an output-control answer on channel 5.
class GasValveAnswer : public ::testing::TestWithParam<StateCase> {};

TEST_P(GasValveAnswer, OnlyStatesZeroAndOneChangeTheButton)
{
    const StateCase &c = GetParam();
    SharedState shared;
    GasMemoryImages images(shared);
    // Counted separately because told is also nullopt when no signal arrives; the value alone
    // could not tell silence from an unknown state.
    int answers = 0;
    std::optional<bool> told;
    QObject::connect(&images, &GasMemoryImages::valveAnswered, &images, [&](std::optional<bool> on) {
        ++answers;
        told = on;
    });
    images.applyOutputAnswer(parseGasOutput(frameOf({0x83, 0xF1, 0x10, 0x41, 0x05, quint8(c.state)})));
    // The exchange is over whatever the state: the window is always told.
    ASSERT_EQ(answers, 1);
    EXPECT_EQ(told, c.shown) << "state " << c.state;
}

INSTANTIATE_TEST_SUITE_P(States, GasValveAnswer,
                         ::testing::Values(StateCase{0, false}, StateCase{1, true}, StateCase{2, std::nullopt},
                                           StateCase{3, std::nullopt}, StateCase{0x7F, std::nullopt},
                                           StateCase{0xFF, std::nullopt}));

// What the coefficient window reads from a coefficient answer.
class GasCoefficientState : public ::testing::TestWithParam<StateCase> {};

TEST_P(GasCoefficientState, UnknownStatesNeitherSwitchOnNorOff)
{
    const StateCase &c = GetParam();
    for (quint8 service : {0x61, 0x71, 0x81, 0x91}) {
        SharedState shared;
        GasMemoryImages images(shared);
        // The optional starts empty for every service, so an answer left over from the previous
        // pass cannot satisfy the check.
        std::optional<GasCoefficientAnswer> told;
        QObject::connect(&images, &GasMemoryImages::coefficientAnswered, &images,
                         [&](const GasCoefficientAnswer &a) { told = a; });
        // The last two bytes are the coefficient, low byte first: 0x040A = 1034, divided by 1024.
        // It must be readable even when the state is unknown.
        images.applyCoefficientAnswer(
            parseGasCoefficient(frameOf({0x84, 0xF1, 0x10, service, quint8(c.state), 0x0A, 0x04})));
        ASSERT_TRUE(told.has_value());
        EXPECT_EQ(told->service, service);
        EXPECT_EQ(told->controlOn(), c.shown) << "service " << int(service) << " state " << c.state;
        EXPECT_DOUBLE_EQ(told->coefficient, 1034 / 1024.0);
    }
}

// Two states mean off (0 and 3) and two mean on (1 and 2), so testing the byte for non-zero would
// misread 3.
INSTANTIATE_TEST_SUITE_P(States, GasCoefficientState,
                         ::testing::Values(StateCase{0, false}, StateCase{3, false}, StateCase{1, true},
                                           StateCase{2, true}, StateCase{4, std::nullopt},
                                           StateCase{0x80, std::nullopt}, StateCase{0xFF, std::nullopt}));

TEST(GasControlAnswers, AnAnswerWithoutItsStateByteIsNotReadAsOff)
{
    EXPECT_EQ(parseGasOutput(QByteArray()).valveOn(), std::nullopt);
    // Only the three header bytes are present here, so neither a service nor a state can be read.
    EXPECT_EQ(parseGasCoefficient(QByteArray::fromHex("81F110")).controlOn(), std::nullopt);
}

} // namespace
