#pragma once

#include <QDateTime>
#include <QString>

namespace ventrak {

class Ini;

// A typed registration as part of a file name: letters (Cyrillic too) and
// digits are kept, blanks and separators become one "_", everything else
// (slashes, dots, control characters) is dropped; at most 32 characters.
QString fileNamePart(const QString &typed);

// "2026-12-16-19-30-05_AA1234BC.pdf"; without a usable registration only the
// date and time.
QString reportFileName(const QDateTime &made, const QString &registration);

// The key under which the vehicle fields of a passport are remembered: 12
// hexadecimal digits of the passports' hash; empty when both are empty.
QString reportPassportKey(const QString &enginePassport, const QString &gasPassport);

struct VehicleFields {
    QString registration;
    QString vin;
    QString mileage;
};
VehicleFields readVehicleFields(const Ini &ini, const QString &passportKey);
bool writeVehicleFields(Ini &ini, const QString &passportKey, const VehicleFields &fields);

} // namespace ventrak
