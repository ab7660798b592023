#pragma once

// Diagnostic and technology logs of both links, in one object the main window
// (or the headless recorder) owns and both link workers share.
//
// API for the links:
//  - engine worker: writeEngineLogRecord() after each decoded diagnostics
//    answer, closeEngineLog() at the end of a connection, engineTech for its
//    technology-log lines, marker().set(EngineStart) at each start;
//  - gas worker: openGasLog() when the negotiated speed is confirmed,
//    gasDiag().setFrame() with each valid diagnostics answer and then
//    writeGasLogRecord(), gasDiag().setSessionRunning() at start and stop,
//    closeGasLog() on "Стоп", gasTech for its technology-log lines.
//  - window: the toggle*() menu handlers and marker().press() for "Мітка".
// Every call is thread-safe. Each diagnostic file is written by one worker
// only; the marker and the gas frame have their own mutexes.

#include "core/logs/GasDiagHolder.h"
#include "core/logs/LogMarker.h"
#include "core/logs/TechLog.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace ventrak {

// File extension (with the dot) of a diagnostic log.
// extended: engine extended diagnostics; ecuType 0..3; gasDiagType 0 short, 1 extended.
QString engineLogExtension(bool extended, int ecuType);
QString combinedLogExtension(bool extended, int ecuType, int gasDiagType);
QString gasLogExtension(int gasDiagType);

// Engine part of a record: positions 13 .. N − 1 of the answer's frame (the
// echo of the request, then the answer up to its checksum).
QByteArray engineLogPart(const QByteArray &rxBuffer);
// Length of the engine part the log explorer reads: 84 (extended, 7.6), 116
// (extended, others), 50 (normal, 7.6), 40 (normal, others).
int engineLogPartLength(bool extended, int ecuType);
// Gas part of an engine+gas record: the fifth byte up to the last but one.
QByteArray gasLogPart(const QByteArray &gasFrame);

// What a writer did with one answer.
enum class LogWrite {
    Written,     // one record appended
    Opened,      // the answer opened the file; records begin with the next one
    Off,         // this log is not on (or, for the gas log, has no open file)
    WrongLength, // the answer is not of the log's record length: refused, nothing written
    Failed,      // the file could not be opened or written
};

class DiagnosticLogs {
public:
    using Now = std::function<QDateTime()>;
    using FailureHandler = std::function<void(const QString &reason)>;

    explicit DiagnosticLogs(QString logDir, Now now = {});
    ~DiagnosticLogs();
    DiagnosticLogs(const DiagnosticLogs &) = delete;
    DiagnosticLogs &operator=(const DiagnosticLogs &) = delete;

    QString logDir() const { return m_logDir; }

    LogMarker &marker() { return m_marker; }
    GasDiagHolder &gasDiag() { return m_gasDiag; }
    TechLog &engineTech() { return m_engineTech; }
    TechLog &gasTech() { return m_gasTech; }

    // Menu state.
    bool engineLogOn() const { return m_engineLogOn.load(); }
    bool combinedLogOn() const { return m_combinedLogOn.load(); }
    bool gasLogOn() const { return m_gasLogOn.load(); }

    // "Вести лог діагностики": returns the new state. When it becomes set the
    // combined log is switched off.
    bool toggleEngineLog();
    // "Вести лог діагностики (Микас+ГБО)": presets the gas frame with zero
    // bytes for the current gas data type, then toggles; returns the new state.
    bool toggleCombinedLog(int gasDiagType);
    bool toggleGasLog();
    // The headless recorder sets the states directly (same exclusivity rule).
    void setEngineLog(bool on);
    void setCombinedLog(bool on, int gasDiagType);
    void setGasLog(bool on) { m_gasLogOn = on; }
    // "Технологічний лог" / "... з газоблоком": switching on creates the file
    // empty; on failure it stays off and `error` says why.
    bool toggleEngineTechLog(QString *error = nullptr);
    bool toggleGasTechLog(QString *error = nullptr);
    bool setEngineTechLog(bool on, QString *error = nullptr);
    bool setGasTechLog(bool on, QString *error = nullptr);

    // A line about the program itself (a setting that could not be used as
    // it stands): written now to each technology log that is on, and kept,
    // so that a technology log switched on later begins with it.
    void addNote(const QString &line);

    // Engine receiver, after a diagnostics answer was decoded; rxBuffer is the
    // answer's frame. The first answer of a connection that is due for a
    // record opens the file instead. An engine part (or, in the engine+gas
    // log, a held gas frame) of another length than the log kind's is
    // refused, so every record of a file has the one length.
    LogWrite writeEngineLogRecord(const QByteArray &rxBuffer, bool extended, int ecuType, int gasDiagType);
    void closeEngineLog();
    QString engineLogPath() const;

    void openGasLog(int gasDiagType);
    // A whole gas diagnostics answer of the length of the open file's kind
    // (34 short, 45 extended); any other is refused.
    LogWrite writeGasLogRecord(const QByteArray &gasFrame);
    void closeGasLog();
    QString gasLogPath() const;

    // For a recording that must not go on without its logs: a log that
    // cannot be opened, created or written is reported here once (from the
    // writing thread) and stays stopped, so no further file is created for
    // it. Without a handler the failed log is tried again at the next
    // answer. Either way a record is on disk whole or not at all, and a file
    // this object created is removed when no record could be written to it.
    void setFailureHandler(FailureHandler handler);

    // Everything closed (exit).
    void closeAll();

    // Every file opened for writing since this object was made (diagnostic
    // and technology logs), each once, in the order first opened: what a
    // recording tells at its end that it wrote.
    QStringList openedFiles() const;

private:
    // Opens (or creates) the file; `created` tells whether it did not exist.
    bool openDiagFile(QFile &file, const QString &path, bool *created);
    // Appends one record whole: a partial write is cut off again.
    static bool appendRecord(QFile &file, const QByteArray &record, QString *why);
    // Closes a file whose write failed; one created here that holds nothing
    // is removed, so a failing disk leaves no empty logs behind.
    static void closeFailed(QFile &file, bool created);
    bool hasFailureHandler();
    void reportFailure(const QString &reason);
    bool openTechLog(TechLog &log, const QString &name, QString *error);
    void noteOpened(const QString &path);

    QString m_logDir;
    Now m_now;
    LogMarker m_marker;
    GasDiagHolder m_gasDiag;
    TechLog m_engineTech;
    TechLog m_gasTech;

    std::atomic<bool> m_engineLogOn{false};
    std::atomic<bool> m_combinedLogOn{false};
    std::atomic<bool> m_gasLogOn{false};

    std::mutex m_notesMutex;
    QStringList m_notes;

    mutable std::mutex m_openedMutex;
    QStringList m_opened;

    std::mutex m_failureMutex;
    FailureHandler m_onFailure;

    mutable std::mutex m_engineMutex;
    QFile m_engineFile;
    bool m_engineCreated = false;
    // Set when a failure stopped the engine log (with a failure handler);
    // cleared when the log is switched on again.
    std::atomic<bool> m_engineFailed{false};
    mutable std::mutex m_gasMutex;
    QFile m_gasFile;
    bool m_gasCreated = false;
    int m_gasFileDiagType = 0;
};

} // namespace ventrak
