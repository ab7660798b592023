/*
 * Displays the live gas data as a table and five stacked charts, keeping no measurements of its
 * own. setDiagnostics ties it to a GasDiagnostics object, which supplies the table model, the
 * chart series and the titles. Its signals lead to refreshCharts or to a new title, and both end
 * in scheduleReplot, where a single-shot timer gathers changes into one redraw. In the other
 * direction, the check box and the pop-up menu pass the user's choices back to that object. The
 * charts have no layout; layoutCharts places them by hand.
 */
#include "ui/gas/GasDiagnosticsWindow.h"
#include "ui/ObjectNames.h"

#include "ui/app/GridColorDelegate.h"
#include "core/gas/GasDiagnostics.h"
#include "core/settings/Ini.h"
#include "ui/widgets/FrozenColumnTableView.h"
#include "ui/widgets/LiveChart.h"

#include <QCheckBox>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

constexpr int kRowHeight = 16;
// 1000 / 16 allows about 62 redraws a second.
constexpr int kReplotIntervalMs = 16;

} // namespace

// Defined here and not in the header, because turning the pointer into a QTableView needs the full
// FrozenColumnTableView type.
QTableView *GasDiagnosticsWindow::grid() const
{
    return m_grid;
}

QTableView *GasDiagnosticsWindow::fixedColumn() const
{
    return m_grid->frozenView();
}

GasDiagnosticsWindow::GasDiagnosticsWindow(QWidget *parent) : TrackedDialog(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(names::fmGBODiagn);
    setWindowTitle(u"Діагностика газоблока"_s);
    setModal(false);
    resize(868, 638);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(u"ToolBar1"_s);
    m_malGraf = new QCheckBox(u"Малювати графіки"_s, toolBar);
    m_malGraf->setObjectName(u"cbMalGraf"_s);
    toolBar->addWidget(m_malGraf);
    layout->addWidget(toolBar);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(u"Splitter1"_s);
    m_grid = new FrozenColumnTableView(m_splitter);
    m_grid->setObjectName(u"StringGrid1"_s);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->hide();
    // Rows keep their height whatever the style's font would ask for.
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setMinimumSectionSize(kRowHeight);
    m_grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->setGridDelegate(new GridColorDelegate([] { return true; }, m_grid));
    m_panel = new QWidget(m_splitter);
    m_panel->setObjectName(u"Panel3"_s);
    // The charts are placed by hand, so the panel's resize events, including those from dragging
    // the splitter, must be caught to place them again.
    m_panel->installEventFilter(this);
    for (int k = 0; k < 5; ++k) {
        // The range -5..5 only serves until refreshCharts sets the one computed by the series.
        auto *chart = new LiveChart(QString(), -5, 5, m_panel);
        chart->setObjectName(u"Chart"_s + QString::number(k + 1));
        chart->series()->setObjectName(u"FastLineSeries"_s + QString::number(k));
        m_charts[static_cast<size_t>(k)] = chart;
    }
    m_splitter->addWidget(m_grid);
    m_splitter->addWidget(m_panel);
    // Splits the 868-pixel starting width into 441 for the grid and 427 for the charts.
    m_splitter->setSizes({441, 868 - 441});
    // Only the chart panel has a stretch factor, so width gained by enlarging the window goes to
    // the charts.
    m_splitter->setStretchFactor(1, 1);
    layout->addWidget(m_splitter, 1);

    auto *status = new QStatusBar(this);
    status->setObjectName(u"StatusBar1"_s);
    status->setSizeGripEnabled(false);
    m_statusPanel = new QLabel(status);
    m_statusPanel->setFixedWidth(50);
    m_statusPanel->setAlignment(Qt::AlignCenter);
    status->addWidget(m_statusPanel);
    layout->addWidget(status);

    m_popup = new QMenu(this);
    m_popup->setObjectName(u"PopupMenu1"_s);
    const char *items[] = {"N11", "N21", "N31", "N41", "N51"};
    for (int k = 0; k < 5; ++k) {
        QAction *a = m_popup->addAction(u"Графік №"_s + QString::number(k + 1));
        a->setObjectName(QString::fromLatin1(items[k]));
        connect(a, &QAction::triggered, this, [this, k] { chooseChart(k); });
    }
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_popup->popup(m_grid->viewport()->mapToGlobal(pos)); });

    // Charts are redrawn when their points changed, at most at the screen's
    // rate however fast answers come.
    m_replot = new QTimer(this);
    // Fires once per start, so an idle window causes no redraws.
    m_replot->setSingleShot(true);
    m_replot->setInterval(kReplotIntervalMs);
    connect(m_replot, &QTimer::timeout, this, &GasDiagnosticsWindow::replotDirtyCharts);
    layoutCharts();
}

