#pragma once

#include "sim/SimTypes.h"

#include <QString>

namespace ventrak::sim {

// A simulated device at the far end of a line. It gathers the bytes it hears
// into requests and answers them; the line (SimLine) paces what it says and
// applies the wire faults.
class SimDevice {
public:
    virtual ~SimDevice() = default;
    virtual QString name() const = 0;
    // The rate the device listens and talks at now.
    virtual qint32 baud() const = 0;
    // A K-Line adapter returns every byte the tester writes.
    virtual bool echoes() const = 0;
    // Bytes heard at baud(), the last of them complete at time t.
    virtual QList<SimTransmission> hear(const QByteArray &bytes, Micros t) = 0;
    // The tester talked at another rate: the device heard only noise.
    virtual void hearNoise(Micros t) = 0;
};

} // namespace ventrak::sim
