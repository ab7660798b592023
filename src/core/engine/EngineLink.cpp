#include "core/engine/EngineLink.h"
#include "core/serial/PortMessages.h"

#include "core/engine/KLine.h"
#include "core/logs/DiagnosticLogs.h"
#include "core/tables/TextHelpers.h"
#include "core/text/TextCodec.h"

#include "core/protocol/KLineFrame.h"
#include "core/serial/FrameRest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// No wait of the link is longer: a VZ or time-out setting beyond it (a typo,
// INT_MAX) is taken as this many milliseconds.
constexpr int kLongestWaitMs = 10'000;
// A pause before a request shorter than this is slept in one go.
constexpr qint64 kSleepThroughUs = 30'000;
// A wait on the port is cut into slices this long so that a stop request is
// seen between them; the port itself sleeps in the kernel meanwhile.
constexpr int kWaitSliceMs = 20;

int boundedMs(int ms) { return std::clamp(ms, 0, kLongestWaitMs); }


// Blanks and control characters off both ends.
QString trimControl(const QString &s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

// Positions from..to (1-based, inclusive) as text.
QString positionsText(const QByteArray &rx, int from, int to)
{
    if (to < from || from > rx.size())
        return {};
    to = std::min<int>(to, int(rx.size()));
    return decodeCp1251(rx.mid(from - 1, to - from + 1));
}

} // namespace

EngineLink::EngineLink(SharedState &shared, DiagnosticLogs &logs, ControlQueue &queue, PortFactory portFactory,
                       SettingsSource settings, TableLoader tables, const Clock &clock, QObject *parent)
    : QObject(parent), m_shared(shared), m_logs(logs), m_queue(queue), m_portFactory(std::move(portFactory)),
      m_settingsSource(std::move(settings)), m_tableLoader(std::move(tables)), m_clock(clock)
{
    qRegisterMetaType<ventrak::EngineTables>();
    qRegisterMetaType<ventrak::EngineDiagBatch>();
    qRegisterMetaType<ventrak::EngineGridBatch>();
    qRegisterMetaType<ventrak::CurrentErrorsBatch>();
    qRegisterMetaType<ventrak::StoredErrorsBatch>();
    qRegisterMetaType<ventrak::CalibrationBatch>();
    qRegisterMetaType<ventrak::ControlAnswerBatch>();
    qRegisterMetaType<ventrak::EngineLink::State>();
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &EngineLink::runPoll);
    m_portWatch = new QTimer(this);
    connect(m_portWatch, &QTimer::timeout, this, &EngineLink::watchPort);
}

EngineLink::~EngineLink()
{
    if (m_port && m_port->isOpen())
        m_port->close();
}

QString EngineLink::passport() const
{
    std::lock_guard lock(m_passportMutex);
    return m_passport;
}

void EngineLink::requestStop()
{
    // The status text and the menu items of the request are sent by the
    // worker (announceStop), not from the caller's thread: sent from here they
    // reached the window at once, ahead of texts the worker had sent earlier
    // and still queued, which then overwrote "Розрив з`єднання.".
    m_stopAnnounce.store(true);
    m_stopRequested.store(true);
    wakeWaits();
    poke();
}

void EngineLink::wakeWaits()
{
    {
        std::lock_guard lock(m_waitMutex);
    }
    m_wake.notify_all();
}

void EngineLink::announceStop()
{
    if (!m_stopAnnounce.exchange(false))
        return;
    QString port;
    {
        std::lock_guard lock(m_passportMutex);
        port = m_statusPortName;
    }
    emit phaseChanged(Phase::StopRequested);
    emit statusText(0, port + u": Розрив з`єднання."_s);
}

void EngineLink::poke()
{
    if (m_pokePending.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pokePending.store(false);
            announceStop();
            if (m_state.load() == State::WaitingForPort)
                watchPort(); // "Стоп" ends the wait at once
            else
                runPoll();
        },
        Qt::QueuedConnection);
}

void EngineLink::setState(State s)
{
    if (m_state.exchange(s) != s)
        emit stateChanged(s);
}

