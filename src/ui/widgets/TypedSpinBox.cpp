/*
 * Replaces the way Qt's two spin boxes read their text: the prefix and suffix are cut off, then
 * the typed-number code judges or converts the rest. Qt calls validate() as the text is edited and
 * valueFromText() when it needs the number; both go through the same helper, so they agree on
 * which part is the number.
 */
#include "ui/widgets/TypedSpinBox.h"

#include "core/text/TypedNumber.h"

#include <cmath>

namespace ventrak {

namespace {

QValidator::State toValidatorState(TypedEntry entry)
{
    switch (entry) {
    case TypedEntry::Acceptable:
        return QValidator::Acceptable;
    case TypedEntry::Intermediate:
        return QValidator::Intermediate;
    case TypedEntry::Invalid:
        break;
    }
    return QValidator::Invalid;
}

// The typed text without the box's prefix and suffix.
QStringView bare(const QString &text, const QString &prefix, const QString &suffix)
{
    // The result points into the caller's string and must not outlive it.
    QStringView t(text);
    if (!prefix.isEmpty() && t.startsWith(prefix))
        t = t.mid(prefix.size());
    if (!suffix.isEmpty() && t.endsWith(suffix))
        t.chop(suffix.size());
    return t;
}

} // namespace

QValidator::State TypedDoubleSpinBox::validate(QString &input, int &) const
{
    NumberRule rule;
    rule.minimum = minimum();
    rule.maximum = maximum();
    rule.decimals = decimals();
    return toValidatorState(typedEntryState(bare(input, prefix(), suffix()), rule));
}

double TypedDoubleSpinBox::valueFromText(const QString &text) const
{
    const TypedNumber n = parseTypedNumber(bare(text, prefix(), suffix()));
    // Text that does not parse keeps the current value instead of becoming 0.
    return n.ok() ? *n.value : value();
}

QValidator::State TypedSpinBox::validate(QString &input, int &) const
{
    NumberRule rule;
    rule.minimum = minimum();
    rule.maximum = maximum();
    rule.decimals = 0;
    return toValidatorState(typedEntryState(bare(input, prefix(), suffix()), rule));
}

int TypedSpinBox::valueFromText(const QString &text) const
{
    const TypedNumber n = parseTypedNumber(bare(text, prefix(), suffix()));
    // Rounds to the nearest whole number, halves away from zero: 2.5 gives 3, where a plain cast
    // would give 2.
    return n.ok() ? int(std::lround(*n.value)) : value();
}

} // namespace ventrak
