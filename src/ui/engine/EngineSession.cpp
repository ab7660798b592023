/*
 * Connects the engine link to the main window's menus and status bar. Menu clicks go through
 * handlers to the Workbench, which starts or stops the link or switches a log; the link's signals
 * come back as status text, messages and phases, and a phase decides which items are enabled.
 * EngineWindows, created here as a child, receives the decoded data. The ticks of the log items
 * follow what the log calls return, not the click itself.
 */
#include "ui/engine/EngineSession.h"
#include "ui/ObjectNames.h"

#include "ui/app/MainWindow.h"
#include "core/app/Workbench.h"
#include "ui/app/LinkMenuStates.h"
#include "ui/engine/EngineWindows.h"
#include "core/logs/DiagnosticLogs.h"

#include <QAction>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace ventrak {

EngineSession::EngineSession(MainWindow &main, QObject *parent) : QObject(parent), m_main(main)
{
    // Must exist before wireLink(), which passes the link on to it.
    m_windows = new EngineWindows(main, this);
    wireLink();
    wireMenus();
}

EngineSession::~EngineSession() = default;

void EngineSession::setItemsEnabled(const QStringList &names, bool enabled)
{
    // A name for which the main window has no action is skipped, so lists may hold items that are
    // not in the menu.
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
    // A new box is made for each message and deletes itself on closing; several can be open
    // together.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(u"engineMessageBox"_s);
    box->open();
}

void EngineSession::start()
{
    // The items go grey at once, before the worker takes the start.
    applyPhase(EngineLink::Phase::Connecting);
    m_main.bench().startEngine();
}

void EngineSession::stop()
{
    m_main.bench().stopEngine();
}

void EngineSession::applyPhase(EngineLink::Phase phase)
{
    // The combined log's state is read afresh at each phase change, because the menu change
    // depends on it as well as on the phase.
    const MenuChange change = engineMenuChange(phase, m_main.bench().logs().combinedLogOn());
    setItemsEnabled(change.items, change.enabled);
}

void EngineSession::wireLink()
{
    EngineLink *link = m_main.bench().engineLink();
    // Without a link nothing is connected here, but the constructor still installs the menu
    // handlers.
    if (!link)
        return;
    connect(link, &EngineLink::statusText, this, [this](int panel, const QString &t) { m_main.setStatusText(panel, t); });
    connect(link, &EngineLink::phaseChanged, this, &EngineSession::applyPhase);
    connect(link, &EngineLink::messageRequested, this, [this](const QString &t) { showMessage(t, true); });
    connect(link, &EngineLink::model114Detected, this, [this] { m_main.blokCommand(3); });
    m_windows->attachLink(link);
}

void EngineSession::wireMenus()
{
    m_main.setMenuHandler(names::mmnStartMikas, [this] { start(); });
    m_main.setMenuHandler(names::mmnStopMikas, [this] { stop(); });
    DiagnosticLogs &logs = m_main.bench().logs();
    m_main.setMenuHandler(names::mmnLogM, [this, &logs] {
        const bool on = logs.toggleEngineLog();
        setTick(names::mmnLogM, on);
        // Switching this log on unticks both combined-log items and frees the gas data type again.
        // Switching it off leaves those items as they are.
        if (on) {
            setTick(names::mmnLogMG, false);
            setTick(names::mmnLogMG1, false);
            setItemsEnabled({names::mmnDiagnSmaleG, names::mmnDiagnBigG}, true);
        }
    });
    // One handler serves both combined-log items, so their ticks move together whichever was
    // clicked. The gas data type is read at the moment of the click.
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
        // Ticked only when the log was closed and has now opened. A failed opening gives !wasOn =
        // true and ok = false, so the item ends unticked and the error is shown.
        setTick(names::mmnLogMT, !wasOn && ok);
        if (!ok)
            showMessage(error, true);
    });
}

} // namespace ventrak
