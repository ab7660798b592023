#pragma once

#include "ui/widgets/TrackedDialog.h"

#include <QList>
#include <QStringList>

class QTableView;

namespace ventrak {

class ParamTableModel;

// Makes a grid look like the engine windows' grids: no row numbers, fixed
// rows of `rowHeight`, attribute columns hidden, the given widths.
void setUpEngineGrid(QTableView *grid, ParamTableModel *model, const QList<int> &widths, int rowHeight,
                     bool highlightRows);

// The ADC, engine-mode flags and service-records windows: one modeless grid
// of window-table rows over a model the receiver fills whether or not the
// window is shown.
class EngineGridWindow : public TrackedDialog {
    Q_OBJECT
public:
    EngineGridWindow(const QList<int> &widths, int rowHeight, bool highlightRows, QWidget *parent = nullptr);

    ParamTableModel *model() const { return m_model; }
    QTableView *grid() const { return m_grid; }

    // The rows loaded at a connection; their values start empty.
    void setRows(const QList<QStringList> &rows);
    // Values of an answer (index = row); null entries leave a row as it is.
    void applyValues(const QStringList &values);

private:
    ParamTableModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
};

} // namespace ventrak
