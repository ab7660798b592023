#pragma once

#include "core/common/Clock.h"

#include <atomic>

namespace ventrak::testing {

// Runs with the steady clock and jumps forward when a test says so: a link
// keeps its ordinary pace, and a time-out of a minute passes at once. Tests
// set the time-outs long, so that only a jump, never a slow machine, lets one
// run out.
class JumpClock final : public Clock {
public:
    Millis nowMs() const override { return SteadyClock::instance().nowMs() + m_offset.load(); }
    void jump(Millis ms) { m_offset.fetch_add(ms); }

private:
    std::atomic<Millis> m_offset{0};
};

} // namespace ventrak::testing
