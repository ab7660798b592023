#pragma once

#include "core/gas/GasMemoryLayout.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace ventrak {

// Map text files: one or two lines "Edata $LL, $HH, ..." holding the map's
// bytes in controller order, lines ending CR LF.

// The whole file for the working curve (values missing from `working` are 0).
QByteArray mapFileText(GasMap map, const QVector<double> &working);

// One three-character field: trimmed, decimal or hexadecimal after "$"
// (or "0x"); anything else reads 0.
int mapFileField(QByteArrayView field);

// The points a map file holds. Fields that are not numbers and lines or
// fields the file does not reach read 0, so any bytes give a whole curve.
// Meaningful for the loadable maps (gasMapLoadable).
QVector<double> parseMapFile(GasMap map, const QByteArray &text);

// Files larger than this are not map files.
inline constexpr qint64 kMaxMapFileSize = 64 * 1024;

// Writes through a temporary file and an atomic replace: on failure the old
// file stays whole and *error says why, in Ukrainian.
bool saveMapFile(const QString &path, GasMap map, const QVector<double> &working, QString *error);
// False with *error when the file cannot be read or is too large.
bool loadMapFile(const QString &path, GasMap map, QVector<double> *values, QString *error);

} // namespace ventrak
