#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace ventrak {

// What a link needs of a serial line. A link owns exactly one port and
// uses it from its own worker thread only. Ports are always 8N1 without
// flow control.
class SerialPort : public QObject {
    Q_OBJECT
public:
    enum class Error {
        None,
        NotFound,     // no such device
        Busy,         // held by another program / permission denied
        Lost,         // adapter pulled out, read or resource error
        Other,
    };
    Q_ENUM(Error)

    using QObject::QObject;
    ~SerialPort() override = default;

    virtual void setPortName(const QString &name) = 0;
    virtual QString portName() const = 0;
    // Any rate, including the non-standard 10400 of K-Line.
    virtual bool setBaudRate(qint32 baud) = 0;
    virtual qint32 baudRate() const = 0;

    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Modem lines. A refused change (a pseudo-terminal has none) returns
    // false and is not fatal.
    virtual bool setDtr(bool on) = 0;
    virtual bool setRts(bool on) = 0;

    virtual void clear() = 0; // input and output buffers
    virtual qint64 write(const QByteArray &bytes) = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray readAll() = 0;
    virtual QByteArray read(qint64 maxBytes) = 0;
    // Block until at least one byte arrives or the time runs out.
    virtual bool waitForReadyRead(int msecs) = 0;
    // True when received bytes gather in the port while its thread sleeps (a
    // kernel buffer, a device served by another thread), so a reader may
    // sleep through bytes it knows are on their way and take them in one
    // read. A port that receives only through its thread's events says no.
    virtual bool gathersWhileAsleep() const { return false; }

    virtual Error lastError() const = 0;
    virtual QString errorString() const = 0;

signals:
    void readyRead();
    // Reported once per failure, with a readable reason naming the port.
    void errorOccurred(ventrak::SerialPort::Error error, const QString &reason);
    // A modem-line change that the device refused (not fatal).
    void warning(const QString &text);
};

} // namespace ventrak
