#pragma once

#include "core/logs/LogKinds.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class QFile;

namespace ventrak {

// A run of records lying one after another from a file offset on.
struct LogSegment {
    qint64 offset = 0;
    int first = 0; // index of its first record
    int count = 0;
};

// Bytes between two runs of records that make no whole record: a record cut
// short by a failed write, with the records after it shifted.
struct LogTear {
    qint64 offset = 0;   // first byte of the torn record
    qint64 length = 0;   // bytes up to the next whole record (or the end of the file)
    int lastBefore = -1; // the last record before the tear
    bool realigned = false; // whole records follow (from record lastBefore + 1)
};

// One diagnostic log opened for reading only and never written, so a log on
// a read-only medium or a shared folder opens as any other. Bytes are read
// with positioned reads (through a LogCursor), never mapped: a file that
// shrinks or goes away while it is open reads short, and the readers see
// zeros and a change they can report, never a signal.
//
// Records are the whole records of the file; a partial record at the end is
// ignored. A file torn in the middle (some bytes of one record missing) is
// split into runs of records where the separators are in their places: the
// records before the tear and, where the separators come back, after it.
class LogFile {
public:
    LogFile();
    ~LogFile();
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    // Opens `path`; on failure the object stays closed and `error` holds the
    // reason in Ukrainian. Refused: an extension outside the kind table, a file
    // that cannot be opened, one without a single whole record, and one whose
    // first record does not carry the separator bytes of its kind.
    bool open(const QString &path, QString *error = nullptr);
    void close();
    bool isOpen() const { return m_file != nullptr; }

    const QString &path() const { return m_path; }
    const LogKind &kind() const { return m_kind; }
    QString baseName() const;

    // The bytes the records are read from: the file's size at opening, or
    // less after refit().
    qint64 fileSize() const { return m_size.load(std::memory_order_relaxed); }
    int recordCount() const { return m_records.load(std::memory_order_relaxed); }
    // Index of the last whole record, −1 when there is none.
    int lastRecord() const { return recordCount() - 1; }
    // Bytes after the last whole record that make no record.
    qint64 trailingBytes() const;

    // File offset of record i ≥ 0 (records past the last one continue the
    // last run); −1 for a negative index.
    qint64 recordOffset(int i) const
    {
        if (i < 0)
            return -1;
        if (m_segments.size() <= 1)
            return qint64(i) * m_kind.recordLength;
        return offsetInSegments(i);
    }
    const std::vector<LogTear> &tears() const { return m_tears; }
    // Where the records are misaligned, for the window (Ukrainian); empty
    // when the file is whole.
    QString tearsText() const;

    // Positioned read of up to n bytes at `offset`: the count read, fewer at
    // the end of the file, −1 when the file cannot be read. A read that
    // finds fewer bytes than the log held is noted as a change.
    qint64 readAt(qint64 offset, void *into, qint64 n) const;
    // The bytes of record i, empty outside the records or when it cannot be read.
    QByteArray readRecord(int i) const;
    bool isMarked(int i) const;
    // The marked records, counted in one pass over the file that leaves it
    // no more resident than it found it: blocks of whole records by
    // positioned reads, each dropped from the page cache once counted, so a
    // log of any size passes through one block of memory per reader. A log
    // cut short meanwhile counts the records still read (change() tells); a
    // torn one, the records of its runs. `readers` parts are counted at once
    // (fewer where the log has fewer blocks); 0 chooses by the cores and by
    // how much of the file is cached. The count is the same for any number.
    int markedCount(int readers = 0) const;

    // What the reads found since the log was opened or refitted.
    enum class Change { None, Shrunk, Unreadable };
    Change change() const { return Change(m_change.load(std::memory_order_relaxed)); }
    // The file's size now, −1 when it cannot be told.
    qint64 sizeOnDisk() const;
    // Whether the file lost bytes the records are read from (checked now).
    bool changedUnderUs() const;
    // What happened to the file, for a message (Ukrainian).
    QString changeText() const;
    // Takes the file as it is now: the records are the whole records still in
    // it. True when records were lost.
    bool refit();

private:
    qint64 offsetInSegments(int i) const;
    int recordsWithin(qint64 size) const;
    void findSegments(qint64 size);
    void noteChange(Change c, int error) const;

    QString m_path;
    LogKind m_kind;
    std::unique_ptr<QFile> m_file;
    int m_fd = -1;
    std::atomic<qint64> m_size{0};
    std::atomic<int> m_records{0};
    std::vector<LogSegment> m_segments;
    std::vector<LogTear> m_tears;
    mutable std::atomic<int> m_change{0};
    mutable std::atomic<int> m_errno{0};
};

// Whether one record carries the separator bytes of its kind.
bool recordLooksValid(const LogKind &kind, const unsigned char *record);

} // namespace ventrak
