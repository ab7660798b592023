/*
 * Checks the engine polling decision against made-up clock values, with no thread, port or sleep.
 * A test owns the poll state, the control queue and the inputs, asks for a decision at a given
 * millisecond, and plays the receiver itself by writing the effect of an answer back into the
 * state. After a Send the state has to be answered, or run into its timeout, before another
 * request comes out. The later tests leave the step aside and compare the request bytes and labels
 * made from queue snapshots and the K-line helpers.
 */
#include "core/engine/KLine.h"
#include "core/engine/PollStep.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ventrak;
using A = PollDecision::Action;

namespace {

// Drives the step the way the worker does: repeat while it says Continue.
PollDecision run(EnginePollState &s, ControlQueue &q, const EnginePollInputs &in, Millis now)
{
    // The limit turns an endless run of Continue into a test failure instead of a hang. Tests that
    // check Continue itself call enginePollStep() directly, because this loop swallows it.
    for (int guard = 0; guard < 20; ++guard) {
        PollDecision d = enginePollStep(s, q, in, now);
        if (d.action != A::Continue)
            return d;
    }
    // The fatal ASSERT macros return without a value, so they cannot be used in a function that
    // returns a PollDecision.
    ADD_FAILURE() << "the step never settled";
    return {};
}

// The receiver's part for a good answer: the turn back; extended answers set the tick.
void answer(EnginePollState &s, const QByteArray &request, Millis now)
{
    s.awaitingAnswer = false;
    // Answers to other requests leave the tick and the count as they were: they neither start a
    // new W nor forgive earlier timeouts.
    if (request == kline::extendedDiagnostics()) {
        s.lastAnswerTick = now;
        s.timeoutCount = 0;
    }
    s.readyToSend = true;
}

// The name becomes part of the gtest test name, so it must be unique in the table and hold only
// letters, digits and underscores. The rotation lists the requests expected in one full round.
struct OrderCase {
    const char *name;
    bool adc, service, errors, errorsQueued, current, normal;
    std::vector<QByteArray> rotation;
};

class RequestOrder : public ::testing::TestWithParam<OrderCase> {};

// Collects the requests of two rounds with the flags held constant. Asking for twice the rotation
// proves that the slots wrap round to the diagnostics request and that the second round repeats
// the first.
TEST_P(RequestOrder, OneRotationFollowsTheWindowFlags)
{
    const auto &c = GetParam();
    EnginePollState s;
    ControlQueue q;
    if (c.errorsQueued)
        q.queueErrorsRead();
    EnginePollInputs in;
    in.adcWindowOpen = c.adc;
    in.serviceWindowOpen = c.service;
    in.errorsWindowOpen = c.errors;
    in.currentErrorsWindowOpen = c.current;
    in.normalTableLoaded = c.normal;
    Millis now = 1000;
    std::vector<QByteArray> sent;
    for (size_t i = 0; i < c.rotation.size() * 2; ++i) {
        PollDecision d = run(s, q, in, now);
        if (d.action == A::Wait) { // W: jump to the deadline it names
            ASSERT_TRUE(d.nextCheck.has_value());
            now = *d.nextCheck;
            d = run(s, q, in, now);
        }
        ASSERT_EQ(d.action, A::Send);
        sent.push_back(d.request);
        // The answer arrives 20 ms after the send. If it is an extended one, the next W counts
        // from this moment.
        now += 20;
        answer(s, d.request, now);
    }
    std::vector<QByteArray> expected = c.rotation;
    expected.insert(expected.end(), c.rotation.begin(), c.rotation.end());
    EXPECT_EQ(sent, expected);
}

// Short names keep the expected sequences readable. E and N share the first slot:
// normalTableLoaded decides which of the two is sent.
const QByteArray E = kline::extendedDiagnostics();
const QByteArray N = kline::normalDiagnostics();
const QByteArray ADC = kline::adcValues();
const QByteArray SRV = kline::serviceRecords();
const QByteArray ERR = kline::readTroubleCodes();
const QByteArray CUR = kline::currentErrors();

// The stored codes need both the open window and a queued read, so either one alone leaves only E.
// The row "all" fixes the order of the slots, and "allNormal" shows that N changes the first slot
// only.
INSTANTIATE_TEST_SUITE_P(
    Flags, RequestOrder,
    ::testing::Values(OrderCase{"none", false, false, false, false, false, false, {E}},
                      OrderCase{"normal", false, false, false, false, false, true, {N}},
                      OrderCase{"adc", true, false, false, false, false, false, {E, ADC}},
                      OrderCase{"service", false, true, false, false, false, false, {E, SRV}},
                      OrderCase{"errorsNotQueued", false, false, true, false, false, false, {E}},
                      OrderCase{"errorsQueuedButClosed", false, false, false, true, false, false, {E}},
                      // watch not ticked, but nothing answers here to clear the request
                      OrderCase{"errors", false, false, true, true, false, false, {E, ERR}},
                      OrderCase{"current", false, false, false, false, true, false, {E, CUR}},
                      OrderCase{"all", true, true, true, true, true, false, {E, ADC, SRV, ERR, CUR}},
                      OrderCase{"allNormal", true, true, false, false, true, true, {N, ADC, SRV, CUR}}),
    [](const auto &info) { return std::string(info.param.name); });

// W runs from the extended answer, not from the send: answered at 1010 with vzMs 50, the line is
// free at 1060. The checks at 1059 and 1060 pin the limit as inclusive. The ADC answer at 1100
// leaves the tick at 1010, so the next extended request goes out in the same millisecond.
TEST(PollStep, ExtendedRequestWaitsVzAfterTheLastExtendedAnswer)
{
    EnginePollState s;
    ControlQueue q;
    EnginePollInputs in;
    in.vzMs = 50;
    in.adcWindowOpen = true;
    PollDecision d = run(s, q, in, 1000); // no answer yet: at once
    ASSERT_EQ(d.action, A::Send);
    answer(s, E, 1010);
    d = run(s, q, in, 1011); // ADC slot: W not over
    EXPECT_EQ(d.action, A::Wait);
    ASSERT_TRUE(d.nextCheck);
    EXPECT_EQ(*d.nextCheck, 1060);
    d = run(s, q, in, 1059);
    EXPECT_EQ(d.action, A::Wait);
    d = run(s, q, in, 1060);
    ASSERT_EQ(d.action, A::Send);
    EXPECT_EQ(d.request, ADC);
    answer(s, ADC, 1100); // not extended: no new tick, W already over
    d = run(s, q, in, 1100);
    ASSERT_EQ(d.action, A::Send);
    EXPECT_EQ(d.request, E);
}

// A W of 1000 ms would block every step after the first if it applied here, as the clock moves by
// only 1 ms a round.
TEST(PollStep, NormalDiagnosticsNeverWaits)
{
    EnginePollState s;
    ControlQueue q;
    EnginePollInputs in;
    in.normalTableLoaded = true;
    in.vzMs = 1000;
    for (Millis now = 1000; now < 1010; ++now) {
        PollDecision d = run(s, q, in, now);
        ASSERT_EQ(d.action, A::Send);
        answer(s, N, now);
    }
}

// Silent ECU: each request times out after timeoutMs (strictly more).
TEST(PollStep, FourthTimeoutStopsAndReconnects)
{
    // Normal diagnostics keeps W out of the timing, so the requests go out at 1000, 1101, 1202 and
    // 1303, and the fourth timeout falls at 1404.
    EnginePollState s;
    ControlQueue q;
    EnginePollInputs in;
    in.normalTableLoaded = true;
    in.timeoutMs = 100;
    Millis now = 1000;
    for (int i = 1; i <= 3; ++i) {
        PollDecision d = run(s, q, in, now);
        ASSERT_EQ(d.action, A::Send);
        // The deadline is one past the timeout because the comparison is strict: a request sent at
        // 1000 still waits at 1100 and times out at 1101.
        EXPECT_EQ(*d.nextCheck, now + 101);
        EXPECT_EQ(enginePollStep(s, q, in, now + 100).action, A::Wait);
        now += 101;
        // A single step, not run(), so that the count can be read before the next request is sent.
        EXPECT_EQ(enginePollStep(s, q, in, now).action, A::Continue);
        EXPECT_EQ(s.timeoutCount, i);
        EXPECT_FALSE(s.reconnectPending);
    }
    ASSERT_EQ(run(s, q, in, now).action, A::Send);
    now += 101;
    PollDecision d = enginePollStep(s, q, in, now);
    EXPECT_EQ(d.action, A::TimeoutStop);
    // The fourth timeout resets the count and raises both flags in the same step, so the following
    // step already answers Stop.
    EXPECT_EQ(s.timeoutCount, 0);
    EXPECT_TRUE(s.reconnectPending);
    EXPECT_TRUE(s.stopRequested);
    EXPECT_EQ(enginePollStep(s, q, in, now).action, A::Stop);
}

TEST(PollStep, GoodExtendedAnswerClearsTheTimeoutCount)
{
    // Three timeouts bring the clock to 1303, one short of the stop. The answer at 1308 clears the
    // count through answer(), so the timeout at 1424 is a first one again and gives Continue
    // instead of TimeoutStop.
    EnginePollState s;
    ControlQueue q;
    EnginePollInputs in;
    in.timeoutMs = 100;
    in.vzMs = 10;
    Millis now = 1000;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(run(s, q, in, now).action, A::Send);
        now += 101;
        ASSERT_EQ(enginePollStep(s, q, in, now).action, A::Continue);
    }
    EXPECT_EQ(s.timeoutCount, 3);
    ASSERT_EQ(run(s, q, in, now).action, A::Send);
    answer(s, E, now + 5);
    EXPECT_EQ(s.timeoutCount, 0);
    // Steps past the W that the answer started: 1308 + 10 = 1318, and the clock now reads 1323.
    now += 20;
    ASSERT_EQ(run(s, q, in, now).action, A::Send);
    now += 101;
    EXPECT_EQ(enginePollStep(s, q, in, now).action, A::Continue);
    EXPECT_FALSE(s.reconnectPending);
}

