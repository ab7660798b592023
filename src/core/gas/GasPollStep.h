#pragma once

#include "core/common/Clock.h"
#include "core/gas/GasCatalogue.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace ventrak {

// State of the gas link shared by the poll step and the receiver. Both run
// on the link's worker thread, so the state needs no lock.
struct GasLinkState {
    bool readyToSend = false;     // gasReadyToSend
    bool speedConfirmed = false;  // gasSpeedConfirmed
    bool awaitingAnswer = false;  // gasAwaitingAnswer
    int slot = 0;                 // gasSlot: 1 diagnostic turn, 0 command turn
    Millis lastAnswerTick = 0;    // gasLastAnswerTick
    Millis lastRequestTick = 0;   // gasLastRequestTick
    QByteArray request;           // gasRequest
    QString requestLabel;         // technology-log text of gasRequest
    QByteArray rxBuffer;          // gasRxBuffer
    // An answer was taken from rxBuffer since the last request: what follows
    // it is line noise, not another answer (cleared with the buffer).
    bool answerTaken = false;
    QByteArray lastWrite;         // gasLastWrite
    GasCommand command;           // gasCommand and the values queued with it
    bool commandPending = false;  // gasCommandPending
    // The first byte of the last valid answer to each service (0: none yet
    // this session): an answer that begins so is slept through whole.
    std::array<std::uint8_t, 256> answerHeads{};
};

enum class GasPollAction {
    None,           // nothing to send now
    SendDiagnostic, // state.request holds the diagnostic request
    SendCommand,    // state.request holds the command's request (or the previous one)
    Recover,        // time-out: reopen the port, then set readyToSend
};

struct GasPollDecision {
    GasPollAction action = GasPollAction::None;
    // When the step is next worth calling if nothing arrives before; none
    // while only an answer or a queued command can change anything.
    std::optional<Millis> wakeAt;
};

// One poll step. On a send it has already updated the state (request, ticks,
// flags, receive buffer); the caller clears the port, writes state.request
// and logs it.
GasPollDecision gasPollStep(GasLinkState &state, Millis now, bool extended, int vzMs, int timeoutMs);

// Receiver: what one receive event made of the buffer.
struct GasRxResult {
    bool complete = false; // an answer was taken, at the length its header gives
    bool valid = false;    // and its checksum is right there
    QByteArray frame;      // that answer alone: no byte before or after it
    // Not complete yet: the fewest bytes still to come before the buffer can
    // hold an answer (its header gives them); 0 once the answer was taken.
    int awaited = 0;
    // What may be slept through before reading again: `awaited`, or the
    // whole answer when it begins as the last answer to its service did.
    int hoped = 0;
};

// Appends the bytes and, once an answer is complete, takes it and updates
// the flags and ticks. Noise before the answer is skipped (the gas line
// resynchronises on a header 80+n F1 10 with its checksum); bytes after it
// are dropped until the next request clears the buffer. A valid frame
// releases the poll step; a bad one only after the speed was confirmed.
GasRxResult gasReceive(GasLinkState &state, const QByteArray &incoming, Millis now);
// The buffer emptied for a new request (or a reopened port).
void gasClearReceive(GasLinkState &state);

} // namespace ventrak
