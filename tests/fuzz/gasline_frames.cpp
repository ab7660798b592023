// Frame assembly on the gas line: any bytes around a valid answer, in pieces
// chosen by the input. The scan never reads past its input, takes an answer
// only at the length its header gives, and finds the planted answer whenever
// the noise before it holds no header.
#include "core/protocol/GasLineFrame.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace ventrak;

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int piece = 1 + data[0] % 13;
    const int noiseBefore = data[1] % 16;
    const QByteArray input(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    QByteArray rx;
    for (qsizetype at = 0; at < input.size(); at += piece) {
        rx += input.mid(at, piece);
        const AnswerScan s = gasline::scanAnswer(rx);
        if (s.kind == FrameScan::NeedMore)
            continue;
        check(s.at >= 0 && s.length > 0 && s.at + s.length <= rx.size());
        const QByteArrayView frame = QByteArrayView(rx).sliced(s.at, s.length);
        check(gasline::isValidFrame(frame) == (s.kind == FrameScan::Complete));
        break;
    }

    // Byte by byte: the bytes a receiver may sleep through never reach past
    // the byte at which the scan comes to its verdict.
    const QByteArray first = input.left(512);
    qsizetype promised = 0;
    for (qsizetype cut = 0; cut <= first.size(); ++cut) {
        const QByteArrayView seen = QByteArrayView(first).first(cut);
        const AnswerScan s = gasline::scanAnswer(seen);
        if (s.kind != FrameScan::NeedMore) {
            check(promised <= cut);
            break;
        }
        const int awaited = bytesAwaited(s, cut);
        check(awaited >= 0 && (s.at < 0 || awaited >= 1));
        promised = std::max(promised, cut + awaited);
        // A known first byte may be slept through to the candidate's end,
        // never past it, and is nothing while nothing is awaited.
        const int hoped = bytesHoped(s, cut, true);
        check(hoped >= awaited && (awaited > 0 || hoped == 0));
        check(hoped == awaited || cut + hoped <= s.at + qsizetype(s.length));
    }

    QByteArray body = input.left(60);
    body.prepend(char(0x21));
    QByteArray head = QByteArray::fromHex("00F110");
    head[0] = char(0x80 + body.size());
    const QByteArray answer = gasline::withChecksum(head + body);
    QByteArray noise = input.right(noiseBefore);
    for (char &c : noise)
        c = char(c & 0x7F);
    const QByteArray line = noise + answer + input;
    QByteArray got;
    for (qsizetype at = 0; at < line.size(); at += piece) {
        got += line.mid(at, piece);
        const AnswerScan s = gasline::scanAnswer(got);
        if (s.kind == FrameScan::NeedMore)
            continue;
        check(s.kind == FrameScan::Complete);
        check(got.mid(s.at, s.length) == answer);
        return 0;
    }
    check(false);
    return 0;
}
