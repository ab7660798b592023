#include "sim/LogReplay.h"

#include "core/logs/LogFile.h"

namespace ventrak::sim {

LogReplay::LogReplay() : m_log(std::make_unique<LogFile>()) {}

LogReplay::~LogReplay() = default;

bool LogReplay::open(const QString &path, bool loop, QString *error)
{
    m_loop = loop;
    return m_log->open(path, error);
}

std::optional<int> LogReplay::ecuType() const
{
    if (!m_log->isOpen() || !m_log->kind().hasEngine())
        return std::nullopt;
    return m_log->kind().ecuType;
}

bool LogReplay::hasEngine() const
{
    return m_log->isOpen() && m_log->kind().hasEngine();
}

bool LogReplay::hasGas() const
{
    return m_log->isOpen() && m_log->kind().hasGas();
}

QByteArray LogReplay::next(int &index)
{
    if (index > m_log->lastRecord())
        index = m_loop ? 0 : m_log->lastRecord();
    // A record the file no longer holds is played as zeros.
    QByteArray r = m_log->readRecord(index++);
    r.resize(m_log->kind().recordLength, '\0');
    return r;
}

std::optional<QByteArray> LogReplay::engineData(bool extended, char position12)
{
    if (!hasEngine() || extended != (m_log->kind().family == LogKind::Family::Extended))
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    QByteArray data = next(m_engineIndex).left(m_log->kind().engineLength);
    if (!extended)
        data.prepend(position12);
    return data;
}

std::optional<QByteArray> LogReplay::gasData(bool extended)
{
    if (!hasGas())
        return std::nullopt;
    const LogKind &k = m_log->kind();
    const int frameLength = k.hasEngine() ? k.gasLength + 5 : k.gasLength;
    if (extended != (frameLength == 45))
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    const QByteArray r = next(m_gasIndex);
    // Gas-only records hold the whole frame; the engine+gas ones from its fifth byte.
    const qsizetype frame5 = k.hasEngine() ? k.engineLength + 2 : 4;
    // From frame position 6 up to the byte before the checksum.
    return r.mid(frame5 + 1, frameLength - 6);
}

} // namespace ventrak::sim
