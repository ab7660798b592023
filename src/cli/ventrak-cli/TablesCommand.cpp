/*
 * Checks a folder of description tables and prints one line for each fault found. The options are
 * taken out of a copy of the arguments until at most a folder name is left. Faults of the tables,
 * of the firmware catalogue and, with --firmware, of both calibration windows go into one list
 * before anything is printed, so one kind of fault does not hide another. The exit status is 0
 * without faults, 1 with faults and 2 for wrong usage.
 */
#include "Commands.h"

#include "core/firmware/FirmwareCatalogueFiles.h"
#include "core/firmware/FirmwareImage.h"
#include "core/tables/TableCheck.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace ventrak::cli {

int runTables(const QStringList &argsIn, Io &io)
{
    QStringList args = argsIn;
    const QString shippedOrDataDir = configDirFromArgs(args);
    if (args.isEmpty() || args.first() != u"check"_s) {
        io.err << "usage: ventrak-cli tables check [DIR] [--data-dir DIR] [--firmware FILE]\n";
        return 2;
    }
    args.removeFirst();
    QString firmware;
    // For "--firmware a.bin" at is 0 and the size 2, so the file is entry 1 and both entries are
    // removed. A second --firmware stays in the list and is refused below.
    if (const qsizetype at = args.indexOf(u"--firmware"_s); at >= 0) {
        if (at + 1 >= args.size()) {
            io.err << "tables check: --firmware needs a file\n";
            return 2;
        }
        firmware = args.at(at + 1);
        args.remove(at, 2);
    }
    if (args.size() > 1 || (!args.isEmpty() && args.first().startsWith(u"--"_s))) {
        io.err << "tables check: unexpected argument " << args.last() << '\n';
        return 2;
    }
    const QString dir = args.isEmpty() ? shippedOrDataDir : args.first();
    QList<TableFault> faults = checkTables(dir);
    for (const QString &fault : checkFirmwareCatalogue(dir))
        faults.append(TableFault{kFirmwareCatalogueFile, 0, {}, fault});
    if (!firmware.isEmpty()) {
        // Both modes of the 11.3/11.4 layout, the one the sample file follows.
        const FirmwareCatalogueFiles files = loadFirmwareCatalogue(dir);
        for (int mode : {1, 2}) {
            QString error;
            const auto window =
                readFirmwareWindow(firmware, *firmwareWindowOffset(FirmwareType::Mikas113, mode), &error);
            const QString where = firmware + u" (режим "_s + QString::number(mode) + u')';
            // A window that cannot be read counts as a fault of its mode, and the other mode is
            // still tried.
            if (!window) {
                faults.append(TableFault{where, 0, {}, error});
                continue;
            }
            for (const QString &fault : checkCatalogueAgainstImage(files, *window))
                faults.append(TableFault{where, 0, {}, fault});
        }
    }
    for (const TableFault &f : faults)
        io.out << formatFault(f) << '\n';
    if (faults.isEmpty()) {
        io.out << "OK: " << QDir::toNativeSeparators(dir) << '\n';
        return 0;
    }
    io.out << faults.size() << " fault(s) in " << QDir::toNativeSeparators(dir) << '\n';
    return 1;
}

} // namespace ventrak::cli
