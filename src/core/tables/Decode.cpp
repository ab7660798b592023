/*
 * Cuts one- and two-byte fields out of ECU frames and converts them by a scale code into a number
 * or display text. DOut and DOutS take the same path, rawFieldValue and then decode, and DOutS
 * adds textOf; their overloads for table cells first parse the cells with rowFields. A bad field,
 * code or bit gives nullopt or an empty text. The rest are independent helpers for bits,
 * consumption, time stamps, colours, a rolling series and the marker on a map curve.
 */
#include "core/tables/Decode.h"

#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// The scale constants of the gas pressure and absolute pressure codes are
// 80-bit reals; long double on x86-64 is that format, so the texts carry the
// same digits.
constexpr long double kGasPressureStep = 0.00780005216284851811L;
constexpr long double kAbsPressureStep = 5.92805602526673984650L;
constexpr long double kSiemensSlope = 0.84151785714285714287L;

// The bit must lie in 0..31, since a wider shift is undefined; the callers check their own
// narrower or equal limits first.
bool bitOf(int value, int bit)
{
    return ((value >> bit) & 1) != 0;
}

// A field has at most two bytes, hence 16 bits.
bool validBit(int bit)
{
    return bit >= 0 && bit <= 15;
}

// Value of one code as long double, plus how its text is written.
struct Decoded {
    // Kept in extended precision until formatting or the final narrowing to double.
    long double number = 0;
    enum class Text { Integer, Fixed, Zero, Bit, Clock } text = Text::Integer;
    // Used by Fixed alone.
    int decimals = 0;
};

// Gives nullopt for an unknown code, and for code 10 with a bit outside 0..15. The other codes
// ignore the bit.
std::optional<Decoded> decode(int v, int code, int bit, const DecodeContext &ctx)
{
    Decoded d;
    const long double lv = v;
    switch (code) {
    case 0:
        d.number = lv;
        return d;
    case 1:
        d = {lv / 10.0L, Decoded::Text::Fixed, 1};
        return d;
    case 2:
        d = {lv / 100.0L, Decoded::Text::Fixed, 2};
        return d;
    case 3:
        d = {lv / 1000.0L, Decoded::Text::Fixed, 3};
        return d;
    case 4:
        d = {lv / 10000.0L, Decoded::Text::Fixed, 4};
        return d;
    case 5:
        d.number = lv - 40;
        return d;
    case 6:
        d = {lv * 1.25L / 256.0L, Decoded::Text::Fixed, 6};
        return d;
    case 7:
        d = {lv / 1024.0L, Decoded::Text::Fixed, 3};
        return d;
    case 8:
        // Raw values up to 43 count as zero pressure and show as a bare "0" without decimals. 44
        // is the first step above it, shown as 0.008.
        if (v < 44)
            d = {0, Decoded::Text::Zero, 0};
        else
            d = {(lv - 43) * kGasPressureStep, Decoded::Text::Fixed, 3};
        return d;
    case 9:
        d = {(lv * 20) / 1023.0L, Decoded::Text::Fixed, 1};
        return d;
    case 10:
        if (!validBit(bit))
            return std::nullopt;
        d = {bitOf(v, bit) ? 1.0L : 0.0L, Decoded::Text::Bit, 0};
        return d;
    case 11:
        // The context picks one of two formulas for the same code: raw 100 gives 161 with
        // gasFormula and 338 without.
        if (ctx.gasFormula)
            d = {lv * kSiemensSlope + 77, Decoded::Text::Fixed, 0};
        else if (v < 44)
            d = {0, Decoded::Text::Zero, 0};
        else
            d = {(lv - 43) * kAbsPressureStep, Decoded::Text::Fixed, 0};
        return d;
    case 12:
        d = {(lv * 23) / 1023.0L, Decoded::Text::Fixed, 6};
        return d;
    case 13:
        // The number stays in plain seconds for DOut; only the text becomes a clock.
        d = {lv, Decoded::Text::Clock, 0};
        return d;
    default:
        return std::nullopt;
    }
}

