#pragma once

#include "core/tables/RollingSeries.h"

#include <QWidget>

#include <array>

class QLabel;
class QTimer;
class QCustomPlot;

namespace ventrak {

class LiveChart;

// The right-hand column of the main window (`Panel2`): the fuel-consumption
// panel and the three rolling charts of engine speed (`Chart1`), ignition
// angle (`Chart3`) and idle air valve (`Chart2`). Points may come faster
// than the screen can show them: a chart is redrawn only when its points
// changed, at most once per screen frame.
class ChartColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr int kReplotIntervalMs = 16;

    explicit ChartColumn(QWidget *parent = nullptr);

    // Shows a chart's rolling series; withRange also fits its value axis
    // (a new point), otherwise the axis keeps its range (charts reset).
    void showSeries(int index, const RollingSeries &series, bool withRange);
    QCustomPlot *chart(int index) const; // 0 = Chart1, 1 = Chart3, 2 = Chart2
    LiveChart *liveChart(int index) const;

    void setFuelText(const QString &text);
    QString fuelText() const;
    QLabel *fuelPanel() const { return m_fuelPanel; }

    // Gives each chart the height the window leaves for it.
    void applyChartHeights(int windowHeight, int statusBarHeight, int indicatorRowHeight);
    // Draws the charts whose points changed since they were last drawn.
    void replotDirtyCharts();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void scheduleReplot();

    QLabel *m_fuelPanel = nullptr;
    std::array<LiveChart *, 3> m_charts{};
    QTimer *m_replotTimer = nullptr;
};

} // namespace ventrak
