#pragma once

#include "core/common/Clock.h"
#include "core/engine/ControlQueue.h"

#include <QByteArray>

#include <optional>

namespace ventrak {

// State of the engine link the poll step works on. Owned by the link worker.
struct EnginePollState {
    bool readyToSend = true;      // engineReadyToSend
    bool awaitingAnswer = false;  // engineAwaitingAnswer
    bool stopRequested = false;   // engineStopRequested (copied in from the UI's atomic)
    bool reconnectPending = false; // engineReconnectPending
    // engineLastAnswerTick: no extended answer yet means every wait is over.
    std::optional<Millis> lastAnswerTick;
    Millis lastRequestTick = 0;   // engineLastRequestTick
    // Before this tick the turn is not handed back (the pause after a clear
    // of trouble codes, taken without blocking the worker).
    Millis readyNotBefore = 0;
    int timeoutCount = 0;         // engineTimeoutCount
    int slot = 0;                 // engineSlot, 0..5 (6 wraps at the next step)
};

// What the windows ask for, read by each step.
struct EnginePollInputs {
    bool normalTableLoaded = false;
    bool adcWindowOpen = false;
    bool serviceWindowOpen = false;
    bool errorsWindowOpen = false;
    bool currentErrorsWindowOpen = false;
    int vzMs = 100;
    int timeoutMs = 500;
};

struct PollDecision {
    enum class Action {
        Wait,           // nothing now; call again at `nextCheck` (or on an event)
        Continue,       // the slot advanced without sending: call again at once
        Send,           // write `request` and call again on the answer
        Stop,           // run the stop procedure
        TimeoutStop,    // fourth time-out: make the stop request (status, menus), then call again
    };
    Action action = Action::Wait;
    QByteArray request;
    // When the step is next worth calling if nothing arrives; nullopt: only an event helps.
    std::optional<Millis> nextCheck;
};

// One poll step: the rotation of six slots, the wait W (vzMs since the last
// extended answer), the time-out rule and its counter. Pure: no I/O, only the
// state, the queue and the clock. On Send the state is already updated as
// sending requires (ready 0, awaiting 1, request tick = now).
PollDecision enginePollStep(EnginePollState &state, ControlQueue &queue, const EnginePollInputs &in, Millis now);

// The request slot 5 sends for a taken control command.
QByteArray controlRequestFor(const ControlQueue::Snapshot &command);

} // namespace ventrak
