#pragma once

#include "sim/PseudoTerminal.h"
#include "sim/SimLine.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace ventrak::sim {

// Serves simulated devices on pseudo-terminals or real serial ports until
// stopped: the engine of ventrak-sim. Bytes are paced at the rate the
// device's protocol state implies (a pseudo-terminal has no rate of its own).
class LineServer {
public:
    struct Endpoint {
        QString label;                  // "engine", "gas"
        std::unique_ptr<SimDevice> device;
        std::unique_ptr<SimLine> line;
        std::unique_ptr<PseudoTerminal> pty; // or a real port:
        int fd = -1;
        QString path;      // what the client opens: the stable link when there is one
        QString linkPath;  // a symbolic link kept pointing at the current pseudo-terminal
        bool realPort = false;
        qint32 portBaud = 0;
        bool gone = false;
    };

    ~LineServer();
    // On a new pseudo-terminal; false with *error on failure. With linkPath,
    // a symbolic link there names the pseudo-terminal, is removed while the
    // port is away and points at a new one when it comes back (a pseudo-
    // terminal cannot be made again at the same path), like a USB adapter's
    // device node.
    bool addOnPty(const QString &label, std::unique_ptr<SimDevice> device, const SimFaults &faults, quint32 seed,
                  QString *error, const QString &linkPath = {});
    // On a real serial device.
    bool addOnPort(const QString &label, const QString &path, std::unique_ptr<SimDevice> device,
                   const SimFaults &faults, quint32 seed, QString *error);
    const std::vector<std::unique_ptr<Endpoint>> &endpoints() const { return m_endpoints; }

    // Every answer that goes out is written to this file as a line
    // "LABEL HEX" (clean, before checksum faults and noise) as it is sent.
    bool setSentLog(const QString &path, QString *error);

    // Runs until stopFd becomes readable (a signal arrived). Lost ports are
    // reported through onLost, ports that came back through onBack.
    int run(int stopFd, const std::function<void(const Endpoint &)> &onLost,
            const std::function<void(const Endpoint &)> &onBack = {});

private:
    void service(Endpoint &e, Micros now);
    bool comeBack(Endpoint &e, Micros now);
    void logSent(Endpoint &e);
    int m_sentLog = -1;
    std::vector<std::unique_ptr<Endpoint>> m_endpoints;
};

} // namespace ventrak::sim
