#pragma once

#include "core/firmware/FirmwareCatalogue.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace ventrak {

// A table or curve calibration as tab-separated text in the units the
// editor shows (raw / divisor, "." as the decimal point): the header row is
// the point-axis caption and then the isoline labels (a curve: its
// value-axis caption), each further row a point's label and its values.
// `isolines` is the 3D table's list (ignored for a curve). nullopt with the
// reason when the table lies outside the image or is not a table.
std::optional<QString> calibrationTableText(const QByteArray &image, const CatalogueEntry &entry,
                                            const IsolineList *isolines, QString *error = nullptr);

// Such text written back into `image`: the same header, labels and shape;
// every value a number ("," or "." as the decimal point) that the 16-bit
// point can hold. Only the table's bytes change. False, with the image
// untouched and the reason naming the cell, when anything is refused.
bool setCalibrationTableText(QByteArray &image, const CatalogueEntry &entry, const IsolineList *isolines,
                             const QString &text, QString *error = nullptr);

// An option or a constant as `set` takes it back: an option "1" or "0", a
// constant its number with the calibration's decimals and "." as the point.
std::optional<QString> calibrationScalarText(const QByteArray &image, const CatalogueEntry &entry,
                                             QString *error = nullptr);
// An option takes "1"/"0" (or "Увімкнено"/"Вимкнено"), a constant a number
// its bytes can hold. False, image untouched, with the reason.
bool setCalibrationScalarText(QByteArray &image, const CatalogueEntry &entry, const QString &text,
                              QString *error = nullptr);

} // namespace ventrak
