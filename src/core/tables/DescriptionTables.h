#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ventrak {

// One grid row as the tables give it. Live tables (and the gas tables) carry
// ten cells, window tables eight, the current-errors list six; the value cell
// (1) is always empty after loading.
using GridRow = QStringList;

// Cell numbers of a live-table row (main grid, gas diagnostics grid).
namespace LiveCol {
inline constexpr int Name = 0, Value = 1, Units = 2, FullName = 3, Start = 4, Count = 5, Code = 6,
                     Background = 7, Bit = 8, TextColor = 9, CellCount = 10;
}
// Cell numbers of a window-table row (ADC, service records, engine-mode flags).
namespace WindowCol {
inline constexpr int Name = 0, Value = 1, Units = 2, FullName = 3, Start = 4, CountOrBit = 5, Code = 6,
                     Highlight = 7, CellCount = 8;
}
// Cell numbers of a current-errors row.
namespace ErrorCol {
inline constexpr int Empty = 0, Value = 1, Name = 2, Position = 3, Bit = 4, Highlight = 5, CellCount = 6;
}

// Row numbers of engine tables are 8-bit, so only this many lines are used.
inline constexpr int kEngineTableMaxRows = 255;

struct TableLoad {
    QList<GridRow> rows;
    // True when the file was read to its end. A missing or unreadable file
    // gives no rows and false; the owner keeps whatever its grid held.
    bool complete = false;
};

// Cuts characters first..last (1-based, inclusive; characters, not bytes) out
// of a line and trims blanks and control characters. A line shorter than the
// field gives an empty text.
QString cutField(const QString &line, int first, int last);

GridRow parseLiveLine(const QString &line);
GridRow parseWindowLine(const QString &line);
GridRow parseCurrentErrorLine(const QString &line);

// The parsers below give every line's row as it stands, for the table check
// and the tests; what a grid, the log explorer or the command line shows is
// loaded by loadTable() (TableCheck.h), which leaves out rows that cannot be
// decoded.

// Live parameter table (Table103.cfg, Table103S.cfg, Table76S.cfg and the gas
// tables TableGBO.cfg / TableGBOs.cfg): the first line is a heading and is
// skipped. maxRows <= 0 means no limit (the gas tables have none).
TableLoad loadLiveTable(const QString &path, int maxRows = kEngineTableMaxRows);

// Window tables (Acp*.cfg, Service*.cfg, Flags103.cfg): no heading line.
TableLoad loadWindowTable(const QString &path, int maxRows = kEngineTableMaxRows);

// Current-errors list ErrorListP.cfg: no heading line.
TableLoad loadCurrentErrorsList(const QString &path, int maxRows = kEngineTableMaxRows);

// Stored-errors catalogue ErrorList.cfg, free text lines. Returns false when
// the file cannot be read (lines read so far stay in `lines`).
bool loadTroubleCatalogue(const QString &path, QStringList &lines);

// "P" followed by the two bytes as four upper-case hex digits, e.g. P0130.
QString troubleCodeText(quint8 hi, quint8 lo);

// The first catalogue line that begins with the code text (exact and
// case-sensitive); empty when no line matches.
QString lookupTroubleCode(const QStringList &catalogueLines, quint8 hi, quint8 lo);

// The exact file name first; otherwise the first entry of dir whose name
// matches ignoring letter case. Returns the full path, or the exact path when
// nothing matches (so the caller's open fails as it would have).
QString findFileCaseInsensitive(const QString &dir, const QString &name);

// Which files an engine connection loads for an ECU model (0 = 7.6, 1 = 10.3,
// 2 = 11.3, 3 = 11.4) and diagnostics type (0 normal, 1 extended).
struct EngineTableFiles {
    QString live;          // main grid
    QString adc;           // ADC window
    QString service;       // service-records window
    QString flags;         // engine-mode flags window
    QString currentErrors; // current-errors window
    QString catalogue;     // stored trouble codes
};
EngineTableFiles engineTableFiles(int ecuType, int diagType);

// Gas diagnostics table for the short (false) or extended (true) data.
QString gasTableFile(bool extended);

} // namespace ventrak