// A stop request does not cut an exchange short. It is held back first by the outstanding answer
// and then by W, which ends at 1010 + 30 = 1040.
TEST(PollStep, StopWaitsForTheAnswerAndW)
{
    EnginePollState s;
    ControlQueue q;
    EnginePollInputs in;
    in.vzMs = 30;
    ASSERT_EQ(run(s, q, in, 1000).action, A::Send);
    s.stopRequested = true;
    EXPECT_EQ(run(s, q, in, 1005).action, A::Wait); // still awaiting
    answer(s, E, 1010);
    PollDecision d = run(s, q, in, 1011);
    EXPECT_EQ(d.action, A::Wait);
    EXPECT_EQ(*d.nextCheck, 1040);
    EXPECT_EQ(run(s, q, in, 1040).action, A::Stop);
}

// A command queued during the diagnostics exchange does not jump the queue: the ADC request, held
// until 1010 + 40 = 1050, still goes first. The command follows at 1060 without a further wait,
// because the ADC answer starts no new W.
TEST(PollStep, ControlQueuedAtSlotOneIsSentAtSlotFiveAfterW)
{
    EnginePollState s;
    ControlQueue q;
    EnginePollInputs in;
    in.vzMs = 40;
    in.adcWindowOpen = true;
    ASSERT_EQ(run(s, q, in, 1000).request, E);
    answer(s, E, 1010);
    q.openSetValue(10);
    q.applyValue(133);
    PollDecision d = run(s, q, in, 1020); // ADC slot waits for W
    ASSERT_EQ(d.action, A::Wait);
    d = run(s, q, in, 1050);
    ASSERT_EQ(d.request, ADC);
    answer(s, ADC, 1060);
    d = run(s, q, in, 1060);
    ASSERT_EQ(d.action, A::Send);
    // 133 is 0x85, carried as 00 85 before the checksum 86. Sending also takes the command off the
    // queue, so it is not repeated in the next round.
    EXPECT_EQ(d.request, QByteArray::fromHex("8510F1304407008586"));
    EXPECT_FALSE(q.snapshot().pending);
    EXPECT_FALSE(q.snapshot().apply);
}

