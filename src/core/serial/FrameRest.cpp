#include "core/serial/FrameRest.h"

#include "core/common/Clock.h"

#include <algorithm>
#include <cstdlib>

namespace ventrak {

qint64 byteMicros(qint32 baud)
{
    // At 10400 baud 961.5 us becomes 962. A rate of 0 or less gives 0, on which readFrameRest
    // returns at once.
    return baud > 0 ? (qint64(10'000'000) + baud - 1) / baud : 0;
}

void LineLag::late(qint64 lateUs)
{
    if (lateUs > kMaxUs)
        return;
    m_us = std::clamp<qint64>(lateUs + lateUs / 4, 0, kMaxUs);
}

qint64 AnswerDue::next()
{
    if (m_steady + 1 < kSteadyAnswers || m_sleeps + 1 >= kMeasureEvery) {
        m_sleeps = 0;
        return 0;
    }
    ++m_sleeps;
    return m_us;
}

void AnswerDue::measured(qint64 us)
{
    us = std::max<qint64>(us, 1);
    m_steady = m_last > 0 && std::abs(us - m_last) <= kSteadyUs ? m_steady + 1 : 0;
    m_last = us;
    m_us = us + kMarginUs;
}

void readFrameRest(SerialPort &port, qint64 maxUs, const std::function<int()> &awaited,
                   const std::function<void(const QByteArray &)> &take, const std::function<bool(qint64)> &sleep,
                   qint64 graceUs, LineLag *lag, const std::function<qint64()> &nowUs)
{
    if (!port.gathersWhileAsleep())
        return;
    const qint64 byteUs = byteMicros(port.baudRate());
    if (byteUs <= 0)
        return;
    const auto now = [&] { return nowUs ? nowUs() : steadyMicros(); };
    const qint64 untilUs = now() + std::max<qint64>(maxUs, 0);
    // A run: the bytes known to be coming when a sleep began. While the line
    // still owes some of them, the sleeps that follow are for those only.
    qint64 owed = 0;      // bytes of the run not read yet
    qint64 runEndUs = 0;  // when the run's last byte was due at the line's rate
    bool followUp = false; // the run needed more than its first sleep
    for (;;) {
        const int bytes = awaited();
        if (bytes <= 0)
            return;
        qint64 waitUs = qint64(bytes) * byteUs;
        if (owed <= 0) {
            owed = bytes;
            runEndUs = now() + waitUs;
            followUp = false;
            waitUs += std::max(graceUs, lag ? lag->us() : 0);
            graceUs = 0;
        } else {
            followUp = true;
        }
        waitUs = std::min(waitUs, untilUs - now());
        if (waitUs <= 0 || !sleep(waitUs) || !port.isOpen())
            return;
        const QByteArray more = port.readAll();
        if (more.isEmpty())
            return;
        owed -= more.size();
        if (owed <= 0 && lag) {
            if (followUp)
                lag->late(now() - runEndUs);
            else
                lag->onTime();
        }
        take(more);
    }
}

} // namespace ventrak
