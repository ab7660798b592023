/*
 * Turns a chart's number and a log's kind code into what the chart draws. The settings functions
 * share chartSection(), so a stored choice is read back from the section it was written to;
 * defaultChartSource() covers charts without one. The resulting FieldSpec goes to
 * chartValuesInto(), which decodes one value per record, and the span of those values gives the
 * axis range. Nothing is kept here between calls.
 */
#include "core/logs/LogCharts.h"

#include "core/logs/LogFile.h"
#include "core/logs/LogRows.h"
#include "core/tables/DefaultCharts.h"
#include "core/settings/Ini.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ventrak {

QString chartSection(int chart, const QString &kindCode)
{
    // The kind code is appended to either name, so chart 0 and chart 1 of one kind stay in
    // separate sections.
    return (chart == 0 ? u"GRAFIK10"_s : u"GRAFIK"_s + QString::number(chart)) + kindCode;
}

ChartSource readChartSource(const Ini &ini, int chart, const QString &kindCode)
{
    const QString section = chartSection(chart, kindCode);
    ChartSource s;
    // The fallbacks equal ChartSource's own field defaults, so a missing section reads as byte 1
    // with an empty title. The result alone can't tell that from a stored choice;
    // chartSourceStored() can.
    s.title = ini.readString(section, u"Gr1Title", QString());
    s.field.position = ini.readInt(section, u"NumByte", 1);
    s.field.count = ini.readInt(section, u"CntByte", 1);
    s.field.code = ini.readInt(section, u"Algoritm", 1);
    s.field.bit = ini.readInt(section, u"NumBit", 0);
    return s;
}

bool writeChartSource(Ini &ini, int chart, const QString &kindCode, const ChartSource &source)
{
    const QString section = chartSection(chart, kindCode);
    return ini.write({
        {section, u"Gr1Title"_s, source.title},
        {section, u"NumByte"_s, QString::number(source.field.position)},
        {section, u"CntByte"_s, QString::number(source.field.count)},
        {section, u"Algoritm"_s, QString::number(source.field.code)},
        {section, u"NumBit"_s, QString::number(source.field.bit)},
    });
}

bool chartSourceStored(const Ini &ini, int chart, const QString &kindCode)
{
    const QString section = chartSection(chart, kindCode);
    for (const QStringView key : {u"Gr1Title", u"NumByte", u"CntByte", u"Algoritm", u"NumBit"}) {
        if (ini.contains(section, key))
            return true;
    }
    return false;
}

ChartSource chartSourceOfRow(const LogRow &row)
{
    ChartSource s;
    s.title = row.description() + u" ("_s + row.unit() + u")"_s;
    // Gas rows carry their offset already; separators store position 0.
    s.field = row.isSeparator() ? FieldSpec{0, 0, -1, 0} : row.field;
    return s;
}

std::optional<ChartSource> defaultChartSource(const QList<LogRow> &rows, int chart, bool engine)
{
    const QString name = defaultChartNames(engine ? ChartSet::Engine : ChartSet::Gas).value(chart - 1);
    // Chart 0 or a number past the list yields an empty name, and stopping here keeps it from
    // matching a row whose name is blank.
    if (name.isEmpty())
        return std::nullopt;
    for (const LogRow &r : rows) {
        if (!r.isSeparator() && r.name().trimmed() == name)
            return chartSourceOfRow(r);
    }
    return std::nullopt;
}

AxisRange chartAxisRange(const QList<double> &values, bool onlyUpper)
{
    return chartAxisRange(values.constData(), values.size(), onlyUpper);
}

AxisRange chartAxisRange(const double *values, qsizetype count, bool onlyUpper)
{
    if (count <= 0)
        return {};
    return chartAxisRange(valueSpanOf(values, count), onlyUpper);
}

AxisRange chartAxisRange(ValueSpan span, bool onlyUpper)
{
    // The margin comes from the span, not from the top value: 20 to 120 gives a margin of 10 and
    // an axis of 10 to 130, or 0 to 130 with onlyUpper.
    const double margin = (span.high - span.low) * 0.1;
    return {onlyUpper ? 0.0 : span.low - margin, span.high + margin};
}

QList<int> chartHeights(int panelHeight)
{
    const int h = std::max(0, panelHeight - 18);
    const int each = h / 5;
    // The last chart takes the division's remainder so the heights add up to h: a panel of 120
    // leaves 102, giving 20 four times and then 22.
    return {each, each, each, each, h - 4 * each};
}

void chartValuesInto(const LogCursor &log, int first, const FieldSpec &field, double *out, int count)
{
    const FieldReader reader(log, field);
    // The switch is itself read from the log for each record, so fields that don't depend on it
    // take the loop without that extra read.
    if (reader.usesSwitch()) {
        for (int i = 0; i < count; ++i)
            out[i] = reader.value(first + i, decode11SwitchOf(log, first + i));
    } else {
        for (int i = 0; i < count; ++i)
            out[i] = reader.value(first + i, false);
    }
}

QList<double> chartValues(const LogCursor &log, int first, int n, const FieldSpec &field)
{
    QList<double> values(std::max(0, n + 1));
    chartValuesInto(log, first, field, values.data(), int(values.size()));
    return values;
}

} // namespace ventrak
