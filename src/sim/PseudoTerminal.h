#pragma once

#include <QString>

namespace ventrak::sim {

// The device end of a new pseudo-terminal: the client opens slavePath() as
// if it were a serial port. The slave is kept open here too, so the master
// stays readable while no client has it open; both are in raw mode.
class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    // Creates the pair; false with errorString() on failure.
    bool create();
    // Closes both ends: a client sees its port vanish.
    void close();

    int masterFd() const { return m_master; }
    // The device end's own handle on the slave (shares the client's line settings).
    int slaveFd() const { return m_slave; }
    QString slavePath() const { return m_slavePath; }
    bool isOpen() const { return m_master >= 0; }
    QString errorString() const { return m_error; }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_error;
};

// Opens a real serial device for the simulators: raw 8N1, no flow control,
// non-blocking. Returns -1 and sets *error on failure.
int openRawSerial(const QString &path, int baud, QString *error);
// Any rate, including 10400, through termios2 on Linux.
bool setRawSerialBaud(int fd, int baud);
// The output rate the line is set to, or -1.
int rawSerialBaud(int fd);

} // namespace ventrak::sim
