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
    const TableLoad live = loadLiveTable(path(files.live));
    t.live = usableRows(live.rows, path(files.live));
    t.liveTableLoaded = live.complete;
    t.normalTableLoaded = diagType != 1;
    t.adc = usableRows(loadWindowTable(path(files.adc)).rows, path(files.adc));
    t.service = usableRows(loadWindowTable(path(files.service)).rows, path(files.service));
    t.flags = usableRows(loadWindowTable(path(files.flags)).rows, path(files.flags));
    t.currentErrors = usableRows(loadCurrentErrorsList(path(files.currentErrors)).rows, path(files.currentErrors));
    loadTroubleCatalogue(path(files.catalogue), t.errorCatalogue);
    return t;
}

} // namespace ventrak
