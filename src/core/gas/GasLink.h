#pragma once

#include "core/common/Clock.h"
#include "core/common/SharedState.h"
#include "core/gas/GasAnswers.h"
#include "core/gas/GasCatalogue.h"
#include "core/gas/GasPollStep.h"
#include "core/logs/DiagnosticLogs.h"
#include "core/serial/FrameRest.h"
#include "core/serial/SerialPort.h"

#include <QObject>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <memory>

namespace ventrak {

struct GasStartConfig {
    QString portName = QStringLiteral("COM2"); // Comport2
    int speedCode = 0;                         // SpeedGas
    int reopenDelayMs = 200;                   // pause between closing and reopening the port
};

// Creates the port in the worker thread, so the port lives there.
using GasPortFactory = std::function<std::unique_ptr<SerialPort>()>;

// The gas link: owns ComPort2, the receive buffer and the link state; runs
// the poll step and the receiver. Lives in its own thread (LinkThread<GasLink>):
// call start(), stop() and queueCommand() there through LinkThread::post();
// sessionRunning(), markStopping() and abort() are safe from any thread.
class GasLink : public QObject {
    Q_OBJECT
public:
    // logs may be null (no diagnostic or technology logs).
    GasLink(GasPortFactory factory, SharedState &shared, DiagnosticLogs *logs = nullptr,
            const Clock &clock = SteadyClock::instance());
    ~GasLink() override;

    // Worker thread only (tests reach it from the same thread).
    const GasLinkState &state() const { return m_state; }
    SerialPort *port() const { return m_port.get(); }
    // gasSessionRunning: set as the last step of Start, cleared by Stop.
    bool sessionRunning() const { return m_sessionRunning.load(); }

    // Any thread. "Стоп" clears gasSessionRunning at once, so the engine+gas
    // log stops writing gas parts from this moment, not from when the worker
    // gets to its stop().
    void markStopping();
    // Any thread: exit is coming (LinkThread calls it before shutdown()).
    void abort() { markStopping(); }

    // Worker thread. priority: setting Potik2 (0 normal, 1 lower, 2 lowest,
    // 3 idle; others keep the thread's priority).
    void start(const ventrak::GasStartConfig &config, int priority = -1);
    void stop();
    // Exit: the port closes without a word to the controller.
    void shutdown();
    void queueCommand(const ventrak::GasCommand &command);
    // The poll step looks again now rather than at its next wake-up: for a
    // clock that has moved on by more than the timer knows. Any thread.
    void poke();

signals:
    // Third status panel; an empty text clears it.
    void statusText(const QString &text);
    void speedConfirmed(int baud);
    void passportReceived(const ventrak::GasPassport &passport);
    void diagnosticReceived(const ventrak::GasDiagFrame &frame);
    void memoryReceived(const ventrak::GasMemoryAnswer &answer);
    void outputReceived(const ventrak::GasOutputAnswer &answer);
    void coefficientReceived(const ventrak::GasCoefficientAnswer &answer);
    void requestWritten(const QByteArray &request);
    void portFailed(const QString &reason);
    // The port lost while connected is open again ("ГБО з`єднання
    // відновлено"); polling goes on from the next turn, the command left in
    // the queue first.
    void resumed();
    // The session ended by itself: the port could not be opened at Start,
    // or it vanished before the controller confirmed the speed (nothing
    // would bring the link back). Stop has nothing left to do.
    void ended(const QString &reason);
    void started();
    void stopped();

private:
    void ensurePort();
    void finishStart(const GasStartConfig &config, quint64 generation);
    void runPoll();
    void recover();
    void reopen(quint64 generation);
    void onReadyRead();
    // What is still on its way of an answer begun: slept through and read.
    void readAnswerRest(GasRxResult &r);
    // A taken answer: logged and handed on; the next poll step at once
    // when `pollNow`.
    void finishAnswer(const GasRxResult &r, bool pollNow);
    // One step of the poll; true when it took an answer and the next step
    // is due at once.
    bool pollStep();
    // After a diagnostics request: sleeps to when its answer is due and
    // takes what came, when that time is known; true when the answer was
    // taken (the caller runs the next step).
    bool sleepThroughAnswer();
    void onPortError(ventrak::SerialPort::Error error, const QString &reason);
    void endSession(const QString &reason);
    void reportFailure();
    void dispatch(const QByteArray &frame);
    void writeRequest();
    void techLine(const QString &rest);
    // Whether the technical log takes lines: the hex of every frame is made
    // only for it.
    bool techLogOn() const;
    void setSessionRunning(bool on);
    // Sleeps in the kernel; false when "Стоп" or exit cut it short.
    bool sleepUs(qint64 us);

    GasPortFactory m_factory;
    SharedState &m_shared;
    DiagnosticLogs *m_logs;
    const Clock &m_clock;
    std::unique_ptr<SerialPort> m_port;
    GasLinkState m_state;
    QTimer m_pollTimer;
    bool m_running = false;
    bool m_reopening = false;
    bool m_failureReported = false;
    bool m_portLost = false; // vanished while connected; the recovery reopens it
    int m_reopenDelayMs = 200;
    quint64 m_generation = 0;
    std::atomic<bool> m_sessionRunning{false};
    LineLag m_lag; // how late the line hands over what it sends
    AnswerDue m_diagnosticDue; // how long after its request a diagnostics answer is whole
    qint64 m_writtenUs = 0;    // when the last request was written
    std::mutex m_waitMutex;
    std::condition_variable m_wake; // ends a sleep of the worker at "Стоп" or exit
};


} // namespace ventrak

Q_DECLARE_METATYPE(ventrak::GasStartConfig)
