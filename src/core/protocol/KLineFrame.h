#pragma once

// The engine K-Line (KWP2000 as the "Мікас" ECUs speak it): checksum and
// frame scan, pure functions over bytes. A message is a format byte 0x80 + L
// (L = 1..63 bytes of service id and data), target, source, the L bytes and
// the checksum; or format 0x80, target, source, a length byte L (1..255), the
// L bytes and the checksum. The checksum is the 8-bit sum of every byte
// before it.

#include "core/protocol/FrameScan.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace ventrak::kline {

// 8-bit sum of every byte.
std::uint8_t checksum(QByteArrayView bytes);
// The message with its checksum appended.
QByteArray withChecksum(QByteArray message);

// One message starting at bytes[0], its length taken from its own header.
FrameScan scanFrame(QByteArrayView bytes);

// The answer to `request` in a receive buffer that holds the adapter's echo
// of the request first. Bytes before the echo (the tail of an earlier answer,
// line noise) are skipped, as is noise between the echo and the answer; the
// answer is taken at the length its header gives and everything after it is
// left out. `at` indexes the answer's format byte in `rx`.
AnswerScan scanAnswer(QByteArrayView request, QByteArrayView rx);
// How many bytes are known to be on their way while scanAnswer needs more:
// the rest of the echo (the adapter returns what was written at once), then
// what the answer's header still asks for; 0 once the echo is in and no
// answer has begun, and when the scan has its verdict. Never more than the
// scan needs before its verdict.
int bytesAwaited(QByteArrayView request, QByteArrayView rx, const AnswerScan &scan);
// What a receiver may sleep through when it knows how the last answer to the
// same request began and how long it was (`familiarLength` bytes from its
// format byte `familiarHead`; 0 when none is known): an answer begun with
// that byte is hoped to be as long, and slept through whole from its first
// byte, before its header gives the length (one sleep for it instead of one
// for the header and another for the rest). A shorter answer behind a byte
// that only looks so is held back by the difference, never past the time-out
// the receiver keeps. Otherwise bytesAwaited.
int bytesHoped(QByteArrayView request, QByteArrayView rx, const AnswerScan &scan, std::uint8_t familiarHead,
               int familiarLength);
// The frame the decoders and the log read (frame positions: echo at
// 1..n, the answer from n + 1): the request's echo followed by the answer.
QByteArray answerFrame(const QByteArray &request, QByteArrayView rx, const AnswerScan &scan);

} // namespace ventrak::kline
