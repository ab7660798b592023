#pragma once

#include "sim/EcuModel.h"
#include "sim/EngineAnswerLayout.h"
#include "sim/SimCar.h"
#include "sim/SimDevice.h"
#include "sim/SimFaults.h"
#include "sim/LogReplay.h"

#include <memory>

namespace ventrak::sim {

// The "Мікас" engine ECU behind its K-Line adapter: every byte the tester
// writes comes back as echo, then the ECU answers at the session's rate.
class EngineEcuSim final : public SimDevice {
public:
    struct Options {
        int answerDelayMs = 15; // pause between the request's last byte and the answer
        int sessionTimeoutMs = 5000; // a silent tester loses the session, the line drops to 10400
    };

    EngineEcuSim(std::shared_ptr<SimCar> car, EcuModel model);
    EngineEcuSim(std::shared_ptr<SimCar> car, EcuModel model, const Options &options);

    QString name() const override;
    qint32 baud() const override { return m_baud; }
    bool echoes() const override { return true; }
    QList<SimTransmission> hear(const QByteArray &bytes, Micros t) override;
    void hearNoise(Micros t) override;

    // Answers one complete request (checksum included) heard at time t: the
    // whole answer frame, or nothing. Exposed for the answer tables.
    QByteArray answer(const QByteArray &request, Micros t);

    // A negative answer (7F, conditionsNotCorrect) to every request of this service.
    void setRefusedService(int sid) { m_refusedService = sid; }
    // Diagnostics answers carry a recorded log's data instead of the car's.
    void setReplay(std::shared_ptr<LogReplay> replay) { m_replay = std::move(replay); }
    EcuModel model() const { return m_model; }
    bool inSession() const { return m_session; }
    struct TroubleCode {
        quint8 high, low, status;
    };
    QList<TroubleCode> storedCodes() const { return m_codes; }

private:
    std::shared_ptr<LogReplay> m_replay;
    QByteArray handle(quint8 sid, const QByteArray &data, Micros t);
    QByteArray control(const QByteArray &data, Micros t);
    EcuView view() const;
    void endSession();

    std::shared_ptr<SimCar> m_car;
    EcuModel m_model;
    Options m_options;
    qint32 m_baud = 10400;
    qint32 m_baudAfterAnswer = 0;
    bool m_session = false;
    bool m_calibrationStarted = false;
    int m_refusedService = -1;
    QByteArray m_rx;
    Micros m_lastByteAt = 0;
    Micros m_lastRequestAt = 0;
    QList<TroubleCode> m_codes;
    int m_g0xx = 128;
    int m_g0b = 256;
};

// K-Line answer frames as the ECU builds them.
QByteArray klineShortAnswer(quint8 sid, const QByteArray &data);
QByteArray klineLongAnswer(quint8 sid, const QByteArray &data);
QByteArray klineNegativeAnswer(quint8 sid, quint8 reason);

} // namespace ventrak::sim
