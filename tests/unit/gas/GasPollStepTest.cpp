/*
 * Drives the gas poll cycle through two functions over one GasLinkState, with the time passed in
 * as a number, so no test has to sleep. gasPollStep decides at a given tick whether to stay idle,
 * send a diagnostic, send a queued command or recover, and can name the tick at which to be called
 * next. gasReceive gathers answer bytes, checks the frame and hands the turn back to the poll. The
 * two meet only in the state, so the tests call them in turn with rising ticks, or set the flags
 * by hand where an answer is skipped.
 */
#include "core/protocol/GasLineFrame.h"
#include "core/gas/GasPollStep.h"

#include <gtest/gtest.h>

using namespace ventrak;

namespace {

// fromHex skips characters that are not hex digits, so the literals may hold spaces between bytes.
QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text)); }

constexpr int kVz = 100;
constexpr int kTimeout = 500;

// A link just after the speed answer at t = 1000.
GasLinkState connectedAt(Millis t)
{
    GasLinkState s;
    s.readyToSend = true;
    s.speedConfirmed = true;
    // The wait before a request counts from this tick: with kVz = 100 a state made at 1000 may
    // first send at 1100.
    s.lastAnswerTick = t;
    return s;
}

TEST(GasPollStep, IdleUntilReadyAndNoWakeWithoutAnAnswerToWaitFor)
{
    GasLinkState s;
    // 5000 is past both the wait and the time-out, yet the fresh state is not ready to send and
    // has no request in flight, so there is no moment to wake for.
    const auto d = gasPollStep(s, 5000, true, kVz, kTimeout);
    EXPECT_EQ(d.action, GasPollAction::None);
    EXPECT_FALSE(d.wakeAt.has_value());
}

TEST(GasPollStep, DiagnosticsFollowEachAnswerAfterTheWait)
{
    for (bool extended : {true, false}) {
        GasLinkState s = connectedAt(1000);
        // Before gasVzMs has passed nothing goes out; the step names the moment.
        auto d = gasPollStep(s, 1099, extended, kVz, kTimeout);
        EXPECT_EQ(d.action, GasPollAction::None);
        ASSERT_TRUE(d.wakeAt);
        EXPECT_EQ(*d.wakeAt, 1100);
        // Left in the buffer, these bytes would stand ahead of the coming answer, so sending has
        // to empty it.
        s.rxBuffer = "stale";
        d = gasPollStep(s, 1100, extended, kVz, kTimeout);
        EXPECT_EQ(d.action, GasPollAction::SendDiagnostic);
        // The last byte is the sum of the others modulo 256: 82+10+F1+21+01 = 1A5 gives A5, and
        // with 02 in place of 01 it is A6.
        EXPECT_EQ(s.request, extended ? hex("8210F12101A5") : hex("8210F12102A6"));
        EXPECT_TRUE(s.rxBuffer.isEmpty());
        EXPECT_FALSE(s.readyToSend);
        EXPECT_TRUE(s.awaitingAnswer);
        EXPECT_EQ(s.lastRequestTick, 1100);
        EXPECT_EQ(*d.wakeAt, 1100 + kTimeout + 1);
        // The answer comes; the next request again waits gasVzMs.
        const QByteArray answer = gasline::withChecksum(hex("81F11021"));
        // The next wait runs from this answer and not from the request: 1130 + 100 = 1230.
        const auto r = gasReceive(s, answer, 1130);
        EXPECT_TRUE(r.valid);
        d = gasPollStep(s, 1131, extended, kVz, kTimeout);
        EXPECT_EQ(d.action, GasPollAction::None);
        EXPECT_EQ(*d.wakeAt, 1230);
        EXPECT_EQ(gasPollStep(s, 1230, extended, kVz, kTimeout).action, GasPollAction::SendDiagnostic);
    }
}

TEST(GasPollStep, QueuedCommandAlternatesWithDiagnostics)
{
    GasLinkState s = connectedAt(1000);
    // Slot 0 is a command turn. Sending the command moves it to 1, the diagnostic after it to 2,
    // and from 2 a command may go out again.
    s.slot = 0;
    s.command.command = 24;
    s.commandPending = true;
    auto d = gasPollStep(s, 1100, true, kVz, kTimeout);
    EXPECT_EQ(d.action, GasPollAction::SendCommand);
    EXPECT_EQ(s.request, hex("8210F1010185"));
    EXPECT_FALSE(s.commandPending);
    EXPECT_EQ(s.slot, 1);
    // The command stays set after sending: windows that only change the mode rely on it.
    EXPECT_EQ(s.command.command, 24);
    gasReceive(s, gasline::withChecksum(hex("81F11001")), 1150);
    d = gasPollStep(s, 1250, true, kVz, kTimeout);
    EXPECT_EQ(d.action, GasPollAction::SendDiagnostic);
    EXPECT_EQ(s.slot, 2);
    gasReceive(s, gasline::withChecksum(hex("81F11021")), 1300);
    // Nothing queued: the command turn passes straight to the diagnostic turn.
    d = gasPollStep(s, 1400, true, kVz, kTimeout);
    EXPECT_EQ(d.action, GasPollAction::SendDiagnostic);
    EXPECT_EQ(s.slot, 2);
}

