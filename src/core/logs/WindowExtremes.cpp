#include "core/logs/WindowExtremes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ventrak {

ValueSpan valueSpanOf(const double *values, qsizetype count)
{
    if (count <= 0)
        return {};
    // Four running pairs: one pair chains each comparison on the last. A NaN
    // compares false, so it never replaces a value; as the first value it
    // starts every pair and stays.
    double lo[4], hi[4];
    for (int j = 0; j < 4; ++j)
        lo[j] = hi[j] = values[0];
    qsizetype i = 0;
    for (; i + 4 <= count; i += 4) {
        for (int j = 0; j < 4; ++j) {
            const double v = values[i + j];
            lo[j] = v < lo[j] ? v : lo[j];
            hi[j] = v > hi[j] ? v : hi[j];
        }
    }
    for (; i < count; ++i) {
        lo[0] = values[i] < lo[0] ? values[i] : lo[0];
        hi[0] = values[i] > hi[0] ? values[i] : hi[0];
    }
    return {std::min({lo[0], lo[1], lo[2], lo[3]}), std::max({hi[0], hi[1], hi[2], hi[3]})};
}

void WindowExtremes::take(int record, double value)
{
    if (std::isnan(value))
        return;
    // A value that comes later and is no greater outlives every earlier one
    // it is no greater than: those can never be the least again.
    while (!m_low.empty() && m_low.back().value >= value)
        m_low.pop_back();
    m_low.push_back({record, value});
    while (!m_high.empty() && m_high.back().value <= value)
        m_high.pop_back();
    m_high.push_back({record, value});
}

ValueSpan WindowExtremes::current(const double *values, qsizetype count) const
{
    if (count <= 0)
        return {};
    if (std::isnan(values[0]) || m_low.empty()) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    return {m_low.front().value, m_high.front().value};
}

ValueSpan WindowExtremes::update(int first, const double *values, qsizetype count)
{
    count = std::max<qsizetype>(0, count);
    const qsizetype end = first + count;
    const qsizetype oldEnd = m_first + m_count;
    const bool forward = m_valid && first >= m_first && first <= oldEnd && end >= oldEnd;
    if (!forward) {
        m_low.clear();
        m_high.clear();
        for (qsizetype i = 0; i < count; ++i)
            take(first + int(i), values[i]);
    } else {
        while (!m_low.empty() && m_low.front().record < first)
            m_low.pop_front();
        while (!m_high.empty() && m_high.front().record < first)
            m_high.pop_front();
        for (qsizetype r = std::max<qsizetype>(oldEnd, first); r < end; ++r)
            take(int(r), values[r - first]);
    }
    m_first = first;
    m_count = count;
    m_valid = true;
    return current(values, count);
}

} // namespace ventrak
