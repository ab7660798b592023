/*
 * Edits one gas map as a curve of points and exchanges it with the controller. The curves
 * (reference, controller, working) live in the shared GasMemoryImages: edits go through
 * setWorking, which stores and redraws them, while m_history keeps the undo steps. openMap
 * prepares the window for a map and queues its first read; after that queue, mapAnswered,
 * requestWritten and transferLost follow each transfer to its answer or its loss, with the chart
 * disabled meanwhile. Diagnostic frames drive the operating point marker and the automatic
 * correction, and an array file can be laid over the chart as crosses.
 */
#include "ui/gas/GasMapEditorWindow.h"

#include "core/app/Workbench.h"
#include "core/gas/GasDiagnostics.h"
#include "core/maps/ArrayOverlay.h"
#include "core/maps/MapMarker.h"
#include "core/settings/Ini.h"
#include "core/maps/MapTextFile.h"
#include "ui/ObjectNames.h"
#include "ui/widgets/CurveEditor.h"
#include "ui/widgets/TypedSpinBox.h"
#include "ui/gas/AutoCorrectionDialog.h"
#include "ui/gas/GasExchangeStrip.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// Gives 0, 1, ... n-1. On this chart the x coordinate of a point is simply its index; the physical
// values appear just as tick labels.
QVector<double> indexes(int n)
{
    QVector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = i;
    return x;
}

} // namespace

// Draws the crosses of the array overlay after the curves: each value a
// black cross of five pixels, clipped to the plot area.
class ArrayOverlayLayer : public QCPLayerable {
public:
    explicit ArrayOverlayLayer(QCustomPlot *plot) : QCPLayerable(plot) {}
    GasMap map = GasMap::absMpxMap;
    // Not owned. It points at the window's m_arrayData, and with a null table nothing is drawn.
    const ArrTable *table = nullptr;
    // Empty means the crosses are not filtered; otherwise it holds the position of the filter
    // slider.
    std::optional<int> filter;

    // The crosses at the chart's current size.
    QVector<QPoint> pixels() const
    {
        QVector<QPoint> out;
        if (!visible() || !table)
            return out;
        QCustomPlot *plot = parentPlot();
        const int n = gasMapInfo(map).points;
        // The pixel column of each map point is passed along, as the crosses get their x position
        // in pixels and not in axis units.
        QList<int> points;
        for (int k = 0; k < n; ++k)
            points.append(int(std::lround(plot->xAxis->coordToPixel(k))));
        for (const ArrayCross &c : arrayCrosses(map, *table, filter, points)) {
            // A value the axis cannot place gives a coordinate that is not finite, and rounding
            // that to an integer would be meaningless, so it is skipped.
            const double y = plot->yAxis->coordToPixel(c.value);
            if (std::isfinite(y))
                out.append(QPoint(c.x, int(std::lround(y))));
        }
        return out;
    }

protected:
    QRect clipRect() const override { return parentPlot()->axisRect()->rect(); }
    // Antialiasing would smear the single-pixel arms of the crosses.
    void applyDefaultAntialiasingHint(QCPPainter *painter) const override { painter->setAntialiasing(false); }
    void draw(QCPPainter *painter) override
    {
        const QRect clip = clipRect();
        QVector<QPoint> dots;
        for (const QPoint &p : pixels()) {
            // The area is widened by one pixel because a cross centred just outside still has an
            // arm inside: one centred a pixel right of the edge shows its left arm on the edge.
            // The painter's clipping cuts off the rest.
            if (!clip.adjusted(-1, -1, 1, 1).contains(p))
                continue;
            dots << p << p + QPoint(1, 0) << p - QPoint(1, 0) << p + QPoint(0, 1) << p - QPoint(0, 1);
        }
        painter->setPen(QPen(Qt::black, 1));
        painter->drawPoints(dots.constData(), int(dots.size()));
    }
};

