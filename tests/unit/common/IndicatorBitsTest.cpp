#include "core/common/IndicatorBits.h"

#include <gtest/gtest.h>

using namespace ventrak;

namespace {

QByteArray frameWith(int size, std::initializer_list<std::pair<int, unsigned char>> bytes)
{
    QByteArray f(size, '\0');
    for (const auto &[pos, value] : bytes)
        f[pos - 1] = char(value);
    return f;
}

} // namespace

TEST(IndicatorBits, EachLampReadsItsPositionAndBit)
{
    for (bool extended : {false, true}) {
        const auto &sources = extended ? kExtendedIndicatorSources : kNormalIndicatorSources;
        for (int lamp = 0; lamp < kIndicatorCount; ++lamp) {
            const IndicatorSource s = sources[std::size_t(lamp)];
            if (s.position == 0)
                continue;
            const QByteArray f = frameWith(80, {{s.position, static_cast<unsigned char>(1u << s.bit)}});
            const std::uint16_t bits = indicatorBits(f, extended);
            // Lamps sharing the byte and bit light together; this one must be lit.
            EXPECT_TRUE((bits >> lamp) & 1u) << lamp << (extended ? " ext" : " norm");
        }
    }
}

TEST(IndicatorBits, TableOfFrames)
{
    const struct {
        QByteArray frame;
        bool extended;
        std::uint16_t expected;
    } cases[] = {
        // Normal: byte 24 = 0x01 (ПРС), byte 26 = 0x80 (ПРГ) and 0x08 (РХХ).
        {frameWith(30, {{24, 0x01}, {26, 0x88}}), false, (1u << 6) | (1u << 0) | (1u << 13)},
        // ОБМ has no bit in normal answers: all ones light every other lamp.
        {QByteArray(30, char(0xFF)), false, 0x3FFF & ~(1u << 10)},
        {QByteArray(80, char(0xFF)), true, 0x3FFF},
        // Extended: byte 36 bit 7 is ОБМ, byte 76 bit 4 is ТАБ.
        {frameWith(80, {{36, 0x80}, {76, 0x10}}), true, (1u << 10) | (1u << 9)},
        // Too short for byte 76: those lamps stay off.
        {frameWith(40, {{35, 0x02}}), true, 1u << 2},
        {QByteArray(), true, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(indicatorBits(c.frame, c.extended), c.expected);
}
