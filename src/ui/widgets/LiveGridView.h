#pragma once

#include <QTableView>

namespace ventrak {

// The table of a live grid (the main window's, the engine windows', the log
// explorer's, the gas diagnostics'): a column of values that changes at
// every answer or step of a log, repainted cell by cell.
//
// Qt's table view marks a changed range for repainting one pixel past its
// far corner, so the whole next column and the row under the range were
// drawn again at every change: twice the cells a value column needs. A run
// of rows in one column is handed to the view cell by cell, which it
// repaints exactly; editors and accessibility hear of every cell as before.
class LiveGridView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

    // Longer runs go to the view whole: a change that large repaints most of
    // the column anyway.
    static constexpr int kCellByCellRows = 256;

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
};

} // namespace ventrak
