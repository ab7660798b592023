#pragma once

#include "core/files/FolderSpace.h"

#include <QLocale>
#include <QString>

namespace ventrak {

// The disk space a workbook export of `records` rows by `columns` cells takes
// at its peak, rounded up (measured on logs of random and of all-ones bytes,
// whose cells are the longest, with room to spare).
struct WorkbookSpaceNeed {
    // The workbook library keeps each sheet's cells in a temporary file and,
    // while it packs the sheet, a second copy of it.
    qint64 temporary = 0;
    // The finished, compressed workbook beside the target.
    qint64 workbook = 0;
};
WorkbookSpaceNeed workbookSpaceNeeded(qint64 records, int columns);

// Where the library's temporary files can go: the user's temporary folder
// when it has room for them, else the target's folder when that has room for
// them and the workbook, else nowhere (`refusal` says, in Ukrainian, how many
// MB are needed and in which folder). A folder whose room cannot be told is
// not refused on a guess, but the temporary folder is then not used.
struct WorkbookSpacePlan {
    QString temporaryFolder; // empty when refused
    QString refusal;
};
WorkbookSpacePlan planWorkbookSpace(const WorkbookSpaceNeed &need, const QString &targetFolder,
                                    const QString &temporaryFolder, const FolderSpaceLookup &lookup,
                                    const QLocale &locale = QLocale());

// Bytes as MB (1 MB = 1 048 576 bytes) with one decimal and the locale's
// decimal separator: rounded up for what is needed, down for what is free.
QString megabytesNeeded(qint64 bytes, const QLocale &locale = QLocale());
QString megabytesFree(qint64 bytes, const QLocale &locale = QLocale());

} // namespace ventrak