// raw is needed for the clock alone; the other texts come from the decoded number.
QString textOf(const Decoded &d, int raw, const DecodeContext &ctx)
{
    switch (d.text) {
    case Decoded::Text::Integer:
        // Only codes 0 and 5 come here and both give whole numbers, so the cast drops nothing.
        return QString::number(qint64(d.number));
    case Decoded::Text::Fixed:
        return formatFixed(d.number, d.decimals, ctx.locale);
    case Decoded::Text::Zero:
        return u"0"_s;
    case Decoded::Text::Bit:
        // A cleared bit shows as an empty cell, the same text that a failed decode gives.
        return d.number != 0 ? u"Так"_s : QString();
    case Decoded::Text::Clock:
        return secondsToClock(raw);
    }
    return {};
}

} // namespace

// start counts from 1 and the high byte comes first: 12 34 in hex gives 4660. A single byte is
// always 0..255.
std::optional<int> rawFieldValue(const QByteArray &frame, int start, int count)
{
    if (count != 1 && count != 2)
        return std::nullopt;
    // Widened to 64 bits so that a huge start from a table cell cannot overflow the sum.
    if (start < 1 || qint64(start) + count - 1 > frame.size())
        return std::nullopt;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        // For FF FE the first pass gives 65280, which the rule below turns into -255; OR-ing in FE
        // then gives -1. Subtracting after the loop would give other results.
        v |= static_cast<unsigned char>(frame[start - 1 + i]);
        if (i + 1 < count)
            v <<= 8;
        // The ECU's own rule: applied inside the loop, so FF FE also gives -1.
        if (count == 2 && v >= 32768)
            v -= 65535;
    }
    return v;
}

std::optional<double> decodeRawValue(int raw, int code, int bit, const DecodeContext &ctx)
{
    const auto d = decode(raw, code, bit, ctx);
    if (!d)
        return std::nullopt;
    return double(d->number);
}

QString decodeRawText(int raw, int code, int bit, const DecodeContext &ctx)
{
    const auto d = decode(raw, code, bit, ctx);
    if (!d)
        return {};
    return textOf(*d, raw, ctx);
}

std::optional<double> DOut(const QByteArray &frame, int start, int count, int code, int bit, const DecodeContext &ctx)
{
    const auto raw = rawFieldValue(frame, start, count);
    if (!raw)
        return std::nullopt;
    return decodeRawValue(*raw, code, bit, ctx);
}

QString DOutS(const QByteArray &frame, int start, int count, int code, int bit, const DecodeContext &ctx)
{
    const auto raw = rawFieldValue(frame, start, count);
    if (!raw)
        return {};
    return decodeRawText(*raw, code, bit, ctx);
}

namespace {

struct RowFields {
    int start, count, code, bit;
};

std::optional<RowFields> rowFields(const QString &start, const QString &count, const QString &code,
                                   const QString &bit)
{
    const auto s = fieldToInt(start);
    const auto c = fieldToInt(count);
    const auto k = fieldToInt(code);
    if (!s || !c || !k)
        return std::nullopt;
    int b = 0;
    // The bit cell matters to code 10 only, so whatever it holds in other rows does not spoil
    // them. An empty one means bit 0.
    if (*k == 10) {
        if (!bit.trimmed().isEmpty()) {
            const auto parsed = fieldToInt(bit);
            if (!parsed)
                return std::nullopt;
            b = *parsed;
        }
    }
    return RowFields{*s, *c, *k, b};
}

} // namespace

std::optional<double> DOut(const QByteArray &frame, const QString &start, const QString &count, const QString &code,
                           const QString &bit, const DecodeContext &ctx)
{
    const auto f = rowFields(start, count, code, bit);
    if (!f)
        return std::nullopt;
    return DOut(frame, f->start, f->count, f->code, f->bit, ctx);
}

QString DOutS(const QByteArray &frame, const QString &start, const QString &count, const QString &code,
              const QString &bit, const DecodeContext &ctx)
{
    const auto f = rowFields(start, count, code, bit);
    if (!f)
        return {};
    return DOutS(frame, f->start, f->count, f->code, f->bit, ctx);
}

