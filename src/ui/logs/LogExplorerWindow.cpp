/*
 * Builds the log viewer window: a value grid with a frozen name column, five stacked charts over a
 * window of records, and the toolbar, search row and export controls around them. User input is
 * turned into calls on the LogExplorerModel, which holds the position, and its signals come back
 * to the on... handlers that redraw the status line, scroll bars, flags window and charts. Because
 * those handlers also move the scroll bars, m_updatingScroll is set around such moves so that they
 * are not taken for user input. Exports run in a worker thread that reads the open log, so openLog
 * refuses while one runs, and closing the window or destroying it stops the worker first. Charts,
 * cursor, mark lines and match bands use positions counted from the first record shown, not record
 * numbers.
 */
#include "ui/logs/LogExplorerWindow.h"

#include "core/logs/ArrayExport.h"
#include "core/logs/LogExplorerModel.h"
#include "core/logs/LogExport.h"
#include "core/settings/Ini.h"
#include "core/tables/ParamTableModel.h"
#include "core/tables/TableCheck.h"
#include "ui/ObjectNames.h"
#include "ui/app/DesktopOpen.h"
#include "ui/app/GridColorDelegate.h"
#include "ui/engine/EngineGridWindow.h"
#include "ui/logs/LogExportDialog.h"
#include "ui/logs/LogMatchStrip.h"
#include "ui/logs/LogSearchBar.h"
#include "ui/logs/LogScatterWindow.h"
#include "ui/widgets/ChartTitle.h"
#include "ui/widgets/LabelHolder.h"
#include "ui/widgets/LiveGridView.h"
#include "ui/widgets/RecordScrollBar.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// Pixels. Parameter rows get this height and the column headers are 4 pixels taller, in both the
// grid and the frozen view, so that their rows line up.
constexpr int kRowHeight = 13;
// Also set as the vertical headers' minimum section size: Qt raises a smaller row height to that
// minimum, so the thin separator rows would otherwise come out taller.
constexpr int kSeparatorHeight = 5;
// Indexed by model column. setColumnWidths hides the columns past the end of this list, so adding
// an entry also makes another column visible in the grid.
const QList<int> kColumnWidths{48, 70, 65, 260};

} // namespace