void EngineLink::sleepMs(int ms)
{
    // Asleep in the kernel, bounded, and over at once when a stop or exit is
    // requested (requestStop and abort notify).
    {
        std::unique_lock lock(m_waitMutex);
        m_wake.wait_for(lock, std::chrono::milliseconds(boundedMs(ms)), [this] { return interrupted(); });
    }
    announceStop();
}

bool EngineLink::sleepUs(qint64 us)
{
    std::unique_lock lock(m_waitMutex);
    return !m_wake.wait_for(lock, std::chrono::microseconds(us), [this] { return interrupted(); });
}

bool EngineLink::techOn() const
{
    return m_logs.engineTech().isOpen();
}

void EngineLink::writeTech(const QString &rest, bool stamped)
{
    TechLog &log = m_logs.engineTech();
    if (!log.isOpen())
        return;
    if (stamped)
        log.writeStamped(rest);
    else
        log.writeLine(rest);
}

void EngineLink::start()
{
    // "Старт" while the link waits for its port: the operator's connection,
    // with the identification, takes the wait's place.
    if (m_state.load() == State::WaitingForPort) {
        m_portWatch->stop();
        setState(State::Idle);
    }
    if (m_state.load() != State::Idle)
        return;
    connectProcedure(false);
}

void EngineLink::connectProcedure(bool reconnecting)
{
    setState(State::Connecting);
    m_lag.reset();
    m_answerShapes.clear();
    {
        std::lock_guard lock(m_passportMutex);
        m_passport.clear();
    }
    emit passportChanged(QString());
    m_logs.marker().set(LogMarker::EngineStart);
    m_poll.awaitingAnswer = false;
    m_stopRequested.store(false);
    // Start clears the stop request: also the poll step's copy of it and a
    // reconnection the fourth time-out had asked for, which a link ended by a
    // lost port (not by the stop procedure) left set.
    m_poll.stopRequested = false;
    m_poll.reconnectPending = false;
    m_lostReason.clear();

    m_tables = m_tableLoader ? m_tableLoader(m_shared.ecuType.load(), m_shared.diagType.load()) : EngineTables{};
    emit tablesLoaded(m_tables);

    emit phaseChanged(Phase::Connecting);
    m_poll.readyToSend = true;
    m_linkActive = false;

    m_settings = m_settingsSource ? m_settingsSource() : EngineLinkSettings{};
    {
        std::lock_guard lock(m_passportMutex);
        m_statusPortName = m_settings.portName;
    }
    if (!m_port) {
        m_port = m_portFactory ? m_portFactory() : nullptr;
        if (!m_port) {
            const QString text = portName() + u": Порт недоступний."_s;
            emit messageRequested(text);
            emit phaseChanged(Phase::StartRefused);
            setState(State::Idle);
            emit ended(true, text);
            return;
        }
        connect(m_port.get(), &SerialPort::readyRead, this, &EngineLink::onReadyRead);
        connect(m_port.get(), &SerialPort::errorOccurred, this, &EngineLink::onPortError);
    }
    m_port->setPortName(m_settings.portName);
    m_port->setBaudRate(10400);

    bool connected = false;
    for (int k = 1; k <= m_timings.attempts && !connected && !m_abort.load(); ++k) {
        switch (attempt(k)) {
        case AttemptEnd::Connected:
            connected = true;
            break;
        case AttemptEnd::OpenFailed: {
            const QString text = portOpenFailureText(portName(), m_port->errorString());
            emit statusText(0, text);
            emit messageRequested(text);
            emit phaseChanged(Phase::StartRefused);
            setState(State::Idle);
            emit ended(true, text);
            return;
        }
        case AttemptEnd::Lost:
            connectionLost();
            return;
        case AttemptEnd::NoAdapter: {
            const QString text = portName() + u": Не виявлено K-Line адаптер!"_s;
            emit messageRequested(text);
            emit statusText(0, text);
            m_port->close();
            emit phaseChanged(Phase::NoAdapter);
            setState(State::Idle);
            emit ended(true, text);
            return;
        }
        case AttemptEnd::Failed:
            if (m_stopRequested.load()) {
                announceStop();
                emit statusText(0, portName() + u"З`єднання зупинено користувачем!"_s);
                emit phaseChanged(Phase::EndedByUser);
                m_stopRequested.store(false);
                setState(State::Idle);
                emit ended(false, {});
                return;
            }
            break;
        }
    }
    if (m_abort.load()) {
        m_port->close();
        setState(State::Idle);
        return;
    }
    if (!connected) {
        // The port name runs straight into this text and the next one, as
        // the operator has always seen them (the other texts bring their
        // own ": ").
        const QString text = portName() + u"Кількість спроб з`єднання вичерпано!"_s;
        emit statusText(0, text);
        emit phaseChanged(Phase::AttemptsExhausted);
        setState(State::Idle);
        emit ended(true, text);
        return;
    }

    emit statusText(0, portName() + u" Успішне з`єднання. 10400"_s);
    const int vz = boundedMs(m_shared.vzMs.load());
    sleepMs(vz);

    if (m_settings.speedCode == 1 || m_settings.speedCode == 2) {
        const bool fast = m_settings.speedCode == 2;
        // The answer is not examined, but it is read whole before the line
        // changes its rate, so none of it is left for the next read.
        exchange(fast ? kline::speedSwitch57600() : kline::speedSwitch38400(), m_shared.timeoutMs.load());
        emit statusText(0, portName() + (fast ? u": Успішне з`єднання. 57600"_s : u": Успішне з`єднання. 38400"_s));
        m_port->setBaudRate(fast ? 57600 : 38400);
        sleepMs(vz);
    }

    if (!reconnecting && !interrupted() && m_port->isOpen()) {
        setState(State::Identifying);
        readIdentification();
    }
    if (!m_port->isOpen()) {
        // Pulled out during the speed switch or the identification: no poll
        // thread for a port that is not there.
        connectionLost();
        return;
    }

    m_linkActive = true;
    static constexpr QThread::Priority priorities[] = {QThread::NormalPriority, QThread::LowPriority,
                                                       QThread::LowestPriority, QThread::IdlePriority};
    const int p = m_settings.threadPriority;
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        QThread::currentThread()->setPriority(p >= 0 && p <= 3 ? priorities[p] : QThread::NormalPriority);
    m_rx.clear();
    m_answerHandled = true;
    setState(State::Polling);
    runPoll();
}

