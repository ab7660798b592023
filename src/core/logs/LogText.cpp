#include "logs/LogText.h"

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {
QString two(int v) { return QString::number(v).rightJustified(2, u'0'); }
} // namespace

QString techLogTime(const QTime &time)
{
    return two(time.hour()) + u':' + two(time.minute()) + u':' + two(time.second()) + u':'
        + QString::number(time.msec()).rightJustified(3, u'0');
}

QString logFileStamp(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    return QString::number(d.year()).rightJustified(4, u'0') + u'-' + two(d.month()) + u'-' + two(d.day())
        + u'-' + two(t.hour()) + u'-' + two(t.minute()) + u'-' + two(t.second());
}

QString hexWithHashes(const QByteArray &bytes)
{
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.append(u'#');
        out.append(QChar(digits[b >> 4]));
        out.append(QChar(digits[b & 0x0F]));
    }
    return out;
}

} // namespace ventrak
