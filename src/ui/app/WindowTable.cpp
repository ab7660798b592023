/*
 * Lists the program's windows with their names and titles, and builds the window that belongs to
 * one entry. windowTable() supplies the entries; createAppWindow() takes one, picks a class by its
 * name and then puts the entry's name and title on the result. An entry that matches no branch
 * still yields a window, so the caller gets one for any name. The engine windows' titles are also
 * written out in EngineWindows, so the two places have to be kept in step.
 */
#include "ui/app/WindowTable.h"
#include "ui/ObjectNames.h"

#include "ui/app/MainWindow.h"
#include "ui/app/SettingsDialog.h"
#include "ui/app/PendingWindow.h"
#include "ui/engine/AdcWindow.h"
#include "ui/engine/EngineGridWindow.h"
#include "ui/engine/EngineModesWindow.h"
#include "ui/engine/ServiceRecordsWindow.h"
#include "ui/engine/StoredErrorsWindow.h"
#include "ui/engine/CurrentErrorsWindow.h"
#include "ui/engine/ThrottleCalibrationDialog.h"
#include "ui/engine/OnOffDialog.h"
#include "ui/engine/SetValueDialog.h"
#include "ui/gas/GasDiagnosticsWindow.h"

using namespace Qt::StringLiterals;

namespace ventrak {

const QList<WindowSpec> &windowTable()
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference. C++ runs this initialisation once even when two threads arrive together.
    static const QList<WindowSpec> table = {
        {names::fmMainForm, u"Ventrak v 6.15"_s},
        {names::fmNastr, u"Налагодження"_s},
        {names::fmProshivka, u"Вибір типу прошивки"_s},
        {names::fmAcp, u"АЦП (Мікас)"_s},
        {names::fmFlagss, u"Ознаки роботи двигуна (Мікас)"_s},
        {names::fmServiseZap, u"Сервісні записи"_s},
        {names::fmExplorer, u"Редактор прошивок"_s},
        {names::fmKerZminn, u"Керування"_s},
        {names::fmKerOnOff, u"Керування"_s},
        {names::fmEror, u"Помилки (Мікас)"_s},
        {names::fmKalibrDBDZ, u"Калібрування ДПДЗ"_s},
        {names::fmErrorrP, u"Помилки поточні (Мікас)"_s},
        {names::fmLogExplorer, u"Дослідник логів"_s},
        {names::fmEditGrafik2D, u"Редагування графіка"_s},
        {names::fmEditParam, u"Редагування значення параметру"_s},
        {names::fmGBOKomplekt, u"Комплектація/Опції"_s},
        {names::fmGBOEditGrafik, u"Редагування графіка"_s},
        {names::fmGBODiagn, u"Діагностика газоблока"_s},
        {names::fmGBOParam, u"Параметри"_s},
        {names::fmGBOKerForce1, u"Керування форсунками"_s},
        {names::fmGBOKerOnOff, u"Керування"_s},
        {names::fmGBOEditKoef, u"-"_s},
        {names::fmGBOError, u"Помилки в ЕЕПРОМ"_s},
        {names::fmAuto, u"Параметри автокорегування"_s},
        {names::fmLogExport, u"Експорт логфайлу"_s},
    };
    return table;
}

QWidget *createAppWindow(const WindowSpec &spec, MainWindow &main)
{
    QWidget *w = nullptr;
    // The branches compare with literal text while the table uses the names:: constants. A
    // spelling that differs between them still compiles, but the entry then drops through to
    // PendingWindow.
    if (spec.name == u"fmNastr")
        w = new SettingsDialog(main.sharedState(), main.iniPath(), &main);
    else if (spec.name == u"fmAcp")
        w = new AdcWindow(&main);
    else if (spec.name == u"fmFlagss")
        w = new EngineModesWindow(&main);
    else if (spec.name == u"fmServiseZap")
        w = new ServiceRecordsWindow(&main);
    else if (spec.name == u"fmEror")
        w = new StoredErrorsWindow(&main);
    else if (spec.name == u"fmErrorrP")
        w = new CurrentErrorsWindow(&main);
    else if (spec.name == u"fmKerZminn")
        w = new SetValueDialog(&main);
    else if (spec.name == u"fmKerOnOff")
        w = new OnOffDialog(&main);
    else if (spec.name == u"fmKalibrDBDZ")
        w = new ThrottleCalibrationDialog(&main);
    else if (spec.name == u"fmGBODiagn")
        w = new GasDiagnosticsWindow(&main);
    // Windows of the other parts are added here as they are built.
    else
        w = new PendingWindow(&main);
    // Set after construction for whichever class was chosen, so the entry's name and title replace
    // any that the constructor gave.
    w->setObjectName(spec.name);
    w->setWindowTitle(spec.caption);
    return w;
}

} // namespace ventrak
