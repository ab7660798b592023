#pragma once

#include "core/logs/LogFields.h"
#include "core/tables/DescriptionTables.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace ventrak {

class LogCursor;
struct LogKind;

// Rows at these positions show the fuel consumption per hour and per 100 km.
inline constexpr int kFuelPerHourPosition = 222;
inline constexpr int kFuelPer100KmPosition = 333;

// One row of the explorer's grid: its texts as the grid shows them (a live
// table row of ten cells) and the numbers its value is read with.
struct LogRow {
    enum class Type { Parameter, SeparatorA, SeparatorB };
    Type type = Type::Parameter;
    GridRow cells;   // LiveCol layout; the value cell is filled by the refresh
    FieldSpec field; // gas rows: the position with the gas table offset added

    bool isSeparator() const { return type != Type::Parameter; }
    QString name() const { return cells.value(LiveCol::Name); }
    QString unit() const { return cells.value(LiveCol::Units); }
    QString description() const { return cells.value(LiveCol::FullName); }
};

// The grid of a log kind: the engine table, separator A and the fuel rows of
// Table103F.cfg; then, with a gas part, separator B and the gas table (its
// positions moved by the kind's gas offset); the gas-only kinds have the gas
// table alone. A table that cannot be read contributes no rows.
QList<LogRow> buildLogRows(const LogKind &kind, const QString &configDir);

// The value a row shows for a record: the decoded field for 0 < position < 222,
// the fuel consumption for 222 and 333; nullopt for the rows that keep their
// own text (separators, headings, positions of 222 and above).
std::optional<QString> rowValueText(const LogCursor &log, const LogRow &row, int record, bool decode11Switch,
                                    const FuelSettings &fuel, const QLocale &locale = QLocale());

} // namespace ventrak
