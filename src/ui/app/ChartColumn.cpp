#include "ui/app/ChartColumn.h"

#include "core/app/WindowLayout.h"
#include "ui/widgets/LabelHolder.h"
#include "ui/widgets/LiveChart.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// The fuel figure changes with nearly every answer. A plain label would
// measure its text and the column would grow and shrink with it; this one
// keeps the size it was given. It sits in a LabelHolder: a label's new text
// asks for a layout pass whatever its size hint, and the request climbed to
// the main window, laid out whole at every answer.
class FuelPanel : public QLabel {
public:
    using QLabel::QLabel;
    // Measures on the first request only, from the text shown at that moment, so a longer figure
    // set later does not widen the panel.
    QSize sizeHint() const override
    {
        if (!m_hint.isValid())
            m_hint = QLabel::sizeHint();
        return m_hint;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // A new font or style makes the kept size wrong. It is dropped before the base class handles
    // the event, so the next request measures afresh.
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_hint = QSize();
        QLabel::changeEvent(event);
    }

private:
    mutable QSize m_hint;
};

} // namespace

ChartColumn::ChartColumn(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"Panel2"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_fuelPanel = new FuelPanel(u"0,00 л/год "_s, this);
    m_fuelPanel->setObjectName(u"Panel5"_s);
    m_fuelPanel->setFixedHeight(33);
    m_fuelPanel->setFrameShape(QFrame::Box);
    m_fuelPanel->setAlignment(Qt::AlignCenter);
    QFont fuelFont = font();
    fuelFont.setPixelSize(19);
    fuelFont.setBold(true);
    m_fuelPanel->setFont(fuelFont);
    // Its own background, the window's colour: a new figure draws nothing
    // under it again.
    m_fuelPanel->setAutoFillBackground(true);
    column->addWidget(new LabelHolder(m_fuelPanel, this));

    struct ChartSpec {
        const char16_t *name;
        const char16_t *series;
        const char16_t *title;
        double hi;
    };
    const ChartSpec charts[3] = {
        {u"Chart1", u"SeriesOberty", u"Оберти двигуна (об/хв)", 15000},
        {u"Chart3", u"SeriesUoz", u"Кут запалювання (град.)", 50},
        {u"Chart2", u"SeriesRXX", u"Регулятор ХХ (крок)", 256},
    };
    for (int i = 0; i < 3; ++i) {
        auto *c = new LiveChart(QString::fromUtf16(charts[i].title), 0, charts[i].hi, this);
        c->setObjectName(QString::fromUtf16(charts[i].name));
        c->series()->setName(QString::fromUtf16(charts[i].series));
        column->addWidget(c);
        m_charts[static_cast<std::size_t>(i)] = c;
    }
    column->addStretch();

    m_replotTimer = new QTimer(this);
    m_replotTimer->setSingleShot(true);
    m_replotTimer->setInterval(kReplotIntervalMs);
    connect(m_replotTimer, &QTimer::timeout, this, &ChartColumn::replotDirtyCharts);
}

QCustomPlot *ChartColumn::chart(int index) const
{
    return liveChart(index);
}

LiveChart *ChartColumn::liveChart(int index) const
{
    // The size is cast to int so that a negative index compares as negative; callers get null for
    // a bad index.
    if (index < 0 || index >= int(m_charts.size()))
        return nullptr;
    return m_charts[static_cast<std::size_t>(index)];
}

void ChartColumn::setFuelText(const QString &text)
{
    // The panel repaints on every setText, and most answers repeat the figure.
    if (m_fuelPanel->text() != text)
        m_fuelPanel->setText(text);
}

QString ChartColumn::fuelText() const
{
    return m_fuelPanel->text();
}

void ChartColumn::showSeries(int index, const RollingSeries &series, bool withRange)
{
    LiveChart *c = liveChart(index);
    if (!c)
        return;
    c->setValues(QVector<double>(series.values().cbegin(), series.values().cend()));
    if (withRange) {
        const auto [lo, hi] = series.axisRange();
        c->setValueRange(lo, hi);
    }
    scheduleReplot();
}

// Restarting a running timer would put the redraw off for as long as points kept coming within 16
// ms of each other. As it is, points at 0, 5 and 10 ms share the redraw due at about 16 ms.
void ChartColumn::scheduleReplot()
{
    // One pending redraw gathers every point that arrives before it.
    if (!m_replotTimer->isActive())
        m_replotTimer->start();
}

void ChartColumn::replotDirtyCharts()
{
    for (LiveChart *c : m_charts)
        c->replotIfDirty();
}

// All three charts get one height, worked out with the fuel panel's actual height, which the
// constructor fixed at 33 pixels.
void ChartColumn::applyChartHeights(int windowHeight, int statusBarHeight, int indicatorRowHeight)
{
    const int h = chartHeightFor(windowHeight, statusBarHeight, m_fuelPanel->height(), indicatorRowHeight);
    for (LiveChart *c : m_charts)
        c->setFixedHeight(h);
}

void ChartColumn::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Charts changed while hidden were left dirty for this moment.
    scheduleReplot();
}

} // namespace ventrak
