/*
 * Carries bytes between simulated devices and the descriptors their clients talk through, in one
 * poll loop on the calling thread. Endpoints are added first, then setSentLog() is called if
 * wanted, then run(). Each pass of run() hands what clients wrote to the endpoint's line, then
 * service() writes out the bytes whose time has come. The line's clock also decides when a port is
 * lost and when it returns; a lost endpoint stays in the list, marked gone, so comeBack() can
 * revive it.
 */
#include "sim/LineServer.h"
#include "sim/SimHost.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace ventrak::sim {

namespace {

constexpr int kLongestWaitMs = 1000;

// Points linkPath at target, replacing what was there in one step.
bool pointLink(const QString &linkPath, const QString &target)
{
    // symlink() refuses an existing name, so the link is made beside the final one and renamed
    // over it. A client opening linkPath meets the old target or the new one, with no moment in
    // between when the name is absent. A leftover ".new" would make symlink() fail, hence the
    // unlink first.
    const QByteArray link = QFile::encodeName(linkPath);
    const QByteArray tmp = link + ".new";
    ::unlink(tmp.constData());
    return ::symlink(QFile::encodeName(target).constData(), tmp.constData()) == 0
        && ::rename(tmp.constData(), link.constData()) == 0;
}

} // namespace

LineServer::~LineServer()
{
    // A pseudo-terminal's descriptor belongs to its PseudoTerminal, which closes it itself;
    // closing it here too could hit an unrelated file that got the same number.
    for (auto &e : m_endpoints) {
        if (e->realPort && e->fd >= 0)
            ::close(e->fd);
        if (!e->linkPath.isEmpty())
            ::unlink(QFile::encodeName(e->linkPath).constData());
    }
    if (m_sentLog >= 0)
        ::close(m_sentLog);
}

bool LineServer::setSentLog(const QString &path, QString *error)
{
    m_sentLog = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_sentLog < 0) {
        if (error)
            *error = u"%1: %2"_s.arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Reaches just the endpoints present now, so one added after this call would not be told to
    // keep its answers.
    for (auto &e : m_endpoints)
        e->line->setKeepSentAnswers(true);
    return true;
}

void LineServer::logSent(Endpoint &e)
{
    if (m_sentLog < 0)
        return;
    // One line per answer: label "gas" with bytes 01 AB becomes "gas 01AB". The lines are joined
    // and go out in one write.
    QByteArray text;
    for (const QByteArray &answer : e.line->takeSentAnswers())
        text += e.label.toLatin1() + ' ' + answer.toHex().toUpper() + '\n';
    if (!text.isEmpty())
        [[maybe_unused]] const ssize_t n = ::write(m_sentLog, text.constData(), size_t(text.size()));
}

// Makes a fresh pseudo-terminal for a lost endpoint. On failure gone stays set, so run() still
// counts the endpoint as away.
bool LineServer::comeBack(Endpoint &e, Micros now)
{
    if (!e.pty)
        return false; // a real port that went away stays away
    if (!e.pty->create())
        return false;
    // The new pair has its own descriptor and slave path. With a link the client's path stays the
    // same and the link moves; without one, path must change so that onBack reports where to
    // connect.
    e.fd = e.pty->masterFd();
    if (!e.linkPath.isEmpty())
        pointLink(e.linkPath, e.pty->slavePath());
    else
        e.path = e.pty->slavePath();
    e.gone = false;
    e.line->plugIn(now);
    return true;
}

