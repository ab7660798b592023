#pragma once

#include <QByteArray>
#include <cstdint>

namespace ventrak {

// Gas controller frames: 0x80 + n, target, source, n bytes beginning with the
// service id, then the 8-bit sum of everything before it. The gas line has
// no echo, so a receive buffer begins with the answer's own format byte.

// 8-bit sum of the bytes.
std::uint8_t gasChecksum(const QByteArray &bytes);
// Sum of all bytes but the last equals the last byte.
bool isValidGasFrame(const QByteArray &bytes);
// The bytes followed by their checksum.
QByteArray withGasChecksum(const QByteArray &bytes);
// Length the buffer must reach before it holds a whole frame (n + 4), or 0
// for an empty buffer.
int expectedGasFrameLength(const QByteArray &buffer);

// Frame offsets (0-based) of the fields every answer shares.
namespace gasframe {
constexpr int kService = 3;
constexpr int kSubFunction = 4;
constexpr int kData = 5;
} // namespace gasframe

} // namespace ventrak
