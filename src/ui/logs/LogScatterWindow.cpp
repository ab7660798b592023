/*
 * Builds a density map of two log parameters or a histogram of one, over a record range and an
 * optional condition. build() checks the controls on the GUI thread and hands the counting to a
 * worker, which writes to a pending result; finishWorker() takes that over on the GUI thread and
 * draws it. One worker runs at a time, and it reads the model's log and rows and the window's
 * m_query in place, so these must stay unchanged until it ends. cancelAnalysis() is the way to
 * make sure of that: it returns only when the worker is gone. A click on the drawn map leads back
 * to a record in the explorer.
 */
#include "ui/logs/LogScatterWindow.h"

#include "core/logs/LogExplorerModel.h"
#include "core/logs/LogFields.h"
#include "core/logs/LogFile.h"
#include "core/logs/LogRows.h"
#include "core/settings/Ini.h"
#include "ui/ObjectNames.h"

#include <qcustomplot.h>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// Progress is counted in thousandths of the work: 300000 of 1200000 done shows as 250.
constexpr int kProgressSteps = 1000;
constexpr int kDefaultBins = 60;

QCustomPlot *newPlot(QWidget *parent, const QString &name)
{
    auto *plot = new QCustomPlot(parent);
    plot->setObjectName(name);
    plot->setMinimumSize(320, 220);
    plot->xAxis->setTickLabelFont(QFont(parent->font().family(), 8));
    plot->yAxis->setTickLabelFont(QFont(parent->font().family(), 8));
    return plot;
}

} // namespace

