/*
 * Derives the names a report is stored under and keeps the typed vehicle fields in the settings.
 * reportPassportKey turns the two passports into a short key, which readVehicleFields and
 * writeVehicleFields use to select one vehicle's entries; an empty key means no vehicle is known,
 * and then nothing is read or written.
 */
#include "core/report/ReportNames.h"

#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// A settings value is one line: typed text loses its line breaks.
QString oneLine(const QString &text)
{
    QString out = text;
    // A CR LF pair becomes two spaces; those at the ends are trimmed off.
    out.replace(u'\r', u' ').replace(u'\n', u' ');
    return out.trimmed();
}

} // namespace

QString fileNamePart(const QString &typed)
{
    QString out;
    bool gap = false;
    for (const QChar c : typed) {
        if (c.isLetterOrNumber()) {
            // A run of separators becomes one underscore, and none is written before the first
            // character: " AA 12--BB" gives "AA_12_BB". Other signs vanish without a gap, so "A/B"
            // gives "AB".
            if (gap && !out.isEmpty())
                out += u'_';
            gap = false;
            out += c;
        } else if (c.isSpace() || c == u'-' || c == u'_') {
            gap = true;
        }
        if (out.size() >= 32)
            break;
    }
    // One pass can add an underscore and a character, taking 31 to 33, hence the final cut.
    return out.left(32);
}

QString reportFileName(const QDateTime &made, const QString &registration)
{
    const QString stamp = made.toString(u"yyyy-MM-dd-HH-mm-ss"_s);
    const QString part = fileNamePart(registration);
    return part.isEmpty() ? stamp + u".pdf"_s : stamp + u'_' + part + u".pdf"_s;
}

QString reportPassportKey(const QString &enginePassport, const QString &gasPassport)
{
    const QString e = enginePassport.trimmed();
    const QString g = gasPassport.trimmed();
    if (e.isEmpty() && g.isEmpty())
        return {};
    // The line break keeps "AB" with "C" apart from "A" with "BC". Any change to this text or to
    // the cut at 12 digits gives other keys, under which fields already stored are no longer
    // found.
    const QByteArray hash = QCryptographicHash::hash((e + u'\n' + g).toUtf8(), QCryptographicHash::Sha1);
    return QString::fromLatin1(hash.toHex().left(12)).toUpper();
}

VehicleFields readVehicleFields(const Ini &ini, const QString &passportKey)
{
    VehicleFields f;
    if (passportKey.isEmpty())
        return f;
    f.registration = read(ini, keys::VehicleRegistration, passportKey);
    f.vin = read(ini, keys::VehicleVin, passportKey);
    f.mileage = read(ini, keys::VehicleMileage, passportKey);
    return f;
}

bool writeVehicleFields(Ini &ini, const QString &passportKey, const VehicleFields &fields)
{
    // Having no key counts as success, so callers see false only from the settings write.
    if (passportKey.isEmpty())
        return true;
    return ini.write({entry(keys::VehicleRegistration, oneLine(fields.registration), passportKey),
                      entry(keys::VehicleVin, oneLine(fields.vin), passportKey),
                      entry(keys::VehicleMileage, oneLine(fields.mileage), passportKey)});
}

} // namespace ventrak
