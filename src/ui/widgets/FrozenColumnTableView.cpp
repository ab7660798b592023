/*
 * Keeps a child table view in step with this one, so that column 0 can be drawn apart from the
 * columns that scroll. Signals wired in the constructor carry the column's width, the row heights
 * and the vertical position across, and placeFrozenView fits the child over the column again
 * whenever this view's geometry changes. setModel joins both views to one model and selection,
 * then hideOtherColumns reduces the child to its single column.
 */
#include "ui/widgets/FrozenColumnTableView.h"

#include <QHeaderView>
#include <QScrollBar>

namespace ventrak {

FrozenColumnTableView::FrozenColumnTableView(QWidget *parent) : LiveGridView(parent)
{
    m_frozen = new QTableView(this);
    m_frozen->setObjectName(QStringLiteral("frozenColumn"));
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->verticalHeader()->hide();
    // Fixed sections cannot be dragged in the child, so its sizes change only when this view
    // passes them on.
    m_frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_frozen->setWordWrap(false);
    viewport()->stackUnder(m_frozen);

    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    // Both vertical bars count pixels, so a value can go from one to the other as it is; if one
    // counted rows, 40 would be 40 rows there and 40 pixels here.
    m_frozen->setVerticalScrollMode(ScrollPerPixel);

    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (logical == 0) {
            m_frozen->setColumnWidth(0, size);
            placeFrozenView();
        }
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) { m_frozen->setRowHeight(logical, size); });
    // The two connections do not run in a circle, because setValue emits nothing for a value the
    // bar already holds.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    // A right click on the fixed column is a right click on the grid.
    m_frozen->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_frozen, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QPoint own = viewport()->mapFromGlobal(m_frozen->viewport()->mapToGlobal(pos));
        if (contextMenuPolicy() == Qt::CustomContextMenu)
            emit customContextMenuRequested(own);
    });
}

void FrozenColumnTableView::setModel(QAbstractItemModel *model)
{
    if (model == this->model())
        return;
    if (QAbstractItemModel *old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QTableView::setModel(model);
    m_frozen->setModel(model);
    // Setting a model gives each view a selection model of its own, so the sharing has to be made
    // anew after both calls.
    m_frozen->setSelectionModel(selectionModel());
    if (model) {
        // Column visibility goes with a reset of the model.
        connect(model, &QAbstractItemModel::modelReset, this, &FrozenColumnTableView::hideOtherColumns);
        connect(model, &QAbstractItemModel::columnsInserted, this, &FrozenColumnTableView::hideOtherColumns);
    }
    hideOtherColumns();
}

void FrozenColumnTableView::setGridDelegate(QAbstractItemDelegate *delegate)
{
    // Neither view takes ownership of the delegate; the caller keeps it alive for both.
    setItemDelegate(delegate);
    m_frozen->setItemDelegate(delegate);
}

void FrozenColumnTableView::hideOtherColumns()
{
    const int columns = model() ? model()->columnCount() : 0;
    for (int c = 1; c < columns; ++c)
        m_frozen->setColumnHidden(c, true);
    // Selection behaviour and mode are copied only here, so set them on this view before the
    // model.
    m_frozen->setSelectionBehavior(selectionBehavior());
    m_frozen->setSelectionMode(selectionMode());
    m_frozen->setColumnWidth(0, columnWidth(0));
    m_frozen->verticalHeader()->setMinimumSectionSize(verticalHeader()->minimumSectionSize());
    m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    placeFrozenView();
}

void FrozenColumnTableView::placeFrozenView()
{
    const int left = verticalHeader()->isVisible() ? verticalHeader()->width() : 0;
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    // With a 30 px row header, a 1 px frame and an 80 px column, the child starts at x 31, y 1 and
    // is 80 wide. Its height includes the header, so its own header covers this one's and the rows
    // below line up.
    m_frozen->setGeometry(left + frameWidth(), frameWidth(), columnWidth(0),
                          viewport()->height() + horizontalHeader()->height());
    m_frozen->setVisible(model() && !isColumnHidden(0));
}

void FrozenColumnTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    placeFrozenView();
}

void FrozenColumnTableView::updateGeometries()
{
    QTableView::updateGeometries();
    if (m_frozen)
        placeFrozenView();
}

QModelIndex FrozenColumnTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    // Moving left under the fixed column scrolls the cell out from beneath it.
    if (cursorAction == MoveLeft && current.column() > 0 && visualRect(current).left() < m_frozen->columnWidth(0)) {
        // With an 80 px fixed column and the cell's left edge at 50, the bar goes back by 30 and
        // the cell then starts at 80, just clear of the column.
        const int value = horizontalScrollBar()->value() + visualRect(current).left() - m_frozen->columnWidth(0);
        horizontalScrollBar()->setValue(value);
    }
    return current;
}

void FrozenColumnTableView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // Column 0 is always in sight: a cell of it needs its row brought into
    // view, not the other columns moved.
    if (index.column() > 0) {
        QTableView::scrollTo(index, hint);
        return;
    }
    const int sideways = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(sideways);
}

} // namespace ventrak
