/*
 * Records diagnostics answers of the engine and gas links as binary records of one length per
 * file, and keeps the technology logs and their notes beside them. A writer refuses an answer of
 * the wrong length, adds the mark and the end bytes, and appends the record in one write under the
 * lock of its file. The engine writer opens its file itself on the first answer due, while the gas
 * writer needs openGasLog() to have run. After a failed write, the presence of a failure handler
 * decides whether the log stops or is tried again.
 */
#include "core/logs/DiagnosticLogs.h"

#include "core/tables/TextHelpers.h"

#include <QDir>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace ventrak {

// With ecuType 0..3 the digit is 0..3 for extended and 4..7 for normal diagnostics, so it tells
// both the mode and the unit: type 2 gives ".log2" or ".log6".
QString engineLogExtension(bool extended, int ecuType)
{
    return u".log"_s + QString::number(extended ? ecuType : 4 + ecuType);
}

QString combinedLogExtension(bool extended, int ecuType, int gasDiagType)
{
    return u".logs"_s + QString::number(gasDiagType == 1 ? 1 : 0)
        + QString::number(extended ? ecuType : 4 + ecuType);
}

QString gasLogExtension(int gasDiagType) { return gasDiagType == 1 ? u".log9"_s : u".log8"_s; }

// A 97-byte answer gives 97 − 13 = 84 bytes, the length expected for extended diagnostics of
// ecuType 0. An answer of 13 bytes or fewer gives an empty part, which then fails the length check
// in writeEngineLogRecord().
QByteArray engineLogPart(const QByteArray &rx)
{
    // Positions 13 .. N − 1 (1-based): indexes 12 .. N − 2.
    if (rx.size() <= 13)
        return {};
    return rx.mid(12, rx.size() - 13);
}

int engineLogPartLength(bool extended, int ecuType)
{
    if (extended)
        return ecuType == 0 ? 84 : 116;
    return ecuType == 0 ? 50 : 40;
}

QByteArray gasLogPart(const QByteArray &frame)
{
    if (frame.size() <= 5)
        return {};
    return frame.mid(4, frame.size() - 5);
}

DiagnosticLogs::DiagnosticLogs(QString logDir, Now now) : m_logDir(std::move(logDir)), m_now(std::move(now))
{
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTime(); };
}

DiagnosticLogs::~DiagnosticLogs() { closeAll(); }

bool DiagnosticLogs::toggleEngineLog()
{
    setEngineLog(!m_engineLogOn.load());
    return m_engineLogOn.load();
}

// Clearing the failed flag lets a log that stopped after a failure start again. Both log flags can
// be set for a moment while one log replaces the other; writeEngineLogRecord() then takes the
// engine-only log.
void DiagnosticLogs::setEngineLog(bool on)
{
    m_engineFailed = false;
    m_engineLogOn = on;
    if (on)
        m_combinedLogOn = false;
}

bool DiagnosticLogs::toggleCombinedLog(int gasDiagType)
{
    setCombinedLog(!m_combinedLogOn.load(), gasDiagType);
    return m_combinedLogOn.load();
}

void DiagnosticLogs::setCombinedLog(bool on, int gasDiagType)
{
    // The zeros go in before the flag is set, so that the writer has a gas frame to record even
    // before the first gas answer arrives.
    m_gasDiag.presetZeros(gasDiagType);
    m_engineFailed = false;
    m_combinedLogOn = on;
    if (on)
        m_engineLogOn = false;
}

bool DiagnosticLogs::toggleGasLog()
{
    m_gasLogOn = !m_gasLogOn.load();
    return m_gasLogOn.load();
}

bool DiagnosticLogs::setEngineTechLog(bool on, QString *error)
{
    if (!on) {
        m_engineTech.close();
        return true;
    }
    return openTechLog(m_engineTech, u"LOG.TXT"_s, error);
}

bool DiagnosticLogs::setGasTechLog(bool on, QString *error)
{
    if (!on) {
        m_gasTech.close();
        return true;
    }
    return openTechLog(m_gasTech, u"LOG_GAZ.TXT"_s, error);
}

bool DiagnosticLogs::openTechLog(TechLog &log, const QString &name, QString *error)
{
    // Under the notes' lock, so that a note added meanwhile is written once.
    std::lock_guard lock(m_notesMutex);
    const QString path = QDir(m_logDir).filePath(name);
    if (!log.open(path, error))
        return false;
    noteOpened(path);
    for (const QString &note : std::as_const(m_notes))
        log.writeStamped(u" "_s + note);
    return true;
}

void DiagnosticLogs::addNote(const QString &line)
{
    std::lock_guard lock(m_notesMutex);
    m_notes.append(line);
    m_engineTech.writeStamped(u" "_s + line);
    m_gasTech.writeStamped(u" "_s + line);
}

bool DiagnosticLogs::toggleEngineTechLog(QString *error)
{
    setEngineTechLog(!m_engineTech.isOpen(), error);
    return m_engineTech.isOpen();
}

