#pragma once

#include <QtGlobal>

#include <vector>

namespace ventrak {

class LogFile;

// Reads the bytes of an open log through a block of the file kept in memory:
// the readers of fields (the grid, the charts, the exports) ask for a few
// bytes at a time, and most asks are served from the block, the rest load the
// next block with one positioned read. Nothing is mapped, so a file that
// shrinks under us gives short reads (and zeros), never a signal.
//
// One cursor belongs to one thread; its reads are const because they only
// move the block. A log converts to a one-off cursor with a small block, for
// single reads; loops over many records keep a cursor of their own.
class LogCursor {
public:
    static constexpr int kSmallBlock = 512;
    static constexpr int kBulkBlock = 256 * 1024;

    LogCursor(const LogFile &log, int blockBytes = kSmallBlock); // NOLINT: a log is read through a one-off cursor
    LogCursor(const LogCursor &) = delete;
    LogCursor &operator=(const LogCursor &) = delete;

    const LogFile &log() const { return *m_log; }

    // The `count` bytes at file offset `at`; nullptr when any of them lies
    // outside the records' bytes of the log or could not be read.
    Q_ALWAYS_INLINE const unsigned char *bytes(qint64 at, qint64 count) const
    {
        if (at >= m_start && at + count <= m_end)
            return m_buf.data() + (at - m_start);
        return load(at, count);
    }
    // Bytes at `offset` from the start of record `record` (the bytes of the
    // following records when the offset passes its end); nullptr for a
    // negative record.
    Q_ALWAYS_INLINE const unsigned char *field(int record, int offset, int count) const
    {
        if (record < 0)
            return nullptr;
        // A whole log (no tear) has its records at multiples of their
        // length: the exports read millions of fields this way.
        if (m_uniformLength > 0)
            return bytes(qint64(record) * m_uniformLength + offset, count);
        return fieldInSegments(record, offset, count);
    }
    // The bytes of whole record i, nullptr outside the records.
    const unsigned char *record(int i) const;
    bool isMarked(int i) const;

    // Holds the file bytes from..to (clamped to the file) in the block,
    // loading a block that starts with them when they are not held, so the
    // reads inside them that follow are served from memory.
    void prefetch(qint64 from, qint64 to) const;
    // Forgets the block and takes the log's records as they are now (after
    // it was reopened or refitted).
    void reset() const;

    // Whether a read asked for bytes the log held when the cursor was made
    // (or reset) and the file no longer had them, or could not give them.
    bool lostBytes() const { return m_lost; }

private:
    const unsigned char *load(qint64 at, qint64 count) const;
    const unsigned char *fieldInSegments(int record, int offset, int count) const;

    const LogFile *m_log;
    int m_block;
    mutable std::vector<unsigned char> m_buf;
    mutable qint64 m_start = 0;
    mutable qint64 m_end = 0;
    mutable qint64 m_limit = 0; // the log's bytes when the cursor was made or reset
    mutable bool m_lost = false;
    mutable qint64 m_uniformLength = 0; // the record length of a log without tears, else 0
};

} // namespace ventrak