// The queued clear must not take a slot while the window is closed. Rounds are 200 ms apart, which
// leaves 190 ms after each answer for the default W.
TEST(PollStep, StoredCodesAreNotRequestedWhileTheWindowIsClosed)
{
    EnginePollState s;
    ControlQueue q;
    q.queueErrorsClear();
    EnginePollInputs in; // errors window closed
    for (int i = 0; i < 6; ++i) {
        PollDecision d = run(s, q, in, 1000 + i * 200);
        ASSERT_EQ(d.action, A::Send);
        EXPECT_EQ(d.request, E);
        answer(s, E, 1000 + i * 200 + 10);
    }
}

// The errors window's requests and the control commands never leak into each other.
TEST(PollStep, ClearOfCodesAndControlCommandsStayApart)
{
    EnginePollState s;
    ControlQueue q;
    EnginePollInputs in;
    in.errorsWindowOpen = true;
    // No W, so each of the eight steps below has to give a Send.
    in.vzMs = 0;
    // The ignition dialog was used and closed: a release went out earlier.
    q.openSetValue(10);
    q.closeDialog();
    ControlQueue::Snapshot taken;
    // Takes the release out of the queue by hand, as if it had been sent. Otherwise it would show
    // up among the requests collected below.
    ASSERT_TRUE(q.takeControl(taken));
    // Now "Стерти помилки": exactly one clear, and no control request.
    q.queueErrorsClear();
    std::vector<QByteArray> sent;
    for (int i = 0; i < 8; ++i) {
        PollDecision d = run(s, q, in, 1000 + i);
        ASSERT_EQ(d.action, A::Send);
        sent.push_back(d.request);
        answer(s, d.request, 1000 + i);
        // Only the answer to the read is reported to the queue. The read that follows the clear
        // was never queued by the test, and errorsAnswered() is what keeps it from repeating in
        // later rounds.
        if (d.request == ERR || d.request == kline::clearTroubleCodes())
            if (d.request == ERR)
                q.errorsAnswered();
    }
    const std::vector<QByteArray> expected{E, kline::clearTroubleCodes(), E, ERR, E, E, E, E};
    EXPECT_EQ(sent, expected);
}

