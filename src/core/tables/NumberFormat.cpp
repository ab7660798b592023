#include "core/tables/NumberFormat.h"

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace ventrak {

QString formatFixed(long double value, int decimals, const QLocale &locale)
{
    char buf[128];
    const int n = std::snprintf(buf, sizeof buf, "%.*Lf", std::clamp(decimals, 0, 30), value);
    if (n <= 0 || n >= int(sizeof buf))
        return {};
    QString text = QString::fromLatin1(buf, n);
    // The C library may print either separator depending on the process
    // locale; the text always follows the user's locale instead.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'.' || c == u',') {
            text.replace(i, 1, locale.decimalPoint());
            break;
        }
    }
    return text;
}

QString secondsToClock(int seconds)
{
    // Negative counts cannot come from a healthy ECU; they are shown with a
    // sign in front rather than as a garbled clock.
    const qint64 abs = seconds < 0 ? -qint64(seconds) : qint64(seconds);
    const QString clock = u"%1:%2:%3"_s.arg(abs / 3600)
                              .arg((abs % 3600) / 60, 2, 10, QChar(u'0'))
                              .arg(abs % 60, 2, 10, QChar(u'0'));
    return seconds < 0 ? u"-"_s + clock : clock;
}

std::optional<int> fieldToInt(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int v = t.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace ventrak
