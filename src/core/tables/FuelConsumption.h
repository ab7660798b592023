#pragma once

#include <QLocale>
#include <QString>

namespace ventrak {

// Fuel consumption, litres per hour and litres per 100 km ("%.3f").
QString RozhidG(int n, int injectionType, int F, int t, const QLocale &locale = QLocale());
QString RozhidS(int n, int s, int F, int injectionType, int t, const QLocale &locale = QLocale());

} // namespace ventrak
