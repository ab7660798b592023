/*
 * Builds the one-grid windows that show rows of engine parameters, and the grid styling they
 * share. The constructor makes the model before the view, because the styling reads its column
 * counts from the model. After that setRows() replaces the rows and applyValues() merges an answer
 * into the values already there; the grid is never written to directly.
 */
#include "ui/engine/EngineGridWindow.h"

#include "core/engine/CurrentErrorsList.h"
#include "ui/engine/HighlightRowDelegate.h"
#include "ui/widgets/LiveGridView.h"
#include "core/tables/ParamTableModel.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

QStringList windowHeaders()
{
    return {u"Парам."_s, u"Знач."_s, u"Од.вим."_s, u"Назва параметру"_s};
}

} // namespace

void setUpEngineGrid(QTableView *grid, ParamTableModel *model, const QList<int> &widths, int rowHeight,
                     bool highlightRows)
{
    grid->setModel(model);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The style's own minimum can be larger than a compact row, so the minimum is set to the row
    // height as well.
    grid->verticalHeader()->setMinimumSectionSize(rowHeight);
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid->horizontalHeader()->setFixedHeight(rowHeight + 2);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->setWordWrap(false);
    // Stops at the shorter of the two: with 4 visible columns and 3 widths, the last column keeps
    // its default width.
    for (int c = 0; c < model->visibleColumnCount() && c < widths.size(); ++c)
        grid->setColumnWidth(c, widths.at(c));
    for (int c = model->visibleColumnCount(); c < model->cellCount(); ++c)
        grid->setColumnHidden(c, true);
    // The view does not take ownership of a delegate, so the grid is also made its parent.
    if (highlightRows)
        grid->setItemDelegate(new HighlightRowDelegate(grid));
}

// --- EngineGridWindow ------------------------------------------------------------

EngineGridWindow::EngineGridWindow(const QList<int> &widths, int rowHeight, bool highlightRows, QWidget *parent)
    : TrackedDialog(parent)
{
    setModal(false);
    setSizeGripEnabled(true);
    m_model = new ParamTableModel(WindowCol::CellCount, windowHeaders(), this);
    m_grid = new LiveGridView(this);
    m_grid->setObjectName(u"StringGrid1"_s);
    setUpEngineGrid(m_grid, m_model, widths, rowHeight, highlightRows);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

void EngineGridWindow::setRows(const QList<QStringList> &rows)
{
    m_model->setRows(rows);
}

void EngineGridWindow::applyValues(const QStringList &values)
{
    // Values are read, merged and written back as one list, so rows without a new value keep
    // theirs.
    m_model->setValues(applyDecodedValues(m_model->values(), values));
}

} // namespace ventrak
