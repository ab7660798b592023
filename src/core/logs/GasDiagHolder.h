#pragma once

#include <QByteArray>

#include <mutex>

namespace ventrak {

// What the engine+gas log needs of the gas link: a copy of the last gas
// diagnostics answer (`gasLastDiagFrame`, checksum included) and whether the
// gas link's start has completed (`gasSessionRunning`). The gas worker writes
// it, the engine worker reads it; both under the one mutex.
class GasDiagHolder {
public:
    // Length of a whole gas diagnostics answer by data type (0 short, 1 extended).
    static constexpr int frameLength(int gasDiagType) { return gasDiagType == 1 ? 45 : 34; }

    void setFrame(const QByteArray &frame)
    {
        std::lock_guard lock(m_mutex);
        m_frame = frame;
    }
    QByteArray frame() const
    {
        std::lock_guard lock(m_mutex);
        return m_frame;
    }
    // Zero bytes of a whole answer's length, until the first real answer.
    void presetZeros(int gasDiagType) { setFrame(QByteArray(frameLength(gasDiagType), '\0')); }

    void setSessionRunning(bool running)
    {
        std::lock_guard lock(m_mutex);
        m_running = running;
    }
    bool sessionRunning() const
    {
        std::lock_guard lock(m_mutex);
        return m_running;
    }

private:
    mutable std::mutex m_mutex;
    QByteArray m_frame = QByteArray(frameLength(0), '\0');
    bool m_running = false;
};

} // namespace ventrak
