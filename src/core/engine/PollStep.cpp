/*
 * Decides, one call at a time, what the engine link does next. The state's flags say whether a
 * request may go out or an answer is awaited; a send gives up the turn, and within the step only a
 * time-out returns it. Slots run in a fixed order, and one with nothing to ask returns Continue,
 * so the caller loops until a Send, a Wait or a stop comes back.
 */
#include "core/engine/PollStep.h"

#include "core/engine/KLine.h"

namespace ventrak {

// Release counts only for types that get past the early returns: types 1 to 4 and 18 ignore it.
// Type 18 ignores apply too. Type 7 with both release and apply set gives a Release request.
QByteArray controlRequestFor(const ControlQueue::Snapshot &c)
{
    using kline::ControlMode;
    const int t = c.type;
    if (t == 1)
        return kline::controlRequest(1, c.apply ? ControlMode::Write : ControlMode::Read);
    if (t == 18)
        return kline::clearAdaptation();
    if (t >= 2 && t <= 4)
        return kline::controlRequest(t, c.apply ? ControlMode::Write : ControlMode::Read, c.value);
    if (c.release)
        return kline::controlRequest(t, ControlMode::Release);
    return kline::controlRequest(t, c.apply ? ControlMode::Write : ControlMode::Read, c.value, c.onOffState);
}

PollDecision enginePollStep(EnginePollState &s, ControlQueue &queue, const EnginePollInputs &in, Millis now)
{
    using A = PollDecision::Action;
    PollDecision d;

    // Inclusive, to agree with waitEnd: an answer at tick 1000 with vzMs 100 ends the wait at
    // 1100.
    const bool waitOver = !s.lastAnswerTick || elapsedMs(now, *s.lastAnswerTick) >= in.vzMs;
    const std::optional<Millis> waitEnd
        = s.lastAnswerTick ? std::optional<Millis>(*s.lastAnswerTick + in.vzMs) : std::nullopt;
    const auto waitForW = [&] {
        d.action = A::Wait;
        d.nextCheck = waitEnd;
        return d;
    };
    const auto send = [&](QByteArray request) {
        s.readyToSend = false;
        s.lastRequestTick = now;
        s.awaitingAnswer = true;
        d.action = A::Send;
        d.request = std::move(request);
        // One past the limit because the time-out test is strict: sent at 1000 with timeoutMs 500,
        // the request expires at 1501, not 1500.
        d.nextCheck = now + in.timeoutMs + 1;
        return d;
    };
    const auto advance = [&] {
        ++s.slot;
        d.action = A::Continue;
        return d;
    };

    if (s.readyToSend && now < s.readyNotBefore) {
        d.action = A::Wait;
        d.nextCheck = s.readyNotBefore;
        return d;
    }

    if (s.readyToSend) {
        if (s.stopRequested) {
            if (!waitOver)
                return waitForW();
            d.action = A::Stop;
            return d;
        }
        if (s.slot > 5)
            s.slot = 0;
        const auto q = queue.snapshot();
        switch (s.slot) {
        case 0:
            if (!waitOver)
                return waitForW();
            ++s.slot;
            return send(in.normalTableLoaded ? kline::normalDiagnostics() : kline::extendedDiagnostics());
        case 1:
            // Need is tested before W, so a skipped slot costs no waiting. A wait keeps the slot,
            // and the test runs again at the next call.
            if (!(in.adcWindowOpen || q.throttleCalibrationMode))
                return advance();
            if (!waitOver)
                return waitForW();
            ++s.slot;
            return send(kline::adcValues());
        case 2:
            if (!in.serviceWindowOpen)
                return advance();
            if (!waitOver)
                return waitForW();
            ++s.slot;
            return send(kline::serviceRecords());
        case 3:
            if (!(in.errorsWindowOpen && q.errorsPending))
                return advance();
            if (!waitOver)
                return waitForW();
            ++s.slot;
            return send(queue.takeErrorsClear() ? kline::clearTroubleCodes() : kline::readTroubleCodes());
        case 4:
            if (!in.currentErrorsWindowOpen)
                return advance();
            if (!waitOver)
                return waitForW();
            ++s.slot;
            return send(kline::currentErrors());
        default: { // 5
            if (q.pending && q.type >= 1 && q.type <= 19) {
                if (!waitOver)
                    return waitForW();
                ControlQueue::Snapshot command;
                if (queue.takeControl(command)) {
                    s.slot = 6;
                    const QByteArray request = controlRequestFor(command);
                    if (!request.isEmpty())
                        return send(request);
                    // This moves the slot from 6 to 7, which the check for values above 5 wraps to
                    // 0 as well.
                    return advance();
                }
            }
            s.slot = 6;
            d.action = A::Continue;
            return d;
        }
        }
    }

    if (s.awaitingAnswer) {
        if (elapsedMs(now, s.lastRequestTick) > in.timeoutMs) {
            // The slot moved on at the send, so a lost request is not repeated at once. Time-outs
            // one to three only count; the fourth clears the counter and requests the stop.
            s.timeoutCount = (s.timeoutCount + 1) & 0xFF;
            s.readyToSend = true;
            if (s.timeoutCount >= 4) {
                s.timeoutCount = 0;
                s.reconnectPending = true;
                s.stopRequested = true;
                d.action = A::TimeoutStop;
                return d;
            }
            d.action = A::Continue;
            return d;
        }
        d.action = A::Wait;
        d.nextCheck = s.lastRequestTick + in.timeoutMs + 1;
        return d;
    }

    d.action = A::Wait;
    return d;
}

} // namespace ventrak
