#pragma once

#include "core/serial/SerialPort.h"

#include <QSerialPort>

namespace ventrak {

// A real serial line through QSerialPort: USB K-Line adapters, the gas
// controller's cable, and the pseudo-terminals of ventrak-sim.
//
// Bytes already waiting in the kernel are picked up by readAll(),
// bytesAvailable() and waitForReadyRead() even when the owning thread has not
// returned to its event loop (the connection procedures sleep between steps);
// readyRead is not emitted for bytes picked up that way.
class QtSerialPort final : public SerialPort {
    Q_OBJECT
public:
    explicit QtSerialPort(QObject *parent = nullptr);
    explicit QtSerialPort(const QString &name, QObject *parent = nullptr);
    ~QtSerialPort() override;

    void setPortName(const QString &name) override;
    QString portName() const override;
    bool setBaudRate(qint32 baud) override;
    qint32 baudRate() const override;

    bool open() override;
    void close() override;
    bool isOpen() const override;

    bool setDtr(bool on) override;
    bool setRts(bool on) override;

    void clear() override;
    qint64 write(const QByteArray &bytes) override;
    qint64 bytesAvailable() const override;
    QByteArray readAll() override;
    QByteArray read(qint64 maxBytes) override;
    bool waitForReadyRead(int msecs) override;
    bool gathersWhileAsleep() const override { return true; }

    Error lastError() const override { return m_error; }
    QString errorString() const override { return m_errorString; }

    // True when the adapter accepted low-latency mode at the last open.
    bool lowLatency() const { return m_lowLatency; }

private:
    void onQtError(QSerialPort::SerialPortError error);
    void onQtReadyRead();
    void pullPending() const;
    void fail(Error error, const QString &reason);
    void reportLost(const QString &detail);
    bool applyModemLine(bool dtr, bool on);
    void trySetLowLatency();

    mutable QSerialPort m_port;
    QString m_name;
    qint32 m_baud = 10400;
    bool m_dtr = false;
    bool m_rts = false;
    bool m_lowLatency = false;
    bool m_lostReported = false;
    mutable int m_pulling = 0;
    Error m_error = Error::None;
    QString m_errorString;
};

} // namespace ventrak
