/*
 * Small stateless helpers that turn times and bytes into text and pick bits or little-endian
 * numbers out of raw data.
 */
#include "core/tables/TextHelpers.h"

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

bool bitOf(int value, int bit)
{
    return ((value >> bit) & 1) != 0;
}

} // namespace

QString IND()
{
    return IND(QDateTime::currentDateTime());
}

QString IND(const QDateTime &when)
{
    return IND(when.time());
}

QString IND(const QTime &time)
{
    return time.toString(u"hh:mm:ss:zzz"_s);
}

QString IND2()
{
    return IND2(QDateTime::currentDateTime());
}

QString IND2(const QDateTime &when)
{
    return when.toString(u"yyyy-MM-dd-hh-mm-ss"_s);
}

QString StrToHex(const QByteArray &bytes)
{
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        // Through unsigned char, so that bytes from 0x80 up do not become negative digit indexes
        // where char is signed.
        const auto b = static_cast<unsigned char>(c);
        out.append(u'#');
        out.append(QChar(kDigits[b >> 4]));
        out.append(QChar(kDigits[b & 0x0F]));
    }
    return out;
}

QString BitZN(int value, int bit)
{
    return BitZNBool(value, bit) ? u"Так"_s : QString();
}

int BitZNBool(int value, int bit)
{
    // Shifting a 32-bit int by a negative count or by more than 31 is undefined, so such bits
    // never reach bitOf.
    if (bit < 0 || bit > 31)
        return 0;
    return bitOf(value, bit) ? 1 : 0;
}

int BitToInteger(quint8 byte, int bit)
{
    if (bit < 0 || bit > 7)
        return 0;
    return bitOf(byte, bit) ? 1 : 0;
}

qint16 ArrToInt(const QByteArray &image, int offset, int count)
{
    if (count != 1 && count != 2)
        return 0;
    quint16 v = 0;
    // Runs from the high byte down: bytes 34 12 (hex) give 0x1234. A single byte FF stays 255,
    // while FF FF becomes -1.
    for (int i = count - 1; i >= 0; --i) {
        const qint64 at = qint64(offset) + i;
        const quint8 b = (at >= 0 && at < image.size()) ? quint8(image[qsizetype(at)]) : 0;
        v = quint16((v << 8) | b);
    }
    return qint16(v);
}

} // namespace ventrak
