/*
 * Edits one table of signed 16-bit values from the firmware image, drawn as curves on a chart
 * whose CurveEditor reports drags and grid edits back through callbacks. prepare() checks that the
 * table fits the image and fills a working copy: doubles in m_values for a 2D table, raw bytes in
 * m_work for a 3D one. Drags, operations and grid commits change only this copy, leave a snapshot
 * for undo when something changed, and end in redraw(), which refills the graphs and the grid from
 * it. store() finally turns the copy into raw values and writes them to the image it is given. The
 * firmware model is held by reference and read again on each redraw, so it must outlive the
 * dialog.
 */
#include "ui/firmware/TableEditorDialog.h"

#include "core/firmware/FirmwareCatalogueFiles.h"
#include "core/firmware/FirmwareImage.h"
#include "core/firmware/FirmwareModel.h"
#include "ui/ObjectNames.h"
#include "ui/widgets/CurveEditor.h"
#include "ui/widgets/TypedSpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {
// Each undo step holds a full copy of the working table, so this bounds the memory that a long
// session takes.
constexpr int kHistoryDepth = 100;

// Points are plotted at their index, so 3 points lie at 0, 1 and 2; the physical x values appear
// only as tick labels.
QVector<double> indexes(int n)
{
    QVector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = i;
    return x;
}
} // namespace