// The order of construction matters: buildToolBar makes controls that buildCharts and the handlers
// read, and the model's signals are connected only after all the widgets exist. The flags window
// comes from a function because it may be absent; the code here tests flags() for null before
// using it.
LogExplorerWindow::LogExplorerWindow(LogExplorerModel *model, std::function<EngineGridWindow *()> flagsWindow,
                                     Folders folders, QWidget *parent)
    : TrackedDialog(parent, Qt::Window), m_model(model), m_findFlags(std::move(flagsWindow)),
      m_folders(std::move(folders))
{
    setWindowTitle(u"Дослідник логів"_s);
    setModal(true);
    resize(868, 638);
    setCentredOnParent(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar(layout);

    // The search row, and the second log's controls at its end.
    m_search = new LogSearchBar(m_model, this);
    {
        namespace n = names::logs;
        // The scatter and histogram of the whole log, made at the first use.
        auto *analysis = new QToolButton(m_search);
        analysis->setObjectName(n::BtnAnalysis);
        analysis->setText(u"Аналіз"_s);
        analysis->setToolTip(u"Аналіз логу: діаграма розсіювання і гістограма"_s);
        analysis->setPopupMode(QToolButton::InstantPopup);
        auto *analysisMenu = new QMenu(analysis);
        analysis->setMenu(analysisMenu);
        // Captures by reference, which is fine as it is called only within this block; the inner
        // lambda outlives the block and therefore copies the mode.
        const auto analysisItem = [&](const QString &name, const QString &text, LogScatterWindow::Mode mode) {
            QAction *item = analysisMenu->addAction(text);
            item->setObjectName(name);
            connect(item, &QAction::triggered, this, [this, mode] {
                // The range function is called later, not here, so it sees the export dialog's
                // current limits. The dialog itself is made further down in this constructor,
                // before a menu item can be triggered.
                if (!m_analysis)
                    m_analysis = new LogScatterWindow(
                        m_model, [this] { return std::pair{m_exportDialog->begin(), m_exportDialog->end()}; }, this);
                m_analysis->showFor(mode);
            });
        };
        analysisItem(n::miScatter, u"Діаграма розсіювання"_s, LogScatterWindow::Mode::Scatter);
        analysisItem(n::miHistogram, u"Гістограма"_s, LogScatterWindow::Mode::Histogram);
        auto *sep0 = new QFrame(m_search);
        sep0->setFrameShape(QFrame::VLine);
        sep0->setFrameShadow(QFrame::Sunken);
        m_search->row()->addWidget(sep0);
        m_search->row()->addWidget(analysis);
        auto *sep = new QFrame(m_search);
        sep->setFrameShape(QFrame::VLine);
        sep->setFrameShadow(QFrame::Sunken);
        m_search->row()->addWidget(sep);
        m_compareButton = new QToolButton(m_search);
        m_compareButton->setObjectName(n::BtnCompare);
        m_compareButton->setText(u"Порівняти…"_s);
        m_compareButton->setToolTip(u"Відкрити другий лог того самого типу для порівняння: його значення сірим під "
                                    "графіками і в колонці «Знач. 2»"_s);
        m_together = new QCheckBox(u"Разом"_s, m_search);
        m_together->setObjectName(n::cbTogether);
        // Checked before the toggled signal is connected below, so the model is not told of this
        // first value.
        m_together->setChecked(true);
        m_together->setToolTip(u"Другий лог рухається разом з першим; зніміть, щоб рухати кожен окремо "
                               "(другий — своєю смугою прокручування)"_s);
        m_compareLabel = new QLabel(m_search);
        m_compareLabel->setObjectName(n::lbCompare);
        m_closeCompare = new QToolButton(m_search);
        m_closeCompare->setObjectName(n::BtnCloseCompare);
        m_closeCompare->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
        m_closeCompare->setToolTip(u"Закрити лог для порівняння"_s);
        m_search->row()->addWidget(m_compareButton);
        m_search->row()->addWidget(m_compareLabel);
        m_search->row()->addWidget(m_together);
        m_search->row()->addWidget(m_closeCompare);
        // The first log has to be open, since chooseCompareLog takes its folder and file extension
        // from it. An empty path means the choice was cancelled.
        connect(m_compareButton, &QToolButton::clicked, this, [this] {
            if (!m_model->hasLog())
                return;
            const QString path = chooseCompareLog();
            if (!path.isEmpty())
                openCompareLog(path);
        });
        connect(m_closeCompare, &QToolButton::clicked, m_model, &LogExplorerModel::closeCompareLog);
        connect(m_together, &QCheckBox::toggled, m_model, &LogExplorerModel::setCompareTogether);
    }
    layout->addWidget(m_search);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(names::logs::Splitter1);
    m_splitter->setHandleWidth(6);
    m_grid = new LiveGridView(m_splitter);
    m_grid->setObjectName(names::logs::StringGrid1);
    m_grid->setModel(m_model->grid());
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setMinimumSectionSize(kSeparatorHeight);
    m_grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_grid->horizontalHeader()->setFixedHeight(kRowHeight + 4);
    // The predicate given to the delegate is constantly true here, for this view and the frozen
    // one alike.
    m_grid->setItemDelegate(new GridColorDelegate([] { return true; }, m_grid));
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, &LogExplorerWindow::showChartMenu);

    // A second view of the same model, laid over the grid's left edge and showing column 0 alone,
    // so the names stay in place while the grid scrolls sideways. It is a child of the grid and
    // moves with it.
    m_frozen = new QTableView(m_grid);
    m_frozen->setObjectName(names::logs::StringGrid1 + u"Fixed"_s);
    m_frozen->setModel(m_model->grid());
    // Has to follow setModel, which installs a fresh selection model. Sharing the grid's makes a
    // click in either view select the row in both, and showChartMenu's actions can read the
    // current row from the grid alone.
    m_frozen->setSelectionModel(m_grid->selectionModel());
    m_frozen->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_frozen->setSelectionMode(QAbstractItemView::SingleSelection);
    m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setWordWrap(false);
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->verticalHeader()->hide();
    m_frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->verticalHeader()->setMinimumSectionSize(kSeparatorHeight);
    m_frozen->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_frozen->horizontalHeader()->setFixedHeight(kRowHeight + 4);
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bars are tied together by value below, so both views must count in the same unit,
    // rows or pixels.
    m_frozen->setVerticalScrollMode(m_grid->verticalScrollMode());
    m_frozen->setItemDelegate(new GridColorDelegate([] { return true; }, m_frozen));
    m_frozen->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_frozen, &QWidget::customContextMenuRequested, this, &LogExplorerWindow::showChartMenu);
    // The viewport and the frozen view are siblings inside the grid; without this the viewport
    // could cover the names.
    m_grid->viewport()->stackUnder(m_frozen);
    // Connected in both directions, so the wheel over the names scrolls the grid too. It does not
    // loop, as a scroll bar emits valueChanged only when the value really changes.
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, m_grid->verticalScrollBar(),
            &QScrollBar::setValue);
    // The frozen view must stay exactly as wide as the column it covers, or part of the grid's own
    // names would show beside it.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (column == 0) {
            m_frozen->setColumnWidth(0, size);
            placeFrozenColumn();
        }
    });
    // The filter is for the grid's resizes: the frozen view is in no layout and has to be placed
    // by hand in placeFrozenColumn.
    m_grid->installEventFilter(this);
    setColumnWidths(m_grid);
    setColumnWidths(m_frozen);

    m_chartPanel = new QWidget(m_splitter);
    m_chartPanel->installEventFilter(this);
    buildCharts(m_chartPanel);
    m_splitter->addWidget(m_grid);
    m_splitter->addWidget(m_chartPanel);
    // The two parts add up to the window's starting width: 185 for the grid and 683 for the
    // charts. The stretch factor below gives the charts the extra width when the window grows.
    m_splitter->setSizes({185, 868 - 185});
    m_splitter->setStretchFactor(1, 1);
    layout->addWidget(m_splitter, 1);

    auto *status = new QStatusBar(this);
    status->setObjectName(names::logs::StatusBar1);
    status->setSizeGripEnabled(false);
    // The record number changes at every step: held outside the status
    // bar's layout, a new number repaints it alone, not the status bar and
    // the window's layout. It fills its background as the window under it
    // would, so nothing under it is drawn again either.
    m_status = new QLabel;
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setAutoFillBackground(true);
    status->addWidget(new LabelHolder(m_status, status), 1);
    layout->addWidget(status);

    m_popup = new QMenu(this);
    m_popup->setObjectName(names::logs::PopupMenu1);
    for (int k = 1; k <= 5; ++k) {
        for (bool red : {false, true}) {
            QAction *a = m_popup->addAction(u"Графік №%1 (%2)"_s.arg(k).arg(red ? u"Червоний"_s : u"Синій"_s));
            a->setObjectName(names::logs::chartItem(k, red));
            // Only chart 1 has a red parameter; the other red items do nothing.
            if (!red || k == 1)
                connect(a, &QAction::triggered, this, [this, k, red] {
                    // The chosen parameter is the grid's current row. With no current row it falls
                    // back to row 0, and the model decides whether that row can be charted.
                    const QModelIndex cur = m_grid->currentIndex();
                    const int row = cur.isValid() ? cur.row() : 0;
                    QString error;
                    // Number 0 stands for the red parameter of chart 1, as it does in
                    // refreshCharts; 1 to 5 are the blue ones. A refusal without a text is passed
                    // over in silence.
                    if (!m_model->chooseChart(red ? 0 : k, row, &error) && !error.isEmpty())
                        inform(error);
                });
        }
    }

    m_exportDialog = new LogExportDialog(this);
    m_exportDialog->setObjectName(names::fmLogExport);

    // A report of the open log: its charts over the export range, the marks.
    m_popup->addSeparator();
    QAction *report = m_popup->addAction(u"Звіт про діагностику з логу…"_s);
    report->setObjectName(names::mmnLogReport);
    connect(report, &QAction::triggered, this, [this] {
        // makeReport is a callback that may be unset; the menu item then does nothing.
        if (!makeReport || !m_model->hasLog())
            return;
        const int last = m_model->last();
        int first = m_exportDialog->begin();
        int end = m_exportDialog->end();
        // The dialog's limits may be unset or belong to a longer log. With last = 100, limits of
        // 20 and 150 or of 50 and 50 give the whole log, 0 to 100, while 20 and 80 are kept.
        if (first < 0 || end <= first || end > last) {
            first = 0;
            end = last;
        }
        makeReport(m_model->log().path(), first, end);
    });

    // File choices, questions and messages go through these function members, set here to the Qt
    // dialogs; the rest of the window calls the members and not the dialogs. A chooser returns an
    // empty path for a cancelled choice.
    chooseLog = [this] {
        return QFileDialog::getOpenFileName(this, windowTitle(), m_folders.log, u"Всі логи (*.log* *.logs*)"_s);
    };
    chooseCompareLog = [this] {
        // Limits the list to the open log's own kind, by its extension in lower case, and starts
        // in that log's folder.
        const QString ext = m_model->log().kind().extension.toLower();
        return QFileDialog::getOpenFileName(this, u"Лог для порівняння"_s,
                                            QFileInfo(m_model->log().path()).absolutePath(),
                                            u"Логи того самого типу (*%1)"_s.arg(ext));
    };
    chooseWorkbook = [this](const QString &suggested) {
        return QFileDialog::getSaveFileName(this, m_exportDialog->windowTitle(), suggested,
                                            u"Книга Excel (*.xlsx)"_s);
    };
    confirm = [this](const QString &q) {
        return QMessageBox::question(this, windowTitle(), q, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    inform = [this](const QString &text) { QMessageBox::information(this, windowTitle(), text); };
    openWorkbook = openWithDesktop;

    // The keys of the toolbar's navigation. A spin box with the focus keeps
    // its own arrows, Home and End (the shortcut gives way to it).
    const auto key = [this](QKeySequence sequence, auto action) {
        // The checks are made at each key press and not when the shortcut is set up, so the keys
        // go quiet by themselves while no log is open or an export runs.
        auto *shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, [this, action] {
            if (m_model->hasLog() && !exportRunning())
                action();
        });
    };
    key(Qt::Key_Left, [this] { m_model->act(NavAction::StepBack); });
    key(Qt::Key_Right, [this] { m_model->act(NavAction::StepForward); });
    key(Qt::Key_PageUp, [this] { m_model->act(NavAction::PageBack); });
    key(Qt::Key_PageDown, [this] { m_model->act(NavAction::PageForward); });
    key(Qt::Key_Home, [this] { m_model->act(NavAction::Start); });
    key(Qt::Key_End, [this] { m_model->act(NavAction::End); });
    key(Qt::Key_Space, [this] { togglePlayback(); });

    connect(m_model, &LogExplorerModel::recordChanged, this, &LogExplorerWindow::onRecordChanged);
    connect(m_model, &LogExplorerModel::logOpened, this, &LogExplorerWindow::onLogOpened);
    // Chart 0, the red parameter, has no title of its own and is ignored. The title is the element
    // buildCharts put at row 0, column 0 of the plot's layout.
    connect(m_model, &LogExplorerModel::chartChanged, this, [this](int k) {
        if (k >= 1 && k <= 5) {
            auto *title = qobject_cast<QCPTextElement *>(chart(k)->plotLayout()->element(0, 0));
            if (title)
                title->setText(m_model->chartTitle(k));
        }
    });
    connect(m_model, &LogExplorerModel::logClosed, this, [this] { setNavigationEnabled(false); });
    connect(m_model, &LogExplorerModel::logChanged, this, &LogExplorerWindow::onLogChanged);
    connect(m_model, &LogExplorerModel::matchesChanged, this, &LogExplorerWindow::refreshCharts);
    connect(m_model, &LogExplorerModel::compareChanged, this, &LogExplorerWindow::onCompareChanged);
    // No log has been announced yet, so the window starts with navigation off. onCompareChanged is
    // then called by hand to bring the second log's controls and grid column into line with the
    // model.
    setNavigationEnabled(false);
    onCompareChanged();
}

