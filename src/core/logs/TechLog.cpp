#include "core/logs/TechLog.h"

#include "core/tables/TextHelpers.h"
#include "core/text/TextCodec.h"

using namespace Qt::StringLiterals;

namespace ventrak {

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
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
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
    m_file.write(bytes);
    m_file.flush();
}

QString TechLog::stamp() const { return IND(m_now()); }

void TechLog::writeStamped(const QString &rest)
{
    if (!isOpen())
        return;
    writeLine(stamp() + rest);
}

} // namespace ventrak
