#include "ui/engine/EngineSession.h"
#include "ui/ObjectNames.h"

#include "ui/app/MainWindow.h"
#include "core/engine/EngineTableLoad.h"
#include "ui/engine/EngineWindows.h"
#include "core/logs/DiagnosticLogs.h"
#include "core/serial/QtSerialPort.h"
#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"
#include "core/tables/ParamTableModel.h"

#include <QAction>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace ventrak {

EngineSession::EngineSession(MainWindow &main, QObject *parent) : QObject(parent), m_main(main)
{
    const QString iniPath = main.iniPath();
    const QString configDir = main.paths().configDir();
    auto factory = main.portFactory();
    m_thread = std::make_unique<EngineLinkThread>(
        main.sharedState(), main.diagnosticLogs(), m_queue,
        // Runs in the link's thread, so the port lives there.
        [factory]() -> std::unique_ptr<SerialPort> {
            if (factory)
                return factory(0);
            return std::make_unique<QtSerialPort>();
        },
        [iniPath] {
            const Ini ini(iniPath);
            EngineLinkSettings s;
            s.portName = read(ini, keys::Comport);
            s.speedCode = read(ini, keys::SpeedEBK);
            s.threadPriority = read(ini, keys::Potik);
            return s;
        },
        [configDir](int model, int diag) { return loadEngineTables(configDir, model, diag); });
    wireLink();
    wireMenus();
    // The engine windows and control dialogs: their menu items, flags,
    // queue requests and the answers that fill them.
    m_windows = new EngineWindows(
        main, m_queue,
        [this] {
            if (m_thread)
                m_thread->link()->poke();
        },
        this);
    m_windows->attachLink(m_thread->link());

    // The link uses the main window's logs and shared state: it ends first.
    connect(&main, &MainWindow::aboutToBeDestroyed, this, [this] { m_thread.reset(); });
    MainWindow::Hooks &hooks = main.hooks();
    auto stopEngine = hooks.stopEnginePoll;
    hooks.stopEnginePoll = [this, stopEngine] {
        if (stopEngine)
            stopEngine();
        m_thread.reset();
        m_main.diagnosticLogs().setEngineTechLog(false);
    };
    auto closePorts = hooks.closePorts;
    hooks.closePorts = [this, closePorts] {
        if (closePorts)
            closePorts();
        m_thread.reset();
    };
    auto release = hooks.releaseDiagnosticLogs;
    hooks.releaseDiagnosticLogs = [this, release] {
        if (release)
            release();
        m_main.diagnosticLogs().closeEngineLog();
    };
}

EngineSession::~EngineSession() = default;

void EngineSession::setItemsEnabled(const QStringList &names, bool enabled)
{
    for (const QString &n : names)
        if (QAction *a = m_main.menuAction(n))
            a->setEnabled(enabled);
}

void EngineSession::setTick(const QString &name, bool on)
{
    if (QAction *a = m_main.menuAction(name))
        a->setChecked(on);
}

void EngineSession::showMessage(const QString &text, bool error)
{
    // Not blocking: the link keeps running while the message is up.
    auto *box = new QMessageBox(error ? QMessageBox::Critical : QMessageBox::Information, m_main.windowTitle(),
                                text, QMessageBox::Ok, &m_main);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(u"engineMessageBox"_s);
    box->open();
}

void EngineSession::start()
{
    if (!m_thread)
        return;
    setItemsEnabled(enginemenus::disabledAtStart(), false);
    m_thread->start();
}

void EngineSession::stop()
{
    if (m_thread)
        m_thread->requestStop();
}

void EngineSession::wireLink()
{
    EngineLink *link = m_thread->link();
    connect(link, &EngineLink::statusText, this, [this](int panel, const QString &t) { m_main.setStatusText(panel, t); });
    connect(link, &EngineLink::menuItemsEnabled, this, &EngineSession::setItemsEnabled);
    connect(link, &EngineLink::messageRequested, this, [this](const QString &t) { showMessage(t, true); });
    connect(link, &EngineLink::model114Detected, this, [this] { m_main.blokCommand(3); });
    connect(link, &EngineLink::tablesLoaded, this, [this](const EngineTables &t) {
        if (!t.live.isEmpty())
            m_main.liveModel()->setRows(t.live);
        m_main.sharedState().liveTableLoaded = t.liveTableLoaded;
    });
    connect(link, &EngineLink::diagnosticsDecoded, this, [this](const EngineDiagBatch &b) {
        m_main.liveModel()->setValues(b.liveValues);
        if (b.charts)
            m_main.addChartPoints(b.charts->rpm, b.charts->ignitionAngle, b.charts->idleValve);
        m_main.setFuelText(b.fuelText);
        std::uint16_t bits = 0;
        for (std::size_t i = 0; i < b.indicators.size(); ++i)
            if (b.indicators[i])
                bits |= std::uint16_t(1u << i);
        m_main.setIndicatorBits(bits);
    });
}

void EngineSession::wireMenus()
{
    m_main.setMenuHandler(names::mmnStartMikas, [this] { start(); });
    m_main.setMenuHandler(names::mmnStopMikas, [this] { stop(); });
    DiagnosticLogs &logs = m_main.diagnosticLogs();
    m_main.setMenuHandler(names::mmnLogM, [this, &logs] {
        const bool on = logs.toggleEngineLog();
        setTick(names::mmnLogM, on);
        if (on) {
            setTick(names::mmnLogMG, false);
            setTick(names::mmnLogMG1, false);
            setItemsEnabled({names::mmnDiagnSmaleG, names::mmnDiagnBigG}, true);
        }
    });
    const auto combined = [this, &logs] {
        const bool on = logs.toggleCombinedLog(m_main.sharedState().gasDiagType.load());
        setTick(names::mmnLogMG, on);
        setTick(names::mmnLogMG1, on);
        if (on)
            setTick(names::mmnLogM, false);
        // The gas data type stays fixed while the combined log is on.
        setItemsEnabled({names::mmnDiagnSmaleG, names::mmnDiagnBigG}, !on);
    };
    m_main.setMenuHandler(names::mmnLogMG, combined);
    m_main.setMenuHandler(names::mmnLogMG1, combined);
    m_main.setMenuHandler(names::mmnLogMT, [this, &logs] {
        QString error;
        const bool wasOn = logs.engineTech().isOpen();
        const bool ok = logs.setEngineTechLog(!wasOn, &error);
        setTick(names::mmnLogMT, !wasOn && ok);
        if (!ok)
            showMessage(error, true);
    });
}

EngineSession *installEngineSession(MainWindow &main) { return new EngineSession(main, &main); }

} // namespace ventrak