GasMapEditorWindow::GasMapEditorWindow(Workbench &bench, QWidget *parent)
    : TrackedDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), m_bench(bench)
{
    setModal(true);
    resize(900, 600);
    auto *top = new QVBoxLayout(this);
    m_strip = new GasExchangeStrip(this);
    top->addWidget(m_strip);
    m_curve = new CurveEditor(this);
    m_chart = m_curve->chart();
    m_chart->setObjectName(names::Chart1);
    m_chart->setMinimumHeight(330);
    top->addWidget(m_curve, 1);
    m_live = new QLabel(this);
    m_live->setObjectName(names::Label1);
    m_autoState = new QLabel(this);
    m_autoState->setVisible(false);
    auto *labels = new QHBoxLayout;
    labels->addWidget(m_live, 1);
    labels->addWidget(m_autoState);
    top->addLayout(labels);

    auto *panel = new QWidget(this);
    m_panel = panel;
    panel->setObjectName(names::Panel1);
    panel->setFixedHeight(49);
    auto *panelRows = new QVBoxLayout(panel);
    panelRows->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    panelRows->addLayout(row);
    // Adds each button to the row at once, so the order of the calls below is the order on screen.
    auto button = [this, row](const QString &name, const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setToolTip(hint);
        row->addWidget(b);
        return b;
    };
    m_loadButton = button(names::BitBtn4, u"Загрузити"_s, u"Загрузити графік з файлу"_s);
    m_compareButton = button(names::BitBtn1, u"Порівняти"_s, u"Загрузити графік з файлу для порівняння"_s);
    QPushButton *save = button(names::BitBtn3, u"Вигрузити"_s, u"Вигрузити графік в файл"_s);
    auto *checks = new QVBoxLayout;
    m_linear = new QCheckBox(u"Лінійний графік"_s, this);
    m_linear->setObjectName(names::CheckBox1);
    m_round = new QCheckBox(u"Повернути"_s, this);
    m_round->setObjectName(names::cbRound);
    checks->addWidget(m_linear);
    checks->addWidget(m_round);
    row->addLayout(checks);
    m_operand = new TypedDoubleSpinBox(this);
    m_operand->setObjectName(names::RzNumericEdit1);
    m_operand->setDecimals(3);
    m_operand->setRange(-100000, 100000);
    m_operand->setSingleStep(0.001);
    m_operand->setValue(0.001);
    row->addWidget(m_operand);
    auto tool = [this, row](const QString &name, const QString &caption, const QString &hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolTip(hint);
        row->addWidget(b);
        return b;
    };
    QToolButton *plus = tool(names::SpeedButton1, u"+"_s, u"Графік вверх"_s);
    QToolButton *minus = tool(names::SpeedButton2, u"-"_s, u"Графік вниз"_s);
    QToolButton *times = tool(names::SpeedButton5, u"x"_s, u"Помножити на коефіцієнт"_s);
    m_mass = tool(names::sbMass, u"M"_s, u"Накласти на графік дані масиву"_s);
    m_auto = tool(names::sbAuto, u"Авто"_s,
                  u"Автоматичне корегування графіка\nза коефіцієнтом лямбдарегулювання або напругою ДК"_s);
    auto *checks2 = new QVBoxLayout;
    m_online = new QCheckBox(u"Автозапис (OnLine)"_s, this);
    m_online->setObjectName(names::cbOnLine);
    m_markerBox = new QCheckBox(u"Маркер"_s, this);
    m_markerBox->setObjectName(names::cbMarker);
    checks2->addWidget(m_online);
    checks2->addWidget(m_markerBox);
    row->addLayout(checks2);
    m_write = button(names::BitBtn2, u"Передати дані"_s, QString());
    QPushButton *read = button(names::BitBtn5, u"Отримати дані"_s, QString());
    QPushButton *close = button(names::BitBtn6, u"Закрити вікно"_s, QString());
    m_filter = new QSlider(Qt::Horizontal, this);
    m_filter->setObjectName(names::tbXXX);
    m_filter->setTickPosition(QSlider::TicksBelow);
    m_filter->setVisible(false);
    panelRows->addWidget(m_filter);
    top->addWidget(panel);

    buildChart();

    // The two end-drag modes exclude each other, since dragTo would otherwise apply both to the
    // same curve. Both may be off.
    connect(m_linear, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_round->setChecked(false);
    });
    connect(m_round, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_linear->setChecked(false);
    });
    connect(plus, &QToolButton::clicked, this, [this] { applyOperation(MapOperation::Add); });
    connect(minus, &QToolButton::clicked, this, [this] { applyOperation(MapOperation::Subtract); });
    connect(times, &QToolButton::clicked, this, [this] { applyOperation(MapOperation::Multiply); });
    connect(m_write, &QPushButton::clicked, this, &GasMapEditorWindow::writeMap);
    connect(read, &QPushButton::clicked, this, &GasMapEditorWindow::readMap);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &GasMapEditorWindow::saveDialog);
    connect(m_loadButton, &QPushButton::clicked, this, [this] { loadDialog(false); });
    connect(m_compareButton, &QPushButton::clicked, this, [this] { loadDialog(true); });
    // Ticking the box shows nothing by itself; the marker appears with the next diagnostic frame
    // that gives an operating point.
    connect(m_markerBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) {
            m_marker->setVisible(false);
            m_chart->replot();
        }
    });

    auto *undoKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    auto *redoKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), this);
    // The shortcuts work whichever control in the window has the focus.
    undoKey->setContext(Qt::WidgetWithChildrenShortcut);
    redoKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(undoKey, &QShortcut::activated, this, &GasMapEditorWindow::undo);
    connect(redoKey, &QShortcut::activated, this, &GasMapEditorWindow::redo);

    GasMemoryImages &images = bench.gasImages();
    connect(&images, &GasMemoryImages::mapAnswered, this, &GasMapEditorWindow::mapAnswered);
    connect(&bench.gasDiagnostics(), &GasDiagnostics::liveLabelsChanged, this, [this](const GasLiveLabels &l) {
        // While the array filter bar is shown the label names the filter.
        if (isOpen() && m_filter->isHidden())
            m_live->setText(l.mapLabel);
    });
    connect(&bench.gasDiagnostics(), &GasDiagnostics::diagnosticApplied, this,
            [this](const QByteArray &frame, int pressure) {
                // The state text comes last so that its counters already include the step this
                // frame may have caused.
                showOperatingPoint(frame);
                autoCorrectionStep(pressure);
                showAutoState();
            });
    // A transfer lost to a time-out is never answered. The link sends its
    // next request only once the exchange before has ended, by an answer or
    // by the time-out, so that request tells the editor to wait no longer.
    if (GasLink *link = bench.gasLink())
        connect(link, &GasLink::requestWritten, this, &GasMapEditorWindow::requestWritten);
    connect(m_auto, &QToolButton::clicked, this, &GasMapEditorWindow::autoClicked);
    connect(m_mass, &QToolButton::clicked, this, &GasMapEditorWindow::massClicked);
    connect(m_filter, &QSlider::valueChanged, this, &GasMapEditorWindow::filterMoved);
    // Ends whatever belongs to this session. openMap is released just when it still names this
    // map, so a different map set there in the meantime is kept.
    connect(this, &TrackedDialog::closed, this, [this] {
        stopAutoCorrection();
        arrayOverlayOff();
        m_mass->setVisible(false);
        m_curve->cancelDrag();
        if (m_bench.gasImages().openMap == m_map)
            m_bench.gasImages().openMap.reset();
    });
}

