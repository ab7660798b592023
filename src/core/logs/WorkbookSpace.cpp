#include "core/logs/WorkbookSpace.h"

#include "core/tables/NumberFormat.h"

#include <QDir>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// A sheet's cells as the library writes them: the longest cells measured
// (seven-digit row numbers, numbers of six decimals, "Так" as an inline
// text) take 47 bytes each, a row's own tags about 35.
constexpr qint64 kSheetBytesPerCell = 52;
constexpr qint64 kSheetBytesPerRow = 64;
// The packed workbook: at most 6.3 bytes a cell measured, on random bytes
// that compress worst.
constexpr qint64 kBookBytesPerCell = 10;
constexpr qint64 kBookBytesPerRow = 16;
// The workbook's other parts, the header row and the file system's blocks.
constexpr qint64 kFixedBytes = qint64(1) << 20;

constexpr qint64 kMegabyte = qint64(1) << 20;

} // namespace

WorkbookSpaceNeed workbookSpaceNeeded(qint64 records, int columns)
{
    const qint64 rows = std::max<qint64>(0, records) + 1; // the header row
    const qint64 cells = qint64(std::max(0, columns));
    WorkbookSpaceNeed need;
    // Every sheet stays in its temporary file until the workbook is closed,
    // and the one being packed is copied once more: at most twice the cells.
    need.temporary = 2 * rows * (cells * kSheetBytesPerCell + kSheetBytesPerRow) + kFixedBytes;
    need.workbook = rows * (cells * kBookBytesPerCell + kBookBytesPerRow) + kFixedBytes;
    return need;
}

QString megabytesNeeded(qint64 bytes, const QLocale &locale)
{
    const qint64 tenths = (std::max<qint64>(0, bytes) * 10 + kMegabyte - 1) / kMegabyte;
    return formatFixed((long double)tenths / 10, 1, locale);
}

QString megabytesFree(qint64 bytes, const QLocale &locale)
{
    const qint64 tenths = std::max<qint64>(0, bytes) * 10 / kMegabyte;
    return formatFixed((long double)tenths / 10, 1, locale);
}

WorkbookSpacePlan planWorkbookSpace(const WorkbookSpaceNeed &need, const QString &targetFolder,
                                    const QString &temporaryFolder, const FolderSpaceLookup &lookup,
                                    const QLocale &locale)
{
    const FolderSpaceLookup ask = lookup ? lookup : FolderSpaceLookup(folderSpace);
    const std::optional<FolderSpace> target = ask(targetFolder);
    const std::optional<FolderSpace> temp = temporaryFolder.isEmpty() ? std::nullopt : ask(temporaryFolder);
    const bool oneDisk = target && temp && target->device == temp->device;
    const auto room = [](const std::optional<FolderSpace> &s, qint64 bytes) { return !s || s->available >= bytes; };
    const qint64 both = need.temporary + need.workbook;

    WorkbookSpacePlan plan;
    if (room(target, need.workbook)) {
        if (temp && (oneDisk ? target->available >= both : temp->available >= need.temporary)) {
            plan.temporaryFolder = temporaryFolder;
            return plan;
        }
        if (room(target, both)) {
            plan.temporaryFolder = targetFolder;
            return plan;
        }
    }

    const QString shownTarget = QDir::toNativeSeparators(targetFolder);
    const QString notStarted = u" Звільніть місце або виберіть іншу теку; експорт не почато."_s;
    if (!room(target, need.workbook)) {
        plan.refusal = u"Замало місця на диску: книга займе до %1 МБ, а в теці \"%2\" вільно %3 МБ."_s.arg(
                           megabytesNeeded(need.workbook, locale), shownTarget,
                           megabytesFree(target->available, locale))
                       + notStarted;
    } else if (oneDisk || !temp) {
        plan.refusal = u"Замало місця на диску: книга з тимчасовим файлом займе до %1 МБ у теці \"%2\", "
                       "а вільно %3 МБ."_s.arg(megabytesNeeded(both, locale), shownTarget,
                                               megabytesFree(target->available, locale))
                       + notStarted;
    } else {
        plan.refusal = u"Замало місця на диску: книга з тимчасовим файлом займе до %1 МБ у теці \"%2\", а вільно "
                       "%3 МБ; або тимчасовий файл до %4 МБ — у теці \"%5\", а там вільно %6 МБ."_s.arg(
                           megabytesNeeded(both, locale), shownTarget, megabytesFree(target->available, locale),
                           megabytesNeeded(need.temporary, locale), QDir::toNativeSeparators(temporaryFolder),
                           megabytesFree(temp->available, locale))
                       + notStarted;
    }
    return plan;
}

} // namespace ventrak