EngineLink::AttemptEnd EngineLink::attempt(int k)
{
    emit statusText(0, portName() + u": З`єднання з ЕБК. "_s + u"[%1]"_s.arg(k));
    m_request = kline::startCommunication();
    m_rx.clear();
    if (!m_port->isOpen() && !m_port->open())
        return AttemptEnd::OpenFailed;
    m_port->clear();

    if (!m_port->setDtr(true))
        writeTech(u" DTR: "_s + m_port->portName() + u" не керує лінією DTR"_s);
    sleepMs(m_shared.tiniL.load());
    m_port->setDtr(false);
    sleepMs(m_shared.twupRest.load());

    m_port->write(m_request);
    m_rx = collect(m_timings.attemptReadMs, 100);
    writeTech(StrToHex(m_request) + u" || "_s + StrToHex(m_rx), false);
    // Only this procedure closes the port between these points: closed
    // here, it vanished (an adapter pulled out mid-attempt), which is no
    // missing adapter.
    if (!m_port->isOpen())
        return AttemptEnd::Lost;

    // A wait cut short by "Стоп" proves no missing adapter.
    if (m_rx.isEmpty() && !interrupted())
        return AttemptEnd::NoAdapter;
    if (m_rx.size() >= 9 && static_cast<unsigned char>(m_rx.at(8)) == 0xC1)
        return AttemptEnd::Connected;

    sleepMs(m_timings.attemptReadMs);
    m_port->write(kline::stopCommunication());
    collect(m_timings.attemptReadMs, 100);
    m_port->close();
    return AttemptEnd::Failed;
}

