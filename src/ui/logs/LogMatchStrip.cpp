/*
 * Draws the search matches of the whole log as one pixel column per group of records, frames the
 * records now on the charts, and turns a click into a jump. It keeps no data of its own: painting
 * and clicking read the model afresh, and the model's signals only trigger a repaint or show and
 * hide the strip.
 */
#include "ui/logs/LogMatchStrip.h"

#include "core/logs/LogExplorerModel.h"
#include "ui/ObjectNames.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ventrak {

LogMatchStrip::LogMatchStrip(LogExplorerModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(names::logs::MatchStrip);
    setFixedHeight(8);
    setToolTip(u"Збіги пошуку в усьому лозі; клацніть, щоб перейти"_s);
    // Shown while there is a search to show.
    connect(m_model, &LogExplorerModel::matchesChanged, this, [this] {
        setVisible(!m_model->matchExpression().isEmpty());
        update();
    });
    hide();
    connect(m_model, &LogExplorerModel::recordChanged, this, qOverload<>(&QWidget::update));
}

int LogMatchStrip::recordAt(int x) const
{
    const int last = m_model->last();
    if (last < 0 || width() <= 0)
        return 0;
    // Scales by the record count, last + 1: with width 200 and last 999, x = 50 gives record 250.
    // The clamp holds an x outside the strip to the first or last record.
    return std::clamp(int(double(x) / width() * (double(last) + 1)), 0, last);
}

void LogMatchStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const int last = m_model->last();
    if (last < 0)
        return;
    const std::vector<int> bins = matchBins(m_model->matches(), last, width());
    const int most = bins.empty() ? 0 : *std::max_element(bins.begin(), bins.end());
    for (int x = 0; x < int(bins.size()); ++x) {
        if (bins[std::size_t(x)] == 0)
            continue;
        // One match still shows; many show darker.
        const int alpha = 110 + int(145.0 * bins[std::size_t(x)] / std::max(1, most));
        p.fillRect(x, 0, 1, height(), QColor(0, 140, 0, alpha));
    }
    // The records on the charts.
    const double perRecord = double(width()) / (double(last) + 1);
    const int from = int(std::max(0, m_model->current()) * perRecord);
    // The end is exclusive and held to the log's end. With 200 pixels for 1000 records, current
    // 100 and 200 window points, the frame runs from pixel 20 up to 60.
    const int to = int(std::min(last + 1, m_model->current() + m_model->windowPoints() + 1) * perRecord);
    p.setPen(QPen(palette().text().color(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(from, 0, std::max(1, to - from - 1), height() - 1);
}

void LogMatchStrip::mousePressEvent(QMouseEvent *event)
{
    if (m_model->hasLog() && event->button() == Qt::LeftButton)
        m_model->goTo(recordAt(int(event->position().x())));
}

} // namespace ventrak
