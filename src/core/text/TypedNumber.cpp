/*
 * Turns text into a double, or into a refusal with a Ukrainian reason. Text is trimmed, rewritten
 * by cForm as a plain "-123.45" string with its decimals counted, and converted by fromCForm under
 * the C locale. The overload with a rule then checks decimals and range, and typedEntryState
 * grades text that is still being typed. parseWrittenNumber splits off an exponent first and
 * reuses the same two steps. The functions share no state.
 */
#include "core/text/TypedNumber.h"

#include <algorithm>
#include <cmath>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

bool isBlank(QChar c)
{
    return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F);
}

// The value stays unset, and that is what makes ok() false; the error text alone does not.
TypedNumber refused(QString why)
{
    TypedNumber n;
    n.error = std::move(why);
    return n;
}

// The result is a view into the caller's text, so that text must outlive it. Text of nothing but
// blanks gives an empty view.
QStringView trimmedBlank(QStringView text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isBlank(text.at(b)))
        ++b;
    while (e > b && isBlank(text.at(e - 1)))
        --e;
    return text.mid(b, e - b);
}

// The number of `s` (no spaces around) in the C form "-123.45", with the
// digits typed after the point; empty when `s` is not a plain number.
QByteArray cForm(QStringView s, int *decimals)
{
    // Digits before and after the point are gathered apart, so either separator comes out as ".":
    // "-12,50" gives "-12.50" with 2 decimals, ",5" gives "0.5" and "5," gives "5" with 0. On an
    // empty result *decimals is left untouched.
    QByteArray whole;
    QByteArray fraction;
    bool negative = false;
    qsizetype i = 0;
    if (!s.isEmpty() && (s.at(0) == u'-' || s.at(0) == QChar(0x2212))) {
        negative = true;
        ++i;
    } else if (!s.isEmpty() && s.at(0) == u'+') {
        ++i;
    }
    bool point = false;
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // An explicit ASCII range, not isDigit(), which also takes digits of other scripts; the
        // cast to char relies on it.
        if (c >= u'0' && c <= u'9')
            (point ? fraction : whole).append(char(c.unicode()));
        else if ((c == u',' || c == u'.') && !point)
            point = true;
        else
            return {};
    }
    // A lone sign or a lone point has no digits and is no number.
    if (whole.isEmpty() && fraction.isEmpty())
        return {};
    QByteArray plain = (negative ? QByteArray("-") : QByteArray()) + (whole.isEmpty() ? QByteArray("0") : whole);
    if (!fraction.isEmpty())
        plain += '.' + fraction;
    *decimals = int(fraction.size());
    return plain;
}

// Read in the C form whatever the process's C library locale says: with
// LC_NUMERIC at uk_UA, strtod would stop at the point.
TypedNumber fromCForm(const QByteArray &plain, int decimals, QStringView shown)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(QLatin1StringView(plain), &ok);
    // A string of digits beyond the range of a double is well formed but has no finite value.
    if (!ok || !std::isfinite(v))
        return refused(u"«%1» — завелике число"_s.arg(shown));
    TypedNumber n;
    n.value = v == 0 ? 0.0 : v; // no "-0"
    n.decimals = decimals;
    return n;
}

} // namespace

TypedNumber parseTypedNumber(QStringView text)
{
    const QStringView s = trimmedBlank(text);
    if (s.isEmpty())
        return refused(u"не введено число"_s);
    int decimals = 0;
    const QByteArray plain = cForm(s, &decimals);
    if (plain.isEmpty()) {
        // A foreign character such as a letter earns the hint about what is allowed. "1,2,3" has
        // just permitted characters in a wrong arrangement, so it gets the short message.
        const bool odd = std::any_of(s.begin(), s.end(), [](QChar c) {
            return !(c.isDigit() || c == u',' || c == u'.' || c == u'-' || c == u'+' || c == QChar(0x2212));
        });
        return refused(odd ? u"«%1» — не число (допустимі цифри, знак і одна кома або крапка)"_s.arg(s)
                           : u"«%1» — не число"_s.arg(s));
    }
    return fromCForm(plain, decimals, s);
}