LogExplorerWindow::~LogExplorerWindow()
{
    // The worker holds this pointer and writes members of the window, so it has to end before they
    // are destroyed.
    cancelExport();
}

void LogExplorerWindow::buildToolBar(QVBoxLayout *layout)
{
    auto *bar = new QToolBar(this);
    // Twelve buttons, two counters and two choices share the window's 868
    // pixels: at the style's larger icons the scaling choice went behind the
    // overflow arrow.
    bar->setIconSize(QSize(18, 18));
    // Makes a button, puts it on the bar at once and returns it. The order of the calls below is
    // therefore the order on the screen, and the separators depend on it too.
    auto button = [&](const QString &name, QStyle::StandardPixmap icon, const QString &hint) {
        auto *b = new QToolButton(bar);
        b->setObjectName(name);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(hint);
        bar->addWidget(b);
        return b;
    };
    namespace n = names::logs;
    m_openButton = button(n::BtnOpen, QStyle::SP_DialogOpenButton, u"Відкрити логфайл"_s);
    m_saveButton = button(n::BtnSave, QStyle::SP_DialogSaveButton, u"Експорт"_s);
    bar->addSeparator();
    auto *prevMark = button(n::BtnFirstRecord, QStyle::SP_ArrowUp, u"Попередня мітка"_s);
    auto *start = button(n::BtnSkipBackward, QStyle::SP_MediaSkipBackward, u"Початок"_s);
    auto *pageBack = button(n::BtnRewind, QStyle::SP_MediaSeekBackward, u"Попередня сторінка"_s);
    auto *stepBack = button(n::BtnMoveLeft, QStyle::SP_ArrowLeft, u"Крок назад"_s);
    auto *play = button(n::BtnPlay, QStyle::SP_MediaPlay, u"Старт"_s);
    auto *pause = button(n::BtnPause, QStyle::SP_MediaPause, u"Пауза"_s);
    auto *stepForward = button(n::BtnMoveRight, QStyle::SP_ArrowRight, u"Крок вперед"_s);
    auto *pageForward = button(n::BtnFastForward, QStyle::SP_MediaSeekForward, u"Наступна сторінка"_s);
    auto *end = button(n::BtnSkipForward, QStyle::SP_MediaSkipForward, u"Кінець"_s);
    auto *nextMark = button(n::BtnLastRecord, QStyle::SP_ArrowDown, u"Наступна мітка"_s);
    // These are the buttons that setNavigationEnabled switches. The two mark buttons are left out,
    // so their state does not follow it.
    m_navButtons = {start, pageBack, stepBack, play, pause, stepForward, pageForward, end};
    bar->addSeparator();

    m_points = new QSpinBox(bar);
    m_points->setObjectName(n::Edit1);
    m_points->setRange(kMinChartPoints, kMaxChartPoints);
    // Values are set before the signals are connected further down. The handler for the points
    // uses m_scroll, which does not exist until buildCharts has run.
    m_points->setValue(kDefaultChartPoints);
    m_points->setToolTip(u"Кількість точок на осі абсциса (Х)"_s);
    bar->addWidget(m_points);
    m_speed = new QSpinBox(bar);
    m_speed->setObjectName(n::Edit2);
    m_speed->setRange(0, 100);
    m_speed->setValue(kDefaultPlaybackSpeed);
    m_speed->setToolTip(u"Швидкість прокручування графіку"_s);
    bar->addWidget(m_speed);
    m_modes = new QCheckBox(u"Режими"_s, bar);
    m_modes->setObjectName(n::CheckBox1);
    bar->addWidget(m_modes);
    m_onlyUpper = new QCheckBox(u"Автомасштабування тільки верхньої границі"_s, bar);
    m_onlyUpper->setObjectName(n::cbMashtab);
    bar->addWidget(m_onlyUpper);
    layout->addWidget(bar);

    connect(m_openButton, &QToolButton::clicked, this, &LogExplorerWindow::onOpenClicked);
    connect(m_saveButton, &QToolButton::clicked, this, &LogExplorerWindow::onSaveClicked);
    connect(prevMark, &QToolButton::clicked, this, [this] { m_model->previousMark(); });
    connect(nextMark, &QToolButton::clicked, this, [this] { m_model->nextMark(); });
    connect(start, &QToolButton::clicked, this, [this] { m_model->act(NavAction::Start); });
    connect(pageBack, &QToolButton::clicked, this, [this] { m_model->act(NavAction::PageBack); });
    connect(stepBack, &QToolButton::clicked, this, [this] { m_model->act(NavAction::StepBack); });
    connect(stepForward, &QToolButton::clicked, this, [this] { m_model->act(NavAction::StepForward); });
    connect(pageForward, &QToolButton::clicked, this, [this] { m_model->act(NavAction::PageForward); });
    connect(end, &QToolButton::clicked, this, [this] { m_model->act(NavAction::End); });
    connect(play, &QToolButton::clicked, m_model, &LogExplorerModel::play);
    connect(pause, &QToolButton::clicked, m_model, &LogExplorerModel::pause);
    connect(m_points, &QSpinBox::valueChanged, this, [this](int n) {
        // A click in the scroll bar's trough should move by one whole window, so its page step
        // follows the number of points shown.
        m_scroll->setPageStep(n);
        m_model->setWindowPoints(n);
    });
    connect(m_speed, &QSpinBox::valueChanged, m_model, &LogExplorerModel::setSpeed);
    // Ticking the box shows the flags window; clearing it does not hide the window, it only stops
    // onRecordChanged from bringing it back.
    connect(m_modes, &QCheckBox::toggled, this, [this](bool on) {
        if (on && flags())
            flags()->show();
    });
    // The option changes nothing in the model, only how refreshCharts picks the value axis limits.
    connect(m_onlyUpper, &QCheckBox::toggled, this, [this] { refreshCharts(); });
}

