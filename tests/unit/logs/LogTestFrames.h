#pragma once

#include <QByteArray>

#include "core/protocol/GasLineFrame.h"
#include "core/protocol/KLineFrame.h"

namespace ventrak::testing {

// Echo of 82 10 F1 21 E1 85 and an extended answer with `dataBytes` data bytes
// (80 F1 10 L 61 E1 data cs), data byte i = (seed + i) & 0xFF.
inline QByteArray extendedRx(int dataBytes, int seed = 0)
{
    QByteArray rx = QByteArray::fromHex("8210F121E185");
    QByteArray answer = QByteArray::fromHex("80F110");
    answer.append(char(dataBytes + 2));
    answer.append(char(0x61));
    answer.append(char(0xE1));
    for (int i = 0; i < dataBytes; ++i)
        answer.append(char((seed + i) & 0xFF));
    return rx + kline::withChecksum(answer);
}

// A gas diagnostics answer frame of `length` bytes: 80+n 10 F1? header, 0x21, data, checksum.
inline QByteArray gasFrame(int length, int seed = 0x40)
{
    QByteArray f;
    f.append(char(0x80 + (length - 4)));
    f.append(char(0xF1));
    f.append(char(0x10));
    f.append(char(0x21));
    for (int i = 4; i < length - 1; ++i)
        f.append(char((seed + i) & 0xFF));
    return gasline::withChecksum(f);
}

} // namespace ventrak::testing
