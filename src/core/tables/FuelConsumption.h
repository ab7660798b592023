#pragma once

#include <QLocale>
#include <QString>

namespace ventrak {

// Fuel consumption, litres per hour and litres per 100 km, as numbers (the
// exports write them without a text in between)...
long double fuelLitresPerHour(int n, int injectionType, int F, int t);
long double fuelLitresPer100Km(int n, int s, int F, int injectionType, int t);

// ...and as texts ("%.3f").
QString RozhidG(int n, int injectionType, int F, int t, const QLocale &locale = QLocale());
QString RozhidS(int n, int s, int F, int injectionType, int t, const QLocale &locale = QLocale());

} // namespace ventrak
