#pragma once

#include "core/firmware/FirmwareCatalogue.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace ventrak {

// value / 10^decimals with exactly `decimals` decimals and the locale's
// separator; decimals 0 gives the integer; above 6 gives the empty text.
QString OutSS(int value, int decimals);

// Reading the image. Addresses are window offsets; bytes outside read as 0.
int optionBit(const QByteArray &image, const CatalogueEntry &entry);            // 0 or 1
int constantRaw(const QByteArray &image, const CatalogueEntry &entry);          // 0..255 or −32768..32767
// The list's value text: "Увімкнено"/"Вимкнено", constant with units,
// "ххххххххх", "2D графік", "3D графік".
QString calibrationValueText(const QByteArray &image, const CatalogueEntry &entry);

// Writing the image. Each returns false (image untouched) when the bytes
// would lie outside it.
bool setOptionBit(QByteArray &image, int address, int bit, bool on);
// Shown value → raw: value × 10^decimals truncated toward zero.
qint64 constantRawFromValue(double value, int decimals);
// Low byte at the address; for size 2 bits 8..15 at address + 1.
bool storeConstant(QByteArray &image, int address, int size, qint64 raw);
// Number typed by the user, with a comma or a point as separator.
std::optional<double> parseUserNumber(const QString &text);

// What the bytes of a 1- or 2-byte constant hold: raw 0..255 or
// -32768..32767, which is raw / 10^decimals in the calibration's unit.
// nullopt for other sizes and for decimals outside 0..6.
struct ConstantRange {
    qint64 minRaw = 0;
    qint64 maxRaw = 0;
};
std::optional<ConstantRange> constantRange(int size, int decimals);
// "від -3276,8 до 3276,7 об/хв" for the editing dialog (the locale's
// decimal point, as the value box shows it); empty without a range.
QString constantRangeText(const CatalogueEntry &entry);

// A value typed for a constant: the raw number that will be stored (the
// value x 10^decimals truncated toward zero, as every stored constant is),
// or the reason it is refused: not a number, or beyond what the bytes hold
// (the low bits alone would store another number).
struct ConstantInput {
    std::optional<qint64> raw;
    bool shortened = false; // decimals beyond the calibration's were dropped
    QString error;
};
ConstantInput readConstantInput(QStringView text, const CatalogueEntry &entry);

// Tables: signed 16-bit little-endian raw values.
QList<qint16> readTableRaw(const QByteArray &bytes, int address, int count);
bool writeTableRaw(QByteArray &bytes, int address, const QList<qint16> &raw);
double tableValue(qint16 raw, int divisor);
// value × divisor truncated toward zero, low 16 bits kept.
qint16 tableRawFromValue(double value, int divisor);
// A dragged value snapped to the nearest step 1/divisor (halves to even).
double snapToStep(double value, int divisor);

enum class TableOp { Add, Subtract, Multiply, Divide, Set };
std::optional<TableOp> tableOpFromSymbol(QChar symbol); // '+', '-', 'X', '/', '='
double applyTableOp(TableOp op, double old, double operand);
// Why an operation is refused (empty when it may run): "/" by 0.
QString tableOpRefusal(TableOp op, double operand);

// A 3D table's working copy: isolines × points raw values from `address`.
// The operation over points first..last of one isoline (isoline ≥ 0) or of
// every isoline (isoline = −1); values go back through tableRawFromValue.
// Returns false, changing nothing, when refused or out of range.
bool applyTableOpToRaw(QByteArray &work, int points, int isolines, int isoline, int first, int last,
                       TableOp op, double operand, int divisor, QString *error = nullptr);

// Comparison of one calibration in two images (the list's equal/differ mark).
bool calibrationsEqual(const QByteArray &a, const QByteArray &b, const CatalogueEntry &entry);

// Copies one calibration from `from` into `to`; returns the bytes copied
// (0 when nothing could be copied). `isolines` is the table's label count.
int replaceCalibration(QByteArray &to, const QByteArray &from, const CatalogueEntry &entry, int isolines);

// Calibration files: the raw bytes of one calibration.
QString calibrationFileExtension(CalibrationKind kind); // "bin0", "bin1", "Bin2", "Bin3"
std::optional<QByteArray> exportCalibration(const QByteArray &image, const CatalogueEntry &entry, int isolines,
                                            QString *error = nullptr);
// The file's content into the image; a file of the wrong size is refused
// with nothing written.
bool importCalibration(QByteArray &image, const CatalogueEntry &entry, int isolines, const QByteArray &file,
                       QString *error = nullptr);

} // namespace ventrak
