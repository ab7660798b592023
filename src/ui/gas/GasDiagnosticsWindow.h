#pragma once

#include "ui/widgets/TrackedDialog.h"

#include <array>

class QCheckBox;
class QLabel;
class QMenu;
class QSplitter;
class QTableView;
class QTimer;

namespace ventrak {

class FrozenColumnTableView;
class GasDiagnostics;
class LiveChart;

// "Діагностика газоблока" (`fmGBODiagn`): the parameter grid and five rolling
// charts of the gas controller's live data. A view over GasDiagnostics; it
// stays on top, is not modal and only hides when closed. Column 0 of the
// grid stays in place when the grid scrolls sideways.
class GasDiagnosticsWindow : public TrackedDialog {
    Q_OBJECT
public:
    explicit GasDiagnosticsWindow(QWidget *parent = nullptr);

    // The data it shows and the settings file the chart choices go to.
    void setDiagnostics(GasDiagnostics *diagnostics, const QString &iniPath);

    QTableView *grid() const;
    // The view that keeps column 0 in place over the grid.
    QTableView *fixedColumn() const;
    QCheckBox *drawChartsBox() const { return m_malGraf; }
    LiveChart *chart(int k) const { return m_charts[static_cast<size_t>(k)]; }
    QWidget *chartPanel() const { return m_panel; }
    QMenu *popupMenu() const { return m_popup; }

    // Pop-up "Графік №k+1" on the top row of the grid's selection.
    void chooseChart(int k);
    // Charts 1-4 a fifth of Panel3 each, chart 5 the rest (RozmirGraf).
    void layoutCharts();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshCharts();
    void scheduleReplot();
    void replotDirtyCharts();
    void refreshTitles();
    void prepareGrid();

    GasDiagnostics *m_diag = nullptr;
    QString m_iniPath;
    QCheckBox *m_malGraf = nullptr;
    QSplitter *m_splitter = nullptr;
    FrozenColumnTableView *m_grid = nullptr;
    QWidget *m_panel = nullptr;
    std::array<LiveChart *, 5> m_charts{};
    QMenu *m_popup = nullptr;
    QLabel *m_statusPanel = nullptr;
    QTimer *m_replot = nullptr;
};

} // namespace ventrak
