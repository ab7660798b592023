#pragma once

#include "core/gas/GasMemoryLayout.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace ventrak {

class ParamTableModel;
class TechLog;

// What a clearing command is about to erase in a unit (stored trouble codes,
// the gas controller's error byte, the adaptation tables), kept before the
// command is queued: nothing in the unit brings it back afterwards.
struct ClearBackup {
    QString path;  // the text file written; empty when it could not be written
    QString error; // why not, in Ukrainian; empty on success
    bool ok() const { return error.isEmpty(); }
    // One sentence for the window: where the values went, or why nothing was
    // cleared.
    QString notice() const;
};

// Writes `title` and then `lines` to `logDir`/`prefix`-YYYY-MM-DD-hh-mm-ss.txt
// (the local time `when`; UTF-8 with a byte-order mark so Windows editors
// read it as such, lines ended by CR LF) through a temporary file renamed into
// place. An existing file is never replaced: a second backup within the same
// second gets "-2", "-3", … before ".txt". When `tech` is given, the same
// lines go to that technology log (as every line there, only while it is on),
// each after the time stamp.
ClearBackup backUpBeforeClearing(const QString &logDir, const QString &prefix, const QString &title,
                                 const QStringList &lines, TechLog *tech = nullptr,
                                 const QDateTime &when = QDateTime::currentDateTime());

// What each clearing command keeps, as lines of the file.
// The stored-errors memo as the ECU's last answer filled it.
QStringList storedErrorLines(const QString &memo);
// The gas controller's error byte as last read: the caption of each error set.
QStringList gasErrorLines(const GasErrorBits &bits);
// The live grid's rows that report the adaptation ("адаптац…" in the full
// name), as "name = value unit  (full name)", with the values last decoded.
QStringList adaptationLines(const ParamTableModel &live);

} // namespace ventrak