QString formatFixed(long double value, int decimals, const QLocale &locale)
{
    char buf[128];
    const int n = std::snprintf(buf, sizeof buf, "%.*Lf", std::clamp(decimals, 0, 30), value);
    // snprintf returns the length it needed, so a result that fills or exceeds the buffer means
    // the text was cut; no text is better than a wrong number.
    if (n <= 0 || n >= int(sizeof buf))
        return {};
    QString text = QString::fromLatin1(buf, n);
    // The C library may print either separator depending on the process
    // locale; the text always follows the user's locale instead.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'.' || c == u',') {
            // Fixed notation has a single separator and no grouping, so the search ends at the
            // first one.
            text.replace(i, 1, locale.decimalPoint());
            break;
        }
    }
    return text;
}

QString secondsToClock(int seconds)
{
    // Negative counts cannot come from a healthy ECU; they are shown with a
    // sign in front rather than as a garbled clock.
    const qint64 abs = seconds < 0 ? -qint64(seconds) : qint64(seconds);
    // 3725 gives "1:02:05". Hours are neither padded nor wrapped at 24.
    const QString clock = u"%1:%2:%3"_s.arg(abs / 3600)
                              .arg((abs % 3600) / 60, 2, 10, QChar(u'0'))
                              .arg(abs % 60, 2, 10, QChar(u'0'));
    return seconds < 0 ? u"-"_s + clock : clock;
}

// Decimal whole numbers only, with blanks around them allowed; "12.5" gives nullopt.
std::optional<int> fieldToInt(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int v = t.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

QString BitZN(int value, int bit)
{
    return BitZNBool(value, bit) ? u"Так"_s : QString();
}

// Accepts all 32 bits of the int, unlike code 10 in decode. A bit outside them reads as 0.
int BitZNBool(int value, int bit)
{
    if (bit < 0 || bit > 31)
        return 0;
    return bitOf(value, bit) ? 1 : 0;
}

int BitToInteger(quint8 byte, int bit)
{
    if (bit < 0 || bit > 7)
        return 0;
    return bitOf(byte, bit) ? 1 : 0;
}

// Low byte first, the reverse of rawFieldValue, with offset counted from 0. Two bytes are two's
// complement: 34 12 in hex gives 4660 and FF FF gives -1. One byte stays 0..255.
qint16 ArrToInt(const QByteArray &image, int offset, int count)
{
    if (count != 1 && count != 2)
        return 0;
    quint16 v = 0;
    for (int i = count - 1; i >= 0; --i) {
        const qint64 at = qint64(offset) + i;
        // Bytes outside the image read as 0 instead of failing the whole value.
        const quint8 b = (at >= 0 && at < image.size()) ? quint8(image[qsizetype(at)]) : 0;
        v = quint16((v << 8) | b);
    }
    return qint16(v);
}

namespace {

long double litresPerHour(int n, int injectionType, int F, int t)
{
    // Starting from a long double keeps the whole product out of int arithmetic, where it could
    // overflow. With F = 128, n = 1000 and t = 5 the result is 1.28, or 2.56 when injectionType is
    // 1.
    long double q = (long double)t / 1000.0L * 2.0L * F * n / 1000.0L;
    if (injectionType == 1)
        q *= 2;
    return q;
}

} // namespace

QString RozhidG(int n, int injectionType, int F, int t, const QLocale &locale)
{
    return formatFixed(litresPerHour(n, injectionType, F, t), 3, locale);
}

// Here F comes before injectionType, the other way round from RozhidG; both are ints, so the
// compiler will not notice a swap.
QString RozhidS(int n, int s, int F, int injectionType, int t, const QLocale &locale)
{
    // Avoids dividing by zero and shows 0.000. Otherwise an hourly 1.28 at s = 50 gives 2.56.
    if (s == 0)
        return formatFixed(0, 3, locale);
    return formatFixed(litresPerHour(n, injectionType, F, t) * 100.0L / s, 3, locale);
}

QString IND()
{
    return IND(QDateTime::currentDateTime());
}

QString IND(const QDateTime &when)
{
    // Milliseconds follow a colon, not a point: 14:05:09:007.
    return when.time().toString(u"hh:mm:ss:zzz"_s);
}

QString IND2()
{
    return IND2(QDateTime::currentDateTime());
}

QString IND2(const QDateTime &when)
{
    // Fields run from year to second at fixed width and without colons, so sorting the texts sorts
    // them by time.
    return when.toString(u"yyyy-MM-dd-hh-mm-ss"_s);
}

// Each byte takes three characters: 0A FF becomes "#0A#FF".
QString StrToHex(const QByteArray &bytes)
{
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        // char may be signed; without the cast a byte from 80 up would give a negative index into
        // the digits.
        const auto b = static_cast<unsigned char>(c);
        out.append(u'#');
        out.append(QChar(kDigits[b >> 4]));
        out.append(QChar(kDigits[b & 0x0F]));
    }
    return out;
}

