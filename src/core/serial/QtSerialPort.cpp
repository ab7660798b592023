#include "core/serial/QtSerialPort.h"
#include "core/serial/PortMessages.h"


#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif
#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace ventrak {

QtSerialPort::QtSerialPort(QObject *parent) : SerialPort(parent), m_port(this)
{
    connect(&m_port, &QSerialPort::errorOccurred, this, &QtSerialPort::onQtError);
    connect(&m_port, &QSerialPort::readyRead, this, &QtSerialPort::onQtReadyRead);
}

QtSerialPort::QtSerialPort(const QString &name, QObject *parent) : QtSerialPort(parent)
{
    setPortName(name);
}

QtSerialPort::~QtSerialPort()
{
    if (m_port.isOpen())
        m_port.close();
}

void QtSerialPort::setPortName(const QString &name)
{
    m_name = name;
    m_port.setPortName(name);
}

// As the user gave it ("/dev/ttyUSB0" stays whole; QSerialPort would say "ttyUSB0").
QString QtSerialPort::portName() const { return m_name; }

bool QtSerialPort::setBaudRate(qint32 baud)
{
    if (baud <= 0)
        return false;
    m_baud = baud;
    if (!m_port.isOpen())
        return true;
    // Non-standard rates (10400) go through termios2/BOTHER on Linux.
    return m_port.setBaudRate(baud);
}

qint32 QtSerialPort::baudRate() const { return m_baud; }

bool QtSerialPort::open()
{
    if (m_port.isOpen())
        return true;
    m_error = Error::None;
    m_errorString.clear();
    m_lostReported = false;
    m_lowLatency = false;
    if (!m_port.open(QIODevice::ReadWrite)) {
        // Most refusals are reported by onQtError. A device that is no
        // terminal (/dev/null, a plain file) is refused by Qt with an error
        // it calls unsupported, which says nothing: name it here.
        if (m_errorString.isEmpty()) {
            const QString backend = m_port.errorString();
            fail(Error::Other, backend.isEmpty() || m_port.error() == QSerialPort::UnsupportedOperationError
                                   ? u"%1 не є послідовним портом (пристрій не приймає налаштувань лінії)."_s.arg(portName())
                                   : u"Не вдалося відкрити порт %1: %2."_s.arg(portName(), backend));
        }
        return false;
    }
    bool ok = m_port.setBaudRate(m_baud) && m_port.setDataBits(QSerialPort::Data8)
        && m_port.setParity(QSerialPort::NoParity) && m_port.setStopBits(QSerialPort::OneStop)
        && m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!ok) {
        const QString why = m_port.errorString();
        m_port.close();
        fail(Error::Other, u"Порт %1 не приймає налаштування 8N1, %2 бод: %3"_s.arg(portName()).arg(m_baud).arg(why));
        return false;
    }
    applyModemLine(true, m_dtr);
    applyModemLine(false, m_rts);
    trySetLowLatency();
    // Qt 6.4 keeps whatever the line delivered before we opened it.
    m_port.clear(QSerialPort::AllDirections);
    return true;
}

void QtSerialPort::close()
{
    if (m_port.isOpen())
        m_port.close();
}

bool QtSerialPort::isOpen() const { return m_port.isOpen(); }

bool QtSerialPort::setDtr(bool on)
{
    m_dtr = on;
    return m_port.isOpen() ? applyModemLine(true, on) : true;
}

bool QtSerialPort::setRts(bool on)
{
    m_rts = on;
    return m_port.isOpen() ? applyModemLine(false, on) : true;
}

bool QtSerialPort::applyModemLine(bool dtr, bool on)
{
    const bool ok = dtr ? m_port.setDataTerminalReady(on) : m_port.setRequestToSend(on);
    if (!ok) {
        m_port.clearError();
        emit warning(u"Порт %1 не дозволяє змінити лінію %2 (псевдотермінал не має модемних ліній); роботу продовжено."_s
                         .arg(portName(), dtr ? u"DTR"_s : u"RTS"_s));
    }
    return ok;
}

