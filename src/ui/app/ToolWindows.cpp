/*
 * Registers windows by name together with the functions that build them, and ties menu items to
 * them. The first find() of a name runs its function, which has to add() a window for every name
 * it was registered under. The functions run long after createToolWindows() has returned and hold
 * the main window by reference, so it must outlive them.
 */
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

void createToolWindows(MainWindow &main)
{
    WindowRegistry &windows = main.windows();
    // The settings dialog reads the file each time it opens: built when
    // first opened or asked for by name, like the windows below.
    windows.addLater({names::fmNastr}, [&main] {
        Workbench &bench = main.bench();
        auto *settings = main.windows().add(new SettingsDialog(bench.state(), bench.iniPath(), &main),
                                            names::fmNastr, u"Налагодження"_s);
        // Connected here because no dialog exists earlier; the build runs once, so the connection
        // is made once.
        QObject::connect(settings, &SettingsDialog::stored, &bench, &Workbench::settingsChanged);
    });

    // The log explorer and the report work on files and on what the visit
    // kept: they are built when first opened or asked for by name.
    windows.addLater({names::fmLogExplorer, names::fmLogExport}, [&main] {
        const AppPaths &paths = main.bench().paths();
        auto *logModel = new LogExplorerModel(paths.configDir(), main.bench().iniPath(), &main);
        // The grid window is looked up at each call, and the cast gives null when there is none of
        // that type.
        auto *explorer = main.windows().add(
            new LogExplorerWindow(
                logModel,
                [&main] { return qobject_cast<EngineGridWindow *>(main.windows().find(names::fmFlagss)); },
                {paths.logDir(), paths.arrDir(), paths.arrDir()}, &main),
            names::fmLogExplorer, u"Дослідник логів"_s);
        // Fills the second name of the group, so asking for the export dialog first builds the
        // explorer too.
        main.windows().add(explorer->exportDialog(), names::fmLogExport, u"Експорт логфайлу"_s);
        explorer->makeReport = [&main](const QString &path, int first, int last) {
            // Builds the report on first use, even if its menu item was never chosen.
            auto *report = qobject_cast<ReportDialog *>(main.windows().find(names::fmReport));
            report->refresh();
            report->setLogSource(path, first, last);
            report->show();
            report->raise();
        };
    });
    main.setMenuHandler(names::mmnLogExplorer, [&main] {
        QWidget *explorer = main.windows().find(names::fmLogExplorer);
        explorer->setWindowTitle(u"Дослідник логів"_s);
        explorer->show();
        explorer->raise();
    });

    windows.addLater({names::fmReport}, [&main] {
        main.windows().add(new ReportDialog(main.bench(), &main), names::fmReport, u"Звіт про діагностику"_s);
    });
    main.setMenuHandler(names::mmnReport, [&main] {
        auto *report = qobject_cast<ReportDialog *>(main.windows().find(names::fmReport));
        // The window is kept between openings, so its contents are renewed each time.
        report->refresh();
        report->show();
        report->raise();
    });

    createFirmwareWindows(main);
}

} // namespace ventrak
