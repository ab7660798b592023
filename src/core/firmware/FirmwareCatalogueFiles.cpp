/*
 * Loads the catalogue and its isoline lists from a configuration folder and runs the checks that
 * need more than one file. loadFirmwareCatalogue keeps going after a missing or faulty file and
 * gathers messages in `errors`, so callers get whatever could be read. checkFirmwareCatalogue
 * loads the folder afresh and adds the faults found across files, while checkCatalogueAgainstImage
 * tests table values in a firmware window.
 */
#include "core/firmware/FirmwareCatalogueFiles.h"

#include "core/firmware/FirmwareValues.h"
#include "core/settings/AppPaths.h"
#include "core/text/TextCodec.h"

#include <QDir>

namespace ventrak {

QString isolineListFile(int n)
{
    return QStringLiteral("List%1.cfg").arg(n);
}

QString calibrationId(const QString &name)
{
    const QString t = name.trimmed();
    const int blank = t.indexOf(u' ');
    return blank < 0 ? t : t.left(blank);
}

int FirmwareCatalogueFiles::isolineCount(const CatalogueEntry &entry) const
{
    // Tests the number before it is used as an index. A missing list and one without labels both
    // give 0.
    if (entry.kind != CalibrationKind::Table3D || entry.isolineList < 0 || entry.isolineList >= isolines.size())
        return 0;
    const auto &list = isolines[entry.isolineList];
    return list ? int(list->labels.size()) : 0;
}

QList<CatalogueEntry> FirmwareCatalogueFiles::entriesOfGroup(int group) const
{
    QList<CatalogueEntry> out;
    for (const CatalogueEntry &e : entries) {
        if (group == 0 || e.group == group)
            out.append(e);
    }
    return out;
}

std::optional<CatalogueEntry> FirmwareCatalogueFiles::find(const QString &name) const
{
    // Compares case-sensitively and returns a copy; with duplicate names the earlier line wins.
    for (const CatalogueEntry &e : entries) {
        if (calibrationId(e.name) == name || e.name == name)
            return e;
    }
    return std::nullopt;
}

FirmwareCatalogueFiles loadFirmwareCatalogue(const QString &configDir)
{
    FirmwareCatalogueFiles files;
    QStringList lines;
    const QString catalogue = AppPaths::findCaseInsensitive(configDir, kFirmwareCatalogueFile);
    if (catalogue.isEmpty() || !readTextLines(catalogue, lines)) {
        files.errors.append(QStringLiteral("Не вдалося прочитати каталог калібрувань %1.")
                                .arg(QDir::toNativeSeparators(QDir(configDir).filePath(kFirmwareCatalogueFile))));
    } else {
        // Says that the file was read, even if some or all of its lines were refused.
        files.catalogueRead = true;
        CatalogueParse parsed = parseCatalogue(lines);
        files.entries = parsed.entries;
        files.errors += parsed.errors;
    }
    for (int n = 0; n < kIsolineListCount; ++n) {
        QStringList listLines;
        const QString path = AppPaths::findCaseInsensitive(configDir, isolineListFile(n));
        if (!path.isEmpty() && readTextLines(path, listLines))
            files.isolines.append(parseIsolineList(listLines));
        else
            files.isolines.append(std::nullopt);
    }
    return files;
}

QStringList checkFirmwareCatalogue(const QString &configDir)
{
    const FirmwareCatalogueFiles files = loadFirmwareCatalogue(configDir);
    QStringList faults = files.errors;
    QList<int> counts;
    // -1 keeps a missing list apart from an empty one, which isolineCount() would not.
    for (const auto &list : files.isolines)
        counts.append(list ? int(list->labels.size()) : -1);
    for (int n = 0; n < kIsolineListCount; ++n) {
        if (!files.isolines[n])
            faults.append(QStringLiteral("Немає списку ізоліній %1.").arg(isolineListFile(n)));
    }
    faults += checkCatalogue(files.entries, counts);
    return faults;
}

QStringList checkCatalogueAgainstImage(const FirmwareCatalogueFiles &files, const QByteArray &window)
{
    QStringList faults;
    for (const CatalogueEntry &e : files.entries) {
        if (e.kind != CalibrationKind::Table2D && e.kind != CalibrationKind::Table3D)
            continue;
        // A 3D table whose list is missing asks for 0 values here; checkFirmwareCatalogue reports
        // that list.
        const int isolines = e.kind == CalibrationKind::Table3D ? files.isolineCount(e) : 1;
        const QList<qint16> raw = readTableRaw(window, e.address, isolines * e.points);
        for (int i = 0; i < raw.size(); ++i) {
            const double v = tableValue(raw[i], e.divisor);
            if (v < e.yMin || v > e.yMax) {
                // Splits the flat index into isoline and point, both counted from 0: with 16
                // points, i = 35 is isoline 2, point 3.
                faults.append(QStringLiteral("Рядок %1 (%2): значення %3 (ізолінія %4, точка %5) поза віссю %6..%7")
                                  .arg(e.lineNumber).arg(e.name).arg(v).arg(i / e.points).arg(i % e.points)
                                  .arg(e.yMin).arg(e.yMax));
                break; // one fault per table is enough to find it
            }
        }
    }
    return faults;
}

} // namespace ventrak