GasMapEditorWindow::~GasMapEditorWindow() = default;

void GasMapEditorWindow::buildChart()
{
    // Graphs on one layer are drawn in the order they are added, so the working curve lies over
    // the controller's and the reference, and the marks of changed points lie on top.
    m_reference = m_chart->addGraph();
    m_reference->setPen(QPen(Qt::darkGray));
    m_reference->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 3));
    m_controller = m_chart->addGraph();
    m_controller->setPen(QPen(Qt::blue, 1, Qt::DotLine));
    m_controller->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, Qt::blue, 3));
    m_working = m_chart->addGraph();
    m_working->setPen(QPen(Qt::red, 2));
    m_working->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, Qt::red, Qt::white, 7));
    // Points that differ from the controller's copy.
    m_changed = m_chart->addGraph();
    m_changed->setLineStyle(QCPGraph::lsNone);
    m_changed->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, QColor(255, 140, 0), 9));
    m_marker = new QCPItemStraightLine(m_chart);
    m_marker->setPen(QPen(QColor(0, 128, 0), 2));
    m_marker->setVisible(false);
    m_overlay = new ArrayOverlayLayer(m_chart);
    // The overlay keeps the address of the member, so loadArray can replace the contents without
    // setting the pointer again.
    m_overlay->table = &m_arrayData;
    m_overlay->setVisible(false);
    // Moves the plot down one row to make room for the title, which openMap looks up again at
    // position 0, 0.
    m_chart->plotLayout()->insertRow(0);
    m_chart->plotLayout()->addElement(0, 0, new QCPTextElement(m_chart, QString(), QFont(font().family(), 11, QFont::Bold)));
    m_curve->setGrabGraphs({m_working, m_controller, m_reference});
    m_curve->setMarkedGraph(m_working);
    // A drag changes the curve many times but should be one undo step: the curve is copied here at
    // the start, dragTo changes it without recording, and release records the copy against the
    // result.
    m_curve->dragStarted = [this](int) { m_dragStart = working(); };
    m_curve->dragTo = [this](int point, double value) { return dragTo(point, value); };
    m_curve->dragEnded = [this](int point) { release(point); };
    m_curve->commit = [this](const NumberGrid &after) { setWorking(after.values, true); };
    m_curve->refuse = [this](const QString &text) { QMessageBox::warning(this, windowTitle(), text); };
    // The original size is remembered because fitPointLabels shrinks the axis font. Measuring from
    // the shrunken font would keep the labels from growing back.
    m_tickPoints = m_chart->xAxis->tickLabelFont().pointSizeF();
    // Laid out first, so the axis has its width for this size of the window.
    connect(m_chart, &QCustomPlot::afterLayout, this, &GasMapEditorWindow::fitPointLabels);
}