TableEditorDialog::TableEditorDialog(const FirmwareModel &firmware, QWidget *parent)
    : TrackedDialog(parent), m_firmware(firmware)
{
    setModal(true);
    resize(1100, 620);
    auto *top = new QVBoxLayout(this);

    auto *chartBar = new QHBoxLayout;
    auto *helpButton = new QToolButton(this);
    helpButton->setObjectName(names::fw::SpeedButton1);
    helpButton->setText(u"?"_s);
    helpButton->setToolTip(u"Довідка по графіку"_s);
    auto *rangeButton = new QToolButton(this);
    rangeButton->setObjectName(names::fw::SpeedButton2);
    rangeButton->setText(u"[ ]"_s);
    rangeButton->setToolTip(u"Виділити частину графіка"_s);
    rangeButton->setCheckable(true);
    chartBar->addWidget(helpButton);
    chartBar->addWidget(rangeButton);
    chartBar->addStretch();
    top->addLayout(chartBar);

    m_curve = new CurveEditor(this);
    m_chart = m_curve->chart();
    m_chart->setObjectName(names::fw::Chart1);
    m_chart->setMinimumSize(420, 260);
    // A click on the chart takes the focus, so Ctrl+Z after a drag undoes the drag.
    m_chart->setFocusPolicy(Qt::ClickFocus);
    top->addWidget(m_curve, 1);

    m_panel = new QWidget(this);
    m_panel->setObjectName(names::fw::Panel1);
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    m_isolineLabel = new QLabel(this);
    m_isolineLabel->setObjectName(names::fw::lbIzoLine);
    m_isolineBox = new QComboBox(this);
    m_isolineBox->setObjectName(names::fw::cbIzoline);
    m_isolineBox->setToolTip(u"Ізолінія"_s);
    m_isolineBox->setEditable(false);
    m_all = new QCheckBox(u"3D"_s, this);
    m_all->setObjectName(names::fw::cb3D);
    m_all->setToolTip(u"Перемісщувати всі графіки"_s);
    m_operand = new TypedDoubleSpinBox(this);
    m_operand->setObjectName(names::fw::edVal);
    m_operand->setToolTip(u"Величина на яку перемістити графік"_s);
    m_operand->setDecimals(4);
    m_operand->setRange(-1e6, 1e6);
    m_operand->setValue(1);
    row->addWidget(m_isolineLabel);
    row->addWidget(m_isolineBox);
    row->addWidget(m_all);
    row->addWidget(m_operand);
    struct Op {
        const QString &name;
        const char16_t *caption;
        const char16_t *hint;
        TableOp op;
    };
    const Op ops[] = {{names::fw::btnPlus, u"+", u"Збільшити", TableOp::Add},
                      {names::fw::btnMinus, u"-", u"Зменшити", TableOp::Subtract},
                      {names::fw::btnMnogn, u"X", u"Помножити", TableOp::Multiply},
                      {names::fw::btnDil, u"/", u"Поділити", TableOp::Divide},
                      {names::fw::btnGet, u"=", u"Встановити", TableOp::Set}};
    for (const Op &o : ops) {
        auto *b = new QToolButton(this);
        b->setObjectName(o.name);
        b->setText(QString::fromUtf16(o.caption));
        b->setToolTip(QString::fromUtf16(o.hint));
        b->setMinimumWidth(24);
        // Copied so that the lambda holds the operation itself; the ops array is gone once the
        // constructor returns.
        const TableOp op = o.op;
        connect(b, &QToolButton::clicked, this, [this, op] { applyOperation(op); });
        row->addWidget(b);
    }
    m_online = new QCheckBox(u"Автозапис (OnLine)"_s, this);
    m_online->setObjectName(names::fw::cbOnLine);
    auto *marker = new QCheckBox(u"Маркер"_s, this);
    marker->setObjectName(names::fw::CheckBox2);
    marker->setEnabled(false);
    row->addWidget(m_online);
    row->addWidget(marker);
    row->addStretch();
    auto *ok = new QPushButton(u"Ок"_s, this);
    ok->setObjectName(names::fw::BitBtn1);
    auto *cancel = new QPushButton(u"Відміна"_s, this);
    cancel->setObjectName(names::fw::BitBtn2);
    // Enter in the operand box must not confirm the whole table.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    row->addWidget(ok);
    row->addWidget(cancel);
    panelLayout->addLayout(row);

    m_rangeRow = new QWidget(this);
    auto *rangeLayout = new QHBoxLayout(m_rangeRow);
    rangeLayout->setContentsMargins(0, 0, 0, 0);
    m_start = new QSlider(Qt::Horizontal, this);
    m_start->setObjectName(names::fw::tbStart);
    m_end = new QSlider(Qt::Horizontal, this);
    m_end->setObjectName(names::fw::tbEnd);
    rangeLayout->addWidget(new QLabel(u"Початок"_s, this));
    rangeLayout->addWidget(m_start, 1);
    rangeLayout->addWidget(new QLabel(u"Кінець"_s, this));
    rangeLayout->addWidget(m_end, 1);
    panelLayout->addWidget(m_rangeRow);
    m_rangeRow->setVisible(false);
    top->addWidget(m_panel);

    // Needs m_curve and m_chart, and must precede the connections below, whose handlers draw into
    // the graphs made here.
    buildChart();

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(helpButton, &QToolButton::clicked, this, [this] {
        if (help)
            help(m_entry.name);
    });
    connect(rangeButton, &QToolButton::toggled, this, &TableEditorDialog::setRangeSelectMode);
    connect(m_isolineBox, &QComboBox::currentIndexChanged, this, [this](int k) {
        // A click in the grid keeps the cells the technician selected there.
        m_curve->setCurrentIsoline(k, !m_isolineFromGrid);
        redraw();
    });
    connect(m_curve, &CurveEditor::isolineClicked, this, [this](int k) {
        // selectIsoline() emits currentIndexChanged synchronously, so the flag is up exactly while
        // the handler above runs for a click in the grid.
        m_isolineFromGrid = true;
        selectIsoline(k);
        m_isolineFromGrid = false;
    });
    // setRange() moves both sliders with their signals blocked, so these two handlers do not call
    // each other in turn.
    connect(m_start, &QSlider::valueChanged, this, [this](int v) {
        const PointRange r = moveRangeStart(m_range, v);
        setRange(r.start, r.end);
    });
    connect(m_end, &QSlider::valueChanged, this, [this](int v) {
        const PointRange r = moveRangeEnd(m_range, v);
        setRange(r.start, r.end);
    });
    auto *undoKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    auto *redoKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), this);
    undoKey->setContext(Qt::WidgetWithChildrenShortcut);
    redoKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(undoKey, &QShortcut::activated, this, &TableEditorDialog::undo);
    connect(redoKey, &QShortcut::activated, this, &TableEditorDialog::redo);
    connect(this, &TrackedDialog::closed, m_curve, &CurveEditor::cancelDrag);
    // A whole drag becomes one undo step: the state is saved at the start, dragTo() alters the
    // working copy on each move, and the saved state is recorded at the end only if the table
    // differs from it.
    m_curve->dragStarted = [this](int) { m_dragStart = snapshot(); };
    m_curve->dragTo = [this](int point, double value) { return dragTo(point, value); };
    m_curve->dragEnded = [this](int) {
        if (m_dragStart.values != m_values || m_dragStart.work != m_work)
            record(m_dragStart);
    };
    // A round trip through the raw form, so that the grid works with values the table can really
    // store.
    m_curve->quantize = [this](double v) { return tableValue(tableRawFromValue(v, m_divisor), m_divisor); };
    m_curve->commit = [this](const NumberGrid &after) { setWorkingTable(after); };
    m_curve->refuse = [this](const QString &text) { inform(text); };
    inform = [this](const QString &text) { QMessageBox::information(this, windowTitle(), text); };
}