TEST(GasPollStep, MemoryWritesAreKeptForTheWriteCheckOthersAreNot)
{
    GasLinkState s = connectedAt(0);
    s.command.command = 21;
    s.command.write = true;
    s.commandPending = true;
    gasPollStep(s, 100, true, kVz, kTimeout);
    EXPECT_TRUE(s.lastWrite.isEmpty()); // clearing errors carries no mark

    // Set by hand in place of an answer; lastAnswerTick stays 0, so at 200 the wait is already
    // over.
    s.readyToSend = true;
    s.slot = 0;
    s.command.command = 1;
    s.commandPending = true;
    gasPollStep(s, 200, true, kVz, kTimeout);
    EXPECT_EQ(s.lastWrite, s.request);
    // Copied because the read below replaces s.request; only a saved value can show that lastWrite
    // stood still.
    const QByteArray configWrite = s.lastWrite;

    s.readyToSend = true;
    s.slot = 0;
    s.command.write = false;
    s.commandPending = true;
    gasPollStep(s, 300, true, kVz, kTimeout);
    EXPECT_EQ(s.lastWrite, configWrite); // a read leaves the copy alone
}

TEST(GasPollStep, CommandWithoutACatalogueRowResendsThePreviousRequest)
{
    GasLinkState s = connectedAt(0);
    // Slot 1 goes to the diagnostic turn, which leaves a request and a label for the command below
    // to fall back on.
    s.slot = 1;
    gasPollStep(s, 100, false, kVz, kTimeout);
    const QByteArray previous = s.request;
    const QString previousLabel = s.requestLabel;
    s.readyToSend = true;
    s.command.command = 13;
    s.command.write = false;
    s.commandPending = true;
    // No bytes can be built for this command, but the turn still puts a request on the line and
    // waits for its answer.
    const auto d = gasPollStep(s, 300, false, kVz, kTimeout);
    EXPECT_EQ(d.action, GasPollAction::SendCommand);
    EXPECT_EQ(s.request, previous);
    EXPECT_EQ(s.requestLabel, previousLabel);
    EXPECT_TRUE(s.awaitingAnswer);
}

TEST(GasPollStep, TimeOutAfterStrictlyMoreThanTheLimit)
{
    GasLinkState s = connectedAt(0);
    s.slot = 1;
    gasPollStep(s, 100, true, kVz, kTimeout);
    // 600 - 100 = 500 only equals the limit and still waits; at 601 the difference is 501 and the
    // step recovers.
    auto d = gasPollStep(s, 100 + kTimeout, true, kVz, kTimeout);
    EXPECT_EQ(d.action, GasPollAction::None);
    EXPECT_EQ(*d.wakeAt, 100 + kTimeout + 1);
    d = gasPollStep(s, 101 + kTimeout, true, kVz, kTimeout);
    EXPECT_EQ(d.action, GasPollAction::Recover);
}

TEST(GasReceive, AssemblesSplitFramesAndTakesTheFrameAtItsHeaderLength)
{
    GasLinkState s;
    s.speedConfirmed = true;
    s.awaitingAnswer = true;
    const QByteArray frame = gasline::withChecksum(hex("85F11041 03 01 00 05"));
    // Header 0x85 announces five data bytes, so the frame is 3 + 5 + 1 = 9 bytes long and its
    // first three cannot complete it.
    auto r = gasReceive(s, frame.left(3), 10);
    EXPECT_FALSE(r.complete);
    EXPECT_TRUE(s.awaitingAnswer);
    r = gasReceive(s, frame.mid(3), 20);
    EXPECT_TRUE(r.complete);
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(r.frame, frame);
    EXPECT_FALSE(s.awaitingAnswer);
    // The tick of the piece that completed the frame, not that of the first piece at 10.
    EXPECT_EQ(s.lastAnswerTick, 20);
    EXPECT_TRUE(s.readyToSend);
    // Bytes after the taken frame are line noise: no second frame, no
    // failed check, until the next request clears the buffer.
    s.readyToSend = false;
    r = gasReceive(s, hex("00"), 30);
    EXPECT_FALSE(r.complete);
    EXPECT_FALSE(s.readyToSend);
    EXPECT_EQ(s.lastAnswerTick, 20);
    gasClearReceive(s);
    r = gasReceive(s, hex("13") + frame, 40); // noise before the next answer
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(r.frame, frame);
}

TEST(GasReceive, BadChecksumReleasesThePollOnlyOnceTheSpeedIsConfirmed)
{
    for (bool confirmed : {false, true}) {
        GasLinkState s;
        s.speedConfirmed = confirmed;
        s.awaitingAnswer = true;
        QByteArray frame = gasline::withChecksum(hex("82F11011F0"));
        // Only the checksum is off by one; the length still fits, so the frame counts as complete
        // but not as valid.
        frame[frame.size() - 1] = static_cast<char>(frame.back() + 1);
        const auto r = gasReceive(s, frame, 5);
        EXPECT_TRUE(r.complete);
        EXPECT_FALSE(r.valid);
        EXPECT_FALSE(s.awaitingAnswer);
        // A failed answer ends the wait either way, but before the speed is confirmed it does not
        // let the next request out.
        EXPECT_EQ(s.readyToSend, confirmed);
    }
}

TEST(GasReceive, EmptyInputOnEmptyBufferDoesNothing)
{
    GasLinkState s;
    const auto r = gasReceive(s, QByteArray(), 5);
    EXPECT_FALSE(r.complete);
    // Still 0 and not 5: a call that brings no bytes must not restart the wait before the next
    // request.
    EXPECT_EQ(s.lastAnswerTick, 0);
}

} // namespace