void GasMapEditorWindow::fitPointLabels()
{
    // 32 pressure labels of "0,874" run together on a window of ordinary size:
    // they shrink until they fit, and grow back when the window does.
    const int n = gasMapInfo(m_map).points;
    // Before the first layout the width may be zero, and a font defined in pixels has a point size
    // of -1; neither can be fitted.
    const int width = m_chart->axisRect()->width();
    if (n <= 0 || width <= 0 || m_tickPoints <= 0)
        return;
    bool changed = false;
    for (QCPAxis *axis : {m_chart->xAxis, m_chart->xAxis2}) {
        QFont base = axis->tickLabelFont();
        base.setPointSizeF(m_tickPoints);
        const QFontMetricsF metrics(base);
        double widest = 0;
        const QVector<QString> labels = axis->tickVectorLabels();
        // A label may have several lines, and its width is that of the widest one.
        for (const QString &text : labels)
            for (const QString &line : text.split(u'\n'))
                widest = std::max(widest, metrics.horizontalAdvance(line));
        QFont fitted = base;
        // Each point has the plot width divided by the number of points: 32 points on 640 pixels
        // leave 20 pixels per label.
        fitted.setPointSizeF(pointLabelSize(m_tickPoints, 6, widest, double(width) / n, 4));
        // Setting the font needs another replot, and a replot lays out the chart and calls this
        // method again. The comparison ends that cycle once the size is settled, and the replot is
        // queued because this call comes from within one.
        if (fitted != axis->tickLabelFont()) {
            axis->setTickLabelFont(fitted);
            changed = true;
        }
    }
    if (changed)
        m_chart->replot(QCustomPlot::rpQueuedReplot);
}

// openMap builds the tick texts from this, so a later change of the pressure axis start shows up
// when a map is opened the next time.
QString GasMapEditorWindow::label(MapCurve curve, int k) const
{
    return gasMapPointLabel(m_map, curve, k, m_bench.state().gasPressureAxisStart.load(), QLocale::system());
}

// Brings the whole window to the state of a freshly chosen map. Everything left from the map
// before (overlay, ticks, drag, undo steps, marker) must go first, as the same widgets serve maps
// with different numbers of points. The first read is queued last, once the curves have been reset
// for this map.
void GasMapEditorWindow::openMap(GasMap map)
{
    m_map = map;
    const GasMapView &view = gasMapView(map);
    GasMemoryImages &images = m_bench.gasImages();
    // Until a file is loaded for comparison, an ordinary load also fills the reference curve.
    images.mapCompareLoaded = false;
    images.openMap = map;
    m_strip->setPending();
    m_chart->setEnabled(false);
    m_write->setEnabled(false);
    m_auto->setVisible(view.autoCorrection);
    m_mass->setVisible(view.arrayOverlay);
    arrayOverlayOff();
    {
        // Changing the range can move the slider's value, and its signal would reach filterMoved
        // while the window is only half set up.
        const QSignalBlocker quiet(m_filter);
        m_filter->setRange(0, arrayFilterMaximum(map));
        m_filter->setValue(0);
    }
    m_overlay->map = map;
    m_online->setChecked(false);
    m_online->setEnabled(view.onlineWrite);
    m_round->setChecked(false);
    m_round->setEnabled(view.roundLastIndex >= 0);
    m_loadButton->setEnabled(gasMapLoadable(map));
    m_compareButton->setEnabled(gasMapLoadable(map));
    m_curve->cancelDrag();
    m_history.clear();

    setWindowTitle(view.windowCaption);
    if (auto *title = qobject_cast<QCPTextElement *>(m_chart->plotLayout()->element(0, 0)))
        title->setText(view.chartTitle);
    m_chart->yAxis->setLabel(view.valueAxisCaption);
    m_chart->yAxis->setRange(view.valueMin, view.valueMax);
    m_chart->xAxis->setLabel(view.pointAxisCaption);
    const int n = gasMapInfo(map).points;
    // Half a step is left free at both ends so the first and last points do not sit on the frame:
    // 32 points give -0.5 to 31.5.
    m_chart->xAxis->setRange(-0.5, n - 0.5);
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    for (int k = 0; k < n; ++k)
        ticker->addTick(k, label(MapCurve::Controller, k));
    m_chart->xAxis->setTicker(ticker);
    // The lower axis carries the labels of the controller's curve and the upper one, in red like
    // the curve itself, those of the working curve.
    m_chart->xAxis2->setVisible(true);
    m_chart->xAxis2->setRange(-0.5, n - 0.5);
    auto workingTicks = QSharedPointer<QCPAxisTickerText>::create();
    for (int k = 0; k < n; ++k)
        workingTicks->addTick(k, label(MapCurve::Working, k));
    m_chart->xAxis2->setTicker(workingTicks);
    m_chart->xAxis2->setTickLabels(true);
    m_chart->xAxis2->setTickLabelColor(Qt::red);
    m_marker->setVisible(false);
    CurveEditor::Shape shape;
    for (int k = 0; k < n; ++k)
        shape.pointLabels.append(label(MapCurve::Working, k));
    shape.valueCaption = view.valueAxisCaption;
    shape.decimals = stepDecimals(view.mapStep);
    shape.limits = gasMapValueLimits(map);
    m_curve->setShape(shape);

    // Gives the curves the right length and a starting value, so there is something valid to draw
    // before the controller has answered.
    images.resetMap(map, view.initialValue);
    m_live->clear();
    m_autoState->clear();
    m_autoState->setVisible(false);
    redraw();
    // The point -1 stands for the whole map.
    queue(false, -1);
}

