#pragma once

#include "core/logs/ArrFile.h"
#include "core/logs/LogRows.h"

#include <QList>

#include <functional>

namespace ventrak {

class LogFile;

// Grid rows (1 = the first row of the engine table) the array export reads
// in a ".LOGS12" log: speed key, speed-change filter, pressure key, the value
// averaged and the three mode-flag filters.
struct ArrayExportRows {
    static constexpr int Speed = 1, SpeedChange = 3, Pressure = 14, Value = 18, Flag1 = 40, Flag2 = 41, Flag3 = 42;
};

// The cell a record counts in: row i of the pressure key Q (nearest integer to
// Q / 5.925 + 43, halves to even) and column j with 50·j − 15 ≤ S ≤ 50·j + 15;
// -1 when outside the table.
int arrRowOf(int pressureKey);
int arrColumnOf(int speedKey);

// Progress: overall (0..100) and within the current share of the work
// (0..100); returning false cancels.
using ArrayProgress = std::function<bool(int all, int process)>;

struct ArrayExportResult {
    ArrTable table;
    bool cancelled = false;
    qint64 samples = 0;
    // Why the pass stopped short (the log lost records under it); empty
    // when it ran to its end or was cancelled.
    QString error;
};

// Averages over records first..last inclusive, in one pass over the records.
// A record counts when −400 < F < 400, the three flags are 0 and the value is
// not exactly 1.0; a cell without samples is 0.
ArrayExportResult computeArrayExport(const LogFile &log, const QList<LogRow> &rows, int first, int last,
                                     const ArrayProgress &progress = {});

} // namespace ventrak
