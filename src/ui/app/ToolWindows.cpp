#include "ui/app/ToolWindows.h"

#include "core/app/Workbench.h"
#include "ui/ObjectNames.h"
#include "ui/app/MainWindow.h"
#include "ui/app/ReportDialog.h"
#include "ui/app/SettingsDialog.h"
#include "core/logs/LogExplorerModel.h"
#include "ui/engine/EngineGridWindow.h"
#include "ui/firmware/FirmwareWindows.h"
#include "ui/logs/LogExplorerWindow.h"
#include "ui/logs/LogExportDialog.h"

using namespace Qt::StringLiterals;

namespace ventrak {

SettingsDialog *createToolWindows(MainWindow &main)
{
    WindowRegistry &windows = main.windows();
    Workbench &bench = main.bench();
    auto *settings = windows.add(new SettingsDialog(bench.state(), bench.iniPath(), &main), names::fmNastr,
                                 u"Налагодження"_s);
    QObject::connect(settings, &SettingsDialog::stored, &bench, &Workbench::settingsChanged);

    // The log explorer works on files only: its model lives beside it.
    const AppPaths &paths = bench.paths();
    auto *logModel = new LogExplorerModel(paths.configDir(), bench.iniPath(), &main);
    auto *explorer = windows.add(
        new LogExplorerWindow(
            logModel,
            [&main] { return qobject_cast<EngineGridWindow *>(main.windows().find(names::fmFlagss)); },
            {paths.logDir(), paths.arrDir(), paths.arrDir()}, &main),
        names::fmLogExplorer, u"Дослідник логів"_s);
    windows.add(explorer->exportDialog(), names::fmLogExport, u"Експорт логфайлу"_s);
    main.setMenuHandler(names::mmnLogExplorer, [explorer] {
        explorer->setWindowTitle(u"Дослідник логів"_s);
        explorer->show();
        explorer->raise();
    });

    auto *report = windows.add(new ReportDialog(bench, &main), names::fmReport, u"Звіт про діагностику"_s);
    main.setMenuHandler(names::mmnReport, [report] {
        report->refresh();
        report->show();
        report->raise();
    });
    explorer->makeReport = [report](const QString &path, int first, int last) {
        report->refresh();
        report->setLogSource(path, first, last);
        report->show();
        report->raise();
    };

    createFirmwareWindows(main);
    return settings;
}

} // namespace ventrak
