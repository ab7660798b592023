#pragma once

#include "ui/widgets/LiveGridView.h"

namespace ventrak {

// A table whose first column stays in place while the others scroll
// sideways, like the fixed column of a string grid. A second view over the
// same model and selection lies over column 0 and follows the first one's
// rows, heights and vertical scrolling.
class FrozenColumnTableView : public LiveGridView {
    Q_OBJECT
public:
    explicit FrozenColumnTableView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    // The view that shows column 0; give it the same delegate as this one.
    QTableView *frozenView() const { return m_frozen; }
    void setGridDelegate(QAbstractItemDelegate *delegate);

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void updateGeometries() override;

private:
    void hideOtherColumns();
    void placeFrozenView();

    QTableView *m_frozen = nullptr;
};

} // namespace ventrak
