#pragma once

#include "core/app/StartupSettings.h"
#include "core/common/LinkThread.h"
#include "core/common/SharedState.h"
#include "core/engine/ControlQueue.h"
#include "core/engine/EngineDiagnostics.h"
#include "core/engine/EngineLink.h"
#include "core/gas/GasDiagnostics.h"
#include "core/gas/GasLink.h"
#include "core/gas/GasMemoryImages.h"
#include "core/logs/DiagnosticLogs.h"
#include "core/report/Visit.h"
#include "core/settings/AppPaths.h"
#include "core/tables/TableCheck.h"

#include <QMutex>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>

namespace ventrak {

class SerialPort;

// The application core: what the links and the windows share. It owns the
// shared state, the diagnostic and technology logs with their marker, the
// control queue of the engine and the command queue of the gas controller,
// both links in their threads, and the models the windows show. `ventrak`
// shows a MainWindow over one; `ventrak-cli record` runs one without windows.
class Workbench : public QObject {
    Q_OBJECT
public:
    enum class Link { Engine, Gas };
    // Makes the port of a link, in that link's thread (so the port lives
    // there). ecuType is the model chosen when the link starts, for a
    // simulator that plays that model. Empty: real serial ports.
    using PortFactory = std::function<std::unique_ptr<SerialPort>(Link link, int ecuType)>;

    explicit Workbench(AppPaths paths, PortFactory ports = {}, QObject *parent = nullptr);
    ~Workbench() override;

    const AppPaths &paths() const { return m_paths; }
    QString iniPath() const { return m_paths.iniPath(); }
    SharedState &state() { return m_state; }
    DiagnosticLogs &logs() { return m_logs; }
    LogMarker &marker() { return m_logs.marker(); }
    ControlQueue &controlQueue() { return m_controlQueue; }
    EngineDiagnostics &engineDiagnostics() { return m_engineDiagnostics; }
    GasDiagnostics &gasDiagnostics() { return m_gasDiagnostics; }
    GasMemoryImages &gasImages() { return m_gasImages; }

    // The link workers, for their signals (queued to the receiver's thread)
    // and their thread-safe calls. Null once the link has been shut down.
    EngineLink *engineLink() const { return m_engine ? m_engine->worker() : nullptr; }
    GasLink *gasLink() const { return m_gas ? m_gas->worker() : nullptr; }

    // Where the serial ports present come from when Ventrak.ini names no port
    // (the system's list unless set; tests give their own). Set before any
    // link starts: the links ask it from their threads.
    void setPortListSource(PortListSource source) { m_portList = std::move(source); }
    // The ports the links use now (configuredLinkPorts).
    LinkPorts linkPorts() const;
    // Starts listing the system's ports in a thread of its own while the
    // windows are built: the system takes a while to list them, and start-up
    // names the links' ports from that list when Ventrak.ini names none. Only
    // start-up's look uses it; every later one lists the ports again. Nothing
    // waits for the list: the names follow when it is here, or when one is
    // first needed (gasPortName(), stopEngine()), whichever comes first.
    // `list` is the system's listing unless a test gives its own.
    void listPortsAhead(PortListSource list = {});

    // The live views (the grids, charts and lamps the windows show, the
    // visit's chart samples) follow every diagnostics answer; on by default.
    // A program that shows none (the recorder) turns them off: each answer
    // woke its main thread to make texts no one reads.
    void setLiveViews(bool on);

    // --- start-up -------------------------------------------------------------
    // Folders for logs, arrays, map texts and firmware; the gas-pressure axis
    // origin; the settings the links use from their next request on; the port
    // names the links show until their first "Старт".
    void startUp();
    // The live table of the current diagnostics type into the live grid;
    // false when the file was missing or not read to its end.
    bool loadLiveTable();
    // After the settings were saved: port names and link settings anew.
    void settingsChanged();

    // --- settings file ----------------------------------------------------------
    // What the window tells about Ventrak.ini, empty when there is nothing to
    // tell: a file that could not be parsed or read (it is kept as it is), or
    // one that resetSettings() moved aside.
    QString settingsFileNotice() const;
    // Each value of Ventrak.ini that was not used as the file has it, once,
    // as the technology logs have it.
    QStringList settingsNotes() const;
    // Moves an existing Ventrak.ini aside, byte for byte, under a name with
    // the date and time (moveFileAside), so everything starts from its
    // default. Returns the new name of the old file; empty when there was no
    // file or it could not be moved (`error` says why).
    QString resetSettings(QString *error = nullptr);

