#pragma once

#include "sim/SimDevice.h"
#include "sim/SimFaults.h"

#include <deque>
#include <optional>
#include <random>

namespace ventrak::sim {

// The wire between a tester's port and a simulated device, driven by time
// given from outside (a real clock in ventrak-sim and the in-process port, a
// virtual one in tests). Every byte takes 10 bit times at the rate it is sent
// at; the wire faults are applied to the device's answers here.
// Not thread-safe: one thread drives a line.
class SimLine {
public:
    SimLine(SimDevice &device, const SimFaults &faults = {}, quint32 seed = 1);

    SimDevice &device() { return m_device; }
    const SimFaults &faults() const { return m_faults; }
    void setFaults(const SimFaults &faults) { m_faults = faults; }

    // The tester's port opened at time t: a lost-port fault counts from the first one.
    void portOpened(Micros t);
    // The tester wrote bytes at time t at its rate clientBaud.
    void clientSends(const QByteArray &bytes, qint32 clientBaud, Micros t);
    // Bytes that have reached the tester by time t. With clientBaud > 0 a byte
    // sent at another rate arrives garbled; 0 takes every byte as sent (a
    // pseudo-terminal has no rate).
    QByteArray takeArrived(Micros t, qint32 clientBaud = 0);
    // Time the next byte reaches the tester, if any is on its way.
    std::optional<Micros> nextArrival() const;
    // The port is away at time t (lost-port, unplug and vanish faults, or unplugged).
    bool isLost(Micros t) const;
    // When the port is away next (or has been since).
    std::optional<Micros> lostAt() const;
    // When a port that is away comes back by itself (back=MS), if it does.
    std::optional<Micros> returnsAt() const;
    // The adapter pulled out now / put back now: bytes on their way are lost,
    // the device keeps its state (it never lost power).
    void unplug(Micros t);
    void plugIn(Micros t);
    // Answers the device gave and that went out on the line, clean (before
    // checksum faults and noise), in order; taken by whoever logs them.
    QList<QByteArray> takeSentAnswers();
    // What the faults did so far (a soak's summary).
    struct Stats {
        int answers = 0, dropped = 0, badChecksum = 0, split = 0, garbage = 0, delayed = 0, unplugged = 0;
    };
    const Stats &stats() const { return m_stats; }
    void setKeepSentAnswers(bool on) { m_keepSent = on; }

private:
    struct WireByte {
        Micros at;
        qint32 baud;
        char byte;
    };
    void schedule(const SimTransmission &tx);
    void sendAnswer(SimTransmission tx);
    bool chance(double share);
    QByteArray noise();

    SimDevice &m_device;
    SimFaults m_faults;
    std::mt19937 m_rng;
    std::deque<WireByte> m_wire; // sorted by arrival time
    Micros m_clientTxFreeAt = 0;
    Micros m_deviceTxFreeAt = 0;
    std::optional<Micros> m_firstOpen;
    std::optional<Micros> m_awaySince; // unplugged (fault or by hand) and not back yet
    std::optional<Micros> m_backAt;    // when it last came back
    int m_answers = 0;
    bool m_keepSent = false;
    QList<QByteArray> m_sent;
    Stats m_stats;
    bool m_away = false;
};

} // namespace ventrak::sim
