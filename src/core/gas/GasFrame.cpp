/*
 * Computes and checks the additive checksum that ends a gas controller frame, and derives the full
 * frame length from its first byte.
 */
#include "core/gas/GasFrame.h"

namespace ventrak {

std::uint8_t gasChecksum(const QByteArray &bytes)
{
    std::uint8_t sum = 0;
    for (char c : bytes)
        sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
    return sum;
}

bool isValidGasFrame(const QByteArray &bytes)
{
    // Without this a lone zero byte would pass, since the sum of nothing is 0.
    if (bytes.size() < 2)
        return false;
    return gasChecksum(bytes.left(bytes.size() - 1)) == static_cast<std::uint8_t>(bytes.back());
}

QByteArray withGasChecksum(const QByteArray &bytes)
{
    QByteArray out = bytes;
    out.append(static_cast<char>(gasChecksum(bytes)));
    return out;
}

int expectedGasFrameLength(const QByteArray &buffer)
{
    if (buffer.isEmpty())
        return 0;
    // The four are the three header bytes and the checksum, so 0x85 gives 9.
    return (static_cast<std::uint8_t>(buffer.at(0)) & 0x7F) + 4;
}

} // namespace ventrak