TypedNumber parseTypedNumber(QStringView text, const NumberRule &rule, const QString &field)
{
    TypedNumber n = parseTypedNumber(text);
    // Decimals are settled before the range, so the range test sees the rounded value: with one
    // decimal and a maximum of 25.5, "25,54" becomes 25.5 and passes. The count is of typed
    // digits, so "5,00" has two decimals.
    if (n.ok() && rule.decimals >= 0 && n.decimals > rule.decimals) {
        if (rule.roundExtraDecimals) {
            const double scale = std::pow(10.0, rule.decimals);
            n.value = std::round(*n.value * scale) / scale;
            n.decimals = rule.decimals;
        } else {
            // With the value gone ok() is false, so the range test below is skipped and this
            // reason stands.
            n.value.reset();
            n.error = rule.decimals == 0 ? u"допустимі лише цілі числа"_s
                                         : u"забагато знаків після коми (не більше %1)"_s.arg(rule.decimals);
        }
    }
    if (n.ok() && (*n.value < rule.minimum || *n.value > rule.maximum)) {
        const int d = rule.decimals >= 0 ? rule.decimals : 3;
        // The message reads the value, so it has to be built before the reset.
        n.error = u"значення %1 поза межами %2..%3"_s.arg(numberForMessage(*n.value, d),
                                                         numberForMessage(rule.minimum, d),
                                                         numberForMessage(rule.maximum, d));
        n.value.reset();
    }
    // The field name is added last so that it covers syntax, decimals and range refusals alike.
    if (!n.ok() && !field.isEmpty())
        n.error = u"Поле «%1»: %2"_s.arg(field, n.error);
    return n;
}

TypedEntry typedEntryState(QStringView text, const NumberRule &rule)
{
    QStringView t = text.trimmed();
    if (t.isEmpty() || t == u"-" || t == u"+" || t == QStringView(u"\u2212"))
        return TypedEntry::Intermediate;
    const TypedNumber n = parseTypedNumber(t);
    if (!n.ok()) {
        // "-," and "," wait for their digits.
        const QStringView rest = (t.front() == u'-' || t.front() == u'+' || t.front() == QChar(0x2212)) ? t.mid(1) : t;
        return rest == u"," || rest == u"." ? TypedEntry::Intermediate : TypedEntry::Invalid;
    }
    // roundExtraDecimals is not consulted here: with one decimal allowed, "2,55" is Invalid even
    // where parseTypedNumber would round it.
    if (rule.decimals >= 0 && n.decimals > rule.decimals)
        return TypedEntry::Invalid;
    // With a minimum of 65, "6" is on its way to "65" and must not be blocked.
    if (*n.value < rule.minimum || *n.value > rule.maximum)
        return TypedEntry::Intermediate;
    return TypedEntry::Acceptable;
}

TypedNumber parseWrittenNumber(QStringView text)
{
    const QStringView t = trimmedBlank(text);
    const qsizetype e = t.indexOf(u'e', 0, Qt::CaseInsensitive);
    if (e < 0)
        return parseTypedNumber(t);
    int decimals = 0;
    const QByteArray mantissa = cForm(t.left(e), &decimals);
    QStringView exponent = t.mid(e + 1);
    QByteArray power;
    if (!exponent.isEmpty() && (exponent.front() == u'+' || exponent.front() == u'-')) {
        power += char(exponent.front().unicode());
        exponent = exponent.mid(1);
    }
    // The cap of four digits keeps power.toInt() below well within int; whether the number itself
    // fits a double is left to fromCForm.
    const bool digits = !exponent.isEmpty() && exponent.size() <= 4
                        && std::all_of(exponent.begin(), exponent.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (mantissa.isEmpty() || !digits)
        return refused(u"«%1» — не число"_s.arg(t));
    power += exponent.toLatin1();
    TypedNumber n = fromCForm(mantissa + 'e' + power, 0, t);
    // The exponent shifts the point: "1,5E-5" has 1 - (-5) = 6 decimals, as in 0.000015, while
    // "2e+20" would give -20 and is held at 0.
    if (n.ok())
        n.decimals = std::max(0, decimals - power.toInt());
    return n;
}

QString numberForMessage(double value, int decimals)
{
    QString t = QString::number(value, 'f', std::max(0, decimals));
    // Zeros are dropped only behind a point, so "100" keeps its own.
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    // A small negative such as -0.0004 at three decimals prints as "-0.000" and is trimmed to
    // "-0".
    if (t == u"-0"_s)
        t = u"0"_s;
    return t.replace(u'.', u',');
}

} // namespace ventrak
