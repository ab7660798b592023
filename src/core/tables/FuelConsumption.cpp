#include "core/tables/FuelConsumption.h"

#include "core/tables/NumberFormat.h"

namespace ventrak {

namespace {

long double litresPerHour(int n, int injectionType, int F, int t)
{
    long double q = (long double)t / 1000.0L * 2.0L * F * n / 1000.0L;
    if (injectionType == 1)
        q *= 2;
    return q;
}

} // namespace

QString RozhidG(int n, int injectionType, int F, int t, const QLocale &locale)
{
    return formatFixed(litresPerHour(n, injectionType, F, t), 3, locale);
}

QString RozhidS(int n, int s, int F, int injectionType, int t, const QLocale &locale)
{
    if (s == 0)
        return formatFixed(0, 3, locale);
    return formatFixed(litresPerHour(n, injectionType, F, t) * 100.0L / s, 3, locale);
}

} // namespace ventrak
