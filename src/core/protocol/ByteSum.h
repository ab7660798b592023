#pragma once

#include <QByteArrayView>

#include <cstdint>

namespace ventrak {

// The checksum both lines use: the sum of the bytes, modulo 256.
inline std::uint8_t byteSum(QByteArrayView bytes)
{
    std::uint8_t sum = 0;
    for (char c : bytes)
        sum = std::uint8_t(sum + static_cast<std::uint8_t>(c));
    return sum;
}

} // namespace ventrak
