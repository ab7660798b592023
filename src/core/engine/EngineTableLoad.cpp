#include "core/engine/EngineTableLoad.h"

#include "core/tables/DescriptionTables.h"
#include "core/tables/TableCheck.h"

namespace ventrak {

EngineTables loadEngineTables(const QString &configDir, int ecuType, int diagType)
{
    const EngineTableFiles files = engineTableFiles(ecuType, diagType);
    const auto path = [&](const QString &name) { return findFileCaseInsensitive(configDir, name); };
    EngineTables t;
    // Lines that cannot be decoded give no rows: a damaged table shows what
    // it has that is whole, and the window names the rest.
    using Kind = TableFileSpec::Kind;
    const TableLoad live = loadTable(path(files.live), Kind::Live);
    t.live = live.rows;
    t.liveTableLoaded = live.complete;
    t.normalTableLoaded = diagType != 1;
    t.adc = loadTable(path(files.adc), Kind::Window).rows;
    t.service = loadTable(path(files.service), Kind::Window).rows;
    t.flags = loadTable(path(files.flags), Kind::Flags).rows;
    t.currentErrors = loadTable(path(files.currentErrors), Kind::CurrentErrors).rows;
    loadTroubleCatalogue(path(files.catalogue), t.errorCatalogue);
    return t;
}

} // namespace ventrak
