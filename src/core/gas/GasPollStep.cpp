#include "core/gas/GasPollStep.h"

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
            const Millis due = s.lastAnswerTick + vzMs;
            if (elapsedMs(now, s.lastAnswerTick) < vzMs)
                return {GasPollAction::None, due};
            if (s.slot == 1) {
                s.readyToSend = false;
                s.rxBuffer.clear();
                const GasRequest req = gasDiagnosticRequest(extended);
                s.request = req.bytes;
                s.requestLabel = req.label;
                ++s.slot;
                markSent(s, now);
                return {GasPollAction::SendDiagnostic, now + timeoutMs + 1};
            }
            const bool pending = s.commandPending;
            ++s.slot;
            if (pending) {
                s.commandPending = false;
                s.readyToSend = false;
                s.rxBuffer.clear();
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
        if (elapsedMs(now, s.lastRequestTick) > timeoutMs)
            return {GasPollAction::Recover, std::nullopt};
        return {GasPollAction::None, s.lastRequestTick + timeoutMs + 1};
    }
    return {GasPollAction::None, std::nullopt};
}

GasRxResult gasReceive(GasLinkState &s, const QByteArray &incoming, Millis now)
{
    s.rxBuffer.append(incoming);
    GasRxResult r;
    if (s.rxBuffer.isEmpty())
        return r;
    const int need = (static_cast<std::uint8_t>(s.rxBuffer.at(0)) & 0x7F) + 4;
    if (s.rxBuffer.size() < need)
        return r;
    r.complete = true;
    r.frame = s.rxBuffer;
    s.awaitingAnswer = false;
    s.lastAnswerTick = now;
    std::uint8_t sum = 0;
    for (int i = 0; i + 1 < s.rxBuffer.size(); ++i)
        sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(s.rxBuffer.at(i)));
    r.valid = sum == static_cast<std::uint8_t>(s.rxBuffer.back());
    if (r.valid || s.speedConfirmed)
        s.readyToSend = true;
    return r;
}

} // namespace ventrak
