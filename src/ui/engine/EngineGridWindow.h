#pragma once

#include "core/engine/WindowPlacement.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <optional>

class QTableView;

namespace ventrak {

class ParamTableModel;

// Makes a grid look like the engine windows' grids: no row numbers, fixed
// rows of `rowHeight`, attribute columns hidden, the given widths.
void setUpEngineGrid(QTableView *grid, ParamTableModel *model, const QList<int> &widths, int rowHeight,
                     bool highlightRows);

// A modeless engine window over a model the receiver fills whether or not
// the window is shown. It tells its owner when it is shown and closed (the
// owner keeps the menu tick and the window flag), and, when it has keys in
// section WINDOWS, takes its placement from them when shown and writes it
// back when closed.
class EngineWindow : public QDialog {
    Q_OBJECT
public:
    explicit EngineWindow(QWidget *parent = nullptr);

    // Where the placement lives; without it the window keeps its own.
    void setPlacementKeys(const QString &iniPath, const keys::WindowPlacementKeys &keys);
    bool hasPlacementKeys() const { return m_keys.has_value(); }
    // Without keys: stand in the middle of the main window when shown.
    void setCentredOnParent(bool on) { m_centred = on; }

signals:
    void shown();
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void restorePlacement();
    void savePlacement();
    void finishClose();

    QString m_iniPath;
    std::optional<keys::WindowPlacementKeys> m_keys;
    bool m_open = false;
    bool m_centred = false;
};

// The ADC, engine-mode flags and service-records windows: one grid of
// window-table rows.
class EngineGridWindow : public EngineWindow {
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
