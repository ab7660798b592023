/*
 * Edits one curve, or a table of curves called isolines, through a number grid and draggable chart
 * points. setShape() lays out the grid and must precede setValues(), which ignores values of
 * another size. Typed cells, operations and pastes each produce a GridEdit that goes to finish(),
 * which reports refusals and passes the whole new grid to the owner's commit callback; the cells
 * change when the owner calls setValues(). A curve is held as one row but shown as one column, so
 * viewGrid() and fromView() convert between the two. Chart drags go to the owner through callbacks
 * of their own.
 */
#include "ui/widgets/CurveEditor.h"

#include "core/firmware/TableEditorMath.h"
#include "core/text/TypedNumber.h"
#include "ui/ObjectNames.h"
#include "ui/widgets/TypedSpinBox.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

constexpr double kGrabPixels = 10.0;

// Taken from the default locale at each call, so the cells, the chart marks and copied text use
// the same sign. A locale string longer than one character is cut to its first.
QChar decimalPoint()
{
    const QString p = QLocale().decimalPoint();
    return p.isEmpty() ? u'.' : p.front();
}

// A typed cell goes to the editor, which checks and holds it and hands the
// whole table to its owner as one change; the cell itself is never written
// here.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(CurveEditor *editor, QObject *parent) : QStyledItemDelegate(parent), m_editor(editor) {}
    void setModelData(QWidget *w, QAbstractItemModel *, const QModelIndex &index) const override
    {
        // The cell shows a rounded number: 1.2345 shown as 1.23 would become 1.23 if an editor
        // opened and closed without typing were taken as a change.
        auto *line = qobject_cast<QLineEdit *>(w);
        if (!line || line->text() == index.data(Qt::DisplayRole).toString())
            return; // unchanged text: the value stays exact
        m_editor->typeCell(index.row(), index.column(), line->text());
    }

private:
    CurveEditor *m_editor;
};

} // namespace

// The working values written above their points, in the chart's font,
// every point when they fit and every second, third … when they would overlap.
class ValueMarks : public QCPLayerable {
public:
    explicit ValueMarks(QCustomPlot *plot) : QCPLayerable(plot) {}
    // Not owned; while it is null nothing is drawn.
    QCPGraph *graph = nullptr;
    std::function<QString(double)> text;

    // One text for each point in the graph's order, including points that draw() later skips.
    QStringList texts() const
    {
        QStringList out;
        if (!graph)
            return out;
        for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
            out.append(text(it->value));
        return out;
    }

protected:
    void applyDefaultAntialiasingHint(QCPPainter *painter) const override { painter->setAntialiasing(false); }
    void draw(QCPPainter *painter) override
    {
        if (!graph || !graph->visible() || graph->data()->isEmpty())
            return;
        QFont f = parentPlot()->font();
        f.setPointSizeF(std::max(6.0, f.pointSizeF() - 1.5));
        painter->setFont(f);
        painter->setPen(QColor(160, 0, 0));
        const QFontMetrics fm(f);
        const QStringList all = texts();
        int widest = 0;
        for (const QString &t : all)
            widest = std::max(widest, fm.horizontalAdvance(t));
        const auto *data = graph->data().data();
        // A single point has no neighbour, so the huge slot lets its value be drawn.
        double slot = 1e9;
        // The gap between the first two points stands for all of them, which supposes evenly
        // spaced keys.
        if (data->size() > 1)
            slot = std::abs(graph->keyAxis()->coordToPixel((data->constBegin() + 1)->key)
                            - graph->keyAxis()->coordToPixel(data->constBegin()->key));
        // With the widest text 30 pixels and points 12 apart, 34 / 12 rounds up to 3, so every
        // third value is written. The lower bound on the slot keeps points on the same pixel from
        // causing a division by zero.
        const int every = std::max(1, int(std::ceil((widest + 4) / std::max(1.0, slot))));
        const QRect clip = graph->keyAxis()->axisRect()->rect();
        // Counts skipped points as well, so that it stays in step with the list of texts.
        int i = 0;
        for (auto it = data->constBegin(); it != data->constEnd(); ++it, ++i) {
            if (i % every != 0)
                continue;
            const double x = graph->keyAxis()->coordToPixel(it->key);
            const double y = graph->valueAxis()->coordToPixel(it->value);
            // The finite check comes first because converting NaN or infinity to int is undefined.
            if (!std::isfinite(x) || !std::isfinite(y) || !clip.contains(int(x), int(y)))
                continue;
            const QString &t = all[i];
            const int w = fm.horizontalAdvance(t);
            painter->drawText(QPointF(x - w / 2.0, y - 6), t);
        }
    }
};

