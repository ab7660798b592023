/*
 * Turns numbers into the text of the value field, reads that text back, and converts shown values
 * to the raw 16-bit numbers sent to the ECU. Formatting splits the pattern at the semicolon,
 * parses the section that fits the sign and prints the magnitude through the locale. Parsing
 * undoes this, parentheses included, so a shown negative value survives the round trip. Both raw
 * conversions end in the same clamp.
 */
#include "core/engine/ControlDisplay.h"

#include <QList>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

struct Section {
    QString prefix;
    QString suffix;
    bool grouping = false;
    int decimals = 0;
};

bool isDigitChar(QChar c)
{
    return c == u'0' || c == u'#' || c == u',' || c == u'.';
}

// Splits one section into prefix, number layout and suffix, taking everything from the first to
// the last digit character as the number. For "(,0.0)" the prefix is "(", the suffix ")", grouping
// is on and decimals is 1. Without digit characters the whole text becomes the prefix and the
// number gets no decimals.
Section parseSection(QStringView s)
{
    Section out;
    int first = -1;
    int last = -1;
    for (int i = 0; i < s.size(); ++i) {
        if (isDigitChar(s[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0) {
        out.prefix = s.toString();
        return out;
    }
    out.prefix = s.left(first).toString();
    out.suffix = s.mid(last + 1).toString();
    const QStringView digits = s.mid(first, last - first + 1);
    const qsizetype point = digits.indexOf(u'.');
    const QStringView whole = point < 0 ? digits : digits.left(point);
    out.grouping = whole.contains(u',');
    if (point >= 0) {
        for (QChar c : digits.mid(point + 1))
            if (c == u'0' || c == u'#')
                ++out.decimals;
    }
    return out;
}

// Works on a copy of the locale, since grouping is switched through its number options. The
// magnitude must not be negative: the caller expresses the sign through the section or a minus
// sign.
QString formatMagnitude(double magnitude, const Section &sec, const QLocale &locale)
{
    QLocale loc = locale;
    QLocale::NumberOptions opts = loc.numberOptions();
    if (sec.grouping)
        opts &= ~QLocale::OmitGroupSeparator;
    else
        opts |= QLocale::OmitGroupSeparator;
    loc.setNumberOptions(opts);
    return sec.prefix + loc.toString(magnitude, 'f', sec.decimals) + sec.suffix;
}

// Limits the value while it is still a double, because converting an out-of-range double to int is
// undefined. NaN and infinity become 0.
int clampRaw(double v)
{
    if (!std::isfinite(v))
        return 0;
    const double r = std::round(v);
    return int(std::clamp(r, double(kControlRawMin), double(kControlRawMax)));
}

} // namespace

QString formatDisplayPattern(double value, QStringView pattern, const QLocale &locale)
{
    if (!std::isfinite(value))
        value = 0;
    const qsizetype semi = pattern.indexOf(u';');
    const Section positive = parseSection(semi < 0 ? pattern : pattern.left(semi));
    // A negative value that rounds to zero is shown as zero, not as "(0)".
    const double scale = std::pow(10.0, positive.decimals);
    // The test uses the decimals of the positive section: with one decimal, -0.04 scales to 0.4,
    // rounds to 0 and is shown as "0.0".
    if (std::round(std::fabs(value) * scale) == 0)
        return formatMagnitude(0.0, positive, locale);
    if (value > 0)
        return formatMagnitude(value, positive, locale);
    if (semi < 0) {
        // No section of its own: the positive one with a minus sign.
        return locale.negativeSign() + formatMagnitude(-value, positive, locale);
    }
    return formatMagnitude(-value, parseSection(pattern.mid(semi + 1)), locale);
}

std::optional<double> parseDisplayValue(QStringView text, const QLocale &locale)
{
    QString s = text.trimmed().toString();
    bool negative = false;
    if (s.startsWith(u'(') && s.endsWith(u')') && s.size() >= 2) {
        negative = true;
        s = s.mid(1, s.size() - 2).trimmed();
    }
    // A minus inside parentheses is refused, so "(-5)" gives nullopt instead of a double negative.
    // Both the ASCII hyphen and U+2212 count as a minus, besides the locale's own sign.
    if (s.startsWith(u'-') || s.startsWith(QChar(0x2212)) || s.startsWith(locale.negativeSign())) {
        if (negative)
            return std::nullopt;
        negative = true;
        s = s.mid(s.startsWith(locale.negativeSign()) ? locale.negativeSign().size() : 1).trimmed();
    } else if (s.startsWith(u'+')) {
        s = s.mid(1).trimmed();
    }
    const QString group = locale.groupSeparator();
    const QString decimal = locale.decimalPoint();
    QString plain;
    plain.reserve(s.size());
    int marks = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const QStringView rest = QStringView(s).mid(i);
        if (c.unicode() >= u'0' && c.unicode() <= u'9') {
            // Builds a plain string with a point as decimal mark. The order of the tests matters:
            // the locale's decimal mark comes first, then its group separator, so a point or comma
            // counts as the other decimal mark only when the locale doesn't group with it.
            plain.append(c);
        } else if (!decimal.isEmpty() && rest.startsWith(decimal)) {
            if (++marks > 1)
                return std::nullopt;
            plain.append(u'.');
            i += decimal.size() - 1;
        } else if (!group.isEmpty() && rest.startsWith(group)) {
            i += group.size() - 1;
        } else if (c == u'.' || c == u',') {
            // The other decimal mark: people type a point on a comma locale.
            if (++marks > 1)
                return std::nullopt;
            plain.append(u'.');
        } else if (!(c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F))) {
            return std::nullopt;
        }
    }
    // Text holding just a sign, blanks or a lone decimal mark ends here.
    if (plain.isEmpty() || plain == u"."_s)
        return std::nullopt;
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return negative ? -v : v;
}

int controlRawFromShown(double shown, int scale)
{
    return clampRaw(shown * scale);
}

// Rounds to the raw grid before stepping, so the move is exactly one step: 12.5 at scale 10 with
// step 5 goes from 125 to 120 for direction -1. A non-finite value steps from 0, and direction 0
// counts as up.
int controlSteppedRaw(double shown, int scale, int step, int direction)
{
    const double raw = std::isfinite(shown * scale) ? std::round(shown * scale) : 0.0;
    return clampRaw(raw + double(step) * (direction < 0 ? -1 : 1));
}

} // namespace ventrak
