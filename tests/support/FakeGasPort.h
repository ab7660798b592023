#pragma once

// A scripted gas controller behind a SerialPort, for link tests: it answers
// the requests the link sends, with faults on request. It lives in the link's
// worker thread; the test reads what was written through a lock.

#include "core/protocol/GasLineFrame.h"
#include "core/serial/SerialPort.h"

#include <QMutex>
#include <QTimer>
#include <atomic>
#include <functional>

namespace ventrak::test {

struct FakeGasScript {
    int speedAnswerCode = -1;      // -1: answer the code requested
    bool corruptSpeedAnswer = false;
    int silentAnswers = 0;         // the next N requests (after the speed) get no answer
    int corruptAnswers = 0;        // the next N answers carry a wrong checksum
    bool splitAnswers = false;     // answers arrive in two pieces
    bool changeWrittenBlock = false; // a memory write is answered with other data
    int answerDelayMs = 1;
    bool failOpen = false;
    // Every answer but the speed answer, as it goes on the line: noise
    // around it, a second answer after it (identity when empty).
    std::function<QByteArray(const QByteArray &answer)> wire;
    // Split what goes on the line at this byte, the rest 3 ms later (none when
    // negative); counted over the answers after the speed answer.
    std::function<int(int answerIndex)> cutAt;
};

class FakeGasPort final : public SerialPort {
public:
    explicit FakeGasPort(FakeGasScript script = {}) : m_script(script)
    {
        for (int i = 0; i < m_memory.size(); ++i)
            m_memory[i] = static_cast<char>(i);
    }

    void setPortName(const QString &name) override { m_name = name; }
    QString portName() const override { return m_name; }
    bool setBaudRate(qint32 baud) override
    {
        QMutexLocker lock(&m_mutex);
        m_baud = baud;
        m_bauds.append(baud);
        return true;
    }
    qint32 baudRate() const override { return m_baud; }
    bool open() override
    {
        QMutexLocker lock(&m_mutex);
        ++m_opens;
        if (m_script.failOpen || m_unplugged)
            return false;
        m_open = true;
        return true;
    }
    void close() override
    {
        QMutexLocker lock(&m_mutex);
        if (m_open)
            ++m_closes;
        m_open = false;
        m_rx.clear();
    }
    bool isOpen() const override { return m_open; }
    bool setDtr(bool) override { return true; }
    bool setRts(bool) override { return true; }
    void clear() override
    {
        QMutexLocker lock(&m_mutex);
        m_rx.clear();
        ++m_clears;
    }
    qint64 write(const QByteArray &bytes) override
    {
        QByteArray answer;
        {
            QMutexLocker lock(&m_mutex);
            if (!m_open)
                return -1;
            m_writes.append(bytes);
            m_writeBauds.append(m_baud);
            answer = respond(bytes);
        }
        if (answer.isEmpty())
            return bytes.size();
        if (m_script.wire && static_cast<std::uint8_t>(bytes.at(3)) != 0x11) {
            const QByteArray line = m_script.wire(answer);
            const int cut = m_script.cutAt ? m_script.cutAt(m_answerIndex++) : -1;
            if (cut > 0 && cut < line.size()) {
                // Both pieces come before the link's next request could go
                // out, however slow the machine: a piece arriving after it
                // would be a stray frame on the next exchange, a different case.
                deliverInPieces({line.left(cut), line.mid(cut)}, m_script.answerDelayMs);
            } else {
                deliver(line, m_script.answerDelayMs);
            }
            return bytes.size();
        }
        if (m_script.splitAnswers && answer.size() > 3) {
            deliver(answer.left(3), m_script.answerDelayMs);
            deliver(answer.mid(3), m_script.answerDelayMs + 3);
        } else {
            deliver(answer, m_script.answerDelayMs);
        }
        return bytes.size();
    }
    qint64 bytesAvailable() const override { return m_rx.size(); }
    QByteArray readAll() override
    {
        QMutexLocker lock(&m_mutex);
        QByteArray out = m_rx;
        m_rx.clear();
        return out;
    }
    QByteArray read(qint64 maxBytes) override
    {
        QMutexLocker lock(&m_mutex);
        QByteArray out = m_rx.left(maxBytes);
        m_rx.remove(0, out.size());
        return out;
    }
    bool waitForReadyRead(int) override { return !m_rx.isEmpty(); }
    Error lastError() const override { return m_script.failOpen || m_unplugged ? Error::NotFound : Error::None; }
    QString errorString() const override
    {
        return m_script.failOpen || m_unplugged ? QStringLiteral("no such port") : QString();
    }