TableEditorDialog::~TableEditorDialog() = default;

void TableEditorDialog::buildChart()
{
    // Graphs on one layer are painted in the order they are added, so the working curve lies on
    // top of the image curve, and that on top of the compared one.
    m_compareGraph = m_chart->addGraph();
    m_compareGraph->setPen(QPen(Qt::black));
    m_compareGraph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, QColor(0, 160, 0), 4));
    m_imageGraph = m_chart->addGraph();
    m_imageGraph->setPen(QPen(Qt::blue, 1, Qt::DotLine));
    m_imageGraph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, Qt::blue, 3));
    m_workGraph = m_chart->addGraph();
    m_workGraph->setPen(QPen(Qt::red, 2));
    m_workGraph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, Qt::red, Qt::white, 7));
    m_rangeRect = new QCPItemRect(m_chart);
    m_rangeRect->setPen(QPen(Qt::red, 1));
    m_rangeRect->setBrush(Qt::NoBrush);
    for (QCPItemPosition *p : {m_rangeRect->topLeft, m_rangeRect->bottomRight}) {
        // X follows the points while Y is a share of the axis rectangle, so the frame keeps its
        // height when the chart is panned vertically.
        p->setTypeX(QCPItemPosition::ptPlotCoords);
        p->setTypeY(QCPItemPosition::ptAxisRectRatio);
    }
    m_rangeRect->setVisible(false);
    // The new row pushes the axis rectangle down and puts the title at (0, 0), where prepare()
    // looks it up.
    m_chart->plotLayout()->insertRow(0);
    m_chart->plotLayout()->addElement(0, 0, new QCPTextElement(m_chart, QString(), QFont(font().family(), 11, QFont::Bold)));
    // The chart pans vertically; zooming stays off.
    m_chart->setInteraction(QCP::iRangeDrag, true);
    m_chart->axisRect()->setRangeDrag(Qt::Vertical);
    m_curve->setGrabGraphs({m_workGraph, m_imageGraph, m_compareGraph});
    m_curve->setMarkedGraph(m_workGraph);
}

