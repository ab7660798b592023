#pragma once

#include <QByteArray>

namespace ventrak::testing {

inline char checksumOf(const QByteArray &bytes)
{
    unsigned sum = 0;
    for (char c : bytes)
        sum += static_cast<unsigned char>(c);
    return char(sum & 0xFF);
}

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
    answer.append(checksumOf(answer));
    return rx + answer;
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
    f.append(checksumOf(f));
    return f;
}

} // namespace ventrak::testing
