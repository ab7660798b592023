#include "ui/app/ToolWindows.h"

#include "core/app/Workbench.h"
#include "ui/ObjectNames.h"
#include "ui/app/MainWindow.h"
#include "ui/app/SettingsDialog.h"

using namespace Qt::StringLiterals;

namespace ventrak {

SettingsDialog *createToolWindows(MainWindow &main)
{
    WindowRegistry &windows = main.windows();
    Workbench &bench = main.bench();
    auto *settings = windows.add(new SettingsDialog(bench.state(), bench.iniPath(), &main), names::fmNastr,
                                 u"Налагодження"_s);
    QObject::connect(settings, &SettingsDialog::stored, &bench, &Workbench::settingsChanged);

    // Still to come: the firmware editor and its dialogs, the log explorer
    // and its export.
    windows.addPending(&main, {{names::fmProshivka, u"Вибір типу прошивки"},
                               {names::fmExplorer, u"Редактор прошивок"},
                               {names::fmLogExplorer, u"Дослідник логів"},
                               {names::fmEditGrafik2D, u"Редагування графіка"},
                               {names::fmEditParam, u"Редагування значення параметру"},
                               {names::fmLogExport, u"Експорт логфайлу"}});
    return settings;
}

} // namespace ventrak
