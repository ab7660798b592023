#pragma once

// The gas controller's line: checksum and frame scan, pure functions over
// bytes. A frame is 0x80 + n (n = 1..127 bytes of service id and data),
// target, source, the n bytes and the 8-bit sum of everything before it:
// n + 4 bytes. The line has no echo: a receive buffer begins with the
// answer's own format byte.

#include "core/protocol/FrameScan.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace ventrak::gasline {

// 8-bit sum of the bytes.
std::uint8_t checksum(QByteArrayView bytes);
// The bytes followed by their checksum.
QByteArray withChecksum(QByteArray bytes);
// One whole frame and nothing else: the length its header gives, and the
// checksum right.
bool isValidFrame(QByteArrayView bytes);

// One frame starting at bytes[0], its length taken from its format byte.
FrameScan scanFrame(QByteArrayView bytes);
// The answer in a receive buffer: noise before it is skipped (an answer is
// known by 0x80 + n, F1, 10 and its checksum), bytes after it are left out.
AnswerScan scanAnswer(QByteArrayView rx);

// Frame offsets (0-based) of the fields every answer shares.
inline constexpr int kService = 3;
inline constexpr int kSubFunction = 4;
inline constexpr int kData = 5;

} // namespace ventrak::gasline
