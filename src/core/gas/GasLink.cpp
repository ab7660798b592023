#include "core/gas/GasLink.h"

#include "core/protocol/GasLineFrame.h"
#include "core/serial/FrameRest.h"
#include "core/tables/TextHelpers.h"

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// No wait of the link is longer: a VZ2 or TimeOut2 beyond it is taken as
// this many milliseconds.
constexpr int kLongestWaitMs = 10'000;

int boundedMs(int ms) { return std::clamp(ms, 0, kLongestWaitMs); }

QString waitingText(int speedCode)
{
    const auto baud = gasBaudForSpeedCode(speedCode);
    return u": ГБО Запит на швидкість "_s + QString::number(baud.value_or(0));
}


QThread::Priority priorityFor(int potik)
{
    switch (potik) {
    case 0:
        return QThread::NormalPriority;
    case 1:
        return QThread::LowPriority;
    case 2:
        return QThread::LowestPriority;
    case 3:
        return QThread::IdlePriority;
    default:
        return QThread::InheritPriority;
    }
}

} // namespace

GasLink::GasLink(GasPortFactory factory, SharedState &shared, DiagnosticLogs *logs, const Clock &clock)
    : m_factory(std::move(factory)), m_shared(shared), m_logs(logs), m_clock(clock),
      m_pollTimer(this)
{
    m_pollTimer.setSingleShot(true);
    m_pollTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_pollTimer, &QTimer::timeout, this, &GasLink::runPoll);
}

GasLink::~GasLink()
{
    if (m_port)
        m_port->close();
}

void GasLink::ensurePort()
{
    if (m_port)
        return;
    m_port = m_factory();
    if (!m_port)
        return;
    connect(m_port.get(), &SerialPort::readyRead, this, &GasLink::onReadyRead);
    connect(m_port.get(), &SerialPort::errorOccurred, this, &GasLink::onPortError);
}

void GasLink::techLine(const QString &rest)
{
    if (m_logs)
        m_logs->gasTech().writeStamped(rest);
}

bool GasLink::techLogOn() const
{
    return m_logs && m_logs->gasTech().isOpen();
}

void GasLink::setSessionRunning(bool on)
{
    m_sessionRunning.store(on);
    if (m_logs)
        m_logs->gasDiag().setSessionRunning(on);
}

void GasLink::markStopping()
{
    m_sessionRunning.store(false);
    if (m_logs)
        m_logs->gasDiag().setSessionRunning(false);
    {
        std::lock_guard lock(m_waitMutex);
    }
    m_wake.notify_all();
}

bool GasLink::sleepUs(qint64 us)
{
    std::unique_lock lock(m_waitMutex);
    return !m_wake.wait_for(lock, std::chrono::microseconds(us), [this] { return !m_sessionRunning.load(); });
}

void GasLink::start(const GasStartConfig &config, int priority)
{
    const QThread::Priority p = priorityFor(priority);
    if (p != QThread::InheritPriority)
        QThread::currentThread()->setPriority(p);
    ensurePort();
    if (!m_port) {
        emit portFailed(u"Немає послідовного порту"_s);
        return;
    }
    m_pollTimer.stop();
    m_running = false;
    m_reopening = false;
    // The passport is read first once the speed is settled. Queued here, in
    // the order of the calls, so a window opened right after "Старт" replaces
    // it (as it would any queued command) instead of losing its own request
    // when the port opens.
    m_state.command = GasCommand{};
    m_state.command.command = gascmd::Passport;
    m_state.commandPending = true;
    m_reopenDelayMs = config.reopenDelayMs;
    const quint64 generation = ++m_generation;
    m_port->setPortName(config.portName);
    m_port->close();
    QTimer::singleShot(config.reopenDelayMs, Qt::PreciseTimer, this,
                       [this, config, generation] { finishStart(config, generation); });
}

void GasLink::finishStart(const GasStartConfig &config, quint64 generation)
{
    if (generation != m_generation)
        return; // stopped or restarted meanwhile
    gasClearReceive(m_state);
    m_port->setBaudRate(9600);
    m_lag.reset();
    m_diagnosticDue.reset();
    m_state.answerHeads = {};
    m_portLost = false;
    if (!m_port->open()) {
        emit statusText(m_port->errorString());
        endSession(m_port->errorString());
        return;
    }
    // A pseudo-terminal refuses modem lines; that is reported and not fatal.
    m_port->setDtr(true);
    m_port->setRts(false);
    emit statusText(QString());
    m_state.readyToSend = false;
    m_state.speedConfirmed = false;
    // A request left unanswered by the previous session must not set off the
    // time-out recovery now: it would reopen the port under the speed answer
    // and leave the link at 9600 while the controller has switched.
    m_state.awaitingAnswer = false;
    m_failureReported = false;
    if (const auto request = gasSpeedRequest(config.speedCode)) {
        emit statusText(m_port->portName() + waitingText(config.speedCode));
        m_state.request = *request;
        m_state.requestLabel.clear();
        m_port->write(*request);
        emit requestWritten(*request);
    }
    m_running = true;
    setSessionRunning(true);
    emit started();
    runPoll();
}

