#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ventrak {

// How a byte string fares as UTF-8: the multi-byte characters that are
// whole, the bytes that fit no character, and whether it ends inside one.
struct Utf8Census {
    qsizetype validSequences = 0;
    qsizetype invalidBytes = 0;
    bool truncatedTail = false;
};
Utf8Census utf8Census(const QByteArray &bytes);
// True when the census is of UTF-8 (perhaps damaged in a few places or cut
// short), not of Windows-1251.
bool readsAsUtf8(const Utf8Census &census);

// Files technicians bring are UTF-8 or Windows-1251. UTF-8 wins when the
// bytes are UTF-8 apart from a character cut off at the end or a few bad
// bytes among many good characters (those become U+FFFD); anything else is
// read as Windows-1251 (every byte maps to a character).
QString decodeText(const QByteArray &bytes);

// Windows-1251 encoding; characters outside the code page become '?'.
QByteArray encodeCp1251(const QString &text);
QString decodeCp1251(const QByteArray &bytes);

// Whole file as lines (LF, CR LF or CR). Returns false when the file is
// missing or unreadable; lines read so far are left in `lines`.
bool readTextLines(const QString &path, QStringList &lines);

} // namespace ventrak
