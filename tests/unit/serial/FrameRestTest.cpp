// Sleeping through the rest of a frame: how many sleeps a frame costs on a
// line that hands its bytes over late, and what the reader learns from it.
// The line and the clock are scripted: a byte "arrives" at its due time plus
// the line's lag, and a sleep moves the clock.
#include "core/serial/FrameRest.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A link that sleeps from its request to when the answer is due, as the gas
// link does with its diagnostics answers: each answer is "whole" at its
// arrival time after the request. Counts how many answers were slept
// through (one wake-up in place of two) and the longest an answer that
// had come waited for the link.
struct DueRun {
    int sleptThrough = 0;
    qint64 longestHeldUs = 0;
};

DueRun runAnswers(AnswerDue &due, const std::vector<qint64> &arrivalsUs)
{
    DueRun run;
    for (const qint64 arrival : arrivalsUs) {
        const qint64 sleep = due.next();
        if (sleep <= 0) {
            due.measured(arrival); // woken by the answer
        } else if (arrival <= sleep) {
            ++run.sleptThrough;
            run.longestHeldUs = std::max(run.longestHeldUs, sleep - arrival);
            due.wholeAtWake();
        } else {
            due.missed(); // nothing yet at the wake: its first byte wakes the link
            due.measured(arrival);
        }
    }
    return run;
}

TEST(FrameRest, AnAnswerIsSleptThroughOnlyWhileItComesSteadily)
{
    // A steady line: answers 12 ms after their request, 0.1 ms of jitter.
    std::vector<qint64> steady;
    for (int i = 0; i < 400; ++i)
        steady.push_back(12'000 + (i * 37) % 100);
    // An adapter handing bytes over at its latency timer: an answer is whole
    // anywhere within 16 ms.
    std::vector<qint64> bursty;
    unsigned x = 12345;
    for (int i = 0; i < 400; ++i) {
        x = x * 1103515245u + 12345u;
        bursty.push_back(2'000 + qint64((x >> 8) % 16'000));
    }
    // Steady, then 3 ms later from answer 200 on (the controller got busier).
    std::vector<qint64> shifted = steady;
    for (size_t i = 200; i < shifted.size(); ++i)
        shifted[i] += 3'000;
    const struct {
        const char *what;
        const std::vector<qint64> &arrivals;
        int leastSlept, mostSlept;
        qint64 mostHeldUs;
    } cases[] = {
        {"steady", steady, 300, 400, AnswerDue::kMarginUs + 100},
        {"bursty", bursty, 0, 40, 16'000},
        {"shifted", shifted, 290, 400, AnswerDue::kMarginUs + 100},
    };
    for (const auto &c : cases) {
        AnswerDue due;
        const DueRun run = runAnswers(due, c.arrivals);
        EXPECT_GE(run.sleptThrough, c.leastSlept) << c.what;
        EXPECT_LE(run.sleptThrough, c.mostSlept) << c.what;
        EXPECT_LE(run.longestHeldUs, c.mostHeldUs) << c.what;
    }
}

TEST(FrameRest, TheAnswerTimeIsMeasuredAgainEveryFewRequests)
{
    AnswerDue due;
    EXPECT_EQ(due.next(), 0) << "nothing known: the answer wakes the link";
    for (int i = 0; i < AnswerDue::kSteadyAnswers; ++i)
        due.measured(5'000);
    std::vector<qint64> sleeps;
    for (int i = 0; i < 2 * AnswerDue::kMeasureEvery; ++i)
        sleeps.push_back(due.next());
    EXPECT_EQ(sleeps[0], 5'000 + AnswerDue::kMarginUs);
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 0), 2) << "one request in eight measured";
    due.wholeAtWake();
    EXPECT_EQ(due.next(), 5'000 + AnswerDue::kMarginUs - AnswerDue::kStepUs);
    due.missed();
    EXPECT_EQ(due.next(), 0) << "a miss ends the sleeping until the line is steady again";
    due.measured(5'000);
    due.reset();
    EXPECT_EQ(due.next(), 0);
}

} // namespace