// The object must not be null and has to outlive its use here, as only the pointer is kept. Each
// call adds a new set of connections, so it is meant to be called once.
void GasDiagnosticsWindow::setDiagnostics(GasDiagnostics *diagnostics, const QString &iniPath)
{
    m_diag = diagnostics;
    m_iniPath = iniPath;
    m_grid->setModel(diagnostics->model());
    prepareGrid();
    // A model reset rebuilds the header's sections, so the widths and the hidden columns are
    // applied again.
    connect(diagnostics->model(), &QAbstractItemModel::modelReset, this, &GasDiagnosticsWindow::prepareGrid);
    // Set before the connection is made, so showing the current state does not call setDrawCharts.
    m_malGraf->setChecked(diagnostics->drawCharts());
    connect(m_malGraf, &QCheckBox::toggled, diagnostics, &GasDiagnostics::setDrawCharts);
    connect(diagnostics, &GasDiagnostics::chartsChanged, this, &GasDiagnosticsWindow::refreshCharts);
    connect(diagnostics, &GasDiagnostics::chartsReset, this, &GasDiagnosticsWindow::refreshCharts);
    connect(diagnostics, &GasDiagnostics::chartTitleChanged, this,
            [this](int k, const QString &title) {
                chart(k)->setTitle(title);
                scheduleReplot();
            });
    refreshTitles();
    refreshCharts();
}

// The four visible columns take 48 + 40 + 55 + 260 = 403 pixels, which fits the grid's first width
// of 441. Columns from index 4 on stay in the model but are hidden. Without a model the count is 0
// and nothing is hidden.
void GasDiagnosticsWindow::prepareGrid()
{
    const int widths[] = {48, 40, 55, 260};
    for (int c = 0; c < 4; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    const int columns = m_grid->model() ? m_grid->model()->columnCount() : 0;
    for (int c = 4; c < columns; ++c)
        m_grid->setColumnHidden(c, true);
}

void GasDiagnosticsWindow::refreshTitles()
{
    if (!m_diag)
        return;
    for (int k = 0; k < 5; ++k)
        chart(k)->setTitle(m_diag->chartField(k).title);
    scheduleReplot();
}

// Copies all five series whichever of them changed, with the axis range taken from the same series
// so that points and scale agree. Drawing is left to the timer.
void GasDiagnosticsWindow::refreshCharts()
{
    if (!m_diag)
        return;
    for (int k = 0; k < 5; ++k) {
        const RollingSeries &s = m_diag->series(k);
        chart(k)->setValues(QVector<double>(s.values().begin(), s.values().end()));
        const auto [lo, hi] = s.axisRange();
        chart(k)->setValueRange(lo, hi);
    }
    scheduleReplot();
}

void GasDiagnosticsWindow::scheduleReplot()
{
    // A running timer is not restarted, otherwise a steady stream of answers would keep putting
    // the redraw off. Changes at 0, 5 and 10 ms share the redraw at 16 ms.
    if (!m_replot->isActive())
        m_replot->start();
}

void GasDiagnosticsWindow::replotDirtyCharts()
{
    for (LiveChart *c : m_charts)
        c->replotIfDirty();
}

void GasDiagnosticsWindow::chooseChart(int k)
{
    if (!m_diag)
        return;
    // -1 stands for no row yet. The loop keeps the smallest selected row, so a selection of 7, 4
    // and 9 gives 4. With nothing selected the current cell's row is used, and without that either
    // the choice is dropped.
    int row = -1;
    if (QItemSelectionModel *sel = m_grid->selectionModel()) {
        for (const QModelIndex &i : sel->selectedIndexes())
            row = row < 0 ? i.row() : std::min(row, i.row());
        if (row < 0 && sel->currentIndex().isValid())
            row = sel->currentIndex().row();
    }
    if (row < 0)
        return;
    // The settings file is opened for this one choice and handed to selectChart; the chart's new
    // title comes back through chartTitleChanged.
    Ini ini(m_iniPath);
    m_diag->selectChart(k, row, ini);
}

// Each chart starts where the one above ends: with heights of 100 each the tops are 0, 100, 200,
// 300 and 400. The heights come from gasChartHeights for the panel's present height, so this must
// run again whenever the panel changes size.
void GasDiagnosticsWindow::layoutCharts()
{
    const auto heights = gasChartHeights(m_panel->height());
    int y = 0;
    for (int k = 0; k < 5; ++k) {
        chart(k)->setGeometry(0, y, m_panel->width(), heights[static_cast<size_t>(k)]);
        y += heights[static_cast<size_t>(k)];
    }
}

// Only reacts to the event and passes it on, so the panel still handles its own resize.
bool GasDiagnosticsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        layoutCharts();
    return QDialog::eventFilter(watched, event);
}

void GasDiagnosticsWindow::showEvent(QShowEvent *event)
{
    TrackedDialog::showEvent(event);
    // Places the charts again, since the panel may have got its real size only on being shown.
    layoutCharts();
    m_grid->setFocus();
    // Points that came while the window was hidden are drawn now.
    scheduleReplot();
}

} // namespace ventrak
