// Sleeping through the rest of a frame: how many sleeps a frame costs on a
// line that hands its bytes over late, and what the reader learns from it.
// The line and the clock are scripted: a byte "arrives" at its due time plus
// the line's lag, and a sleep moves the clock.
#include "core/serial/FrameRest.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ventrak;

namespace {

// A port whose bytes arrive on a scripted clock: byte i of the frame at
// startUs + (i + 1) byte times + lagUs. Only what readFrameRest uses.
class ScriptedLine final : public SerialPort {
public:
    ScriptedLine(qint32 baud, qint64 &clockUs) : m_baud(baud), m_clock(clockUs) {}

    // The next frame of `length` bytes begins at the clock's now, late by `lagUs`.
    void send(int length, qint64 lagUs)
    {
        m_length = length;
        m_taken = 0;
        m_startUs = m_clock;
        m_lagUs = lagUs;
    }
    int taken() const { return m_taken; }

    void setPortName(const QString &) override {}
    QString portName() const override { return QStringLiteral("LINE"); }
    bool setBaudRate(qint32 baud) override
    {
        m_baud = baud;
        return true;
    }
    qint32 baudRate() const override { return m_baud; }
    bool open() override { return true; }
    void close() override {}
    bool isOpen() const override { return true; }
    bool setDtr(bool) override { return true; }
    bool setRts(bool) override { return true; }
    void clear() override {}
    qint64 write(const QByteArray &bytes) override { return bytes.size(); }
    qint64 bytesAvailable() const override { return arrived() - m_taken; }
    QByteArray readAll() override
    {
        const int n = arrived() - m_taken;
        m_taken += n;
        return QByteArray(n, 'x');
    }
    QByteArray read(qint64 maxBytes) override
    {
        const int n = int(std::min<qint64>(maxBytes, arrived() - m_taken));
        m_taken += n;
        return QByteArray(n, 'x');
    }
    bool waitForReadyRead(int) override { return false; }
    bool gathersWhileAsleep() const override { return true; }
    Error lastError() const override { return Error::None; }
    QString errorString() const override { return {}; }

private:
    int arrived() const
    {
        const qint64 byteUs = byteMicros(m_baud);
        const qint64 since = m_clock - m_startUs - m_lagUs;
        return since <= 0 ? 0 : int(std::min<qint64>(m_length, since / byteUs));
    }

    qint32 m_baud;
    qint64 &m_clock;
    int m_length = 0;
    int m_taken = 0;
    qint64 m_startUs = 0;
    qint64 m_lagUs = 0;
};

struct Reading {
    int sleeps = 0;
    qint64 doneAfterUs = 0; // from the frame's start until the reader had it whole
};

// One frame of `length` bytes read as a link does: the reader knows the
// whole length from the start and sleeps through it.
Reading readFrame(ScriptedLine &line, qint64 &clockUs, int length, qint64 lagUs, LineLag *lag, qint64 graceUs = 0)
{
    line.send(length, lagUs);
    const qint64 start = clockUs;
    Reading r;
    readFrameRest(
        line, 1'000'000, [&] { return length - line.taken(); }, [](const QByteArray &) {},
        [&](qint64 us) {
            ++r.sleeps;
            clockUs += us;
            return true;
        },
        graceUs, lag, [&] { return clockUs; });
    r.doneAfterUs = clockUs - start;
    return r;
}

TEST(FrameRest, ALateLineIsLearntSoThatAFrameTakesOneSleep)
{
    qint64 clock = 1'000'000;
    ScriptedLine line(38400, clock);
    LineLag lag;
    const qint64 frameUs = 45 * byteMicros(38400);
    // Without the lag learnt the sleep ends before the last bytes are in.
    const Reading first = readFrame(line, clock, 45, 700, &lag);
    EXPECT_GE(first.sleeps, 2);
    EXPECT_GE(lag.us(), 700);
    EXPECT_LE(lag.us(), LineLag::kMaxUs);
    // Then every frame of the same line is slept through in one go, and taken
    // not much later than its last byte came.
    int sleeps = 0;
    for (int i = 0; i < 40; ++i) {
        const Reading r = readFrame(line, clock, 45, 700, &lag);
        sleeps += r.sleeps;
        EXPECT_LE(r.doneAfterUs, frameUs + 700 + 700 / 2 + byteMicros(38400)) << "frame " << i;
    }
    EXPECT_LE(sleeps, 50) << "about one sleep a frame, against two without the lag";
}

TEST(FrameRest, WithoutALagEveryLateFrameCostsAFollowUpSleep)
{
    qint64 clock = 1'000'000;
    ScriptedLine line(38400, clock);
    int sleeps = 0;
    for (int i = 0; i < 10; ++i)
        sleeps += readFrame(line, clock, 45, 700, nullptr).sleeps;
    EXPECT_GE(sleeps, 20);
}

TEST(FrameRest, AnOnTimeLineKeepsNoLagAndABurstIsNotLearnt)
{
    qint64 clock = 1'000'000;
    ScriptedLine line(10400, clock);
    LineLag lag;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(readFrame(line, clock, 120, 0, &lag).sleeps, 1);
    EXPECT_EQ(lag.us(), 0);
    // An adapter that holds bytes for 16 ms is bursty, not late: taking that
    // as the lag would delay every later answer by it.
    readFrame(line, clock, 120, 16'000, &lag);
    EXPECT_EQ(lag.us(), 0);
}

TEST(FrameRest, TheLagIsTriedLowerWhileFramesComeOnTime)
{
    LineLag lag;
    lag.late(2000);
    EXPECT_EQ(lag.us(), 2500);
    qint64 before = lag.us();
    for (int i = 0; i < 200; ++i) {
        lag.onTime();
        EXPECT_LE(lag.us(), before);
        before = lag.us();
    }
    EXPECT_LT(lag.us(), 100);
    lag.late(LineLag::kMaxUs);
    EXPECT_EQ(lag.us(), LineLag::kMaxUs) << "never more than the most a line is taken to be late";
    lag.reset();
    EXPECT_EQ(lag.us(), 0);
}

TEST(FrameRest, TheEchoGraceStillLengthensTheFirstSleep)
{
    qint64 clock = 1'000'000;
    ScriptedLine line(10400, clock);
    LineLag lag;
    const qint64 byteUs = byteMicros(10400);
    // An echo one byte time late: the grace of a byte time covers it.
    const Reading r = readFrame(line, clock, 6, byteUs - 1, &lag, byteUs);
    EXPECT_EQ(r.sleeps, 1);
    EXPECT_EQ(r.doneAfterUs, 7 * byteUs);
}

} // namespace
