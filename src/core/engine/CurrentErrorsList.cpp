/*
 * Merges decoded values into the shown column and picks the rows marked as present for the active
 * list.
 */
#include "core/engine/CurrentErrorsList.h"

#include "core/tables/DescriptionTables.h"

namespace ventrak {

QStringList mergeCurrentErrors(const QStringList &shown, const QStringList &decoded, bool keepErrors)
{
    QStringList out = shown;
    const qsizetype n = qMin(shown.size(), decoded.size());
    for (qsizetype r = 0; r < n; ++r) {
        // Null means "not covered" and is skipped; an empty non-null string is written and clears
        // the row unless errors are kept.
        if (decoded.at(r).isNull())
            continue;
        if (keepErrors && !shown.at(r).isEmpty())
            continue;
        out[r] = decoded.at(r);
    }
    return out;
}

QList<QStringList> activeErrorRows(const QList<QStringList> &fullRows)
{
    QList<QStringList> out;
    for (const QStringList &row : fullRows) {
        if (row.value(ErrorCol::Value) != QStringView(kErrorPresentText))
            continue;
        // Cells before Value stay empty, so columns keep their full-list positions.
        QStringList active(ErrorCol::CellCount);
        for (int c = ErrorCol::Value; c < ErrorCol::CellCount; ++c)
            active[c] = row.value(c);
        out.append(active);
    }
    return out;
}

} // namespace ventrak
