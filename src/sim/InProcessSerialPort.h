#pragma once

#include "core/serial/SerialPort.h"

#include <memory>

namespace ventrak::sim {

struct SimChannel;
class SimBench;

// A serial port whose far end is a simulated device served by a SimBench's
// thread. The port belongs to the thread that uses it (a link worker moves
// it there); bytes travel with the line's timing, 10 bit times a byte.
class InProcessSerialPort final : public SerialPort {
public:
    InProcessSerialPort(std::shared_ptr<SimBench> bench, std::shared_ptr<SimChannel> channel, const QString &name);
    ~InProcessSerialPort() override;

    void setPortName(const QString &name) override { m_name = name; }
    QString portName() const override { return m_name; }
    bool setBaudRate(qint32 baud) override;
    qint32 baudRate() const override;

    bool open() override;
    void close() override;
    bool isOpen() const override;

    // A simulated line has no modem lines to refuse: the change is kept.
    bool setDtr(bool on) override;
    bool setRts(bool on) override;
    bool dtr() const { return m_dtr; }

    void clear() override;
    qint64 write(const QByteArray &bytes) override;
    qint64 bytesAvailable() const override;
    QByteArray readAll() override;
    QByteArray read(qint64 maxBytes) override;
    bool waitForReadyRead(int msecs) override;
    // The bench's thread keeps delivering while the port's thread sleeps.
    bool gathersWhileAsleep() const override { return true; }

    Error lastError() const override { return m_error; }
    QString errorString() const override { return m_errorString; }

    // Called on the port's thread by the bench.
    void deliverArrived();
    void deliverLost();

private:
    std::shared_ptr<SimBench> m_bench;
    std::shared_ptr<SimChannel> m_channel;
    QString m_name;
    bool m_dtr = false;
    bool m_rts = false;
    Error m_error = Error::None;
    QString m_errorString;
};

} // namespace ventrak::sim
