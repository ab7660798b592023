/*
 * Connects a client's serial port object to a simulated line through a channel shared by two
 * threads. The port side reads and changes the receive buffer and the open and lost flags under
 * the channel's mutex, and posts openings and writes to the host as queued calls. On the bench's
 * thread, pump() moves due bytes from the line into the channel, posts notifications back to the
 * port and sets the timer for the next event. Both sides take times from the same steady clock.
 */
#include "sim/InProcessSerialPort.h"
#include "sim/SimBench.h"
#include "sim/SimHost.h"

#include <QMetaObject>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace ventrak::sim {

// A monotonic clock, so a change of the system time can't move bytes or timeouts. Its epoch is
// arbitrary; compare these values just with each other.
Micros steadyMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// ---- the bench's thread ----

SimHost::SimHost(Micros latencyTimerUs) : m_latencyTimerUs(std::max<Micros>(latencyTimerUs, 0))
{
    // The host is moved to the bench's thread after construction: its timer
    // must go with it, or pump() would arm a timer owned by another thread.
    m_timer.setParent(this);
    // pump() works out the next wake-up afresh on each run, so a repeating timer would fire for
    // nothing.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { pump(); });
}

void SimHost::add(const std::shared_ptr<SimChannel> &channel) { m_channels.push_back(channel); }

// The rate and time were captured when the client wrote, so a delay in the event queue doesn't
// shift the bytes on the line.
void SimHost::clientBytes(const std::shared_ptr<SimChannel> &channel, const QByteArray &bytes, qint32 baud, Micros t)
{
    channel->line->clientSends(bytes, baud, t);
    pump();
}

void SimHost::setPresent(const std::shared_ptr<SimChannel> &channel, bool present)
{
    const Micros now = steadyMicros();
    if (present)
        channel->line->plugIn(now);
    else
        channel->line->unplug(now);
    pump();
}

void SimHost::opened(const std::shared_ptr<SimChannel> &channel, Micros t)
{
    channel->line->portOpened(t);
    pump();
}

// For each channel this settles whether the adapter is present, hands over arrived bytes and
// collects the next time something is due. With nothing due the timer isn't started; the next
// write, opening or presence change pumps again.
void SimHost::pump()
{
    const Micros now = steadyMicros();
    std::optional<Micros> next;
    for (auto it = m_channels.begin(); it != m_channels.end();) {
        // Keeps the channel (and its locked mutex) alive when the erase below
        // drops the last other reference.
        const std::shared_ptr<SimChannel> keep = *it;
        SimChannel &c = *keep;
        bool lostNow = c.line->isLost(now);
        if (lostNow) {
            const auto back = c.line->returnsAt();
            if (back && now >= *back) {
                // A scheduled return is handled in the same pass, so the port can be opened again
                // straight away.
                c.line->plugIn(now);
                lostNow = false;
            } else {
                c.line->unplug(now);
            }
        }
        // Taken even when the port is closed or lost; the bytes are then dropped below, not saved
        // for the next opening.
        QByteArray bytes = c.line->takeArrived(now, c.clientBaud.load());
        {
            std::unique_lock lock(c.mutex);
            if (!c.port) { // the port is gone: so is its line
                it = m_channels.erase(it);
                continue;
            }
            if (!lostNow && c.lost) {
                c.lost = false; // back: the port may be opened again
            } else if (lostNow && !c.lost) {
                // The flag makes the loss an event reported once, however many passes see the line
                // missing.
                c.lost = true;
                if (c.open) {
                    c.open = false;
                    c.rx.clear();
                    InProcessSerialPort *port = c.port;
                    // Queued with the port as context, so it runs in the port's thread and Qt
                    // discards it if the port is destroyed first. The held mutex keeps the
                    // destructor from finishing meanwhile.
                    QMetaObject::invokeMethod(port, [port] { port->deliverLost(); }, Qt::QueuedConnection);
                }
                // Wakes waitForReadyRead(), which would otherwise sleep until its timeout on a
                // dead port.
                c.arrived.notify_all();
            } else if (!bytes.isEmpty() && c.open && !c.lost) {
                c.rx.append(bytes);
                c.arrived.notify_all();
                // One pending notification covers further chunks until deliverArrived() clears the
                // flag, so a slow client's event queue doesn't fill up.
                if (!c.notifyPosted) {
                    c.notifyPosted = true;
                    InProcessSerialPort *port = c.port;
                    QMetaObject::invokeMethod(port, [port] { port->deliverArrived(); }, Qt::QueuedConnection);
                }
            }
        }
        auto consider = [&](std::optional<Micros> t) {
            if (t && (!next || *t < *next))
                next = t;
        };
        std::optional<Micros> arrival = c.line->nextArrival();
        // Rounds up to the next multiple of the latency timer: with 16000 µs, an arrival at 20000
        // waits until 32000, and one at 16000 stays there.
        if (arrival && m_latencyTimerUs > 0)
            arrival = (*arrival + m_latencyTimerUs - 1) / m_latencyTimerUs * m_latencyTimerUs;
        consider(arrival);
        consider(lostNow ? c.line->returnsAt() : c.line->lostAt());
        ++it;
    }
    if (next) {
        // Whole milliseconds: at high rates several bytes arrive per wake-up,
        // as they would from a USB adapter.
        const Micros wait = std::max<Micros>(*next - now, 0);
        // Rounded up, 1200 µs to 2 ms, since waking early would find nothing due and start the
        // timer again.
        m_timer.start(int((wait + 999) / 1000));
    }
}

