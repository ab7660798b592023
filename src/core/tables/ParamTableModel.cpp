/*
 * Keeps a grid's rows as lists of texts and serves them to Qt views through the model interface.
 * Rows come in through one reset that gives each of them exactly cellCount_ cells, and the other
 * methods index cells on the strength of that. Later updates write single cells in place and
 * announce just the cells whose text changed, so a live grid can be refreshed often without
 * resetting the views.
 */
#include "core/tables/ParamTableModel.h"

namespace ventrak {

// At least two cells per row, because setValue and values index kValueColumn (1) without checking
// the width.
ParamTableModel::ParamTableModel(int cellCount, const QStringList &headers, QObject *parent)
    : QAbstractTableModel(parent), cellCount_(qMax(2, cellCount)), headers_(headers)
{
    // Surplus headings are dropped, so visibleColumnCount() cannot exceed the number of model
    // columns.
    if (headers_.size() > cellCount_)
        headers_ = headers_.mid(0, cellCount_);
}

int ParamTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int ParamTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : cellCount_;
}

QString ParamTableModel::cell(int row, int col) const
{
    if (row < 0 || row >= rows_.size() || col < 0 || col >= cellCount_)
        return {};
    return rows_.at(row).at(col);
}

QVariant ParamTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= cellCount_)
        return {};
    const GridRow &row = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return row.at(index.column());
    case BackgroundCodeRole:
        // Narrower tables have no colour cells, so they answer with an invalid QVariant instead of
        // reading past the row.
        return cellCount_ >= LiveCol::CellCount ? QVariant(row.at(LiveCol::Background)) : QVariant();
    case TextColorCodeRole:
        return cellCount_ >= LiveCol::CellCount ? QVariant(row.at(LiveCol::TextColor)) : QVariant();
    case HighlightRole:
        // The model stores no table kind; the exact cell count tells which layout applies and so
        // where the highlight cell lies.
        if (cellCount_ == WindowCol::CellCount)
            return row.at(WindowCol::Highlight);
        if (cellCount_ == ErrorCol::CellCount)
            return row.at(ErrorCol::Highlight);
        return {};
    default:
        return {};
    }
}

QVariant ParamTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section >= 0 && section < headers_.size())
        return headers_.at(section);
    return {};
}

void ParamTableModel::setRows(const QList<GridRow> &rows)
{
    beginResetModel();
    rows_ = rows;
    // Padding and cutting happen inside the reset, so no view sees a row of the wrong width.
    for (GridRow &row : rows_) {
        while (row.size() < cellCount_)
            row.append(QString());
        if (row.size() > cellCount_)
            row = row.mid(0, cellCount_);
    }
    endResetModel();
}

bool ParamTableModel::applyLoad(const TableLoad &load)
{
    if (load.rows.isEmpty())
        return false;
    setRows(load.rows);
    return true;
}

void ParamTableModel::clearRows()
{
    setRows({});
}

void ParamTableModel::setValues(const QStringList &valueColumn)
{
    setColumn(kValueColumn, valueColumn);
}

void ParamTableModel::setColumn(int column, const QStringList &texts)
{
    if (column < 0 || column >= cellCount_)
        return;
    // One change per run of consecutive changed rows: a view repaints those
    // cells and not the unchanged ones between them.
    const int n = int(qMin(texts.size(), rows_.size()));
    int first = -1;
    // The loop goes one step past the last row: at r == n nothing counts as changed, which closes
    // a run reaching the end. With rows 2, 3 and 5 changed, it emits 2..3 when r is 4 and 5..5
    // when r is 6.
    for (int r = 0; r <= n; ++r) {
        bool changed = false;
        if (r < n) {
            QString &cellText = rows_[r][column];
            if (cellText != texts.at(r)) {
                cellText = texts.at(r);
                changed = true;
            }
        }
        if (changed && first < 0) {
            first = r;
        } else if (!changed && first >= 0) {
            emit dataChanged(index(first, column), index(r - 1, column), {Qt::DisplayRole});
            first = -1;
        }
    }
}

void ParamTableModel::setValue(int row, const QString &value)
{
    // An equal text returns early, so an unchanged value causes no repaint.
    if (row < 0 || row >= rows_.size() || rows_[row][kValueColumn] == value)
        return;
    rows_[row][kValueColumn] = value;
    emit dataChanged(index(row, kValueColumn), index(row, kValueColumn), {Qt::DisplayRole});
}

QStringList ParamTableModel::values() const
{
    QStringList out;
    out.reserve(rows_.size());
    for (const GridRow &row : rows_)
        out.append(row.at(kValueColumn));
    return out;
}

} // namespace ventrak
