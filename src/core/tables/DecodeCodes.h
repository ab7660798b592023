#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <optional>

namespace ventrak {

// How a decode runs beyond the row's own fields: the Siemens branch of code 11
// (reported by the gas controller) and the locale whose decimal separator the
// texts use (QLocale() = the default locale).
struct DecodeContext {
    bool gasFormula = false;
    QLocale locale;
};

inline constexpr int kMaxDecodeCode = 13;

// Raw value of `count` (1 or 2) bytes at 1-based frame position `start`, most
// significant first, with the two-byte adjustment of the ECU tables (FF FF and
// FF FE give -1, 80 00 gives -32767). nullopt when the field does not lie
// inside the frame or the count is not 1 or 2.
std::optional<int> rawFieldValue(const QByteArray &frame, int start, int count);

// Number and text of a decoded field. An out-of-range position, a count other
// than 1 or 2, a code outside 0..13 or (code 10) a bit outside 0..15 give
// nullopt / an empty text.
std::optional<double> DOut(const QByteArray &frame, int start, int count, int code, int bit,
                           const DecodeContext &ctx = {});
QString DOutS(const QByteArray &frame, int start, int count, int code, int bit, const DecodeContext &ctx = {});

// A table row's fields as numbers, read as the overloads below read them:
// nullopt when the start, count or code (or, for code 10, a bit cell that is
// not empty) is no decimal integer.
struct DecodeFields {
    int start = 0, count = 0, code = 0, bit = 0;
};
std::optional<DecodeFields> decodeFields(const QString &start, const QString &count, const QString &code,
                                         const QString &bit);

// The same from a table row's cells. A start, count or code that is not a
// decimal integer gives nullopt / empty; the bit cell is read only for code 10
// (an empty bit cell there counts as 0).
std::optional<double> DOut(const QByteArray &frame, const QString &start, const QString &count, const QString &code,
                           const QString &bit, const DecodeContext &ctx = {});
QString DOutS(const QByteArray &frame, const QString &start, const QString &count, const QString &code,
              const QString &bit, const DecodeContext &ctx = {});

// The scale constants of the gas pressure and absolute pressure codes are
// 80-bit reals; long double on x86-64 is that format, so the numbers and texts
// carry the same digits.
inline constexpr long double kGasPressureStep = 0.00780005216284851811L;
inline constexpr long double kAbsPressureStep = 5.92805602526673984650L;
inline constexpr long double kSiemensSlope = 0.84151785714285714287L;

// The number of a decode code, the one formula every decoder uses; false
// (and `out` untouched) for a code outside 0..13 or (code 10) a bit outside
// 0..15. Inline so that readers of many records pay no call per value.
inline bool decodeRawNumber(int v, int code, int bit, bool gasFormula, long double &out)
{
    const long double lv = v;
    switch (code) {
    case 0:
        out = lv;
        return true;
    case 1:
        out = lv / 10.0L;
        return true;
    case 2:
        out = lv / 100.0L;
        return true;
    case 3:
        out = lv / 1000.0L;
        return true;
    case 4:
        out = lv / 10000.0L;
        return true;
    case 5:
        out = lv - 40;
        return true;
    case 6:
        out = lv * 1.25L / 256.0L;
        return true;
    case 7:
        out = lv / 1024.0L;
        return true;
    case 8:
        out = v < 44 ? 0.0L : (lv - 43) * kGasPressureStep;
        return true;
    case 9:
        out = (lv * 20) / 1023.0L;
        return true;
    case 10:
        if (bit < 0 || bit > 15)
            return false;
        out = ((v >> bit) & 1) != 0 ? 1.0L : 0.0L;
        return true;
    case 11:
        if (gasFormula)
            out = lv * kSiemensSlope + 77;
        else
            out = v < 44 ? 0.0L : (lv - 43) * kAbsPressureStep;
        return true;
    case 12:
        out = (lv * 23) / 1023.0L;
        return true;
    case 13:
        out = lv;
        return true;
    default:
        return false;
    }
}

// Decoding of an already built raw value (used by the log explorer, which
// reads its raw values from a file).
std::optional<double> decodeRawValue(int raw, int code, int bit, const DecodeContext &ctx = {});
QString decodeRawText(int raw, int code, int bit, const DecodeContext &ctx = {});

} // namespace ventrak
