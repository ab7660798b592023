#pragma once

#include "core/engine/EngineAnswers.h"
#include "core/engine/EngineTables.h"
#include "core/tables/RollingSeries.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>

namespace ventrak {

class ParamTableModel;
struct SharedState;

// What the main window shows of the engine: the live grid, the three rolling
// charts (engine speed, ignition angle, idle air valve), the fuel panel and
// the indicator row. The engine link's answers fill it whether or not a
// window looks; the window is a view over it.
class EngineDiagnostics : public QObject {
    Q_OBJECT
public:
    enum Chart { Rpm, IgnitionAngle, IdleValve, ChartCount };

    explicit EngineDiagnostics(SharedState &state, QObject *parent = nullptr);

    ParamTableModel *liveModel() const { return m_liveModel; }
    const RollingSeries &series(int chart) const { return m_series.at(std::size_t(chart)); }
    QString fuelText() const { return m_fuelText; }
    std::uint16_t indicatorBits() const { return m_indicatorBits; }
    // The values shown are the last ones before the port vanished, not live:
    // the grid greys them until the next answer.
    bool valuesStale() const { return m_stale; }

    // The live table of a diagnostics type from `configDir` (Table103.cfg for
    // extended, Table103S.cfg for normal). A file that gives no rows leaves
    // the grid as it was; returns whether the file was read to its end.
    bool loadLiveTable(const QString &tablePath);

    // One point per chart, taken only while drawCharts is on.
    void addChartPoints(double rpm, double ignitionAngle, double idleValve);
    void resetCharts();

public slots:
    // The tables of a new connection.
    void applyTables(const ventrak::EngineTables &tables);
    // One decoded diagnostics answer.
    void applyBatch(const ventrak::EngineDiagBatch &batch);
    void setValuesStale(bool stale);

signals:
    // The series changed: newPoints after a point was added (the value axes
    // follow it), false after a reset. Views replot at their next frame.
    void chartsChanged(bool newPoints);
    void fuelTextChanged(const QString &text);
    void indicatorBitsChanged(std::uint16_t bits);
    void valuesStaleChanged(bool stale);

private:
    SharedState &m_state;
    ParamTableModel *m_liveModel;
    std::array<RollingSeries, ChartCount> m_series{};
    QString m_fuelText = QStringLiteral("0,00 л/год ");
    std::uint16_t m_indicatorBits = 0;
    bool m_stale = false;
};

} // namespace ventrak
