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

// The same from a table row's cells. A start, count or code that is not a
// decimal integer gives nullopt / empty; the bit cell is read only for code 10
// (an empty bit cell there counts as 0).
std::optional<double> DOut(const QByteArray &frame, const QString &start, const QString &count, const QString &code,
                           const QString &bit, const DecodeContext &ctx = {});
QString DOutS(const QByteArray &frame, const QString &start, const QString &count, const QString &code,
              const QString &bit, const DecodeContext &ctx = {});

// Decoding of an already built raw value (used by the log explorer, which
// reads its raw values from a file).
std::optional<double> decodeRawValue(int raw, int code, int bit, const DecodeContext &ctx = {});
QString decodeRawText(int raw, int code, int bit, const DecodeContext &ctx = {});

} // namespace ventrak
