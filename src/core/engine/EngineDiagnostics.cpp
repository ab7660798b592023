/*
 * Turns decoded engine answers into the state that the main window's views read. Tables come first
 * and give the grid its rows; each later batch then fills in values, chart points, fuel text and
 * indicator bits. Text, bits and the stale mark are signalled only when they change.
 */
#include "core/engine/EngineDiagnostics.h"

#include "core/tables/TableCheck.h"

#include "core/common/SharedState.h"
#include "core/tables/DescriptionTables.h"
#include "core/tables/ParamTableModel.h"

using namespace Qt::StringLiterals;

namespace ventrak {

EngineDiagnostics::EngineDiagnostics(SharedState &state, QObject *parent)
    : QObject(parent), m_state(state),
      m_liveModel(new ParamTableModel(LiveCol::CellCount,
                                      {u"Парам."_s, u"Знач."_s, u"Од.вим."_s, u"Назва параметру"_s}, this))
{
}

bool EngineDiagnostics::loadLiveTable(const QString &tablePath)
{
    const TableLoad load = loadTable(tablePath, TableFileSpec::Kind::Live);
    m_liveModel->applyLoad(load);
    return load.complete;
}

void EngineDiagnostics::addChartPoints(double rpm, double ignitionAngle, double idleValve)
{
    // Read at the moment of adding, so a batch decoded before the charts were switched off adds no
    // point.
    if (!m_state.drawCharts)
        return;
    m_series[Rpm].push(rpm);
    m_series[IgnitionAngle].push(ignitionAngle);
    m_series[IdleValve].push(idleValve);
    // Sent once after all three pushes, so a view never sees the series out of step.
    emit chartsChanged(true);
}

void EngineDiagnostics::resetCharts()
{
    for (RollingSeries &s : m_series)
        s.reset();
    emit chartsChanged(false);
}

void EngineDiagnostics::applyTables(const EngineTables &tables)
{
    // An empty table keeps the earlier rows, yet the loaded flag below is still overwritten.
    if (!tables.live.isEmpty())
        m_liveModel->setRows(tables.live);
    m_state.liveTableLoaded = tables.liveTableLoaded;
}

void EngineDiagnostics::applyBatch(const EngineDiagBatch &batch)
{
    m_liveModel->setValues(batch.liveValues);
    // A fresh answer ends the greying left by a vanished port.
    setValuesStale(false);
    if (batch.charts)
        addChartPoints(batch.charts->rpm, batch.charts->ignitionAngle, batch.charts->idleValve);
    if (batch.fuelText != m_fuelText) {
        m_fuelText = batch.fuelText;
        emit fuelTextChanged(m_fuelText);
    }
    // Indicator i becomes bit i: 0 and 3 lit give 1 + 8 = 9. Sixteen is the most this type holds.
    std::uint16_t bits = 0;
    for (std::size_t i = 0; i < batch.indicators.size(); ++i)
        if (batch.indicators[i])
            bits |= std::uint16_t(1u << i);
    if (bits != m_indicatorBits) {
        m_indicatorBits = bits;
        emit indicatorBitsChanged(bits);
    }
}

void EngineDiagnostics::setValuesStale(bool stale)
{
    if (m_stale == stale)
        return;
    m_stale = stale;
    emit valuesStaleChanged(stale);
}

} // namespace ventrak
