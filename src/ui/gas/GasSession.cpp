/*
 * Ties the gas link to the main window: it fills the gas menu with handlers, turns link signals
 * into status text, message boxes and menu states, and creates the gas windows on demand. The
 * constructor only registers group builders and handlers; a handler reaches its window through an
 * accessor, which has the registry run the builder on first use. One flag, m_linkUp, is raised
 * when the speed is confirmed or the port resumes and lowered on a stop or loss, and it decides
 * whether control windows are told of a change. After a resume, windows that were cut off query
 * the controller again only once a diagnostic request has been written.
 */
#include "ui/gas/GasSession.h"

#include "core/app/Workbench.h"
#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"
#include "ui/ObjectNames.h"
#include "ui/app/LinkMenuStates.h"
#include "ui/app/MainWindow.h"
#include "ui/gas/GasCoefficientWindow.h"
#include "ui/gas/GasConfigurationWindow.h"
#include "ui/gas/GasDiagnosticsWindow.h"
#include "ui/gas/GasErrorsWindow.h"
#include "ui/gas/GasInjectorWindow.h"
#include "ui/gas/AutoCorrectionDialog.h"
#include "ui/gas/GasMapEditorWindow.h"
#include "ui/gas/GasParametersWindow.h"
#include "ui/gas/GasValveWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QMessageBox>

#include <memory>

using namespace Qt::StringLiterals;

namespace ventrak {

GasSession::GasSession(MainWindow &main, QObject *parent) : QObject(parent), m_main(main)
{
    Workbench &bench = main.bench();
    WindowRegistry &windows = main.windows();

    // A view over the Workbench's gas diagnostics, which keep the grid, the
    // charts and their fields whether or not it is shown: built when first
    // shown or asked for by name.
    windows.addLater({names::fmGBODiagn}, [this] { buildDiagnosticsWindow(); });
    createSettingsWindows();
    createControlWindows();
    createMapEditor();
    // "Малювати графіки" stays as the user last left it.
    bench.gasDiagnostics().setDrawCharts(read(Ini(bench.iniPath()), keys::MalGrafG));

    // Without a link object no link signal is connected, but the menu handlers further down are
    // still installed.
    if (GasLink *link = bench.gasLink()) {
        connect(link, &GasLink::statusText, this, [this](const QString &t) { m_main.setStatusText(2, t); });
        connect(link, &GasLink::speedConfirmed, this, &GasSession::onSpeedConfirmed);
        connect(link, &GasLink::passportReceived, this,
                [this](const GasPassport &p) { m_main.setStatusText(3, p.statusText()); });
        // A failed port may still come back through resumed, so the start items are left as they
        // are here, whereas ended switches them back.
        connect(link, &GasLink::portFailed, this, [this](const QString &reason) {
            onLinkDown();
            showError(reason);
        });
        connect(link, &GasLink::stopped, this, &GasSession::onLinkDown);
        connect(link, &GasLink::resumed, this, &GasSession::onLinkResumed);
        // Ended by itself (no port at Start, or pulled out before the speed
        // was agreed): "Старт" is offered again at once.
        connect(link, &GasLink::ended, this, [this](const QString &reason) {
            onLinkDown();
            setStartItemsEnabled(false);
            showError(reason);
        });
    }
    connect(&bench, &Workbench::gasStartFailed, this, [this](const QString &reason) { showError(reason); });

    main.setMenuHandler(names::mmnStartGaz, [this] { start(); });
    main.setMenuHandler(names::mmnStopGaz, [this] { stop(); });
    main.setMenuHandler(names::mmnWinDiagG, [this] {
        GasDiagnosticsWindow *w = window();
        w->show();
        w->raise();
    });
    // toggleGasLog returns the state after the toggle, and the tick is set from that instead of
    // from the click.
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
        // The tick needs both a request to open and its success: log closed and opened gives true,
        // log closed and failed gives false, log open before the click gives false whatever ok is.
        if (QAction *a = m_main.menuAction(names::mmnLogGT))
            a->setChecked(!wasOn && ok);
        if (!ok)
            showError(error);
    });
}

GasSession::~GasSession() = default;

void GasSession::buildDiagnosticsWindow()
{
    Workbench &bench = m_main.bench();
    m_window = m_main.windows().add(new GasDiagnosticsWindow(&m_main), names::fmGBODiagn, u"Діагностика газоблока"_s);
    m_window->setDiagnostics(&bench.gasDiagnostics(), bench.iniPath());
    // Saved at each toggle, so the constructor finds the last choice at the next run without any
    // step at exit.
    connect(m_window->drawChartsBox(), &QCheckBox::toggled, this, [this](bool on) {
        Ini ini(m_main.iniPath());
        write(ini, keys::MalGrafG, on);
    });
}

