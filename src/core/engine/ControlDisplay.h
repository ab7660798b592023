#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>

namespace ventrak {

// The value field of the set-value dialog shows numbers by a pattern such as
// ",0.0;(,0.0)": a comma asks for thousands grouping, the digits after the
// point give the decimals, and the section after the semicolon (when there
// is one) is used for negative values, which it shows without a sign —
// here in parentheses. Text outside the digits of a section is kept as it
// stands. Separators come from the locale.
QString formatDisplayPattern(double value, QStringView pattern, const QLocale &locale = QLocale());

// Reads a value back from what the field shows or what the user typed: the
// locale's group separators and blanks are ignored, either decimal mark is
// accepted, and parentheses or a leading minus make the value negative.
// nullopt for anything that is not a number.
std::optional<double> parseDisplayValue(QStringView text, const QLocale &locale = QLocale());

// Values sent to the ECU travel as 16 bits and come back decoded as a
// signed number, so the raw value is kept inside that range instead of
// letting its high bits drop silently.
inline constexpr int kControlRawMin = -32768;
inline constexpr int kControlRawMax = 32767;

// The raw value of a shown value: value × scale taken to the nearest
// integer (halves away from zero), kept inside the 16-bit range.
int controlRawFromShown(double shown, int scale);

// What "+" (direction 1) and "−" (direction -1) send: the raw value of the
// shown value moved by one step, kept inside the 16-bit range.
int controlSteppedRaw(double shown, int scale, int step, int direction);

} // namespace ventrak