    // --- description tables ---------------------------------------------------
    // Checks the tables the chosen model and diagnostics types use (the
    // live table, the window tables, the error lists, the gas table); run at
    // start-up and on a model or diagnostics-type change.
    void checkTables();
    QList<TableFault> tableFaults() const { return m_tableFaults; }
    // Starts checking every shipped table in a thread of its own while the
    // windows are built: the first checkTables() (start-up's) takes its files'
    // results from there; every later one reads the files again.
    void checkTablesAhead();

    // --- engine link ------------------------------------------------------------
    void startEngine();
    void stopEngine();
    // A window flag or the control queue changed.
    void pokeEngine();
    // The fixed waits of the connection and stop procedures (tests shorten them).
    void setEngineTimings(const EngineLinkTimings &timings);

    // --- gas link -----------------------------------------------------------------
    // "Старт": the diagnostics table of the chosen kind, then the link.
    // Returns the reason when it cannot start (also sent as gasStartFailed).
    QString startGas();
    void stopGas();
    // Between Start and Stop of the gas link.
    bool gasActive() const { return m_gasActive; }
    QString gasPortName() const;
    // A window's command with the values it needs, taken now. Replaces a
    // command queued earlier and not yet sent.
    void queueGasCommand(const GasCommand &command);
    // The last command queued (gasCommand).
    const GasCommand &lastGasCommand() const { return m_lastGasCommand; }

    // --- the visit ---------------------------------------------------------------
    // What the links read since the first "Старт", for the report.
    const Visit &visit() const { return m_visit; }
    // "Зняти знімок": the live grids as they show now, kept in the visit.
    VisitSnapshot takeSnapshot();
    // A new visit: everything kept is forgotten.
    void newVisit();

    // --- shutdown, in the order the main window runs it ----------------------------
    void closePorts();
    void releaseDiagnosticLogs();
    void stopEnginePoll();
    void stopGasPoll();
    // All of the above, then both threads end and every log is closed.
    void shutdown();

signals:
    void gasStartFailed(const QString &reason);
    void settingsFileNoticeChanged();
    void tableFaultsChanged();
    void visitChanged();

private:
    std::unique_ptr<SerialPort> makePort(Link link) const;
    void checkSettingsFile();
    void noteSettings(const QString &note);
    void connectVisit();
    void setPortNames(const LinkPorts &ports) const;
    // The ports listed at start-up are here or needed now: the names they
    // choose are set (waiting for the list if it is not yet complete).
    void takePortsListedAhead() const;

    const AppPaths m_paths;
    const PortFactory m_ports;
    PortListSource m_portList;
    struct PortsAhead;
    mutable std::unique_ptr<PortsAhead> m_portsAhead;
    struct TablesAhead;
    std::unique_ptr<TablesAhead> m_tablesAhead;
    // The settings left a port to the list being made at start-up.
    mutable bool m_portNamesFromAhead = false;
    SharedState m_state;
    DiagnosticLogs m_logs;
    ControlQueue m_controlQueue;
    EngineDiagnostics m_engineDiagnostics;
    GasDiagnostics m_gasDiagnostics;
    GasMemoryImages m_gasImages;
    std::unique_ptr<LinkThread<EngineLink>> m_engine;
    std::unique_ptr<LinkThread<GasLink>> m_gas;
    GasCommand m_lastGasCommand;
    mutable QString m_gasPortName;
    bool m_gasActive = false;
    bool m_shutDown = false;

    QString m_settingsFileProblem;
    QString m_settingsResetNotice;
    mutable QMutex m_notesMutex;
    QStringList m_settingsNotes;
    QSet<QString> m_settingsNoteSet;
    QList<TableFault> m_tableFaults;

    Visit m_visit;
    QList<QMetaObject::Connection> m_liveViews; // while the live views follow the answers
    // Names of the current-errors and service rows of this connection.
    QList<QStringList> m_currentErrorRows;
    QList<QStringList> m_serviceRows;
    QStringList m_serviceValues;
};

} // namespace ventrak
