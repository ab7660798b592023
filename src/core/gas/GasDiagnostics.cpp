/*
 * Turns each diagnostic answer of the gas controller into what the UI shows: grid texts, chart
 * points, live labels and the rounded gas pressure. The table kind, extended or short, sets both
 * the frame positions read here and the suffix of the chart sections, so loadTable has to run
 * before loadChartSelections, which also searches the loaded rows for its defaults. After that,
 * applyDiagnostic runs once per answer and passes its results on through the model and signals.
 * The free functions at the top keep no state and can be called without the object.
 */
#include "core/gas/GasDiagnostics.h"

#include "core/settings/SettingsKeys.h"
#include "core/tables/DefaultCharts.h"
#include "core/tables/DescriptionTables.h"
#include "core/tables/TableCheck.h"
#include "core/tables/NumberFormat.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace ventrak {

// The extended answer holds the same three values three bytes later than the short one. Gas
// temperature takes one byte and the two pressures two each, so the extended positions 12, 13 and
// 15 cover bytes 12 to 16 without a gap.
GasDiagPositions gasDiagPositions(bool extended)
{
    return extended ? GasDiagPositions{12, 13, 15} : GasDiagPositions{9, 10, 12};
}

GasLiveLabels gasLiveLabels(int lastCommand, const QByteArray &frame, bool extended, const DecodeContext &ctx)
{
    const GasDiagPositions p = gasDiagPositions(extended);
    GasLiveLabels l;
    // The numbers are those of the gascmd constants. A command not listed leaves all three labels
    // empty, and both coefficient commands fill the same pair.
    switch (lastCommand) {
    case 4:
        l.mapLabel = u"P газу="_s + DOutS(frame, p.gasPressure, 2, 8, 0, ctx) + u" атм.  або  "_s
            + DOutS(frame, p.gasPressure, 2, 0, 0, ctx) + u" од. АЦП"_s;
        break;
    case 5:
        l.mapLabel = u"T газу="_s + DOutS(frame, p.gasTemp, 1, 5, 0, ctx) + u" град С"_s;
        break;
    case 15:
    case 16:
        l.pressureLabel = u"Тиск газу = "_s + DOutS(frame, p.gasPressure, 2, 8, 0, ctx) + u" атм."_s;
        l.tempLabel = u"Температура газу = "_s + DOutS(frame, p.gasTemp, 1, 5, 0, ctx) + u"°С"_s;
        break;
    case 18:
    case 20:
        l.mapLabel = u"P абс="_s + DOutS(frame, p.absPressure, 2, 11, 0, ctx) + u" мм.рт.ст  або  "_s
            + DOutS(frame, p.absPressure, 2, 0, 0, ctx) + u" од. АЦП"_s;
        break;
    default:
        break;
    }
    return l;
}

// Uses decode code 0 so that the line follows the raw number, not the converted one in the labels.
// The result is also empty when DOut gets no value from the frame.
std::optional<double> gasOperatingPointValue(GasMap map, const QByteArray &frame, bool extended)
{
    const GasDiagPositions p = gasDiagPositions(extended);
    switch (map) {
    case GasMap::pressureMap:
        return DOut(frame, p.gasPressure, 2, 0, 0);
    case GasMap::gasTempMap:
        return DOut(frame, p.gasTemp, 1, 0, 0);
    case GasMap::absMpxMap:
    case GasMap::absSiemensMap:
        return DOut(frame, p.absPressure, 2, 0, 0);
    default:
        return std::nullopt;
    }
}

std::array<int, 5> gasChartHeights(int panelHeight)
{
    // The last chart takes what the division drops: 503 pixels give 100 four times and then 103. A
    // negative height counts as 0, so no chart gets a negative one.
    const int h = std::max(0, panelHeight) / 5;
    return {h, h, h, h, std::max(0, panelHeight) - 4 * h};
}

