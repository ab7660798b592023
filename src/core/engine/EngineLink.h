#pragma once

#include "core/common/Clock.h"
#include "core/common/SharedState.h"
#include "core/engine/ControlQueue.h"
#include "core/engine/EngineAnswers.h"
#include "core/engine/EngineDecode.h"
#include "core/engine/EngineTables.h"
#include "core/engine/PollStep.h"
#include "core/serial/FrameRest.h"
#include "core/serial/SerialPort.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace ventrak {

class DiagnosticLogs;

// What one connection reads from the settings (read again at every
// connection, also at an automatic reconnection).
struct EngineLinkSettings {
    QString portName = QStringLiteral("COM1");
    int speedCode = 0;      // CONNECT/SpeedEBK: 1 → 38400, 2 → 57600, else 10400
    int threadPriority = 0; // SYSTEM/Potik: 0 normal, 1 lower, 2 lowest, 3 idle
};

// Fixed waits of the connection and stop procedures; tests shorten them.
struct EngineLinkTimings {
    int attemptReadMs = 200;  // after StartCommunication, and around StopCommunication
    int stopWaitMs = 200;     // after StopCommunication in the stop procedure
    int clearPauseMs = 1000;  // after a clear of trouble codes, before reading them again
    int attempts = 9;
    int portWatchMs = 500;    // how often a vanished port is looked for
};

// The engine ECU link. Lives in its own thread (LinkThread<EngineLink>) and owns
// the port, the receive buffer and the poll state; the UI reaches it through
// queued calls and the thread-safe requestStop()/poke(), and learns of
// everything through queued signals carrying values.
class EngineLink : public QObject {
    Q_OBJECT
public:
    using PortFactory = std::function<std::unique_ptr<SerialPort>()>;
    using SettingsSource = std::function<EngineLinkSettings()>;
    using TableLoader = std::function<EngineTables(int ecuType, int diagType)>;

    // WaitingForPort: the port vanished while polling; the link looks for
    // it and connects again (without the identification) once it is back.
    enum class State { Idle, Connecting, Identifying, Polling, Stopping, WaitingForPort };
    Q_ENUM(State)

    // The turns of a connection the operator's menus follow (the window maps
    // each to the items it enables or disables).
    enum class Phase {
        Connecting,        // "Старт" taken: the connection attempts begin
        StartRefused,      // the port could not be opened, or no port at all
        NoAdapter,         // the adapter did not echo
        AttemptsExhausted, // every attempt went unanswered
        EndedByUser,       // "Стоп" during the attempts
        StopRequested,     // "Стоп" while connected: the stop procedure follows
        Stopped,           // the stop procedure ended, or the link was lost
    };
    Q_ENUM(Phase)

    EngineLink(SharedState &shared, DiagnosticLogs &logs, ControlQueue &queue, PortFactory portFactory,
               SettingsSource settings, TableLoader tables, const Clock &clock = SteadyClock::instance(),
               QObject *parent = nullptr);
    ~EngineLink() override;

    void setTimings(const EngineLinkTimings &t) { m_timings = t; }

    // Thread-safe. "Стоп": carried out at the next poll step, or ends the
    // attempts after the current one.
    void requestStop();
    // Thread-safe: exit is coming; a connection procedure in progress ends
    // at its next wait without further attempts.
    void abort()
    {
        m_abort.store(true);
        m_stopRequested.store(true);
        wakeWaits();
    }
    // Thread-safe: a window flag or the control queue changed.
    void poke();
    State state() const { return m_state.load(); }
    QString passport() const;
    // Thread-safe: the port name the status texts show until the next
    // "Старт" reads it from the settings again.
    void setPortName(const QString &name)
    {
        std::lock_guard lock(m_passportMutex);
        m_statusPortName = name;
    }

public slots:
    // "Старт": the whole connection procedure, then polling. Worker thread.
    void start();
    // Exit: close the port without the stop procedure's waits.
    void shutdown();

signals:
    void statusText(int panel, const QString &text);
    void phaseChanged(ventrak::EngineLink::Phase phase);
    void messageRequested(const QString &text);
    // The link is idle and nothing follows by itself (no reconnection is
    // pending). failed: it ended without the operator's "Стоп" (no port, no
    // adapter, attempts exhausted, the port vanished); reason is what the
    // operator is told, empty after a stop.
    void ended(bool failed, const QString &reason);
    // The port vanished while polling: what is shown is no longer live. No
    // ended() follows: the link waits for the same port and reconnects.
    void portVanished(const QString &reason);
    void model114Detected();
    void stateChanged(ventrak::EngineLink::State state);
    void tablesLoaded(const ventrak::EngineTables &tables);
    void passportChanged(const QString &passport);
    void diagnosticsDecoded(const ventrak::EngineDiagBatch &batch);
    void gridDecoded(const ventrak::EngineGridBatch &batch);
    void currentErrorsDecoded(const ventrak::CurrentErrorsBatch &batch);
    void storedErrorsDecoded(const ventrak::StoredErrorsBatch &batch);
    void calibrationUpdated(const ventrak::CalibrationBatch &batch);
    void controlAnswered(const ventrak::ControlAnswerBatch &batch);
    // The ECU answered "Стерти помилки": positive or refused.
    void troubleCodesClearAnswered(bool positive);
    // The ECU answered "Очищення таблиць адаптації": positive or refused.
    void adaptationClearAnswered(bool positive);
    // Every request written (tests and benchmarks watch the rotation).
    // Times in microseconds of the steady clock: when the rules allowed the
    // request and when it was written.
    void requestWritten(const QByteArray &request, qint64 allowedAtUs, qint64 writtenAtUs);

private slots:
    void onReadyRead();
    void onPortError(ventrak::SerialPort::Error error, const QString &reason);
    void runPoll();

private:
    enum class AttemptEnd { Connected, NoAdapter, Failed, OpenFailed, Lost };

