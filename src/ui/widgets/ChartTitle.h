#pragma once

#include "ui/widgets/TextLayoutCache.h"

#include <qcustomplot.h>

namespace ventrak {

// A chart's title that measures and lays out its text once per text and
// font, not at every redraw: the layout asks for its size each time the
// chart is drawn and the text is drawn again with the chart, and shaping the
// text was most of what both cost. It looks exactly as QCPTextElement's.
class ChartTitle : public QCPTextElement {
public:
    using QCPTextElement::QCPTextElement;

protected:
    QSize minimumOuterSizeHint() const override;
    QSize maximumOuterSizeHint() const override;
    void draw(QCPPainter *painter) override;

private:
    void measure() const;

    mutable bool m_measured = false;
    mutable QString m_text;
    mutable QFont m_font;
    mutable QMargins m_margins;
    mutable QSize m_min;
    mutable QSize m_max;
    TextLayoutCache m_layouts;
};

} // namespace ventrak