QByteArray EngineLink::collect(int waitMs, int maxBytes)
{
    // What arrives within a fixed wait. The bytes are taken out as they come:
    // a port with unread bytes answers a wait at once, and a loop over such
    // waits would spin.
    QByteArray got;
    const QDeadlineTimer deadline(boundedMs(waitMs));
    while (m_port->isOpen() && !interrupted()) {
        got += m_port->readAll();
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            break;
        m_port->waitForReadyRead(int(std::min<qint64>(left, kWaitSliceMs)));
    }
    announceStop();
    if (m_port->isOpen())
        got += m_port->readAll();
    return got.left(maxBytes);
}

QByteArray EngineLink::exchange(const QByteArray &request, int timeoutMs)
{
    // One request and its whole answer, into an empty buffer: the answer is
    // taken at the length its header gives, waiting no longer than the
    // time-out. Returns the frame (echo, answer) or nothing when no valid
    // answer came.
    m_request = request;
    m_rx.clear();
    m_port->clear(); // the late tail of an earlier answer is not this one's
    m_port->write(request);
    const QDeadlineTimer deadline(boundedMs(timeoutMs));
    for (;;) {
        m_rx += m_port->readAll();
        const AnswerScan scan = kline::scanAnswer(request, m_rx);
        if (scan.kind == FrameScan::Complete)
            return kline::answerFrame(request, m_rx, scan);
        if (scan.kind == FrameScan::Invalid || !m_port->isOpen() || interrupted())
            break;
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            break;
        m_port->waitForReadyRead(int(std::min<qint64>(left, kWaitSliceMs)));
    }
    announceStop();
    return {};
}

void EngineLink::readIdentification()
{
    const int vz = boundedMs(m_shared.vzMs.load());
    const QString cr = u"\r"_s;
    QString passport;
    QString panel1;
    for (const std::uint8_t id : {0x91, 0x92, 0x94, 0x95, 0x99, 0x9A}) {
        const QByteArray request = kline::readIdentification(id);
        QByteArray rx = exchange(request, m_shared.timeoutMs.load());
        // Only a positive answer carries a text (echo 6, 80+L F1 10 5A id).
        if (rx.size() <= request.size() + 4 || static_cast<unsigned char>(rx.at(request.size() + 3)) != 0x5A)
            rx.clear();
        sleepMs(vz);
        const int n = int(rx.size());
        const QString answer = positionsText(rx, 12, n - 1);
        switch (id) {
        case 0x91:
            passport = trimControl(positionsText(rx, 12, n - 2));
            break;
        case 0x92:
            panel1 = positionsText(rx, 12, n - 2);
            emit statusText(1, panel1);
            passport += cr + trimControl(answer);
            if (rx.contains("11.4") && m_shared.ecuType.load() != 3)
                emit model114Detected();
            break;
        case 0x94:
            panel1 += u" - "_s + answer;
            emit statusText(1, panel1);
            passport += cr + trimControl(answer);
            break;
        default:
            passport += cr + trimControl(answer);
            break;
        }
        if (interrupted() || !m_port->isOpen())
            break;
    }
    {
        std::lock_guard lock(m_passportMutex);
        m_passport = passport;
    }
    emit passportChanged(passport);
}

EnginePollInputs EngineLink::inputs() const
{
    EnginePollInputs in;
    in.normalTableLoaded = m_tables.normalTableLoaded;
    in.adcWindowOpen = m_shared.adcWindowOpen.load();
    in.serviceWindowOpen = m_shared.serviceWindowOpen.load();
    in.errorsWindowOpen = m_shared.errorsWindowOpen.load();
    in.currentErrorsWindowOpen = m_shared.currentErrorsWindowOpen.load();
    in.vzMs = boundedMs(m_shared.vzMs.load());
    in.timeoutMs = boundedMs(m_shared.timeoutMs.load());
    return in;
}