// A new table may have as many rows as the old one, which the size check in applyDiagnostic can't
// notice, so a model reset empties the row cache.
GasDiagnostics::GasDiagnostics(QObject *parent)
    : QObject(parent),
      m_model(new ParamTableModel(LiveCol::CellCount, {u"Парам."_s, u"Знач."_s, u"Од.вим."_s, u"Назва параметру"_s},
                                  this))
{
    // The rows' fields change only with the rows.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_rowDecode.clear(); });
}

bool GasDiagnostics::loadTable(const QString &path, bool extended)
{
    // Set before the file is read, so the new kind stays in force even when the load fails and the
    // grid keeps its old rows.
    m_extended = extended;
    // Rows whose line cannot be decoded are left out, as in every grid.
    const TableLoad load = ventrak::loadTable(path, TableFileSpec::Kind::Live, 0);
    // Only an incomplete read without a single row is a failure; a complete but empty table still
    // replaces the rows.
    if (load.rows.isEmpty() && !load.complete)
        return false;
    m_model->setRows(load.rows);
    return true;
}

void GasDiagnostics::resetCharts()
{
    for (RollingSeries &s : m_series)
        s.reset();
    emit chartsReset();
}

void GasDiagnostics::loadChartSelections(const Ini &ini)
{
    const QString suffix = tableSuffix();
    const QStringList defaults = defaultChartNames(ChartSet::Gas);
    for (int k = 0; k < kCharts; ++k) {
        // Sections count from 1 while k counts from 0: chart 0 of the extended kind is kept in
        // GRAFIK01_B.
        const QString section = keys::gasChartSuffix(k + 1, suffix);
        GasChartField &f = m_fields[static_cast<size_t>(k)];
        const QString fullSection = keys::gasChart::Title.section.toString() + section;
        // One stored key is enough to count as a choice, and then all four values come from the
        // settings.
        const bool chosen = ini.contains(fullSection, keys::gasChart::Title.key)
            || ini.contains(fullSection, keys::gasChart::NumByte.key)
            || ini.contains(fullSection, keys::gasChart::CntByte.key)
            || ini.contains(fullSection, keys::gasChart::Algoritm.key);
        // A chart nobody chose yet shows a parameter worth watching rather
        // than byte 1 under no title; the file is left as it is until the
        // user chooses.
        const int row = chosen ? -1 : findRowByName(m_model->rows(), defaults.value(k));
        // The row is negative for a chosen chart and also when no row bears the default name; both
        // cases read the settings.
        if (row >= 0) {
            // Reset first, so that a cell that is no number leaves the field's initial 1 and not a
            // value from the other table kind.
            f = GasChartField{};
            f.title = m_model->cell(row, LiveCol::FullName) + u" ("_s + m_model->cell(row, LiveCol::Units) + u")"_s;
            f.numByte = fieldToInt(m_model->cell(row, LiveCol::Start)).value_or(f.numByte);
            f.cntByte = fieldToInt(m_model->cell(row, LiveCol::Count)).value_or(f.cntByte);
            f.algoritm = fieldToInt(m_model->cell(row, LiveCol::Code)).value_or(f.algoritm);
        } else {
            f.title = read(ini, keys::gasChart::Title, section);
            f.numByte = read(ini, keys::gasChart::NumByte, section);
            f.cntByte = read(ini, keys::gasChart::CntByte, section);
            f.algoritm = read(ini, keys::gasChart::Algoritm, section);
        }
        emit chartTitleChanged(k, f.title);
    }
}

