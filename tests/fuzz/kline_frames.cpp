// Frame assembly on the engine line: any bytes around a valid answer, in
// pieces chosen by the input. The scan never reads past its input, takes an
// answer only at the length its header gives, and finds the planted answer
// whenever the noise around it holds no answer of its own.
#include "core/protocol/KLineFrame.h"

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
    const QByteArray request = QByteArray::fromHex("8210F121E185");
    const int piece = 1 + data[0] % 13;
    const int noiseBefore = data[1] % 16;
    const QByteArray input(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    // Free scanning of whatever came, after the echo.
    QByteArray rx = request;
    for (qsizetype at = 0; at < input.size(); at += piece) {
        rx += input.mid(at, piece);
        const AnswerScan s = kline::scanAnswer(request, rx);
        if (s.kind == FrameScan::NeedMore)
            continue;
        check(s.at >= request.size() && s.length > 0 && s.at + s.length <= rx.size());
        const FrameScan f = kline::scanFrame(QByteArrayView(rx).sliced(s.at, s.length));
        check(f.length == s.length && f.kind == s.kind);
        const QByteArray frame = kline::answerFrame(request, rx, s);
        check(frame.size() == request.size() + s.length);
        break;
    }

    // Byte by byte after the request's echo: the bytes a receiver may sleep
    // through never reach past the byte at which the scan comes to its verdict.
    const QByteArray echoed = request + input.left(512);
    qsizetype promised = 0;
    for (qsizetype cut = 0; cut <= echoed.size(); ++cut) {
        const QByteArrayView seen = QByteArrayView(echoed).first(cut);
        const AnswerScan s = kline::scanAnswer(request, seen);
        if (s.kind != FrameScan::NeedMore) {
            check(promised <= cut);
            break;
        }
        const int awaited = kline::bytesAwaited(request, seen, s);
        check(awaited >= 0 && (cut >= request.size() || awaited >= 1));
        promised = std::max(promised, cut + awaited);
        // A familiar first byte (with the length its last answer had, taken
        // from the input) hopes for no less than is awaited, nothing while
        // nothing is awaited, and never past what the header gives once in.
        const int familiarLength = 5 + (input.isEmpty() ? 0 : static_cast<unsigned char>(input.at(0)));
        const std::uint8_t head = s.at >= 0 && s.at < seen.size() ? static_cast<std::uint8_t>(seen.at(s.at)) : 0;
        const int hoped = kline::bytesHoped(request, seen, s, head, familiarLength);
        check(hoped >= awaited && (awaited > 0 || hoped == 0));
        check(hoped == awaited || cut + hoped <= s.at + qsizetype(s.length > 0 ? s.length : familiarLength));
    }

    // A valid answer made of the input, with noise before (no byte of it
    // with the high bit, so no header) and the rest of the input after.
    QByteArray body = input.left(40);
    body.prepend(char(0x61));
    const QByteArray answer = kline::withChecksum(QByteArray::fromHex("80F110") + char(body.size()) + body);
    QByteArray noise = input.right(noiseBefore);
    for (char &c : noise)
        c = char(c & 0x7F);
    const QByteArray line = noise + request + noise + answer + input;
    QByteArray got;
    for (qsizetype at = 0; at < line.size(); at += piece) {
        got += line.mid(at, piece);
        const AnswerScan s = kline::scanAnswer(request, got);
        if (s.kind == FrameScan::NeedMore)
            continue;
        check(s.kind == FrameScan::Complete);
        check(kline::answerFrame(request, got, s) == request + answer);
        return 0;
    }
    check(false); // the answer was never found
    return 0;
}
