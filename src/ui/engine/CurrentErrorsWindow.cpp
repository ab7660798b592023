/*
 * Shows the current errors in two tabs: the full list, and the active rows picked out of it.
 * Loaded rows and later answers go into m_all first, and rebuildActive() then derives m_active
 * from it, so m_active is not to be filled on its own. The tick box is read at each answer and
 * decides how the new values merge with the old.
 */
#include "ui/engine/CurrentErrorsWindow.h"

#include "core/engine/CurrentErrorsList.h"
#include "ui/engine/EngineGridWindow.h"
#include "core/tables/ParamTableModel.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

QStringList errorHeaders()
{
    return {QString(), u"Знач."_s, u"Назва помилки"_s};
}

} // namespace

CurrentErrorsWindow::CurrentErrorsWindow(QWidget *parent) : TrackedDialog(parent)
{
    setSizeGripEnabled(true);
    m_all = new ParamTableModel(ErrorCol::CellCount, errorHeaders(), this);
    m_active = new ParamTableModel(ErrorCol::CellCount, errorHeaders(), this);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"PageControl1"_s);
    auto *allGrid = new QTableView;
    allGrid->setObjectName(u"StringGrid1"_s);
    setUpEngineGrid(allGrid, m_all, {10, 35, 360}, 13, true);
    auto *activeGrid = new QTableView;
    activeGrid->setObjectName(u"StringGrid2"_s);
    setUpEngineGrid(activeGrid, m_active, {10, 35, 360}, 16, true);
    // setUpEngineGrid() has just made this header 18 pixels high (16 + 2), so the height of 16
    // must be set after that call.
    activeGrid->horizontalHeader()->setFixedHeight(16);
    // The grids were made without a parent; adding them as tabs hands them to the tab widget,
    // which then deletes them.
    m_tabs->addTab(allGrid, u"Всі помилки"_s);
    m_tabs->addTab(activeGrid, u"Тільки активні помилки"_s);
    allGrid->setObjectName(u"StringGrid1"_s);
    activeGrid->setObjectName(u"StringGrid2"_s);

    m_keep = new QCheckBox(u"Запам`ятовувати помилки"_s, this);
    m_keep->setObjectName(u"CheckBox1"_s);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(m_keep);
    resize(503, 433);
}

bool CurrentErrorsWindow::keepErrors() const
{
    return m_keep->isChecked();
}

void CurrentErrorsWindow::setRows(const QList<QStringList> &rows)
{
    m_all->setRows(rows);
    rebuildActive();
}

void CurrentErrorsWindow::applyAnswer(const QStringList &values)
{
    // The merge needs the values from before this answer, since with the box ticked an error
    // already shown has to survive an answer that no longer reports it.
    m_all->setValues(mergeCurrentErrors(m_all->values(), values, keepErrors()));
    rebuildActive();
}

void CurrentErrorsWindow::rebuildActive()
{
    const QList<QStringList> rows = activeErrorRows(m_all->rows());
    // Most answers change nothing: keep the view (and its scrolling) as it is.
    if (rows != m_active->rows())
        m_active->setRows(rows);
}

} // namespace ventrak
