#pragma once

#include <cstdint>
#include <mutex>

namespace ventrak {

// The marker byte of the next diagnostic log record (`markerCode`), shared by
// every diagnostic log writer of both links. The writers take the code and
// reset it in one step under the one mutex, so a press of "Мітка" marks
// exactly one record: the first written after it, in whichever log.
class LogMarker {
public:
    static constexpr std::uint8_t Marked = 240;
    static constexpr std::uint8_t AfterSingleRecord = 255; // engine-only or gas-only record
    static constexpr std::uint8_t AfterCombinedRecord = 254;
    static constexpr std::uint8_t EngineStart = 255;

    void press() { set(Marked); }
    void set(std::uint8_t code)
    {
        std::lock_guard lock(m_mutex);
        m_code = code;
    }
    std::uint8_t value() const
    {
        std::lock_guard lock(m_mutex);
        return m_code;
    }
    // The code for the record being written, replaced by `after` at once.
    std::uint8_t takeForRecord(std::uint8_t after)
    {
        std::lock_guard lock(m_mutex);
        const std::uint8_t code = m_code;
        m_code = after;
        return code;
    }

private:
    mutable std::mutex m_mutex;
    std::uint8_t m_code = 0;
};

} // namespace ventrak
