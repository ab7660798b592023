#include "app/WindowTable.h"

#include "app/MainForm.h"
#include "app/Nastr.h"
#include "app/PendingWindow.h"
#include "engine/EngineGridWindow.h"
#include "engine/TfmEror.h"
#include "engine/TfmErrorrP.h"
#include "engine/TfmKalibrDBDZ.h"
#include "engine/TfmKerOnOff.h"
#include "engine/TfmKerZminn.h"
#include "gas/GBODiagn.h"

using namespace Qt::StringLiterals;

namespace ventrak {

const QList<WindowSpec> &windowTable()
{
    static const QList<WindowSpec> table = {
        {u"fmMainForm"_s, u"Ventrak v 6.15"_s},
        {u"fmNastr"_s, u"Налагодження"_s},
        {u"fmProshivka"_s, u"Вибір типу прошивки"_s},
        {u"fmAcp"_s, u"АЦП (Мікас)"_s},
        {u"fmFlagss"_s, u"Ознаки роботи двигуна (Мікас)"_s},
        {u"fmServiseZap"_s, u"Сервісні записи"_s},
        {u"fmExplorer"_s, u"Редактор прошивок"_s},
        {u"fmKerZminn"_s, u"Керування"_s},
        {u"fmKerOnOff"_s, u"Керування"_s},
        {u"fmEror"_s, u"Помилки (Мікас)"_s},
        {u"fmKalibrDBDZ"_s, u"Калібрування ДПДЗ"_s},
        {u"fmErrorrP"_s, u"Помилки поточні (Мікас)"_s},
        {u"fmLogExplorer"_s, u"Дослідник логів"_s},
        {u"fmEditGrafik2D"_s, u"Редагування графіка"_s},
        {u"fmEditParam"_s, u"Редагування значення параметру"_s},
        {u"fmGBOKomplekt"_s, u"Комплектація/Опції"_s},
        {u"fmGBOEditGrafik"_s, u"Редагування графіка"_s},
        {u"fmGBODiagn"_s, u"Діагностика газоблока"_s},
        {u"fmGBOParam"_s, u"Параметри"_s},
        {u"fmGBOKerForce1"_s, u"Керування форсунками"_s},
        {u"fmGBOKerOnOff"_s, u"Керування"_s},
        {u"fmGBOEditKoef"_s, u"-"_s},
        {u"fmGBOError"_s, u"Помилки в ЕЕПРОМ"_s},
        {u"fmAuto"_s, u"Параметри автокорегування"_s},
        {u"fmLogExport"_s, u"Експорт логфайлу"_s},
    };
    return table;
}

QWidget *createAppWindow(const WindowSpec &spec, TfmMainForm &main)
{
    QWidget *w = nullptr;
    if (spec.name == u"fmNastr")
        w = new TfmNastr(main.sharedState(), main.iniPath(), &main);
    else if (spec.name == u"fmAcp")
        w = new TfmAcp(&main);
    else if (spec.name == u"fmFlagss")
        w = new TfmFlagss(&main);
    else if (spec.name == u"fmServiseZap")
        w = new TfmServiseZap(&main);
    else if (spec.name == u"fmEror")
        w = new TfmEror(&main);
    else if (spec.name == u"fmErrorrP")
        w = new TfmErrorrP(&main);
    else if (spec.name == u"fmKerZminn")
        w = new TfmKerZminn(&main);
    else if (spec.name == u"fmKerOnOff")
        w = new TfmKerOnOff(&main);
    else if (spec.name == u"fmKalibrDBDZ")
        w = new TfmKalibrDBDZ(&main);
    else if (spec.name == u"fmGBODiagn")
        w = new TfmGBODiagn(&main);
    // Windows of the other parts are added here as they are built.
    else
        w = new PendingWindow(&main);
    w->setObjectName(spec.name);
    w->setWindowTitle(spec.caption);
    return w;
}

} // namespace ventrak