bool DiagnosticLogs::toggleGasTechLog(QString *error)
{
    setGasTechLog(!m_gasTech.isOpen(), error);
    return m_gasTech.isOpen();
}

bool DiagnosticLogs::openDiagFile(QFile &file, const QString &path, bool *created)
{
    file.setFileName(path);
    // Unbuffered: a record goes to the file in its own write, so a failed
    // one is known at once and can be cut off again.
    constexpr auto mode = QIODevice::ReadWrite | QIODevice::Unbuffered;
    // A file of the same name can only come from the same second (a reopen
    // after a failed write): records are added after it, never over it.
    *created = false;
    // Opening without Truncate keeps the records already there; moving to the end also sets the
    // position that appendRecord() takes as the start of its record.
    if (QFile::exists(path) && file.open(mode)) {
        file.seek(file.size());
        noteOpened(path);
        return true;
    }
    *created = file.open(mode | QIODevice::Truncate);
    if (*created)
        noteOpened(path);
    return *created;
}

void DiagnosticLogs::noteOpened(const QString &path)
{
    std::lock_guard lock(m_openedMutex);
    if (!m_opened.contains(path))
        m_opened.append(path);
}

QStringList DiagnosticLogs::openedFiles() const
{
    std::lock_guard lock(m_openedMutex);
    return m_opened;
}

bool DiagnosticLogs::appendRecord(QFile &file, const QByteArray &record, QString *why)
{
    // Where this record begins: the file is unbuffered and written only at
    // its end, so its position is that without asking the disk.
    const qint64 before = file.pos();
    // Cleared first, so that fileWriteError() does not get an error number left by an earlier
    // call.
    errno = 0;
    if (file.write(record) == record.size())
        return true;
    *why = u"Не вдалося записати лог %1: %2"_s.arg(file.fileName(), fileWriteError(file, errno));
    // Part of the record may be on disk (a full disk, a file-size limit):
    // the file keeps only whole records.
    file.resize(before);
    file.seek(before);
    return false;
}

// A file that was reopened, or that already holds a record, stays: the writers clear their created
// flag after the first successful write.
void DiagnosticLogs::closeFailed(QFile &file, bool created)
{
    const bool empty = file.size() == 0;
    file.close();
    if (created && empty)
        QFile::remove(file.fileName());
}

bool DiagnosticLogs::hasFailureHandler()
{
    std::lock_guard lock(m_failureMutex);
    return bool(m_onFailure);
}

void DiagnosticLogs::setFailureHandler(FailureHandler handler)
{
    {
        std::lock_guard lock(m_failureMutex);
        m_onFailure = std::move(handler);
    }
    const bool on = bool(m_onFailure);
    // The technology logs report through reportFailure() too, so calls to the handler from
    // different threads come one at a time.
    const auto forward = [this](const QString &reason) { reportFailure(reason); };
    m_engineTech.setFailureHandler(on ? TechLog::FailureHandler(forward) : TechLog::FailureHandler());
    m_gasTech.setFailureHandler(on ? TechLog::FailureHandler(forward) : TechLog::FailureHandler());
}

// The handler runs with this mutex held, and for a failed diagnostic log also with the mutex of
// that log's file. It must therefore not call setFailureHandler() or functions that lock the same
// file, such as closeEngineLog() or engineLogPath(): a std::mutex cannot be locked twice by one
// thread.
void DiagnosticLogs::reportFailure(const QString &reason)
{
    std::lock_guard lock(m_failureMutex);
    if (m_onFailure)
        m_onFailure(reason);
}

