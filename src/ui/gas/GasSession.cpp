#include "ui/gas/GasSession.h"

#include "core/app/Workbench.h"
#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"
#include "ui/ObjectNames.h"
#include "ui/app/LinkMenuStates.h"
#include "ui/app/MainWindow.h"
#include "ui/gas/GasDiagnosticsWindow.h"

#include <QAction>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace ventrak {

GasSession::GasSession(MainWindow &main, QObject *parent) : QObject(parent), m_main(main)
{
    Workbench &bench = main.bench();
    WindowRegistry &windows = main.windows();

    m_window = windows.add(new GasDiagnosticsWindow(&main), names::fmGBODiagn, u"Діагностика газоблока"_s);
    // The settings, control and map windows of the gas controller are still
    // to come; they will view bench.gasImages() and queue through
    // bench.queueGasCommand().
    windows.addPending(&main, {{names::fmGBOKomplekt, u"Комплектація/Опції"},
                               {names::fmGBOEditGrafik, u"Редагування графіка"},
                               {names::fmGBOParam, u"Параметри"},
                               {names::fmGBOKerForce1, u"Керування форсунками"},
                               {names::fmGBOKerOnOff, u"Керування"},
                               {names::fmGBOEditKoef, u"-"},
                               {names::fmGBOError, u"Помилки в ЕЕПРОМ"},
                               {names::fmAuto, u"Параметри автокорегування"}});
    m_window->setDiagnostics(&bench.gasDiagnostics(), bench.iniPath());

    if (GasLink *link = bench.gasLink()) {
        connect(link, &GasLink::statusText, this, [this](const QString &t) { m_main.setStatusText(2, t); });
        connect(link, &GasLink::speedConfirmed, this, &GasSession::onSpeedConfirmed);
        connect(link, &GasLink::passportReceived, this,
                [this](const GasPassport &p) { m_main.setStatusText(3, p.statusText()); });
        connect(link, &GasLink::portFailed, this, [this](const QString &reason) { showError(reason); });
        // Ended by itself (no port at Start, or pulled out before the speed
        // was agreed): "Старт" is offered again at once.
        connect(link, &GasLink::ended, this, [this](const QString &reason) {
            setStartItemsEnabled(false);
            showError(reason);
        });
    }
    connect(&bench, &Workbench::gasStartFailed, this, [this](const QString &reason) { showError(reason); });

    main.setMenuHandler(names::mmnStartGaz, [this] { start(); });
    main.setMenuHandler(names::mmnStopGaz, [this] { stop(); });
    main.setMenuHandler(names::mmnWinDiagG, [this] {
        m_window->show();
        m_window->raise();
    });
    main.setMenuHandler(names::mmnLogG, [this] {
        const bool on = m_main.bench().logs().toggleGasLog();
        if (QAction *a = m_main.menuAction(names::mmnLogG))
            a->setChecked(on);
    });
    main.setMenuHandler(names::mmnLogGT, [this] {
        DiagnosticLogs &logs = m_main.bench().logs();
        QString error;
        const bool wasOn = logs.gasTech().isOpen();
        const bool ok = logs.setGasTechLog(!wasOn, &error);
        if (QAction *a = m_main.menuAction(names::mmnLogGT))
            a->setChecked(!wasOn && ok);
        if (!ok)
            showError(error);
    });
}

GasSession::~GasSession() = default;

void GasSession::setStartItemsEnabled(bool started)
{
    const MenuChange change = gasMenuChange(started, m_main.bench().logs().combinedLogOn());
    for (const QString &name : change.items) {
        if (QAction *a = m_main.menuAction(name))
            a->setEnabled(change.enabled);
    }
}

void GasSession::showError(const QString &text)
{
    // Not blocking: the link keeps running while the message is up.
    auto *box = new QMessageBox(QMessageBox::Critical, m_main.windowTitle(), text, QMessageBox::Ok, &m_main);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(u"gasErrorBox"_s);
    box->open();
}

void GasSession::start()
{
    // Menu items, charts, status panel; the grid keeps its shape.
    setStartItemsEnabled(true);
    m_main.setStatusText(2, QString());
    m_main.bench().startGas();
}

void GasSession::stop()
{
    Workbench &bench = m_main.bench();
    m_main.setStatusText(2, bench.gasPortName() + u": ГБО розрив з`єднання"_s);
    setStartItemsEnabled(false);
    bench.stopGas();
}

void GasSession::onSpeedConfirmed()
{
    const Ini ini(m_main.iniPath());
    if (read(ini, keys::OutWindow))
        m_window->show();
}

} // namespace ventrak
