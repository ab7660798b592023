#include "ui/widgets/RecordScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace ventrak {

RecordScrollBar::Look RecordScrollBar::look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
            value() == minimum(), value() == maximum()};
}

void RecordScrollBar::sliderChange(SliderChange change)
{
    // Any other change, and any paint already asked for, draws the value
    // as it is then.
    if (change == SliderValueChange && m_painted && look() == m_shown)
        return;
    QScrollBar::sliderChange(change);
}

void RecordScrollBar::paintEvent(QPaintEvent *event)
{
    m_shown = look();
    m_painted = true;
    QScrollBar::paintEvent(event);
}

} // namespace ventrak
