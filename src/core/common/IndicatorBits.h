#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>

namespace ventrak {

// The fourteen lamps of the main window's indicator row, in their order:
// ПРГ СТБ ХХ ПХХ ПРВ ПТН ПРС ДТН ERR ТАБ ОБМ ФРС УОЗ РХХ.
inline constexpr int kIndicatorCount = 14;

// Where each lamp's bit sits in a diagnostics answer: the 1-based frame
// position in the receive buffer (which begins with the 6-byte echo) and
// the bit number, 0 = least significant. Position 0 = always off.
struct IndicatorSource {
    int position;
    int bit;
};

inline constexpr std::array<IndicatorSource, kIndicatorCount> kNormalIndicatorSources{{
    {26, 7}, {24, 4}, {24, 1}, {24, 3}, {24, 7}, {24, 2}, {24, 0},
    {25, 3}, {25, 2}, {26, 4}, {0, 0},  {26, 0}, {26, 1}, {26, 3},
}};

inline constexpr std::array<IndicatorSource, kIndicatorCount> kExtendedIndicatorSources{{
    {36, 6}, {35, 4}, {35, 1}, {35, 3}, {35, 7}, {35, 2}, {35, 0},
    {36, 3}, {36, 2}, {76, 4}, {36, 7}, {76, 0}, {76, 1}, {76, 3},
}};

// Bit i of the result lights lamp i. A frame too short for a position
// leaves that lamp off.
inline std::uint16_t indicatorBits(const QByteArray &frame, bool extended)
{
    const auto &sources = extended ? kExtendedIndicatorSources : kNormalIndicatorSources;
    std::uint16_t bits = 0;
    for (int i = 0; i < kIndicatorCount; ++i) {
        const IndicatorSource s = sources[static_cast<std::size_t>(i)];
        if (s.position < 1 || s.position > frame.size())
            continue;
        const auto byte = static_cast<unsigned char>(frame.at(s.position - 1));
        if ((byte >> s.bit) & 1u)
            bits = static_cast<std::uint16_t>(bits | (1u << i));
    }
    return bits;
}

} // namespace ventrak