    void connectProcedure(bool reconnecting);
    AttemptEnd attempt(int k);
    QByteArray exchange(const QByteArray &request, int timeoutMs);
    QByteArray collect(int waitMs, int maxBytes);
    bool interrupted() const { return m_stopRequested.load() || m_abort.load(); }
    void wakeWaits();
    void announceStop();
    void readIdentification();
    void stopProcedure();
    // Closes the port and the engine log; failure: why the link was lost
    // (empty after the stop procedure).
    void endLink(const QString &failure);
    // The port vanished during the connection procedure.
    void connectionLost();
    // Connected when the port vanished: wait for it, then reconnect.
    void waitForPort();
    void watchPort();
    QString lostReason() const;
    void sendRequest(const QByteArray &request, qint64 allowedAtUs);
    void awaitAnswerRest(qint64 graceUs = 0);
    void takeEcho();
    void receive();
    void handleAnswer(const QByteArray &request, const QByteArray &frame);
    void setState(State s);
    void armTimer(std::optional<Millis> at);
    EnginePollInputs inputs() const;
    EngineDecodeSettings decodeSettings() const;
    QString portName() const { return m_settings.portName; }
    void writeTech(const QString &rest, bool stamped = true);
    // Whether the technical log takes lines: the hex of a frame is made only for it.
    bool techOn() const;
    void sleepMs(int ms);
    // As sleepMs, to the microsecond; false when a stop or exit cut it short.
    bool sleepUs(qint64 us);

    SharedState &m_shared;
    DiagnosticLogs &m_logs;
    ControlQueue &m_queue;
    PortFactory m_portFactory;
    SettingsSource m_settingsSource;
    TableLoader m_tableLoader;
    const Clock &m_clock;
    EngineLinkTimings m_timings;

    std::unique_ptr<SerialPort> m_port;
    EngineLinkSettings m_settings;
    EngineTables m_tables;
    EnginePollState m_poll;
    QByteArray m_request; // engineRequest
    QByteArray m_rx;      // engineRxBuffer
    bool m_answerHandled = false;
    bool m_linkActive = false; // engineLinkActive
    QTimer *m_timer = nullptr;
    QTimer *m_portWatch = nullptr;
    bool m_inPoll = false;
    qint64 m_readyAtUs = 0; // when the receiver last handed the turn back
    qint64 m_lastAnswerUs = 0; // engineLastAnswerTick, finer

    std::atomic<State> m_state{State::Idle};
    std::atomic<bool> m_stopRequested{false}; // engineStopRequested
    std::atomic<bool> m_pokePending{false};
    std::atomic<bool> m_abort{false};
    // A "Стоп" whose status text and menu items the worker has not sent yet:
    // the worker sends them, so they reach the window after every text it
    // sent before.
    std::atomic<bool> m_stopAnnounce{false};
    LineLag m_lag; // how late the line hands over what it sends
    // How the last whole answer to each request began and how long it was:
    // an answer begun so is slept through whole from its first byte.
    struct AnswerShape {
        std::uint8_t head = 0;
        int length = 0;
    };
    QHash<QByteArray, AnswerShape> m_answerShapes;
    std::mutex m_waitMutex;
    std::condition_variable m_wake; // ends every wait of the worker at a stop or exit
    mutable std::mutex m_passportMutex;
    QString m_passport; // ecuPassport
    QString m_statusPortName;
    QString m_lostReason; // the port's own words when it vanished
};

} // namespace ventrak
