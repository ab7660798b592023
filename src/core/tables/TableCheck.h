#pragma once

#include <QList>
#include <QString>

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
};

// Checks one file against its spec: numeric fields, decode code 0..13, count
// 1 or 2, bit 0..7, value positions inside the answer, missing file.
QList<TableFault> checkTableFile(const QString &configDir, const TableFileSpec &spec);

// The fields the log explorer's fuel rows read (engine speed, injection time,
// vehicle speed) against the rows of the engine tables that describe them.
QList<TableFault> checkFuelFields(const QString &configDir);

// Every shipped table of the folder.
QList<TableFault> checkTables(const QString &configDir);

// "file:line: field: reason"
QString formatFault(const TableFault &fault);

} // namespace ventrak
