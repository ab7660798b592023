#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace ventrak {

// Milliseconds of a monotonic clock. Every timing rule of the links goes
// through this, so tests can drive the rules with a fake clock.
using Millis = std::int64_t;

class Clock {
public:
    virtual ~Clock() = default;
    virtual Millis nowMs() const = 0;
};

class SteadyClock final : public Clock {
public:
    Millis nowMs() const override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    static SteadyClock &instance()
    {
        static SteadyClock clock;
        return clock;
    }
};

class FakeClock final : public Clock {
public:
    explicit FakeClock(Millis start = 1000) : m_now(start) {}
    Millis nowMs() const override { return m_now.load(); }
    void set(Millis t) { m_now.store(t); }
    void advance(Millis dt) { m_now.fetch_add(dt); }

private:
    std::atomic<Millis> m_now;
};

// Microseconds of the same monotonic clock, for what is timed finer than the
// rules' milliseconds (sleeps through a frame's rest, answer times).
inline std::int64_t steadyMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Elapsed time between two ticks of the same clock; correct across a
// wrap of a 32-bit tick counter when both ticks come from one.
inline Millis elapsedMs(Millis now, Millis since) { return now - since; }

} // namespace ventrak
