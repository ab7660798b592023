#include "ui/widgets/ElidedLabel.h"

#include <QFontMetrics>
#include <QResizeEvent>

#include <algorithm>

namespace ventrak {

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    setWordWrap(false);
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString &text)
{
    m_fullText = text;
    elide();
}

// The width a layout is told is the one the label was given (its minimum,
// or its fixed width), never its text's. A hint of 0 let the status bar's
// layout place fixed-width panels on top of one another.
QSize ElidedLabel::minimumSizeHint() const
{
    return {minimumWidth(), QLabel::minimumSizeHint().height()};
}

QSize ElidedLabel::sizeHint() const
{
    return {minimumWidth(), QLabel::sizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide()
{
    // A status text is one line; a line break would be drawn as a second
    // line below the bar.
    QString line = m_fullText;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // QLabel indents the text of a framed label by half an "x" unless told.
    const int inset = indent() >= 0 ? indent() : (frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0);
    const int room = contentsRect().width() - 2 * margin() - 2 * inset;
    const QString shown = fontMetrics().elidedText(line, Qt::ElideRight, std::max(0, room));
    QLabel::setText(shown == m_fullText ? m_fullText : shown);
    setToolTip(shown == m_fullText ? QString() : m_fullText);
}

} // namespace ventrak
