/*
 * Builds the explorer's grid from the configuration tables and gives the text a row shows for a
 * record. The two halves meet in the row's field position, set once while the table is loaded: it
 * selects between a decoded field, a fuel consumption figure and a row that keeps its own text.
 */
#include "core/logs/LogRows.h"

#include "core/logs/LogFile.h"
#include "core/logs/LogKinds.h"
#include "core/tables/NumberFormat.h"
#include "core/tables/TableCheck.h"

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// Position 0 keeps a separator outside the ranges that have a value, besides its type.
LogRow separator(LogRow::Type type)
{
    LogRow r;
    r.type = type;
    r.cells = GridRow(LiveCol::CellCount);
    r.cells[LiveCol::Name] = u"-----"_s;
    r.cells[LiveCol::Value] = u"-----"_s;
    r.cells[LiveCol::Units] = u"-----"_s;
    r.cells[LiveCol::FullName] = u"-------------"_s;
    r.cells[LiveCol::Start] = u"0"_s;
    r.cells[LiveCol::Count] = u"0"_s;
    r.cells[LiveCol::Code] = u"-1"_s;
    r.cells[LiveCol::Background] = type == LogRow::Type::SeparatorA ? u"10"_s : u"-1"_s;
    r.cells[LiveCol::TextColor] = type == LogRow::Type::SeparatorA ? u"10"_s : QString();
    r.field = {0, 0, -1, 0};
    return r;
}

void appendTable(QList<LogRow> &rows, const QString &path, int offset)
{
    // Rows whose line cannot be decoded are left out, as in the live grids.
    const TableLoad load = loadTable(path, TableFileSpec::Kind::Live, 0);
    for (const GridRow &cells : load.rows) {
        LogRow r;
        r.cells = cells;
        // A field that is not a number leaves the row without a value.
        const auto pos = fieldToInt(cells.value(LiveCol::Start));
        // Position 0 makes rowValueText() return nothing, so the row stays as a heading.
        r.field.position = pos ? *pos : 0;
        // Headings at 0 or below are not moved, or the offset could turn them into fields: with an
        // offset of 100, position 5 becomes 105 and 0 stays 0.
        if (offset != 0 && r.field.position > 0)
            r.field.position += offset;
        r.field.count = fieldToInt(cells.value(LiveCol::Count)).value_or(0);
        r.field.code = fieldToInt(cells.value(LiveCol::Code)).value_or(99);
        r.field.bit = fieldToInt(cells.value(LiveCol::Bit)).value_or(0);
        // The cell's text follows the moved position, so the grid and the field agree.
        if (offset != 0 && pos && *pos > 0)
            r.cells[LiveCol::Start] = QString::number(r.field.position);
        rows.append(r);
    }
}

} // namespace

// The order of the rows matters to searches: a name in both parts means the engine row, and NAME#2
// the gas one.
QList<LogRow> buildLogRows(const LogKind &kind, const QString &configDir)
{
    QList<LogRow> rows;
    if (kind.hasEngine()) {
        appendTable(rows, findFileCaseInsensitive(configDir, kind.engineTable), 0);
        rows.append(separator(LogRow::Type::SeparatorA));
        // Offset 0 keeps the positions 222 and 333 as rowValueText() expects them.
        appendTable(rows, findFileCaseInsensitive(configDir, u"Table103F.cfg"_s), 0);
        if (kind.hasGas()) {
            rows.append(separator(LogRow::Type::SeparatorB));
            appendTable(rows, findFileCaseInsensitive(configDir, kind.gasTable), kind.gasOffset);
        }
    } else {
        appendTable(rows, findFileCaseInsensitive(configDir, kind.gasTable), kind.gasOffset);
    }
    return rows;
}

// The switch matters to plain fields alone and the fuel settings to the two consumption rows.
// nullopt tells the caller to leave the cell's text as it is.
std::optional<QString> rowValueText(const LogCursor &log, const LogRow &row, int record, bool decode11Switch,
                                    const FuelSettings &fuel, const QLocale &locale)
{
    if (row.isSeparator())
        return std::nullopt;
    const int p = row.field.position;
    if (p > 0 && p < kFuelPerHourPosition)
        return readFieldText(log, record, row.field, decode11Switch, locale);
    if (p == kFuelPerHourPosition)
        return fuelPerHourText(log, record, fuel, locale);
    if (p == kFuelPer100KmPosition)
        return fuelPer100KmText(log, record, fuel, locale);
    return std::nullopt;
}

} // namespace ventrak
