#include "ui/gas/GasSession.h"
#include "ui/ObjectNames.h"

#include "ui/app/MainWindow.h"
#include "ui/gas/GasDiagnosticsWindow.h"
#include "core/logs/DiagnosticLogs.h"
#include "core/serial/QtSerialPort.h"
#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"
#include "core/tables/DescriptionTables.h"

#include <QAction>
#include <QCoreApplication>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

GasPortFactory portFactoryOf(MainWindow &main)
{
    // The factory runs in the link's thread, so the port lives there.
    return [factory = main.portFactory()]() -> std::unique_ptr<SerialPort> {
        if (factory)
            return factory(1);
        return std::make_unique<QtSerialPort>();
    };
}

} // namespace

GasSession::GasSession(MainWindow &main, QObject *parent)
    : QObject(parent), m_main(main), m_images(main.sharedState())
{
    m_link = std::make_unique<GasLink>(portFactoryOf(main), main.sharedState(), &main.diagnosticLogs());

    connect(m_link.get(), &GasLink::statusText, this, [this](const QString &t) { m_main.setStatusText(2, t); });
    connect(m_link.get(), &GasLink::speedConfirmed, this, &GasSession::onSpeedConfirmed);
    connect(m_link.get(), &GasLink::passportReceived, this,
            [this](const GasPassport &p) { m_main.setStatusText(3, p.statusText()); });
    connect(m_link.get(), &GasLink::diagnosticReceived, &m_diagnostics, &GasDiagnostics::applyDiagnostic);
    connect(m_link.get(), &GasLink::memoryReceived, &m_images, &GasMemoryImages::applyMemoryAnswer);
    connect(m_link.get(), &GasLink::outputReceived, &m_images, &GasMemoryImages::applyOutputAnswer);
    connect(m_link.get(), &GasLink::coefficientReceived, &m_images, &GasMemoryImages::applyCoefficientAnswer);
    connect(m_link.get(), &GasLink::portFailed, this, [this](const QString &reason) {
        emit startFailed(reason);
        showError(reason);
    });

    if (auto *w = window())
        w->setDiagnostics(&m_diagnostics, main.iniPath());

    main.setMenuHandler(names::mmnStartGaz, [this] { start(); });
    main.setMenuHandler(names::mmnStopGaz, [this] { stop(); });
    main.setMenuHandler(names::mmnWinDiagG, [this] {
        if (auto *w = window()) {
            w->show();
            w->raise();
        }
    });
    main.setMenuHandler(names::mmnLogG, [this] {
        const bool on = m_main.diagnosticLogs().toggleGasLog();
        if (QAction *a = m_main.menuAction(names::mmnLogG))
            a->setChecked(on);
    });
    main.setMenuHandler(names::mmnLogGT, [this] {
        QString error;
        const bool wasOn = m_main.diagnosticLogs().gasTech().isOpen();
        const bool ok = m_main.diagnosticLogs().setGasTechLog(!wasOn, &error);
        if (QAction *a = m_main.menuAction(names::mmnLogGT))
            a->setChecked(!wasOn && ok);
        if (!ok)
            showError(error);
    });

    // The link thread uses the main window's logs and shared state: it ends
    // before they go.
    connect(&main, &MainWindow::aboutToBeDestroyed, this, [this] { m_link.reset(); });

    MainWindow::Hooks &hooks = main.hooks();
    hooks.stopGasPoll = [this] {
        if (m_link)
            m_link->stop();
    };
    auto closePorts = hooks.closePorts;
    hooks.closePorts = [this, closePorts] {
        if (closePorts)
            closePorts();
        if (m_link)
            m_link->stop();
    };
    auto release = hooks.releaseDiagnosticLogs;
    hooks.releaseDiagnosticLogs = [this, release] {
        if (release)
            release();
        m_main.diagnosticLogs().closeGasLog();
    };
}

GasSession::~GasSession() = default;

GasDiagnosticsWindow *GasSession::window() const { return m_main.windowAs<GasDiagnosticsWindow>(names::fmGBODiagn); }

void GasSession::queueCommand(const GasCommand &command)
{
    m_lastCommand = command;
    m_diagnostics.setLastCommand(command.command);
    m_link->queueCommand(command);
}

void GasSession::setStartItemsEnabled(bool enabled)
{
    for (const char *name : {"mmnStartGaz", "mmnLogG", "mmnDiagnSmaleG", "mmnDiagnBigG", "N69"}) {
        if (QAction *a = m_main.menuAction(QString::fromLatin1(name)))
            a->setEnabled(enabled);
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
    m_active = true;
    // 1-3. Menu items, charts, status panel; the grid keeps its shape.
    setStartItemsEnabled(false);
    m_diagnostics.resetCharts();
    m_main.setStatusText(2, QString());

    // 4. The diagnostics table of the chosen kind.
    const bool extended = m_main.sharedState().gasDiagType.load() != 0;
    const QString table = m_main.paths().configFile(gasTableFile(extended));
    if (!m_diagnostics.loadTable(table, extended)) {
        const QString reason = u"Помилка вводу/виводу: не вдалося прочитати файл "_s + table;
        emit startFailed(reason);
        showError(reason);
        return;
    }

    // 5. Port and speed from the settings.
    Ini ini(m_main.iniPath());
    GasStartConfig config;
    config.portName = read(ini, keys::Comport2);
    config.speedCode = read(ini, keys::SpeedGas) & 0xFF;
    m_portName = config.portName;

    // 6-7, 10-12 run in the link's thread: reopen at 9600, speed request,
    // passport queued, polling, session running.
    m_lastCommand.command = gascmd::Passport;
    m_diagnostics.setLastCommand(gascmd::Passport);
    m_link->start(config, read(ini, keys::Potik2));

    // 8-9. Paint the status text; the chart choices of this kind.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_diagnostics.loadChartSelections(ini);
}

void GasSession::stop()
{
    m_main.setStatusText(2, m_portName + u": ГБО розрив з`єднання"_s);
    setStartItemsEnabled(true);
    m_active = false;
    // Clears gasSessionRunning at once, then the worker closes the port and the gas log.
    m_link->stop();
}

void GasSession::onSpeedConfirmed()
{
    Ini ini(m_main.iniPath());
    if (read(ini, keys::OutWindow)) {
        if (auto *w = window())
            w->show();
    }
}

GasSession *installGasSession(MainWindow &main) { return new GasSession(main, &main); }

} // namespace ventrak
