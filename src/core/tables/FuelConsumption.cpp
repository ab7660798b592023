/*
 * Computes fuel use per hour and per 100 km in long double; the text forms only format these
 * numbers to three decimals.
 */
#include "core/tables/FuelConsumption.h"

#include "core/tables/NumberFormat.h"

namespace ventrak {

long double fuelLitresPerHour(int n, int injectionType, int F, int t)
{
    // Casting t first keeps the whole product out of int arithmetic. With t 500, F 2 and n 1000 it
    // gives 2, or 4 for injection type 1.
    long double q = (long double)t / 1000.0L * 2.0L * F * n / 1000.0L;
    if (injectionType == 1)
        q *= 2;
    return q;
}

long double fuelLitresPer100Km(int n, int s, int F, int injectionType, int t)
{
    if (s == 0)
        return 0;
    return fuelLitresPerHour(n, injectionType, F, t) * 100.0L / s;
}

QString RozhidG(int n, int injectionType, int F, int t, const QLocale &locale)
{
    return formatFixed(fuelLitresPerHour(n, injectionType, F, t), 3, locale);
}

QString RozhidS(int n, int s, int F, int injectionType, int t, const QLocale &locale)
{
    return formatFixed(fuelLitresPer100Km(n, s, F, injectionType, t), 3, locale);
}

} // namespace ventrak
