#include "core/logs/TechLog.h"

#include "core/tables/TextHelpers.h"
#include "core/text/TextCodec.h"

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace ventrak {

QString fileWriteError(const QFileDevice &file, int savedErrno)
{
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    return QString::fromLocal8Bit(std::strerror(savedErrno != 0 ? savedErrno : EIO));
}

TechLog::TechLog(TimeSource now) : m_now(std::move(now))
{
    if (!m_now)
        m_now = [] { return QTime::currentTime(); };
}

TechLog::~TechLog() { close(); }

bool TechLog::open(const QString &path, QString *error)
{
    std::lock_guard lock(m_mutex);
    if (m_file.isOpen())
        m_file.close();
    m_file.setFileName(path);
    // Unbuffered: each line reaches the file in its own write, so a failed
    // one is known at once and can be taken back.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        if (error)
            *error = u"Не вдалося створити файл %1: %2"_s.arg(path, m_file.errorString());
        m_on.store(false, std::memory_order_release);
        return false;
    }
    m_on.store(true, std::memory_order_release);
    return true;
}

void TechLog::close()
{
    std::lock_guard lock(m_mutex);
    m_on.store(false, std::memory_order_release);
    if (m_file.isOpen()) {
        m_file.flush();
        m_file.close();
    }
}

void TechLog::writeLine(const QString &line)
{
    if (!isOpen())
        return;
    QByteArray bytes = encodeCp1251(line);
    bytes.append("\r\n", 2);
    std::lock_guard lock(m_mutex);
    if (!m_file.isOpen())
        return;
    const qint64 before = m_file.size();
    errno = 0;
    if (m_file.write(bytes) == bytes.size())
        return;
    const QString why = fileWriteError(m_file, errno);
    // A full disk or a file-size limit may have taken part of the line:
    // take it back, so the log ends with whole lines.
    m_file.resize(before);
    m_file.seek(before);
    if (!m_onFailure)
        return;
    m_on.store(false, std::memory_order_release);
    m_file.close();
    m_onFailure(u"Не вдалося записати технологічний лог %1: %2"_s.arg(m_file.fileName(), why));
}

void TechLog::setFailureHandler(FailureHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_onFailure = std::move(handler);
}

QString TechLog::stamp() const { return IND(m_now()); }

void TechLog::writeStamped(const QString &rest)
{
    if (!isOpen())
        return;
    writeLine(stamp() + rest);
}

} // namespace ventrak
