#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace ventrak {

// Time stamps: hh:mm:ss:zzz and yyyy-MM-dd-hh-mm-ss (file names).
QString IND();
QString IND(const QDateTime &when);
QString IND(const QTime &time);
QString IND2();
QString IND2(const QDateTime &when);

// "#81#10#F1"
QString StrToHex(const QByteArray &bytes);

// One bit of a value or byte; a bit number out of range reads as 0.
QString BitZN(int value, int bit);   // "Так" or empty
int BitZNBool(int value, int bit);   // 0 or 1
int BitToInteger(quint8 byte, int bit); // 0 or 1

// `count` (1 or 2) bytes at `offset` of a memory image, least significant
// first, as a signed 16-bit number. Bytes outside the image read as 0.
qint16 ArrToInt(const QByteArray &image, int offset, int count);

} // namespace ventrak
