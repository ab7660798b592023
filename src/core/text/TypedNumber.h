#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace ventrak {

// A number a person typed into a field or wrote into a file. Both "," and "."
// are the decimal point whatever the locale (the captions themselves write
// "(0..25,5)" and technicians type either); group separators, exponents and
// anything else are refused. Spaces around the number are allowed.
struct TypedNumber {
    std::optional<double> value; // nullopt when refused
    int decimals = 0;            // digits typed after the decimal point
    QString error;               // the reason in Ukrainian when refused
    bool ok() const { return value.has_value(); }
};

TypedNumber parseTypedNumber(QStringView text);

// What a field accepts. `decimals` < 0 takes any number of decimals; with
// `roundExtraDecimals` a value typed finer than the field is rounded to it
// instead of refused.
struct NumberRule {
    double minimum = -1e300;
    double maximum = 1e300;
    int decimals = -1;
    bool roundExtraDecimals = false;
};

// Parses and checks against the rule; a refusal's message names the field
// ("Поле «…»: …") when a field name is given.
TypedNumber parseTypedNumber(QStringView text, const NumberRule &rule, const QString &field = QString());

// How far a text being typed into a number box is from a number the box
// takes: Acceptable as it stands, Intermediate while more typing can make it
// one (empty, a lone sign, a value still outside the range), Invalid when no
// further typing can (a letter, a group separator, a second point, more
// decimals than the box holds).
enum class TypedEntry { Acceptable, Intermediate, Invalid };
TypedEntry typedEntryState(QStringView text, const NumberRule &rule);

// A number a program wrote into a text file in the general format: the typed
// form above with an optional exponent ("1,5E-5", "2e+20"), which the general
// format writes for very small and very large values.
TypedNumber parseWrittenNumber(QStringView text);

// A number for a message: the decimal comma, at most `decimals` digits after
// it, trailing zeros dropped.
QString numberForMessage(double value, int decimals = 3);

} // namespace ventrak
