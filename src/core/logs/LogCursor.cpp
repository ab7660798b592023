#include "core/logs/LogCursor.h"

#include "core/logs/LogFile.h"

#include <algorithm>

namespace ventrak {

namespace {

// Loading a block forward keeps a little of what lies before the asked
// bytes: fields before a record's first byte are read with it.
constexpr qint64 kKeepBehind = 256;

} // namespace

LogCursor::LogCursor(const LogFile &log, int blockBytes)
    : m_log(&log), m_block(std::max(64, blockBytes)), m_limit(log.fileSize())
{
    m_uniformLength = log.tears().empty() ? log.kind().recordLength : 0;
}

const unsigned char *LogCursor::fieldInSegments(int record, int offset, int count) const
{
    return bytes(m_log->recordOffset(record) + offset, count);
}

const unsigned char *LogCursor::record(int i) const
{
    if (i < 0 || i >= m_log->recordCount())
        return nullptr;
    return bytes(m_log->recordOffset(i), m_log->kind().recordLength);
}

bool LogCursor::isMarked(int i) const
{
    if (i < 0 || i >= m_log->recordCount())
        return false;
    const unsigned char *m = bytes(m_log->recordOffset(i) + m_log->kind().markerByte(), 1);
    return m && *m == 240;
}

void LogCursor::reset() const
{
    m_start = m_end = 0;
    m_limit = m_log->fileSize();
    m_lost = false;
    m_uniformLength = m_log->tears().empty() ? m_log->kind().recordLength : 0;
}

void LogCursor::prefetch(qint64 from, qint64 to) const
{
    from = std::max<qint64>(0, from);
    to = std::min(to, m_limit);
    if (to > from)
        bytes(from, to - from);
}

const unsigned char *LogCursor::load(qint64 at, qint64 count) const
{
    if (at < 0 || count <= 0 || !m_log->isOpen())
        return nullptr;
    // Bytes past the records the log had are outside the file: they read 0
    // as they always did. Short reads inside them are bytes lost.
    const qint64 size = m_limit;
    if (at + count > size)
        return nullptr;
    // Going back (a search for the previous mark) loads the block that ends
    // with the asked bytes; going forward, the one that starts with them.
    qint64 from = at < m_start && at + count > m_start - m_block ? at + count - m_block : at - kKeepBehind;
    from = std::max<qint64>(0, from);
    qint64 to = std::min(size, std::max(from + m_block, at + count));
    if (qint64(m_buf.size()) < to - from)
        m_buf.resize(std::size_t(to - from));
    const qint64 got = m_log->readAt(from, m_buf.data(), to - from);
    m_start = from;
    m_end = from + std::max<qint64>(0, got);
    if (at + count <= m_end)
        return m_buf.data() + (at - m_start);
    m_lost = true;
    return nullptr;
}

} // namespace ventrak
