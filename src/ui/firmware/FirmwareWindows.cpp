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

void createFirmwareWindows(MainWindow &main)
{
    // The editor works on files only: it and its model are built when first
    // opened or asked for by name, and live for the rest of the run.
    main.windows().addLater({names::fmExplorer, names::fmProshivka, names::fmEditParam, names::fmEditGrafik2D}, [&main] {
        WindowRegistry &windows = main.windows();
        const AppPaths &paths = main.bench().paths();
        auto *firmware = new FirmwareModel(&main);
        auto *editor = windows.add(
            new FirmwareEditorWindow(firmware,
                                     {paths.configDir(), paths.helpDir(), paths.flashDir(), main.bench().iniPath()},
                                     &main),
            names::fmExplorer, u"Редактор прошивок"_s);
        windows.add(editor->typeDialog(), names::fmProshivka, u"Вибір типу прошивки"_s);
        windows.add(editor->parameterDialog(), names::fmEditParam, u"Редагування значення параметру"_s);
        windows.add(editor->tableDialog(), names::fmEditGrafik2D, u"Редагування 2D таблиці"_s);
    });
    auto editor = [&main] { return qobject_cast<FirmwareEditorWindow *>(main.windows().find(names::fmExplorer)); };
    main.setMenuHandler(names::mmnChipExplorer, [editor] {
        FirmwareEditorWindow *w = editor();
        w->show();
        w->raise();
        w->activateWindow();
    });
    // Answering Yes at shutdown saves without asking a second time. An editor
    // never opened has nothing to save.
    main.setFirmwareGuard(
        [&main] {
            auto *w = qobject_cast<FirmwareEditorWindow *>(main.windows().built(names::fmExplorer));
            return w && w->firmware()->isModified();
        },
        [editor] { return editor()->save(); });
}

} // namespace ventrak
