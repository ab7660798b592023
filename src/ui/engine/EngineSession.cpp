#include "engine/EngineSession.h"

#include "app/MainForm.h"
#include "engine/ControlCommands.h"
#include "engine/EngineConfigText.h"
#include "engine/EngineGridWindow.h"
#include "engine/EngineTableLoad.h"
#include "engine/TfmEror.h"
#include "engine/TfmErrorrP.h"
#include "engine/TfmKalibrDBDZ.h"
#include "engine/TfmKerOnOff.h"
#include "engine/TfmKerZminn.h"
#include "logs/DiagnosticLogs.h"
#include "serial/QtSerialPort.h"
#include "settings/Ini.h"
#include "settings/SettingsKeys.h"
#include "tables/ParamTableModel.h"

#include <QAction>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace ventrak {

EngineSession::EngineSession(TfmMainForm &main, QObject *parent) : QObject(parent), m_main(main)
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
    wireWindows();

    // The link uses the main window's logs and shared state: it ends first.
    connect(&main, &TfmMainForm::aboutToBeDestroyed, this, [this] { m_thread.reset(); });
    TfmMainForm::Hooks &hooks = main.hooks();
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
        if (auto *w = m_main.windowAs<EngineGridWindow>(u"fmAcp"_s))
            w->setRows(t.adc);
        if (auto *w = m_main.windowAs<EngineGridWindow>(u"fmServiseZap"_s))
            w->setRows(t.service);
        if (auto *w = m_main.windowAs<EngineGridWindow>(u"fmFlagss"_s))
            w->setRows(t.flags);
        if (auto *w = m_main.windowAs<TfmErrorrP>(u"fmErrorrP"_s))
            w->setRows(t.currentErrors);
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
        if (!b.extended)
            m_configBytes = b.configBytes;
        if (!b.flagsValues.isEmpty())
            if (auto *w = m_main.windowAs<EngineGridWindow>(u"fmFlagss"_s))
                w->applyValues(b.flagsValues);
    });
    connect(link, &EngineLink::gridDecoded, this, [this](const EngineGridBatch &b) {
        const QString name = b.kind == EngineGridBatch::Kind::Adc ? u"fmAcp"_s : u"fmServiseZap"_s;
        if (auto *w = m_main.windowAs<EngineGridWindow>(name))
            w->applyValues(b.values);
    });
    connect(link, &EngineLink::currentErrorsDecoded, this, [this](const CurrentErrorsBatch &b) {
        if (auto *w = m_main.windowAs<TfmErrorrP>(u"fmErrorrP"_s))
            w->applyAnswer(b.values);
    });
    connect(link, &EngineLink::storedErrorsDecoded, this, [this](const StoredErrorsBatch &b) {
        if (auto *w = m_main.windowAs<TfmEror>(u"fmEror"_s))
            w->setMemoText(b.memoText);
    });
    connect(link, &EngineLink::calibrationUpdated, this, [this](const CalibrationBatch &b) {
        auto *w = m_main.windowAs<TfmKalibrDBDZ>(u"fmKalibrDBDZ"_s);
        if (!w)
            return;
        if (b.voltageText && b.progress)
            w->setVoltage(*b.voltageText, *b.progress);
        if (b.buttonText)
            w->setButtonText(*b.buttonText);
        if (b.instruction)
            w->setInstruction(*b.instruction);
    });
    connect(link, &EngineLink::controlAnswered, this, [this](const ControlAnswerBatch &b) {
        if (b.onOffState) {
            if (auto *w = m_main.windowAs<TfmKerOnOff>(u"fmKerOnOff"_s))
                w->showState(*b.onOffState);
        } else if (b.value) {
            if (auto *w = m_main.windowAs<TfmKerZminn>(u"fmKerZminn"_s))
                w->showValue(*b.value);
        }
    });
}

void EngineSession::wireMenus()
{
    m_main.setMenuHandler(u"mmnStartMikas"_s, [this] { start(); });
    m_main.setMenuHandler(u"mmnStopMikas"_s, [this] { stop(); });
    DiagnosticLogs &logs = m_main.diagnosticLogs();
    m_main.setMenuHandler(u"mmnLogM"_s, [this, &logs] {
        const bool on = logs.toggleEngineLog();
        setTick(u"mmnLogM"_s, on);
        if (on) {
            setTick(u"mmnLogMG"_s, false);
            setTick(u"mmnLogMG1"_s, false);
            setItemsEnabled({u"mmnDiagnSmaleG"_s, u"mmnDiagnBigG"_s}, true);
        }
    });
    const auto combined = [this, &logs] {
        const bool on = logs.toggleCombinedLog(m_main.sharedState().gasDiagType.load());
        setTick(u"mmnLogMG"_s, on);
        setTick(u"mmnLogMG1"_s, on);
        if (on)
            setTick(u"mmnLogM"_s, false);
        // The gas data type stays fixed while the combined log is on.
        setItemsEnabled({u"mmnDiagnSmaleG"_s, u"mmnDiagnBigG"_s}, !on);
    };
    m_main.setMenuHandler(u"mmnLogMG"_s, combined);
    m_main.setMenuHandler(u"mmnLogMG1"_s, combined);
    m_main.setMenuHandler(u"mmnLogMT"_s, [this, &logs] {
        QString error;
        const bool wasOn = logs.engineTech().isOpen();
        const bool ok = logs.setEngineTechLog(!wasOn, &error);
        setTick(u"mmnLogMT"_s, !wasOn && ok);
        if (!ok)
            showMessage(error, true);
    });
    m_main.setMenuHandler(u"mmnPasport"_s, [this] {
        showMessage(m_thread && m_thread->link() ? m_thread->link()->passport() : QString(), false);
    });
    m_main.setMenuHandler(u"mmnKomplektM"_s, [this] {
        if (m_main.sharedState().diagType.load() == 1)
            showMessage(engineConfigRefusalText(), false);
        else
            showMessage(engineConfigText(m_configBytes), false);
    });
}

