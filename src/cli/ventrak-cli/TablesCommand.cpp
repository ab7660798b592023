#include "Commands.h"

#include "core/firmware/FirmwareCatalogueFiles.h"
#include "core/tables/TableCheck.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace ventrak::cli {

int runTables(const QStringList &argsIn, Io &io)
{
    QStringList args = argsIn;
    const QString shippedOrDataDir = configDirFromArgs(args);
    if (args.isEmpty() || args.first() != u"check"_s) {
        io.err << "usage: ventrak-cli tables check [DIR] [--data-dir DIR]\n";
        return 2;
    }
    args.removeFirst();
    if (args.size() > 1 || (!args.isEmpty() && args.first().startsWith(u"--"_s))) {
        io.err << "tables check: unexpected argument " << args.last() << '\n';
        return 2;
    }
    const QString dir = args.isEmpty() ? shippedOrDataDir : args.first();
    QList<TableFault> faults = checkTables(dir);
    for (const QString &fault : checkFirmwareCatalogue(dir))
        faults.append(TableFault{kFirmwareCatalogueFile, 0, {}, fault});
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