EngineDecodeSettings EngineLink::decodeSettings() const
{
    EngineDecodeSettings st;
    st.ecuType = m_shared.ecuType.load();
    st.injectionType = m_shared.injectionType.load();
    st.injectorFlow = m_shared.injectorFlow.load();
    st.drawCharts = m_shared.drawCharts.load();
    st.flagsWindowOpen = m_shared.flagsWindowOpen.load();
    st.throttleCalibrationMode = m_queue.snapshot().throttleCalibrationMode;
    return st;
}

void EngineLink::armTimer(std::optional<Millis> at)
{
    if (!at) {
        m_timer->stop();
        return;
    }
    if (&m_clock != &SteadyClock::instance()) {
        m_timer->start(int(std::clamp<Millis>(*at - m_clock.nowMs(), 0, kLongestWaitMs)));
        return;
    }
    // Millisecond timers fire up to a millisecond late: wake a little early
    // and sleep the last fraction, so a request leaves when it is allowed.
    // It waits for the end of W to the microsecond, which the step, counting
    // whole milliseconds, may put up to one earlier.
    const bool pause = m_poll.readyToSend && !interrupted();
    qint64 atUs = *at * 1000;
    if (pause && m_lastAnswerUs > 0)
        atUs = std::max(atUs, m_lastAnswerUs + qint64(inputs().vzMs) * 1000);
    const qint64 leftUs = atUs - steadyMicros();
    if (leftUs <= 0) {
        m_timer->start(0);
    } else if (pause && leftUs < kSleepThroughUs) {
        // The pause before a request (W after an answer), when short, is
        // slept in one go: nothing is read meanwhile, and a timer a little
        // early with the fraction slept after it cost two or three wake-ups
        // for one pause. A stop cuts it short; the step then waits out the
        // rest of W on the timer.
        if (sleepUs(leftUs))
            m_timer->start(0);
        else
            m_timer->start(int((atUs - steadyMicros() + 999) / 1000));
    } else if (!pause && leftUs < 1500) {
        QThread::usleep(ulong(leftUs));
        m_timer->start(0);
    } else {
        const qint64 earlyUs = pause ? kSleepThroughUs / 2 : 500;
        m_timer->start(int(std::min<qint64>((leftUs - earlyUs) / 1000, kLongestWaitMs)));
    }
}

void EngineLink::runPoll()
{
    announceStop();
    if (!m_linkActive || m_inPoll)
        return;
    m_inPoll = true;
    bool sent = false;
    for (int guard = 0; guard < 64 && m_linkActive; ++guard) {
        if (m_stopRequested.load())
            m_poll.stopRequested = true;
        const Millis now = m_clock.nowMs();
        const PollDecision d = enginePollStep(m_poll, m_queue, inputs(), now);
        using A = PollDecision::Action;
        if (d.action == A::Continue)
            continue;
        if (d.action == A::TimeoutStop) {
            m_stopRequested.store(true);
            emit statusText(0, portName() + u": Розрив з`єднання."_s);
            emit phaseChanged(Phase::StopRequested);
            continue;
        }
        if (d.action == A::Stop) {
            m_inPoll = false;
            stopProcedure();
            return;
        }
        if (d.action == A::Send) {
            // The rules allowed this request at the later of the turn coming
            // back and the end of W. The step counts whole milliseconds; the
            // last fraction of W is waited out here so W is never cut short.
            qint64 allowedUs = m_readyAtUs;
            if (m_lastAnswerUs > 0 && &m_clock == &SteadyClock::instance()) {
                const qint64 wEndUs = m_lastAnswerUs + qint64(inputs().vzMs) * 1000;
                const qint64 early = wEndUs - steadyMicros();
                if (early > 0 && early < 2000)
                    QThread::usleep(ulong(early));
                allowedUs = std::max(allowedUs, wEndUs);
            }
            sendRequest(d.request, allowedUs);
            sent = true;
        }
        armTimer(d.nextCheck);
        break;
    }
    m_inPoll = false;
    if (sent)
        takeEcho();
}

