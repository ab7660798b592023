#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace ventrak {

// printf("%.Nf") of a long double with the locale's decimal separator and no
// thousands separator.
QString formatFixed(long double value, int decimals, const QLocale &locale = QLocale());

// "h:mm:ss" of a number of seconds; hours without leading zeros.
QString secondsToClock(int seconds);

// Integer field text, nullopt when it is not a decimal integer.
std::optional<int> fieldToInt(const QString &text);

} // namespace ventrak
