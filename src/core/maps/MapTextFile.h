#pragma once

#include "core/gas/GasMemoryLayout.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

class QFile;

namespace ventrak {

// Map text files: one or two lines "Edata $LL, $HH, ..." holding the map's
// bytes in controller order, lines ending CR LF.

// The whole file for the working curve (values missing from `working` are 0).
QByteArray mapFileText(GasMap map, const QVector<double> &working);

// One three-character field: trimmed, decimal or hexadecimal after "$"
// (or "0x"); anything else is not a number (nullopt) and reads 0.
std::optional<int> mapFileNumber(QByteArrayView field);
inline int mapFileField(QByteArrayView field) { return mapFileNumber(field).value_or(0); }

// The points a map file holds. Fields that are not numbers and lines or
// fields the file does not reach read 0, so any bytes give a whole curve.
// Meaningful for the loadable maps (gasMapLoadable).
QVector<double> parseMapFile(GasMap map, const QByteArray &text);

// Files larger than this are not map files.
inline constexpr qint64 kMaxMapFileSize = 64 * 1024;

// Writes through a temporary file and an atomic replace: on failure the old
// file stays whole and *error says why, in Ukrainian.
bool saveMapFile(const QString &path, GasMap map, const QVector<double> &working, QString *error);

// What loading a map text file into the editor makes of it. A file is
// refused when none of the map's fields is a number (an empty or binary
// file, text of another kind), when a field holds more than a byte, or when
// a point lies outside the values the map may take (mapFileLimits): the
// controller keeps only the low bits of a value, so such a file would reach
// the car as other numbers than it shows. A refused file changes nothing.
struct MapFileRead {
    bool ok = false;
    QVector<double> values; // the whole curve when ok
    int notNumbers = 0;     // fields present but not numbers: read as 0
    int missing = 0;        // fields beyond the end of their line or of the file: read as 0
    QString error;          // why it was refused, in Ukrainian
    // The message after a load: "Ok!", and how many fields read as 0.
    QString doneMessage() const;
};

// The values a loaded point may take: the map's drag limits, or for the
// maps without them what the controller reads back from 16 bits.
struct MapValueLimits {
    double minimum;
    double maximum;
};
MapValueLimits mapFileLimits(GasMap map);

// The rules of loading over the bytes of a file.
MapFileRead readMapFile(GasMap map, const QByteArray &text);
// The file at `path`; the error names the file. Maps that are not loadable
// (gasMapLoadable) are refused.
MapFileRead loadMapFile(const QString &path, GasMap map);
// The same from a file already opened (by openRegularFile), read as it is now.
MapFileRead loadMapFile(QFile &in, const QString &path, GasMap map);

} // namespace ventrak
