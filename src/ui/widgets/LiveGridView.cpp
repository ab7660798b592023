/*
 * Splits a change over several rows of one column into single-cell updates for the base class and
 * passes other changes on whole.
 */
#include "ui/widgets/LiveGridView.h"

namespace ventrak {

void LiveGridView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // A difference of 255 rows still goes cell by cell; 256 goes whole.
    const bool columnRun = topLeft.isValid() && bottomRight.isValid() && topLeft.column() == bottomRight.column()
        && topLeft.row() < bottomRight.row() && bottomRight.row() - topLeft.row() < kCellByCellRows;
    if (!columnRun) {
        QTableView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QModelIndex cell = topLeft.siblingAtRow(row);
        QTableView::dataChanged(cell, cell, roles);
    }
}

} // namespace ventrak
