/*
 * Picks the answer to a request out of a receive buffer that also holds the request's echo, and
 * works out how many more bytes to wait for. scanAnswer locates the echo and has scanFrame judge
 * the candidates behind it; its verdict then drives bytesAwaited, bytesHoped and answerFrame.
 * Nothing is kept between calls, so those three need the same rx the scan was made from.
 */
#include "core/protocol/KLineFrame.h"

#include "core/protocol/ByteSum.h"

#include <algorithm>

namespace ventrak::kline {

std::uint8_t checksum(QByteArrayView bytes)
{
    return byteSum(bytes);
}

QByteArray withChecksum(QByteArray message)
{
    message.append(char(checksum(message)));
    return message;
}

FrameScan scanFrame(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    const auto at = [&](qsizetype i) { return static_cast<std::uint8_t>(bytes.at(i)); };
    const std::uint8_t format = at(0);
    if ((format & 0xC0) != 0x80)
        return {FrameScan::Invalid, 0};
    int total = 0;
    if ((format & 0x3F) == 0) {
        if (bytes.size() < 4)
            return {};
        if (at(3) == 0)
            return {FrameScan::Invalid, 0}; // not even a service id
        total = 4 + at(3) + 1;
    } else {
        // Format 0x82 gives 3 + 2 + 1 = 6 bytes in all.
        total = 3 + (format & 0x3F) + 1;
    }
    if (bytes.size() < total)
        return {FrameScan::NeedMore, total};
    const bool ok = checksum(bytes.first(total - 1)) == at(total - 1);
    return {ok ? FrameScan::Complete : FrameScan::Invalid, total};
}

AnswerScan scanAnswer(QByteArrayView request, QByteArrayView rx)
{
    if (request.isEmpty())
        return findAnswer(rx, 0, &scanFrame);
    const qsizetype echo = QByteArrayView(rx).indexOf(request);
    if (echo < 0)
        return {};
    return findAnswer(rx, echo + request.size(), &scanFrame);
}

int bytesAwaited(QByteArrayView request, QByteArrayView rx, const AnswerScan &scan)
{
    if (scan.kind != FrameScan::NeedMore)
        return 0;
    if (request.isEmpty() || rx.indexOf(request) >= 0)
        return ventrak::bytesAwaited(scan, rx.size());
    // The echo is not whole yet: the buffer may end in its beginning.
    qsizetype echoed = std::min(request.size() - 1, rx.size());
    // Looks for the longest start of the request that ends the buffer: when a 6-byte request has
    // its first 2 bytes there, 4 are awaited.
    while (echoed > 0 && !rx.endsWith(request.first(echoed)))
        --echoed;
    return int(request.size() - echoed);
}

int bytesHoped(QByteArrayView request, QByteArrayView rx, const AnswerScan &scan, std::uint8_t familiarHead,
               int familiarLength)
{
    const int awaited = bytesAwaited(request, rx, scan);
    if (awaited <= 0 || familiarLength <= 0 || scan.at < 0 || scan.at >= rx.size()
        || static_cast<std::uint8_t>(rx.at(scan.at)) != familiarHead)
        return awaited;
    // Until the header gives a length, the last answer's stands in: begun at index 6, 20 bytes
    // long, with 7 received, 19 are hoped for.
    const qsizetype length = scan.length > 0 ? scan.length : familiarLength;
    return int(std::max<qsizetype>(awaited, scan.at + length - rx.size()));
}

QByteArray answerFrame(const QByteArray &request, QByteArrayView rx, const AnswerScan &scan)
{
    // An answer with a wrong checksum is still appended, as its length is known; one not whole yet
    // leaves the request alone.
    if (scan.at < 0 || scan.length <= 0 || scan.at + scan.length > rx.size())
        return request;
    return request + rx.sliced(scan.at, scan.length).toByteArray();
}

} // namespace ventrak::kline
