#pragma once

#include <QList>
#include <QMetaType>
#include <QStringList>

namespace ventrak {

// The description tables of one engine connection, as grid rows (one
// QStringList of cells per row, hidden attribute columns included).
//  live:          cells 0..9 (name, value, units, full name, start, count, code, background, bit, text colour);
//                 row 0 is the header row
//  adc, service:  cells 0..7 (name, value, units, full name, start, count, code, highlight)
//  flags:         cells 0..7 (cell 5 is the bit tested)
//  currentErrors: cells 0..5 (-, value, name, position, bit, highlight)
//  errorCatalogue: the free text lines of the stored-errors catalogue
struct EngineTables {
    QList<QStringList> live;
    QList<QStringList> adc;
    QList<QStringList> service;
    QList<QStringList> flags;
    QList<QStringList> currentErrors;
    QStringList errorCatalogue;
    bool normalTableLoaded = false;
    bool liveTableLoaded = false;
};

} // namespace ventrak

Q_DECLARE_METATYPE(ventrak::EngineTables)