// Suits a window that belongs to a single menu item. The item name is captured by value because
// the slots run long after this call, and the action is looked up anew each time, with null
// tolerated.
void GasSession::tickWhileOpen(TrackedDialog *window, const QString &item)
{
    connect(window, &TrackedDialog::shown, this, [this, item] {
        if (QAction *a = m_main.menuAction(item)) {
            a->setCheckable(true);
            a->setChecked(true);
        }
    });
    connect(window, &TrackedDialog::closed, this, [this, item] {
        if (QAction *a = m_main.menuAction(item))
            a->setChecked(false);
    });
}

namespace {

// A window of a group registered with addLater: asking the registry for it by
// name builds the group the first time, which fills `window`.
template <class W>
W *builtOnRequest(const WindowRegistry &windows, const QString &name, W *const &window)
{
    // Called for its side effect; the result is not used. Because `window` is a reference to the
    // session's member, the return below reads the pointer after the builder has assigned it. A
    // pointer passed by value would still be null on the first call.
    windows.find(name);
    return window;
}

} // namespace

// This accessor and those below can be const although they may build a window: the assignment
// happens in the builder lambda, which captured a non-const `this` at registration.
GasDiagnosticsWindow *GasSession::window() const
{
    return builtOnRequest(m_main.windows(), names::fmGBODiagn, m_window);
}
GasParametersWindow *GasSession::parametersWindow() const
{
    return builtOnRequest(m_main.windows(), names::fmGBOParam, m_params);
}
GasConfigurationWindow *GasSession::configurationWindow() const
{
    return builtOnRequest(m_main.windows(), names::fmGBOKomplekt, m_config);
}
GasErrorsWindow *GasSession::errorsWindow() const
{
    return builtOnRequest(m_main.windows(), names::fmGBOError, m_errors);
}
GasInjectorWindow *GasSession::injectorWindow() const
{
    return builtOnRequest(m_main.windows(), names::fmGBOKerForce1, m_injector);
}
GasValveWindow *GasSession::valveWindow() const
{
    return builtOnRequest(m_main.windows(), names::fmGBOKerOnOff, m_valve);
}
GasCoefficientWindow *GasSession::coefficientWindow() const
{
    return builtOnRequest(m_main.windows(), names::fmGBOEditKoef, m_coefficient);
}
GasMapEditorWindow *GasSession::mapEditor() const
{
    return builtOnRequest(m_main.windows(), names::fmGBOEditGrafik, m_mapEditor);
}

// The settings, control and map windows act only while open and read what
// they show from the Workbench when opened: each group is built when one of
// its windows is first opened or asked for by name.
void GasSession::createSettingsWindows()
{
    // Three names share one builder, so asking for any of them creates all three windows and fills
    // m_config, m_params and m_errors together.
    m_main.windows().addLater({names::fmGBOKomplekt, names::fmGBOParam, names::fmGBOError},
                              [this] { buildSettingsWindows(); });
    m_main.setMenuHandler(names::mmnKomlG, [this] { configurationWindow()->openAndRead(); });
    m_main.setMenuHandler(names::mmnParamG, [this] { parametersWindow()->openAndRead(); });
    m_main.setMenuHandler(names::mmnErorG, [this] { errorsWindow()->openAndRead(); });
}

void GasSession::buildSettingsWindows()
{
    Workbench &bench = m_main.bench();
    WindowRegistry &windows = m_main.windows();
    m_config = windows.add(new GasConfigurationWindow(bench, &m_main), names::fmGBOKomplekt, u"Комплектація/Опції"_s);
    m_params = windows.add(new GasParametersWindow(bench, &m_main), names::fmGBOParam, u"Параметри"_s);
    m_errors = windows.add(new GasErrorsWindow(bench, &m_main), names::fmGBOError, u"Помилки в ЕЕПРОМ"_s);
    tickWhileOpen(m_config, names::mmnKomlG);
    tickWhileOpen(m_params, names::mmnParamG);
    tickWhileOpen(m_errors, names::mmnErorG);
}