bool GasDiagnostics::selectChart(int chart, int row, Ini &ini)
{
    if (chart < 0 || chart >= kCharts || row < 0 || row >= m_model->rowCount())
        return false;
    const QString title = m_model->cell(row, LiveCol::FullName) + u" ("_s + m_model->cell(row, LiveCol::Units) + u")"_s;
    const QString start = m_model->cell(row, LiveCol::Start);
    const QString count = m_model->cell(row, LiveCol::Count);
    const QString code = m_model->cell(row, LiveCol::Code);
    const QString section = keys::gasChart::Title.section.toString() + keys::gasChartSuffix(chart + 1, tableSuffix());
    // The cells are stored as text, before any check that they are numbers.
    const bool written = ini.write({{section, keys::gasChart::Title.key.toString(), title},
                                    {section, keys::gasChart::NumByte.key.toString(), start},
                                    {section, keys::gasChart::CntByte.key.toString(), count},
                                    {section, keys::gasChart::Algoritm.key.toString(), code}});
    GasChartField &f = m_fields[static_cast<size_t>(chart)];
    f.title = title;
    // Taken over in order up to the first cell that is not a number; the
    // rest of the earlier selection stays.
    if (const auto v = fieldToInt(start)) {
        f.numByte = *v;
        if (const auto c = fieldToInt(count)) {
            f.cntByte = *c;
            if (const auto a = fieldToInt(code))
                f.algoritm = *a;
        }
    }
    emit chartTitleChanged(chart, title);
    // The chart has switched even if the write failed, so false after a valid chart and row means
    // only that the choice wasn't stored.
    return written;
}

void GasDiagnostics::applyDiagnostic(const GasDiagFrame &d)
{
    const QByteArray &frame = d.frame;
    m_lastFrame = frame;
    m_formulaFlag = d.formulaFlag;
    const DecodeContext ctx{m_formulaFlag, QLocale()};

    const int rows = m_model->rowCount();
    // The cached texts depend on the formula flag and the locale as well as on the raw value, so a
    // change of either drops them all.
    if (m_rowDecode.size() != std::size_t(rows) || m_decodedFormula != ctx.gasFormula || m_decodedLocale != ctx.locale) {
        m_rowDecode.assign(std::size_t(rows), RowDecode{});
        for (int r = 0; r < rows; ++r) {
            RowDecode &d = m_rowDecode[std::size_t(r)];
            const auto start = fieldToInt(m_model->cell(r, LiveCol::Start));
            // Rows without a positive position aren't decoded, and the loop below leaves their
            // present value alone.
            d.shown = start && *start > 0;
            if (d.shown)
                d.fields = decodeFields(m_model->cell(r, LiveCol::Start), m_model->cell(r, LiveCol::Count),
                                        m_model->cell(r, LiveCol::Code), m_model->cell(r, LiveCol::Bit));
        }
        m_decodedFormula = ctx.gasFormula;
        m_decodedLocale = ctx.locale;
    }
    QStringList values = m_model->values();
    for (int r = 0; r < rows; ++r) {
        RowDecode &d = m_rowDecode[std::size_t(r)];
        if (!d.shown)
            continue;
        // What DOutS makes of the row: nothing for cells that are no
        // numbers or a field outside the frame, else the raw value's text.
        const std::optional<int> raw = d.fields ? rawFieldValue(frame, d.fields->start, d.fields->count) : std::nullopt;
        // An unchanged raw value reuses its text: a row that reads 120 in two answers running is
        // formatted once.
        if (!d.made || raw != d.raw) {
            d.text = raw ? decodeRawText(*raw, d.fields->code, d.fields->bit, ctx) : QString();
            d.raw = raw;
            d.made = true;
        }
        values[r] = d.text;
    }
    m_model->setValues(values);

    const GasDiagPositions p = gasDiagPositions(m_extended);
    // A frame too short for the pressure field reports 0.
    const int pressure = static_cast<int>(std::lround(DOut(frame, p.gasPressure, 2, 0, 0, ctx).value_or(0.0)));
    emit diagnosticApplied(frame, pressure);

    if (m_drawCharts) {
        for (int k = 0; k < kCharts; ++k) {
            const GasChartField &f = m_fields[static_cast<size_t>(k)];
            const auto v = DOut(frame, f.numByte, f.cntByte, f.algoritm, 0, ctx);
            // The first chart without a value ends the loop: earlier charts have gained a point,
            // later ones haven't, and chartsChanged is still emitted.
            if (!v)
                break;
            m_series[static_cast<size_t>(k)].push(*v);
        }
        emit chartsChanged();
    }
    // Sent for every answer, with empty labels when the last command has none.
    emit liveLabelsChanged(gasLiveLabels(m_lastCommand, frame, m_extended, ctx));
}

} // namespace ventrak