void GasLink::stop()
{
    ++m_generation;
    setSessionRunning(false);
    m_pollTimer.stop();
    m_running = false;
    m_reopening = false;
    if (m_port) {
        m_port->close();
        // Sent by the worker after every text it sent before, so a text still
        // queued for the window (the speed answer's, say) cannot arrive after
        // it and overwrite it.
        emit statusText(m_port->portName() + u": ГБО розрив з`єднання"_s);
    }
    if (m_logs)
        m_logs->closeGasLog();
    emit stopped();
}

void GasLink::queueCommand(const GasCommand &command)
{
    m_state.command = command;
    m_state.commandPending = true;
    if (m_running)
        runPoll();
}

void GasLink::poke()
{
    QMetaObject::invokeMethod(this, [this] { runPoll(); }, Qt::QueuedConnection);
}

void GasLink::runPoll()
{
    // An answer slept through and taken leads straight on to the next step
    // (only with no pause to keep does that step send again at once).
    while (pollStep()) {
    }
}

bool GasLink::pollStep()
{
    if (!m_running || m_reopening || !m_port)
        return false;
    const Millis now = m_clock.nowMs();
    const bool extended = m_shared.gasDiagType.load() != 0;
    const GasPollDecision d = gasPollStep(m_state, now, extended, boundedMs(m_shared.gasVzMs.load()),
                                          boundedMs(m_shared.gasTimeoutMs.load()));
    switch (d.action) {
    case GasPollAction::SendDiagnostic:
    case GasPollAction::SendCommand:
        writeRequest();
        break;
    case GasPollAction::Recover:
        recover();
        return false;
    case GasPollAction::None:
        break;
    }
    if (d.wakeAt) {
        const Millis wait = std::max<Millis>(0, *d.wakeAt - m_clock.nowMs());
        m_pollTimer.start(static_cast<int>(std::min<Millis>(wait, kLongestWaitMs)));
    } else {
        m_pollTimer.stop();
    }
    return d.action == GasPollAction::SendDiagnostic && sleepThroughAnswer();
}

void GasLink::writeRequest()
{
    if (techLogOn())
        techLine(u" > "_s + StrToHex(m_state.request) + m_state.requestLabel);
    m_port->clear();
    m_port->write(m_state.request);
    m_writtenUs = steadyMicros();
    emit requestWritten(m_state.request);
}

bool GasLink::sleepThroughAnswer()
{
    // The diagnostics answer comes at the same time after its request, turn
    // after turn: slept through to then and read whole, one wake-up in place
    // of one at its first byte and one at its end. Never past the time-out,
    // which stays the poll step's; what has not come by then comes through
    // the event loop as before. A port that receives only through its
    // thread's events is left to them.
    if (!m_port->gathersWhileAsleep() || !m_sessionRunning.load() || !m_state.awaitingAnswer)
        return false;
    const qint64 dueUs = m_diagnosticDue.next();
    if (dueUs <= 0)
        return false; // this answer wakes the link and is measured
    const qint64 timeoutEndUs = m_writtenUs + qint64(boundedMs(m_shared.gasTimeoutMs.load())) * 1000;
    const qint64 sleepUntilUs = std::min(m_writtenUs + dueUs, timeoutEndUs);
    const qint64 waitUs = sleepUntilUs - steadyMicros();
    if (waitUs > 0 && (!sleepUs(waitUs) || !m_port->isOpen()))
        return false;
    const QByteArray got = m_port->readAll();
    if (got.isEmpty()) {
        m_diagnosticDue.missed(); // later than it was: its first byte wakes the link
        return false;
    }
    GasRxResult r = gasReceive(m_state, got, m_clock.nowMs());
    const bool wholeAtWake = r.complete;
    readAnswerRest(r);
    if (!r.complete)
        return false; // the line paused: the rest wakes the link
    if (wholeAtWake)
        m_diagnosticDue.wholeAtWake();
    else
        m_diagnosticDue.measured(steadyMicros() - m_writtenUs);
    finishAnswer(r, false);
    return true;
}

void GasLink::recover()
{
    m_pollTimer.stop();
    m_reopening = true;
    m_port->close();
    const quint64 generation = m_generation;
    QTimer::singleShot(m_reopenDelayMs, Qt::PreciseTimer, this, [this, generation] { reopen(generation); });
}

void GasLink::reopen(quint64 generation)
{
    if (generation != m_generation || !m_running)
        return;
    m_reopening = false;
    gasClearReceive(m_state);
    if (!m_port->open()) {
        // Try again after the next time-out rather than spinning on a
        // missing adapter.
        m_state.lastRequestTick = m_clock.nowMs();
        reportFailure();
        runPoll();
        return;
    }
    if (m_portLost || m_failureReported) {
        emit statusText(m_port->portName() + u": ГБО з`єднання відновлено"_s);
        emit resumed();
    }
    m_portLost = false;
    m_failureReported = false;
    m_port->setDtr(true);
    m_port->setRts(false);
    m_state.readyToSend = true;
    runPoll();
}