CurveEditor::CurveEditor(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_chart = new QCustomPlot(this);
    m_chart->setMouseTracking(true);
    // Mouse events reach eventFilter() before the plot handles them, which lets a point be dragged
    // in place of the plot's own interactions.
    m_chart->installEventFilter(this);
    m_marks = new ValueMarks(m_chart);
    // The marks use the cells' formatter, so chart and grid show a value alike.
    m_marks->text = [this](double v) { return cellText(v); };
    m_readout = new QLabel(this);
    m_readout->setObjectName(names::curve::lbReadout);
    // An explicit small minimum keeps a long text from forcing the whole editor wider; the notice
    // label below does the same.
    m_readout->setMinimumWidth(10);

    m_pointGrid = makeGrid();
    m_pointGrid->setObjectName(names::curve::sgPoints);
    m_pointGrid->setColumnCount(1);
    m_pointGrid->horizontalHeader()->setStretchLastSection(true);
    m_pointGrid->setFixedWidth(170);
    m_pointGrid->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    m_tableGrid = makeGrid();
    m_tableGrid->setObjectName(names::fw::sgHeat);
    // Every column in view at once; the header stays while the rows scroll.
    m_tableGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_tableGrid->horizontalHeader()->setMinimumSectionSize(30);
    m_tableGrid->setMinimumHeight(150);
    m_tableGrid->setVisible(false);
    // A click is just reported; the current isoline changes when setCurrentIsoline() is called.
    connect(m_tableGrid, &QTableWidget::cellClicked, this, [this](int r, int) { emit isolineClicked(r); });

    auto *ops = new QHBoxLayout;
    ops->addWidget(new QLabel(u"Виділені клітинки:"_s, this));
    m_operand = new TypedDoubleSpinBox(this);
    m_operand->setObjectName(names::curve::edOperand);
    m_operand->setToolTip(u"Величина операції над виділеними клітинками"_s);
    m_operand->setDecimals(4);
    m_operand->setRange(-1e6, 1e6);
    m_operand->setValue(1);
    ops->addWidget(m_operand);
    struct Op {
        const QString &name;
        const char16_t *caption;
        const char16_t *hint;
        GridOp op;
    };
    const Op buttons[] = {
        {names::curve::btnSet, u"=", u"Встановити величину у виділені клітинки", GridOp::Set},
        {names::curve::btnAdd, u"+", u"Додати величину до виділених клітинок", GridOp::Add},
        {names::curve::btnMultiply, u"×", u"Помножити виділені клітинки на величину", GridOp::Multiply},
        {names::curve::btnInterpolate, u"Інтерполювати", u"Прямою лінією між крайніми виділеними точками",
         GridOp::Interpolate},
        {names::curve::btnSmooth, u"Згладити", u"Згладити виділені точки (крайні не змінюються)", GridOp::Smooth},
    };
    for (const Op &o : buttons) {
        auto *b = new QToolButton(this);
        b->setObjectName(o.name);
        b->setText(QString::fromUtf16(o.caption));
        b->setToolTip(QString::fromUtf16(o.hint) + u" (Ctrl+C / Ctrl+V — буфер обміну)"_s);
        // Copied by value, since the button table is gone once the constructor returns.
        const GridOp op = o.op;
        connect(b, &QToolButton::clicked, this, [this, op] { applyToSelection(op); });
        ops->addWidget(b);
    }
    m_notice = new QLabel(this);
    m_notice->setObjectName(names::curve::lbNotice);
    m_notice->setWordWrap(false);
    m_notice->setMinimumWidth(10);
    ops->addWidget(m_notice, 1);

    layout->addWidget(m_chart, 0, 0);
    layout->addWidget(m_pointGrid, 0, 1, 2, 1);
    layout->addWidget(m_readout, 1, 0);
    layout->addWidget(m_tableGrid, 2, 0, 1, 2);
    layout->addLayout(ops, 3, 0, 1, 2);
    layout->setRowStretch(0, 3);
    layout->setColumnStretch(0, 1);
}

