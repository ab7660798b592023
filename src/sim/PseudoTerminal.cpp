/*
 * Opens the descriptors the simulators talk through, either a new pseudo-terminal pair or a real
 * serial device, in raw and non-blocking mode. Each failing step turns errno into text first and
 * then closes what was already opened, so a failed call leaves no descriptor behind.
 */
#include "sim/PseudoTerminal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace ventrak::sim {

namespace {

// Reads errno, so call it before close() or anything else that may overwrite it.
QString sysError(const char *what)
{
    return u"%1: %2"_s.arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}

bool makeRaw(int fd)
{
    termios t {};
    if (::tcgetattr(fd, &t) != 0)
        return false;
    ::cfmakeraw(&t);
    // CLOCAL ignores the modem lines and CREAD enables the receiver.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CRTSCTS | CSTOPB | PARENB);
    // With both at 0 a read returns at once with whatever has arrived.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

} // namespace

PseudoTerminal::~PseudoTerminal() { close(); }

bool PseudoTerminal::create()
{
    // Lets create() be called again on the same object, as when a lost port comes back.
    close();
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) {
        m_error = sysError("posix_openpt");
        return false;
    }
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        m_error = sysError("grantpt/unlockpt");
        close();
        return false;
    }
    char name[256] = {};
    if (::ptsname_r(m_master, name, sizeof name) != 0) {
        m_error = sysError("ptsname");
        close();
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_slave < 0 || !makeRaw(m_slave)) {
        m_error = sysError("open pty slave");
        close();
        return false;
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    return true;
}

void PseudoTerminal::close()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    // Makes a second close() harmless, such as the destructor's after an explicit one.
    m_slave = m_master = -1;
}

int openRawSerial(const QString &path, int baud, QString *error)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (error)
            *error = sysError("open");
        return -1;
    }
    if (!makeRaw(fd) || !setRawSerialBaud(fd, baud)) {
        if (error)
            *error = sysError("termios");
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace ventrak::sim
