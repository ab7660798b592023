/*
 * Sleeps for the time the missing bytes of a frame need at the port's rate, then reads them
 * together, and repeats while some are still awaited.
 */
#include "core/serial/FrameRest.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace ventrak {

namespace {

qint64 steadyMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

qint64 byteMicros(qint32 baud)
{
    // At 10400 baud 961.5 us becomes 962. A rate of 0 or less gives 0, on which readFrameRest
    // returns at once.
    return baud > 0 ? (qint64(10'000'000) + baud - 1) / baud : 0;
}

void readFrameRest(SerialPort &port, qint64 maxUs, const std::function<int()> &awaited,
                   const std::function<void(const QByteArray &)> &take, const std::function<bool(qint64)> &sleep,
                   qint64 graceUs)
{
    if (!port.gathersWhileAsleep())
        return;
    const qint64 byteUs = byteMicros(port.baudRate());
    if (byteUs <= 0)
        return;
    const qint64 untilUs = steadyMicros() + std::max<qint64>(maxUs, 0);
    for (;;) {
        const int bytes = awaited();
        if (bytes <= 0)
            return;
        // The exchange leaves no grace for later rounds. At 962 us a byte, 20 bytes with a grace
        // of 1000 wait 20240 us, or less when the deadline is nearer.
        const qint64 waitUs = std::min(qint64(bytes) * byteUs + std::exchange(graceUs, 0), untilUs - steadyMicros());
        if (waitUs <= 0 || !sleep(waitUs) || !port.isOpen())
            return;
        const QByteArray more = port.readAll();
        if (more.isEmpty())
            return;
        take(more);
    }
}

} // namespace ventrak