CurveEditor::~CurveEditor() = default;

QTableWidget *CurveEditor::makeGrid()
{
    auto *g = new QTableWidget(this);
    // A view does not own its delegate, so the grid is made its parent.
    g->setItemDelegate(new CellDelegate(this, g));
    g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                       | QAbstractItemView::AnyKeyPressed);
    // Keeps the selection to one rectangle, the form selection() accepts.
    g->setSelectionMode(QAbstractItemView::ContiguousSelection);
    g->setSelectionBehavior(QAbstractItemView::SelectItems);
    g->verticalHeader()->setDefaultSectionSize(20);
    g->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    g->horizontalHeader()->setDefaultSectionSize(56);
    // Brings copy and paste keys to eventFilter() before the grid sees them.
    g->installEventFilter(this);
    return g;
}

QTableWidget *CurveEditor::grid() const { return isTable() ? m_tableGrid : m_pointGrid; }

void CurveEditor::setShape(const Shape &shape)
{
    m_shape = shape;
    // The index belongs to the old shape's points, so a drag in progress is dropped.
    m_dragged = -1;
    m_isoline = 0;
    const int points = int(shape.pointLabels.size());
    const int isolines = isTable() ? int(shape.isolineLabels.size()) : 1;
    // NaN is unequal to every number, so the first setValues() finds each cell changed and writes
    // it, zeros included.
    m_values = NumberGrid(isolines, points, std::nan(""));
    m_pointGrid->setVisible(!isTable());
    m_tableGrid->setVisible(isTable());
    // The table grid's row takes no room while a curve is shown.
    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        grid->setRowStretch(2, isTable() ? 2 : 0);
    QTableWidget *g = grid();
    m_filling = true;
    g->clearContents();
    if (isTable()) {
        g->setRowCount(isolines);
        g->setColumnCount(points);
        g->setHorizontalHeaderLabels(shape.pointLabels);
        g->setVerticalHeaderLabels(shape.isolineLabels);
    } else {
        g->setRowCount(points);
        g->setHorizontalHeaderLabels({shape.valueCaption.isEmpty() ? u"Значення"_s : shape.valueCaption});
        g->horizontalHeaderItem(0)->setToolTip(shape.valueCaption);
        // Point labels may hold line breaks; they are flattened for the low, fixed-height rows of
        // the curve's grid.
        QStringList rows = shape.pointLabels;
        for (QString &r : rows)
            r.replace(u'\n', u' ');
        g->setVerticalHeaderLabels(rows);
    }
    for (int r = 0; r < g->rowCount(); ++r)
        for (int c = 0; c < g->columnCount(); ++c) {
            // Each cell gets its item here, because updateCell() skips cells that have none.
            auto *item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            g->setItem(r, c, item);
        }
    m_filling = false;
    showNotice(QString(), false);
    m_readout->clear();
}

QString CurveEditor::cellText(double v) const { return shownNumber(v, m_shape.decimals, decimalPoint()); }

// Row and column are those of the grid on screen, so for a curve the row is the point and the
// column is 0. Text and colour are written when they differ from what the cell has.
void CurveEditor::updateCell(int row, int column, double value)
{
    QTableWidgetItem *item = grid()->item(row, column);
    if (!item)
        return;
    const QString t = cellText(value);
    if (item->text() != t)
        item->setText(t);
    // Without a real span between the limits there is no scale to colour by.
    if (isTable() && m_shape.heatMax > m_shape.heatMin) {
        // Blue for the axis minimum through green to red for its maximum.
        const double f = heatFraction(value, m_shape.heatMin, m_shape.heatMax);
        // The hue falls as the fraction rises: 0 gives 0.66, 0.5 gives 0.33 and 1 gives 0.
        const QColor colour = QColor::fromHsvF(float((1.0 - f) * 0.66), 0.45f, 1.0f);
        if (item->background().color() != colour)
            item->setBackground(colour);
    }
}

