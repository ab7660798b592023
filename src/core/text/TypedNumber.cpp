#include "core/text/TypedNumber.h"

#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

bool isBlank(QChar c)
{
    return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F);
}

TypedNumber refused(QString why)
{
    TypedNumber n;
    n.error = std::move(why);
    return n;
}

} // namespace

TypedNumber parseTypedNumber(QStringView text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isBlank(text.at(b)))
        ++b;
    while (e > b && isBlank(text.at(e - 1)))
        --e;
    if (b == e)
        return refused(u"не введено число"_s);

    const QStringView s = text.mid(b, e - b);
    QByteArray plain;
    plain.reserve(s.size() + 1);
    qsizetype i = 0;
    if (s.at(0) == u'-' || s.at(0) == QChar(0x2212)) {
        plain.append('-');
        ++i;
    } else if (s.at(0) == u'+') {
        ++i;
    }
    int intDigits = 0;
    int fracDigits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c >= u'0' && c <= u'9') {
            plain.append(char(c.unicode()));
            (point ? fracDigits : intDigits) += 1;
        } else if ((c == u',' || c == u'.') && !point) {
            point = true;
            plain.append('.');
        } else {
            return refused(u"«%1» — не число (допустимі цифри, знак і одна кома або крапка)"_s.arg(s));
        }
    }
    if (intDigits + fracDigits == 0)
        return refused(u"«%1» — не число"_s.arg(s));
    const double v = std::strtod(plain.constData(), nullptr);
    if (!std::isfinite(v))
        return refused(u"«%1» — завелике число"_s.arg(s));
    TypedNumber n;
    n.value = v == 0 ? 0.0 : v; // no "-0"
    n.decimals = fracDigits;
    return n;
}

TypedNumber parseTypedNumber(QStringView text, const NumberRule &rule, const QString &field)
{
    TypedNumber n = parseTypedNumber(text);
    if (n.ok() && rule.decimals >= 0 && n.decimals > rule.decimals) {
        if (rule.roundExtraDecimals) {
            const double scale = std::pow(10.0, rule.decimals);
            n.value = std::round(*n.value * scale) / scale;
            n.decimals = rule.decimals;
        } else {
            n.value.reset();
            n.error = rule.decimals == 0 ? u"допустимі лише цілі числа"_s
                                         : u"забагато знаків після коми (не більше %1)"_s.arg(rule.decimals);
        }
    }
    if (n.ok() && (*n.value < rule.minimum || *n.value > rule.maximum)) {
        const int d = rule.decimals >= 0 ? rule.decimals : 3;
        n.error = u"значення %1 поза межами %2..%3"_s.arg(numberForMessage(*n.value, d),
                                                         numberForMessage(rule.minimum, d),
                                                         numberForMessage(rule.maximum, d));
        n.value.reset();
    }
    if (!n.ok() && !field.isEmpty())
        n.error = u"Поле «%1»: %2"_s.arg(field, n.error);
    return n;
}

QString numberForMessage(double value, int decimals)
{
    QString t = QString::number(value, 'f', std::max(0, decimals));
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    if (t == u"-0"_s)
        t = u"0"_s;
    return t.replace(u'.', u',');
}

} // namespace ventrak
