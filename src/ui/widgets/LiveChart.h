#pragma once

#include <qcustomplot.h>

#include <QString>
#include <QVector>

namespace ventrak {

// A live strip chart: one blue 2 px line over points 0..50, a left-aligned
// title, no legend, no mouse panning or zooming, a left axis set by the
// caller. Redrawing is deferred: callers change the data as often as they
// like and call replotIfDirty() at most at the screen's rate.
class LiveChart : public QCustomPlot {
    Q_OBJECT
public:
    static constexpr int kPoints = 51;

    explicit LiveChart(const QString &title, double axisMin, double axisMax, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    QCPGraph *series() const { return m_series; }

    // Replace every point (index 0 oldest); marks the chart for redrawing
    // when they differ from the points it shows.
    void setValues(const QVector<double> &values);
    void setValueRange(double lo, double hi);
    QVector<double> values() const;

    bool dirty() const { return m_dirty; }
    void replotIfDirty();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QCPTextElement *m_title = nullptr;
    QCPGraph *m_series = nullptr;
    QVector<double> m_values;
    bool m_dirty = false;
    // A new chart has its first drawing queued for the event loop.
    bool m_firstDrawQueued = true;
};

} // namespace ventrak