void GasLink::onPortError(SerialPort::Error error, const QString &reason)
{
    if (error != SerialPort::Error::Lost)
        return;
    techLine(u" "_s + reason);
    if (!m_running)
        return;
    emit statusText(reason);
    if (!m_state.speedConfirmed) {
        // Still negotiating: the speed request is never repeated, so the
        // link could only wait for ever on a port that is gone.
        endSession(reason);
        return;
    }
    // Connected: the time-out recovery reopens the port until it is back,
    // and polling goes on at the speed agreed.
    m_portLost = true;
}

void GasLink::endSession(const QString &reason)
{
    ++m_generation;
    setSessionRunning(false);
    m_pollTimer.stop();
    m_running = false;
    m_reopening = false;
    if (m_port)
        m_port->close();
    if (m_logs)
        m_logs->closeGasLog();
    emit ended(reason);
}

void GasLink::reportFailure()
{
    // Once per failure: a missing adapter is retried at every time-out and
    // must not repeat its message each time.
    if (m_failureReported)
        return;
    m_failureReported = true;
    emit portFailed(m_port->errorString());
}

void GasLink::onReadyRead()
{
    if (!m_port)
        return;
    GasRxResult r = gasReceive(m_state, m_port->readAll(), m_clock.nowMs());
    readAnswerRest(r);
    if (!r.complete)
        return;
    if (r.valid && m_state.request.size() > gasline::kService
        && static_cast<std::uint8_t>(m_state.request.at(gasline::kService)) == 0x21)
        m_diagnosticDue.measured(steadyMicros() - m_writtenUs);
    finishAnswer(r, true);
}

void GasLink::readAnswerRest(GasRxResult &r)
{
    if (!r.complete && r.awaited > 0 && m_running && m_sessionRunning.load()) {
        // The format byte says how many bytes are still on their way: slept
        // through at once, not woken for at each. Never past the answer's
        // time-out, which stays the poll step's to judge.
        const int timeoutMs = boundedMs(m_shared.gasTimeoutMs.load());
        const Millis left = m_state.awaitingAnswer ? m_state.lastRequestTick + timeoutMs + 1 - m_clock.nowMs()
                                                   : kLongestWaitMs;
        readFrameRest(
            *m_port, left * 1000, [&r] { return r.hoped; },
            [&](const QByteArray &more) { r = gasReceive(m_state, more, m_clock.nowMs()); },
            [this](qint64 us) { return sleepUs(us); }, 0, &m_lag);
    }
}

void GasLink::finishAnswer(const GasRxResult &r, bool pollNow)
{
    if (techLogOn())
        techLine(u" < "_s + StrToHex(r.frame));
    if (!r.valid) {
        if (techLogOn())
            techLine(u" Невірна контрольна сума!!! "_s + StrToHex(r.frame));
    } else {
        dispatch(r.frame);
    }
    if (pollNow)
        runPoll();
}

void GasLink::dispatch(const QByteArray &frame)
{
    const int service = frame.size() > gasline::kService ? static_cast<std::uint8_t>(frame.at(gasline::kService)) : -1;
    if (service == 0x11 && frame.size() > gasline::kSubFunction) {
        if (const auto baud = gasBaudForAnswerCode(static_cast<std::uint8_t>(frame.at(gasline::kSubFunction)))) {
            m_port->setBaudRate(*baud);
            m_state.speedConfirmed = true;
            m_state.readyToSend = true;
            emit statusText(m_port->portName() + u": GBO Speed "_s + QString::number(*baud) + u" Ok!"_s);
            emit speedConfirmed(*baud);
            if (m_logs)
                m_logs->openGasLog(m_shared.gasDiagType.load());
        }
    }
    if (service == 0x01) {
        if (const auto p = parseGasPassport(frame)) {
            m_shared.gasPressureAxisStart.store(p->axisStart);
            emit passportReceived(*p);
        }
    }
    if (service == 0x21) {
        if (m_logs) {
            m_logs->gasDiag().setFrame(frame);
            m_logs->writeGasLogRecord(frame);
        }
        emit diagnosticReceived(parseGasDiag(frame));
    }
    if (service == 0x31)
        emit memoryReceived(GasMemoryAnswer{gasRxDataOf(frame), m_state.command, m_state.lastWrite});
    if (service == 0x41)
        emit outputReceived(parseGasOutput(frame));
    if (isGasCoefficientService(service))
        emit coefficientReceived(parseGasCoefficient(frame));
    m_state.readyToSend = true;
}

void GasLink::shutdown()
{
    ++m_generation;
    m_pollTimer.stop();
    m_running = false;
    if (m_port)
        m_port->close();
}

} // namespace ventrak