// ---- the port's thread ----

InProcessSerialPort::InProcessSerialPort(std::shared_ptr<SimBench> bench, std::shared_ptr<SimChannel> channel,
                                         const QString &name)
    : m_bench(std::move(bench)), m_channel(std::move(channel)), m_name(name)
{
    std::unique_lock lock(m_channel->mutex);
    m_channel->port = this;
}

InProcessSerialPort::~InProcessSerialPort()
{
    // Waits for a pump() that is using the port pointer. The null pointer then tells the host to
    // drop the channel.
    std::unique_lock lock(m_channel->mutex);
    m_channel->port = nullptr;
    m_channel->open = false;
}

bool InProcessSerialPort::setBaudRate(qint32 baud)
{
    // A rate of zero or less is refused and the old one stays.
    if (baud <= 0)
        return false;
    m_channel->clientBaud.store(baud);
    return true;
}

qint32 InProcessSerialPort::baudRate() const { return m_channel->clientBaud.load(); }

bool InProcessSerialPort::open()
{
    {
        std::unique_lock lock(m_channel->mutex);
        if (m_channel->open)
            return true;
        if (m_channel->lost) {
            // Released before the signal: a directly connected slot calling isOpen() would need
            // the same mutex.
            lock.unlock();
            m_error = Error::NotFound;
            m_errorString = u"Порт %1 не знайдено."_s.arg(m_name);
            emit errorOccurred(m_error, m_errorString);
            return false;
        }
        m_channel->open = true;
        // Bytes from an earlier session must not show up in the new one.
        m_channel->rx.clear();
    }
    m_error = Error::None;
    m_errorString.clear();
    SimHost *host = m_bench->host();
    // The copied pointer keeps the channel alive until the queued call has run, even if the port
    // is gone by then.
    auto channel = m_channel;
    const Micros t = steadyMicros();
    QMetaObject::invokeMethod(host, [host, channel, t] { host->opened(channel, t); }, Qt::QueuedConnection);
    return true;
}

void InProcessSerialPort::close()
{
    // The host isn't told; pump() sees the closed flag and drops what arrives.
    std::unique_lock lock(m_channel->mutex);
    m_channel->open = false;
    m_channel->rx.clear();
}

bool InProcessSerialPort::isOpen() const
{
    std::unique_lock lock(m_channel->mutex);
    return m_channel->open;
}

bool InProcessSerialPort::setDtr(bool on)
{
    m_dtr = on;
    return true;
}

bool InProcessSerialPort::setRts(bool on)
{
    m_rts = on;
    return true;
}

void InProcessSerialPort::clear()
{
    std::unique_lock lock(m_channel->mutex);
    m_channel->rx.clear();
}

// Returns at once with the full size: the bytes are queued to the host, not yet on the line.
qint64 InProcessSerialPort::write(const QByteArray &bytes)
{
    if (!isOpen())
        return -1;
    SimHost *host = m_bench->host();
    auto channel = m_channel;
    const qint32 baud = m_channel->clientBaud.load();
    const Micros t = steadyMicros();
    QMetaObject::invokeMethod(
        host, [host, channel, bytes, baud, t] { host->clientBytes(channel, bytes, baud, t); }, Qt::QueuedConnection);
    return bytes.size();
}

qint64 InProcessSerialPort::bytesAvailable() const
{
    std::unique_lock lock(m_channel->mutex);
    return m_channel->rx.size();
}

QByteArray InProcessSerialPort::readAll()
{
    std::unique_lock lock(m_channel->mutex);
    // Taking and emptying happen under one lock, so bytes that pump() adds meanwhile can't be lost
    // in between.
    return std::exchange(m_channel->rx, QByteArray());
}

QByteArray InProcessSerialPort::read(qint64 maxBytes)
{
    std::unique_lock lock(m_channel->mutex);
    const QByteArray out = m_channel->rx.left(maxBytes);
    m_channel->rx.remove(0, out.size());
    return out;
}

bool InProcessSerialPort::waitForReadyRead(int msecs)
{
    // A fixed deadline, so early wake-ups don't lengthen the wait. A negative timeout counts as 0
    // and just checks the buffer.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(msecs, 0));
    std::unique_lock lock(m_channel->mutex);
    // The mutex is released while waiting, which lets pump() deliver. Closure by a loss also ends
    // the wait, with false because the buffer was cleared.
    m_channel->arrived.wait_until(lock, until, [&] { return !m_channel->open || !m_channel->rx.isEmpty(); });
    return !m_channel->rx.isEmpty();
}

void InProcessSerialPort::deliverArrived()
{
    bool any = false;
    {
        std::unique_lock lock(m_channel->mutex);
        // Cleared before the signal, so bytes arriving while a slot runs post a new notification.
        m_channel->notifyPosted = false;
        any = m_channel->open && !m_channel->rx.isEmpty();
    }
    // Skipped if the client has already read the bytes or closed the port. Emitted without the
    // lock, because slots will call back into the read methods.
    if (any)
        emit readyRead();
}

// pump() has already closed the channel by the time this runs, so a slot sees isOpen() as false
// unless the port was reopened in between.
void InProcessSerialPort::deliverLost()
{
    m_error = Error::Lost;
    m_errorString = u"Зв`язок з портом %1 втрачено (адаптер від`єднано)."_s.arg(m_name);
    emit errorOccurred(m_error, m_errorString);
}

} // namespace ventrak::sim