// Fills the per-chart arrays that the rest of the class indexes with k - 1, then adds the export
// bars, match strip and scroll bars. The order of the graphs in a plot is fixed: 0 is the blue
// parameter, 1 the red one and 2 the second log, and refreshCharts relies on those numbers.
void LogExplorerWindow::buildCharts(QWidget *panel)
{
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int k = 1; k <= 5; ++k) {
        auto *plot = new QCustomPlot(panel);
        plot->setObjectName(names::logs::chart(k));
        plot->setNoAntialiasingOnDrag(true);
        // The legend is never shown; entries in it would only be measured at
        // every redraw.
        plot->setAutoAddPlottableToLegend(false);
        // Makes room for the title above the plot's axis rectangle, which moves down to row 1.
        plot->plotLayout()->insertRow(0);
        auto *title = new ChartTitle(plot, QString(), QFont(font().family(), 8, QFont::Bold));
        title->setTextFlags(Qt::AlignLeft | Qt::AlignVCenter);
        // Room on the left for the inversion box.
        title->setMargins(QMargins(22, 2, 0, 0));
        plot->plotLayout()->addElement(0, 0, title);
        plot->plotLayout()->setRowSpacing(0);
        plot->addGraph()->setPen(QPen(Qt::blue, 1));
        plot->addGraph()->setPen(QPen(Qt::red, 1));
        // The second log, in grey under the others.
        QCPGraph *second = plot->addGraph();
        second->setPen(QPen(QColor(150, 150, 150), 1));
        // QCustomPlot draws the "grid" layer before the "main" layer, where the other graphs are,
        // so the grey line never hides the first log's.
        second->setLayer(u"grid"_s);
        // The vertical cursor and its value, on the overlay layer: moving
        // it redraws that layer alone.
        auto *cursor = new QCPItemStraightLine(plot);
        cursor->setObjectName(u"cursorLine"_s);
        cursor->setLayer(u"overlay"_s);
        cursor->setPen(QPen(QColor(60, 60, 60), 1, Qt::DotLine));
        cursor->setSelectable(false);
        cursor->setVisible(false);
        auto *label = new QCPItemText(plot);
        label->setObjectName(u"cursorLabel"_s);
        label->setLayer(u"overlay"_s);
        label->setClipToAxisRect(true);
        // The label's height is a share of the axis rectangle, 0 at the top and 1 at the bottom,
        // so it stays near the top whatever the value scale or its inversion.
        label->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
        label->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setPadding(QMargins(2, 0, 2, 0));
        label->setBrush(QColor(255, 255, 225, 220));
        label->setFont(QFont(font().family(), 7));
        label->setSelectable(false);
        label->setVisible(false);
        // The overlay has a buffer of its own only while the cursor shows:
        // moving the cursor redraws that layer alone then. Hidden, its empty
        // buffer would be cleared and laid over the chart at every step.
        QCPLayer *overlay = plot->layer(u"overlay"_s);
        // The starting state for a hidden cursor; placeCursor switches the mode when the cursor
        // appears or goes.
        overlay->setMode(QCPLayer::lmLogical);
        m_overlays[std::size_t(k - 1)] = overlay;
        // Without tracking, Qt sends mouse moves only while a button is held, and the cursor would
        // not follow a free pointer. The filter below passes the plot's events to chartMouseEvent.
        plot->setMouseTracking(true);
        plot->installEventFilter(this);
        m_cursorLines[std::size_t(k - 1)] = cursor;
        m_cursorLabels[std::size_t(k - 1)] = label;
        plot->xAxis->setRange(0, kDefaultChartPoints);
        plot->yAxis->setPadding(0);
        plot->xAxis->setTickLabelFont(QFont(font().family(), 7));
        plot->yAxis->setTickLabelFont(QFont(font().family(), 7));
        // The left and bottom sides are fitted to the tick labels; the right side is not automatic
        // here and takes the fixed 6 pixels set next.
        plot->axisRect()->setAutoMargins(QCP::msLeft | QCP::msBottom);
        plot->axisRect()->setMargins(QMargins(0, 0, 6, 0));
        auto *inv = new QCheckBox(plot);
        inv->setObjectName(names::logs::cbInv(k));
        inv->setToolTip(u"Інвертувати"_s);
        inv->move(2, 2);
        // Only the drawing direction of the axis is turned; the data stay as they are. The setting
        // is kept apart from the range, so the setRange calls of refreshCharts do not undo it.
        connect(inv, &QCheckBox::toggled, this, [this, plot](bool on) {
            plot->yAxis->setRangeReversed(on);
            plot->replot(QCustomPlot::rpQueuedReplot);
        });
        m_charts[std::size_t(k - 1)] = plot;
        m_invert[std::size_t(k - 1)] = inv;
        column->addWidget(plot);
    }
    // Chart 1's red parameter has a scale of its own, on the right.
    m_charts[0]->graph(1)->setValueAxis(m_charts[0]->yAxis2);
    m_charts[0]->yAxis2->setTickLabelFont(QFont(font().family(), 7));
    m_charts[0]->yAxis2->setTickLabelColor(Qt::red);
    m_charts[0]->yAxis2->setPadding(0);

    // Array export progress, shown over the first chart while it runs.
    auto *bars = new QWidget(m_charts[0]);
    auto *row = new QHBoxLayout(bars);
    row->setContentsMargins(24, 2, 4, 2);
    m_pbAll = new QProgressBar(bars);
    m_pbAll->setObjectName(names::logs::pbAll);
    m_pbProcess = new QProgressBar(bars);
    m_pbProcess->setObjectName(names::logs::pbProcess);
    m_stopExport = new QPushButton(u"Зупинити"_s, bars);
    m_stopExport->setObjectName(names::logs::btnStopExport);
    row->addWidget(m_pbAll, 2);
    row->addWidget(m_pbProcess, 1);
    row->addWidget(m_stopExport);
    bars->resize(400, 28);
    bars->move(30, 0);
    m_pbAll->parentWidget()->hide();
    connect(m_stopExport, &QPushButton::clicked, this, &LogExplorerWindow::cancelExport);

    m_strip = new LogMatchStrip(m_model, panel);
    column->addWidget(m_strip);

    m_scroll = new RecordScrollBar(Qt::Horizontal, panel);
    m_scroll->setObjectName(names::logs::ScrollBar1);
    m_scroll->setFixedHeight(18);
    m_scroll->setPageStep(kDefaultChartPoints);
    column->addWidget(m_scroll);
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int v) {
        // The flag is set while the window itself moves the bar. Without the check, following the
        // model's record in onRecordChanged would send the position back to the model.
        if (!m_updatingScroll && m_model->hasLog())
            m_model->goTo(v);
    });
    // The second log's own position, shown while one is compared.
    m_scroll2 = new RecordScrollBar(Qt::Horizontal, panel);
    m_scroll2->setObjectName(names::logs::ScrollBar2);
    m_scroll2->setFixedHeight(14);
    m_scroll2->setToolTip(u"Запис другого логу"_s);
    m_scroll2->hide();
    column->addWidget(m_scroll2);
    connect(m_scroll2, &QScrollBar::valueChanged, this, [this](int v) {
        if (!m_updatingScroll && m_model->comparing())
            m_model->goToCompare(v);
    });
}

void LogExplorerWindow::opening()
{
    // Brings the controls into line with the model, which may or may not hold a log at this
    // moment.
    setNavigationEnabled(m_model->hasLog());
}

void LogExplorerWindow::setNavigationEnabled(bool on)
{
    for (QToolButton *b : m_navButtons)
        b->setEnabled(on);
    m_scroll->setEnabled(on);
}

void LogExplorerWindow::onOpenClicked()
{
    const QString path = chooseLog();
    if (!path.isEmpty())
        openLog(path);
}

// Returns true once the log is open, also when some of its records are torn. On success the grid,
// scroll bar and charts are set up by the handlers of the model's signals; here only the title and
// messages are dealt with.
bool LogExplorerWindow::openLog(const QString &path)
{
    // The export worker reads the model's current log without a lock, so that log must not be
    // replaced under it.
    if (exportRunning())
        return false;
    // The search reads the log that is about to close.
    m_search->cancel();
    // The analysis reads the log it was started on.
    if (m_analysis)
        m_analysis->cancelAnalysis();
    QString error;
    if (!m_model->openLog(path, &error)) {
        // The log viewed before is closed with the refusal: the window is
        // as before any opening, not the old data under the new name.
        setWindowTitle(u"Дослідник логів"_s);
        m_status->clear();
        m_splitter->setStyleSheet(QString());
        clearCharts();
        inform(error);
        return false;
    }
    // Set after the open has succeeded, so the title does not carry the name of a refused file.
    setWindowTitle(u"Дослідник логів ("_s + QFileInfo(path).fileName() + u")"_s);
    // A torn log opens with the records that are in their places; the
    // user is told where the others are.
    const QString tears = m_model->log().tearsText();
    if (!tears.isEmpty())
        inform(tears);
    return true;
}