// Registers the injector, valve and coefficient windows as one group and installs their menu
// handlers. onLinkDown and onLinkResumed rely on this grouping: they test m_injector alone and
// then use the other pointers too.
void GasSession::createControlWindows()
{
    m_main.windows().addLater({names::fmGBOKerForce1, names::fmGBOKerOnOff, names::fmGBOEditKoef},
                              [this] { buildControlWindows(); });

    const QString *injectorItems[4] = {&names::mmnKerFors1, &names::mmnKerFors2, &names::mmnKerFors3,
                                       &names::mmnKerFors4};
    for (int n = 1; n <= 4; ++n) {
        // A copy, since the handler outlives the array this loop reads from. Injector numbers are
        // 1-based and the array is 0-based: n = 3 takes injectorItems[2] and later calls
        // openFor(3).
        const QString item = *injectorItems[n - 1];
        m_main.setMenuHandler(item, [this, n, item] {
            m_openItem = item;
            if (QAction *a = m_main.menuAction(item)) {
                a->setCheckable(true);
                a->setChecked(true);
            }
            injectorWindow()->openFor(n);
        });
    }
    m_main.setMenuHandler(names::mmnKerGazKl, [this] { valveWindow()->openAndQuery(); });

    const struct {
        const QString &item;
        int command;
    } coefficientItems[] = {{names::mmnKerPgazD, gascmd::CoefPressure},
                            {names::mmnKerTgaz, gascmd::CoefGasTemp},
                            {names::mmnKerAbs, gascmd::CoefAbsPressure},
                            {names::mmnKerFreq, gascmd::CoefRpm}};
    for (const auto &c : coefficientItems) {
        // The command is copied out because the table is local to this function; a handler holding
        // a reference to `c` would dangle once it returns.
        const int command = c.command;
        m_main.setMenuHandler(c.item, [this, command] { coefficientWindow()->openFor(command); });
    }
}

void GasSession::buildControlWindows()
{
    Workbench &bench = m_main.bench();
    WindowRegistry &windows = m_main.windows();
    m_injector = windows.add(new GasInjectorWindow(bench, &m_main), names::fmGBOKerForce1, u"Керування форсунками"_s);
    m_valve = windows.add(new GasValveWindow(bench, &m_main), names::fmGBOKerOnOff, u"Керування"_s);
    m_coefficient = windows.add(new GasCoefficientWindow(bench, &m_main), names::fmGBOEditKoef, u"-"_s);
    // tickWhileOpen binds one item to one window, but four items open this one, so the item to
    // untick is looked up through m_openItem at the moment of closing.
    connect(m_injector, &TrackedDialog::closed, this, [this] {
        if (QAction *a = m_main.menuAction(m_openItem))
            a->setChecked(false);
    });
    // The casts give the braced list a single element type, which the range-for needs to deduce it
    // from three different window classes.
    for (TrackedDialog *w : {static_cast<TrackedDialog *>(m_injector), static_cast<TrackedDialog *>(m_valve),
                             static_cast<TrackedDialog *>(m_coefficient)})
        connect(w, &TrackedDialog::closed, this, &GasSession::controlWindowClosed);
}

void GasSession::createMapEditor()
{
    // The editor and its settings dialog are registered together, so asking for fmAuto first also
    // builds the editor that the dialog is constructed with.
    m_main.windows().addLater({names::fmGBOEditGrafik, names::fmAuto}, [this] { buildMapEditor(); });
    const struct {
        const QString &item;
        GasMap map;
    } items[] = {{names::mmnGrafPgazD, GasMap::pressureMap},   {names::mmnGrafTgaz, GasMap::gasTempMap},
                 {names::mmnGrafPause, GasMap::pauseMap},      {names::mmnGrafShim, GasMap::pwmMap},
                 {names::mmnGrafPerTgaz, GasMap::transitionMap}, {names::mmnGrafTarTgaz, GasMap::gasTempSensorMap},
                 {names::mmnGrafTarTred, GasMap::reducerTempSensorMap}, {names::mmnGrafPgazA, GasMap::absMpxMap},
                 {names::mmnGrafPgazAs, GasMap::absSiemensMap}, {names::mmnGrafFreq, GasMap::rpmMap}};
    for (const auto &i : items) {
        const QString item = i.item;
        const GasMap map = i.map;
        m_main.setMenuHandler(item, [this, item, map] {
            // Unticking comes before ticking so that choosing the map already shown ends with its
            // item ticked. On the first use m_mapItem is still empty, and the null check covers a
            // lookup that finds nothing.
            if (QAction *a = m_main.menuAction(m_mapItem))
                a->setChecked(false);
            m_mapItem = item;
            if (QAction *a = m_main.menuAction(item)) {
                a->setCheckable(true);
                a->setChecked(true);
            }
            GasMapEditorWindow *editor = mapEditor();
            editor->openMap(map);
            editor->show();
            editor->raise();
        });
    }
}

