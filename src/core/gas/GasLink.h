#pragma once

#include "core/common/Clock.h"
#include "core/common/SharedState.h"
#include "core/gas/GasAnswers.h"
#include "core/gas/GasCatalogue.h"
#include "core/gas/GasPollStep.h"
#include "core/logs/DiagnosticLogs.h"
#include "core/serial/SerialPort.h"

#include <QObject>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace ventrak {

struct GasStartConfig {
    QString portName = QStringLiteral("COM2"); // Comport2
    int speedCode = 0;                         // SpeedGas
    int reopenDelayMs = 200;                   // pause between closing and reopening the port
};

// Creates the port in the worker thread, so the port lives there.
using GasPortFactory = std::function<std::unique_ptr<SerialPort>()>;

// Calls from the UI thread to the worker, in order. Their arguments pass
// under a std::mutex rather than inside the queued event, so the hand-over is
// visible to ThreadSanitizer even with a Qt that is not instrumented.
class GasLinkMailbox {
public:
    using Call = std::function<void(class GasLinkWorker &)>;
    void post(Call call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    std::deque<Call> take()
    {
        std::lock_guard lock(m_mutex);
        std::deque<Call> out;
        out.swap(m_calls);
        return out;
    }

private:
    std::mutex m_mutex;
    std::deque<Call> m_calls;
};

// The gas link's worker: owns ComPort2, the receive buffer and the link
// state; runs the poll step and the receiver. Lives in the link's thread;
// call its slots queued (GasLink does).
class GasLinkWorker : public QObject {
    Q_OBJECT
public:
    // logs may be null (no diagnostic or technology logs).
    GasLinkWorker(GasPortFactory factory, SharedState &shared, DiagnosticLogs *logs, const Clock &clock);
    ~GasLinkWorker() override;

    // Worker thread only (tests reach it from the same thread).
    const GasLinkState &state() const { return m_state; }
    SerialPort *port() const { return m_port.get(); }
    std::atomic<bool> &sessionRunning() { return m_sessionRunning; }
    void setMailbox(GasLinkMailbox *mailbox) { m_mailbox = mailbox; }

public slots:
    // Runs the calls posted to the mailbox.
    void drainMailbox();
    void start(const ventrak::GasStartConfig &config);
    void stop();
    void queueCommand(const ventrak::GasCommand &command);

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
    void started();
    void stopped();

private:
    void ensurePort();
    void finishStart(const GasStartConfig &config, quint64 generation);
    void runPoll();
    void recover();
    void reopen(quint64 generation);
    void onReadyRead();
    void reportFailure();
    void dispatch(const QByteArray &frame);
    void writeRequest();
    void techLine(const QString &rest);
    void setSessionRunning(bool on);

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
    int m_reopenDelayMs = 200;
    quint64 m_generation = 0;
    std::atomic<bool> m_sessionRunning{false};
    GasLinkMailbox *m_mailbox = nullptr;
};

// Owner of the gas link thread: its public calls reach the worker queued and
// never block; its destructor ends the thread. Signals arrive on the thread
// that owns this object (the UI thread).
class GasLink : public QObject {
    Q_OBJECT
public:
    GasLink(GasPortFactory factory, SharedState &shared, DiagnosticLogs *logs = nullptr,
            const Clock &clock = SteadyClock::instance(), QObject *parent = nullptr);
    ~GasLink() override;

    // priority: setting Potik2 (0 normal, 1 lower, 2 lowest, 3 idle; others keep the default).
    void start(const GasStartConfig &config, int priority = -1);
    void stop();
    void queueCommand(const GasCommand &command);
    // gasSessionRunning: set as the last step of Start, cleared by Stop.
    bool sessionRunning() const { return m_worker->sessionRunning().load(); }
    QThread *thread() const { return m_thread.get(); }

signals:
    void statusText(const QString &text);
    void speedConfirmed(int baud);
    void passportReceived(const ventrak::GasPassport &passport);
    void diagnosticReceived(const ventrak::GasDiagFrame &frame);
    void memoryReceived(const ventrak::GasMemoryAnswer &answer);
    void outputReceived(const ventrak::GasOutputAnswer &answer);
    void coefficientReceived(const ventrak::GasCoefficientAnswer &answer);
    void requestWritten(const QByteArray &request);
    void portFailed(const QString &reason);
    void started();
    void stopped();

private:
    void post(GasLinkMailbox::Call call);

    GasLinkMailbox m_mailbox;
    std::unique_ptr<QThread> m_thread;
    GasLinkWorker *m_worker = nullptr; // deleted in its own thread
    DiagnosticLogs *m_logs = nullptr;
};

} // namespace ventrak

Q_DECLARE_METATYPE(ventrak::GasStartConfig)
