/*
 * Caches a plot title's size hints and draws its text from a kept layout, so unchanged titles skip
 * re-measuring.
 */
#include "ui/widgets/ChartTitle.h"

namespace ventrak {

void ChartTitle::measure() const
{
    // Any new input to the hints must join this comparison, or stale sizes are returned.
    if (m_measured && m_text == mText && m_font == mFont && m_margins == mMargins)
        return;
    m_min = QCPTextElement::minimumOuterSizeHint();
    m_max = QCPTextElement::maximumOuterSizeHint();
    m_text = mText;
    m_font = mFont;
    m_margins = mMargins;
    m_measured = true;
}

QSize ChartTitle::minimumOuterSizeHint() const
{
    measure();
    return m_min;
}

QSize ChartTitle::maximumOuterSizeHint() const
{
    measure();
    return m_max;
}

void ChartTitle::draw(QCPPainter *painter)
{
    // What QCPTextElement::draw does, the text drawn from its kept layout.
    painter->setFont(mainFont());
    painter->setPen(QPen(mainTextColor()));
    // QCPTextElement::selectTest hit-tests against mTextBoundingRect, hence the pointer.
    m_layouts.draw(painter, mRect, mTextFlags, mText, &mTextBoundingRect);
}

} // namespace ventrak
