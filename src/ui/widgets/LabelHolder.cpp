#include "ui/widgets/LabelHolder.h"

#include <QEvent>
#include <QLabel>

namespace ventrak {

LabelHolder::LabelHolder(QLabel *label, QWidget *parent) : QWidget(parent), m_label(label)
{
    setSizePolicy(label->sizePolicy());
    setMinimumSize(label->minimumSize());
    setMaximumSize(label->maximumSize());
    // A new parent hides a widget; a label nobody hid shows with the holder.
    const bool hidden = label->isHidden() && label->testAttribute(Qt::WA_WState_ExplicitShowHide);
    label->setParent(this);
    label->move(0, 0);
    if (!hidden)
        label->show();
    m_hint = label->sizeHint();
    m_minimumHint = label->minimumSizeHint();
}

QSize LabelHolder::sizeHint() const
{
    return m_label->sizeHint();
}

QSize LabelHolder::minimumSizeHint() const
{
    return m_label->minimumSizeHint();
}

void LabelHolder::passHintsOn()
{
    const QSize hint = m_label->sizeHint();
    const QSize minimumHint = m_label->minimumSizeHint();
    if (hint == m_hint && minimumHint == m_minimumHint)
        return;
    m_hint = hint;
    m_minimumHint = minimumHint;
    updateGeometry();
}

bool LabelHolder::event(QEvent *event)
{
    // The label's updateGeometry lands here, its parent having no layout;
    // a hidden holder hears of none and looks again when shown.
    if (event->type() == QEvent::LayoutRequest) {
        passHintsOn();
        return true;
    }
    if (event->type() == QEvent::Show)
        passHintsOn();
    return QWidget::event(event);
}

void LabelHolder::resizeEvent(QResizeEvent *event)
{
    m_label->setGeometry(rect());
    QWidget::resizeEvent(event);
}

} // namespace ventrak