// On a failed return the half-built endpoint is destroyed, which closes its pseudo-terminal, and
// m_endpoints is untouched.
bool LineServer::addOnPty(const QString &label, std::unique_ptr<SimDevice> device, const SimFaults &faults,
                          quint32 seed, QString *error, const QString &linkPath)
{
    auto e = std::make_unique<Endpoint>();
    e->label = label;
    e->pty = std::make_unique<PseudoTerminal>();
    if (!e->pty->create()) {
        if (error)
            *error = e->pty->errorString();
        return false;
    }
    e->fd = e->pty->masterFd();
    e->path = e->pty->slavePath();
    if (!linkPath.isEmpty()) {
        if (!pointLink(linkPath, e->path)) {
            if (error)
                *error = u"symlink %1: %2"_s.arg(linkPath, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        // Recorded after the link exists, because a non-empty linkPath is what makes the
        // destructor and service() unlink it.
        e->linkPath = linkPath;
        e->path = linkPath;
    }
    // The line is built while device still points at the object; moving the unique_ptr afterwards
    // leaves the object at the same address.
    e->line = std::make_unique<SimLine>(*device, faults, seed);
    e->device = std::move(device);
    e->line->portOpened(steadyMicros());
    m_endpoints.push_back(std::move(e));
    return true;
}

bool LineServer::addOnPort(const QString &label, const QString &path, std::unique_ptr<SimDevice> device,
                           const SimFaults &faults, quint32 seed, QString *error)
{
    auto e = std::make_unique<Endpoint>();
    e->label = label;
    // openRawSerial() fills *error itself, so nothing is added on failure.
    e->fd = openRawSerial(path, device->baud(), error);
    if (e->fd < 0)
        return false;
    e->realPort = true;
    // The rate the port is set to now; service() compares it with the device's rate to notice a
    // change.
    e->portBaud = device->baud();
    e->path = path;
    e->line = std::make_unique<SimLine>(*device, faults, seed);
    e->device = std::move(device);
    e->line->portOpened(steadyMicros());
    m_endpoints.push_back(std::move(e));
    return true;
}

// Does one endpoint's timed work: losing the port, sending due bytes, following a rate change.
void LineServer::service(Endpoint &e, Micros now)
{
    if (e.gone)
        return;
    if (e.line->isLost(now)) {
        e.gone = true;
        e.line->unplug(now);
        if (!e.linkPath.isEmpty())
            ::unlink(QFile::encodeName(e.linkPath).constData());
        if (e.pty)
            e.pty->close();
        else
            ::close(e.fd);
        // Keeps the destructor from closing a real port's descriptor a second time.
        e.fd = -1;
        return;
    }
    logSent(e);
    const QByteArray out = e.line->takeArrived(now);
    // write() may take part of the data: if 6 of 10 bytes go, the next turn starts at offset 6
    // with 4 left.
    qsizetype done = 0;
    while (done < out.size()) {
        const ssize_t n = ::write(e.fd, out.constData() + done, size_t(out.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno == EAGAIN) {
            // The descriptor is non-blocking, so a full buffer gives EAGAIN; wait up to 5 ms for
            // room and try again.
            pollfd p {e.fd, POLLOUT, 0};
            ::poll(&p, 1, 5);
        } else {
            // With any other error the rest of these bytes is dropped.
            break;
        }
    }
    // A real line follows the device to its new rate once it has said its last byte at the old one.
    if (e.realPort && !e.line->nextArrival() && e.portBaud != e.device->baud()) {
        ::tcdrain(e.fd);
        // portBaud changes on success alone, so a refused rate is tried again on the next pass.
        if (setRawSerialBaud(e.fd, e.device->baud()))
            e.portBaud = e.device->baud();
    }
}

// Returns 0 when stopFd becomes readable and 1 when poll() fails for a reason other than an
// interrupting signal.
int LineServer::run(int stopFd, const std::function<void(const Endpoint &)> &onLost,
                    const std::function<void(const Endpoint &)> &onBack)
{
    for (;;) {
        // Rebuilt on each pass, since losing or reviving a port changes its descriptor. owners
        // runs parallel to fds, with null at index 0 for stopFd.
        std::vector<pollfd> fds;
        std::vector<Endpoint *> owners;
        fds.push_back({stopFd, POLLIN, 0});
        owners.push_back(nullptr);
        Micros now = steadyMicros();
        std::optional<Micros> next;
        for (auto &e : m_endpoints) {
            // A lost port has nothing to poll, but its return time still has to shorten the wait.
            if (e->gone) {
                if (const auto back = e->line->returnsAt(); back && (!next || *back < *next))
                    next = back;
                continue;
            }
            fds.push_back({e->fd, POLLIN, 0});
            owners.push_back(e.get());
            for (auto t : {e->line->nextArrival(), e->line->lostAt()})
                if (t && (!next || *t < *next))
                    next = t;
        }
        // The stop descriptor wakes us at once; the one-second bound only keeps
        // an idle server looking at its lines now and then.
        int timeoutMs = kLongestWaitMs;
        // Rounded up to whole milliseconds: 1500 µs left gives 2 ms. Rounding down would wake
        // early and spin until the time came. A moment already past clamps to 0.
        if (next)
            timeoutMs = int(std::clamp<Micros>((*next - now + 999) / 1000, 0, kLongestWaitMs));
        const int ready = ::poll(fds.data(), nfds_t(fds.size()), timeoutMs);
        if (ready < 0 && errno != EINTR)
            return 1;
        if (fds[0].revents & POLLIN)
            return 0;
        // Read again because time passed in poll(), and what fell due meanwhile must go out in
        // this pass.
        now = steadyMicros();
        for (size_t i = 1; i < fds.size(); ++i) {
            Endpoint &e = *owners[i];
            if (fds[i].revents & POLLIN) {
                // Input beyond 512 bytes stays in the kernel and makes the next poll() return at
                // once.
                char buf[512];
                const ssize_t n = ::read(e.fd, buf, sizeof buf);
                if (n > 0)
                    e.line->clientSends(QByteArray(buf, n), e.device->baud(), now);
            }
        }
        // Goes through all endpoints, not just the readable ones, because answers, losses and
        // returns fall due by time.
        for (auto &e : m_endpoints) {
            if (e->gone) {
                const auto back = e->line->returnsAt();
                // onBack is tested last, so the port is revived even when no callback was given.
                if (back && now >= *back && comeBack(*e, now) && onBack)
                    onBack(*e);
                continue;
            }
            const bool wasGone = e->gone;
            service(*e, now);
            if (!wasGone && e->gone && onLost)
                onLost(*e);
        }
    }
}

} // namespace ventrak::sim