// Returns a copy. Changing it has no effect on the stored curve until it goes through setWorking.
QVector<double> GasMapEditorWindow::working() const
{
    return m_bench.gasImages().curves(m_map).working;
}

bool GasMapEditorWindow::chartEnabled() const { return m_chart->isEnabled(); }

QVector<bool> GasMapEditorWindow::changedPoints() const
{
    const auto &c = m_bench.gasImages().curves(m_map);
    return changedSinceRead(m_map, c.working, c.controller);
}

// An index outside the curve gives a null point.
QPoint GasMapEditorWindow::pointPixel(int k) const
{
    const QVector<double> w = working();
    if (k < 0 || k >= w.size())
        return {};
    return QPoint(int(std::lround(m_chart->xAxis->coordToPixel(k))), int(std::lround(m_chart->yAxis->coordToPixel(w[k]))));
}

// Starts a transfer and remembers what is needed to notice its loss: the command, the bytes it
// turns into and whether they have been seen on the link. These are set before the command is
// queued, so even a request written at once is recognised. Without request bytes the transfer is
// not watched.
void GasMapEditorWindow::queue(bool write, int point)
{
    GasCommand c;
    c.command = gasMapInfo(m_map).command;
    c.write = write;
    c.mapPoint = point;
    c.mapValues = working();
    m_transfer = c;
    const std::optional<GasRequest> request = buildGasRequest(c);
    m_transferRequest = request ? std::optional<QByteArray>(request->bytes) : std::nullopt;
    m_transferSent = false;
    m_strip->setPending();
    // Editing stops while a transfer is pending, and a drag in progress is cancelled, so that the
    // answer does not replace a curve under the pointer.
    m_chart->setEnabled(false);
    m_curve->cancelDrag();
    m_bench.queueGasCommand(c);
}

void GasMapEditorWindow::readMap()
{
    // A lost read leaves writing disabled; mapAnswered is what enables it again.
    m_write->setEnabled(false);
    queue(false, -1);
}

void GasMapEditorWindow::writeMap() { queue(true, -1); }

// Completes reads and writes alike. Dropping the remembered request matters: otherwise the next
// request on the link would be taken as proof that this transfer was lost.
void GasMapEditorWindow::mapAnswered(GasMap map, int)
{
    if (map != m_map || !isOpen())
        return;
    m_autoWrite.reset();
    m_transferRequest.reset();
    m_strip->setDone();
    m_chart->setEnabled(true);
    m_write->setEnabled(true);
    redraw();
}

// Works in two stages. Requests are ignored until one matches the bytes remembered by queue, which
// shows that the transfer has gone out. If yet another request follows while those bytes are still
// remembered, mapAnswered has not run in between and the transfer counts as lost.
void GasMapEditorWindow::requestWritten(const QByteArray &request)
{
    if (!m_transferRequest || !isOpen())
        return;
    if (!m_transferSent) {
        m_transferSent = request == *m_transferRequest;
        return;
    }
    // A request after ours, and no answer to ours came before it.
    m_transferRequest.reset();
    // The remembered request must be dropped before this call, since transferLost may queue the
    // write again and so remember a new one.
    transferLost(m_transfer);
}

// The argument is usually m_transfer itself, which queue overwrites, so the command must not be
// read after queue has been called.
void GasMapEditorWindow::transferLost(const GasCommand &command)
{
    // Applies just to the write of an automatic step. m_autoWrite keeps its point, so a second
    // loss in a row leads to a further repeat; stopping the correction clears it and ends the
    // repeats.
    if (m_autoOn && command.write && m_autoWrite && command.mapPoint == *m_autoWrite) {
        // The step's value is still the working curve's: write it again
        // before the next step, so no corrected point stays unwritten.
        ++m_autoRewrites;
        queue(true, *m_autoWrite);
        showAutoState();
        return;
    }
    if (command.write) {
        // The working curve is as it was: the technician may write it again.
        m_strip->setLinkDown(u"Блок не відповів: запис не підтверджено, повторіть його!!!"_s);
        m_chart->setEnabled(true);
    } else {
        // Nothing was read: the curves still hold what they held, so the
        // chart stays closed to editing until a read or a file succeeds.
        m_strip->setLinkDown(u"Блок не відповів: дані не отримано, натисніть «Отримати дані»!!!"_s);
    }
}

// An open settings dialog gets the live figures even when no correction is running, whereas the
// label in the window changes just during a run.
void GasMapEditorWindow::showAutoState()
{
    const double klav = m_bench.state().ecuKlav.load();
    const double alam = m_bench.state().ecuAlam1.load();
    if (m_autoDialog && m_autoDialog->isVisible())
        m_autoDialog->setState(klav, alam, m_autoSteps, m_autoRewrites);
    if (!m_autoOn)
        return;
    const AutoSettings &s = m_autoSettings;
    m_autoState->setText(ventrak::autoStateText(s.byKlz, s.byKlz ? s.targetKlz : s.targetVoltage, klav, alam, m_autoSteps,
                                       m_autoRewrites, QLocale::system()));
    m_autoState->setVisible(true);
}