void EngineLink::takeEcho()
{
    // The adapter returns the request as it goes out, in a time known from
    // the rate: slept through and read whole, not woken for at its first
    // byte. An answer that came whole meanwhile is handled from the event
    // loop, so that a quick ECU cannot nest one poll step in another.
    if (!m_port->gathersWhileAsleep())
        return;
    // A byte time of grace: the echo's last byte may come a little late, and
    // the answer only after the ECU's pause.
    awaitAnswerRest(byteMicros(m_port->baudRate()));
    if (!m_linkActive || m_answerHandled || kline::scanAnswer(m_request, m_rx).kind == FrameScan::NeedMore)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_linkActive || m_answerHandled)
                return;
            receive();
            if (m_poll.readyToSend)
                runPoll();
        },
        Qt::QueuedConnection);
}

void EngineLink::sendRequest(const QByteArray &request, qint64 allowedAtUs)
{
    m_rx.clear();
    m_request = request;
    m_answerHandled = false;
    if (techOn())
        writeTech(u" > "_s + StrToHex(request) + kline::requestLabel(request));
    m_port->clear();
    m_port->write(request);
    emit requestWritten(request, allowedAtUs, steadyMicros());
}

void EngineLink::onReadyRead()
{
    if (!m_linkActive || !m_port)
        return;
    const QByteArray incoming = m_port->readAll();
    if (m_answerHandled)
        return; // after the answer: line noise, or bytes for a request not sent yet
    m_rx += incoming;
    awaitAnswerRest();
    if (!m_linkActive)
        return; // the port vanished meanwhile
    receive();
    if (m_poll.readyToSend)
        runPoll();
}

void EngineLink::awaitAnswerRest(qint64 graceUs)
{
    if (!m_poll.awaitingAnswer || interrupted())
        return;
    // The echo and the answer's header say how many bytes are still on their
    // way: slept through at once, not woken for at each. Never past the
    // answer's time-out, which stays the poll step's to judge.
    const Millis left = m_poll.lastRequestTick + inputs().timeoutMs + 1 - m_clock.nowMs();
    readFrameRest(
        *m_port, left * 1000,
        [this] {
            const AnswerScan scan = kline::scanAnswer(m_request, m_rx);
            const auto known = m_answerShapes.constFind(m_request);
            return known == m_answerShapes.cend()
                       ? kline::bytesAwaited(m_request, m_rx, scan)
                       : kline::bytesHoped(m_request, m_rx, scan, known->head, known->length);
        },
        [this](const QByteArray &more) { m_rx += more; }, [this](qint64 us) { return sleepUs(us); }, graceUs, &m_lag);
    announceStop();
}

void EngineLink::onPortError(SerialPort::Error error, const QString &reason)
{
    if (error != SerialPort::Error::Lost)
        return;
    m_lostReason = reason;
    writeTech(u" "_s + reason);
    // During the connection procedure the procedure itself finds the port
    // closed and ends there. While polling, the loss is a broken link like
    // the fourth time-out, and the rules' answer to that is a reconnection:
    // it waits for the port to come back first.
    if (m_linkActive) {
        endLink(reason);
        emit portVanished(reason);
        waitForPort();
    }
}

void EngineLink::waitForPort()
{
    setState(State::WaitingForPort);
    m_portWatch->start(boundedMs(m_timings.portWatchMs));
}

void EngineLink::watchPort()
{
    if (m_state.load() != State::WaitingForPort) {
        m_portWatch->stop();
        return;
    }
    if (m_abort.load()) {
        m_portWatch->stop();
        setState(State::Idle);
        return;
    }
    if (m_stopRequested.load()) {
        m_portWatch->stop();
        m_stopRequested.store(false);
        m_poll.stopRequested = false;
        announceStop();
        emit statusText(0, portName() + u"З`єднання зупинено користувачем!"_s);
        emit phaseChanged(Phase::EndedByUser);
        setState(State::Idle);
        emit ended(false, {});
        return;
    }
    // The same port as before: a USB adapter comes back under its name.
    m_port->setPortName(m_settings.portName);
    if (!m_port->open())
        return;
    m_portWatch->stop();
    const QString text = portName() + u": Порт знову на місці. Повторне з`єднання з ЕБК."_s;
    writeTech(u" "_s + text);
    emit statusText(0, text);
    setState(State::Idle);
    connectProcedure(true);
}

