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
        QString path;
        bool realPort = false;
        qint32 portBaud = 0;
        bool gone = false;
    };

    ~LineServer();
    // On a new pseudo-terminal; false with *error on failure.
    bool addOnPty(const QString &label, std::unique_ptr<SimDevice> device, const SimFaults &faults, quint32 seed,
                  QString *error);
    // On a real serial device.
    bool addOnPort(const QString &label, const QString &path, std::unique_ptr<SimDevice> device,
                   const SimFaults &faults, quint32 seed, QString *error);
    const std::vector<std::unique_ptr<Endpoint>> &endpoints() const { return m_endpoints; }

    // Runs until stopFd becomes readable (a signal arrived). Lost ports are
    // reported through onLost.
    int run(int stopFd, const std::function<void(const Endpoint &)> &onLost);

private:
    void service(Endpoint &e, Micros now);
    std::vector<std::unique_ptr<Endpoint>> m_endpoints;
};

} // namespace ventrak::sim
