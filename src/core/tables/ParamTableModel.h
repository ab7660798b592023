#pragma once

#include "core/tables/DescriptionTables.h"

#include <QAbstractTableModel>

namespace ventrak {

// The rows of one parameter grid (main grid, gas diagnostics, ADC, service,
// flags, current errors). Every cell of a row is a column of the model; the
// views show the first visibleColumnCount() and hide the attribute cells.
// Rows are 0-based: the first table line is model row 0.
class ParamTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Role {
        // Colour code texts of the row (live tables: cells 7 and 9), for the
        // delegate that paints the cell (see textColorOf / backgroundColorOf).
        BackgroundCodeRole = Qt::UserRole + 1,
        TextColorCodeRole,
        // Highlight cell of window tables (7) and the current-errors list (5).
        HighlightRole,
    };

    static constexpr int kValueColumn = 1;

    ParamTableModel(int cellCount, const QStringList &headers, QObject *parent = nullptr);

    int cellCount() const { return cellCount_; }
    int visibleColumnCount() const { return int(headers_.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QList<GridRow> &rows() const { return rows_; }
    QString cell(int row, int col) const;

    // Replaces all rows (one reset). Rows are padded or cut to cellCount().
    void setRows(const QList<GridRow> &rows);
    // A table load replaces the rows only when it delivered any: a file that
    // holds nothing but its heading, or cannot be read, leaves the grid as it
    // was. Returns true when the rows were replaced.
    bool applyLoad(const TableLoad &load);
    void clearRows();

    // New value column (index = row). Emits one dataChanged per run of
    // consecutive rows whose value changed, or nothing when none did. Shorter
    // lists leave the remaining rows alone; extra entries are ignored.
    void setValues(const QStringList &valueColumn);
    // The texts of one column, row by row; only the cells that changed are
    // announced, a run of rows at a time.
    void setColumn(int column, const QStringList &texts);
    void setValue(int row, const QString &value);
    QStringList values() const;

private:
    int cellCount_;
    QStringList headers_;
    QList<GridRow> rows_;
};

} // namespace ventrak