void CurveEditor::setValues(const NumberGrid &values)
{
    if (values.rows != m_values.rows || values.columns != m_values.columns)
        return;
    m_filling = true;
    for (int k = 0; k < values.rows; ++k)
        for (int p = 0; p < values.columns; ++p) {
            const double v = values.at(k, p);
            if (v == m_values.at(k, p))
                continue;
            // In a curve k stays 0 and the point number p becomes the grid row.
            if (isTable())
                updateCell(k, p, v);
            else
                updateCell(p, 0, v);
        }
    // Stored after the loop, which compares the new values with the old ones to find the cells to
    // rewrite.
    m_values = values;
    m_filling = false;
    // Queued, so several updates in a row share one redraw.
    m_chart->replot(QCustomPlot::rpQueuedReplot);
}

void CurveEditor::setCurrentIsoline(int k, bool selectRow)
{
    if (!isTable() || k < 0 || k >= m_tableGrid->rowCount())
        return;
    const int old = m_isoline;
    m_isoline = k;
    // The row losing the mark and the row gaining it are both redone; when they are the same row,
    // both passes mark it.
    for (int row : {old, k}) {
        const bool current = row == k;
        if (QTableWidgetItem *h = m_tableGrid->verticalHeaderItem(row)) {
            QFont f = h->font();
            f.setBold(current);
            h->setFont(f);
            // Built from the shape's label rather than the header's present text, so arrows do not
            // pile up.
            h->setText((current ? u"▶ "_s : QString()) + m_shape.isolineLabels.value(row));
        }
        for (int p = 0; p < m_tableGrid->columnCount(); ++p)
            if (QTableWidgetItem *item = m_tableGrid->item(row, p)) {
                QFont f = item->font();
                f.setBold(current);
                item->setFont(f);
            }
    }
    if (selectRow && m_tableGrid->columnCount() > 0)
        selectCells({k, 0, k, m_tableGrid->columnCount() - 1});
}

// The marks keep the bare pointer, so it has to be replaced or set to null before the graph is
// removed from the chart. The change shows at the next replot.
void CurveEditor::setMarkedGraph(QCPGraph *graph) { m_marks->graph = graph; }

QStringList CurveEditor::valueMarkTexts() const { return m_marks->texts(); }

// Gives the values in the layout of the grid on screen. A curve of 1 row and 16 columns becomes 16
// rows and 1 column by swapping the sizes alone: with one dimension equal to 1 the flat order of
// the values is the same either way.
NumberGrid CurveEditor::viewGrid() const
{
    if (isTable())
        return m_values;
    NumberGrid v = m_values;
    std::swap(v.rows, v.columns);
    return v;
}

// The reverse of viewGrid(), used before a grid is handed to the owner.
NumberGrid CurveEditor::fromView(const NumberGrid &view) const
{
    if (isTable())
        return view;
    NumberGrid v = view;
    std::swap(v.rows, v.columns);
    return v;
}

// Gives the selected rectangle in on-screen rows and columns, or nothing when no cell or more than
// one range is selected.
std::optional<CellRect> CurveEditor::selection() const
{
    const QList<QTableWidgetSelectionRange> ranges = grid()->selectedRanges();
    if (ranges.size() == 1) {
        const QTableWidgetSelectionRange &r = ranges.first();
        return CellRect{r.topRow(), r.leftColumn(), r.bottomRow(), r.rightColumn()};
    }
    return std::nullopt;
}

void CurveEditor::selectCells(const CellRect &cells)
{
    QTableWidget *g = grid();
    g->clearSelection();
    // Moves the keyboard position without touching the selection, which the next line sets as a
    // whole.
    g->setCurrentCell(cells.top, cells.left, QItemSelectionModel::NoUpdate);
    g->setRangeSelected(QTableWidgetSelectionRange(cells.top, cells.left, cells.bottom, cells.right), true);
}

QString CurveEditor::cellName(int row, int column) const
{
    if (isTable())
        return u"Клітинка «%1» / «%2»"_s.arg(m_shape.isolineLabels.value(row), m_shape.pointLabels.value(column));
    return u"Точка «%1»"_s.arg(QString(m_shape.pointLabels.value(row)).replace(u'\n', u' '));
}