QString GasMapEditorWindow::autoStateText() const { return m_autoState->text(); }

// Stores a new working curve and redraws. Dragging, undo and redo pass false: a drag is recorded
// once on release, and a recorded undo would become a new step of its own.
void GasMapEditorWindow::setWorking(const QVector<double> &curve, bool record)
{
    GasMemoryImages &images = m_bench.gasImages();
    GasMemoryImages::MapCurves c = images.curves(m_map);
    // Must come before the assignment below, while c.working still holds the old curve.
    if (record)
        m_history.record(c.working, curve);
    c.working = curve;
    images.setCurves(m_map, c);
    redraw();
}

void GasMapEditorWindow::redraw()
{
    const auto &c = m_bench.gasImages().curves(m_map);
    // The last argument tells the plot that the x values are already sorted, which holds because
    // indexes counts upwards.
    m_reference->setData(indexes(c.reference.size()), c.reference, true);
    m_controller->setData(indexes(c.controller.size()), c.controller, true);
    m_working->setData(indexes(c.working.size()), c.working, true);
    const QVector<bool> changed = changedSinceRead(m_map, c.working, c.controller);
    QVector<double> cx, cy;
    for (int i = 0; i < changed.size(); ++i)
        if (changed[i]) {
            cx.append(i);
            cy.append(c.working[i]);
        }
    m_changed->setData(cx, cy, true);
    // The curve editor works on a grid, so the curve is handed over as a single row.
    NumberGrid grid(1, int(c.working.size()));
    grid.values = c.working;
    m_curve->setValues(grid);
    m_chart->replot();
}

// Changes all points of the curve with the operand in the field and counts as one undo step.
void GasMapEditorWindow::applyOperation(MapOperation op)
{
    setWorking(ventrak::applyOperand(working(), op, m_operand->value()), true);
}

void GasMapEditorWindow::undo()
{
    const QVector<double> now = working();
    setWorking(m_history.undo(now), false);
}

void GasMapEditorWindow::redo()
{
    const QVector<double> now = working();
    setWorking(m_history.redo(now), false);
}

// Without this override QDialog would press its default button on Enter, and the push buttons here
// are auto-default.
void GasMapEditorWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape closes like the window's close button; Enter does nothing here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    TrackedDialog::keyPressEvent(event);
}

// Runs for each pointer move and returns the value the point really got, which may differ from the
// pointer's after snapping or straightening. An index outside the curve changes nothing.
double GasMapEditorWindow::dragTo(int point, double pointerValue)
{
    const GasMapView &view = gasMapView(m_map);
    const auto &c = m_bench.gasImages().curves(m_map);
    const int last = gasMapInfo(m_map).points - 1;
    const double y = snapDraggedValue(m_map, pointerValue);
    QVector<double> w = c.working;
    if (point < 0 || point >= w.size())
        return y;
    w[point] = y;
    // Turning and straightening act on the whole curve, so they apply when an end is dragged: with
    // 32 points those are 0 and 31. An inner point moves alone.
    const bool end = point == 0 || point == last;
    // Turning starts from the controller's curve and not the working one, so the many moves of one
    // drag do not add up. It also replaces other edits made to the working curve.
    if (m_round->isChecked() && view.roundLastIndex >= 0 && end)
        w = turnAboutOne(c.controller, point, y);
    if (m_linear->isChecked() && view.linearEnds && end)
        w = straighten(w, 0, last, view.linearWhole);
    setWorking(w, false);
    return w[point];
}

void GasMapEditorWindow::release(int point)
{
    // One entry for the whole drag, from the copy taken when it began to the curve as it is now.
    m_history.record(m_dragStart, working());
    // With online writing on, the dragged point is sent at once, though just for the pressure map
    // and a valid index.
    if (m_online->isChecked() && m_map == GasMap::pressureMap && point >= 0)
        queue(true, point);
}

// Moves the marker line to where the engine is working now. A frame that yields no value or no
// position leaves the marker where it was.
void GasMapEditorWindow::showOperatingPoint(const QByteArray &frame)
{
    if (!isOpen() || !m_markerBox->isChecked())
        return;
    const std::optional<double> value = gasOperatingPointValue(m_map, frame, m_bench.gasDiagnostics().extended());
    if (!value)
        return;
    const int n = gasMapInfo(m_map).points;
    // The position is worked out between the pixel columns of the points and then turned back into
    // an axis coordinate, which is what the line item takes.
    QList<int> pixels;
    for (int k = 0; k < n; ++k)
        pixels.append(int(std::lround(m_chart->xAxis->coordToPixel(k))));
    const std::optional<int> px = marker2Pixel(gasMapInfo(m_map).command, *value,
                                               m_bench.state().gasPressureAxisStart.load(), pixels);
    if (!px)
        return;
    const double x = m_chart->xAxis->pixelToCoord(*px);
    // The line is infinite, so two points with the same x and different y values are enough to
    // make it vertical.
    m_marker->point1->setCoords(x, 0);
    m_marker->point2->setCoords(x, 1);
    m_marker->setVisible(true);
    m_chart->replot(QCustomPlot::rpQueuedReplot);
}