QString EngineLink::lostReason() const
{
    if (!m_lostReason.isEmpty())
        return m_lostReason;
    // A port whose loss is still on its way to us (queued) says nothing yet.
    return u"Зв`язок з портом %1 втрачено."_s.arg(portName());
}

void EngineLink::connectionLost()
{
    const QString reason = lostReason();
    if (m_port->isOpen())
        m_port->close();
    emit statusText(0, reason);
    emit messageRequested(reason);
    emit phaseChanged(Phase::StartRefused);
    setState(State::Idle);
    emit ended(true, reason);
}

void EngineLink::receive()
{
    if (m_answerHandled)
        return; // bytes after a handled answer wait for the next request, which drops them
    // The answer after the echo, at the length its own header gives, its
    // checksum tested there; noise before the echo or after the answer is
    // no part of it (and never of a log record).
    const AnswerScan scan = kline::scanAnswer(m_request, m_rx);
    if (scan.kind == FrameScan::NeedMore)
        return;
    const QByteArray frame = kline::answerFrame(m_request, m_rx, scan);
    const bool checksumOk = scan.kind == FrameScan::Complete;
    if (checksumOk)
        m_answerShapes.insert(m_request, {static_cast<std::uint8_t>(m_rx.at(scan.at)), scan.length});
    const int n = int(m_request.size());
    const auto at = [&](int pos) { return int(static_cast<unsigned char>(frame.at(pos - 1))); };
    // The service id follows the length byte when the format byte has none.
    const bool negative = at((at(n + 1) & 0x3F) == 0 ? n + 5 : n + 4) == 0x7F;
    const Millis now = m_clock.nowMs();
    const bool extended = m_request == kline::extendedDiagnostics();
    m_answerHandled = true;
    m_readyAtUs = steadyMicros();

    if (extended) {
        m_poll.awaitingAnswer = false;
        m_poll.lastAnswerTick = now;
        m_lastAnswerUs = m_readyAtUs;
        m_poll.timeoutCount = 0;
        if (techOn())
            writeTech(u" > "_s + StrToHex(m_request) + u" < "_s + StrToHex(frame));
        if (!checksumOk) {
            m_poll.readyToSend = true;
            writeTech(u" Невірна контрольна сума!!!"_s);
            return;
        }
        if (negative) {
            m_poll.readyToSend = true; // refused: nothing to decode
            return;
        }
    } else {
        if (negative) {
            m_poll.awaitingAnswer = false;
            m_poll.readyToSend = true;
            if (m_request == kline::readTroubleCodes() || m_request == kline::calibrationStart()
                || m_request == kline::calibrationAccept() || m_request == kline::clearAdaptation())
                handleAnswer(m_request, frame);
            // The refusal changes nothing on the line; the visit notes it.
            if (m_request == kline::clearTroubleCodes())
                emit troubleCodesClearAnswered(false);
            return;
        }
        if (!checksumOk) {
            m_poll.readyToSend = true;
            return;
        }
        m_poll.awaitingAnswer = false;
        if (techOn())
            writeTech(u" "_s + StrToHex(frame));
    }
    handleAnswer(m_request, frame);
    m_poll.readyToSend = true;
}

