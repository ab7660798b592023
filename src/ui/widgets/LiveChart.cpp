#include "ui/widgets/LiveChart.h"

#include "ui/widgets/ChartTitle.h"

using namespace Qt::StringLiterals;

namespace ventrak {

LiveChart::LiveChart(const QString &title, double axisMin, double axisMax, QWidget *parent) : QCustomPlot(parent)
{
    setInteractions({});
    // Nothing is ever drawn over the chart (no selection, no cursor): its
    // overlay shares the one buffer instead of a second one to allocate,
    // clear and lay over the chart at every redraw.
    if (QCPLayer *overlay = layer(u"overlay"_s))
        overlay->setMode(QCPLayer::lmLogical);
    // No legend is shown: its entries would only be measured at every redraw.
    legend->setVisible(false);
    setAutoAddPlottableToLegend(false);
    plotLayout()->insertRow(0);
    m_title = new ChartTitle(this, title, QFont(font().family(), font().pointSize(), QFont::Bold));
    m_title->setTextFlags(Qt::AlignLeft | Qt::AlignVCenter);
    m_title->setMargins(QMargins(8, 2, 0, 0));
    plotLayout()->addElement(0, 0, m_title);

    m_series = addGraph();
    m_series->setPen(QPen(QColor(0, 0, 255), 2));
    m_series->setAdaptiveSampling(false);
    xAxis->setRange(0, kPoints - 1);
    yAxis->setRange(axisMin, axisMax);

    QVector<double> zeros(kPoints, 0.0);
    setValues(zeros);
    // Drawn when it is first shown (a resize draws a QCustomPlot), not here
    // at a size it will never have.
    m_dirty = true;
    // Whatever starts a drawing draws what the chart holds now.
    connect(this, &QCustomPlot::beforeReplot, this, [this] {
        m_dirty = false;
        m_firstDrawQueued = false;
    });
}

void LiveChart::resizeEvent(QResizeEvent *event)
{
    // QCustomPlot draws the whole chart at every resize, and its constructor
    // has queued a drawing for the event loop, which comes before the first
    // paint. Until then a resize (the layout's, as the window is first shown)
    // only takes the new size: the queued drawing is the chart's first.
    if (m_firstDrawQueued) {
        setViewport(rect());
        return;
    }
    QCustomPlot::resizeEvent(event);
}

void LiveChart::paintEvent(QPaintEvent *event)
{
    // Painted before the event loop ran (a grab straight after show()).
    if (m_firstDrawQueued)
        replot(QCustomPlot::rpQueuedRefresh);
    QCustomPlot::paintEvent(event);
}

void LiveChart::setTitle(const QString &title)
{
    m_title->setText(title);
    m_dirty = true;
}

QString LiveChart::title() const
{
    return m_title->text();
}

void LiveChart::setValues(const QVector<double> &values)
{
    // A steady signal gives the same picture answer after answer.
    if (values == m_values)
        return;
    m_values = values;
    QVector<double> keys(values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        keys[i] = double(i);
    m_series->setData(keys, values, true);
    m_dirty = true;
}

void LiveChart::setValueRange(double lo, double hi)
{
    if (yAxis->range() == QCPRange(lo, hi))
        return;
    yAxis->setRange(lo, hi);
    m_dirty = true;
}

QVector<double> LiveChart::values() const
{
    return m_values;
}

void LiveChart::replotIfDirty()
{
    // A hidden chart stays dirty and is drawn once it shows again.
    if (!m_dirty || !isVisible())
        return;
    m_dirty = false;
    replot(QCustomPlot::rpQueuedRefresh);
}

} // namespace ventrak
