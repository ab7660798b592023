#pragma once

#include "core/serial/SerialPort.h"

#include <QMutex>

#include <atomic>
#include <functional>
#include <memory>

namespace ventrak::testing {

// A port that can be pulled out while the link runs, like a USB adapter:
// from pull() on nothing is written or read and it cannot be opened again,
// until plugIn() puts it back.
class PullablePort final : public SerialPort {
public:
    explicit PullablePort(std::unique_ptr<SerialPort> inner) : m_inner(std::move(inner))
    {
        connect(m_inner.get(), &SerialPort::readyRead, this, [this] {
            if (!m_pulled)
                emit readyRead();
        });
    }
    void pull() { m_pulled = true; }
    void plugIn() { m_pulled = false; }
    // The next `count` requests for which `lost` holds vanish on the way:
    // the device never sees them, so they go unanswered. Any thread.
    void loseWrites(std::function<bool(const QByteArray &)> lost, int count)
    {
        QMutexLocker lock(&m_loseMutex);
        m_lost = std::move(lost);
        m_lostCount = count;
    }

    void setPortName(const QString &name) override { m_inner->setPortName(name); }
    QString portName() const override { return m_inner->portName(); }
    bool setBaudRate(qint32 baud) override { return m_inner->setBaudRate(baud); }
    qint32 baudRate() const override { return m_inner->baudRate(); }
    bool open() override { return !m_pulled && m_inner->open(); }
    void close() override { m_inner->close(); }
    bool isOpen() const override { return !m_pulled && m_inner->isOpen(); }
    bool setDtr(bool on) override { return m_inner->setDtr(on); }
    bool setRts(bool on) override { return m_inner->setRts(on); }
    void clear() override { m_inner->clear(); }
    qint64 write(const QByteArray &bytes) override
    {
        if (m_pulled)
            return -1;
        {
            QMutexLocker lock(&m_loseMutex);
            if (m_lostCount > 0 && m_lost && m_lost(bytes)) {
                --m_lostCount;
                return bytes.size();
            }
        }
        return m_inner->write(bytes);
    }
    qint64 bytesAvailable() const override { return m_pulled ? 0 : m_inner->bytesAvailable(); }
    QByteArray readAll() override { return m_pulled ? QByteArray() : m_inner->readAll(); }
    QByteArray read(qint64 maxBytes) override { return m_pulled ? QByteArray() : m_inner->read(maxBytes); }
    bool waitForReadyRead(int msecs) override { return !m_pulled && m_inner->waitForReadyRead(msecs); }
    bool gathersWhileAsleep() const override { return m_inner->gathersWhileAsleep(); }
    Error lastError() const override { return m_pulled ? Error::Lost : m_inner->lastError(); }
    QString errorString() const override
    {
        return m_pulled ? portName() + QStringLiteral(": пристрій від'єднано") : m_inner->errorString();
    }

private:
    std::unique_ptr<SerialPort> m_inner;
    std::atomic<bool> m_pulled{false};
    QMutex m_loseMutex;
    std::function<bool(const QByteArray &)> m_lost;
    int m_lostCount = 0;
};

} // namespace ventrak::testing