// A second click stops a running correction. Otherwise the dialog is filled from the settings file
// and the run starts if it is accepted; without a dialog the click does nothing.
void GasMapEditorWindow::autoClicked()
{
    if (m_autoOn) {
        stopAutoCorrection();
        return;
    }
    if (!m_autoDialog)
        return;
    Ini ini(m_bench.iniPath());
    m_autoDialog->setSettings(readAutoSettings(ini));
    m_autoDialog->setState(m_bench.state().ecuKlav.load(), m_bench.state().ecuAlam1.load(), m_autoSteps,
                           m_autoRewrites);
    if (m_autoDialog->exec() != QDialog::Accepted)
        return;
    const AutoSettings s = m_autoDialog->settings();
    // A failure to save is reported but does not hold up the run, which uses the settings from the
    // dialog directly.
    if (!writeAutoSettings(ini, s))
        QMessageBox::warning(this, windowTitle(), ini.lastError());
    startAutoCorrection(s);
}

// Resets the counters, which stopping leaves alone, and ticks the marker so that the technician
// can see the point being corrected.
void GasMapEditorWindow::startAutoCorrection(const AutoSettings &settings)
{
    m_autoSettings = settings;
    m_autoOn = true;
    m_autoWrite.reset();
    m_autoSteps = 0;
    m_autoRewrites = 0;
    m_auto->setStyleSheet(u"color: red"_s);
    m_markerBox->setChecked(true);
    showAutoState();
}

void GasMapEditorWindow::stopAutoCorrection()
{
    m_autoOn = false;
    // A write still out is answered or lost like any other; the figures of
    // the run stay in the label until the next start or map.
    m_autoWrite.reset();
    m_auto->setStyleSheet(QString());
}

// Called for each diagnostic frame. When it is due and a map point fits the pressure, it corrects
// that one point, stores the curve and queues a write of the point.
void GasMapEditorWindow::autoCorrectionStep(int pressure)
{
    if (!m_autoOn || m_map != GasMap::pressureMap || !isOpen())
        return;
    // While an exchange is pending the correction waits for its answer, as a
    // drag does: a second write queued now would replace the first before it
    // went out, and the first point would never reach the controller.
    if (!m_chart->isEnabled())
        return;
    // Counted after the check for a pending exchange, so frames that arrive while a write is out
    // do not bring the next step closer.
    if (!m_autoCounter.countAnswer(m_autoSettings.frequency))
        return;
    const std::optional<int> k = autoCorrectionPoint(pressure, m_bench.state().gasPressureAxisStart.load(),
                                                     m_autoSettings.distance);
    QVector<double> w = working();
    if (!k || *k >= w.size())
        return;
    w[*k] = autoCorrectedValue(w[*k], m_autoSettings, m_bench.state().ecuKlav.load(),
                               m_bench.state().ecuAlam1.load());
    // Each automatic step is recorded, so the technician can undo them one at a time.
    setWorking(w, true);
    queue(true, *k);
    // Marks the write as belonging to a correction step, which is how transferLost tells it from
    // an online write after a drag that also names a single point.
    m_autoWrite = *k;
    ++m_autoSteps;
}

// Saves the working curve, including edits not yet written to the controller, and reports an error
// itself, so callers need no message of their own for a failure.
bool GasMapEditorWindow::saveTo(const QString &path)
{
    QString error;
    if (!saveMapFile(path, m_map, working(), &error)) {
        QMessageBox::warning(this, windowTitle(), error);
        return false;
    }
    return true;
}

// Loads a file either as the reference alone or as the curve to work on. The caller gets the
// success message through the optional pointer, while a failure is reported here.
bool GasMapEditorWindow::loadFrom(const QString &path, bool forComparison, QString *done)
{
    const MapFileRead read = loadMapFile(path, m_map);
    if (!read.ok) {
        // Nothing of the three curves changes: what the controller would
        // get from such a file is not what the chart would show.
        QMessageBox::warning(this, windowTitle(), read.error);
        return false;
    }
    if (done)
        *done = read.doneMessage();
    const QVector<double> &values = read.values;
    GasMemoryImages &images = m_bench.gasImages();
    GasMemoryImages::MapCurves c = images.curves(m_map);
    if (forComparison) {
        c.reference = values;
        images.mapCompareLoaded = true;
    } else {
        // Recorded before the curves are replaced, so undo brings back the working curve from
        // before the load.
        m_history.record(c.working, values);
        // The file becomes both the working curve and the baseline for marking changes and turning
        // the curve, so later edits are measured against the file.
        c.controller = values;
        c.working = values;
        // A reference loaded for comparison is kept; without one the reference follows the loaded
        // file.
        if (!images.mapCompareLoaded)
            c.reference = values;
    }
    images.setCurves(m_map, c);
    // A loaded file gives the curve real values, so editing is possible even if the last read was
    // lost.
    m_chart->setEnabled(true);
    redraw();
    return true;
}

