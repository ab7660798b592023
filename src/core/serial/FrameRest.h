#pragma once

#include "core/serial/SerialPort.h"

#include <algorithm>
#include <functional>

namespace ventrak {

// Time one byte takes on an 8N1 line: ten bit times (start, eight data,
// stop), rounded up.
qint64 byteMicros(qint32 baud);

// How much later than its rate a line hands over the last bytes of what it
// is sending: a USB adapter's frames, a simulator's ticks, the scheduler.
// Learnt from the frames read, so that the one sleep through a frame's rest
// ends when its last byte is there. Without it the sleep ended just before,
// and the byte or two still on their way cost another wake-up, two or three
// a frame on a paced line; each costs more than the reads it spares where a
// wake-up is dear (a virtual machine).
class LineLag {
public:
    // A line later than this is not late but bursty (an adapter at its
    // factory latency timer, a scheduler hiccup): that is not learnt, and
    // the follow-up sleeps stay the answer to it.
    static constexpr qint64 kMaxUs = 3000;

    // What to add to a sleep through bytes that are on their way.
    qint64 us() const { return m_us; }
    // A run of bytes slept through came `lateUs` past its byte time. Kept
    // with a quarter more (at most kMaxUs), so a line late by about the same
    // each time is slept through in one go for a while before the lag is
    // tried lower.
    void late(qint64 lateUs);
    // A run came within the lag: try a little less next time, so that one
    // late frame (a scheduler hiccup) does not delay every later answer.
    void onTime() { m_us -= m_us / 32 + (m_us > 0 ? 1 : 0); }
    void reset() { m_us = 0; }

private:
    qint64 m_us = 0;
};

// How long after a request its answer is whole, learnt from the answers
// read: a link that knows it sleeps from the request to then and reads the
// answer at once, instead of waking at its first byte and again at its end.
//
// Only a line whose answers come steadily is slept through: one that hands
// bytes over in bursts (an adapter at its factory latency timer) finishes an
// answer anywhere within a burst's time, and a sleep to the latest time seen
// would hold most answers back. So the time is taken from answers the link
// was woken by, and slept through only after a few of them came within a
// millisecond of each other; every few requests one is left to wake the link
// again, which keeps the time and the steadiness measured. A sleep ends a
// little past the time learnt and is tried a little earlier at every answer
// found whole at the wake: an answer that came earlier waits at most that
// margin, one that comes later is waited for as before and teaches the new
// time.
class AnswerDue {
public:
    static constexpr qint64 kMarginUs = 300;  // past the latest answer measured
    static constexpr qint64 kStepUs = 30;     // earlier at every answer found whole at the wake
    static constexpr qint64 kSteadyUs = 1000; // answers this close to each other come steadily
    static constexpr int kSteadyAnswers = 3;  // measured so close in a row before any is slept through
    static constexpr int kMeasureEvery = 8;   // of the requests slept through, one wakes the link

    // For the request just written: how long after it to sleep (0: let the
    // answer wake the link, and measure it).
    qint64 next();
    // The answer was whole `us` after its request, and the link knew it
    // then: woken by it, or having waited on past the time slept to.
    void measured(qint64 us);
    // The answer was whole already when the link woke.
    void wholeAtWake() { m_us = std::max<qint64>(1, m_us - kStepUs); }
    // Nothing of it had come when the link woke: no longer steady.
    void missed() { m_steady = 0; }
    void reset() { *this = AnswerDue(); }

private:
    qint64 m_us = 0;   // the time slept to
    qint64 m_last = 0; // the last answer measured
    int m_steady = 0;  // answers in a row measured within kSteadyUs of the one before
    int m_sleeps = 0;  // requests slept through since the last measured
};

// The rest of a frame whose header has told its length, taken in one read.
//
// At a line's pace a port wakes its reader at every byte (a USB adapter in
// low-latency mode, a pseudo-terminal): a hundred wake-ups and reads for one
// engine answer. How long the rest takes is known from the rate, so the
// reader sleeps through it once and then reads it whole; a read that brings
// only part of it is followed by a sleep for what is still missing.
//
// awaited(): bytes still needed (0: the frame is whole or judged); take():
// hands over what a read brought; sleep(us): sleeps in the kernel, false when
// cut short (a stop or exit). Returns when nothing more is awaited, when a
// read found nothing (the line paused, before an answer or for good: the
// next byte wakes the reader through its event loop again, and the time-out
// stays the poll step's), after `maxUs` in all (what is left of the answer's
// time-out) or when a sleep was cut short. A port whose bytes do not gather
// while its thread sleeps is left to its events.
//
// graceUs lengthens the first sleep, for bytes whose exact arrival nothing
// waits on (the echo: the answer follows only after the unit's pause). A
// line delivers up to a millisecond late (a USB adapter's frames, a
// simulator's ticks); the grace spares the read that would find the last
// byte missing. `lag`, when given, is the line's lateness learnt so far: it
// lengthens every sleep through bytes newly known to be coming (not the
// follow-up sleeps for bytes the line still owes) and learns from how late
// they came. `nowUs` is the steady clock in microseconds (tests give their own).
void readFrameRest(SerialPort &port, qint64 maxUs, const std::function<int()> &awaited,
                   const std::function<void(const QByteArray &)> &take, const std::function<bool(qint64)> &sleep,
                   qint64 graceUs = 0, LineLag *lag = nullptr, const std::function<qint64()> &nowUs = {});

} // namespace ventrak
