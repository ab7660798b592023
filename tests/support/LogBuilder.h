#pragma once
// Diagnostic log files built byte by byte for the tests of the log reader,
// the explorer and the export: records of a kind with the separator bytes the
// writers put there, and fields set at log positions.

#include "core/logs/LogKinds.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace ventrak::testing {

class LogBuilder {
public:
    explicit LogBuilder(const QString &extension) : m_kind(*logKindForExtension(extension)) {}

    const LogKind &kind() const { return m_kind; }

    // Appends a record of zero data bytes with its separators; returns its index.
    int addRecord(bool marked = false)
    {
        QByteArray r(m_kind.recordLength, '\0');
        if (!m_kind.hasEngine()) {
            r[0] = char(0x80 + m_kind.gasLength - 4);
            r[m_kind.recordLength - 2] = char(marked ? 240 : 255);
            r[m_kind.recordLength - 1] = char(0xFF);
        } else if (!m_kind.hasGas()) {
            r[m_kind.engineLength] = char(marked ? 240 : 255);
            r[m_kind.engineLength + 1] = char(0xFF);
        } else {
            r[m_kind.engineLength] = char(marked ? 240 : 254);
            r[m_kind.engineLength + 1] = char(0xFE);
            r[m_kind.recordLength - 2] = char(0xFF);
            r[m_kind.recordLength - 1] = char(0xFF);
        }
        m_bytes += r;
        return int(m_bytes.size() / m_kind.recordLength) - 1;
    }
    void addRecords(int n)
    {
        for (int i = 0; i < n; ++i)
            addRecord();
    }
    // Byte at log position p of record i (record byte p − 13).
    void setByte(int record, int position, int value)
    {
        m_bytes[qsizetype(record) * m_kind.recordLength + position - 13] = char(value);
    }
    // Two bytes, high first.
    void setWord(int record, int position, int value)
    {
        setByte(record, position, (value >> 8) & 0xFF);
        setByte(record, position + 1, value & 0xFF);
    }
    void setMarked(int record, bool marked)
    {
        m_bytes[qsizetype(record) * m_kind.recordLength + m_kind.markerByte()] = char(marked ? 240 : 255);
    }

    QByteArray bytes() const { return m_bytes; }
    // dir/name + the kind's extension in lower case; `extra` bytes appended.
    QString write(const QString &dir, const QString &name = QStringLiteral("2024-01-02-03-04-05"),
                  const QByteArray &extra = {}) const
    {
        const QString path = dir + QLatin1Char('/') + name + m_kind.extension.toLower();
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(m_bytes);
            f.write(extra);
        }
        return path;
    }

private:
    LogKind m_kind;
    QByteArray m_bytes;
};

} // namespace ventrak::testing
