/*
 * Wraps a serial port so that a test can measure the calls made through it. Calls go down to the
 * inner port and its signals come back up as the wrapper's own, so users connect to the wrapper
 * alone. Only reads and writes touch the counters; a test can reset them, run an exchange and
 * compare.
 */
#pragma once

#include "core/serial/SerialPort.h"

#include <atomic>
#include <memory>

namespace ventrak::testing {

// A port that passes everything to another and counts how often its reader
// takes bytes out (readAll and read calls, whatever they bring) and how many
// requests were written: what a reader costs per exchange. Counters may be
// read from any thread.
class CountingPort final : public SerialPort {
public:
    // Takes ownership of the inner port, which must not be null: its signals are connected at
    // once.
    explicit CountingPort(std::unique_ptr<SerialPort> inner) : m_inner(std::move(inner))
    {
        connect(m_inner.get(), &SerialPort::readyRead, this, &SerialPort::readyRead);
        connect(m_inner.get(), &SerialPort::errorOccurred, this, &SerialPort::errorOccurred);
        connect(m_inner.get(), &SerialPort::warning, this, &SerialPort::warning);
    }

    int reads() const { return m_reads.load(); }
    int writes() const { return m_writes.load(); }
    // The two stores are separate, so reset between exchanges; a call landing between them could
    // leave one counter cleared and the other not.
    void resetCounts()
    {
        m_reads.store(0);
        m_writes.store(0);
    }

    void setPortName(const QString &name) override { m_inner->setPortName(name); }
    QString portName() const override { return m_inner->portName(); }
    bool setBaudRate(qint32 baud) override { return m_inner->setBaudRate(baud); }
    qint32 baudRate() const override { return m_inner->baudRate(); }
    bool open() override { return m_inner->open(); }
    void close() override { m_inner->close(); }
    bool isOpen() const override { return m_inner->isOpen(); }
    bool setDtr(bool on) override { return m_inner->setDtr(on); }
    bool setRts(bool on) override { return m_inner->setRts(on); }
    void clear() override { m_inner->clear(); }
    qint64 write(const QByteArray &bytes) override
    {
        // Counted before forwarding, so a failed write counts too, and one call adds one whatever
        // its size.
        ++m_writes;
        return m_inner->write(bytes);
    }
    qint64 bytesAvailable() const override { return m_inner->bytesAvailable(); }
    QByteArray readAll() override
    {
        ++m_reads;
        return m_inner->readAll();
    }
    QByteArray read(qint64 maxBytes) override
    {
        ++m_reads;
        return m_inner->read(maxBytes);
    }
    // Waiting adds nothing to the counts, nor do reads the inner port makes on itself.
    bool waitForReadyRead(int msecs) override { return m_inner->waitForReadyRead(msecs); }
    bool gathersWhileAsleep() const override { return m_inner->gathersWhileAsleep(); }
    Error lastError() const override { return m_inner->lastError(); }
    QString errorString() const override { return m_inner->errorString(); }

private:
    std::unique_ptr<SerialPort> m_inner;
    std::atomic<int> m_reads{0};
    std::atomic<int> m_writes{0};
};

} // namespace ventrak::testing