// Deals with the refusal alone; the label, second scroll bar and extra column are brought up to
// date by onCompareChanged.
bool LogExplorerWindow::openCompareLog(const QString &path)
{
    QString error;
    if (!m_model->openCompareLog(path, &error)) {
        inform(error);
        return false;
    }
    return true;
}

void LogExplorerWindow::onCompareChanged()
{
    const bool on = m_model->comparing();
    m_together->setVisible(on);
    m_closeCompare->setVisible(on);
    m_compareLabel->setVisible(on);
    m_scroll2->setVisible(on);
    if (on) {
        // Setting the range or the value can emit valueChanged, whose handler would send the
        // second log to a new position.
        m_updatingScroll = true;
        m_scroll2->setRange(0, std::max(0, m_model->compareLast()));
        m_scroll2->setPageStep(m_model->windowPoints());
        m_scroll2->setValue(m_model->compareCurrent());
        m_updatingScroll = false;
        m_compareLabel->setText(u"2: "_s + m_model->compareLog().baseName() + u" "_s + m_model->compareStatusText());
        m_compareLabel->setToolTip(QDir::toNativeSeparators(m_model->compareLog().path()));
    }
    // The second log's values beside the first's (the frozen name column
    // shows the names alone).
    const int column = LogExplorerModel::kCompareColumn;
    QHeaderView *header = m_grid->horizontalHeader();
    // Header positions are visual and may differ from model columns. The section is moved to the
    // third place from the left only when it is not there already.
    if (header->visualIndex(column) != 2)
        header->moveSection(header->visualIndex(column), 2);
    m_grid->setColumnWidth(column, 70);
    m_grid->setColumnHidden(column, !on);
    refreshCharts();
    // refreshCharts writes graph 2 only while comparing, and returns early without a log, so the
    // old grey line has to be removed here.
    if (!on) {
        for (QCustomPlot *plot : m_charts) {
            plot->graph(2)->data()->clear();
            plot->replot(QCustomPlot::rpQueuedReplot);
        }
    }
}

void LogExplorerWindow::onLogChanged(const QString &text)
{
    // The log's length may have changed. If the new range is shorter than the current value, the
    // bar moves by itself, and the flag keeps that from being taken for a user's scroll.
    m_updatingScroll = true;
    m_scroll->setRange(0, std::max(0, m_model->last()));
    m_updatingScroll = false;
    // Told once the refresh that found the change has finished.
    QMetaObject::invokeMethod(this, [this, text] { inform(text); }, Qt::QueuedConnection);
}

void LogExplorerWindow::onLogOpened()
{
    // Separator rows are thinner than parameter rows.
    const auto &rows = m_model->rows();
    for (int i = 0; i < rows.size(); ++i) {
        m_grid->setRowHeight(i, rows.at(i).isSeparator() ? kSeparatorHeight : kRowHeight);
        m_frozen->setRowHeight(i, rows.at(i).isSeparator() ? kSeparatorHeight : kRowHeight);
    }
    setColumnWidths(m_grid);
    setColumnWidths(m_frozen);
    placeFrozenColumn();
    // The flag rows are read again from the model's configuration folder, since another log may
    // bring another folder. The file name is matched without regard to case, for file systems that
    // tell cases apart.
    if (flags()) {
        flags()->setRows(
            loadTable(findFileCaseInsensitive(m_model->configDir(), u"Flags103.cfg"_s), TableFileSpec::Kind::Flags).rows);
    }
    m_updatingScroll = true;
    // The position of the last record is also the top of the range. The lower bound of 0 covers a
    // negative last position, which would otherwise give a range ending below its start.
    m_scroll->setRange(0, std::max(0, m_model->last()));
    m_scroll->setPageStep(m_model->windowPoints());
    m_updatingScroll = false;
    setNavigationEnabled(true);
    sizeCharts();
}

void LogExplorerWindow::setColumnWidths(QTableView *view)
{
    // A new log resets the model, and with it the header's sections.
    for (int c = 0; c < m_model->grid()->columnCount(); ++c) {
        if (c < kColumnWidths.size())
            view->setColumnWidth(c, kColumnWidths.at(c));
        // The second log's column is shown in the grid alone, and only while comparing. Otherwise
        // the grid shows the columns that have a width above, and the frozen view just column 0:
        // column 2, for example, is visible in the grid and hidden in the frozen view.
        const bool second = c == LogExplorerModel::kCompareColumn && view == m_grid && m_model->comparing();
        view->setColumnHidden(c, !second && (c >= kColumnWidths.size() || (view == m_frozen && c > 0)));
    }
}

// Fits the frozen view over the first column, inside the grid's frame. Its height is the header
// plus the viewport, which leaves a horizontal scroll bar of the grid uncovered. Must be called
// again after changes to the grid's size or its first column's width.
void LogExplorerWindow::placeFrozenColumn()
{
    const int frame = m_grid->frameWidth();
    m_frozen->setColumnWidth(0, m_grid->columnWidth(0));
    m_frozen->setGeometry(frame, frame, m_grid->columnWidth(0),
                          m_grid->viewport()->height() + m_grid->horizontalHeader()->height());
    m_frozen->verticalScrollBar()->setValue(m_grid->verticalScrollBar()->value());
}

void LogExplorerWindow::startPlayback(int speed)
{
    // The limits are those of the spin box. The speed reaches the model through the box's
    // valueChanged signal, before playback starts on the next line.
    m_speed->setValue(std::clamp(speed, 0, 100));
    m_model->play();
}

void LogExplorerWindow::togglePlayback()
{
    if (m_model->playing())
        m_model->pause();
    else
        m_model->play();
}

// Runs at every step of navigation and playback, so the work here is kept small. The scroll bars
// follow the model under m_updatingScroll; the flags and the charts are refreshed last, from the
// model's new position.
void LogExplorerWindow::onRecordChanged(int current, int last)
{
    m_status->setText(m_model->statusText());
    m_updatingScroll = true;
    m_scroll->setValue(current);
    if (m_model->comparing()) {
        m_scroll2->setValue(m_model->compareCurrent());
        m_compareLabel->setText(u"2: "_s + m_model->compareLog().baseName() + u" "_s + m_model->compareStatusText());
    }
    m_updatingScroll = false;
    Q_UNUSED(last);
    // The splitter shows a marked record in red.
    // Restyled only when the mark changes: a style sheet set anew re-polishes
    // every child, charts included.
    const QString style = m_model->currentMarked() ? u"QSplitter::handle { background: red; }"_s : QString();
    if (m_splitter->styleSheet() != style)
        m_splitter->setStyleSheet(style);
    // While the box is ticked, a flags window that was closed comes back at the next change of
    // record.
    if (m_modes->isChecked() && flags() && !flags()->isVisible())
        flags()->show();
    // The grid repaints the value cells that changed (the model says which);
    // a whole repaint a step cost as much as a chart. The splitter's handle
    // repaints when its style changes above, not at every step.
    refreshFlags();
    refreshCharts();
}

void LogExplorerWindow::refreshFlags()
{
    if (!flags())
        return;
    // One optional value for each row of the flags table. Rows the log has no value for keep the
    // text they already show in column 1, as applyValues is handed the whole column.
    const auto values = m_model->flagValues(flags()->model()->rows());
    QStringList column;
    for (qsizetype i = 0; i < values.size(); ++i)
        column.append(values.at(i) ? *values.at(i) : flags()->model()->cell(int(i), 1));
    flags()->applyValues(column);
}