LogWrite DiagnosticLogs::writeEngineLogRecord(const QByteArray &rx, bool extended, int ecuType, int gasDiagType)
{
    const bool engineOnly = m_engineLogOn.load();
    // The combined log also waits for a running gas session; outside one, engine answers return
    // Off and open no file.
    const bool combined = !engineOnly && m_combinedLogOn.load() && m_gasDiag.sessionRunning();
    if (!engineOnly && !combined)
        return LogWrite::Off;

    // The explorer reads a file as records of one length: a record of any
    // other length would shift every record after it.
    const QByteArray enginePart = engineLogPart(rx);
    if (enginePart.size() != engineLogPartLength(extended, ecuType))
        return LogWrite::WrongLength;
    // Taken once, so the length checked here and the bytes recorded below belong to the same frame
    // even if the gas link sets a new one meanwhile.
    const QByteArray gasFrame = combined ? m_gasDiag.frame() : QByteArray();
    if (combined && gasFrame.size() != GasDiagHolder::frameLength(gasDiagType))
        return LogWrite::WrongLength;

    std::lock_guard lock(m_engineMutex);
    if (m_engineFailed.load())
        return LogWrite::Failed;
    const bool stopOnFailure = hasFailureHandler();
    const auto openNew = [&] {
        const QString ext = engineOnly ? engineLogExtension(extended, ecuType)
                                       : combinedLogExtension(extended, ecuType, gasDiagType);
        const QString path = QDir(m_logDir).filePath(IND2(m_now()) + ext);
        if (openDiagFile(m_engineFile, path, &m_engineCreated))
            return true;
        const QString why = u"Не вдалося створити лог %1: %2"_s.arg(path, m_engineFile.errorString());
        m_engineFile.setFileName(QString());
        if (stopOnFailure) {
            m_engineFailed = true;
            reportFailure(why);
        }
        return false;
    };
    if (!m_engineFile.isOpen()) {
        // records begin with the next answer
        return openNew() ? LogWrite::Opened : LogWrite::Failed;
    }

    // An engine-only record is the engine part, the mark and 0xFF: 84 + 2 = 86 bytes for an
    // 84-byte part. A combined one puts 0xFE after the mark, then the gas part and two 0xFF bytes:
    // with a 34-byte gas frame, 84 + 2 + 29 + 2 = 117.
    QByteArray record = enginePart;
    if (engineOnly) {
        record.append(char(m_marker.takeForRecord(LogMarker::AfterSingleRecord)));
        record.append(char(0xFF));
    } else {
        record.append(char(m_marker.takeForRecord(LogMarker::AfterCombinedRecord)));
        record.append(char(0xFE));
        record.append(gasLogPart(gasFrame));
        record.append(char(0xFF));
        record.append(char(0xFF));
    }
    // The record goes out in one write; a failure drops it and starts a new
    // file, unless the failure ends the recording.
    QString why;
    if (!appendRecord(m_engineFile, record, &why)) {
        closeFailed(m_engineFile, m_engineCreated);
        if (stopOnFailure) {
            m_engineFailed = true;
            reportFailure(why);
        } else {
            // The new file is opened at once, so the next answer is recorded and not spent on
            // opening. If this fails too, the file stays closed and the next answer tries again.
            openNew();
        }
        return LogWrite::Failed;
    }
    m_engineCreated = false;
    return LogWrite::Written;
}

void DiagnosticLogs::closeEngineLog()
{
    std::lock_guard lock(m_engineMutex);
    if (m_engineFile.isOpen())
        m_engineFile.close();
}

QString DiagnosticLogs::engineLogPath() const
{
    std::lock_guard lock(m_engineMutex);
    return m_engineFile.isOpen() ? m_engineFile.fileName() : QString();
}

void DiagnosticLogs::openGasLog(int gasDiagType)
{
    if (!m_gasLogOn.load())
        return;
    std::lock_guard lock(m_gasMutex);
    if (m_gasFile.isOpen())
        m_gasFile.close();
    const QString path = QDir(m_logDir).filePath(u"gbo_"_s + IND2(m_now()) + gasLogExtension(gasDiagType));
    if (!openDiagFile(m_gasFile, path, &m_gasCreated)) {
        const QString why = u"Не вдалося створити лог %1: %2"_s.arg(path, m_gasFile.errorString());
        m_gasFile.setFileName(QString());
        reportFailure(why);
    }
    // Fixes the frame length for this file: writeGasLogRecord() checks against it, so an answer of
    // the other type is refused.
    m_gasFileDiagType = gasDiagType;
}

LogWrite DiagnosticLogs::writeGasLogRecord(const QByteArray &frame)
{
    if (!m_gasLogOn.load())
        return LogWrite::Off;
    std::lock_guard lock(m_gasMutex);
    // This is the case before openGasLog() has succeeded, and also after a write failure reported
    // to a handler: the menu state stays on, but nothing is recorded until openGasLog() opens a
    // file again.
    if (!m_gasFile.isOpen())
        return LogWrite::Off;
    if (frame.size() != GasDiagHolder::frameLength(m_gasFileDiagType))
        return LogWrite::WrongLength;
    QByteArray record = frame;
    record.append(char(m_marker.takeForRecord(LogMarker::AfterSingleRecord)));
    record.append(char(0xFF));
    QString why;
    if (!appendRecord(m_gasFile, record, &why)) {
        // The record is lost. Without a failure handler the next record is
        // tried again in the same file.
        if (hasFailureHandler()) {
            closeFailed(m_gasFile, m_gasCreated);
            reportFailure(why);
        }
        return LogWrite::Failed;
    }
    m_gasCreated = false;
    return LogWrite::Written;
}

void DiagnosticLogs::closeGasLog()
{
    std::lock_guard lock(m_gasMutex);
    if (m_gasFile.isOpen())
        m_gasFile.close();
}

QString DiagnosticLogs::gasLogPath() const
{
    std::lock_guard lock(m_gasMutex);
    return m_gasFile.isOpen() ? m_gasFile.fileName() : QString();
}

// The menu states stay as they are, so an engine answer written after this can open a new file;
// the workers should have stopped first.
void DiagnosticLogs::closeAll()
{
    closeEngineLog();
    closeGasLog();
    m_engineTech.close();
    m_gasTech.close();
}

} // namespace ventrak