    // The adapter pulled out: the open port closes and says so, and opening
    // fails until plugIn(). The port's thread only.
    void pullOut()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_unplugged = true;
            m_open = false;
            m_rx.clear();
        }
        emit errorOccurred(Error::Lost, QStringLiteral("COM7: пристрій від'єднано"));
    }
    void plugIn() { m_unplugged = false; }

    // Test side.
    QList<QByteArray> writes() const
    {
        QMutexLocker lock(&m_mutex);
        return m_writes;
    }
    QList<qint32> writeBauds() const
    {
        QMutexLocker lock(&m_mutex);
        return m_writeBauds;
    }
    int opens() const
    {
        QMutexLocker lock(&m_mutex);
        return m_opens;
    }
    int closes() const
    {
        QMutexLocker lock(&m_mutex);
        return m_closes;
    }
    QByteArray memory(int address, int count) const
    {
        QMutexLocker lock(&m_mutex);
        return m_memory.mid(address, count);
    }
    void setScript(const FakeGasScript &s)
    {
        QMutexLocker lock(&m_mutex);
        m_script = s;
    }

private:
    static QByteArray frame(std::initializer_list<int> head, const QByteArray &data = {})
    {
        QByteArray f;
        for (int b : head)
            f.append(static_cast<char>(b));
        f += data;
        f[0] = static_cast<char>(0x80 + f.size() - 3);
        return gasline::withChecksum(f);
    }

    // Pieces handed over one after another in one wake-up, each announced.
    // They all reached the port together, so a purge the link makes while
    // handling one of them (before its next request) takes the rest too, as
    // the driver's buffer would: on a slow machine the link may send within
    // the same wake-up.
    void deliverInPieces(const QList<QByteArray> &pieces, int delayMs)
    {
        QTimer::singleShot(delayMs, this, [this, pieces] {
            int purges = 0;
            {
                QMutexLocker lock(&m_mutex);
                purges = m_clears;
            }
            for (const QByteArray &piece : pieces) {
                {
                    QMutexLocker lock(&m_mutex);
                    if (!m_open || m_clears != purges)
                        return;
                    m_rx += piece;
                }
                emit readyRead();
            }
        });
    }

    void deliver(const QByteArray &bytes, int delayMs) { deliverInPieces({bytes}, delayMs); }

    QByteArray respond(const QByteArray &req)
    {
        if (req.size() < 5 || !gasline::isValidFrame(req))
            return {};
        const int service = static_cast<std::uint8_t>(req.at(3));
        const int sub = static_cast<std::uint8_t>(req.at(4));
        QByteArray answer;
        if (service == 0x11) {
            const int code = m_script.speedAnswerCode >= 0 ? m_script.speedAnswerCode : 0xF0 + sub;
            answer = frame({0, 0xF1, 0x10, 0x11, code});
            if (m_script.corruptSpeedAnswer)
                answer[answer.size() - 1] = static_cast<char>(answer.back() ^ 0x5A);
            return answer;
        }
        if (m_script.silentAnswers > 0) {
            --m_script.silentAnswers;
            return {};
        }
        if (service == 0x01) {
            answer = frame({0, 0xF1, 0x10, 0x01, 155}, QByteArrayLiteral("GBO-4") + QByteArray("\x02\x07", 2));
        } else if (service == 0x21) {
            const int dataBytes = sub == 0x01 ? 39 : 28;
            QByteArray data(dataBytes, '\0');
            for (int i = 0; i < dataBytes; ++i)
                data[i] = static_cast<char>(m_diagCounter + i);
            ++m_diagCounter;
            answer = frame({0, 0xF1, 0x10, 0x21, sub}, data);
        } else if (service == 0x31 && req.size() >= 9) {
            const int address = (static_cast<std::uint8_t>(req.at(5)) << 8) | static_cast<std::uint8_t>(req.at(6));
            const int count = static_cast<std::uint8_t>(req.at(7)) & 0x7F;
            if (sub == 0x01) {
                const QByteArray data = req.mid(8, count);
                m_memory.replace(address, data.size(), data);
            }
            QByteArray block = m_memory.mid(address, count);
            if (sub == 0x01 && m_script.changeWrittenBlock && !block.isEmpty())
                block[0] = static_cast<char>(block.at(0) ^ 0x01);
            answer = frame({0, 0xF1, 0x10, 0x31, sub}, block);
        } else if (service == 0x41) {
            answer = frame({0, 0xF1, 0x10, 0x41, static_cast<std::uint8_t>(req.at(5)), 1, 0x00, 0x05});
        } else if (service == 0x61 || service == 0x71 || service == 0x81 || service == 0x91) {
            answer = frame({0, 0xF1, 0x10, service, sub, static_cast<std::uint8_t>(req.at(5)),
                            static_cast<std::uint8_t>(req.at(6))});
        }
        if (!answer.isEmpty() && m_script.corruptAnswers > 0) {
            --m_script.corruptAnswers;
            answer[answer.size() - 1] = static_cast<char>(answer.back() ^ 0x5A);
        }
        return answer;
    }

    mutable QMutex m_mutex;
    FakeGasScript m_script;
    QString m_name;
    qint32 m_baud = 0;
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_unplugged{false};
    QByteArray m_rx;
    QByteArray m_memory = QByteArray(512, '\0');
    int m_diagCounter = 0;
    int m_answerIndex = 0;
    QList<QByteArray> m_writes;
    QList<qint32> m_writeBauds;
    QList<qint32> m_bauds;
    int m_opens = 0;
    int m_closes = 0;
    int m_clears = 0; // seen by deliveries under way
};

} // namespace ventrak::test
