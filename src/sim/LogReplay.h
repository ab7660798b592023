#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace ventrak {
class LogFile;
}

namespace ventrak::sim {

// A diagnostic log played back by the simulated devices: each diagnostics
// request is answered with the data of the next record (the engine part to
// the ECU, the gas part to the gas controller), so a recorded drive comes
// back in the live windows record by record. At the end it starts again
// (loop) or keeps answering with the last record. Shared by both devices.
class LogReplay {
public:
    LogReplay();
    ~LogReplay();
    bool open(const QString &path, bool loop, QString *error);

    // The ECU model the log was recorded from (0..3); nullopt for gas-only logs.
    std::optional<int> ecuType() const;
    bool hasEngine() const;
    bool hasGas() const;
    // Data of a diagnostics answer from frame position 13 (extended) or 12
    // (normal; position 12 is not in a log and comes from `position12`);
    // nullopt when the log holds no answer of that kind.
    std::optional<QByteArray> engineData(bool extended, char position12);
    // Gas diagnostics data from frame position 6 for the short (false) or
    // extended (true) answer; nullopt when the log holds no such answer.
    std::optional<QByteArray> gasData(bool extended);

private:
    QByteArray next(int &index);

    std::unique_ptr<LogFile> m_log;
    bool m_loop = false;
    std::mutex m_mutex;
    int m_engineIndex = 0;
    int m_gasIndex = 0;
};

} // namespace ventrak::sim