// The model is used but not owned. exportRange is called at each press of its button, so it gives
// the range as it is then, and it may be empty.
LogScatterWindow::LogScatterWindow(LogExplorerModel *model, std::function<std::pair<int, int>()> exportRange,
                                   QWidget *parent)
    : TrackedDialog(parent, Qt::Window), m_model(model), m_exportRange(std::move(exportRange))
{
    setObjectName(names::logs::fmLogScatter);
    setWindowTitle(u"Аналіз логу"_s);
    resize(860, 600);
    setCentredOnParent(true);
    namespace n = names::logs;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    // What every page shares: the filter and the records.
    auto *common = new QGridLayout;
    common->setHorizontalSpacing(6);
    common->addWidget(new QLabel(u"Умова:"_s, this), 0, 0);
    m_where = new QLineEdit(this);
    m_where->setObjectName(n::edWhere);
    m_where->setPlaceholderText(u"усі записи; наприклад: N > 3000 && THR > 80"_s);
    m_where->setToolTip(u"Вираз пошуку за назвами параметрів таблиці: < <= > >= == != && || ! і дужки; "
                        "Enter — побудувати"_s);
    m_where->setClearButtonEnabled(true);
    common->addWidget(m_where, 0, 1, 1, 6);
    common->addWidget(new QLabel(u"Записи від"_s, this), 1, 0);
    m_first = new QSpinBox(this);
    m_first->setObjectName(n::edFirst);
    // Both boxes hold only 0 until setRange() widens them to the records of a log.
    m_first->setRange(0, 0);
    common->addWidget(m_first, 1, 1);
    common->addWidget(new QLabel(u"до"_s, this), 1, 2);
    m_last = new QSpinBox(this);
    m_last->setObjectName(n::edLast);
    m_last->setRange(0, 0);
    common->addWidget(m_last, 1, 3);
    auto *whole = new QPushButton(u"Весь лог"_s, this);
    whole->setObjectName(n::btnWholeLog);
    // An auto-default button could take the Enter pressed in the condition field, which is meant
    // to build; the window's other buttons are set the same way.
    whole->setAutoDefault(false);
    common->addWidget(whole, 1, 4);
    auto *fromExport = new QPushButton(u"Діапазон експорту"_s, this);
    fromExport->setObjectName(n::btnExportRange);
    fromExport->setAutoDefault(false);
    fromExport->setToolTip(u"Початок і кінець із вікна «Експорт логфайлу»"_s);
    common->addWidget(fromExport, 1, 5);
    common->setColumnStretch(6, 1);
    layout->addLayout(common);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(n::tabAnalysis);

    auto *scatterPage = new QWidget(m_tabs);
    auto *scatterLayout = new QVBoxLayout(scatterPage);
    scatterLayout->setContentsMargins(4, 4, 4, 4);
    auto *axes = new QHBoxLayout;
    // Makes one labelled parameter box. Its width follows a fixed minimum of characters rather
    // than the longest item, so long descriptions do not stretch the window; the full text is in
    // each item's tooltip.
    const auto combo = [&](const QString &name, const QString &label, QWidget *page, QHBoxLayout *row) {
        row->addWidget(new QLabel(label, page));
        auto *box = new QComboBox(page);
        box->setObjectName(name);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(14);
        box->setMaxVisibleItems(25);
        row->addWidget(box, 1);
        return box;
    };
    m_x = combo(n::cbScatterX, u"Вісь X:"_s, scatterPage, axes);
    m_y = combo(n::cbScatterY, u"Вісь Y:"_s, scatterPage, axes);
    m_colour = combo(n::cbScatterColour, u"Колір:"_s, scatterPage, axes);
    scatterLayout->addLayout(axes);
    m_scatterPlot = newPlot(scatterPage, n::chScatter);
    // The plot owns the map, the colour scale and the tracer; the window only keeps pointers to
    // them for redrawing.
    m_map = new QCPColorMap(m_scatterPlot->xAxis, m_scatterPlot->yAxis);
    // Each cell drawn whole around its centre, so the image spans the
    // density's ranges exactly.
    m_map->setInterpolate(false);
    m_scale = new QCPColorScale(m_scatterPlot);
    m_scale->setBarWidth(12);
    m_scatterPlot->plotLayout()->addElement(0, 1, m_scale);
    // Links the two: the gradient, data range and scale type that drawScatter() sets on the map
    // reach the scale as well.
    m_map->setColorScale(m_scale);
    // The scale stands beside the image, as tall as its axes.
    auto *group = new QCPMarginGroup(m_scatterPlot);
    m_scatterPlot->axisRect()->setMarginGroup(QCP::msTop | QCP::msBottom, group);
    m_scale->setMarginGroup(QCP::msTop | QCP::msBottom, group);
    m_picked = new QCPItemTracer(m_scatterPlot);
    m_picked->setStyle(QCPItemTracer::tsCrosshair);
    m_picked->setPen(QPen(QColor(0, 0, 0, 140), 1, Qt::DashLine));
    m_picked->setVisible(false);
    scatterLayout->addWidget(m_scatterPlot, 1);
    m_tabs->addTab(scatterPage, u"Діаграма розсіювання"_s);

    auto *histPage = new QWidget(m_tabs);
    auto *histLayout = new QVBoxLayout(histPage);
    histLayout->setContentsMargins(4, 4, 4, 4);
    auto *histRow = new QHBoxLayout;
    m_histRow = combo(n::cbHistogram, u"Параметр:"_s, histPage, histRow);
    histRow->addWidget(new QLabel(u"Стовпців:"_s, histPage));
    m_bins = new QSpinBox(histPage);
    m_bins->setObjectName(n::edBins);
    m_bins->setRange(2, 400);
    m_bins->setValue(kDefaultBins);
    histRow->addWidget(m_bins);
    histRow->addStretch(1);
    histLayout->addLayout(histRow);
    m_histogramPlot = newPlot(histPage, n::chHistogram);
    m_bars = new QCPBars(m_histogramPlot->xAxis, m_histogramPlot->yAxis);
    m_bars->setPen(QPen(QColor(30, 70, 160)));
    m_bars->setBrush(QColor(70, 120, 210));
    m_histogramPlot->yAxis->setLabel(u"Кількість записів"_s);
    histLayout->addWidget(m_histogramPlot, 1);
    m_tabs->addTab(histPage, u"Гістограма"_s);
    layout->addWidget(m_tabs, 1);

    auto *bottom = new QHBoxLayout;
    m_build = new QPushButton(u"Побудувати"_s, this);
    m_build->setObjectName(n::btnBuild);
    m_build->setAutoDefault(false);
    bottom->addWidget(m_build);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(n::pbAnalysis);
    // The bar and the cancel button are visible only while a worker runs; startWorker() shows them
    // and finishWorker() hides them.
    m_progress->setRange(0, kProgressSteps);
    m_progress->setTextVisible(false);
    m_progress->setVisible(false);
    bottom->addWidget(m_progress, 1);
    m_cancelButton = new QPushButton(u"Скасувати"_s, this);
    m_cancelButton->setObjectName(n::btnCancelAnalysis);
    m_cancelButton->setAutoDefault(false);
    m_cancelButton->setVisible(false);
    bottom->addWidget(m_cancelButton);
    m_status = new QLabel(this);
    m_status->setObjectName(n::lbAnalysis);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bottom->addWidget(m_status, 3);
    layout->addLayout(bottom);

    connect(m_build, &QPushButton::clicked, this, [this] { build(); });
    connect(m_where, &QLineEdit::returnPressed, this, [this] { build(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        // The worker stops at its next look at the flag; its result, if it
        // got there first, is dropped all the same.
        m_cancel = true;
    });
    connect(whole, &QPushButton::clicked, this, [this] {
        if (m_model->hasLog())
            setRange(0, m_model->log().lastRecord());
    });
    connect(fromExport, &QPushButton::clicked, this, &LogScatterWindow::useExportRange);
    // Only a left press inside the axes counts, since a press on the labels or the colour scale
    // has no data point under it. Pixels become axis values here because goToNearest() works in
    // the units of the parameters.
    connect(m_scatterPlot, &QCustomPlot::mousePress, this, [this](QMouseEvent *event) {
        if (event->button() != Qt::LeftButton || !m_scatterPlot->axisRect()->rect().contains(event->pos()))
            return;
        goToNearest(m_scatterPlot->xAxis->pixelToCoord(event->position().x()),
                    m_scatterPlot->yAxis->pixelToCoord(event->position().y()));
    });
    // Row indices and record numbers of the previous log mean nothing in the new one, so the
    // results go before the boxes and the range are filled again.
    connect(m_model, &LogExplorerModel::logOpened, this, [this] {
        clearResults();
        fillParameters();
        if (m_model->hasLog())
            setRange(0, m_model->log().lastRecord());
    });
    // Without the log there is nothing to show: the window goes with it.
    connect(m_model, &LogExplorerModel::logClosed, this, [this] {
        // The worker is stopped first, as it may still be reading the log. Stopping also writes a
        // status message, which clearResults() then wipes.
        cancelAnalysis();
        clearResults();
        if (isVisible())
            close();
    });
    connect(this, &TrackedDialog::closed, this, &LogScatterWindow::cancelAnalysis);
}

LogScatterWindow::~LogScatterWindow()
{
    // The worker's function uses this window's members, so it has to end before they are
    // destroyed.
    cancelAnalysis();
}

// Empty parameter boxes mean they have not been filled for a log yet. On later openings the chosen
// parameters and range are kept. The tab is switched before build(), which decides what to compute
// by the open tab.
void LogScatterWindow::showFor(Mode mode)
{
    if (m_x->count() == 0) {
        fillParameters();
        if (m_model->hasLog())
            setRange(0, m_model->log().lastRecord());
    }
    m_tabs->setCurrentIndex(mode == Mode::Scatter ? 0 : 1);
    show();
    raise();
    activateWindow();
    if (!analysisRunning())
        build();
}

LogScatterWindow::Mode LogScatterWindow::mode() const
{
    return m_tabs->currentIndex() == 0 ? Mode::Scatter : Mode::Histogram;
}

// Fills the four parameter boxes from the model's rows and restores the earlier choices by name,
// because a row's index can differ from log to log. Each parameter item carries its row index as
// the plain data and its search name under Qt::UserRole + 1.
void LogScatterWindow::fillParameters()
{
    // Each row by the name the grid shows, NAME#2 for the second row of a
    // name (the engine and gas parts of a combined log), as a search names it.
    const auto keep = [](QComboBox *box) { return box->currentData(Qt::UserRole + 1).toString(); };
    const QString x = keep(m_x), y = keep(m_y), c = keep(m_colour), h = keep(m_histRow);
    for (QComboBox *box : {m_x, m_y, m_colour, m_histRow})
        box->clear();
    // Row -1 stands for colouring by the number of records. The item carries no name, so restoring
    // it falls through to index 0, which is this item.
    m_colour->addItem(u"Кількість записів"_s, -1);
    const QList<LogRow> &rows = m_model->rows();
    QHash<QString, int> seen;
    for (int i = 0; i < rows.size(); ++i) {
        const LogRow &r = rows.at(i);
        if (r.isSeparator())
            continue;
        // Counted over every row of the name, as a search counts them.
        const int occurrence = ++seen[r.name()];
        if (!LogQuery::isValued(r) || r.name().isEmpty())
            continue;
        const QString name = occurrence == 1 ? r.name() : r.name() + u"#"_s + QString::number(occurrence);
        const QString text = r.description().isEmpty() ? name : name + u" — "_s + r.description();
        for (QComboBox *box : {m_x, m_y, m_colour, m_histRow}) {
            box->addItem(text, i);
            box->setItemData(box->count() - 1, name, Qt::UserRole + 1);
            box->setItemData(box->count() - 1, text, Qt::ToolTipRole);
        }
    }
    // Takes the earlier name if the box still has it, then the defaults in order, then the
    // fallback index. The fallback is held to the last item, so 1 becomes 0 in a box of one item,
    // and an empty box gets -1, no selection.
    const auto choose = [](QComboBox *box, const QString &wanted, const QStringList &defaults, int fallback) {
        for (const QString &name : QStringList{wanted} + defaults) {
            const int i = name.isEmpty() ? -1 : box->findData(name, Qt::UserRole + 1);
            if (i >= 0) {
                box->setCurrentIndex(i);
                return;
            }
        }
        box->setCurrentIndex(std::min(fallback, box->count() - 1));
    };
    // Engine speed against throttle by default: the first question about a drive.
    choose(m_x, x, {u"N"_s}, 0);
    choose(m_y, y, {u"THR"_s}, 1);
    choose(m_colour, c, {}, 0);
    choose(m_histRow, h, {u"N"_s}, 0);
}

// The limits are set before the values, because a spin box cuts a value to its current limits:
// after a log of 100 records, 5000 would otherwise not fit. Without a log both boxes end at 0.
void LogScatterWindow::setRange(int first, int last)
{
    const int top = m_model->hasLog() ? std::max(0, m_model->log().lastRecord()) : 0;
    m_first->setRange(0, top);
    m_last->setRange(0, top);
    m_first->setValue(std::clamp(first, 0, top));
    m_last->setValue(std::clamp(last, 0, top));
}

void LogScatterWindow::useExportRange()
{
    if (!m_model->hasLog() || !m_exportRange)
        return;
    const auto [begin, end] = m_exportRange();
    const int top = m_model->log().lastRecord();
    // Tested here because setRange() would silently clamp instead: 0 to 5000 in a log ending at
    // 999 is reported and replaced by the whole log.
    if (begin < 0 || end > top || begin > end) {
        tell(u"У вікні «Експорт логфайлу» немає діапазону в межах записів 0–%1: узято весь лог"_s.arg(top));
        setRange(0, top);
        return;
    }
    setRange(begin, end);
}

// Drops the results and both pictures but leaves the parameter boxes, condition and range. The
// density has to go with the picture, since goToNearest() takes record numbers from it.
void LogScatterWindow::clearResults()
{
    m_density = {};
    m_histogram = {};
    m_map->data()->clear();
    m_picked->setVisible(false);
    m_bars->data()->clear();
    m_scatterPlot->replot(QCustomPlot::rpQueuedReplot);
    m_histogramPlot->replot(QCustomPlot::rpQueuedReplot);
    m_status->clear();
}

// Returns -2 for no selection, apart from the -1 of the record count item. Both are negative, so
// build() refuses either for an axis with one test.
int LogScatterWindow::comboRow(const QComboBox *box) const
{
    return box->currentIndex() < 0 ? -2 : box->currentData().toInt();
}

// Gives the axis title, with the description preferred to the name and the unit in brackets when
// there is one. A row outside the list, such as -1, gives an empty string.
QString LogScatterWindow::rowLabel(int row) const
{
    const QList<LogRow> &rows = m_model->rows();
    if (row < 0 || row >= rows.size())
        return {};
    const LogRow &r = rows.at(row);
    const QString head = r.description().isEmpty() ? r.name() : r.description();
    return r.unit().isEmpty() ? head : head + u" ("_s + r.unit() + u")"_s;
}

void LogScatterWindow::tell(const QString &text, bool fault)
{
    m_status->setStyleSheet(fault ? u"color: #b00000;"_s : QString());
    m_status->setText(text);
}

// Returns true once a worker has been started, not when the result is ready; analysisFinished()
// tells that. A refusal leaves its message in the status line, except when a worker is already
// running, which is refused silently.
bool LogScatterWindow::build()
{
    if (analysisRunning())
        return false;
    if (!m_model->hasLog()) {
        tell(u"Лог не відкрито"_s, true);
        return false;
    }
    const int first = m_first->value(), last = m_last->value();
    if (first > last) {
        tell(u"Початок діапазону (%1) більший за кінець (%2)"_s.arg(first).arg(last), true);
        return false;
    }
    const QList<LogRow> &rows = m_model->rows();
    const QString where = m_where->text().trimmed();
    // The parsed condition lives in a member because the worker reads it through a pointer after
    // this method has returned. Replacing it here is possible only because a running analysis was
    // ruled out above.
    m_query.reset();
    if (!where.isEmpty()) {
        QueryError error;
        m_query = LogQuery::parse(where, rows, &error);
        if (!m_query) {
            // The place of the fault, counted from 1 as a reader counts.
            tell(u"Помилка в умові (символ %1): %2"_s.arg(error.position + 1).arg(error.message), true);
            // The position refers to the trimmed text, so the leading spaces are added back: with
            // two spaces in front, position 4 puts the cursor at 6, while the message says symbol
            // 5.
            const int at = int(m_where->text().indexOf(where)) + error.position;
            m_where->setFocus();
            m_where->setCursorPosition(at);
            // A fault at the very end of the text has no character to select, so only the cursor
            // marks it.
            if (at < m_where->text().size())
                m_where->setSelection(at, 1);
            return false;
        }
    }
    // Read anew for each build and passed to the worker by value, so an edited settings file
    // counts from the next build on.
    const FuelSettings fuel = readFuelSettings(Ini(m_model->iniPath()));
    const LogFile &log = m_model->log();
    const LogQuery *filter = m_query ? &*m_query : nullptr;
    // The inputs are remembered because the user may change the controls while the worker runs;
    // the titles and the status text must describe what was computed.
    m_builtFirst = first;
    m_builtLast = last;
    m_builtWhere = where;
    if (mode() == Mode::Scatter) {
        ScatterRequest req;
        req.xRow = comboRow(m_x);
        req.yRow = comboRow(m_y);
        req.colourRow = comboRow(m_colour);
        if (req.xRow < 0 || req.yRow < 0) {
            tell(u"Оберіть параметри осей X і Y"_s, true);
            return false;
        }
        req.where = filter;
        m_builtX = req.xRow;
        m_builtY = req.yRow;
        m_builtColour = req.colourRow;
        req.first = first;
        req.last = last;
        // About two pixels a cell: fine enough to read, coarse enough to
        // gather thousands of records in one.
        req.columns = std::clamp(m_scatterPlot->width() / 2, 100, 1000);
        req.rows = std::clamp(m_scatterPlot->height() / 2, 80, 1000);
        m_running = Mode::Scatter;
        startWorker([this, &log, &rows, req, fuel] {
            // Written from the worker thread and read by finishWorker() only after the thread has
            // ended, so it needs no lock.
            m_pendingDensity = scatterDensity(log, rows, req, fuel, [this](qint64 done, qint64 total) {
                const int permille = total > 0 ? int(done * kProgressSteps / total) : kProgressSteps;
                // Widgets may be touched only on the GUI thread, so the progress is posted there.
                // The return value is the worker's order to go on; false asks it to stop.
                QMetaObject::invokeMethod(this, [this, permille] { showProgress(permille); }, Qt::QueuedConnection);
                return !m_cancel.load();
            });
        });
    } else {
        const int row = comboRow(m_histRow);
        if (row < 0) {
            tell(u"Оберіть параметр"_s, true);
            return false;
        }
        // Read before the worker starts, since the worker may not read a widget.
        const int bins = m_bins->value();
        m_builtHistRow = row;
        m_running = Mode::Histogram;
        startWorker([this, &log, &rows, row, filter, fuel, first, last, bins] {
            m_pendingHistogram =
                logHistogram(log, rows, row, filter, fuel, first, last, bins, [this](qint64 done, qint64 total) {
                    const int permille = total > 0 ? int(done * kProgressSteps / total) : kProgressSteps;
                    QMetaObject::invokeMethod(this, [this, permille] { showProgress(permille); },
                                              Qt::QueuedConnection);
                    return !m_cancel.load();
                });
        });
    }
    return true;
}

// The flag and both pending results are reset before the thread starts, so neither an old
// cancellation nor an old result can pass for this run's. The work must not touch widgets.
void LogScatterWindow::startWorker(std::function<void()> work)
{
    m_cancel = false;
    m_pendingDensity = {};
    m_pendingHistogram = {};
    showProgress(0);
    m_progress->setVisible(true);
    m_cancelButton->setVisible(true);
    m_build->setEnabled(false);
    tell(u"Обчислення…"_s);
    // The log stays open while the worker runs: the explorer asks
    // cancelAnalysis() before it closes or replaces it.
    m_thread = QThread::create(std::move(work));
    // The queued connection brings finishWorker() to the GUI thread, where it may delete the
    // thread object and draw.
    connect(m_thread, &QThread::finished, this, &LogScatterWindow::finishWorker, Qt::QueuedConnection);
    m_thread->start();
}

void LogScatterWindow::showProgress(int permille)
{
    // Progress calls still in the queue when the worker has been cleaned up are ignored.
    if (m_thread)
        m_progress->setValue(permille);
}

// Blocks the caller until the worker has returned, which takes as long as the worker needs to
// reach its next look at the flag. Without a worker it does nothing, so it can be called
// repeatedly.
void LogScatterWindow::cancelAnalysis()
{
    if (!m_thread)
        return;
    m_cancel = true;
    m_thread->wait();
    // The queued call from the finished signal has not run yet, so the cleanup is done directly;
    // callers can then close the log at once.
    finishWorker();
}

void LogScatterWindow::finishWorker()
{
    // A queued call can arrive after cancelAnalysis() has already cleaned up, or even after a new
    // worker has started. The first case finds no thread and the second one that has not finished,
    // and both are left alone.
    if (!m_thread || !m_thread->isFinished())
        return;
    delete m_thread;
    m_thread = nullptr;
    m_progress->setVisible(false);
    m_cancelButton->setVisible(false);
    m_build->setEnabled(true);
    // A cancelled run leaves the earlier result and its picture in place, even if the worker had
    // completed.
    const bool cancelled = m_cancel.load();
    // Taking the pending results out also leaves the members empty, so a large density is not held
    // twice until the next build.
    const ScatterDensity density = std::exchange(m_pendingDensity, {});
    const LogHistogram histogram = std::exchange(m_pendingHistogram, {});
    if (cancelled) {
        tell(u"Побудову скасовано"_s);
    } else if (m_running == Mode::Scatter) {
        m_density = density;
        drawScatter();
    } else {
        m_histogram = histogram;
        drawHistogram();
    }
    emit analysisFinished();
}

// Turns the stored density into the colour map, its scale, the axes and the status text. The map
// object is reused from build to build, so each setting that depends on the colouring is set in
// both branches.
void LogScatterWindow::drawScatter()
{
    const ScatterDensity &d = m_density;
    m_picked->setVisible(false);
    if (!d.error.isEmpty()) {
        m_map->data()->clear();
        m_scatterPlot->replot(QCustomPlot::rpQueuedReplot);
        tell(d.error, true);
        return;
    }
    const bool byCount = m_builtColour < 0;
    QCPColorMapData *data = m_map->data();
    data->setSize(d.columns, d.rows);
    // The map's range runs between the centres of the outer cells, not their edges: 400 columns
    // over 0 to 8000 are 20 wide, so it goes from 10 to 7990.
    data->setRange(QCPRange(d.columnCentre(0), d.columnCentre(d.columns - 1)),
                   QCPRange(d.rowCentre(0), d.rowCentre(d.rows - 1)));
    quint32 most = 0;
    for (int r = 0; r < d.rows; ++r) {
        for (int c = 0; c < d.columns; ++c) {
            // Cells are stored row by row: with 400 columns, row 2 and column 5 are cell 805.
            const std::size_t i = std::size_t(r) * std::size_t(d.columns) + std::size_t(c);
            const quint32 n = d.counts[i];
            most = std::max(most, n);
            // An empty cell is not drawn.
            double z = std::numeric_limits<double>::quiet_NaN();
            if (n > 0)
                z = byCount ? double(n) : double(d.colour[i]);
            data->setCell(c, r, z);
        }
    }
    QCPColorGradient gradient(byCount ? QCPColorGradient::gpThermal : QCPColorGradient::gpJet);
    // Makes the empty cells, set to NaN above, show the background instead of a colour that would
    // read as a value.
    gradient.setNanHandling(QCPColorGradient::nhTransparent);
    m_map->setGradient(gradient);
    if (byCount) {
        // Counts span orders of magnitude: a cell of one record stays visible
        // beside a cell of a million.
        m_map->setDataScaleType(QCPAxis::stLogarithmic);
        // A logarithmic range must start above zero, and the smallest drawn count is 1. The upper
        // end is at least 10, so a map where each cell holds one record still has a range of some
        // width.
        m_map->setDataRange(QCPRange(1, std::max<double>(10, most)));
        m_scale->axis()->setTicker(QSharedPointer<QCPAxisTickerLog>::create());
        m_scale->axis()->setLabel(u"Кількість записів у клітинці"_s);
    } else {
        m_map->setDataScaleType(QCPAxis::stLinear);
        double lo = d.colourMin, hi = d.colourMax;
        // A range of no width cannot be spread over the colours: if the mean is 50 in every cell,
        // the scale runs from 49.5 to 50.5.
        if (!(hi > lo)) {
            lo -= 0.5;
            hi += 0.5;
        }
        m_map->setDataRange(QCPRange(lo, hi));
        m_scale->axis()->setTicker(QSharedPointer<QCPAxisTicker>::create());
        m_scale->axis()->setLabel(u"Середнє: "_s + rowLabel(m_builtColour));
    }
    m_scatterPlot->xAxis->setLabel(rowLabel(m_builtX));
    m_scatterPlot->yAxis->setLabel(rowLabel(m_builtY));
    // The axes go to the outer edges of the cells, so the border cells are not cut in half.
    m_scatterPlot->xAxis->setRange(d.xMin, d.xMax);
    m_scatterPlot->yAxis->setRange(d.yMin, d.yMax);
    m_scatterPlot->replot(QCustomPlot::rpQueuedReplot);
    const QLocale locale;
    QString text = u"Точок: %1 із записів %2–%3"_s.arg(locale.toString(d.points))
                       .arg(m_builtFirst)
                       .arg(m_builtLast);
    if (!m_builtWhere.isEmpty())
        text += u", умова: "_s + m_builtWhere;
    // Without points the text is replaced as a whole, condition included, and the hint about
    // clicking is left out below.
    if (d.points == 0)
        text = u"Жоден запис не має значень обох параметрів"_s +
               (m_builtWhere.isEmpty() ? QString() : u" за умовою: "_s + m_builtWhere);
    tell(text + (d.points > 0 ? u". Клік по діаграмі — перехід до найближчого запису"_s : QString()));
}

// Draws the stored histogram and reports how many records had a value. The old bars are removed
// first, so a result with an error leaves an empty plot, not the previous picture.
void LogScatterWindow::drawHistogram()
{
    const LogHistogram &h = m_histogram;
    m_bars->data()->clear();
    if (!h.error.isEmpty()) {
        m_histogramPlot->replot(QCustomPlot::rpQueuedReplot);
        tell(h.error, true);
        return;
    }
    QVector<double> keys, values;
    qint64 most = 0;
    for (int i = 0; i < int(h.bins.size()); ++i) {
        keys.append(h.binCentre(i));
        values.append(double(h.bins[std::size_t(i)]));
        most = std::max(most, h.bins[std::size_t(i)]);
    }
    // The width is in units of the parameter axis, so neighbouring bars touch at any zoom.
    m_bars->setWidth(h.binWidth());
    // The last argument says the keys are already in ascending order, which holds as the bins are
    // taken from first to last.
    m_bars->setData(keys, values, true);
    m_histogramPlot->xAxis->setLabel(rowLabel(m_builtHistRow));
    m_histogramPlot->xAxis->setRange(h.min, h.max);
    // Leaves 5 percent above the tallest bar, so 200 records give an axis up to 210. The minimum
    // of 1 keeps the axis from collapsing when all bins are empty.
    m_histogramPlot->yAxis->setRange(0, std::max<double>(1, double(most) * 1.05));
    m_histogramPlot->replot(QCustomPlot::rpQueuedReplot);
    const QLocale locale;
    QString text = h.count > 0 ? u"Записів зі значенням: %1 із записів %2–%3"_s.arg(locale.toString(h.count))
                                     .arg(m_builtFirst)
                                     .arg(m_builtLast)
                               : u"Жоден запис не має значення параметра"_s;
    if (!m_builtWhere.isEmpty())
        text += u", умова: "_s + m_builtWhere;
    tell(text);
}

// Moves the explorer to the record nearest to a point given in axis units and returns its number,
// or -1 when there is none or an analysis is running.
int LogScatterWindow::goToNearest(double x, double y)
{
    if (analysisRunning() || !m_model->hasLog())
        return -1;
    const int record = m_density.recordNear(x, y);
    if (record < 0)
        return -1;
    // The cross stands on the cell the record was found in.
    const auto at = std::find(m_density.record.begin(), m_density.record.end(), record);
    if (at != m_density.record.end()) {
        // Undoes the row-by-row numbering: with 400 columns, cell 805 is column 805 % 400 = 5 and
        // row 805 / 400 = 2.
        const int cell = int(at - m_density.record.begin());
        m_picked->position->setCoords(m_density.columnCentre(cell % m_density.columns),
                                      m_density.rowCentre(cell / m_density.columns));
        m_picked->setVisible(true);
        m_scatterPlot->replot(QCustomPlot::rpQueuedReplot);
    }
    m_model->goTo(record);
    tell(u"Запис %1 показано в досліднику"_s.arg(record));
    return record;
}

} // namespace ventrak
