/*
 * Models a serial wire as a queue of bytes stamped with the time they finish arriving. What the
 * tester writes gets a start time, may be echoed, and is passed to the device; the answers go
 * through the faults and are queued one behind another. The reader then pulls whatever is due by
 * the time it gives. Whether the port is present is worked out from stored moments, and a lost
 * port stays lost until plugIn is called, whatever returnsAt says.
 */
#include "sim/SimLine.h"

#include <algorithm>

namespace ventrak::sim {

// The device is held by reference and must outlive the line.
SimLine::SimLine(SimDevice &device, const SimFaults &faults, quint32 seed)
    : m_device(device), m_faults(faults), m_rng(seed)
{
}

void SimLine::portOpened(Micros t)
{
    if (!m_firstOpen)
        m_firstOpen = t;
}

std::optional<Micros> SimLine::lostAt() const
{
    if (m_awaySince)
        return m_awaySince;
    if (!m_firstOpen)
        return std::nullopt;
    std::optional<Micros> at;
    const auto consider = [&](Micros t) {
        if (!at || t < *at)
            at = t;
    };
    // Once: a port that came back after it stays.
    const Micros lose = *m_firstOpen + Micros(m_faults.loseAfterMs) * kMicrosPerMs;
    if (m_faults.loseAfterMs >= 0 && (!m_backAt || lose > *m_backAt))
        consider(lose);
    // The period restarts at each return. With vanish=3000 and back=1000, a port opened at 0 goes
    // away at 3 s, is put back at 4 s and goes away again at 7 s.
    if (m_faults.vanishEveryMs > 0)
        consider(m_backAt.value_or(*m_firstOpen) + Micros(m_faults.vanishEveryMs) * kMicrosPerMs);
    return at;
}

std::optional<Micros> SimLine::returnsAt() const
{
    const auto at = lostAt();
    if (!at || m_faults.backAfterMs < 0)
        return std::nullopt;
    return *at + Micros(m_faults.backAfterMs) * kMicrosPerMs;
}

void SimLine::unplug(Micros t)
{
    // A loss that has already begun keeps its own moment, because returnsAt counts from it. m_away
    // makes repeated calls count once in the stats until plugIn.
    if (!isLost(t))
        m_awaySince = t;
    if (!m_away) {
        m_away = true;
        ++m_stats.unplugged;
    }
    m_wire.clear();
}

void SimLine::plugIn(Micros t)
{
    m_away = false;
    m_awaySince.reset();
    m_backAt = t;
    m_wire.clear();
    // Both directions start afresh, so new traffic does not wait for bytes that were lost on the
    // wire.
    m_clientTxFreeAt = m_deviceTxFreeAt = t;
}

QList<QByteArray> SimLine::takeSentAnswers() { return std::exchange(m_sent, {}); }

bool SimLine::isLost(Micros t) const
{
    const auto at = lostAt();
    return at && t >= *at;
}

bool SimLine::chance(double share)
{
    // Shares of 0 and 1 draw no random number, so a fault that is off leaves the random sequence
    // of the others unchanged.
    if (share <= 0)
        return false;
    if (share >= 1)
        return true;
    return std::uniform_real_distribution<double>(0, 1)(m_rng) < share;
}

QByteArray SimLine::noise()
{
    const int n = std::uniform_int_distribution<int>(1, 6)(m_rng);
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out.append(char(std::uniform_int_distribution<int>(0, 255)(m_rng)));
    return out;
}

void SimLine::clientSends(const QByteArray &bytes, qint32 clientBaud, Micros t)
{
    if (bytes.isEmpty() || isLost(t))
        return;
    portOpened(t);
    const Micros start = std::max(t, m_clientTxFreeAt);
    const Micros end = start + byteEndUs(bytes.size() - 1, clientBaud);
    m_clientTxFreeAt = end;
    if (m_faults.silence)
        return; // no adapter on the line: nothing comes back at all
    if (m_device.echoes())
        schedule({bytes, start, clientBaud, false});

    if (clientBaud != m_device.baud()) {
        m_device.hearNoise(end);
        return;
    }
    const QList<SimTransmission> answers = m_device.hear(bytes, end);
    // The device has already heard the request, so its state moves on even though its answers are
    // discarded.
    if (m_faults.echoOnly)
        return;
    for (const SimTransmission &tx : answers) {
        // Counted before the drop fault is applied, so lost answers count towards N too. plugIn
        // does not reset the count.
        ++m_answers;
        if (m_answers == m_faults.unplugAtAnswer) {
            // Pulled out while the request went out: not even its echo is heard.
            unplug(t);
            return;
        }
        if (m_answers == m_faults.unplugMidAnswer && tx.bytes.size() > 1) {
            SimTransmission half = tx;
            half.bytes = tx.bytes.left(tx.bytes.size() / 2);
            schedule(half);
            // The loss is set 2 ms after the last byte of the half, and the wire is not cleared,
            // so that half can still be read. Further answers to this request are abandoned.
            m_awaySince = m_deviceTxFreeAt + 2 * kMicrosPerMs;
            return;
        }
        sendAnswer(tx);
    }
}

void SimLine::sendAnswer(SimTransmission tx)
{
    if (chance(m_faults.drop)) {
        ++m_stats.dropped;
        return;
    }
    ++m_stats.answers;
    if (m_keepSent)
        m_sent.append(tx.bytes);
    if (m_faults.extraLatencyMs > 0)
        ++m_stats.delayed;
    tx.notBefore += Micros(m_faults.extraLatencyMs) * kMicrosPerMs;
    // Done before noise is added, so the spoiled byte is the answer's own last one. XOR with a
    // nonzero value is sure to change it.
    if (!tx.bytes.isEmpty() && chance(m_faults.badChecksum)) {
        tx.bytes[tx.bytes.size() - 1] = char(quint8(tx.bytes.back()) ^ 0x5A);
        ++m_stats.badChecksum;
    }
    const qsizetype clean = tx.bytes.size();
    if (chance(m_faults.garbageBefore))
        tx.bytes.prepend(noise());
    if (chance(m_faults.garbageAfter))
        tx.bytes.append(noise());
    if (tx.bytes.size() != clean)
        ++m_stats.garbage;

    if (tx.bytes.size() > 1 && chance(m_faults.split)) {
        ++m_stats.split;
        // Two to four pieces with pauses a receiver sees as separate arrivals.
        const int pieces = std::uniform_int_distribution<int>(2, int(std::min<qsizetype>(4, tx.bytes.size())))(m_rng);
        QList<qsizetype> cuts;
        // Cuts are distinct and lie inside the answer, so no piece is empty: 10 bytes cut at 3 and
        // 7 go out as 3, 4 and 3 bytes.
        while (cuts.size() < pieces - 1) {
            const qsizetype c = std::uniform_int_distribution<qsizetype>(1, tx.bytes.size() - 1)(m_rng);
            if (!cuts.contains(c))
                cuts.append(c);
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.append(tx.bytes.size());
        qsizetype from = 0;
        Micros at = tx.notBefore;
        for (qsizetype cut : cuts) {
            SimTransmission piece {tx.bytes.mid(from, cut - from), at, tx.baud, true};
            schedule(piece);
            at = m_deviceTxFreeAt + Micros(std::uniform_int_distribution<int>(5, 20)(m_rng)) * kMicrosPerMs;
            from = cut;
        }
        return;
    }
    schedule(tx);
}

void SimLine::schedule(const SimTransmission &tx)
{
    Micros start = tx.notBefore;
    if (tx.isAnswer) {
        // An answer waits for the one before it to finish. Echo skips this and keeps its own time,
        // so it does not hold answers back.
        start = std::max(start, m_deviceTxFreeAt);
        m_deviceTxFreeAt = start + byteEndUs(tx.bytes.size() - 1, tx.baud);
    }
    for (qsizetype i = 0; i < tx.bytes.size(); ++i) {
        const WireByte wb {start + byteEndUs(i, tx.baud), tx.baud, tx.bytes.at(i)};
        // Echo and answers rarely overlap; keep the queue ordered when they do.
        auto pos = std::upper_bound(m_wire.begin(), m_wire.end(), wb.at,
                                    [](Micros at, const WireByte &b) { return at < b.at; });
        m_wire.insert(pos, wb);
    }
}

QByteArray SimLine::takeArrived(Micros t, qint32 clientBaud)
{
    QByteArray out;
    while (!m_wire.empty() && m_wire.front().at <= t) {
        // For example, 0x81 sent at another rate is read as 0xBF: shifted right to 0x40, then
        // inverted.
        const WireByte &b = m_wire.front();
        // Read at the wrong rate a byte turns into framing noise.
        out.append(clientBaud > 0 && b.baud != clientBaud ? char(0xFF ^ quint8(b.byte) >> 1) : b.byte);
        m_wire.pop_front();
    }
    return out;
}

std::optional<Micros> SimLine::nextArrival() const
{
    if (m_wire.empty())
        return std::nullopt;
    return m_wire.front().at;
}

} // namespace ventrak::sim