void GasMapEditorWindow::saveDialog()
{
    const GasMapView &view = gasMapView(m_map);
    // The dialog's own overwrite question is switched off because the one below asks it; otherwise
    // the user would have to confirm twice.
    const QString path = QFileDialog::getSaveFileName(this, windowTitle(),
                                                      m_bench.paths().txtDir() + u'/' + view.saveName + u".txt"_s,
                                                      u"Файли графіків (*.txt)"_s, nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path)
        && QMessageBox::question(this, windowTitle(),
                                 u"Файл "_s + path + u" вже існує, замінити існуючий файл?"_s)
            != QMessageBox::Yes)
        return;
    if (saveTo(path))
        QMessageBox::information(this, windowTitle(), u"Ok!"_s);
}

void GasMapEditorWindow::loadDialog(bool forComparison)
{
    const GasMapView &view = gasMapView(m_map);
    if (!gasMapLoadable(m_map))
        return;
    const QString path = QFileDialog::getOpenFileName(this, windowTitle(),
                                                      m_bench.paths().txtDir() + u'/' + view.loadName,
                                                      u"Файли графіків ГБО (*.txt)"_s);
    if (path.isEmpty())
        return;
    QString done;
    if (loadFrom(path, forComparison, &done))
        QMessageBox::information(this, windowTitle(), done);
}

} // namespace ventrak

namespace ventrak {

// Works as a switch: with crosses on the chart a click removes them, otherwise it asks for an
// array file and whether to filter it.
void GasMapEditorWindow::massClicked()
{
    if (m_arrayOn) {
        arrayOverlayOff();
        return;
    }
    const QString path = QFileDialog::getOpenFileName(this, windowTitle(), m_bench.paths().arrDir(), u"Масив (*.arr)"_s);
    if (path.isEmpty())
        return;
    const bool filter = QMessageBox::question(this, windowTitle(), arrayFilterQuestion(m_map)) == QMessageBox::Yes;
    QString message;
    if (!loadArray(path, filter, &message)) {
        QMessageBox::warning(this, windowTitle(), message);
        return;
    }
    // A file can be opened and still have faults in it. They are shown as a warning, and the
    // crosses stay on the chart.
    if (!message.isEmpty())
        QMessageBox::warning(this, windowTitle(), message);
    QMessageBox::information(this, windowTitle(), u"Ok!"_s);
}

// On success the message holds the text of the faults found, which may be empty; on failure to
// open it holds the error. If the map offers no overlay the result is false and the message is not
// touched.
bool GasMapEditorWindow::loadArray(const QString &path, bool filter, QString *message)
{
    if (!arrayOverlayOffered(m_map))
        return false;
    ArrRead read = readArrFile(path, QLocale::system());
    if (!read.opened) {
        if (message)
            *message = read.error;
        return false;
    }
    if (message)
        *message = arrayFaultsText(read.faults);
    m_arrayData = std::move(read.table);
    m_arrayOn = true;
    m_filter->setVisible(filter);
    // The panel has a fixed height, so the slider's row needs the extra space: 80 pixels with it,
    // 49 without.
    m_panel->setFixedHeight(filter ? 80 : 49);
    m_overlay->filter = filter ? std::optional<int>(m_filter->value()) : std::nullopt;
    m_overlay->setVisible(true);
    if (filter)
        m_live->setText(arrayFilterLabel(m_map, m_filter->value()));
    m_chart->replot();
    return true;
}

QVector<QPoint> GasMapEditorWindow::arrayCrossPixels() const { return m_overlay->pixels(); }

void GasMapEditorWindow::arrayOverlayOff()
{
    m_arrayOn = false;
    // Must be tested before the slider is hidden below. isHidden asks about the slider itself,
    // while isVisible would also be false whenever the whole window is closed.
    if (!m_filter->isHidden())
        m_live->clear(); // it named the filter; live values fill it again
    m_filter->setVisible(false);
    m_panel->setFixedHeight(49);
    m_overlay->setVisible(false);
    // Dropping the filter keeps an old slider position from affecting the next array.
    m_overlay->filter.reset();
    m_chart->replot();
}

// Ignored without an overlay or with the slider hidden, when the crosses are shown unfiltered and
// the label belongs to the live values.
void GasMapEditorWindow::filterMoved(int position)
{
    if (!m_arrayOn || m_filter->isHidden())
        return;
    m_overlay->filter = position;
    m_live->setText(arrayFilterLabel(m_map, position));
    m_chart->replot();
}

} // namespace ventrak
