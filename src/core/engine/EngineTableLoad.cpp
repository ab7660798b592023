#include "core/engine/EngineTableLoad.h"

#include "core/tables/DescriptionTables.h"

namespace ventrak {

EngineTables loadEngineTables(const QString &configDir, int ecuType, int diagType)
{
    const EngineTableFiles files = engineTableFiles(ecuType, diagType);
    const auto path = [&](const QString &name) { return findFileCaseInsensitive(configDir, name); };
    EngineTables t;
    const TableLoad live = loadLiveTable(path(files.live));
    t.live = live.rows;
    t.liveTableLoaded = live.complete;
    t.normalTableLoaded = diagType != 1;
    t.adc = loadWindowTable(path(files.adc)).rows;
    t.service = loadWindowTable(path(files.service)).rows;
    t.flags = loadWindowTable(path(files.flags)).rows;
    t.currentErrors = loadCurrentErrorsList(path(files.currentErrors)).rows;
    loadTroubleCatalogue(path(files.catalogue), t.errorCatalogue);
    return t;
}

} // namespace ventrak
