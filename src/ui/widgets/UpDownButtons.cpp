/*
 * Stacks two auto-repeating arrow buttons and turns a click, or a direct call of step(), into one
 * signal carrying the direction. It holds no number itself: the receiver does the changing.
 */
#include "ui/widgets/UpDownButtons.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace ventrak {

UpDownButtons::UpDownButtons(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const int direction : {1, -1}) {
        auto *b = new QToolButton(this);
        b->setArrowType(direction > 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setFixedSize(18, 12);
        b->setAutoRepeat(true);
        // Clicking an arrow leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, direction] { step(direction); });
        column->addWidget(b);
    }
}

void UpDownButtons::step(int direction)
{
    if (isEnabled())
        emit stepped(direction);
}

} // namespace ventrak
