/*
 * Measures and checks gas line frames from their format byte: scanFrame judges one frame at the
 * start of the bytes, and scanAnswer has findAnswer try it along the receive buffer.
 */
#include "core/protocol/GasLineFrame.h"

#include "core/protocol/ByteSum.h"

namespace ventrak::gasline {

std::uint8_t checksum(QByteArrayView bytes)
{
    return byteSum(bytes);
}

QByteArray withChecksum(QByteArray bytes)
{
    bytes.append(char(checksum(bytes)));
    return bytes;
}

FrameScan scanFrame(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    const std::uint8_t format = static_cast<std::uint8_t>(bytes.at(0));
    if ((format & 0x80) == 0 || (format & 0x7F) == 0)
        return {FrameScan::Invalid, 0};
    // 0x82 carries two bytes, so its frame is 6 long; the smallest, 0x81, gives 5, which equals
    // kShortestFrame.
    const int total = (format & 0x7F) + 4;
    if (bytes.size() < total)
        return {FrameScan::NeedMore, total};
    const bool ok = checksum(bytes.first(total - 1)) == static_cast<std::uint8_t>(bytes.at(total - 1));
    return {ok ? FrameScan::Complete : FrameScan::Invalid, total};
}

bool isValidFrame(QByteArrayView bytes)
{
    const FrameScan s = scanFrame(bytes);
    return s.kind == FrameScan::Complete && s.length == bytes.size();
}

AnswerScan scanAnswer(QByteArrayView rx) { return findAnswer(rx, 0, &scanFrame); }

} // namespace ventrak::gasline
