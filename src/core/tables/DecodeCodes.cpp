/*
 * Turns one or two bytes of a frame into a number or a display text. The frame overloads first
 * build a signed raw value, then hand it to the raw-value decoders, which can also be called
 * directly. Both of those go through decode(), which takes the number from decodeRawNumber() and
 * pairs it with a text style, so number and text come from the same formula. The overloads taking
 * table cells only parse the cells and forward to the integer ones. No state is kept between
 * calls; a rejected field ends as nullopt or an empty text.
 */
#include "core/tables/DecodeCodes.h"

#include "core/tables/NumberFormat.h"

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// Value of one code as long double, plus how its text is written.
struct Decoded {
    long double number = 0;
    enum class Text { Integer, Fixed, Zero, Bit, Clock } text = Text::Integer;
    int decimals = 0;
};

std::optional<Decoded> decode(int v, int code, int bit, const DecodeContext &ctx)
{
    Decoded d;
    // Filters out unknown codes and, for code 10, bits outside 0..15, so the default branch below
    // sees only codes 0 and 5.
    if (!decodeRawNumber(v, code, bit, ctx.gasFormula, d.number))
        return std::nullopt;
    using T = Decoded::Text;
    auto fixed = [&d](int decimals) {
        d.text = T::Fixed;
        d.decimals = decimals;
    };
    switch (code) {
    case 1:
    case 9:
        fixed(1);
        break;
    case 2:
        fixed(2);
        break;
    case 3:
    case 7:
        fixed(3);
        break;
    case 4:
        fixed(4);
        break;
    case 6:
    case 12:
        fixed(6);
        break;
    case 8:
        // Must use the same threshold as decodeRawNumber(): raw 43 is written as a bare "0", raw
        // 44 as "0.008".
        if (v < 44)
            d.text = T::Zero;
        else
            fixed(3);
        break;
    case 10:
        d.text = T::Bit;
        break;
    case 11:
        // The gas formula has no dead zone: raw 0 gives "77" there, but "0" on the other branch.
        if (!ctx.gasFormula && v < 44)
            d.text = T::Zero;
        else
            fixed(0);
        break;
    case 13:
        d.text = T::Clock;
        break;
    default: // 0 and 5: whole numbers
        break;
    }
    return d;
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
        // A clear bit gives the same empty text as a rejected field; only decodeRawValue() tells
        // them apart (0.0 against nullopt).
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
    // Widened to 64 bits so that a huge start cannot overflow the sum. In a 10-byte frame, start 9
    // is the last that fits two bytes.
    if (start < 1 || qint64(start) + count - 1 > frame.size())
        return std::nullopt;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        // For FF FE the first pass leaves 65280 - 65535 = -255, whose low byte is 01; OR-ing in FE
        // then gives -1. Negative results are therefore odd.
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
    // Narrowed only here; texts are formatted from the long double.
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

std::optional<DecodeFields> decodeFields(const QString &start, const QString &count, const QString &code,
                                         const QString &bit)
{
    const auto s = fieldToInt(start);
    const auto c = fieldToInt(count);
    const auto k = fieldToInt(code);
    if (!s || !c || !k)
        return std::nullopt;
    int b = 0;
    // For other codes the bit cell is ignored, so stray text in it does not reject the row.
    if (*k == 10) {
        if (!bit.trimmed().isEmpty()) {
            const auto parsed = fieldToInt(bit);
            if (!parsed)
                return std::nullopt;
            b = *parsed;
        }
    }
    return DecodeFields{*s, *c, *k, b};
}

std::optional<double> DOut(const QByteArray &frame, const QString &start, const QString &count, const QString &code,
                           const QString &bit, const DecodeContext &ctx)
{
    const auto f = decodeFields(start, count, code, bit);
    if (!f)
        return std::nullopt;
    return DOut(frame, f->start, f->count, f->code, f->bit, ctx);
}

QString DOutS(const QByteArray &frame, const QString &start, const QString &count, const QString &code,
              const QString &bit, const DecodeContext &ctx)
{
    const auto f = decodeFields(start, count, code, bit);
    if (!f)
        return {};
    return DOutS(frame, f->start, f->count, f->code, f->bit, ctx);
}

} // namespace ventrak
