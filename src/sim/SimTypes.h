#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <cstdint>
#include <initializer_list>

namespace ventrak::sim {

// Line time in microseconds: at 57600 baud a byte lasts 174 µs, so
// milliseconds are too coarse to pace bytes.
using Micros = std::int64_t;

constexpr Micros kMicrosPerMs = 1000;

// Time the byte number index (0-based) of a burst has fully arrived, counted
// from the start of the burst: 10 bit times a byte (start, 8 data, stop).
inline Micros byteEndUs(qsizetype index, qint32 baud)
{
    return Micros(index + 1) * 10'000'000 / (baud > 0 ? baud : 1);
}

inline QByteArray bytesOf(std::initializer_list<int> list)
{
    QByteArray out;
    out.reserve(qsizetype(list.size()));
    for (int b : list)
        out.append(char(b));
    return out;
}

// What a device puts on the line: bytes sent at one rate, not before a time.
struct SimTransmission {
    QByteArray bytes;
    Micros notBefore = 0;
    qint32 baud = 0;
    bool isAnswer = true; // false for the adapter's echo: wire faults leave it alone
};

} // namespace ventrak::sim
