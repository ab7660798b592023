#pragma once

#include "core/serial/SerialPort.h"

#include <functional>

namespace ventrak {

// Time one byte takes on an 8N1 line: ten bit times (start, eight data,
// stop), rounded up.
qint64 byteMicros(qint32 baud);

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
// byte missing.
void readFrameRest(SerialPort &port, qint64 maxUs, const std::function<int()> &awaited,
                   const std::function<void(const QByteArray &)> &take, const std::function<bool(qint64)> &sleep,
                   qint64 graceUs = 0);

} // namespace ventrak