namespace {

// The points keep their keys 0..N from step to step: only the values are
// written, in place, unless N changed.
void plotWindow(QCPGraph *graph, const QList<double> &values)
{
    // A reference into the graph's own container, not a copy, so writing through it changes what
    // the next replot draws. The caller has to ask for that replot.
    QCPDataContainer<QCPGraphData> &data = *graph->data();
    // With three values the keys are 0, 1 and 2. The final true tells QCustomPlot that the keys
    // are already sorted, which saves it a sort.
    if (data.size() != values.size()) {
        QVector<double> keys(values.size());
        for (qsizetype i = 0; i < keys.size(); ++i)
            keys[i] = double(i);
        graph->setData(keys, values, true);
        return;
    }
    const double *v = values.constData();
    // Keys are left alone, so the container stays in order as it needs to. The sizes are equal
    // here, so both pointers run out together.
    for (auto it = data.begin(); it != data.end(); ++it)
        it->value = *v++;
}

// Turns the span of the visible values into axis limits. When chartAxisRange gives 5 to 5, the
// result is 4.5 to 5.5.
AxisRange valueAxis(ValueSpan span, bool onlyUpper)
{
    AxisRange r = chartAxisRange(span, onlyUpper);
    // A flat line still needs an axis with some height to be drawn on.
    if (r.max <= r.min) {
        r.min -= 0.5;
        r.max += 0.5;
    }
    return r;
}

} // namespace

// Rereads the visible window from the model and redraws all five charts. Called after a change of
// record, matches, comparison or scaling option; it does nothing without a log, so emptying the
// charts is left to clearCharts.
void LogExplorerWindow::refreshCharts()
{
    if (!m_model->hasLog())
        return;
    const int n = m_model->windowPoints();
    const bool onlyUpper = m_onlyUpper->isChecked();
    const bool comparing = m_model->comparing();
    for (int k = 1; k <= 5; ++k) {
        QCustomPlot *plot = chart(k);
        plotWindow(plot->graph(0), m_model->chartWindow(k));
        AxisRange r = valueAxis(m_model->chartSpan(k), onlyUpper);
        if (comparing) {
            // One scale for both logs, so the grey line compares.
            plotWindow(plot->graph(2), m_model->compareChartWindow(k));
            const AxisRange r2 = valueAxis(m_model->compareChartSpan(k), onlyUpper);
            // The union of the two ranges: 0 to 10 for the first log and -5 to 8 for the second
            // give -5 to 10 for both lines.
            r.min = std::min(r.min, r2.min);
            r.max = std::max(r.max, r2.max);
        }
        plot->yAxis->setRange(r.min, r.max);
        plot->xAxis->setRange(0, n);
    }
    // The red parameter of chart 1, when one was chosen for this kind.
    QCustomPlot *first = chart(1);
    const bool red = m_model->hasRedChart();
    first->yAxis2->setVisible(red);
    // The right side joins the automatic margins only while the red axis is visible, since its
    // tick labels need the room.
    first->axisRect()->setAutoMargins(red ? QCP::msLeft | QCP::msBottom | QCP::msRight : QCP::msLeft | QCP::msBottom);
    if (red) {
        plotWindow(first->graph(1), m_model->chartWindow(0));
        const AxisRange r = valueAxis(m_model->chartSpan(0), onlyUpper);
        first->yAxis2->setRange(r.min, r.max);
    } else {
        first->graph(1)->data()->clear();
    }
    drawMarks();
    drawMatches();
    // The pointer has not moved, but other records may now lie under it, so the labels are written
    // again for the same point.
    placeCursor(m_cursorPoint);
    // A queued replot waits for the event loop, and further requests made before then join it, so
    // several refreshes in one turn cost one drawing.
    for (QCustomPlot *plot : m_charts)
        plot->replot(QCustomPlot::rpQueuedReplot);
}

// Works in positions within the window, like the graphs' keys. Without a log there are no runs,
// and all the existing bands are hidden.
void LogExplorerWindow::drawMatches()
{
    // Runs of matched records as light bands behind the lines; the bands
    // are kept and moved like the mark lines.
    const std::vector<std::pair<int, int>> runs =
        m_model->hasLog() ? matchRuns(m_model->matches(), m_model->current(), m_model->windowPoints(), 200)
                          : std::vector<std::pair<int, int>>();
    for (int k = 0; k < 5; ++k) {
        QCustomPlot *plot = m_charts[std::size_t(k)];
        QList<QCPItemRect *> &rects = m_matchRects[std::size_t(k)];
        // The list only grows: a band that is not needed is hidden and used again later. The plot
        // owns the items made for it, so none is deleted here.
        while (rects.size() < qsizetype(runs.size())) {
            auto *rect = new QCPItemRect(plot);
            rect->setObjectName(u"matchBand"_s);
            rect->setLayer(u"grid"_s);
            rect->setPen(Qt::NoPen);
            rect->setBrush(QColor(0, 170, 0, 45));
            rect->setSelectable(false);
            rect->topLeft->setTypeY(QCPItemPosition::ptAxisRectRatio);
            rect->bottomRight->setTypeY(QCPItemPosition::ptAxisRectRatio);
            rects.append(rect);
        }
        for (qsizetype i = 0; i < rects.size(); ++i) {
            QCPItemRect *rect = rects.at(i);
            const bool shown = i < qsizetype(runs.size());
            rect->setVisible(shown);
            if (shown) {
                // Half a record is added on both sides so that a single record gives a visible
                // band: a match at point 7 covers 6.5 to 7.5, a run from 3 to 5 covers 2.5 to 5.5.
                // The heights 0 and 1 are shares of the axis rectangle, its top and bottom.
                rect->topLeft->setCoords(runs[std::size_t(i)].first - 0.5, 0);
                rect->bottomRight->setCoords(runs[std::size_t(i)].second + 0.5, 1);
            }
        }
    }
}