// Every check comes before the first member is assigned, so a refused entry leaves the table
// loaded earlier, and its undo history, as they were.
bool TableEditorDialog::prepare(const CatalogueEntry &entry, const IsolineList *isolineList, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const QByteArray &image = m_firmware.image();
    const bool is3d = entry.kind == CalibrationKind::Table3D;
    if (entry.points < 1)
        return fail(u"Таблиця «%1» не має точок."_s.arg(entry.name));
    int isolines = 1;
    if (is3d) {
        if (!isolineList)
            return fail(u"Не знайдено файл %1 зі списком ізоліній."_s.arg(isolineListFile(entry.isolineList)));
        isolines = int(isolineList->labels.size());
        if (isolines < 1)
            return fail(u"Файл %1 не містить жодної ізолінії."_s.arg(isolineListFile(entry.isolineList)));
        if (!fitsTableWorkBuffer(isolines, entry.points))
            return fail(u"Таблиця «%1» більша за робочий буфер редактора (%2 байт)."_s.arg(entry.name)
                            .arg(kTableWorkBufferSize));
    }
    // Two bytes per value, and a 2D table counts as one isoline. 16 isolines of 16 points take 512
    // bytes, so at address 1000 the image needs at least 1512. The 64-bit product keeps large
    // counts from overflowing before the comparison.
    const qint64 bytes = qint64(isolines) * entry.points * 2;
    if (entry.address < 0 || entry.address + bytes > image.size())
        return fail(u"Таблиця «%1» лежить поза вікном калібрувань."_s.arg(entry.name));

    m_entry = entry;
    m_3d = is3d;
    m_isolines = isolines;
    // A zero divisor in the catalogue is taken as 1, so the conversions never receive zero.
    m_divisor = entry.divisor == 0 ? 1 : entry.divisor;
    // Old snapshots belong to the previous table, whose size and kind may differ, so they must not
    // be restored into this one.
    m_undo.clear();
    m_redo.clear();
    m_curve->cancelDrag();
    m_online->setChecked(false);
    m_online->setEnabled(entry.online);
    m_all->setChecked(false);
    setWindowTitle(u"Редагування 2D таблиці ("_s + entry.name + u')');
    if (auto *title = qobject_cast<QCPTextElement *>(m_chart->plotLayout()->element(0, 0)))
        title->setText(entry.name);
    m_chart->xAxis->setLabel(entry.xCaption);
    m_chart->yAxis->setLabel(entry.yCaption);
    m_chart->yAxis->setRange(entry.yMin, entry.yMax);
    // Half a step of margin keeps the outer points off the frame: 16 points give -0.5 to 15.5.
    m_chart->xAxis->setRange(-0.5, entry.points - 0.5);
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    for (int p = 0; p < entry.points; ++p)
        ticker->addTick(p, pointLabel(entry.xStart, entry.xStep, p));
    m_chart->xAxis->setTicker(ticker);

    // Only one of the two buffers is filled and the other is emptied, so snapshots and change
    // checks can compare both without asking for the kind of table.
    if (m_3d) {
        m_work = image.mid(entry.address, qsizetype(bytes));
        m_values.clear();
    } else {
        m_work.clear();
        m_values = imageCurve(image, 0);
    }
    m_isolineLabel->setVisible(m_3d);
    m_isolineBox->setVisible(m_3d);
    m_all->setVisible(m_3d);
    {
        // Refilling the box would otherwise run its handler, and redraw() would hand the new table
        // to a CurveEditor that still has the old shape.
        const QSignalBlocker block(m_isolineBox);
        m_isolineBox->clear();
        if (m_3d) {
            m_isolineLabel->setText(u"Вибір ізолінії ("_s + isolineList->caption + u')');
            m_isolineBox->addItems(isolineList->labels);
            m_isolineBox->setCurrentIndex(0);
        }
    }
    CurveEditor::Shape shape;
    for (int p = 0; p < entry.points; ++p)
        shape.pointLabels.append(pointLabel(entry.xStart, entry.xStep, p));
    if (m_3d)
        shape.isolineLabels = isolineList->labels;
    shape.valueCaption = entry.yCaption;
    shape.decimals = divisorDecimals(m_divisor);
    shape.limits = tableValueLimits(m_divisor);
    shape.heatMin = entry.yMin;
    shape.heatMax = entry.yMax;
    m_curve->setShape(shape);
    // The box was filled with its signals blocked, so the CurveEditor must be told about isoline 0
    // here.
    m_curve->setCurrentIsoline(0, true);
    {
        // A new slider range can clamp the old value and emit valueChanged, which would change
        // m_range halfway through the setup.
        const QSignalBlocker b1(m_start), b2(m_end);
        m_start->setRange(0, entry.points - 1);
        m_end->setRange(0, entry.points - 1);
    }
    setRange(0, entry.points - 1);
    redraw();
    return true;
}

void TableEditorDialog::opening()
{
    m_curve->cancelDrag();
    m_operand->setFocus();
}

// Isolines lie one after another, so in a table of 16 points isoline 3 starts 3 * 16 * 2 = 96
// bytes after the table's address. The image is a parameter because the open and the compared
// image are read in the same way.
QVector<double> TableEditorDialog::imageCurve(const QByteArray &image, int isoline) const
{
    const QList<qint16> raw = readTableRaw(image, m_entry.address + isoline * m_entry.points * 2, m_entry.points);
    QVector<double> out;
    out.reserve(raw.size());
    for (qint16 r : raw)
        out.append(tableValue(r, m_divisor));
    return out;
}