// Colours are 0xAARRGGBB, all opaque. Code 2 has no entry and gives nullopt, like any number
// outside the table.
std::optional<quint32> intToColor(int code)
{
    switch (code) {
    case 0: return 0xFF000000u;  // black
    case 1: return 0xFF800000u;  // maroon
    case 3: return 0xFF008000u;  // green
    case 4: return 0xFF808000u;  // olive
    case 5: return 0xFF000080u;  // navy
    case 6: return 0xFF800080u;  // purple
    case 7: return 0xFF008080u;  // teal
    case 8: return 0xFF808080u;  // grey
    case 9: return 0xFFC0C0C0u;  // silver
    case 10: return 0xFFFF0000u; // red
    case 11: return 0xFF00FF00u; // lime
    case 12: return 0xFFFFFF00u; // yellow
    case 13: return 0xFF0000FFu; // blue
    case 14: return 0xFFFF00FFu; // fuchsia
    case 15: return 0xFF00FFFFu; // aqua
    case 16: return 0xFFFFFFFFu; // white
    case 17: return 0xFFC0DCC0u; // money green
    case 18: return 0xFFA6CAF0u; // sky blue
    case 19: return 0xFFFFFBF0u; // cream
    case 20: return 0xFFA0A0A4u; // medium grey
    default: return std::nullopt;
    }
}

std::optional<quint32> textColorOf(const QString &codeCell)
{
    const auto code = fieldToInt(codeCell);
    // An empty or non-numeric cell means black text, whereas a number with no colour gives
    // nullopt. backgroundColorOf gives nullopt in both cases.
    if (!code)
        return 0xFF000000u;
    return intToColor(*code);
}

std::optional<quint32> backgroundColorOf(const QString &codeCell)
{
    const auto code = fieldToInt(codeCell);
    if (!code)
        return std::nullopt;
    return intToColor(*code);
}

// Drops the oldest value at the front and puts the new one at the back, so the length never
// changes. The series must hold at least one value, as min and max also require.
void RollingSeries::push(double value)
{
    std::move(values_.begin() + 1, values_.end(), values_.begin());
    values_.back() = value;
}

double RollingSeries::min() const
{
    return *std::min_element(values_.begin(), values_.end());
}

double RollingSeries::max() const
{
    return *std::max_element(values_.begin(), values_.end());
}

// Turns x into a fractional index u along the curve's points and interpolates between the two
// neighbouring pixels. The map type sets the axis origin, the step per point and the index of the
// last point.
std::optional<int> marker2Pixel(int mapType, double x, int gasPressureAxisStart, const QList<int> &pixels)
{
    double u = 0;
    int last = 0;
    switch (mapType) {
    case 4:
        u = (x - gasPressureAxisStart) / 8.0;
        last = 31;
        break;
    case 5:
        u = x / 10.0;
        last = 15;
        break;
    case 18:
        u = (x - 65) / 8.0;
        last = 15;
        break;
    case 20:
        u = x / 32.0;
        last = 27;
        break;
    default:
        return std::nullopt;
    }
    // The list must reach index last, or the lookups below would run past its end.
    if (pixels.size() <= last || !std::isfinite(u))
        return std::nullopt;
    // Below the first point the line sits on it; between points 0 and 1 it is
    // interpolated like everywhere else on the curve.
    if (u < 0)
        return pixels.at(0);
    const int p = int(std::trunc(u));
    // Past the end the marker stays on the last point, which also keeps p + 1 inside the list.
    if (p >= last)
        return pixels.at(last);
    // For type 5, x = 25 gives u = 2.5; between pixels 40 and 61 the offset 10.5 is cut to 10,
    // giving 50. On a falling curve the cut is also towards pixel p: from 61 to 40 it gives 51.
    return pixels.at(p) + int(std::trunc((pixels.at(p + 1) - pixels.at(p)) * (u - p)));
}

} // namespace ventrak
