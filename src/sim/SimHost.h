#pragma once

#include "sim/SimDevice.h"
#include "sim/SimLine.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace ventrak::sim {

class InProcessSerialPort;

// Micros of the monotonic clock every in-process line runs on.
Micros steadyMicros();

// What a port and the bench's thread share about one line.
struct SimChannel {
    // Guarded by mutex: touched by the port's thread and the bench's thread.
    // Standard primitives rather than QMutex/QWaitCondition: a wait releases
    // and retakes the mutex where the thread checker can see it.
    std::mutex mutex;
    std::condition_variable arrived;
    QByteArray rx;
    InProcessSerialPort *port = nullptr;
    bool open = false;
    bool notifyPosted = false;
    bool lost = false;
    std::atomic<qint32> clientBaud {10400};

    // The bench's thread only.
    std::unique_ptr<SimDevice> device;
    std::unique_ptr<SimLine> line;
};

// Lives in the bench's thread: runs the devices and paces their bytes.
class SimHost : public QObject {
public:
    // latencyTimerUs > 0: bytes that arrived are handed to the port only at
    // multiples of it, as a USB adapter's latency timer hands them over; 0:
    // each within the millisecond it arrives (an adapter in low-latency mode).
    explicit SimHost(Micros latencyTimerUs = 0);
    void add(const std::shared_ptr<SimChannel> &channel);
    void clientBytes(const std::shared_ptr<SimChannel> &channel, const QByteArray &bytes, qint32 baud, Micros t);
    void opened(const std::shared_ptr<SimChannel> &channel, Micros t);
    // The adapter pulled out (the open port vanishes) or put back.
    void setPresent(const std::shared_ptr<SimChannel> &channel, bool present);
    void pump();

private:
    QTimer m_timer;
    Micros m_latencyTimerUs = 0;
    std::vector<std::shared_ptr<SimChannel>> m_channels;
};

} // namespace ventrak::sim