QVector<double> TableEditorDialog::workingValues(int isoline) const
{
    if (!m_3d)
        return m_values;
    QVector<double> out;
    // m_work begins at the first byte of the table, so the offset leaves out the entry's address.
    for (qint16 r : readTableRaw(m_work, isoline * m_entry.points * 2, m_entry.points))
        out.append(tableValue(r, m_divisor));
    return out;
}

QVector<double> TableEditorDialog::imageValues() const
{
    return imageCurve(m_firmware.image(), m_3d ? selectedIsoline() : 0);
}

QVector<double> TableEditorDialog::compareValues() const
{
    if (!m_firmware.isComparing())
        return {};
    return imageCurve(m_firmware.compareImage(), m_3d ? selectedIsoline() : 0);
}

// An empty box has index -1, which must not get through: applyOperation() passes -1 to address all
// isolines.
int TableEditorDialog::selectedIsoline() const { return m_3d ? std::max(0, m_isolineBox->currentIndex()) : 0; }

// Goes through the combo box, so its handler updates the CurveEditor and the chart; an index
// outside the table is ignored.
void TableEditorDialog::selectIsoline(int k)
{
    if (m_3d && k >= 0 && k < m_isolines)
        m_isolineBox->setCurrentIndex(k);
}

void TableEditorDialog::redraw()
{
    const QVector<double> x = indexes(m_entry.points);
    const QVector<double> compare = compareValues();
    // Keys and values must be equally long, so without a comparison both are empty. The last
    // argument promises sorted keys, which indexes() provides.
    m_compareGraph->setData(compare.isEmpty() ? QVector<double>() : x, compare, true);
    m_imageGraph->setData(x, imageValues(), true);
    m_workGraph->setData(x, workingValues(selectedIsoline()), true);
    // The chart shows the selected isoline alone, but the grid needs them all. The size test keeps
    // a short read from being indexed past its end.
    NumberGrid all(m_isolines, m_entry.points);
    for (int k = 0; k < m_isolines; ++k) {
        const QVector<double> v = workingValues(k);
        for (int p = 0; p < v.size() && p < m_entry.points; ++p)
            all.at(k, p) = v[p];
    }
    m_curve->setValues(all);
    m_chart->replot();
}

// With 16 points, (-3, 40) becomes 0 to 15. A reversed pair collapses onto its start, so (12, 5)
// becomes 12 to 12 and the range never runs backwards.
void TableEditorDialog::setRange(int start, int end)
{
    // Kept at 0 or above because std::clamp requires its lower bound not to exceed the upper one.
    const int last = std::max(0, m_entry.points - 1);
    m_range = {std::clamp(start, 0, last), std::clamp(end, 0, last)};
    if (m_range.start > m_range.end)
        m_range.end = m_range.start;
    const QSignalBlocker b1(m_start), b2(m_end);
    m_start->setValue(m_range.start);
    m_end->setValue(m_range.end);
    showRange();
}

void TableEditorDialog::setRangeSelectMode(bool on)
{
    m_rangeMode = on;
    m_rangeRow->setVisible(on);
    // Brings the button in line when the mode is set from code; the blocker stops its toggled
    // signal from calling this method again.
    if (auto *b = findChild<QToolButton *>(names::fw::SpeedButton2); b && b->isChecked() != on) {
        const QSignalBlocker block(b);
        b->setChecked(on);
    }
    // Leaving the mode selects the whole table again, so operations are not limited by a range
    // that is no longer visible.
    if (!on)
        setRange(0, m_entry.points - 1);
    showRange();
}

void TableEditorDialog::showRange()
{
    m_rangeRect->setVisible(m_rangeMode);
    // A quarter step is added on both sides, so points 2 to 5 are framed from 1.75 to 5.25 and a
    // single point still gets a visible box.
    m_rangeRect->topLeft->setCoords(m_range.start - 0.25, 0.03);
    m_rangeRect->bottomRight->setCoords(m_range.end + 0.25, 0.97);
    m_chart->replot();
}

// Takes the state from before the change. A new edit starts a new branch, so steps undone earlier
// can no longer be redone.
void TableEditorDialog::record(const Working &before)
{
    m_undo.append(before);
    if (m_undo.size() > kHistoryDepth)
        m_undo.removeFirst();
    m_redo.clear();
}