// Shows the cursor at a point counted from the left edge of the window, or hides it when the point
// is outside 0 to n or no log is open. It does not redraw by itself: the caller replots the
// overlay layer or the whole chart.
void LogExplorerWindow::placeCursor(int point)
{
    const int n = m_model->windowPoints();
    // Hidden is stored as -1, which the next refreshCharts passes in again, so a hidden cursor
    // stays hidden.
    m_cursorPoint = m_model->hasLog() && point >= 0 && point <= n ? point : -1;
    for (int k = 1; k <= 5; ++k) {
        QCPItemStraightLine *line = m_cursorLines[std::size_t(k - 1)];
        QCPItemText *label = m_cursorLabels[std::size_t(k - 1)];
        const bool shown = m_cursorPoint >= 0;
        line->setVisible(shown);
        label->setVisible(shown);
        QCPLayer *overlay = m_overlays[std::size_t(k - 1)];
        const QCPLayer::LayerMode mode = shown ? QCPLayer::lmBuffered : QCPLayer::lmLogical;
        if (overlay->mode() != mode)
            overlay->setMode(mode);
        if (!shown)
            continue;
        // Two points with the same x make the line vertical; it runs the full height whatever
        // their y values are.
        line->point1->setCoords(m_cursorPoint, 0);
        line->point2->setCoords(m_cursorPoint, 1);
        const QList<double> &values = m_model->chartWindow(k);
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        // value() gives 0 for a point past the end of the list instead of failing, which matters
        // because n itself is accepted as a point.
        QString text = locale.toString(values.value(m_cursorPoint), 'g', 6);
        if (m_model->comparing())
            text += u" / "_s + locale.toString(m_model->compareChartWindow(k).value(m_cursorPoint), 'g', 6);
        // The record number is added on the first chart alone, since the charts share one x
        // position. With the window starting at 100 and the cursor at point 20 it reads 120.
        if (k == 1)
            text = u"№"_s + QString::number(m_model->current() + m_cursorPoint) + u": "_s + text;
        label->setText(text);
        // The label sits right of the line, or left of it near the right edge.
        const bool left = m_cursorPoint > n * 3 / 4;
        label->setPositionAlignment((left ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
        // The gap to the line is a fifth of a 25th of the window, and at least 0.2 of a record.
        // With 100 points that is 0.8: point 50 puts the label at 50.8, point 80 at 79.2.
        label->position->setCoords(m_cursorPoint + (left ? -0.2 : 0.2) * std::max(1, n / 25), 0.02);
    }
}

// The labels' texts from chart 1 to chart 5 as last written by placeCursor, or an empty string
// while the cursor is hidden.
QString LogExplorerWindow::cursorText() const
{
    if (m_cursorPoint < 0)
        return {};
    QStringList parts;
    for (QCPItemText *label : m_cursorLabels)
        parts.append(label->text());
    return parts.join(u" | "_s);
}

// Wheel, drag and cursor handling for a chart, called from eventFilter. True means the event is
// used up and the plot does not get it; false lets QCustomPlot and Qt go on with it.
bool LogExplorerWindow::chartMouseEvent(QCustomPlot *plot, QEvent *event)
{
    if (!m_model->hasLog())
        return false;
    const int n = m_model->windowPoints();
    switch (event->type()) {
    case QEvent::Wheel: {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // A full wheel notch is 120 units, so 240 counts as two steps. A fine wheel or touchpad
        // may send less, such as 30, which divides to 0 and is then counted as one step by its
        // sign.
        if (wheel->modifiers() & Qt::ControlModifier) {
            // Ctrl+wheel: fewer or more records around the pointer.
            const int steps = wheel->angleDelta().y() / 120 != 0 ? wheel->angleDelta().y() / 120
                                                                   : (wheel->angleDelta().y() > 0 ? 1 : -1);
            const double pointer = plot->xAxis->pixelToCoord(wheel->position().x());
            const ChartSpan span =
                zoomAround({m_model->current(), n}, pointer, zoomedPoints(n, steps), m_model->last());
            {
                // The box's handler would change the number of points alone, around the old first
                // record. Its signal is held back, and the page step and both window values are
                // set here together.
                const QSignalBlocker block(m_points);
                m_points->setValue(span.points);
            }
            m_scroll->setPageStep(span.points);
            m_model->setWindow(span.first, span.points);
            return true;
        }
        // Over the first chart the plain wheel steps through the records, upwards being forward.
        // Over the others the event is passed on.
        if (plot == m_charts[0]) {
            m_model->act(wheel->angleDelta().y() > 0 ? NavAction::StepForward : NavAction::StepBack);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Remembers where the drag began. The moves are measured from this point and record, not
        // from the previous move, so rounding to whole records does not add up.
        m_dragging = true;
        m_dragX = mouse->position().x();
        m_dragFirst = m_model->current();
        return false;
    }
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        return false;
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_dragging && (mouse->buttons() & Qt::LeftButton)) {
            // Dragging pans: the records follow the pointer.
            const int first = pannedFirst({m_dragFirst, n}, mouse->position().x() - m_dragX,
                                          plot->axisRect()->width(), m_model->last());
            // A pointer moves many times within the width of one record; the model is called only
            // when the first record really changes.
            if (first != m_model->current())
                m_model->goTo(first);
        }
        // The pointer's place is rounded to the nearest record. Over the axis labels it can fall
        // outside the window, and placeCursor then hides the cursor.
        const double x = plot->xAxis->pixelToCoord(mouse->position().x());
        placeCursor(int(std::lround(x)));
        for (QCustomPlot *p : m_charts)
            p->layer(u"overlay"_s)->replot();
        return false;
    }
    case QEvent::Leave:
        m_dragging = false;
        // Hiding the cursor takes the overlay out of its buffered mode, and replot on such a layer
        // redraws the whole plot, which wipes the old line.
        placeCursor(-1);
        for (QCustomPlot *p : m_charts)
            p->layer(u"overlay"_s)->replot();
        return false;
    default:
        return false;
    }
}

// Uses the same scheme as drawMatches: a list of items for each chart that grows when needed, with
// the spare ones hidden. Without a log the list of points is empty, and so every line is hidden.
void LogExplorerWindow::drawMarks()
{
    // Marked records as vertical lines across every chart; the lines are
    // kept and only moved or hidden, since playback redraws many times a
    // second.
    const QList<int> points = m_model->hasLog() ? m_model->markedPoints() : QList<int>();
    for (int k = 0; k < 5; ++k) {
        QCustomPlot *plot = m_charts[std::size_t(k)];
        QList<QCPItemStraightLine *> &lines = m_markLines[std::size_t(k)];
        while (lines.size() < points.size()) {
            auto *line = new QCPItemStraightLine(plot);
            line->setObjectName(u"markLine"_s);
            line->setPen(QPen(QColor(220, 0, 0), 1, Qt::DashLine));
            line->setSelectable(false);
            lines.append(line);
        }
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QCPItemStraightLine *line = lines.at(i);
            const bool shown = i < points.size();
            line->setVisible(shown);
            if (shown) {
                const double x = points.at(i);
                line->point1->setCoords(x, 0);
                line->point2->setCoords(x, 1);
            }
        }
    }
}

// Empties the charts after a refused opening, when no log is left and refreshCharts would return
// at once. drawMarks finds no log either and hides its lines.
void LogExplorerWindow::clearCharts()
{
    for (QCustomPlot *plot : m_charts) {
        plot->graph(0)->data()->clear();
        plot->graph(1)->data()->clear();
        plot->graph(2)->data()->clear();
    }
    m_charts[0]->yAxis2->setVisible(false);
    m_charts[0]->axisRect()->setAutoMargins(QCP::msLeft | QCP::msBottom);
    drawMarks();
    for (QCustomPlot *plot : m_charts)
        plot->replot(QCustomPlot::rpQueuedReplot);
}

// Shares the panel's height among the charts through their maximum heights, leaving the layout to
// place them.
void LogExplorerWindow::sizeCharts()
{
    const QList<int> heights = chartHeights(m_chartPanel->height());
    // Each chart at most its share, at least 20 pixels: a fixed height would
    // also be the panel's least height and keep the window from shrinking.
    for (int k = 0; k < 5; ++k) {
        m_charts[std::size_t(k)]->setMinimumHeight(20);
        // The maximum must not fall below the minimum set above: a share of 12 pixels becomes 20.
        m_charts[std::size_t(k)]->setMaximumHeight(std::max(20, heights.at(k)));
    }
}

// Covers a change of the window's own size. The splitter and the layouts can resize the panel at
// other times, and eventFilter catches those.
void LogExplorerWindow::resizeEvent(QResizeEvent *event)
{
    TrackedDialog::resizeEvent(event);
    sizeCharts();
}

// Handles resizes of the chart panel and the grid, and the mouse over the charts. The resizes are
// only observed: the event still goes on to the widget it was meant for.
bool LogExplorerWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        // The charts share the panel's height as it is, before any log too.
        if (watched == m_chartPanel)
            sizeCharts();
        else if (watched == m_grid)
            placeFrozenColumn();
    }
    for (QCustomPlot *plot : m_charts) {
        if (watched != plot)
            continue;
        // The first chart's wheel counts as handled even without a log.
        if (!m_model->hasLog())
            return plot == m_charts[0] && event->type() == QEvent::Wheel;
        return chartMouseEvent(plot, event);
    }
    return TrackedDialog::eventFilter(watched, event);
}

void LogExplorerWindow::showChartMenu(const QPoint &pos)
{
    if (!m_model->hasLog())
        return;
    // The position may come from the grid or the frozen view. It is in viewport coordinates, and
    // the two viewports begin at the same corner because the frozen view sits at the grid's frame
    // with a header of equal height, so one mapping serves both.
    m_popup->popup(m_grid->viewport()->mapToGlobal(pos));
}

