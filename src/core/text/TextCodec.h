#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ventrak {

// Files technicians bring are UTF-8 or Windows-1251. Valid UTF-8 wins;
// anything else is read as Windows-1251 (every byte maps to a character).
QString decodeText(const QByteArray &bytes);

// Windows-1251 encoding; characters outside the code page become '?'.
QByteArray encodeCp1251(const QString &text);
QString decodeCp1251(const QByteArray &bytes);

// Whole file as lines (LF, CR LF or CR). Returns false when the file is
// missing or unreadable; lines read so far are left in `lines`.
bool readTextLines(const QString &path, QStringList &lines);

} // namespace ventrak
