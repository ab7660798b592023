#pragma once

// A scripted K-Line line for link tests: echoes every byte written (as the
// adapter does) and answers like a small ECU, with hooks to stay silent,
// split answers, corrupt them or lose the port.

#include "core/engine/KLine.h"
#include "core/serial/SerialPort.h"

#include "core/protocol/KLineFrame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <mutex>

namespace ventrak::testing {

// Everything a test wants to look at afterwards, shared with the port
// (which lives in the link's thread).
struct LineRecord {
    std::mutex mutex;
    QList<QByteArray> written;
    QList<qint64> writtenAtMs;
    QList<QPair<bool, qint64>> dtrChanges; // state, ms
    QList<qint32> bauds;
    int opens = 0;
    int closes = 0;

    QList<QByteArray> writes()
    {
        std::lock_guard lock(mutex);
        return written;
    }
    int count(const QByteArray &request)
    {
        std::lock_guard lock(mutex);
        return int(written.count(request));
    }
};

struct EcuBehaviour {
    bool adapterPresent = true;   // echo
    bool ecuAnswers = true;       // StartCommunication answered with C1
    std::atomic<bool> silent{false};  // no answers to anything (echo stays)
    std::atomic<bool> openFails{false};
    QByteArray ident92 = "MIKAS 11.3 J7EQ";
    int extendedDataBytes = 116;
    // Answer pieces: 1 = whole; otherwise split into this many parts.
    std::atomic<int> splitInto{1};
    std::atomic<int> corruptNext{0}; // corrupt the checksum of the next N answers
    std::atomic<int> negativeNext{0};
    std::atomic<int> storedCodes{0};
    std::atomic<int> dataSeed{0};
    // Pause between the pieces of a split answer.
    std::atomic<int> pieceDelayMs{1};
    // What goes on the line for a request instead of the echo and the answer
    // (noise around them, a second answer); `answers` counts the requests
    // answered so far. Set before the link starts.
    std::function<QByteArray(const QByteArray &request, const QByteArray &echoAndAnswer)> wire;
    // The line cut in two at this byte (of what `wire` made), the second
    // piece a pause later; none when negative.
    std::function<int(const QByteArray &request)> cutAt;
    // The adapter pulled out while this request is answered: this many bytes
    // of the echo and the answer come back first (0: none at all); none when
    // negative. Called in the link's thread; set before the link starts.
    std::function<int(const QByteArray &request)> pullOutAt;
    // A special answer for some requests (non-empty result wins); set while
    // the link runs, so it is kept under a mutex.
    void setOverride(std::function<QByteArray(const QByteArray &)> f)
    {
        std::lock_guard lock(overrideMutex);
        overrideFn = std::move(f);
    }
    QByteArray overridden(const QByteArray &request)
    {
        std::lock_guard lock(overrideMutex);
        return overrideFn ? overrideFn(request) : QByteArray();
    }

private:
    std::mutex overrideMutex;
    std::function<QByteArray(const QByteArray &)> overrideFn;
};

inline QByteArray ecuAnswer(const QByteArray &answerBody) // F1 10 SID... with the short header
{
    QByteArray m;
    m.append(char(0x80 + answerBody.size()));
    m.append(char(0xF1));
    m.append(char(0x10));
    m.append(answerBody);
    return kline::withChecksum(m);
}

inline QByteArray ecuAnswerWithLength(const QByteArray &answerBody)
{
    QByteArray m = QByteArray::fromHex("80F110");
    m.append(char(answerBody.size()));
    m.append(answerBody);
    return kline::withChecksum(m);
}

inline QByteArray extendedData(int bytes, int seed)
{
    QByteArray d;
    for (int i = 0; i < bytes; ++i)
        d.append(char((seed + i * 7) & 0xFF));
    return d;
}

inline QByteArray answerFor(const QByteArray &req, EcuBehaviour &b)
{
    if (QByteArray o = b.overridden(req); !o.isEmpty())
        return o;
    if (b.negativeNext.load() > 0 && req != kline::startCommunication()) {
        b.negativeNext.fetch_sub(1);
        QByteArray body = QByteArray::fromHex("7F");
        body.append(req.at(3));
        body.append(char(0x22));
        return ecuAnswer(body);
    }
    const auto sid = static_cast<unsigned char>(req.at(3));
    if (req == kline::startCommunication())
        return b.ecuAnswers ? ecuAnswer(QByteArray::fromHex("C1EF8F")) : ecuAnswer(QByteArray::fromHex("7F8110"));
    if (req == kline::stopCommunication())
        return ecuAnswer(QByteArray::fromHex("C2"));
    if (sid == 0x10)
        return ecuAnswer(QByteArray::fromHex("5081"));
    if (sid == 0x1A) {
        QByteArray body = QByteArray::fromHex("5A");
        body.append(req.at(4));
        switch (static_cast<unsigned char>(req.at(4))) {
        case 0x91: body += "21124-1411020-60 "; break;
        case 0x92: body += b.ident92; break;
        case 0x94: body += "V3.12"; break;
        case 0x95: body += "C7Q11"; break;
        case 0x99: body += "2010.02.22"; break;
        default: body += "SN0113042"; break;
        }
        return ecuAnswer(body);
    }
    if (req == kline::extendedDiagnostics())
        return ecuAnswerWithLength(QByteArray::fromHex("61E1") + extendedData(b.extendedDataBytes, b.dataSeed.fetch_add(1)));
    if (req == kline::normalDiagnostics())
        return ecuAnswer(QByteArray::fromHex("6101") + extendedData(41, b.dataSeed.fetch_add(1)));
    if (req == kline::adcValues())
        return ecuAnswer(QByteArray::fromHex("61E2") + extendedData(22, 3));
    if (req == kline::serviceRecords())
        return ecuAnswer(QByteArray::fromHex("61F3") + extendedData(22, 5));
    if (req == kline::currentErrors())
        return ecuAnswer(QByteArray::fromHex("61E4") + QByteArray::fromHex("0500000000000000"));
    if (req == kline::readTroubleCodes()) {
        QByteArray body = QByteArray::fromHex("58");
        const int c = b.storedCodes.load();
        body.append(char(c));
        for (int i = 0; i < c; ++i)
            body += QByteArray::fromHex(i == 0 ? "0130E0" : "0300E0");
        return ecuAnswer(body);
    }
    if (req == kline::clearTroubleCodes())
        return ecuAnswer(QByteArray::fromHex("54FF00"));
    if (sid == 0x31) {
        QByteArray body = QByteArray::fromHex("71");
        body.append(req.at(4));
        return ecuAnswer(body);
    }
    if (sid == 0x30) {
        QByteArray body = QByteArray::fromHex("70");
        body.append(req.at(4));
        body.append(req.at(5));
        const auto opt = static_cast<unsigned char>(req.at(5));
        if (opt == 0x06 || opt == 0x07 || opt == 0x08) {
            body.append(req.at(6));
            body.append(req.at(7));
        } else {
            body += QByteArray::fromHex("0096");
        }
        body.append('\0');
        return ecuAnswer(body);
    }
    return {};
}

class FakeEcuPort final : public SerialPort {
public:
    FakeEcuPort(EcuBehaviour &behaviour, LineRecord &record)
        : m_b(behaviour), m_rec(record), m_pieceDelayMs(behaviour.pieceDelayMs.load())
    {
    }

