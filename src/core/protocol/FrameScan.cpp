#include "core/protocol/FrameScan.h"

#include <algorithm>

namespace ventrak {

AnswerScan findAnswer(QByteArrayView rx, qsizetype from, FrameScan (*scan)(QByteArrayView))
{
    AnswerScan firstInvalid;
    const auto byteAt = [&](qsizetype i) { return static_cast<std::uint8_t>(rx.at(i)); };
    for (qsizetype i = std::max<qsizetype>(from, 0); i < rx.size(); ++i) {
        if (i + 1 < rx.size() && byteAt(i + 1) != kTesterAddress)
            continue;
        if (i + 2 < rx.size() && byteAt(i + 2) != kUnitAddress)
            continue;
        const FrameScan s = scan(rx.sliced(i));
        if (s.kind == FrameScan::Invalid && s.length == 0)
            continue; // no header here
        if (s.kind == FrameScan::Complete)
            return {FrameScan::Complete, int(i), s.length};
        if (s.kind == FrameScan::NeedMore) {
            // A lone last byte or two with the high bit set (the wrong
            // checksum of the frame before, say) is no answer yet.
            if (i + 2 < rx.size() || firstInvalid.at < 0)
                return {FrameScan::NeedMore, int(i), s.length};
            break;
        }
        if (firstInvalid.at < 0)
            firstInvalid = {FrameScan::Invalid, int(i), s.length};
    }
    return firstInvalid.at < 0 ? AnswerScan{} : firstInvalid;
}

int bytesAwaited(const AnswerScan &scan, qsizetype received)
{
    if (scan.kind != FrameScan::NeedMore)
        return 0;
    if (scan.at < 0)
        return 0; // every byte so far is ruled out: the answer has not begun
    // A header whose length is not in yet (the engine line's long form, whose
    // length has a byte of its own after the address pair) promises that
    // byte: a length of 0 rules the candidate out there, and the scan may
    // come to its verdict then.
    constexpr qsizetype kThroughLengthByte = 4;
    qsizetype reach = scan.at + (scan.length > 0 ? qsizetype(scan.length) : kThroughLengthByte);
    // Without its address pair the candidate may still be ruled out, and the
    // next one can begin at the byte after it.
    if (scan.at + 2 >= received)
        reach = std::min<qsizetype>(reach, scan.at + 1 + kShortestFrame);
    return int(std::max<qsizetype>(reach - received, 1));
}

int bytesHoped(const AnswerScan &scan, qsizetype received, bool familiarHead)
{
    const int awaited = bytesAwaited(scan, received);
    if (awaited <= 0 || !familiarHead || scan.length <= 0)
        return awaited;
    return int(std::max<qsizetype>(awaited, scan.at + qsizetype(scan.length) - received));
}

} // namespace ventrak