void EngineSession::wireWindows()
{
    SharedState &st = m_main.sharedState();
    struct Flagged {
        const char16_t *menu;
        const char16_t *window;
        std::atomic<bool> *flag;
    };
    const Flagged flagged[] = {{u"mmnAcpM", u"fmAcp", &st.adcWindowOpen},
                               {u"mmnServiceM", u"fmServiseZap", &st.serviceWindowOpen},
                               {u"mmnFlags", u"fmFlagss", &st.flagsWindowOpen},
                               {u"mmnErorMP", u"fmErrorrP", &st.currentErrorsWindowOpen},
                               {u"mmnErorM", u"fmEror", &st.errorsWindowOpen}};
    for (const Flagged &f : flagged) {
        const QString menu = QString::fromUtf16(f.menu);
        auto *w = qobject_cast<EngineWindow *>(m_main.window(QString::fromUtf16(f.window)));
        if (!w)
            continue;
        std::atomic<bool> *flag = f.flag;
        m_main.setMenuHandler(menu, [this, w, menu, flag] {
            setTick(menu, true);
            flag->store(true);
            if (menu == u"mmnErorM"_s)
                m_queue.queueErrorsRead();
            w->show();
            w->raise();
            if (m_thread)
                m_thread->link()->poke();
        });
        connect(w, &EngineWindow::closed, this, [this, menu, flag] {
            setTick(menu, false);
            flag->store(false);
        });
    }
    if (auto *e = m_main.windowAs<TfmEror>(u"fmEror"_s)) {
        connect(e, &TfmEror::readRequested, this, [this] { m_queue.queueErrorsRead(); if (m_thread) m_thread->link()->poke(); });
        connect(e, &TfmEror::clearRequested, this, [this] { m_queue.queueErrorsClear(); if (m_thread) m_thread->link()->poke(); });
        connect(e, &TfmEror::watchClicked, this, [this](bool on) { m_queue.setErrorsWatch(on); if (m_thread) m_thread->link()->poke(); });
    }

    for (const ControlCommand &c : controlCommands())
        m_main.setMenuHandler(c.menuName, [this, c] { openControl(c); });

    if (auto *d = m_main.windowAs<TfmKerZminn>(u"fmKerZminn"_s)) {
        connect(d, &TfmKerZminn::writeRequested, this, [this](int raw) { m_queue.applyValue(raw); if (m_thread) m_thread->link()->poke(); });
        connect(d, &TfmKerZminn::markerPressed, this, [this] { m_main.logMarker().press(); });
        connect(d, &TfmKerZminn::closed, this, [this] { m_queue.closeDialog(); if (m_thread) m_thread->link()->poke(); });
    }
    if (auto *d = m_main.windowAs<TfmKerOnOff>(u"fmKerOnOff"_s)) {
        connect(d, &TfmKerOnOff::toggleRequested, this, [this] { m_queue.toggleOnOff(); if (m_thread) m_thread->link()->poke(); });
        connect(d, &TfmKerOnOff::closed, this, [this] { m_queue.closeDialog(); if (m_thread) m_thread->link()->poke(); });
    }
    if (auto *d = m_main.windowAs<TfmKalibrDBDZ>(u"fmKalibrDBDZ"_s)) {
        connect(d, &TfmKalibrDBDZ::mainButtonPressed, this, [this] { m_queue.calibrationButton(); if (m_thread) m_thread->link()->poke(); });
        connect(d, &TfmKalibrDBDZ::closed, this, [this] { m_queue.closeCalibration(); });
    }
}

void EngineSession::openControl(const ControlCommand &c)
{
    const auto poke = [this] {
        if (m_thread)
            m_thread->link()->poke();
    };
    switch (c.dialog) {
    case ControlCommand::Dialog::SetValue:
        if (auto *d = m_main.windowAs<TfmKerZminn>(u"fmKerZminn"_s)) {
            m_queue.openSetValue(c.type);
            poke();
            d->prepare(c);
            d->exec();
        }
        break;
    case ControlCommand::Dialog::OnOff:
        if (auto *d = m_main.windowAs<TfmKerOnOff>(u"fmKerOnOff"_s)) {
            m_queue.openOnOff(c.type);
            poke();
            d->prepare(c);
            d->exec();
        }
        break;
    case ControlCommand::Dialog::Calibration:
        if (auto *d = m_main.windowAs<TfmKalibrDBDZ>(u"fmKalibrDBDZ"_s)) {
            m_queue.openCalibration();
            poke();
            d->prepare();
            d->exec();
        }
        break;
    case ControlCommand::Dialog::None:
        m_queue.clearAdaptation();
        poke();
        break;
    }
}

EngineSession *installEngineSession(TfmMainForm &main) { return new EngineSession(main, &main); }

} // namespace ventrak