// Runs when the dialog is dismissed, by Escape or by closing the window. The export, the search
// and the analysis all read the log, so they are stopped before closeLog.
void LogExplorerWindow::reject()
{
    cancelExport();
    m_search->cancel();
    if (m_analysis)
        m_analysis->cancelAnalysis();
    m_pbAll->parentWidget()->hide();
    if (flags())
        flags()->close();
    m_model->closeLog();
    TrackedDialog::reject();
}

// --- export ---------------------------------------------------------------------

void LogExplorerWindow::onSaveClicked()
{
    // A single export at a time: the thread, its result and the progress bars exist once in the
    // window.
    if (!m_model->hasLog() || exportRunning())
        return;
    // Gives the dialog the last record and the log's kind before it is shown, so its limits are
    // those of the log now open.
    m_exportDialog->prepare(m_model->last(), m_model->log().kind().extension);
    if (m_exportDialog->exec() != QDialog::Accepted)
        return;
    runExport();
}

// Takes the target and range from the export dialog, so the dialog must have been prepared first.
// Nothing has been started or written if the user declines.
void LogExplorerWindow::runExport()
{
    const ExportTarget target = m_exportDialog->target();
    if (!confirm(exportConfirmation(target)))
        return;
    if (target == ExportTarget::Array)
        startArrayExport(m_exportDialog->begin(), m_exportDialog->end());
    else
        startWorkbookExport();
}

bool LogExplorerWindow::exportRunning() const
{
    // The thread pointer is the state of the export. It stays set until finishExport has run, so
    // this is still true for a moment after the worker itself has ended.
    return m_exportThread != nullptr;
}

void LogExplorerWindow::cancelExport()
{
    if (!m_exportThread)
        return;
    // The worker looks at this flag in its progress callback and stops there. The wait blocks the
    // window until then, after which finishExport tidies up at once without waiting for the queued
    // finished signal.
    m_cancel = true;
    m_exportThread->wait();
    finishExport();
}

void LogExplorerWindow::showProgress(int all, int process)
{
    m_pbAll->setValue(all);
    m_pbProcess->setValue(process);
}

void LogExplorerWindow::startArrayExport(int begin, int end)
{
    // The results of the previous export are cleared before the worker starts; if they stayed, a
    // cancelled run would be reported with the old path or error.
    m_cancel = false;
    m_exportResult.clear();
    m_exportError.clear();
    showProgress(0, 0);
    m_pbAll->parentWidget()->show();
    m_openButton->setEnabled(false);
    m_saveButton->setEnabled(false);
    const QString path = QDir(m_folders.arr).filePath(m_model->log().baseName() + u".arr"_s);
    const LogExplorerModel *model = m_model;
    // The log stays open while the export runs (the open button is off); the
    // worker reads it through a cursor of its own, without a lock.
    m_exportThread = QThread::create([this, model, begin, end, path] {
        // The callback runs in the worker and returns false to stop the computation. Progress is
        // handed over with a queued call: widgets belong to the window's thread, and a blocking
        // call would lock up against the wait in cancelExport.
        const ArrayExportResult r = computeArrayExport(model->log(), model->rows(), begin, end, [this](int all, int process) {
            QMetaObject::invokeMethod(this, [this, all, process] { showProgress(all, process); }, Qt::QueuedConnection);
            return !m_cancel.load();
        });
        // Neither result nor error is set, so finishExport shows no message and reports an empty
        // path.
        if (r.cancelled)
            return;
        if (!r.error.isEmpty()) {
            m_exportError = r.error;
            return;
        }
        // The folder is made only once there is a table to write, so a cancelled or failed
        // computation does not leave a new folder behind.
        QDir().mkpath(m_folders.arr);
        QString error;
        if (writeArrFile(path, r.table, QLocale(), &error, {model->log().path()}))
            m_exportResult = path;
        else
            m_exportError = error;
    });
    // Queued, so finishExport runs in the window's thread. The result strings need no lock: the
    // worker writes them, and the window reads them after the worker has ended.
    connect(m_exportThread, &QThread::finished, this, &LogExplorerWindow::finishExport, Qt::QueuedConnection);
    m_exportThread->start();
}

void LogExplorerWindow::startWorkbookExport()
{
    const QString suggested = QDir(m_folders.workbooks).filePath(m_model->log().baseName() + u".xlsx"_s);
    const QString path = chooseWorkbook(suggested);
    // Checked before any state is changed, so a cancelled choice leaves the buttons and the
    // progress bars as they were.
    if (path.isEmpty())
        return;
    m_cancel = false;
    m_exportResult.clear();
    m_exportError.clear();
    showProgress(0, 0);
    m_pbAll->parentWidget()->show();
    m_openButton->setEnabled(false);
    m_saveButton->setEnabled(false);
    const LogExplorerModel *model = m_model;
    const int first = m_exportDialog->begin(), last = m_exportDialog->end();
    // The settings, range and options are read here and copied into the worker, which then does
    // not touch the dialog or the settings file.
    const FuelSettings fuel = readFuelSettings(Ini(model->iniPath()));
    XlsxOptions options;
    options.folderSpace = folderSpace;
    m_exportThread = QThread::create([this, model, path, first, last, fuel, options] {
        QString error;
        const bool ok = writeLogXlsx(path, model->log(), model->rows(), first, last, fuel, QLocale(), &error,
                                     [this](qint64 done, qint64 total) {
                                         // The first bar shows whole percents and the second the
                                         // hundredths of the current one: 50 of 400 is 12.5
                                         // percent, so the bars read 12 and 50. A total of 0 shows
                                         // both as full and avoids dividing by zero.
                                         const int all = total > 0 ? int(done * 100 / total) : 100;
                                         const int process = total > 0 ? int((done * 10000 / total) % 100) : 100;
                                         QMetaObject::invokeMethod(
                                             this, [this, all, process] { showProgress(all, process); },
                                             Qt::QueuedConnection);
                                         return !m_cancel.load();
                                     },
                                     options);
        // A failure after a cancel is the expected outcome and not reported as an error. If the
        // file was completed before the cancel was noticed, its path is still kept.
        if (ok)
            m_exportResult = path;
        else if (!m_cancel.load())
            m_exportError = error;
    });
    connect(m_exportThread, &QThread::finished, this, &LogExplorerWindow::finishExport, Qt::QueuedConnection);
    m_exportThread->start();
}

// Reached in two ways: directly from cancelExport, and by the queued finished signal. The first to
// arrive does the work, and a later one finds no thread and returns.
void LogExplorerWindow::finishExport()
{
    if (!m_exportThread)
        return;
    // A signal left over from a cancelled export can arrive after a new one has started. The new
    // thread is then still running and must not be deleted.
    if (!m_exportThread->isFinished())
        return;
    delete m_exportThread;
    m_exportThread = nullptr;
    m_pbAll->parentWidget()->hide();
    m_openButton->setEnabled(true);
    m_saveButton->setEnabled(true);
    // Copied because the message boxes below run an event loop, in which another export could
    // start and clear the member. For the same reason the thread and the buttons are reset before
    // any message is shown.
    const QString result = m_exportResult;
    const QString saved = u"Ok!\n"_s + QDir::toNativeSeparators(result);
    // An error comes first. An array file is only announced, while a workbook is opened in the
    // desktop's program, with a message naming the file if that fails. After a plain cancel both
    // strings are empty and nothing is shown.
    if (!m_exportError.isEmpty())
        inform(m_exportError);
    else if (!result.isEmpty() && result.endsWith(u".arr"_s))
        inform(saved);
    else if (!result.isEmpty() && !openWorkbook(result))
        inform(saved + u"\nНемає програми, що відкриває книги Excel (.xlsx): відкрийте файл вручну."_s);
    // Sent after the messages have been closed, for failed and cancelled exports too; the path is
    // then empty.
    emit exportFinished(result);
}

} // namespace ventrak
