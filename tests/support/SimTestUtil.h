#pragma once

#include "sim/SimTypes.h"

#include "core/protocol/GasLineFrame.h"
#include "core/protocol/KLineFrame.h"

#include <QByteArray>
#include <QString>

#include <string>

namespace ventrak::sim::test {

// "83 F1 10" → bytes.
inline QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

inline std::string show(const QByteArray &bytes) { return bytes.toHex(' ').toUpper().toStdString(); }

// The frame's last byte is the 8-bit sum of all bytes before it.
inline bool checksumOk(const QByteArray &frame)
{
    return frame.size() >= 2 && ventrak::kline::checksum(QByteArrayView(frame).first(frame.size() - 1)) == quint8(frame.back());
}

// A big-endian word at a 1-based frame position.
inline int wordAt(const QByteArray &frame, int pos)
{
    return quint8(frame.at(pos - 1)) << 8 | quint8(frame.at(pos));
}
inline int byteAt(const QByteArray &frame, int pos) { return quint8(frame.at(pos - 1)); }

} // namespace ventrak::sim::test
