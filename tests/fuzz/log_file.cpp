// Any bytes as a diagnostic log of every kind: opened read-only, its grid rows
// read for the first and last records, a chart window and the array export run
// over it; then the file is cut to a size the input chooses and the same reads
// run again (a log that shrinks under the explorer), and once more after it
// grew back. Nothing may crash and nothing may be written to the file by the
// reader.
#include "core/logs/ArrayExport.h"
#include "core/logs/LogCharts.h"
#include "core/logs/LogExport.h"
#include "core/logs/LogFile.h"
#include "core/logs/LogRows.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>

namespace {

void readEverything(const ventrak::LogFile &log, const QList<ventrak::LogRow> &rows)
{
    using namespace ventrak;
    const LogCursor cursor(log, LogCursor::kBulkBlock);
    for (int rec : {0, log.lastRecord(), log.lastRecord() + 1, -1})
        (void)exportRecord(cursor, rows, rec, {});
    (void)chartValues(cursor, log.lastRecord() - 3, 25, rows.value(3).field);
    (void)computeArrayExport(log, rows, 0, log.lastRecord());
    (void)log.markedCount();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    (void)writeLogCsv(out, log, rows, 0, std::min(log.lastRecord(), 50), {});
    (void)log.changedUnderUs();
    (void)log.changeText();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace ventrak;
    if (size < 3)
        return 0;
    static const char *const kExtensions[] = {".log1", ".log4", ".log5", ".logs00", ".logs04", ".logs12",
                                              ".logs15", ".log8", ".log9", ".txt"};
    const auto ext = QString::fromLatin1(kExtensions[data[0] % std::size(kExtensions)]);
    // The size the file is cut to while it is open: a share of its bytes.
    const unsigned cutShare = data[1];
    const QString path = QDir::tempPath() + QStringLiteral("/ventrak-fuzz-log") + ext;
    const qint64 length = qint64(size - 2);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char *>(data + 2), length);
    }
    LogFile log;
    if (log.open(path)) {
        (void)log.tearsText();
        // Rows from a made-up table: every position, count and code.
        QList<LogRow> rows;
        for (int p = -2; p < 200; p += 7) {
            LogRow r;
            r.cells = GridRow(LiveCol::CellCount);
            r.field = {p, p % 5, p % 16 - 1, p % 9};
            rows.append(r);
        }
        readEverything(log, rows);
        QFile::resize(path, length * cutShare / 255);
        readEverything(log, rows);
        (void)log.refit();
        readEverything(log, rows);
        QFile::resize(path, length);
        readEverything(log, rows);
    }
    QFile::remove(path);
    return 0;
}
