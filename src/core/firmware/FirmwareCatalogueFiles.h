#pragma once

#include "core/firmware/FirmwareCatalogue.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ventrak {

// The catalogue EKSPL103.cfg and the isoline lists List0.cfg..List7.cfg of a
// CONFIG folder, read once.
struct FirmwareCatalogueFiles {
    bool catalogueRead = false;
    QList<CatalogueEntry> entries;
    QStringList errors;                         // refused lines and missing files
    QList<std::optional<IsolineList>> isolines; // index = list number 0..7

    // Isoline count of a 3D table from its own list; 0 when the list is missing.
    int isolineCount(const CatalogueEntry &entry) const;
    // Entries of tree node `group` (0: all), in catalogue order.
    QList<CatalogueEntry> entriesOfGroup(int group) const;
    // The first entry whose name's identifier (first word) or whole name is `name`.
    std::optional<CatalogueEntry> find(const QString &name) const;
};

inline const QString kFirmwareCatalogueFile = QStringLiteral("EKSPL103.cfg");
inline constexpr int kIsolineListCount = 8;
QString isolineListFile(int n); // "List<n>.cfg"

FirmwareCatalogueFiles loadFirmwareCatalogue(const QString &configDir);

// Every fault of the folder's catalogue and lists: refused lines, missing
// files, entries outside the window, inconsistent sizes. Empty when all is well.
QStringList checkFirmwareCatalogue(const QString &configDir);

// A firmware window against the catalogue: every table value must lie on its
// chart's value axis (yMin..yMax), or the editor could not show it.
QStringList checkCatalogueAgainstImage(const FirmwareCatalogueFiles &files, const QByteArray &window);

// The identifier of a calibration: its name's first blank-delimited word.
QString calibrationId(const QString &name);

} // namespace ventrak
