/*
 * Decides what the gas link sends next and recognises the answers, working only on GasLinkState
 * and the time passed in; the caller does the port work. gasPollStep alternates command and
 * diagnostic turns, prepares the request and returns an action with the time to look again.
 * gasReceive gathers bytes until a frame ends, which stops the time-out and starts the pause
 * before the next turn. Nothing here locks the state, so both must run on one thread.
 */
#include "core/gas/GasPollStep.h"

#include "core/protocol/GasLineFrame.h"

namespace ventrak {

namespace {

void markSent(GasLinkState &s, Millis now)
{
    s.lastRequestTick = now;
    s.awaitingAnswer = true;
}

} // namespace

GasPollDecision gasPollStep(GasLinkState &s, Millis now, bool extended, int vzMs, int timeoutMs)
{
    if (s.readyToSend) {
        // A command turn with nothing queued hands over to the diagnostic
        // turn at once, so at most two turns are looked at.
        for (int turn = 0; turn < 2; ++turn) {
            if (s.slot > 1)
                s.slot = 0;
            // The pause runs from the last answer, not the last request: answered at 1000 with
            // vzMs 50, a call at 1030 waits until 1050.
            const Millis due = s.lastAnswerTick + vzMs;
            if (elapsedMs(now, s.lastAnswerTick) < vzMs)
                return {GasPollAction::None, due};
            if (s.slot == 1) {
                s.readyToSend = false;
                gasClearReceive(s);
                const GasRequest req = gasDiagnosticRequest(extended);
                s.request = req.bytes;
                s.requestLabel = req.label;
                ++s.slot;
                markSent(s, now);
                return {GasPollAction::SendDiagnostic, now + timeoutMs + 1};
            }
            const bool pending = s.commandPending;
            // The slot advances even when a command is sent, so a steady flow of commands cannot
            // starve the diagnostics.
            ++s.slot;
            if (pending) {
                s.commandPending = false;
                s.readyToSend = false;
                gasClearReceive(s);
                if (const auto req = buildGasRequest(s.command)) {
                    s.request = req->bytes;
                    s.requestLabel = req->label;
                    if (req->isMemoryWrite)
                        s.lastWrite = req->bytes;
                }
                markSent(s, now);
                return {GasPollAction::SendCommand, now + timeoutMs + 1};
            }
        }
        return {GasPollAction::None, now};
    }
    if (s.awaitingAnswer) {
        // Strictly greater, hence the + 1 in the wake times: sent at 1000 with timeoutMs 200, it
        // still waits at 1200 and recovers at 1201.
        if (elapsedMs(now, s.lastRequestTick) > timeoutMs)
            return {GasPollAction::Recover, std::nullopt};
        return {GasPollAction::None, s.lastRequestTick + timeoutMs + 1};
    }
    // Neither free to send nor timing an answer, as while the speed is negotiated: only received
    // bytes move the link on.
    return {GasPollAction::None, std::nullopt};
}

void gasClearReceive(GasLinkState &s)
{
    s.rxBuffer.clear();
    s.answerTaken = false;
}

GasRxResult gasReceive(GasLinkState &s, const QByteArray &incoming, Millis now)
{
    GasRxResult r;
    if (s.answerTaken)
        return r; // after the answer: line noise, dropped with the buffer at the next request
    s.rxBuffer.append(incoming);
    const AnswerScan scan = gasline::scanAnswer(s.rxBuffer);
    std::uint8_t &head = s.answerHeads[s.request.size() > gasline::kService
                                           ? static_cast<std::uint8_t>(s.request.at(gasline::kService))
                                           : 0];
    if (scan.kind == FrameScan::NeedMore) {
        r.awaited = bytesAwaited(scan, s.rxBuffer.size());
        const bool familiar = scan.at >= 0 && head != 0 && static_cast<std::uint8_t>(s.rxBuffer.at(scan.at)) == head;
        r.hoped = bytesHoped(scan, s.rxBuffer.size(), familiar);
        return r;
    }
    r.complete = true;
    r.frame = s.rxBuffer.mid(scan.at, scan.length);
    r.valid = scan.kind == FrameScan::Complete;
    if (r.valid)
        head = static_cast<std::uint8_t>(r.frame.at(0));
    s.answerTaken = true;
    s.awaitingAnswer = false;
    s.lastAnswerTick = now;
    // A damaged frame also ends the wait, but before the speed is confirmed it must not start
    // polling.
    if (r.valid || s.speedConfirmed)
        s.readyToSend = true;
    return r;
}

} // namespace ventrak