// The value and state count only where apply is set. The value is the raw number put on the line,
// and applyAfter is the apply flag expected once the command has been taken.
struct ControlCase {
    const char *name;
    int type;
    bool apply, release;
    int value, state;
    const char *requestHex;
    bool applyAfter;
};

class ControlRequests : public ::testing::TestWithParam<ControlCase> {};

// Brings the queue into the wanted state through the calls a dialog makes, then takes the snapshot
// and builds the request from it, without the poll step.
TEST_P(ControlRequests, Slot5ChoosesTheRequest)
{
    const auto &c = GetParam();
    ControlQueue q;
    if (c.type == 1) {
        q.openCalibration();
        q.setCalibrationApply(c.apply);
        q.calibrationButton();
    } else if (c.type == 18) {
        q.clearAdaptation();
    } else if (kline::controlIsOnOff(c.type)) {
        q.openOnOff(c.type);
        // Starts from the opposite state, so that the toggle lands on the wanted one: for pumpOn 1
        // ^ 1 = 0, toggled to 1.
        q.setOnOffState(c.state ^ 1);
        if (c.apply)
            q.toggleOnOff();
    } else {
        q.openSetValue(c.type);
        if (c.apply)
            q.applyValue(c.value);
    }
    // Comes last, because closing replaces the request that opening the dialog has queued.
    if (c.release)
        q.closeDialog();
    ControlQueue::Snapshot taken;
    ASSERT_TRUE(q.takeControl(taken));
    EXPECT_EQ(controlRequestFor(taken).toHex().toUpper(), QByteArray(c.requestHex));
    EXPECT_EQ(q.snapshot().apply, c.applyAfter);
    EXPECT_FALSE(q.snapshot().pending);
}

