#include "ui/firmware/FirmwareWindows.h"

#include "core/app/Workbench.h"
#include "core/firmware/FirmwareModel.h"
#include "core/settings/AppPaths.h"
#include "ui/ObjectNames.h"
#include "ui/app/MainWindow.h"
#include "ui/firmware/FirmwareEditorWindow.h"
#include "ui/firmware/FirmwareTypeDialog.h"
#include "ui/firmware/ParameterEditDialog.h"
#include "ui/firmware/TableEditorDialog.h"

using namespace Qt::StringLiterals;

namespace ventrak {

FirmwareEditorWindow *createFirmwareWindows(MainWindow &main)
{
    WindowRegistry &windows = main.windows();
    Workbench &bench = main.bench();
    const AppPaths &paths = bench.paths();
    // The editor works on files only: its model lives beside it for the whole run.
    auto *firmware = new FirmwareModel(&main);
    auto *editor = windows.add(
        new FirmwareEditorWindow(firmware, {paths.configDir(), paths.helpDir(), paths.flashDir(), bench.iniPath()},
                                 &main),
        names::fmExplorer, u"Редактор прошивок"_s);
    windows.add(editor->typeDialog(), names::fmProshivka, u"Вибір типу прошивки"_s);
    windows.add(editor->parameterDialog(), names::fmEditParam, u"Редагування значення параметру"_s);
    windows.add(editor->tableDialog(), names::fmEditGrafik2D, u"Редагування 2D таблиці"_s);
    main.setMenuHandler(names::mmnChipExplorer, [editor] {
        editor->show();
        editor->raise();
        editor->activateWindow();
    });
    // Answering Yes at shutdown saves without asking a second time.
    main.setFirmwareGuard([firmware] { return firmware->isModified(); }, [editor] { return editor->save(); });
    return editor;
}

} // namespace ventrak