void CurveEditor::showNotice(const QString &text, bool refused)
{
    m_notice->setText(text);
    m_notice->setToolTip(text);
    // Red marks an edit that was refused, amber one that was taken with a remark.
    m_notice->setStyleSheet(text.isEmpty() ? QString() : refused ? u"color: red"_s : u"color: #a05000"_s);
}

QString CurveEditor::notice() const { return m_notice->text(); }

// The common end of each grid edit. Both grids are in the on-screen layout, and viewBefore must be
// the state the edit was made from, since the comparison with it decides which cells changed.
void CurveEditor::finish(const NumberGrid &viewBefore, const GridEdit &edit)
{
    // The owner closes the chart while the data are in transfer: the grid
    // waits with it, or an answer would overwrite what was typed.
    if (!m_chart->isEnabled()) {
        showNotice(u"Зачекайте: редагування відкриється після завершення обміну."_s, true);
        return;
    }
    if (!edit.ok()) {
        showNotice(edit.error, true);
        if (refuse)
            refuse(edit.error);
        return;
    }
    NumberGrid after = edit.grid;
    // Rounding is applied to changed cells alone, so a small edit does not shift values the user
    // left as they were.
    if (quantize) {
        // What the table will hold once stored, so the grid shows it now.
        for (qsizetype i = 0; i < after.values.size(); ++i)
            if (after.values[i] != viewBefore.values[i])
                after.values[i] = quantize(after.values[i]);
    }
    QString said;
    // The first cell held at a limit is named with its reason and the others are counted: with
    // three held, the notice adds 2 more.
    if (!edit.held.isEmpty()) {
        const HeldCell &h = edit.held.first();
        said = cellName(h.row, h.column) + u": "_s + heldReason(h.wanted, h.stored, m_shape.limits);
        if (edit.held.size() > 1)
            said += u" (і ще клітинок: %1)"_s.arg(edit.held.size() - 1);
    }
    showNotice(said, false);
    // An edit that rounds back to the old values is not a change, so the owner is not called; the
    // notice above is still shown.
    if (after == viewBefore || !commit)
        return;
    commit(fromView(after));
}

// Row and column are on-screen ones. Text that does not parse is refused before a grid is built; a
// number goes through setGridCell() with the shape's limits.
bool CurveEditor::typeCell(int row, int column, const QString &text)
{
    const TypedNumber n = parseTypedNumber(text);
    if (!n.ok()) {
        showNotice(cellName(row, column) + u": "_s + n.error, true);
        return false;
    }
    const NumberGrid before = viewGrid();
    const GridEdit e = setGridCell(before, row, column, *n.value, m_shape.limits);
    finish(before, e);
    return e.ok();
}

void CurveEditor::applyToSelection(GridOp op) { applyToSelection(op, m_operand->value()); }

void CurveEditor::applyToSelection(GridOp op, double operand)
{
    const std::optional<CellRect> sel = selection();
    if (!sel) {
        // The missing selection is packed as a failed edit, so finish() reports it like other
        // refusals.
        finish(viewGrid(), GridEdit{viewGrid(), 0, {}, u"Виділіть у таблиці один прямокутник клітинок."_s});
        return;
    }
    const NumberGrid before = viewGrid();
    finish(before, applyGridOp(before, *sel, op, operand, m_shape.limits, isTable()));
}

QString CurveEditor::selectionText() const
{
    const std::optional<CellRect> sel = selection();
    if (!sel)
        return {};
    const NumberGrid view = viewGrid();
    NumberGrid block(sel->rows(), sel->columns());
    // Copies the stored values rather than the cell texts, so the digits hidden by rounding are
    // there for the formatter. The block keeps the on-screen layout, so a curve's points are
    // copied as a column.
    for (int r = 0; r < block.rows; ++r)
        for (int c = 0; c < block.columns; ++c)
            block.at(r, c) = view.at(sel->top + r, sel->left + c);
    return formatTsvNumbers(block, decimalPoint());
}