void EngineLink::handleAnswer(const QByteArray &request, const QByteArray &frame)
{
    const int n = int(request.size());
    const bool extended = request == kline::extendedDiagnostics();
    if (extended || request == kline::normalDiagnostics()) {
        const EngineDecodeSettings st = decodeSettings();
        EngineDiagBatch batch = decodeDiagnostics(m_tables, frame, extended, st);
        if (batch.klav)
            m_shared.ecuKlav.store(*batch.klav);
        if (batch.alam1)
            m_shared.ecuAlam1.store(*batch.alam1);
        m_logs.writeEngineLogRecord(frame, extended, st.ecuType, m_shared.gasDiagType.load());
        if (techOn())
            writeTech(u" "_s + StrToHex(frame));
        emit diagnosticsDecoded(batch);
        return;
    }
    if (request == kline::adcValues()) {
        if (m_queue.snapshot().throttleCalibrationMode) {
            if (auto c = calibrationFromAdc(m_shared.ecuType.load(), frame))
                emit calibrationUpdated(*c);
        }
        emit gridDecoded(decodeWindowGrid(EngineGridBatch::Kind::Adc, m_tables.adc, frame));
        return;
    }
    if (request == kline::serviceRecords()) {
        emit gridDecoded(decodeWindowGrid(EngineGridBatch::Kind::Service, m_tables.service, frame));
        return;
    }
    if (request == kline::currentErrors()) {
        emit currentErrorsDecoded(decodeCurrentErrors(m_tables.currentErrors, frame));
        return;
    }
    if (request == kline::readTroubleCodes()) {
        m_queue.errorsAnswered();
        emit storedErrorsDecoded(decodeStoredErrors(m_tables.errorCatalogue, frame));
        return;
    }
    if (request == kline::clearTroubleCodes()) {
        // The codes are read again after the ECU had a second to clear them;
        // the rotation pauses meanwhile without blocking the worker.
        m_poll.readyNotBefore = m_clock.nowMs() + m_timings.clearPauseMs;
        m_queue.setErrorsPending();
        emit troubleCodesClearAnswered(true);
        return;
    }
    if (request == kline::calibrationStart() || request == kline::calibrationAccept()) {
        const bool accept = request == kline::calibrationAccept();
        const bool positive = frame.size() >= n + 4 && static_cast<unsigned char>(frame.at(n + 3)) == 0x71;
        m_queue.setCalibrationApply(!accept && positive);
        emit calibrationUpdated(calibrationAnswer(accept, positive));
        return;
    }
    if (request == kline::clearAdaptation()) {
        // Nothing changes on screen; the technician is told whether the ECU
        // took it. The service id follows the length byte when the format
        // byte carries none.
        const auto at = [&](int pos) {
            return pos <= frame.size() ? int(static_cast<unsigned char>(frame.at(pos - 1))) : -1;
        };
        const int sid = at((at(n + 1) & 0x3F) == 0 ? n + 5 : n + 4);
        emit adaptationClearAnswered(sid == 0x71);
        return;
    }
    if (auto answer = decodeControlAnswer(request, frame)) {
        if (answer->onOffState)
            m_queue.setOnOffState(*answer->onOffState);
        emit controlAnswered(*answer);
    }
}

void EngineLink::stopProcedure()
{
    m_stopRequested.store(false);
    m_poll.stopRequested = false;
    m_linkActive = false;
    m_poll.awaitingAnswer = false;
    setState(State::Stopping);
    m_request = kline::stopCommunication();
    writeTech(u" > "_s + StrToHex(m_request) + u" StopCommunic"_s);
    if (m_port && m_port->isOpen()) {
        m_port->write(m_request);
        sleepMs(m_timings.stopWaitMs);
    }
    endLink({});
    if (m_poll.reconnectPending) {
        m_poll.reconnectPending = false;
        connectProcedure(true);
        return;
    }
    emit ended(false, {});
}

void EngineLink::endLink(const QString &failure)
{
    m_linkActive = false;
    m_timer->stop();
    if (m_port && m_port->isOpen())
        m_port->close();
    emit statusText(0, u"З`єднання розірвано."_s);
    if (!failure.isEmpty())
        emit messageRequested(failure);
    emit phaseChanged(Phase::Stopped);
    m_logs.closeEngineLog();
    setState(State::Idle);
}

void EngineLink::shutdown()
{
    m_linkActive = false;
    m_timer->stop();
    m_portWatch->stop();
    if (m_port && m_port->isOpen())
        m_port->close();
    m_logs.closeEngineLog();
    setState(State::Idle);
}

} // namespace ventrak
