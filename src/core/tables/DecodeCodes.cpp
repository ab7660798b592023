#include "core/tables/DecodeCodes.h"

#include "core/tables/NumberFormat.h"

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// The scale constants of the gas pressure and absolute pressure codes are
// 80-bit reals; long double on x86-64 is that format, so the texts carry the
// same digits.
constexpr long double kGasPressureStep = 0.00780005216284851811L;
constexpr long double kAbsPressureStep = 5.92805602526673984650L;
constexpr long double kSiemensSlope = 0.84151785714285714287L;

bool bitOf(int value, int bit)
{
    return ((value >> bit) & 1) != 0;
}

bool validBit(int bit)
{
    return bit >= 0 && bit <= 15;
}

// Value of one code as long double, plus how its text is written.
struct Decoded {
    long double number = 0;
    enum class Text { Integer, Fixed, Zero, Bit, Clock } text = Text::Integer;
    int decimals = 0;
};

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
        d = {lv, Decoded::Text::Clock, 0};
        return d;
    default:
        return std::nullopt;
    }
}

QString textOf(const Decoded &d, int raw, const DecodeContext &ctx)
{
    switch (d.text) {
    case Decoded::Text::Integer:
        return QString::number(qint64(d.number));
    case Decoded::Text::Fixed:
        return formatFixed(d.number, d.decimals, ctx.locale);
    case Decoded::Text::Zero:
        return u"0"_s;
    case Decoded::Text::Bit:
        return d.number != 0 ? u"Так"_s : QString();
    case Decoded::Text::Clock:
        return secondsToClock(raw);
    }
    return {};
}

} // namespace

std::optional<int> rawFieldValue(const QByteArray &frame, int start, int count)
{
    if (count != 1 && count != 2)
        return std::nullopt;
    if (start < 1 || qint64(start) + count - 1 > frame.size())
        return std::nullopt;
    int v = 0;
    for (int i = 0; i < count; ++i) {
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

} // namespace ventrak
