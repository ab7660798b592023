#pragma once

#include <QList>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace ventrak {

// The values of a run of consecutive records, kept from one refresh of a view
// to the next. Moving the run by a step reads only the record that came into
// it and a page reads only the page: the values still inside are moved, not
// read again. Whoever owns the window clears it when what it shows changes
// otherwise (another log, another field, the log refitted).
template <class T>
class RecordWindow {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    // The values of records first .. first + count − 1. `fill(from, out, n)`
    // writes the values of records from .. from + n − 1 to out[0 .. n − 1].
    template <class Fill>
    const QList<T> &update(int first, int count, Fill &&fill)
    {
        count = std::max(0, count);
        // The same window again (a redraw, the cursor's values): nothing moves.
        if (m_valid && first == m_first && count == m_values.size())
            return m_values;
        m_scratch.resize(count);
        T *out = m_scratch.data();
        const int lo = std::max(first, m_first);
        const int hi = std::min(first + count, m_first + int(m_values.size()));
        if (m_valid && lo < hi) {
            std::memcpy(out + (lo - first), m_values.constData() + (lo - m_first), std::size_t(hi - lo) * sizeof(T));
            if (lo > first)
                fill(first, out, lo - first);
            if (first + count > hi)
                fill(hi, out + (hi - first), first + count - hi);
        } else if (count > 0) {
            fill(first, out, count);
        }
        m_values.swap(m_scratch);
        m_first = first;
        m_valid = true;
        return m_values;
    }

    const QList<T> &values() const { return m_values; }
    int first() const { return m_first; }
    bool valid() const { return m_valid; }
    void clear() { m_valid = false; }

private:
    QList<T> m_values;
    QList<T> m_scratch; // the next values, kept to spare an allocation a step
    int m_first = 0;
    bool m_valid = false;
};

} // namespace ventrak
