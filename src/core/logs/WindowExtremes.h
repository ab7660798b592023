#pragma once

#include <QtGlobal>

#include <deque>

namespace ventrak {

// The least and the greatest value of a run of records.
struct ValueSpan {
    double low = 0, high = 0;
};

// One pass over `count` values. A NaN is passed over, except as the first
// value, which makes both ends NaN; an empty run spans 0..0.
ValueSpan valueSpanOf(const double *values, qsizetype count);

// The span of a window of values that moves along a log, kept from one
// refresh to the next, as RecordWindow keeps the values: a step forward
// forgets the records that left the window and takes in the ones that came
// into it, instead of scanning every value again (five charts of up to
// 20 001 values at every step of the explorer). Any other move (back, a jump,
// another width) scans the window once. The result is always what
// valueSpanOf gives for the same values. Whoever owns it clears it when the
// values change at the same records (another field, a refitted log).
class WindowExtremes {
public:
    // The span of `values`, the values of records first .. first + count − 1.
    ValueSpan update(int first, const double *values, qsizetype count);
    void clear() { m_valid = false; }

private:
    struct Entry {
        int record;
        double value;
    };
    void take(int record, double value);
    ValueSpan current(const double *values, qsizetype count) const;

    // Candidates for the least (values rising from the front) and the
    // greatest (falling) of the window and of every later part of it.
    std::deque<Entry> m_low, m_high;
    int m_first = 0;
    qsizetype m_count = 0;
    bool m_valid = false;
};

} // namespace ventrak