void CurveEditor::copyToClipboard()
{
    const QString text = selectionText();
    // With no usable selection the clipboard keeps what it had.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

// Unreadable text is reported before a missing selection, and either one leaves the grid as it
// was. The whole block goes to finish() as a single edit, so the owner gets one commit rather than
// one for each cell.
bool CurveEditor::pasteText(const QString &text)
{
    const NumberGrid before = viewGrid();
    const TsvNumbers block = parseTsvNumbers(text);
    std::optional<CellRect> sel = selection();
    GridEdit e;
    if (!block.ok())
        e = GridEdit{before, 0, {}, u"Вставка не виконана: "_s + block.error};
    else if (!sel)
        e = GridEdit{before, 0, {}, u"Вставка не виконана: виділіть у таблиці один прямокутник клітинок."_s};
    else
        e = pasteIntoGrid(before, *sel, block.grid, m_shape.limits);
    finish(before, e);
    // The selection takes the size of the pasted block: from row 2, column 1, a block of 3 rows
    // and 2 columns selects rows 2 to 4 and columns 1 to 2.
    if (e.ok() && sel && block.ok())
        selectCells({sel->top, sel->left, sel->top + block.grid.rows - 1, sel->left + block.grid.columns - 1});
    return e.ok();
}

void CurveEditor::pasteFromClipboard() { pasteText(QApplication::clipboard()->text()); }

// Returns the point closest to the cursor over the graphs in m_grab, or −1 when none is nearer
// than kGrabPixels. A point exactly 10 pixels away is not caught, and at equal distances the first
// one found is kept.
int CurveEditor::nearestPoint(const QPointF &pos) const
{
    double best = kGrabPixels;
    int found = -1;
    for (QCPGraph *g : m_grab) {
        if (!g)
            continue;
        for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it) {
            const double d = std::hypot(g->keyAxis()->coordToPixel(it->key) - pos.x(),
                                        g->valueAxis()->coordToPixel(it->value) - pos.y());
            if (d < best) {
                best = d;
                // The key itself is taken as the point number, so these graphs must be keyed 0, 1,
                // 2 and so on; rounding absorbs small floating-point errors.
                found = int(std::lround(it->key));
            }
        }
    }
    return found;
}

void CurveEditor::showReadout(int point, bool dragging)
{
    const int k = isTable() ? m_isoline : 0;
    // nearestPoint() gives −1 away from the points, which empties the line.
    if (point < 0 || point >= m_values.columns || k >= m_values.rows) {
        m_readout->clear();
        return;
    }
    QString label = m_shape.pointLabels.value(point);
    label.replace(u'\n', u' ');
    QString text = u"Точка %1: %2"_s.arg(label, cellText(m_values.at(k, point)));
    if (isTable())
        text = m_shape.isolineLabels.value(k) + u", "_s + text;
    if (dragging)
        text += u"  (перетягується)"_s;
    m_readout->setText(text);
}

bool CurveEditor::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_pointGrid || watched == m_tableGrid)
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool copy = key->matches(QKeySequence::Copy);
        const bool paste = key->matches(QKeySequence::Paste);
        if (copy || paste) {
            // Accepting the override makes Qt deliver the keys to the grid as a normal key press
            // instead of firing a window shortcut with the same keys.
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            copy ? copyToClipboard() : pasteFromClipboard();
            return true;
        }
        // Other keys go on to the grid, which needs them for moving about and for starting an
        // edit.
        return false;
    }
    // A disabled chart takes no part in dragging, so the owner can block edits by disabling it.
    if (watched != m_chart || !m_chart->isEnabled())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            break;
        m_dragged = nearestPoint(e->position());
        if (m_dragged < 0)
            break;
        if (dragStarted)
            dragStarted(m_dragged);
        showReadout(m_dragged, true);
        // Consuming the press keeps the plot from starting an action of its own; a press away from
        // the points is passed on.
        return true;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (m_dragged < 0) {
            // Hovering shows the point under the cursor; with a button held the readout is left
            // alone.
            if (e->buttons() == Qt::NoButton)
                showReadout(nearestPoint(e->position()), false);
            break;
        }
        // The height under the cursor is passed as it is, not held to the limits; applying it is
        // up to the owner. The sideways movement is ignored.
        if (dragTo)
            dragTo(m_dragged, m_chart->yAxis->pixelToCoord(e->position().y()));
        showReadout(m_dragged, true);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_dragged >= 0) {
            const int point = m_dragged;
            // Cleared before the callback, so whatever the owner does there finds the drag already
            // over.
            m_dragged = -1;
            if (dragEnded)
                dragEnded(point);
            showReadout(point, false);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ventrak
