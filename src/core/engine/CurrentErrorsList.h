#pragma once

#include <QList>
#include <QStringList>

namespace ventrak {

inline constexpr char16_t kErrorPresentText[] = u"Так";

// The value column of the full current-errors list after an answer. A null
// decoded entry (a row the answer does not cover) leaves the row as shown.
// While errors are kept, a row that shows an error keeps it; only empty rows
// take the new value.
QStringList mergeCurrentErrors(const QStringList &shown, const QStringList &decoded, bool keepErrors);

// Values of any window grid after an answer: null entries leave a row.
inline QStringList applyDecodedValues(const QStringList &shown, const QStringList &decoded)
{
    return mergeCurrentErrors(shown, decoded, false);
}

// The active list: in the order of the full list, the rows whose value is
// "Так", each carrying the value, the name and the attribute cells 3..5.
QList<QStringList> activeErrorRows(const QList<QStringList> &fullRows);

} // namespace ventrak
