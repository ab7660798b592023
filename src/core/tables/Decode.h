#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <array>
#include <optional>
#include <utility>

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

// printf("%.Nf") of a long double with the locale's decimal separator and no
// thousands separator.
QString formatFixed(long double value, int decimals, const QLocale &locale = QLocale());

// "h:mm:ss" of a number of seconds; hours without leading zeros.
QString secondsToClock(int seconds);

// Integer field text, nullopt when it is not a decimal integer.
std::optional<int> fieldToInt(const QString &text);

QString BitZN(int value, int bit);   // "Так" or empty
int BitZNBool(int value, int bit);   // 0 or 1
int BitToInteger(quint8 byte, int bit); // 0 or 1

// `count` (1 or 2) bytes at `offset` of a memory image, least significant
// first, as a signed 16-bit number. Bytes outside the image read as 0.
qint16 ArrToInt(const QByteArray &image, int offset, int count);

// Fuel consumption, litres per hour and litres per 100 km ("%.3f").
QString RozhidG(int n, int injectionType, int F, int t, const QLocale &locale = QLocale());
QString RozhidS(int n, int s, int F, int injectionType, int t, const QLocale &locale = QLocale());

// Time stamps: hh:mm:ss:zzz and yyyy-MM-dd-hh-mm-ss (file names).
QString IND();
QString IND(const QDateTime &when);
QString IND2();
QString IND2(const QDateTime &when);

// "#81#10#F1"
QString StrToHex(const QByteArray &bytes);

// Colour codes of grid rows as 0xAARRGGBB; nullopt stands for the button-face
// colour of the desktop.
std::optional<quint32> intToColor(int code);
// A text colour cell: not an integer gives black.
std::optional<quint32> textColorOf(const QString &codeCell);
// A background cell: not an integer gives the button-face colour (nullopt).
std::optional<quint32> backgroundColorOf(const QString &codeCell);

// The 51-point rolling live chart: each new value enters at index 50, the
// oldest leaves at index 0; the axis runs from min - 5 to max + 5.
class RollingSeries {
public:
    static constexpr int kPoints = 51;
    RollingSeries() { values_.fill(0.0); }
    void push(double value);
    void reset() { values_.fill(0.0); }
    double at(int i) const { return values_.at(size_t(i)); }
    const std::array<double, kPoints> &values() const { return values_; }
    double min() const;
    double max() const;
    std::pair<double, double> axisRange() const { return {min() - 5.0, max() + 5.0}; }

private:
    std::array<double, kPoints> values_{};
};

// Horizontal pixel of the operating-point line on a gas map chart. mapType is
// the map selector (4 gas pressure, 5 gas temperature, 18 MPX absolute
// pressure, 20 Siemens absolute pressure); pixels holds the horizontal pixel of
// every point of the working curve. nullopt for other map types or when the
// curve has fewer points than the map.
std::optional<int> marker2Pixel(int mapType, double x, int gasPressureAxisStart, const QList<int> &pixels);

} // namespace ventrak