void GasSession::buildMapEditor()
{
    m_mapEditor = m_main.windows().add(new GasMapEditorWindow(m_main.bench(), &m_main), names::fmGBOEditGrafik,
                                       u"2D Поправка паливоподачі від тиску газу"_s);
    // The editor has to exist first: the dialog takes it in its constructor, and the editor is
    // then given the dialog it asks for settings before a correction starts.
    m_mapEditor->setAutoCorrectionDialog(m_main.windows().add(new AutoCorrectionDialog(m_mapEditor), names::fmAuto,
                                                              u"Параметри автокорегування"_s));
    connect(m_mapEditor, &TrackedDialog::closed, this, [this] {
        if (QAction *a = m_main.menuAction(m_mapItem))
            a->setChecked(false);
    });
}

QString GasSession::linkDownText()
{
    return u"Немає зв`язку з блоком керування! У Ventrak нічого не ввімкнено; "
           u"стан виходів блоку перевірте, коли зв`язок відновиться."_s;
}

// May run more than once for the same loss, for example from stop() and again from the link's
// stopped signal. The old value of m_linkUp is taken before it is cleared, so only the first call
// passes the text to the windows. The resume watch is dropped in every case, because a query
// waiting for it makes no sense on a dead link.
void GasSession::onLinkDown()
{
    const bool wasUp = m_linkUp;
    m_linkUp = false;
    QObject::disconnect(m_resumeWatch);
    if (!wasUp)
        return;
    if (!m_injector)
        return; // the control windows were never built, so none is open
    const QString text = linkDownText();
    m_injector->linkLost(text);
    m_valve->linkLost(text);
    m_coefficient->linkLost(text);
}

void GasSession::onLinkResumed()
{
    if (m_linkUp)
        return; // lost and back within one reopening: no window was cut off
    m_linkUp = true;
    if (!m_injector)
        return;
    bool waiting = false;
    // Both linkResumed() calls are evaluated while the list is built, before the loop starts.
    // Joining them with || directly would skip the valve whenever the injector returned true, and
    // the valve would not learn that the link is back.
    for (bool w : {m_injector->linkResumed(), m_valve->linkResumed()})
        waiting = waiting || w;
    if (!waiting)
        return;
    // What a cut-off window left in the queue (the hand-back) goes first:
    // the link writes a pending command before any diagnostic request, so
    // the first diagnostic request written after the resume says the
    // hand-back's exchange has ended, answered or timed out. Only then does
    // the window ask its output's state. (The hand-back itself may be
    // written before this watch is in place: the link runs in its thread.)
    GasLink *link = m_main.bench().gasLink();
    if (!link)
        return;
    // Replaces a watch left from an earlier resume, so that two of them cannot both trigger the
    // queries.
    QObject::disconnect(m_resumeWatch);
    m_resumeWatch = connect(link, &GasLink::requestWritten, this, [this](const QByteArray &r) {
        // Either form of the diagnostic request counts. Any other request, such as the hand-back
        // itself, leaves the watch in place for the next one.
        const bool diagnostic = r == gasDiagnosticRequest(true).bytes || r == gasDiagnosticRequest(false).bytes;
        if (!diagnostic)
            return;
        QObject::disconnect(m_resumeWatch);
        // Disconnecting does not recall a signal already queued from the link's thread, so this
        // can still run after onLinkDown; in that case nothing is asked.
        if (!m_linkUp)
            return;
        // Which of the two windows was waiting is not remembered, so both are called.
        m_injector->readAgain();
        m_valve->readAgain();
    });
}

// Connected to the closing of all three control windows. With the link up it stays silent;
// otherwise it warns, which includes the time before any connection was made, as m_linkUp starts
// false.
void GasSession::controlWindowClosed()
{
    if (m_linkUp)
        return;
    // The closing request waits in the queue; the technician must know the
    // controller has not heard it yet.
    auto *box = new QMessageBox(QMessageBox::Warning, m_main.windowTitle(), linkDownText(), QMessageBox::Ok, &m_main);
    // open() returns at once, so the box has to live on the heap and delete itself when dismissed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(names::gasControlReleasedBox);
    box->open();
}

// `started` tells whether the link is being started, not whether the items become enabled:
// gasMenuChange chooses both the items and the state they get, taking the combined log into
// account.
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

// m_linkUp is not touched here; it rises only when the controller confirms the speed. The status
// panel is cleared before startGas() so that text reported by the new connection is not wiped.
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
    // Called directly so that the control windows are cut off as part of stopping, without relying
    // on the link's stopped signal; if that arrives as well, it finds m_linkUp already false.
    onLinkDown();
}

// The point from which the link counts as up after a start. The setting is read from the file on
// each connection, so a change applies at the next one, and window() builds the diagnostics window
// if this is its first use.
void GasSession::onSpeedConfirmed()
{
    m_linkUp = true;
    const Ini ini(m_main.iniPath());
    if (read(ini, keys::OutWindow))
        window()->show();
}

} // namespace ventrak