    void setPortName(const QString &name) override { m_name = name; }
    QString portName() const override { return m_name; }
    bool setBaudRate(qint32 baud) override
    {
        std::lock_guard lock(m_rec.mutex);
        m_rec.bauds.append(baud);
        m_baud = baud;
        return true;
    }
    qint32 baudRate() const override { return m_baud; }
    bool open() override
    {
        if (m_b.openFails.load()) {
            m_error = Error::Busy;
            m_errorString = QStringLiteral("зайнятий");
            return false;
        }
        std::lock_guard lock(m_rec.mutex);
        ++m_rec.opens;
        m_open = true;
        m_in.clear();
        return true;
    }
    void close() override
    {
        if (!m_open)
            return;
        std::lock_guard lock(m_rec.mutex);
        ++m_rec.closes;
        m_open = false;
    }
    bool isOpen() const override { return m_open; }
    bool setDtr(bool on) override
    {
        std::lock_guard lock(m_rec.mutex);
        m_rec.dtrChanges.append({on, m_clock.elapsed()});
        return true;
    }
    bool setRts(bool) override { return true; }
    void clear() override { m_in.clear(); }
    qint64 write(const QByteArray &bytes) override
    {
        if (!m_open)
            return -1;
        {
            std::lock_guard lock(m_rec.mutex);
            m_rec.written.append(bytes);
            m_rec.writtenAtMs.append(m_clock.elapsed());
        }
        if (!m_b.adapterPresent)
            return bytes.size();
        if (const int at = m_b.pullOutAt ? m_b.pullOutAt(bytes) : -1; at >= 0) {
            if (at == 0) {
                pullOut(); // the write itself finds the adapter gone
                return -1;
            }
            m_in += (bytes + answerFor(bytes, m_b)).left(at);
            QTimer::singleShot(0, this, [this] { if (m_open) emit readyRead(); });
            QTimer::singleShot(m_pieceDelayMs + 1, this, [this] { pullOut(); });
            return bytes.size();
        }
        m_in += bytes;
        QByteArray answer;
        if (!m_b.silent.load())
            answer = answerFor(bytes, m_b);
        if (!answer.isEmpty() && m_b.corruptNext.load() > 0 && bytes != kline::startCommunication()) {
            m_b.corruptNext.fetch_sub(1);
            answer.back() = char(answer.back() ^ 0x5A);
        }
        if (m_b.wire) {
            const QByteArray line = m_b.wire(bytes, bytes + answer);
            const int cut = m_b.cutAt ? m_b.cutAt(bytes) : -1;
            m_in.chop(bytes.size()); // the echo is part of what `wire` made
            m_in += cut >= 0 ? line.left(cut) : line;
            QTimer::singleShot(0, this, [this] { if (m_open) emit readyRead(); });
            if (cut >= 0 && cut < line.size()) {
                QTimer::singleShot(m_pieceDelayMs, this, [this, rest = line.mid(cut)] {
                    if (!m_open)
                        return;
                    m_in += rest;
                    emit readyRead();
                });
            }
            return bytes.size();
        }
        const int pieces = std::max(1, m_b.splitInto.load());
        const qsizetype size = answer.size();
        QList<QByteArray> parts;
        for (int i = 0; i < pieces; ++i)
            parts.append(answer.mid(size * i / pieces, size * (i + 1) / pieces - size * i / pieces));
        if (pieces == 1) {
            m_in += answer; // the echo and a prompt ECU arrive together
            QTimer::singleShot(0, this, [this] { if (m_open) emit readyRead(); });
        } else {
            QTimer::singleShot(0, this, [this] { if (m_open) emit readyRead(); });
            for (int i = 0; i < pieces; ++i) {
                QTimer::singleShot(m_pieceDelayMs * (i + 1), this, [this, part = parts[i]] {
                    if (!m_open)
                        return;
                    m_in += part;
                    emit readyRead();
                });
            }
        }
        return bytes.size();
    }
    qint64 bytesAvailable() const override { return m_in.size(); }
    QByteArray readAll() override
    {
        QByteArray out = m_in;
        m_in.clear();
        return out;
    }
    QByteArray read(qint64 maxBytes) override
    {
        QByteArray out = m_in.left(maxBytes);
        m_in.remove(0, out.size());
        return out;
    }
    bool waitForReadyRead(int msecs) override
    {
        QElapsedTimer t;
        t.start();
        const qsizetype before = m_in.size();
        while (t.elapsed() < msecs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (m_in.size() > before)
                return true;
            QThread::msleep(1);
        }
        return false;
    }
    Error lastError() const override { return m_error; }
    QString errorString() const override { return m_errorString; }

    // The adapter pulled out.
    void pullOut()
    {
        m_open = false;
        m_in.clear();
        m_error = Error::Lost;
        emit errorOccurred(Error::Lost, QStringLiteral("COM9: пристрій від'єднано"));
    }

private:
    EcuBehaviour &m_b;
    LineRecord &m_rec;
    int m_pieceDelayMs;
    QString m_name;
    qint32 m_baud = 0;
    bool m_open = false;
    QByteArray m_in;
    Error m_error = Error::None;
    QString m_errorString;
    QElapsedTimer m_clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
};

} // namespace ventrak::testing
