#pragma once

#include "core/logs/LogKinds.h"

#include <QString>

#include <memory>

class QFile;

namespace ventrak {

// One diagnostic log opened for reading only: the file is memory-mapped (or,
// where mapping is not possible, read once into memory) and never written,
// so a log on a read-only medium or a shared folder opens as any other.
// Records are the whole records of the file; a partial record at the end is
// ignored.
class LogFile {
public:
    LogFile();
    ~LogFile();
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    // Opens `path`; on failure the object stays closed and `error` holds the
    // reason in Ukrainian. Refused: an extension outside the kind table, a file
    // that cannot be opened, one without a single whole record, and one whose
    // first or last record does not carry the separator bytes of its kind.
    bool open(const QString &path, QString *error = nullptr);
    void close();
    bool isOpen() const { return m_data != nullptr; }

    const QString &path() const { return m_path; }
    const LogKind &kind() const { return m_kind; }
    QString baseName() const;

    qint64 fileSize() const { return m_size; }
    int recordCount() const { return m_records; }
    // Index of the last whole record, −1 when there is none.
    int lastRecord() const { return m_records - 1; }

    // The bytes of record i (recordLength of them), nullptr outside the file.
    const unsigned char *record(int i) const;
    bool isMarked(int i) const;
    // One pass over every record (for the info line of the batch tools).
    int markedCount() const;

    // The whole file (for readers of fields across records).
    const unsigned char *data() const { return m_data; }

private:
    QString m_path;
    LogKind m_kind;
    std::unique_ptr<QFile> m_file;
    QByteArray *m_copy = nullptr; // used only when the file could not be mapped
    const unsigned char *m_data = nullptr;
    qint64 m_size = 0;
    int m_records = 0;
};

// Whether one record carries the separator bytes of its kind.
bool recordLooksValid(const LogKind &kind, const unsigned char *record);

} // namespace ventrak
