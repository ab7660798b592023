#pragma once

#include "core/tables/DescriptionTables.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ventrak {

// What each shipped table holds and which frame positions its rows may
// address (the answer ranges of CONFIG/README.md).
struct TableFileSpec {
    enum class Kind { Live, Fuel, Window, Flags, CurrentErrors, Catalogue };
    QString file;
    Kind kind;
    int firstPosition = 0; // lowest position a value row may address
    int lastPosition = 0;  // highest position a value's last byte may take
    bool engine = false;   // engine table: rows at 222 / 333 show the fuel consumption
};

QList<TableFileSpec> shippedTableSpecs();

struct TableFault {
    QString file;
    int line = 0;  // 1-based line of the file; 0 when the whole file is at fault
    QString field; // field name, empty for file faults
    QString reason;
    // The row of this line cannot be decoded at all (a field that is not a
    // number, a decode code, count or bit that does not exist): it is left
    // out of the grid rather than shown as junk.
    bool rowUnusable = false;
};

// Checks one file against its spec: numeric fields, decode code 0..13, count
// 1 or 2, bit 0..7, value positions inside the answer, missing file.
QList<TableFault> checkTableFile(const QString &configDir, const TableFileSpec &spec);

// The same for lines already read (a heading line, when the kind has one,
// is the first of them).
QList<TableFault> checkTableLines(const TableFileSpec &spec, const QStringList &lines);

// The 1-based line of the first row: 2 for the kinds with a heading line.
int firstRowLine(TableFileSpec::Kind kind);

// The one loader of a description table for every window, the log explorer
// and the command line: the file is read once and a line whose row cannot be
// decoded (TableFault::rowUnusable) gives no row, so no user shows it as
// junk. A shipped table is read by its own entry whatever `kind` says; any
// other file as `kind`. maxRows (lines used after the heading, <= 0: all)
// limits the lines before unusable ones are left out.
TableLoad loadTable(const QString &path, TableFileSpec::Kind kind, int maxRows = kEngineTableMaxRows);

// The fields the log explorer's fuel rows read (engine speed, injection time,
// vehicle speed) against the rows of the engine tables that describe them.
QList<TableFault> checkFuelFields(const QString &configDir);

// Every shipped table of the folder.
QList<TableFault> checkTables(const QString &configDir);

// "file:line: field: reason"
QString formatFault(const TableFault &fault);

// The spec of a shipped table by its file name (letter case ignored);
// nullopt for a file that is not one of them.
std::optional<TableFileSpec> shippedTableSpec(const QString &fileName);

// The rows of a loaded table without those whose line cannot be decoded
// (TableFault::rowUnusable). Rows count from the first line after the
// heading of `spec`, as the loaders fill them.
QList<QStringList> usableRows(const QList<QStringList> &rows, const TableFileSpec &spec,
                              const QList<TableFault> &faults);
// The same for a file found by its path: checks it when it is a shipped
// table, else returns the rows as they are.
QList<QStringList> usableRows(const QList<QStringList> &rows, const QString &path);

} // namespace ventrak