// Negative values travel as 16-bit two's complement, high byte first: -5 is FF FB, and 850 is 03
// 52.
INSTANTIATE_TEST_SUITE_P(
    Types, ControlRequests,
    ::testing::Values(ControlCase{"calStart", 1, false, false, 0, 0, "8210F13110C4", false},
                      ControlCase{"calAccept", 1, true, false, 0, 0, "8210F13111C5", false},
                      ControlCase{"idleRead", 2, false, false, 0, 0, "8510F13042010000F9", false},
                      ControlCase{"idleWrite", 2, true, false, 850, 0, "8510F1304208035255", false},
                      // closing the idle-speed dialog sends a read, not a release
                      ControlCase{"idleClose", 2, false, true, 0, 0, "8510F13042010000F9", false},
                      ControlCase{"g0xxRead", 3, false, false, 0, 0, "8510F1306101000018", false},
                      ControlCase{"g0bRead", 4, false, false, 0, 0, "8510F130630100001A", false},
                      ControlCase{"pumpOn", 5, true, false, 0, 1, "8510F13009060100C6", false},
                      ControlCase{"pumpRelease", 5, false, true, 0, 0, "8510F13009000000BF", false},
                      ControlCase{"lampRead", 6, false, false, 0, 0, "8510F1300C010000C3", false},
                      ControlCase{"valveMinus5", 9, true, false, -5, 0, "8510F1304107FFFBF8", false},
                      ControlCase{"angleRelease", 10, false, true, 0, 0, "8510F13044000000FA", false},
                      ControlCase{"angle133", 10, true, false, 133, 0, "8510F1304407008586", false},
                      ControlCase{"fuel54", 11, true, false, 54, 0, "8510F1304307003636", false},
                      ControlCase{"inj4Read", 15, false, false, 0, 0, "8510F13004010000BB", false},
                      ControlCase{"coil2Release", 17, false, true, 0, 0, "8510F13006000000BC", false},
                      ControlCase{"adapt", 18, false, false, 0, 0, "8210F13130E4", false},
                      ControlCase{"purgeRead", 19, false, false, 0, 0, "8510F1305101000008", false}),
    [](const auto &info) { return std::string(info.param.name); });

// The last byte is the low 8 bits of the sum of the bytes before it. For identification 9A: 82 +
// 10 + F1 + 1A + 9A = 237 hex, which leaves 37.
TEST(KLine, FixedRequestsCarryTheirChecksums)
{
    for (const QByteArray &r : {kline::startCommunication(), kline::stopCommunication(), kline::speedSwitch38400(),
                                kline::speedSwitch57600(), E, N, ADC, SRV, ERR, CUR, kline::clearTroubleCodes(),
                                kline::calibrationStart(), kline::calibrationAccept(), kline::clearAdaptation()})
        EXPECT_EQ(kline::checksum(r.left(r.size() - 1)), std::uint8_t(r.back())) << r.toHex().constData();
    EXPECT_EQ(kline::readIdentification(0x9A), QByteArray::fromHex("8210F11A9A37"));
    EXPECT_EQ(kline::readIdentification(0x91), QByteArray::fromHex("8210F11A912E"));
}

// The expected labels begin with a blank, and a request without a label gives an empty string.
TEST(KLine, LabelsNameTheirRequests)
{
    EXPECT_EQ(kline::requestLabel(kline::controlRequest(12, kline::ControlMode::Write, 0, 1)),
              QStringLiteral(" Форсунка №1 керування"));
    EXPECT_EQ(kline::requestLabel(kline::stopCommunication()), QStringLiteral(" StopCommunic"));
    EXPECT_EQ(kline::requestLabel(N), QStringLiteral(" Запит на діагностику."));
    EXPECT_TRUE(kline::requestLabel(kline::startCommunication()).isEmpty());
}

} // namespace
