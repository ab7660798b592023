// Any bytes as a diagnostic log of every kind: opened read-only, its grid rows
// read for the first and last records, a chart window and the array export run
// over it. Nothing may crash and nothing may be written to the file.
#include "core/logs/ArrayExport.h"
#include "core/logs/LogCharts.h"
#include "core/logs/LogExport.h"
#include "core/logs/LogFile.h"
#include "core/logs/LogRows.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace ventrak;
    if (size < 1)
        return 0;
    static const char *const kExtensions[] = {".log1", ".log4", ".log5", ".logs00", ".logs04", ".logs12",
                                              ".logs15", ".log8", ".log9", ".txt"};
    const auto ext = QString::fromLatin1(kExtensions[data[0] % std::size(kExtensions)]);
    const QString path = QDir::tempPath() + QStringLiteral("/ventrak-fuzz-log") + ext;
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    }
    LogFile log;
    if (log.open(path)) {
        // Rows from a made-up table: every position, count and code.
        QList<LogRow> rows;
        for (int p = -2; p < 200; p += 7) {
            LogRow r;
            r.cells = GridRow(LiveCol::CellCount);
            r.field = {p, p % 5, p % 16 - 1, p % 9};
            rows.append(r);
        }
        for (int rec : {0, log.lastRecord(), log.lastRecord() + 1, -1})
            (void)exportRecord(log, rows, rec, {});
        (void)chartValues(log, log.lastRecord() - 3, 25, rows.value(3).field);
        (void)computeArrayExport(log, rows, 0, log.lastRecord());
        (void)log.markedCount();
    }
    QFile::remove(path);
    return 0;
}
