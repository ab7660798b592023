#pragma once

#include "sim/SimCar.h"
#include "sim/SimDevice.h"
#include "sim/LogReplay.h"

#include <array>
#include <memory>

namespace ventrak::sim {

// The gas injection controller on its own serial line: no echo, speed
// negotiation at 9600, then the session's rate.
class GasControllerSim final : public SimDevice {
public:
    static constexpr int kMemorySize = 0x200;

    struct Options {
        int answerDelayMs = 5;
    };

    explicit GasControllerSim(std::shared_ptr<SimCar> car);
    GasControllerSim(std::shared_ptr<SimCar> car, const Options &options);

    QString name() const override;
    qint32 baud() const override { return m_baud; }
    bool echoes() const override { return false; }
    QList<SimTransmission> hear(const QByteArray &bytes, Micros t) override;
    void hearNoise(Micros t) override;

    // Answers one complete request (checksum included) heard at time t.
    QByteArray answer(const QByteArray &request, Micros t);

    void setRefusedService(int sid) { m_refusedService = sid; }
    // Diagnostics answers carry a recorded log's data instead of the car's.
    void setReplay(std::shared_ptr<LogReplay> replay) { m_replay = std::move(replay); }
    const QByteArray &memory() const { return m_memory; }
    // The factory settings: parameter page, configuration and the ten maps.
    static QByteArray defaultMemory();

private:
    QByteArray handle(quint8 sid, const QByteArray &data, Micros t);
    QByteArray memoryService(const QByteArray &data);
    QByteArray outputService(const QByteArray &data, Micros t);
    QByteArray coefficientService(quint8 sid, const QByteArray &data);
    void updateMixture();

    std::shared_ptr<SimCar> m_car;
    Options m_options;
    qint32 m_baud = 9600;
    QByteArray m_memory;
    QByteArray m_rx;
    Micros m_lastByteAt = 0;
    int m_refusedService = -1;
    std::shared_ptr<LogReplay> m_replay;
    bool m_external = false;
    // Online coefficients by gas pressure, gas temperature, absolute pressure, engine speed.
    struct Coefficient {
        int state = 0;
        int value = 1024;
    };
    std::array<Coefficient, 4> m_coefficients;
};

// Gas answer frames: 0x80 + n, F1, 10, the request's service, then data.
QByteArray gasAnswer(quint8 sid, const QByteArray &data);

} // namespace ventrak::sim