void TableEditorDialog::restore(const Working &w)
{
    m_values = w.values;
    m_work = w.work;
    redraw();
}

void TableEditorDialog::undo()
{
    if (m_undo.isEmpty())
        return;
    // The current state is kept for redo() before it is replaced. record() is not used here
    // because it would clear m_redo.
    m_redo.append(snapshot());
    restore(m_undo.takeLast());
}

void TableEditorDialog::redo()
{
    if (m_redo.isEmpty())
        return;
    // No depth check is needed: each redo step came off the undo list, so putting it back cannot
    // exceed the limit.
    m_undo.append(snapshot());
    restore(m_redo.takeLast());
}

void TableEditorDialog::applyOperation(TableOp op)
{
    const double v = m_operand->value();
    const Working before = snapshot();
    const int first = m_range.start;
    const int last = m_range.end;
    QString error;
    if (m_3d) {
        const int isoline = m_all->isChecked() ? -1 : selectedIsoline();
        if (!applyTableOpToRaw(m_work, m_entry.points, m_isolines, isoline, first, last, op, v, m_divisor, &error)) {
            // A refusal without text ends quietly, with no message and no undo step.
            if (!error.isEmpty())
                inform(error);
            return;
        }
    } else {
        // Asked once before the loop, so a refused operand leaves no point changed.
        error = tableOpRefusal(op, v);
        if (!error.isEmpty()) {
            inform(error);
            return;
        }
        // These results stay unrounded doubles until store() converts them, whereas a 3D table is
        // held in raw form after each operation.
        for (int i = first; i <= last && i < m_values.size(); ++i)
            m_values[i] = applyTableOp(op, m_values[i], v);
    }
    // An operation without effect, such as adding 0, leaves no empty undo step and keeps the redo
    // list.
    if (before.values != m_values || before.work != m_work)
        record(before);
    redraw();
}

bool TableEditorDialog::store(QByteArray &image) const
{
    QList<qint16> raw;
    if (m_3d) {
        // The 3D copy is raw already, so all isolines are read as one run of values; the 2D curve
        // is converted point by point.
        raw = readTableRaw(m_work, 0, m_isolines * m_entry.points);
    } else {
        for (double v : m_values)
            raw.append(tableRawFromValue(v, m_divisor));
    }
    return writeTableRaw(image, m_entry.address, raw);
}

QPoint TableEditorDialog::pointPixel(int p) const
{
    const QVector<double> w = workingValues(selectedIsoline());
    if (p < 0 || p >= w.size())
        return {};
    // Uses the current axes, so the result holds only until the chart is panned or resized.
    return QPoint(int(std::lround(m_chart->xAxis->coordToPixel(p))), int(std::lround(m_chart->yAxis->coordToPixel(w[p]))));
}

double TableEditorDialog::dragTo(int point, double pointerValue)
{
    const double value = snapToStep(pointerValue, m_divisor);
    if (m_3d) {
        // Byte offset in m_work: with 16 points, point 3 of isoline 2 is at (2 * 16 + 3) * 2 = 70.
        const int at = (selectedIsoline() * m_entry.points + point) * 2;
        // Unsigned, so that the shift brings in zeros. The low byte goes first: a raw -2 is 0xFFFE
        // and is written as FE FF.
        const quint16 raw = quint16(tableRawFromValue(value, m_divisor));
        m_work[at] = char(raw & 0xFF);
        m_work[at + 1] = char(raw >> 8);
    } else if (point < m_values.size()) {
        m_values[point] = value;
    }
    redraw();
    // The CurveEditor gets back the snapped value, which can differ from the pointer's position.
    return value;
}

// Takes the whole grid at once, so an edit of many cells is undone in one step.
void TableEditorDialog::setWorkingTable(const NumberGrid &after)
{
    const Working before = snapshot();
    if (m_3d) {
        QList<qint16> raw;
        for (double v : after.values)
            raw.append(tableRawFromValue(v, m_divisor));
        // Written from offset 0, as m_work holds just the table; the values must run isoline by
        // isoline to match its layout.
        writeTableRaw(m_work, 0, raw);
    } else {
        m_values = after.values;
    }
    if (before.values != m_values || before.work != m_work)
        record(before);
    redraw();
}

} // namespace ventrak