void QtSerialPort::trySetLowLatency()
{
#ifdef Q_OS_LINUX
    // A USB adapter holds received bytes for up to its latency timer (16 ms
    // by default), which would delay every answer; ask the driver to pass
    // them on at once. A pseudo-terminal has no serial driver: nothing to do.
    const int fd = int(m_port.handle());
    serial_struct ss {};
    if (fd < 0 || ::ioctl(fd, TIOCGSERIAL, &ss) != 0)
        return;
    if (ss.flags & ASYNC_LOW_LATENCY) {
        m_lowLatency = true;
        return;
    }
    ss.flags |= ASYNC_LOW_LATENCY;
    if (::ioctl(fd, TIOCSSERIAL, &ss) == 0) {
        m_lowLatency = true;
        return;
    }
    emit warning(u"Порт %1 не дозволив режим низької затримки; відповіді можуть запізнюватися до 16 мс "
                 "(див. README: правило udev для latency_timer)."_s.arg(portName()));
#endif
}

void QtSerialPort::clear()
{
    if (!m_port.isOpen())
        return;
    pullPending();
    m_port.clear(QSerialPort::AllDirections);
}

qint64 QtSerialPort::write(const QByteArray &bytes)
{
    if (!m_port.isOpen())
        return -1;
    // A request goes straight to the line when nothing of an earlier one is
    // still queued: QSerialPort's buffered path arms a write notifier and
    // wakes the thread's event loop twice for every request. Whatever the
    // line does not take at once (a full output buffer, a failure) goes the
    // buffered way, which reports failures as the port's errors.
    qint64 done = 0;
#ifdef Q_OS_UNIX
    const int fd = int(m_port.handle());
    while (fd >= 0 && done < bytes.size() && m_port.bytesToWrite() == 0) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    if (done == bytes.size())
        return done;
#endif
    const qint64 n = m_port.write(bytes.constData() + done, bytes.size() - done);
    // The link may sleep right after writing; hand the bytes to the kernel now.
    if (m_port.isOpen())
        m_port.flush();
    return n < 0 ? (done > 0 ? done : -1) : done + n;
}

void QtSerialPort::pullPending() const
{
    if (!m_port.isOpen())
        return;
    ++m_pulling;
    m_port.waitForReadyRead(0);
    --m_pulling;
}

qint64 QtSerialPort::bytesAvailable() const
{
    pullPending();
    return m_port.isOpen() ? m_port.bytesAvailable() : 0;
}

QByteArray QtSerialPort::readAll()
{
    pullPending();
    return m_port.isOpen() ? m_port.readAll() : QByteArray();
}

QByteArray QtSerialPort::read(qint64 maxBytes)
{
    pullPending();
    return m_port.isOpen() ? m_port.read(maxBytes) : QByteArray();
}

bool QtSerialPort::waitForReadyRead(int msecs)
{
    if (!m_port.isOpen())
        return false;
    pullPending();
    if (m_port.bytesAvailable() > 0)
        return true;
    ++m_pulling;
    const bool got = m_port.waitForReadyRead(msecs);
    --m_pulling;
    return got && m_port.isOpen();
}

void QtSerialPort::onQtReadyRead()
{
    if (m_pulling == 0)
        emit readyRead();
}

void QtSerialPort::fail(Error error, const QString &reason)
{
    m_error = error;
    m_errorString = reason;
    emit errorOccurred(error, reason);
}

void QtSerialPort::reportLost(const QString &detail)
{
    if (m_lostReported)
        return;
    m_lostReported = true;
    // Closed before anyone hears of it, so a handler sees a closed port and
    // may open it again once the adapter is back.
    close();
    fail(Error::Lost, u"Зв`язок з портом %1 втрачено (%2)."_s.arg(portName(), detail));
}

void QtSerialPort::onQtError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::NoError:
        return;
    case QSerialPort::TimeoutError: // a wait that found nothing is not a failure
        m_port.clearError();
        return;
    case QSerialPort::DeviceNotFoundError:
        fail(Error::NotFound, portOpenMessage(examinePortFailure(error, m_port.errorString(), portName())));
        return;
    case QSerialPort::PermissionError:
    case QSerialPort::OpenError:
        fail(Error::Busy, portOpenMessage(examinePortFailure(error, m_port.errorString(), portName())));
        return;
    case QSerialPort::ResourceError:
        reportLost(u"адаптер від`єднано"_s);
        return;
    case QSerialPort::ReadError:
        reportLost(u"помилка читання"_s);
        return;
    case QSerialPort::WriteError:
        reportLost(u"помилка запису"_s);
        return;
    case QSerialPort::UnsupportedOperationError:
        // A modem-line change on a pseudo-terminal: applyModemLine warns.
        return;
    default:
        if (m_port.isOpen())
            reportLost(m_port.errorString());
        else
            fail(Error::Other, u"Помилка порту %1: %2"_s.arg(portName(), m_port.errorString()));
        return;
    }
}

} // namespace ventrak
